// "Start Download" on the fake port: the exact writes of every entry type, the 1024-byte
// blocks and single bytes of the data, the text-file size field, pictures converted to 1-bit
// bitmaps, and how the download ends (completion, a printer that cannot be reached, a file
// that cannot be read, a work folder that cannot be made). Also the object-download command
// file and "Download F/W".
#include "LoaderPageFixture.h"

#include "pages/loader/MonoBitmap.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Texts = std::vector<std::string>;

// Every byte of data as its own write.
Texts SingleBytes(const std::string& data) {
    // Single-byte writes are how the page sends every byte after the last whole 1024-byte block.
    Texts writes;
    for (char c : data) writes.push_back(std::string(1, c));
    return writes;
}

// The parts are joined in order, so expectations read in the same order as the writes.
Texts Join(std::initializer_list<Texts> parts) {
    Texts all;
    for (const Texts& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A 24-bit bottom-up BMP of the pixels (rows from the top; 0 black, 1 white, 2 mid grey 0x80,
// 3 dark grey 0x7F).
std::string Bmp24(const std::vector<std::vector<int>>& rows) {
    // Each row is padded to a multiple of four bytes: a width of 9 gives 27 bytes, rounded up to
    // 28.
    const uint32_t width = static_cast<uint32_t>(rows[0].size());
    const uint32_t height = static_cast<uint32_t>(rows.size());
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::string b = "BM";
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&b](uint32_t v) {
        for (int i = 0; i < 2; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // File header (file size, reserved, pixel offset 54), then a 40-byte info header. The positive
    // height marks the rows as bottom-up.
    put32(54 + rowBytes * height), put32(0), put32(54), put32(40), put32(width), put32(height);
    // One plane, 24 bits, no compression, the pixel byte count, then resolution and palette fields
    // left at zero.
    put16(1), put16(24), put32(0), put32(rowBytes * height), put32(0), put32(0), put32(0), put32(0);
    const uint8_t levels[] = {0x00, 0xFF, 0x80, 0x7F};
    // Rows are written from the last to the first because a positive height stores the bottom row
    // first.
    for (uint32_t y = height; y-- > 0;) {
        std::string row(rowBytes, '\0');
        for (uint32_t x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<char>(levels[rows[y][x]]);
        b += row;
    }
    return b;
}

// A sparse file of size bytes whose first four bytes read "HEAD" and last four "TAIL"; false
// when the disk has not the room the file could take.
bool MakeMarkedSparseFile(const std::string& path, uint64_t size) {
    // Without the room check, the test would fill the disk instead of skipping.
    if (!testsupport::HasRoomFor(path, size)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "HEAD";
    // Seeking to size - 4 leaves a gap that reads back as zero bytes between the two markers.
    out.seekp(static_cast<std::streamoff>(size - 4));
    out << "TAIL";
    return out.good();
}

// Gives the byte expected at offset at of a file made by MakeMarkedSparseFile. The size must be at
// least eight so the markers do not overlap.
char MarkedSparseByte(uint64_t at, uint64_t size) {
    if (at < 4) return "HEAD"[at];
    if (at >= size - 4) return "TAIL"[at - (size - 4)];
    return '\0';
}

class LoaderDownload : public LoaderPage {
protected:
    void Add(const std::string& type, const std::string& name, const std::string& data, int32_t storedSize = -1,
             const std::string& extra = "") {
        // Pictures get a .bmp extension; every other type uses its type as the extension.
        const std::string path = MakeFile(name + "." + (type == "IMG" ? "bmp" : type), data);
        // A negative storedSize means the data's own length is listed as the stored size.
        frame->AddDownloadEntry(type, name, path, extra, storedSize < 0 ? int32_t(data.size()) : storedSize);
    }
    // The directory read that ends each download.
    static const Texts kDirectoryRead;
};

const Texts LoaderDownload::kDirectoryRead = {"\r\n~MDIR\r\n\r\n"};

// The LBL entry sends its delete and "^F" commands, then each byte. The TXT entry adds an
// eight-digit size field after "~MSETT,N\r". The DBF entry sends its current size of 2, not the
// stored 99. The CSV entry sends its delimiter before its header. The XYZ entry sends nothing.
TEST_F(LoaderDownload, EachTypeSendsItsCommandsThenItsFile) {
    Add("LBL", "L1", "AB");
    Add("TXT", "N", "xyz");
    Add("DBF", "D", "dd", 99);         // the size sent is the file's size now
    Add("CSV", "C", "c", 1, ";");
    Add("XYZ", "skip", "never");
    Add("ANY", "A", "q");
    Add("FNT", "VA", "f");
    frame->Btn_Download->click();

    EXPECT_EQ(port.Writes(), Join({{"\r\n~MDELF,L1\r\n", "^FL1\r\n", "A", "B"},
                                   {"\r\n~MDELT,N\r\n", "~MSETT,N\r", "00000003", "x", "y", "z"},
                                   {"\r\n~MDELD,D\r\n", "\r\n~L,DBASE,D,2\r\n", "d", "d"},
                                   {"\r\n~MDELD,C\r\n", "\r\n^XSET,CSV,DELIMITER,;\r\n", "\r\n~L,DBASECSV,C,1\r\n", "c"},
                                   {"q"},
                                   {"f"},
                                   kDirectoryRead}));
    // Commands and data each on their own connection; fonts and other files only the data.
    EXPECT_EQ(port.Opens().size(), 2u * 4 + 2 + 1);
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_EQ(boxes.Texts(), Texts{"Download Complete!!"});
    EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
    // After a full download the list is emptied and the grid is back to one row.
    EXPECT_EQ(GridRows(), 1);
}

TEST_F(LoaderDownload, TextFilesCarryTheirStoredSizeInEightDigitsOrAreSkipped) {
    struct Case {
        int32_t stored;
        const char* field;   // nullptr: skipped
    };
    // The largest size the field carries is sent by TheLargestTextFileIsListedAndSentWhole.
    const Case cases[] = {{0, nullptr}, {-5, nullptr}, {99999999, nullptr}, {1, "00000001"}};
    for (const Case& c : cases) {
        port.Clear();
        // The file always holds one byte, so only the stored size differs between cases.
        frame->AddDownloadEntry("TXT", "T", MakeFile("T.txt", "t"), "", c.stored);
        frame->Btn_Download->click();
        const Texts expected = c.field ? Join({{"\r\n~MDELT,T\r\n", "~MSETT,T\r", c.field, "t"}, kDirectoryRead})
                                       : kDirectoryRead;
        EXPECT_EQ(port.Writes(), expected) << c.stored;
    }
}

// A text file's header carries the size stored when it was listed. One that has another size
// now is left out with a message naming it (nothing of it goes, so nothing of it is taken as
// printer commands) and the other entries go on; one of the stored size goes as it is now.
TEST_F(LoaderDownload, ATextFileChangedSinceItWasListedIsLeftOut) {
    struct Case {
        const char* what;
        std::string now;
        bool sent;
    };
    const Case cases[] = {
        {"grown into commands", "HELLO WORLD\r\n~S,FEED\r\n", false},
        {"shrunk", "HEL", false},
        {"emptied", "", false},
        {"rewritten, same size", "JELLO", true},
    };
    const Texts label = {"\r\n~MDELF,L1\r\n", "^FL1\r\n", "A", "B"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.Clear();
        boxes.boxes.clear();
        // The file is listed with 5 bytes and then rewritten before the download starts.
        const std::string path = MakeFile("NOTE.txt", "HELLO");
        frame->AddDownloadEntry("TXT", "NOTE", path, "", 5);
        Add("LBL", "L1", "AB");
        MakeFile("NOTE.txt", c.now);
        frame->Btn_Download->click();

        const Texts text = {"\r\n~MDELT,NOTE\r\n", "~MSETT,NOTE\r", "00000005"};
        EXPECT_EQ(port.Writes(), c.sent ? Join({text, SingleBytes(c.now), label, kDirectoryRead})
                                        : Join({label, kDirectoryRead}));
        const std::string changed = "\"" + path + "\" changed since it was listed (it held 5 bytes then); it was left out.";
        const Texts said = c.sent ? Texts{"Download Complete!!"} : Texts{changed, "Download Complete!!"};
        EXPECT_EQ(boxes.Texts(), said);
        EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
    }
}

// A database's header carries the size of the data that follows it: the file is read once, so
// a file that changes while the header goes out is sent as it was measured.
TEST_F(LoaderDownload, ADatabaseChangedWhileItsHeaderGoesIsSentAsMeasured) {
    struct Case {
        const char* type;
        Texts header;
    };
    const Case cases[] = {
        {"DBF", {"\r\n~MDELD,D\r\n", "\r\n~L,DBASE,D,2\r\n"}},
        {"CSV", {"\r\n~MDELD,D\r\n", "\r\n^XSET,CSV,DELIMITER,;\r\n", "\r\n~L,DBASECSV,D,2\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        port.Clear();
        // The ";" matters only to the CSV case, where it becomes the delimiter.
        frame->AddDownloadEntry(c.type, "D", MakeFile("D.dbf", "dd"), ";", 2);
        // The hook rewrites the file as soon as either database header is written. Only the two
        // bytes read before that may follow.
        port.OnWrite([this](testsupport::FakePort&, const std::string& written) {
            if (written.find("~L,DBASE") != std::string::npos) MakeFile("D.dbf", "dd\r\n~S,FEED\r\n");
        });
        frame->Btn_Download->click();
        EXPECT_EQ(port.Writes(), Join({c.header, {"d", "d"}, kDirectoryRead}));
    }
}

// The largest text file the size field carries (99999998 bytes, sparse, marked at both ends) is
// listed and sent: its header with "99999998", then exactly its bytes. The writes are checked
// as they come rather than kept.
TEST_F(LoaderDownload, TheLargestTextFileIsListedAndSentWhole) {
    // 99999998 is the largest size the field carries, since 99999999 is refused.
    constexpr uint64_t kSize = 99999998;
    const std::string path = dir.File("BIG.txt");
    if (!MakeMarkedSparseFile(path, kSize)) GTEST_SKIP() << "no room for a sparse file of " << kSize << " bytes";
    // The path queued in chosenFiles is what the text button lists, as the size assertion shows.
    chosenFiles.push_back(path);
    frame->BitBtn_Txt->click();
    ASSERT_EQ(TXeLoaderFrame::DownloadSizes, std::vector<int64_t>{int64_t(kSize)});

    // Writes are not kept, so nearly 100 MB is not held in memory; the hook checks them as they
    // come.
    port.KeepWrites(false);
    Texts header, after;
    uint64_t at = 0, wrong = 0, singleBytes = 0;
    // The first three writes are the header. Writes go on counting as data until kSize bytes have
    // passed, and the rest is collected as after.
    port.OnWrite([&](testsupport::FakePort&, const std::string& written) {
        if (header.size() < 3) {
            header.push_back(written);
        } else if (at < kSize) {
            for (char b : written) wrong += b != MarkedSparseByte(at++, kSize);
            singleBytes += written.size() == 1;
        } else {
            after.push_back(written);
        }
    });
    frame->Btn_Download->click();
    EXPECT_EQ(header, (Texts{"\r\n~MDELT,BIG\r\n", "~MSETT,BIG\r", "99999998"}));
    EXPECT_EQ(at, kSize);
    EXPECT_EQ(wrong, 0u);
    // 99999998 = 97656 × 1024 + 254, so exactly 254 single-byte writes follow the full blocks.
    EXPECT_EQ(singleBytes, kSize % 1024);
    EXPECT_EQ(after, kDirectoryRead);
    EXPECT_EQ(boxes.Texts(), Texts{"Download Complete!!"});
}

TEST_F(LoaderDownload, DataGoesInBlocksOf1024ThenSingleBytes) {
    struct Case {
        size_t size;
        size_t blocks;
    };
    // 2048 gives two blocks and no singles. 1000 gives only singles. 2500 gives two blocks then
    // 452 singles. 0 gives only the directory read.
    for (const Case& c : {Case{2048, 2}, Case{1000, 0}, Case{2500, 2}, Case{0, 0}}) {
        port.Clear();
        std::string data;
        // A cycling alphabet makes a shifted or misplaced byte change the writes.
        for (size_t i = 0; i < c.size; ++i) data += static_cast<char>('a' + i % 26);
        Add("ANY", "B", data);
        frame->Btn_Download->click();
        Texts expected;
        for (size_t i = 0; i < c.blocks; ++i) expected.push_back(data.substr(i * 1024, 1024));
        const Texts tail = SingleBytes(data.substr(c.blocks * 1024));
        expected.insert(expected.end(), tail.begin(), tail.end());
        expected.push_back(kDirectoryRead[0]);
        EXPECT_EQ(port.Writes(), expected) << c.size;
    }
}

TEST_F(LoaderDownload, APictureIsSentAsItsOneBitBitmapWithThatSize) {
    // 9 x 2: white, black, mid grey (white), dark grey (black) ...; 9 pixels need 2 bytes a row.
    const std::vector<std::vector<int>> rows = {{1, 0, 2, 3, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1}};
    Add("IMG", "LOGO", Bmp24(rows));
    frame->Btn_Download->click();

    // File header, info header, palette black then white, rows bottom-up padded to 4 bytes.
    const std::string header("BM\x46\0\0\0\0\0\0\0\x3E\0\0\0"
                             "\x28\0\0\0\x09\0\0\0\x02\0\0\0\x01\0\x01\0\0\0\0\0\x08\0\0\0"
                             "\0\0\0\0\0\0\0\0\x02\0\0\0\x02\0\0\0"
                             "\0\0\0\0\xFF\xFF\xFF\0",
                             62);
    // 0x80 counts as white and 0x7F as black. The bottom row 0,0,0,0,0,0,0,0,1 packs to 0x00 0x80;
    // the top row 1,0,W,B,1,1,1,1,0 packs to 0xAF 0x00; each row is padded to four bytes.
    const std::string bitmap = header + std::string("\x00\x80\0\0\xAF\x00\0\0", 8);
    // 70 is the 62-byte header plus 8 pixel bytes. Being under 1024, the bitmap goes byte by byte
    // after the two commands.
    const Texts expected = Join({{"\r\n\r\n~MDELG,LOGO\r\n", "\r\n\r\n~EB,LOGO,70\r\n"}, SingleBytes(bitmap), kDirectoryRead});
    EXPECT_EQ(port.Writes(), expected);
    std::string kept;
    // The converted bitmap stays in the work folder's Temp/999.bmp, matching what was sent.
    ASSERT_TRUE(platform::ReadWholeFile(dir.File("Temp/999.bmp"), kept));
    EXPECT_EQ(kept, bitmap);
}

TEST_F(LoaderDownload, AJpegPictureIsDecodedAndThresholded) {
    // The dark left half (10) and light right half (245) sit far from the threshold, so JPEG loss
    // cannot flip a pixel.
    QImage image(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 8 ? qRgb(10, 10, 10) : qRgb(245, 245, 245));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG", 95));
    const std::string path = MakeFile("photo.JPEG", jpeg.toStdString());
    frame->AddDownloadEntry("IMG", "photo", path, "", int32_t(jpeg.size()));
    frame->Btn_Download->click();

    std::string converted;
    ASSERT_TRUE(platform::ReadWholeFile(dir.File("Temp/999.bmp"), converted));
    const mono::Bitmap bitmap = mono::FromBmpBytes(converted);
    ASSERT_EQ(bitmap.Width, 16);
    ASSERT_EQ(bitmap.Height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(bitmap.White[size_t(y * 16 + x)], x >= 8) << x << "," << y;
    ASSERT_GE(port.Writes().size(), 2u);
    // The "~EB" size is the size of the converted bitmap, not of the JPEG.
    EXPECT_EQ(port.Writes()[1], "\r\n\r\n~EB,photo," + std::to_string(converted.size()) + "\r\n");
}

TEST_F(LoaderDownload, AnEmptyListDoesNothing) {
    frame->Btn_Download->click();
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LoaderDownload, APrinterThatCannotBeReachedStopsTheDownloadAndKeepsTheList) {
    Add("LBL", "L1", "AB");
    Add("ANY", "A", "q");
    // The open fails before anything is written; the list keeps both entries and the buttons come
    // back on.
    port.RejectOpen("COM3");
    frame->Btn_Download->click();
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(boxes.Texts(), Texts{"The printer could not be reached. The download stopped; the download list was kept."});
    EXPECT_EQ(TXeLoaderFrame::DownloadTypes.size(), 2u);
    EXPECT_TRUE(frame->Btn_Refresh->isEnabled());
}

TEST_F(LoaderDownload, AFileThatCannotBeReadEndsTheDownloadAtItsEntry) {
    Add("ANY", "A", "q");
    // The middle entry names a file that was never made.
    frame->AddDownloadEntry("LBL", "gone", dir.File("gone.cmd"), "", 3);
    Add("ANY", "B", "r");
    EXPECT_THROW(frame->Btn_Download->click(), std::runtime_error);
    // The label's file is read before its commands: nothing of it goes, nor anything after it.
    EXPECT_EQ(port.Writes(), (Texts{"q"}));
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    // The throw leaves all three entries listed, closes every connection and turns the buttons on
    // again.
    EXPECT_EQ(TXeLoaderFrame::DownloadTypes.size(), 3u);
    EXPECT_TRUE(frame->Btn_Download->isEnabled() && frame->Btn_Refresh->isEnabled());
}

TEST_F(LoaderDownload, PicturesThatCannotBeConvertedEndTheDownload) {
    const std::string bmp = Bmp24({{1, 0}});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A truncated file, a wrong magic, text named .jpg, and BMP bytes named .png are all refused.
    const Case cases[] = {
        {"cut.bmp", bmp.substr(0, bmp.size() - 3)},
        {"magic.bmp", "XY" + bmp.substr(2)},
        {"text.jpg", "not a jpeg"},
        {"picture.png", bmp},
    };
    for (const Case& c : cases) {
        frame->ClearDownloadList();
        frame->AddDownloadEntry("IMG", "P", MakeFile(c.name, c.bytes), "", 1);
        EXPECT_THROW(frame->Btn_Download->click(), mono::PictureError) << c.name;
        EXPECT_EQ(TXeLoaderFrame::DownloadTypes.size(), 1u) << c.name;
    }
    EXPECT_TRUE(port.Writes().empty());
}

TEST_F(LoaderDownload, AWorkFolderThatCannotBeMadeEndsTheDownload) {
    const std::string blocker = MakeFile("notafolder", "");
    // The program path lies under a regular file, so the Temp folder cannot be made; the exact
    // error text is matched.
    platform::SetProgramFilePath(blocker + "/MorvinLoader");
    Add("IMG", "P", Bmp24({{1}}));
    try {
        frame->Btn_Download->click();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot creat " + blocker + "/Temp");
    }
    EXPECT_TRUE(port.Writes().empty());
}

TEST(MonoBitmap, ReadsTheCommonBmpLayouts) {
    // A 3 x 2 picture: top row white, black, white; bottom row black, white, black.
    const std::vector<bool> expected = {true, false, true, false, true, false};
    // Builds a header for a 3-pixel-wide picture with the given depth, height, pixel offset and
    // palette count; a negative height means rows run top-down.
    auto header = [](int bpp, int height, uint32_t offset, uint32_t colours) {
        std::string b = "BM";
        auto put = [&b](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        // Order: file size and reserved left zero, pixel offset, info size 40, width 3, height,
        // one plane.
        put(0, 4), put(0, 4), put(offset, 4), put(40, 4), put(3, 4), put(uint32_t(height), 4), put(1, 2);
        // Depth, no compression, image size and resolution left zero, colours used, important
        // colours zero.
        put(uint32_t(bpp), 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(colours, 4), put(0, 4);
        return b;
    };
    const std::string palette2("\0\0\0\0\xFF\xFF\xFF\0", 8);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the 1-bit case the bottom row 0,1,0 packs to 0x40 and the top row 1,0,1 to 0xA0. With the
    // palette white first, the indices invert. The 4-bit case holds top-down rows as nibbles, the
    // 32-bit case four bytes a pixel, and 16-bit 0x7FFF is white.
    const Case cases[] = {
        {"1 bit", header(1, 2, 62, 0) + palette2 + std::string("\x40\0\0\0\xA0\0\0\0", 8)},
        {"1 bit, palette white first", header(1, 2, 62, 2) + std::string("\xFF\xFF\xFF\0\0\0\0\0", 8) +
                                           std::string("\xA0\0\0\0\x40\0\0\0", 8)},
        {"4 bit top-down", header(4, -2, 62, 2) + palette2 + std::string("\x10\x10\0\0\x01\x00\0\0", 8)},
        {"8 bit", header(8, 2, 62, 2) + palette2 + std::string("\0\1\0\0\1\0\1\0", 8)},
        {"24 bit", Bmp24({{1, 0, 1}, {0, 1, 0}})},
        {"32 bit", header(32, 2, 54, 0) + std::string("\0\0\0\0\xFF\xFF\xFF\0\0\0\0\0", 12) +
                       std::string("\xFF\xFF\xFF\0\0\0\0\0\xFF\xFF\xFF\0", 12)},
        {"16 bit 5-5-5", header(16, 2, 54, 0) + std::string("\0\0\xFF\x7F\0\0\0\0", 8) +
                             std::string("\xFF\x7F\0\0\xFF\x7F\0\0", 8)},
    };
    for (const Case& c : cases) {
        const mono::Bitmap bitmap = mono::FromBmpBytes(c.bytes);
        EXPECT_EQ(bitmap.Width, 3) << c.name;
        EXPECT_EQ(bitmap.Height, 2) << c.name;
        EXPECT_EQ(bitmap.White, expected) << c.name;
    }
}

TEST(MonoBitmap, RefusesMalformedBmpFiles) {
    const std::string good = Bmp24({{1, 0, 1}, {0, 1, 0}});
    // Overwrites bytes at the given offset of a valid 24-bit file, so each case breaks one field.
    auto with = [&good](size_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Offsets are 10 for the pixel offset, 18 for the width (22 for the height), 28 for the depth
    // and 30 for the compression. The last case makes an 8-bit picture whose pixels start where
    // its palette would need room.
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 20)},
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"zero width", with(18, std::string(4, '\0'))},
        {"huge size", with(18, "\xFF\xFF\x00\x00\xFF\xFF\x00\x00")},
        {"offset past the end", with(10, "\xFF\xFF\x00\x00")},
        {"unknown depth", with(28, std::string("\x07\0", 2))},
        {"compressed", with(30, std::string("\x01\0\0\0", 4))},
        {"palette index past the palette",
         with(28, std::string("\x08\0", 2)) /* 8 bit with no palette room */},
    };
    for (const Case& c : cases) EXPECT_THROW(mono::FromBmpBytes(c.bytes), mono::PictureError) << c.name;
}

class LoaderCommandFile : public LoaderDownload {
protected:
    std::string Target() const { return dir.File("ObjectDownload.cmd"); }
    std::string Saved() const {
        std::string bytes;
        // EXPECT_TRUE fails the test if the file is missing, and the bytes come back empty.
        EXPECT_TRUE(platform::ReadWholeFile(Target(), bytes));
        return bytes;
    }
};

TEST_F(LoaderCommandFile, HoldsEachEntrysHeaderAndFileWithoutTheExtraBlankLines) {
    Add("LBL", "L1", "^L\r\nE\r\n");
    Add("TXT", "Z", "zero", 0);
    Add("TXT", "N", "xyz");
    Add("IMG", "G", Bmp24({{0}}));
    Add("DBF", "D", "dd", 99);
    Add("CSV", "C", "c;c", 1, ";");
    Add("ANY", "A", "any");
    Add("TTF", "TA", "font");
    Add("XYZ", "X", "never");
    frame->WriteDownloadListToFile(Target());

    std::string picture;
    ASSERT_TRUE(platform::ReadWholeFile(dir.File("Temp/999.bmp"), picture));
    // Unlike on the port, the database header has no leading CR LF. The text entry of size 0 and
    // the XYZ entry are absent, and the CSV header carries the current size 3.
    const std::string expected = "\r\n~MDELF,L1\r\n^FL1\r\n^L\r\nE\r\n"
                                 "\r\n~MDELT,N\r\n~MSETT,N\r00000003xyz"
                                 "\r\n\r\n~MDELG,G\r\n\r\n~EB,G,66\r\n" + picture +
                                 "\r\n~MDELD,D\r\n~L,DBASE,D,2\r\ndd"
                                 "\r\n~MDELD,C\r\n^XSET,CSV,DELIMITER,;\r\n~L,DBASECSV,C,3\r\nc;c"
                                 "anyfont";
    EXPECT_EQ(Saved(), expected);
    // 66 is the 62-byte header plus one 1-pixel row padded to four bytes.
    EXPECT_EQ(picture.size(), 66u);
    EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
    EXPECT_EQ(GridRows(), 1);
    // Writing the command file never touches the port, yet it still empties the list.
    EXPECT_TRUE(port.Writes().empty());
}

// As on the printer: a text file that changed since it was listed is left out with a message,
// and the other entries are written.
TEST_F(LoaderCommandFile, ATextFileChangedSinceItWasListedIsLeftOut) {
    const std::string path = MakeFile("NOTE.txt", "HELLO");
    frame->AddDownloadEntry("TXT", "NOTE", path, "", 5);
    Add("LBL", "L1", "AB");
    MakeFile("NOTE.txt", "HELLO WORLD\r\n~S,FEED\r\n");
    frame->WriteDownloadListToFile(Target());
    EXPECT_EQ(Saved(), "\r\n~MDELF,L1\r\n^FL1\r\nAB");
    EXPECT_EQ(boxes.Texts(),
              Texts{"\"" + path + "\" changed since it was listed (it held 5 bytes then); it was left out."});
    EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
}

TEST_F(LoaderCommandFile, AnEmptyListOrAnUnreadableEntryKeepsTheOlderFile) {
    MakeFile("ObjectDownload.cmd", "older");
    // With an empty list, the older file stays as it was.
    frame->WriteDownloadListToFile(Target());
    EXPECT_EQ(Saved(), "older");

    Add("LBL", "L1", "x");
    frame->AddDownloadEntry("ANY", "gone", dir.File("gone.bin"), "", 1);
    // The unreadable second entry throws before the file is replaced, and both entries stay
    // listed.
    EXPECT_THROW(frame->WriteDownloadListToFile(Target()), std::runtime_error);
    EXPECT_EQ(Saved(), "older");
    EXPECT_EQ(TXeLoaderFrame::DownloadTypes.size(), 2u);
}

TEST_F(LoaderDownload, FirmwareGoesToTheCurrentPrinterThroughTheFirmwareWorker) {
    const std::string image(1500, '\x5A');
    chosenFiles.push_back(MakeFile("main.bin", image));
    frame->Btn_FW->click();
    // Only the command and the first 1024-byte block of the 1500-byte image are looked for in the
    // written bytes.
    EXPECT_NE(port.Written().find("~~INTERNALCOMMANDU,UPDATAALLMAINFW"), std::string::npos);
    EXPECT_NE(port.Written().find(image.substr(0, 1024)), std::string::npos);
    EXPECT_EQ(boxes.Texts(), Texts{"Download F/W is Complete."});
    EXPECT_TRUE(frame->Btn_FW->isEnabled());

    // Cancelled: nothing. A printer that cannot be opened: not reported as complete.
    port.Clear();
    boxes.boxes.clear();
    // An empty chosen path stands for a cancelled file dialog.
    chosenFiles = {""};
    frame->Btn_FW->click();
    EXPECT_TRUE(port.Writes().empty());
    port.RejectOpen("COM3");
    chosenFiles = {dir.File("main.bin")};
    frame->Btn_FW->click();
    EXPECT_EQ(boxes.Texts(), Texts{"The firmware could not be sent to the printer completely."});
}

}  // namespace
