// The INI file class: the Windows profile reading rules, file order on write, line ends,
// injection through values, write-through and buffered saving, file permissions.
#include "printer/IniFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// LF and CR LF mixed, odd spacing, comments, duplicates, a key before any section.
const char* const kSample =
    "orphan=before any section\n"
    "; a comment\r\n"
    "[Main]\r\n"
    "  Name   =   Deutsch  \n"
    "Count=12\n"
    "Hex=0x1F\n"
    "Dollar=$10\n"
    "Word=abc\n"
    "Flag=2\n"
    "Zero=0\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "Empty=\n"
    "Eq=a=b\n"
    "name=second, ignored\n"
    "no equals sign here\n"
    "\n"
    "[ Other ]\n"
    "Key=other\n"
    "[main]\n"
    "Count=99\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

}  // namespace

TEST(IniFileRead, ProfileRules) {
    TempDir dir;
    IniFile ini(dir.Write("a.ini", kSample));
    const ReadCase cases[] = {
        {"Main", "Name", "Deutsch"},          // blanks around key and value cut
        {"MAIN", "name", "Deutsch"},          // names without regard to case; first key wins
        {"main", "Count", "12"},              // first of two equal sections wins
        {"Main", "Quoted", "  spaced  "},     // one quote pair removed, blanks inside kept
        {"Main", "Single", "x"},
        {"Main", "Half", "\"open"},           // no matching pair: kept
        {"Main", "Empty", ""},
        {"Main", "Eq", "a=b"},                // value is the rest after the first "="
        {"Other", "Key", "other"},            // section name trimmed inside brackets
        {"Main", "orphan", "dflt"},           // keys before any section belong to none
        {"Main", "no equals sign here", "dflt"},
        {"Missing", "Key", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    // A default that is returned loses its trailing blanks, as the profile functions do.
    EXPECT_EQ(ini.ReadString("Main", "Missing", "Text  "), "Text");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "Text"), "");
}

