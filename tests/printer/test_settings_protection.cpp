// Settings files and their protection: a write-protected recipe is refused with the INI
// class's error, a writable settings file in a folder the user cannot write is written in
// place, and a FIFO with a settings file's name is never waited on.
#include "printer/cGlobalInfo.h"

#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::TempDir;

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
        EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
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
