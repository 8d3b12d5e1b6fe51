// Settings files and their protection: a write-protected recipe is refused with the INI
// class's error, a writable settings file in a folder the user cannot write is written in
// place, and a FIFO with a settings file's name is never waited on.
#include "printer/cGlobalInfo.h"

#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

class SettingsProtection : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFilePath(dir.File("MorvinConfig"));
        DataInfo = stDataInfo{};
    }
    void TearDown() override {
        chmod(dir.Path().c_str(), 0755);
        platform::SetProgramFilePath("");
    }

    TempDir dir;
    cGlobalInfo store;
};

}  // namespace

TEST_F(SettingsProtection, WriteProtectedRecipeIsRefused) {
    const std::string old = "[Main]\r\nAPName=Tabrino\r\nLanguageIdx=5\r\n";
    const std::string path = dir.Write("p.rcp", old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    DataInfo.LanguageIdx = 7;
    try {
        store.SaveConfigFile(path);
        ADD_FAILURE() << "the save went through";
    } catch (const IniFileError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + path + ": write-protected file: Permission denied").c_str());
    }
    EXPECT_EQ(TempDir::Read(path), old);
}

// An administrator's install: the folder is not the user's, the settings files are writable.
TEST_F(SettingsProtection, WritableFileInAFolderOfAnotherIsWrittenInPlace) {
    const std::string own = dir.Write("MorvinConfig.ini", "[Main]\r\nLanguageIdx=5\r\n");
    const std::string port = dir.Write("PortSetting.ini", "[Port Setting]\r\nNetwork Port=9100\r\n");
    for (const std::string& file : {own, port}) ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    DataInfo.LanguageIdx = 2;
    EXPECT_TRUE(testsupport::RunAsOtherUser([&] {
        store.SaveConfigFile("");
        IniFile ini(port, IniFile::Content::Load, IniFile::Writes::Buffered);
        ini.WriteInteger("Port Setting", "Network Port", 6101);
        ini.UpdateFile();
        return true;
    }));
    DataInfo = stDataInfo{};
    ASSERT_TRUE(store.LoadConfigFile(""));
    EXPECT_EQ(DataInfo.LanguageIdx, 2);
    EXPECT_EQ(IniFile(port).ReadInteger("Port Setting", "Network Port", 0), 6101);
}

// File Open of a FIFO named like a recipe, and the same open path for every other INI file
// (language files, Customize.ini, PortSetting.ini): an empty file at once, never a wait.
TEST_F(SettingsProtection, FifoIsReadAsNoFileWithoutWaiting) {
    const std::string fifo = dir.File("p.rcp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    DataInfo.LanguageIdx = 4;
    EXPECT_FALSE(store.LoadConfigFile(fifo));
    EXPECT_EQ(DataInfo.LanguageIdx, 4);
    const IniFile ini(fifo);
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadInteger("Main", "BtnNo", -1), -1);
}

namespace {

// Whether the save raised the INI class's error with the file's name and the reason in it.
bool SaveRefused(const std::function<void()>& save, const std::string& path, const std::string& reason) {
    try {
        save();
    } catch (const IniFileError& e) {
        const std::string text = e.what();
        return text.rfind("Unable to write to " + path + ": ", 0) == 0 && text.find(reason) != std::string::npos;
    }
    return false;
}

// A settings file above the limit: its keys, then comment lines of 64 bytes up to size bytes.
std::string WriteLargeSettings(const std::string& path, const std::string& head, uint64_t size, const char* lineEnd) {
    std::string text = head;
    const std::string comment = ";" + std::string(62 - std::strlen(lineEnd) + 1, 'c') + lineEnd;
    while (text.size() + comment.size() <= size) text += comment;
    std::ofstream(path, std::ios::binary) << text;
    return text;
}

}  // namespace

