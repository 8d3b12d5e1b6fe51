// The USB-disk header, the save operations and the CSV table.
#include "pages/loader/udisk/UDiskObjects.h"
#include "tests/pages/loader/udisk/UDiskBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace udisktest;
using testsupport::TempDir;

// The expected image adds up to 268 + 8 + 4 + 16 + 8 + 4 + 204 = 512 bytes. Every byte is 0xFF
// except the high byte of each 16-bit pair, so a header that no subclass has filled carries no AA
// 55 signature, unlike the saved files below.
TEST(UDiskHeader, DefaultHeaderBeforeASubclassFillsIt) {
    clsUDisk disk("unused");
    const std::string h = disk.HeaderImage();
    std::string expected(268, '\xFF');                  // name and tag
    expected += std::string(8, '\xFF');                 // both sizes
    expected += std::string(4, '\xFF');                 // type and ID
    expected += std::string(16, '\xFF');                // four u32
    // Each pair is stored low byte first, so FF 7F reads back as 0x7FFF.
    for (int i = 0; i < 4; ++i) expected += "\xFF\x7F"; // four u16 0x7FFF
    expected += std::string(4, '\xFF');                 // four bytes
    expected += std::string(202 + 2, '\xFF');           // reserved words, signature
    EXPECT_EQ(h, expected);
    EXPECT_TRUE(disk.Data.empty());
}

// An empty source gives a data size of 0 and a file size of 512, and nothing is written after the
// header.
TEST(UDiskHeader, EmptyTextFileGivesA512ByteFile) {
    TempDir dir;
    clsUDiskTxt txt(dir.Write("empty.txt", ""), "NOTE");
    txt.SaveToFile(dir.File("NOTE.TXT"));
    const std::string file = TempDir::Read(dir.File("NOTE.TXT"));
    ExpectedHeader want{"NOTE", 0, 0xFFFF, 512, 0};
    EXPECT_EQ(file, want.Bytes());
    // Bytes 508 and 509 stay 0xFF, and the last two, 510 and 511, hold the AA 55 signature.
    EXPECT_EQ(file.substr(508), "\xFF\xFF\xAA\x55");
    // The six bytes after the tag at 256 keep their 0xFF fill up to offset 268, where the file
    // size starts.
    EXPECT_EQ(file.substr(262, 6), std::string(6, '\xFF'));
}

TEST(UDiskHeader, NameIsCutTo255BytesSoItsZeroFits) {
    TempDir dir;
    // A 300-byte name must lose 45 bytes so that its terminating zero lands at offset 255, the
    // last byte before the tag.
    clsUDiskTxt txt(dir.Write("t.txt", "x"), std::string(300, 'N'));
    const std::string h = txt.HeaderImage();
    ASSERT_EQ(h.size(), 512u);
    EXPECT_EQ(h.substr(0, 255), std::string(255, 'N'));
    EXPECT_EQ(h[255], '\0');
    EXPECT_EQ(h.substr(256, 6), std::string("LABEL\0", 6));
}

TEST(UDiskSave, ReplacesAnExistingFileAndReportsAnUnwritableTarget) {
    TempDir dir;
    const std::string target = dir.Write("OLD.TXT", std::string(2000, 'o'));
    clsUDiskTxt txt(dir.Write("new.txt", "abc"), "OLD");
    // The old 2000-byte file must come out exactly as header plus "abc", so the target is
    // truncated rather than written over in place.
    txt.SaveToFile(target);
    EXPECT_EQ(TempDir::Read(target), txt.HeaderImage() + "abc");

    const std::string missingFolder = dir.File("no/such/folder/OLD.TXT");
    // Both save paths report a folder that does not exist as a UDiskError instead of returning
    // quietly.
    EXPECT_THROW(txt.SaveToFile(missingFolder), UDiskError);
    EXPECT_THROW(txt.SaveCsvToFile(missingFolder, ","), UDiskError);
    // Only OLD.TXT and new.txt remain, so neither failed save left a partial or temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(UDiskSave, MissingSourceFileIsAnError) {
    TempDir dir;
    // The source is read when the object is built, so a missing file fails in the constructor,
    // before any save.
    EXPECT_THROW(clsUDiskTxt(dir.File("absent.txt"), "X"), UDiskError);
    EXPECT_THROW(clsUDiskDBF(dir.File("absent.dbf"), "X"), UDiskError);
}

