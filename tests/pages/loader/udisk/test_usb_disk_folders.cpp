// The LABELDIR folder layout, the files the download list becomes, the marker file
// "AutoFileCopy.TXT" and the drive list.
#include "pages/loader/udisk/UsbDiskFolders.h"
#include "pages/loader/udisk/clsUDisk.h"
#include "tests/pages/loader/udisk/UDiskBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace udisktest;
using testsupport::TempDir;
namespace fs = std::filesystem;

// The marker is a 512-byte header followed by 25 bytes of command text, with the file size 537 at
// 268 and the data size 25 at 272.
TEST(UsbDiskMarker, AutoFileCopyIs537FixedBytes) {
    // The name takes 13 bytes with its zero, and 0xFF fills the rest of the 256-byte name field.
    std::string expected = std::string("AutoFileCopy\0", 13) + std::string(243, '\xFF');
    expected += std::string("LABEL\0", 6) + std::string(6, '\xFF');
    // Type and ID are both 0 here, and the next 25 bytes are zero, unlike the 0xFF of an unfilled
    // header.
    expected += Le32(537) + Le32(25) + Le16(0) + Le16(0) + Le32(0) + std::string(21, '\0');
    // After 80 80 01 at 305..307, 202 0xFF bytes reach offset 510, where the AA 55 signature ends
    // the header: 308 + 202 + 2 = 512.
    expected += "\x80\x80\x01" + std::string(202, '\xFF') + "\xAA\x55";
    // Four bytes of line breaks, 17 bytes of the copy command and four more line-break bytes make
    // the 25 data bytes.
    expected += "\r\n\r\n~MCPY,d:*.*,f:*.*\r\n\r\n";
    EXPECT_EQ(udisk::AutoFileCopyBytes(), expected);
}

TEST(UsbDiskMarker, EnableTwiceLeavesOneMarkerAndDisableRemovesIt) {
    TempDir drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    EXPECT_FALSE(udisk::DisableAutoFileCopy(base));   // nothing to delete, but the layout is made
    // The ten layout folders are listed in name order, all directly under LABELDIR.
    EXPECT_EQ(TempDir::Names(base), (std::vector<std::string>{"ASIAFONT", "DBF", "FNT", "FW", "IMG", "LBL", "SER", "TEXT",
                                                       "TTABLE", "TTF"}));
    // Enabling a second time replaces the marker rather than adding another file or failing.
    udisk::EnableAutoFileCopy(base);
    udisk::EnableAutoFileCopy(base);
    EXPECT_EQ(TempDir::Names(base + "/TEXT"), std::vector<std::string>{"AutoFileCopy.TXT"});
    EXPECT_EQ(TempDir::Read(base + "/TEXT/AutoFileCopy.TXT"), udisk::AutoFileCopyBytes());
    EXPECT_TRUE(udisk::AutoFileCopyExists(base));
    // Disable returns true only when a marker was there to delete.
    EXPECT_TRUE(udisk::DisableAutoFileCopy(base));
    EXPECT_FALSE(udisk::AutoFileCopyExists(base));
}

TEST(UsbDiskLayout, DeleteAllEmptiesTheTenFoldersOnly) {
    TempDir drive;
    // A trailing slash on the drive root does not double the separator, as the next line checks.
    const std::string base = udisk::LabelDir(drive.Path().string() + "/");
    EXPECT_EQ(base, drive.Path().string() + "/LABELDIR");
    udisk::CreateUsbFolderLayout(base);
    udisk::EnableAutoFileCopy(base);
    for (const char* folder : {"LBL", "IMG", "FNT", "ASIAFONT", "TTF", "TTABLE", "DBF", "FW", "SER"})
        drive.Write(std::string("LABELDIR/") + folder + "/x.bin", "x");
    fs::create_directories(base + "/FW/keep");
    drive.Write("LABELDIR/FW/keep/inner.bin", "x");
    drive.Write("LABELDIR/outside.txt", "x");
    fs::remove_all(base + "/TTABLE");   // a missing folder is skipped

    // Only the regular files directly inside the layout folders are removed, and the marker in
    // TEXT goes with them. A subfolder of FW keeps its contents, and files lying directly in
    // LABELDIR are left.
    udisk::DeleteAllUsbFiles(base);
    for (const char* folder : {"LBL", "IMG", "FNT", "ASIAFONT", "TTF", "DBF", "TEXT", "SER"})
        EXPECT_TRUE(TempDir::Names(base + "/" + folder).empty()) << folder;
    EXPECT_EQ(TempDir::Names(base + "/FW"), std::vector<std::string>{"keep"});
    EXPECT_TRUE(fs::exists(base + "/FW/keep/inner.bin"));
    EXPECT_TRUE(fs::exists(base + "/outside.txt"));
}