// A settings or port-setting file that exists but could not be read (no read permission for
// the user, though he may write it; above the size limit; a FIFO) is never written over: the
// save is refused with a message naming it and saying why, and every key it holds stays.
TEST_F(SettingsProtection, FileThatCouldNotBeReadIsNeverWrittenOver) {
    const std::string recipe = dir.Write("locked.rcp", "[Main]\r\nAPName=Tabrino\r\n[Other]\r\nTheirs=1\r\n");
    const std::string port = dir.Write("PortSetting.ini", "[Port Setting]\r\nNetwork Port=6101\r\n[Other]\r\nK=1\r\n");
    const std::string recipeText = TempDir::Read(recipe);
    const std::string portText = TempDir::Read(port);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    for (const std::string& file : {recipe, port}) {
        // As root the file becomes the ordinary user's, who may write it but not read it.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(file.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
        }
        ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    }
    auto savePort = [&] {
        IniFile ini(port, IniFile::Content::Load, IniFile::Writes::Buffered);
        ini.WriteInteger("Port Setting", "Network Port", 9100);
        ini.UpdateFile();
    };
    EXPECT_TRUE(testsupport::RunAsOtherUser(
        [&] { return SaveRefused([&] { store.SaveConfigFile(recipe); }, recipe, "Permission denied"); }));
    EXPECT_TRUE(testsupport::RunAsOtherUser([&] { return SaveRefused(savePort, port, "Permission denied"); }));
    EXPECT_EQ(TempDir::Read(recipe), recipeText);
    EXPECT_EQ(TempDir::Read(port), portText);

    const std::string big = dir.File("big.rcp");
    const std::string bigText = WriteLargeSettings(
        big, "[Main]\r\nAPName=Tabrino\r\n", platform::FileKindLimit(platform::FileKind::Settings) + 64, "\r\n");
    EXPECT_TRUE(SaveRefused([&] { store.SaveConfigFile(big); }, big, "is larger than 16 MiB"));
    EXPECT_EQ(TempDir::Read(big), bigText);

    const std::string fifo = dir.File("fifo.rcp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(SaveRefused([&] { store.SaveConfigFile(fifo); }, fifo, "is not a regular file"));
    EXPECT_EQ(TempDir::Names(dir.Path()),
              (std::vector<std::string>{"PortSetting.ini", "big.rcp", "fifo.rcp", "locked.rcp"}));
}

// A file with LF line ends keeps them when saved, by the settings store and by the INI class;
// one with CR LF keeps those, and a new file gets CR LF.
TEST_F(SettingsProtection, SaveKeepsTheLineEndsOfTheFile) {
    const std::string lf = dir.Write("lf.rcp", "[Main]\nAPName=Tabrino\n");
    DataInfo.LanguageIdx = 3;
    store.SaveConfigFile(lf);
    const std::string saved = TempDir::Read(lf);
    EXPECT_EQ(saved.find('\r'), std::string::npos);
    EXPECT_NE(saved.find("\nLanguageIdx=3\n[PrinterConfig]\n"), std::string::npos) << saved;

    const std::string port = dir.Write("PortSetting.ini", "; kept\n[Port Setting]\nNetwork IP=10.0.0.1\n\n[Other]\nK=1\n");
    {
        IniFile ini(port, IniFile::Content::Load, IniFile::Writes::Buffered);
        ini.WriteInteger("Port Setting", "Network Port", 6101);
        ini.UpdateFile();
    }
    EXPECT_EQ(TempDir::Read(port), "; kept\n[Port Setting]\nNetwork IP=10.0.0.1\nNetwork Port=6101\n\n[Other]\nK=1\n");

    const std::string crlf = dir.Write("crlf.ini", "[S]\r\nK=1\r\n");
    IniFile(crlf).WriteString("S", "K", "2");
    EXPECT_EQ(TempDir::Read(crlf), "[S]\r\nK=2\r\n");
    IniFile(dir.File("new.ini")).WriteString("S", "K", "1");
    EXPECT_EQ(TempDir::Read(dir.File("new.ini")), "[S]\r\nK=1\r\n");
}

// Near the size limit: an LF file saved again stays within it and reads back; a save that
// would go above the limit is refused by name, and the file stays as it was and readable.
TEST_F(SettingsProtection, SaveNeverWritesAFileAboveTheReadLimit) {
    const uint64_t limit = platform::FileKindLimit(platform::FileKind::Settings);
    const std::string lf = dir.File("lf.ini");
    WriteLargeSettings(lf, "[S]\nK=1\n", limit - 100, "\n");
    IniFile(lf).WriteString("S", "K", "2");
    EXPECT_LE(fs::file_size(lf), limit);
    const IniFile again(lf);
    EXPECT_EQ(again.LoadError(), "");
    EXPECT_EQ(again.ReadString("S", "K", ""), "2");

    const std::string full = dir.File("full.ini");
    const std::string text = WriteLargeSettings(full, "[S]\r\nK=1\r\n", limit - 10, "\r\n");
    IniFile ini(full, IniFile::Content::Load, IniFile::Writes::Buffered);
    ini.WriteString("S", "Long", std::string(100, 'v'));
    EXPECT_TRUE(SaveRefused([&] { ini.UpdateFile(); }, full, "would be larger than 16 MiB"));
    EXPECT_EQ(TempDir::Read(full), text);
    EXPECT_EQ(IniFile(full).LoadError(), "");
}
