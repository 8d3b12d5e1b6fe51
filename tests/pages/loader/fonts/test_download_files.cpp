// The work folder, the download file names and the TrueType download headers.
#include "pages/loader/fonts/FontFiles.h"
#include "platform/ProgramFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace fonts;

namespace {

// Fixture that points the program path into a fresh temporary folder, so every download file name
// and the Temp work folder derived from it land there; TearDown clears the path again so later
// tests do not inherit it.
class ProgramInTempDir : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFilePath(dir.File("MorvinLoader")); }
    void TearDown() override { platform::SetProgramFilePath(""); }
    testsupport::TempDir dir;
};

}  // namespace

// For 'A', "Arial", 1000 the header is CR LF (2) + "~MDELC,A" (8) + CR LF (2) + "~H,TTF," (7) +
// "AArial" (6) + ",1000" (5) + CR (1) = 31 bytes, which the last check pins; a table header uses
// MDELB and TTF_TABLE in place of MDELC and TTF.
TEST(TrueTypeHeader, FontAndTableHeaders) {
    struct Case {
        char letter;
        const char* name;
        size_t size;
        bool table;
        std::string expected;
    };
    const Case cases[] = {
        {'A', "Arial", 1000, false, "\r\n~MDELC,A\r\n~H,TTF,AArial,1000\r"},
        {'B', "Arial (TrueType)", 70000, false, "\r\n~MDELC,B\r\n~H,TTF,BArial (TrueType),70000\r"},
        {'Z', "my.table", 0, true, "\r\n~MDELB,Z\r\n~H,TTF_TABLE,Zmy.table,0\r"},
        // A file name cannot end the field or the line, or start a command of its own.
        {'C', "a,b\r\n~MDEL*\t", 5, false, "\r\n~MDELC,C\r\n~H,TTF,Ca_b___MDEL*_,5\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrueTypeHeader(c.letter, c.name, c.size, c.table), c.expected) << c.name;
    EXPECT_EQ(TrueTypeHeader('A', "Arial", 1000, false).size(), 31u);
}

// Only the text after the last '/' is kept and then only its last extension is cut: "my.table.bin"
// keeps "my.table", a dot in a folder name ("fonts.d") is ignored, and a name that is all
// extension (".hidden") gives an empty string.
TEST(NameFromPath, CutsFolderAndLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/fonts/my.table.bin", "my.table"},
        {"/fonts/Vera.ttf", "Vera"},
        {"/fonts.d/noext", "noext"},
        {"relative.TTF", "relative"},
        {"/a/.hidden", ""},
    };
    for (auto [path, name] : cases) EXPECT_EQ(NameFromPath(path), name) << path;
}

// The ".exe" ending of the program file is not part of the prefix, so both program paths give
// "MorvinLoader_" names inside dir/Temp.
TEST_F(ProgramInTempDir, FileNamesFollowTheProgramName) {
    EXPECT_EQ(TempFolder(), dir.File("Temp"));
    EXPECT_EQ(DownloadFilePath("TA"), dir.File("Temp") + "/MorvinLoader_TA.Bin");
    EXPECT_EQ(DownloadFilePath("TableTA"), dir.File("Temp") + "/MorvinLoader_TableTA.Bin");
    platform::SetProgramFilePath(dir.File("MorvinLoader.exe"));
    EXPECT_EQ(DownloadFilePath("AZ1"), dir.File("Temp") + "/MorvinLoader_AZ1.Bin");
}

// A second call, with the folder already there, must not throw.
TEST_F(ProgramInTempDir, TempFolderIsMadeWhenMissing) {
    EXPECT_EQ(EnsureTempFolder(), dir.File("Temp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("Temp")));
    EXPECT_NO_THROW(EnsureTempFolder());  // and kept when present
}

// A plain file named Temp makes the folder impossible to create; the error text must be exactly
// "Cannot creat " followed by the path.
TEST_F(ProgramInTempDir, TempFolderThatCannotBeMadeRaisesTheFolderError) {
    dir.Write("Temp", "a file where the folder should be");
    try {
        EnsureTempFolder();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot creat " + dir.File("Temp"));
    }
}

// The bytes include a zero so the read is checked to keep binary content whole; the missing-file
// message is checked only as a prefix (rfind at 0). Saving into a folder that does not exist
// throws, and a successful save returns the byte count, 3 for "abc".
TEST_F(ProgramInTempDir, FileReadsAndWritesReportTheirFailure) {
    EXPECT_EQ(LoadFileOrThrow(dir.Write("f.ttf", std::string("\0\1\2", 3))), std::string("\0\1\2", 3));
    try {
        LoadFileOrThrow(dir.File("missing.ttf"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + dir.File("missing.ttf") + "\". ", 0), 0u);
    }
    EXPECT_THROW(SaveFileOrThrow(dir.File("no/such/folder/x.Bin"), "x"), std::runtime_error);
    EXPECT_EQ(SaveFileOrThrow(dir.File("x.Bin"), "abc"), 3u);
    EXPECT_EQ(testsupport::TempDir::Read(dir.File("x.Bin")), "abc");
}