// The CSV table of the two lines a,b and c,d, byte by byte.
TEST(UDiskCsv, TwoLinesOfTwoFieldsByteExact) {
    TempDir dir;
    const std::string csv = "a,b\r\nc,d\r\n";
    clsUDiskDBF dbf(dir.Write("data.csv", csv), "data");
    dbf.SaveCsvToFile(dir.File("data.DBF"), ",");
    const std::string file = TempDir::Read(dir.File("data.DBF"));

    // Type 6 and ID 0 match a plain DBF save. The 512 + 10 and 10 count the CSV source, while the
    // table actually written after the header is 132 bytes long.
    ExpectedHeader head{"data", 6, 0, 512 + 10, 10};   // sizes of the raw CSV text
    std::string expected = head.Bytes();
    // After the tag come a 1 at 516, the column count 2 at 520, the row count 2 at 524, and 112 at
    // 528. The 112 is where the end table starts, counted from 512: 96 + 4 field bytes + 12 fill.
    expected += std::string("CSV\0", 4) + Le32(1) + Le32(2) + Le32(2) + Le32(112);
    // These 76 zero bytes carry the block from 532 to 608, where the field bytes start, 96 past
    // 512.
    expected += std::string(76, '\0');
    // Fields are stored back to back with no delimiter, and 4 bytes need 16 - 4 % 16 = 12 fill
    // bytes.
    expected += "abcd" + std::string(12, '\0');
    // The end table starts with the start offset 96, then gives the end of each field relative to
    // 512: a ends at 97 and d at 100, five entries for four fields.
    for (uint32_t v : {96u, 97u, 98u, 99u, 100u}) expected += Le32(v);
    EXPECT_EQ(file, expected);
}

TEST(UDiskCsv, CountsFillAndOffsets) {
    struct Case {
        const char* what;
        std::string text;
        std::string delimiter;
        uint32_t columns, rows;
        std::string fieldBytes;
        std::vector<uint32_t> ends;   // relative end of each field
    };
    const std::string thirtyTwo = std::string(16, 'x') + "," + std::string(16, 'y');
    // Rows count each line ending, plus a last line that has none, but a final line break adds no
    // row. An empty line adds a row but no field. The column count comes from the last line alone,
    // so an empty last line gives 0.
    const Case cases[] = {
        {"fields total 32: 16 fill bytes", thirtyTwo + "\n", ",", 2, 1, std::string(16, 'x') + std::string(16, 'y'), {112, 128}},
        {"empty middle line counts, adds no field", "a\n\nb\n", ",", 1, 3, "ab", {97, 98}},
        {"last line decides the columns", "a,b,c\nd,e\n", ",", 2, 2, "abcde", {97, 98, 99, 100, 101}},
        {"empty last line: no columns", "a,b\n\n", ",", 0, 2, "ab", {97, 98}},
        {"no line at all", "", ",", 0, 0, "", {}},
        {"CR alone ends a line, no break at the end", "a\rb", ",", 1, 2, "ab", {97, 98}},
        {"quoted field keeps its comma", "x,\"y,z\"\n", ",", 2, 1, "xy,z", {97, 100}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsUDiskDBF dbf(dir.Write("in.csv", c.text), "T");
        const std::string file = dbf.CsvFileImage(c.delimiter);
        const uint32_t t = static_cast<uint32_t>(c.fieldBytes.size());
        // Fill always lies in 1..16: a total that is already a multiple of 16, such as 32 in the
        // first case or 0 in the empty one, still gets 16 zero bytes.
        const uint32_t fill = 16 - t % 16;
        EXPECT_EQ(U32At(file, 520), c.columns);
        EXPECT_EQ(U32At(file, 524), c.rows);
        EXPECT_EQ(U32At(file, 528), 96 + t + fill);
        EXPECT_EQ(file.substr(608, t), c.fieldBytes);
        EXPECT_EQ(file.substr(608 + t, fill), std::string(fill, '\0'));
        // The file ends right after the end table, which holds one entry per field plus the
        // leading 96.
        ASSERT_EQ(file.size(), 608 + t + fill + 4 * (c.ends.size() + 1));
        EXPECT_EQ(U32At(file, 608 + t + fill), 96u);
        for (size_t i = 0; i < c.ends.size(); ++i) EXPECT_EQ(U32At(file, 612 + t + fill + 4 * i), c.ends[i]);
        // Offset 272 keeps the length of the raw text, whatever the table's length.
        EXPECT_EQ(U32At(file, 272), c.text.size());
    }
}

TEST(UDiskCsv, DelimitedTextRule) {
    struct Case {
        std::string line;
        char delimiter;
        std::vector<std::string> fields;
    };
    // Spaces and tabs separate fields whatever the delimiter; runs of them count once and are
    // trimmed at the ends. Adjacent delimiters keep an empty field, and "a,b," ends in one, but
    // "a, " does not. Inside quotes, delimiters and blanks stay, a doubled quote becomes one, and
    // an unclosed quote runs to the line end. Bytes above 0x7F pass unchanged, and an empty or
    // all-blank line gives no fields.
    const Case cases[] = {
        {"x,\"y,z\"", ',', {"x", "y,z"}},
        {"a b;c", ';', {"a", "b", "c"}},
        {"a b,c", ',', {"a", "b", "c"}},
        {"  a , b ", ',', {"a", "b"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"a,b,", ',', {"a", "b", ""}},
        {"a, ", ',', {"a"}},
        {"\"say \"\"hi\"\"\",2", ',', {"say \"hi\"", "2"}},
        {"\"a; b\";c", ';', {"a; b", "c"}},
        {"a  \t b\t\tc", ' ', {"a", "b", "c"}},
        {"a \t b", '\t', {"a", "b"}},
        {"\"open", ',', {"open"}},
        {"\xE4\xF6,\xFC", ',', {"\xE4\xF6", "\xFC"}},
        {"", ',', {}},
        {"   ", ',', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitDelimitedLine(c.line, c.delimiter), c.fields);
    }
}