TEST(IniFileRead, IntegersAndBooleans) {
    TempDir dir;
    IniFile ini(dir.Write("a.ini", kSample));
    EXPECT_EQ(ini.ReadInteger("Main", "Count", -1), 12);
    EXPECT_EQ(ini.ReadInteger("Main", "Hex", -1), 31);
    EXPECT_EQ(ini.ReadInteger("Main", "Dollar", -1), 16);
    EXPECT_EQ(ini.ReadInteger("Main", "Word", -1), -1);     // not a number: default
    EXPECT_EQ(ini.ReadInteger("Main", "Empty", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Main", "Missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Main", "Flag", false));       // any non-zero integer
    EXPECT_FALSE(ini.ReadBool("Main", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("Main", "Word", true));        // not a number: default
    EXPECT_FALSE(ini.ReadBool("Main", "Word", false));
}

TEST(IniFileRead, MissingOrUnreadableFileReadsDefaults) {
    TempDir dir;
    fs::create_directory(dir.File("folder.ini"));
    for (const std::string& name : {dir.File("none.ini"), dir.File("folder.ini")}) {
        IniFile ini(name);
        EXPECT_EQ(ini.ReadString("Main", "Name", "d"), "d");
        EXPECT_EQ(ini.ReadInteger("Main", "Count", 5), 5);
        EXPECT_TRUE(ini.ReadSections().empty());
    }
}

TEST(IniFileWrite, KeepsFileOrderAndOtherLines) {
    TempDir dir;
    const std::string path = dir.Write("a.ini",
                                       "; header comment\n"
                                       "[One]\n"
                                       "A=1\n"
                                       "B = 2\n"
                                       "\n"
                                       "[Two]\n"
                                       "C=3\n");
    IniFile ini(path, IniFile::Content::Load, IniFile::Writes::Buffered);
    ini.WriteString("one", "b", "20");        // replaced where it stands
    ini.WriteInteger("One", "New", 5);        // end of its section, before the blank line
    ini.WriteBool("Three", "Flag", true);     // new section at the end
    ini.WriteBool("Three", "Off", false);
    ini.UpdateFile();
    // The file's LF line ends stay.
    EXPECT_EQ(TempDir::Read(path),
              "; header comment\n"
              "[One]\n"
              "A=1\n"
              "b=20\n"
              "New=5\n"
              "\n"
              "[Two]\n"
              "C=3\n"
              "[Three]\n"
              "Flag=1\n"
              "Off=0\n");
}

TEST(IniFileWrite, SectionsKeysEraseAndDelete) {
    TempDir dir;
    IniFile ini(dir.Write("a.ini", "[S]\nk1=a\nK2=b\nk1=dup\n[T]\nx=1\n[s]\nk3=c\n"),
                IniFile::Content::Load, IniFile::Writes::Buffered);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(ini.ReadSection("s"), (std::vector<std::string>{"k1", "K2"}));
    EXPECT_EQ(ini.ReadSectionValues("S"), (std::vector<std::string>{"k1=a", "K2=b"}));
    EXPECT_TRUE(ini.ValueExists("S", "k2"));
    ini.DeleteKey("S", "K1");
    EXPECT_EQ(ini.ReadString("S", "k1", ""), "dup");      // the duplicate is now the first
    ini.EraseSection("T");
    EXPECT_FALSE(ini.SectionExists("T"));
    EXPECT_EQ(ini.ReadString("S", "K2", ""), "b");
    EXPECT_EQ(ini.Text(), "[S]\nK2=b\nk1=dup\n[s]\nk3=c\n");
}

TEST(IniFileWrite, ValuesCannotInjectKeysOrSections) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    {
        IniFile ini(path);
        ini.WriteString("Main", "APName", "Tabrino");
        ini.WriteString("Net", "PSK", std::string("secret\r\n[Main]\r\nAPName=Evil\nLanguageIdx=3\rX\0Y", 45));
        ini.WriteString("Net", "After", "kept");
    }
    IniFile back(path);
    EXPECT_EQ(back.ReadSections(), (std::vector<std::string>{"Main", "Net"}));
    EXPECT_EQ(back.ReadString("Main", "APName", ""), "Tabrino");
    EXPECT_FALSE(back.ValueExists("Main", "LanguageIdx"));
    EXPECT_EQ(back.ReadString("Net", "PSK", ""), "secret  [Main]  APName=Evil LanguageIdx=3 X Y");
    EXPECT_EQ(back.ReadSection("Net"), (std::vector<std::string>{"PSK", "After"}));
    // Names that would change the file's structure are refused.
    for (const char* key : {"a=b", "x\ny", "[k", ";k", " "})
        EXPECT_THROW(back.WriteString("Main", key, "v"), std::invalid_argument) << key;
    EXPECT_THROW(back.WriteString("a]b", "k", "v"), std::invalid_argument);
}

TEST(IniFileWrite, QuotedValuesReadBackAsWritten) {
    TempDir dir;
    const std::string path = dir.File("q.ini");
    const std::string values[] = {"\"abc\"", "'abc'", "\"", "''", "a\"b\"", " \"x\" ", "\"a' "};
    {
        IniFile ini(path, IniFile::Content::Load, IniFile::Writes::Buffered);
        for (size_t i = 0; i < std::size(values); ++i) ini.WriteString("Q", "K" + std::to_string(i), values[i]);
        ini.UpdateFile();
    }
    IniFile back(path);
    EXPECT_EQ(back.ReadString("Q", "K0", ""), values[0]);
    EXPECT_EQ(back.ReadString("Q", "K1", ""), values[1]);
    EXPECT_EQ(back.ReadString("Q", "K2", ""), values[2]);
    EXPECT_EQ(back.ReadString("Q", "K3", ""), values[3]);
    EXPECT_EQ(back.ReadString("Q", "K4", ""), values[4]);
    EXPECT_EQ(back.ReadString("Q", "K5", ""), values[5]);
    EXPECT_EQ(back.ReadString("Q", "K6", ""), "\"a'");   // plain values lose outer blanks
}

TEST(IniFileSave, WriteThroughReachesTheDiskAtOnceBufferedWaits) {
    TempDir dir;
    const std::string through = dir.File("through.ini");
    const std::string buffered = dir.File("buffered.ini");
    IniFile a(through);
    a.WriteString("S", "K", "1");
    EXPECT_EQ(IniFile(through).ReadString("S", "K", ""), "1");   // the write created the file
    IniFile b(buffered, IniFile::Content::Load, IniFile::Writes::Buffered);
    b.WriteString("S", "K", "1");
    EXPECT_FALSE(fs::exists(buffered));
    b.UpdateFile();
    EXPECT_EQ(IniFile(buffered).ReadString("S", "K", ""), "1");
    // Content::Empty starts from nothing, whatever the file holds.
    IniFile fresh(through, IniFile::Content::Empty, IniFile::Writes::Buffered);
    EXPECT_FALSE(fresh.SectionExists("S"));
}

TEST(IniFileSave, PermissionsOwnerOnlyOrKept) {
    TempDir dir;
    const auto bits = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::mask; };
    const std::string kept = dir.Write("kept.ini", "[S]\nK=1\n");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    IniFile(kept).WriteString("S", "K", "2");
    EXPECT_EQ(bits(kept), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const std::string secret = dir.Write("secret.ini", "[S]\nK=1\n");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    IniFile ini(secret);
    ini.SetOwnerOnly(true);
    ini.WriteString("S", "K", "2");
    EXPECT_EQ(bits(secret), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(IniFileSave, UnwritableFolderRaisesTheIniError) {
    TempDir dir;
    const std::string path = dir.File("missing-folder/a.ini");
    IniFile ini(path, IniFile::Content::Load, IniFile::Writes::Buffered);
    ini.WriteString("S", "K", "v");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const IniFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ": create: No such file or directory");
    }
}

// Runs of blank and comment lines, kept together when read, go back out line for line; a new
// key goes after the section's last non-blank line, also when that line starts a run of
// comment and blank lines; a file of a million blank lines before its one section reads.
TEST(IniFileWrite, RunsOfOtherLinesKeepTheirPlaceAndSplitForANewKey) {
    TempDir dir;
    const std::string text = "\r\n; top\r\n\r\n[A]\r\nk=1\r\n; note\r\n  \r\n\r\n[B]\r\n\r\n; end\r\n\r\n";
    const std::string path = dir.Write("a.ini", text);
    IniFile ini(path, IniFile::Content::Load, IniFile::Writes::Buffered);
    EXPECT_EQ(ini.Text(), text);
    ini.WriteString("A", "n", "2");
    ini.WriteString("B", "m", "3");
    ini.WriteString("a", "K", "4");
    EXPECT_EQ(ini.Text(), "\r\n; top\r\n\r\n[A]\r\nK=4\r\n; note\r\nn=2\r\n  \r\n\r\n[B]\r\n\r\n; end\r\nm=3\r\n\r\n");
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"K", "n"}));
    ini.DeleteKey("A", "n");
    ini.EraseSection("B");
    EXPECT_EQ(ini.Text(), "\r\n; top\r\n\r\n[A]\r\nK=4\r\n; note\r\n  \r\n\r\n");

    std::string blanks;
    for (int i = 0; i < 1000000; ++i) blanks += i % 2 ? "\n" : "\r\n";
    const std::string big = dir.Write("big.ini", blanks + "[Main]\nKey=value\n" + blanks);
    IniFile loaded(big, IniFile::Content::Load, IniFile::Writes::Buffered);
    EXPECT_EQ(loaded.ReadString("main", "KEY", ""), "value");
    EXPECT_EQ(loaded.ReadSections(), std::vector<std::string>{"Main"});
    loaded.WriteString("Main", "Other", "x");
    const std::string out = loaded.Text();
    const std::string middle = "[Main]\r\nKey=value\r\nOther=x\r\n";
    EXPECT_EQ(out.size(), 2 * 2000000 + middle.size());
    EXPECT_EQ(out.substr(2000000, middle.size()), middle);
}