// Hidden files are listed and folders are not. Sorting is by byte value, so '.' comes before 'A'
// and 'A' before 'b'.
TEST(UsbDiskLayout, ListingSkipsFoldersAndSortsByName) {
    TempDir drive;
    drive.Write("b.LBL", "");
    drive.Write("A.LBL", "");
    drive.Write(".hidden.LBL", "");
    fs::create_directory(drive.File("sub.LBL"));
    EXPECT_EQ(udisk::ListUsbFolder(drive.Path().string()), (std::vector<std::string>{".hidden.LBL", "A.LBL", "b.LBL"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(udisk::ListUsbFolder(drive.File("missing")).empty());
}

TEST(UsbDiskLayout, DeleteOneFileByRootAndName) {
    TempDir drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    udisk::CreateUsbFolderLayout(base);
    udisk::EnableAutoFileCopy(base);
    drive.Write("LABELDIR/LBL/L1.LBL", "x");
    drive.Write("LABELDIR/LBL/low.lbl", "x");
    // The root names a page: "Label" maps to LBL with .LBL, and "Text" maps to TEXT with .TXT. An
    // unknown root such as "Memory", or a name climbing out with ../, deletes nothing and returns
    // false.
    struct Case {
        const char* root;
        std::string name;
        bool deleted;
        std::string gone;   // path under base that must be gone afterwards, if any
    } cases[] = {
        {"Memory", "L1", false, ""},
        {"Label", "../TEXT/AutoFileCopy", false, ""},
        {"Label", "low", false, ""},   // its extension is not the one the page gives
        {"Label", "L1", true, "/LBL/L1.LBL"},
        {"Text", "AutoFileCopy", true, "/TEXT/AutoFileCopy.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.name);
        EXPECT_EQ(udisk::DeleteUsbObjectFile(base, c.root, c.name), c.deleted);
        if (!c.gone.empty()) {
            EXPECT_FALSE(fs::exists(base + c.gone));
        }
    }
    // The lookup appends .LBL exactly, so low.lbl is never matched and stays.
    EXPECT_TRUE(fs::exists(base + "/LBL/low.lbl"));
}

TEST(UsbDiskDownload, EachTypeGoesToItsFolderAndExtension) {
    TempDir src, drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    udisk::CreateUsbFolderLayout(base);
    // The same text source feeds the LBL, TXT and DBF entries; only the type decides the folder,
    // the extension and the type field.
    const std::string text = src.Write("t.txt", "hello E\r\n");
    const std::string csv = src.Write("d.csv", "a;b\r\n");
    // The font and table sources carry their download command lines ahead of the data.
    const std::string ttf = src.Write("MorvinLoader_TA.Bin", "\r\n~MDELC,A\r\n~H,TTF,AArial,3\r123");
    const std::string table = src.Write("MorvinLoader_TableTB.Bin", "\r\n~MDELB,B\r\n~H,TTF_TABLE,BTab,2\r12");
    struct Case {
        const char* type;
        std::string name, source, target;
        uint16_t fileType;
    } cases[] = {
        {"LBL", "L1", text, "/LBL/L1.LBL", 5},
        {"TXT", "NOTE", text, "/TEXT/NOTE.TXT", 0},
        {"DBF", "DB", text, "/DBF/DB.DBF", 6},
        {"CSV", "data", csv, "/DBF/data.DBF", 6},
        {"TTF", "TA", ttf, "/TTF/TA.TTF", 4},
        {"TTF_TABLE", "TB", table, "/TTABLE/TB.TTF_TABLE", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each entry reports true once written; the ";" delimiter only matters for the CSV entry.
        EXPECT_TRUE(udisk::WriteUsbDownloadEntry(base, c.type, c.name, c.source, ";"));
        const std::string file = TempDir::Read(base + c.target);
        ASSERT_GE(file.size(), 512u);
        // Offset 276 holds the type: 5 for a label, 0 for text, 6 for both DBF and CSV, 4 for a
        // font and 3 for a table.
        EXPECT_EQ(U16At(file, 276), c.fileType);
    }
    // The CSV entry is written as the table, split at the entry's delimiter.
    EXPECT_EQ(TempDir::Read(base + "/DBF/data.DBF").substr(512, 4), std::string("CSV\0", 4));
    // "a;b" split at ";" gives the 2 columns at offset 520.
    EXPECT_EQ(U32At(TempDir::Read(base + "/DBF/data.DBF"), 520), 2u);
    // Written again: replaced, no second file and no temporary file left.
    EXPECT_TRUE(udisk::WriteUsbDownloadEntry(base, "LBL", "L1", src.Write("n.lbl", "^L\r\nE\r\n"), ""));
    EXPECT_EQ(TempDir::Read(base + "/LBL/L1.LBL").substr(512), "^L\r\n");
    EXPECT_EQ(TempDir::Names(base + "/LBL"), std::vector<std::string>{"L1.LBL"});
}

TEST(UsbDiskDownload, AnyIsNotWrittenAndNamesStayInTheirFolder) {
    TempDir src, drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    udisk::CreateUsbFolderLayout(base);
    const std::string text = src.Write("t.txt", "x");
    // ANY and unknown types return false without throwing and without writing a file.
    EXPECT_FALSE(udisk::WriteUsbDownloadEntry(base, "ANY", "A", text, ""));
    EXPECT_FALSE(udisk::WriteUsbDownloadEntry(base, "XYZ", "A", text, ""));
    // TEXT/../../escaped would resolve to escaped.TXT at the drive root, and the checks below show
    // it was not created.
    EXPECT_THROW(udisk::WriteUsbDownloadEntry(base, "TXT", "../../escaped", text, ""), UDiskError);
    // An empty name throws as well.
    EXPECT_THROW(udisk::WriteUsbDownloadEntry(base, "TXT", "", text, ""), UDiskError);
    // A missing source throws here just as it does in the object constructors.
    EXPECT_THROW(udisk::WriteUsbDownloadEntry(base, "TXT", "NOTE", src.File("missing.txt"), ""), UDiskError);
    EXPECT_FALSE(fs::exists(drive.File("escaped.TXT")));
    // None of the refused calls left a file in TEXT.
    EXPECT_TRUE(TempDir::Names(base + "/TEXT").empty());
}

TEST(UsbDrives, MountTableGivesTheRemovableDrives) {
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/anna/STICK vfat rw,nosuid 0 0\n"
        "/dev/sdc1 /run/media/anna/My\\040Disk exfat rw 0 0\n"
        "tmpfs /media tmpfs rw 0 0\n"
        "/dev/sdd1 /mnt/usb vfat rw 0 0\n"
        "broken-line\n";
    // Only lines whose mount point starts with one of the prefixes are kept, in table order. The
    // root file system, proc, the tmpfs at /media itself and the line with too few fields are all
    // dropped.
    const auto drives = udisk::ParseUsbDrives(table, {"/media/", "/run/media/", "/mnt/"});
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].root, "/media/anna/STICK");
    // The mount table's \040 escape is decoded to a space.
    EXPECT_EQ(drives[1].root, "/run/media/anna/My Disk");
    // The caption is the mount point's last component, two spaces, and the root in parentheses.
    EXPECT_EQ(drives[1].caption, "My Disk  (/run/media/anna/My Disk)");
    EXPECT_EQ(drives[2].root, "/mnt/usb");

    // DriveOfFolder gives the index of the drive whose root equals the folder or contains it at a
    // whole path component, and -1 otherwise. STICKER shares the characters of STICK but not the
    // component boundary.
    EXPECT_EQ(udisk::DriveOfFolder(drives, "/media/anna/STICK/labels"), 0);
    EXPECT_EQ(udisk::DriveOfFolder(drives, "/mnt/usb"), 2);
    EXPECT_EQ(udisk::DriveOfFolder(drives, "/media/anna/STICKER"), -1);
    EXPECT_EQ(udisk::DriveOfFolder(drives, "/home/anna"), -1);

    TempDir dir;
    // SetUsbDriveSource points ListUsbDrives at this file and prefix list, and only /mnt/usb
    // matches /mnt/.
    udisk::SetUsbDriveSource(dir.Write("mounts", table), {"/mnt/"});
    const auto listed = udisk::ListUsbDrives();
    // The source is reset before the assertions, so a failing ASSERT_EQ cannot leave the override
    // in place for later tests.
    udisk::SetUsbDriveSource("", {});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].root, "/mnt/usb");
}

// A text file of 99999998 bytes (the printer's largest, though a drive takes any size) and a
// TrueType download file above 64 MiB are written whole: the header's sizes, then the source's
// bytes (for the font, those after its command line). Sparse sources, marked at both ends.
TEST(UsbDiskDownload, LargeTextAndFontFilesAreWrittenWhole) {
    TempDir src, drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    // The 70000000 at the end of the ~H line is the data size the header must carry.
    const std::string fontLine = "\r\n~MDELC,A\r\n~H,TTF,AArial,70000000\r";
    const struct {
        const char* type;
        const char* name;
        std::string target;
        std::string commands;   // before the data in the source
        uint64_t data;
    } cases[] = {
        {"TXT", "BIG", base + "/TEXT/BIG.TXT", "", 99999998},
        {"TTF", "TA", base + "/TTF/TA.TTF", fontLine, 70000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The written file takes its whole size; the sparse source next to nothing.
        if (!testsupport::HasRoomFor(drive.Path(), 2 * c.data)) GTEST_SKIP() << "no room for " << c.data << " bytes";
        const std::string source = src.File(c.name);
        {
            // The inner scope closes the stream, so the source is complete before it is read.
            std::ofstream out(source, std::ios::binary | std::ios::trunc);
            out << c.commands << "HEAD";
            // Seeking past the end leaves a hole, so the source has its full length, commands plus
            // data, while only the written bytes take space.
            out.seekp(static_cast<std::streamoff>(c.commands.size() + c.data - 4));
            out << "TAIL";
        }
        // No CreateUsbFolderLayout call comes first, so the write itself has to make the TEXT or
        // TTF folder.
        ASSERT_TRUE(udisk::WriteUsbDownloadEntry(base, c.type, c.name, source, ""));
        // The target is exactly 512 + data bytes long; for the font, the command line ahead of the
        // data is not copied.
        ASSERT_EQ(fs::file_size(c.target), 512 + c.data);
        std::ifstream in(c.target, std::ios::binary);
        std::string head(516, '\0'), tail(4, '\0');
        in.read(head.data(), 516);
        in.seekg(static_cast<std::streamoff>(512 + c.data - 4));
        in.read(tail.data(), 4);
        // Offset 268 holds the file size and 272 the data size, both stored as 32-bit values.
        EXPECT_EQ(U32At(head, 268), 512 + c.data);
        EXPECT_EQ(U32At(head, 272), c.data);
        EXPECT_EQ(head.substr(512), "HEAD");
        EXPECT_EQ(tail, "TAIL");
        // Removing each target frees its space before the room check for the next case.
        fs::remove(c.target);
    }
}

// A source that is a FIFO, an endless device, or larger than a download may be (1.2 GB here,
// sparse; past 4 GiB the header's 32-bit sizes would wrap) is refused before it is read, with
// the file named, and nothing is written to the drive.
TEST(UsbDiskDownload, SourcesThatAreNoFilesOrTooLargeAreNotRead) {
    TempDir src, drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    udisk::CreateUsbFolderLayout(base);
    const std::string fifo = src.File("fifo.txt");
    // mkfifo makes a named pipe, which has no file size to check and would block a plain read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = src.Write("big.txt", "head");
    // resize_file extends the file to 1.2 GB without writing the bytes, leaving it sparse.
    fs::resize_file(big, 1200ull * 1000 * 1000);
    const struct {
        std::string path;
        const char* says;
    } sources[] = {{fifo, "is not a regular file"}, {"/dev/zero", "is not a regular file"}, {big, "128 MiB"}};
    for (const auto& s : sources) {
        // Each source is tried with four types, CSV included, and every call must throw rather
        // than return.
        for (const char* type : {"TXT", "LBL", "DBF", "CSV"}) {
            SCOPED_TRACE(s.path + " " + type);
            try {
                udisk::WriteUsbDownloadEntry(base, type, "N", s.path, ";");
                ADD_FAILURE() << "written";
            } catch (const UDiskError& e) {
                // The message names the source in double quotes and gives the reason: not a
                // regular file, or the 128 MiB limit for the large file.
                EXPECT_NE(std::string(e.what()).find("\"" + s.path + "\""), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(s.says), std::string::npos) << e.what();
            }
        }
    }
    // CSV entries go to DBF, so these three folders cover all four types tried.
    for (const char* folder : {"TEXT", "LBL", "DBF"}) EXPECT_TRUE(TempDir::Names(base + "/" + folder).empty());
}