// Lookups through the index find the first of equal sections and keys in any letter case, and
// follow the file as keys and sections are added and removed.
TEST(IniFileRead, LookupsFollowChanges) {
    TempDir dir;
    IniFile ini(dir.Write("a.ini", "[S]\nk=1\nK=2\n[s]\nk=3\nx=4\n[T]\nk=5\n"), IniFile::Content::Load,
                IniFile::Writes::Buffered);
    EXPECT_EQ(ini.ReadString("s", "K", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "x", "none"), "none");   // only the first [S] is read
    EXPECT_EQ(ini.ReadString("t", "k", ""), "5");
    ini.EraseSection("S");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "3");
    EXPECT_EQ(ini.ReadString("S", "x", ""), "4");
    ini.WriteString("T", "new", "6");
    ini.DeleteKey("s", "K");
    EXPECT_EQ(ini.ReadString("S", "k", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("T", "NEW", ""), "6");
    EXPECT_EQ(ini.ReadSectionValues("t"), (std::vector<std::string>{"k=5", "new=6"}));
}

// A settings file above the size limit reads as empty, says why, and is never saved over:
// its keys would be lost.
TEST(IniFileSave, FileAboveTheLimitIsNeitherReadNorReplaced) {
    TempDir dir;
    const std::string path = dir.File("PortSetting.ini");
    const std::string head = "[Port]\r\nIP=10.0.0.1\r\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << head << std::string(platform::FileKindLimit(platform::FileKind::Settings), ';');
    }
    IniFile ini(path, IniFile::Content::Load, IniFile::Writes::Buffered);
    EXPECT_EQ(ini.ReadString("Port", "IP", "none"), "none");
    EXPECT_NE(ini.LoadError().find("16 MiB"), std::string::npos) << ini.LoadError();
    ini.WriteString("Port", "IP", "10.0.0.2");
    EXPECT_THROW(ini.UpdateFile(), IniFileError);
    EXPECT_EQ(TempDir::Read(path).substr(0, head.size()), head);
    EXPECT_EQ(fs::file_size(path), head.size() + platform::FileKindLimit(platform::FileKind::Settings));
    EXPECT_EQ(IniFile(dir.File("none.ini")).LoadError(), "");
}
