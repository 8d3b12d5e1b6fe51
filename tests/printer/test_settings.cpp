// The settings store: every key, default and order of the settings file, the "APName" rule
// for recipes, and a save that replaces the file safely and readable by its owner only.
#include "printer/cGlobalInfo.h"

#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// The file a save of the defaults writes, key by key in order.
const char* const kDefaultsFile =
    "[Main]\r\nAPName=Tabrino\r\nLanguageIdx=0\r\n"
    "[PrinterConfig]\r\nPrinterModel=\r\nResolution=\r\n"
    "Darkness_Check=1\r\nDarkness_Value=9\r\n"
    "Speed_Check=1\r\nSpeed_Value=1\r\n"
    "Stripper_Check=1\r\nStripper_Value=0\r\n"
    "PerCut_Check=1\r\nPerCut_Value=0\r\n"
    "PrintingMode_Check=1\r\nPrintingMode_Value=1\r\n"
    "StopPos_Check=1\r\nStopPos_Value=12\r\n"
    "AutoSensorMode_Check=1\r\nAutoSensorMode_Value=2\r\n"
    "Codepage_Check=1\r\nCodepage_Value=0\r\n"
    "LcdLang_Check=0\r\nLcdLang_Value=0\r\n"
    "Keyboard_Check=0\r\nKeyboard_Value=0\r\n"
    "Buzzer_Check=0\r\nBuzzer_Value=1\r\n"
    "SmartBack_Check=0\r\nSmartBack_Value=0\r\n"
    "TopOfForm_Check=0\r\nTopOfForm_Value=2\r\n"
    "Simulation_Check=0\r\nSimulation_Value=0\r\n"
    "RTC_Check=0\r\nRTC_Value=0\r\n"
    "LcdPwd_Check=0\r\nLcdPwd_Value=0\r\nLcdPwd_Text=\r\n"
    "[PrinterIO]\r\nBaudrate=1\r\nParity=0\r\nDataBits=0\r\nStopBits=0\r\n"
    "AliasName=Printer\r\nNetPort=9100\r\nDHCP_On=1\r\nIP=0.0.0.0\r\nSubMask=255.255.255.0\r\n"
    "Gateway=192.168.102.254\r\nModuleActive=0\r\nCountryCode=0\r\nSSID=\r\nSecurity=0\r\n"
    "Authentication=0\r\nDefaultKey=0\r\n"
    "WepKey1_Size=0\r\nWepKey1_Type=0\r\nWepKey1_Data=\r\n"
    "WepKey2_Size=0\r\nWepKey2_Type=0\r\nWepKey2_Data=\r\n"
    "WepKey3_Size=0\r\nWepKey3_Type=0\r\nWepKey3_Data=\r\n"
    "WepKey4_Size=0\r\nWepKey4_Type=0\r\nWepKey4_Data=\r\n"
    "PSK_Encryption=0\r\nPSK=\r\nDevicePower=0\r\nDeviceVisible=0\r\nOperationMode=0\r\nPinCode=\r\n"
    "PortActive_LPT=1\r\nPortActive_COM=1\r\nPortActive_Ethernet=1\r\nPortActive_USB=1\r\n"
    "PortActive_Bluetooth=1\r\n";

// A record in which every field differs from its default and from every other field.
stDataInfo Distinct() {
    // Starts from the default record; every field below then gets its value from the counter n, so
    // no two counted fields share a number.
    stDataInfo d;
    // Each counted assignment takes the next number: Darkness.Value gets 100, Speed.Value 101, and
    // so on down the list.
    int n = 100;
    auto cv = [&](stCheckValue& c, bool check) { c.Check = check; c.Value = n++; };
    stPntConf& c = d.PntConf;
    c.PrinterModel = "VR-310";
    c.Resolution = "300";
    // Check alternates along the list, so Darkness gets true, Speed false, Stripper true.
    bool flip = false;
    for (stCheckValue* s : {&c.Darkness, &c.Speed, &c.Stripper, &c.PerCut, &c.PrintingMode, &c.StopPos,
                            &c.AutoSensorMode, &c.Codepage, &c.LcdLang, &c.Keyboard, &c.Buzzer, &c.SmartBack,
                            &c.TopOfForm, &c.Simulation, &c.RTC})
        cv(*s, flip = !flip);
    // The fifteen values above used 100 to 114, so LcdPwd.Value is 115.
    c.LcdPwd = {true, n++, "pw 1234"};
    stPntIO& io = d.PntIO;
    // These nineteen integer fields take 116 through 134, in the listed order.
    for (int32_t* f : {&io.Baudrate, &io.Parity, &io.DataBits, &io.StopBits, &io.Net.NetPort,
                       &io.WiFi.ModuleActive, &io.WiFi.CountryCode, &io.WiFi.Security, &io.WiFi.Authentication,
                       &io.WiFi.DefaultKey, &io.WiFi.PSK_Encryption, &io.BT.DevicePower, &io.BT.DeviceVisible,
                       &io.BT.OperationMode, &io.PortActive_LPT, &io.PortActive_COM, &io.PortActive_Ethernet,
                       &io.PortActive_USB, &io.PortActive_Bluetooth})
        *f = n++;
    io.Net.AliasName = "Desk printer";
    io.Net.DHCP_On = false;
    io.Net.IP = "10.1.2.3";
    io.Net.SubMask = "255.255.0.0";
    io.Net.Gateway = "10.1.0.1";
    // The quotes inside the SSID check that a saved value comes back without its quoting being
    // lost or doubled.
    io.WiFi.SSID = "Lab \"5G\"";
    // A braced list is evaluated left to right, so WepKey[0] gets 135 and 136 and WepKey[3] gets
    // 141 and 142; each key's data ends in a byte above 0x7F.
    for (int k = 0; k < 4; ++k) io.WiFi.WepKey[k] = {n++, n++, "key" + std::to_string(k) + "\xE9"};
    io.WiFi.PSK = "'quoted psk'";
    io.BT.PinCode = "0000";
    d.LanguageIdx = 3;
    return d;
}

// Each test works on the global DataInfo through store, with the program path pointed into a fresh
// temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own .ini then becomes dir/MorvinConfig.ini, which exists only if a test
        // writes it.
        platform::SetProgramFilePath(dir.File("MorvinConfig"));
        // DataInfo is global, so it is reset to keep one test's record from reaching the next.
        DataInfo = stDataInfo{};
    }
    // An empty path makes later tests use the running program's real path again.
    void TearDown() override { platform::SetProgramFilePath(""); }

    TempDir dir;
    cGlobalInfo store;
};

}  // namespace

TEST_F(SettingsTest, MissingOwnIniLoadsEveryDefault) {
    EXPECT_EQ(cGlobalInfo::OwnIniFileName(), dir.File("MorvinConfig.ini"));
    // Filling the record with non-default values first means each default checked below proves
    // that the load overwrote it.
    DataInfo = Distinct();
    // An empty path loads the program's own .ini; a missing file still succeeds and leaves every
    // field at its default.
    ASSERT_TRUE(store.LoadConfigFile(""));
    const stDataInfo& d = DataInfo;
    EXPECT_EQ(d.PntConf.Darkness.Value, 9);
    EXPECT_TRUE(d.PntConf.Darkness.Check);
    EXPECT_EQ(d.PntConf.Speed.Value, 1);
    EXPECT_EQ(d.PntConf.StopPos.Value, 12);
    EXPECT_FALSE(d.PntConf.LcdPwd.Check);
    EXPECT_EQ(d.PntConf.LcdPwd.Text, "");
    EXPECT_EQ(d.PntIO.Net.NetPort, 9100);
    EXPECT_TRUE(d.PntIO.Net.DHCP_On);
    EXPECT_EQ(d.PntIO.Net.IP, "0.0.0.0");
    EXPECT_EQ(d.PntIO.Net.AliasName, "Printer");
    EXPECT_EQ(d.PntIO.PortActive_Bluetooth, 1);
    EXPECT_EQ(d.LanguageIdx, 0);
    // Saved again, the defaults give exactly the file format: every key, in order.
    store.SaveConfigFile(dir.File("defaults.rcp"));
    EXPECT_EQ(TempDir::Read(dir.File("defaults.rcp")), kDefaultsFile);
}

TEST_F(SettingsTest, RoundTripKeepsEveryField) {
    const stDataInfo original = Distinct();
    DataInfo = original;
    const std::string path = dir.File("lab.rcp");
    store.SaveConfigFile(path);
    // The record is cleared, so equality below can only come from what the file held.
    DataInfo = stDataInfo{};
    ASSERT_TRUE(store.LoadConfigFile(path));
    EXPECT_TRUE(DataInfo == original);
    EXPECT_EQ(DataInfo.PntIO.WiFi.SSID, "Lab \"5G\"");
    EXPECT_EQ(DataInfo.PntIO.WiFi.PSK, "'quoted psk'");
}

TEST_F(SettingsTest, RecipesWithoutTheExactAppNameAreRefused) {
    // A folder named like a recipe must be refused like a missing file.
    fs::create_directory(dir.File("folder.rcp"));
    // APName is compared exactly: "tabrino" differs in case and "Tabrino2" has an extra character,
    // and a file without [Main] has no APName at all.
    const std::string refused[] = {
        dir.Write("case.rcp", "[Main]\nAPName=tabrino\n[PrinterIO]\nNetPort=1\n"),
        dir.Write("other.rcp", "[Main]\nAPName=Tabrino2\n"),
        dir.Write("none.rcp", "[PrinterIO]\nNetPort=1\n"),
        dir.File("missing.rcp"),
        dir.File("folder.rcp"),
    };
    for (const std::string& path : refused) {
        DataInfo = Distinct();
        EXPECT_FALSE(store.LoadConfigFile(path)) << path;
        // A refused load must leave the record as it was, not partly read.
        EXPECT_TRUE(DataInfo == Distinct()) << path << ": record touched";
    }
    // The program's own .ini is loaded whatever its APName holds, the exact path only.
    dir.Write("MorvinConfig.ini", "[Main]\nAPName=Something else\nLanguageIdx=2\n");
    EXPECT_TRUE(store.LoadConfigFile(dir.File("MorvinConfig.ini")));
    EXPECT_EQ(DataInfo.LanguageIdx, 2);
    // NetPort is absent from that .ini, so it takes its default of 9100.
    EXPECT_EQ(DataInfo.PntIO.Net.NetPort, 9100);
    EXPECT_FALSE(store.LoadConfigFile(dir.File("./MorvinConfig.ini")));
}

TEST_F(SettingsTest, LenientValuesReadAsDefaultsOrTruth) {
    // Section and key names here differ in case from the saved form, and some values carry blanks
    // or no number.
    const std::string path = dir.Write("odd.rcp",
                                       "[main]\napname = Tabrino \n"
                                       "[PRINTERCONFIG]\ndarkness_check=2\nDarkness_Value=dark\nSpeed_Value= 7 \n"
                                       "[PrinterIO]\nDHCP_On=0\nNetPort=\nIP=  1.2.3.4  \n");
    ASSERT_TRUE(store.LoadConfigFile(path));
    // A check written as 2 still reads as true.
    EXPECT_TRUE(DataInfo.PntConf.Darkness.Check);
    // "dark" is not a number, so the default 9 is kept.
    EXPECT_EQ(DataInfo.PntConf.Darkness.Value, 9);
    EXPECT_EQ(DataInfo.PntConf.Speed.Value, 7);
    EXPECT_FALSE(DataInfo.PntIO.Net.DHCP_On);
    EXPECT_EQ(DataInfo.PntIO.Net.NetPort, 9100);
    EXPECT_EQ(DataInfo.PntIO.Net.IP, "1.2.3.4");
    store.SaveConfigFile(path);
    // Saved back, the check is written as 1 under its usual key name.
    EXPECT_NE(TempDir::Read(path).find("\nDarkness_Check=1\n"), std::string::npos);
}

TEST_F(SettingsTest, SaveReplacesWholeFileOwnerOnly) {
    const std::string path = dir.Write("old.rcp", "[Extra]\r\nJunk=1\r\n[Main]\r\nAPName=Tabrino\r\nOld=1\r\n");
    // Giving the old file every permission first shows that the save sets owner-only mode itself
    // rather than keeping the old mode.
    fs::permissions(path, fs::perms::all);
    ASSERT_TRUE(store.LoadConfigFile(path));
    store.SaveConfigFile(path);
    // The [Extra] section and the unknown Old key are gone: the save writes the whole file from
    // the record.
    EXPECT_EQ(TempDir::Read(path), kDefaultsFile);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
    const std::string fresh = dir.File("fresh.rcp");
    store.SaveConfigFile(fresh);
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
    // Only old.rcp and fresh.rcp remain, so no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST_F(SettingsTest, ValuesWithLineBreaksCannotAddKeys) {
    DataInfo = Distinct();
    DataInfo.PntIO.WiFi.PSK = "abc\r\n[Main]\r\nAPName=Evil\r\nLanguageIdx=9";
    DataInfo.PntIO.BT.PinCode = "1\nPortActive_USB=0";
    const std::string path = dir.File("inject.rcp");
    store.SaveConfigFile(path);
    const int usb = DataInfo.PntIO.PortActive_USB;
    ASSERT_TRUE(store.LoadConfigFile(path));
    // LanguageIdx keeps 3 from Distinct, so the "LanguageIdx=9" inside the PSK never became a key.
    EXPECT_EQ(DataInfo.LanguageIdx, 3);
    EXPECT_EQ(DataInfo.PntIO.PortActive_USB, usb);
    // Each CR and each LF in the value became one blank, so "abc\r\n[Main]" reads back as "abc
    // [Main]".
    EXPECT_EQ(DataInfo.PntIO.WiFi.PSK, "abc  [Main]  APName=Evil  LanguageIdx=9");
    // Only the three real sections exist; the "[Main]" in the value did not open a fourth.
    EXPECT_EQ(IniFile(path).ReadSections(), (std::vector<std::string>{"Main", "PrinterConfig", "PrinterIO"}));
}

// A save that fails part-way (here: the file size limit) leaves the old file as it was and no
// temporary file behind: the old file is never deleted or truncated first.
TEST_F(SettingsTest, FailedSaveKeepsTheOldFile) {
    const std::string old = "[Main]\r\nAPName=Tabrino\r\nLanguageIdx=5\r\n";
    const std::string path = dir.Write("keep.rcp", old);
    DataInfo = Distinct();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
    // process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 256 bytes is far less than the file a save of Distinct writes, so the save fails part-way
    // through.
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        store.SaveConfigFile(path);
    } catch (const IniFileError& e) {
        error = e.what();
    }
    // The limit and signal handler are restored before the checks, so reading the file and later
    // tests run without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The error names the path, the failing call and the system's text for EFBIG.
    EXPECT_EQ(error, "Unable to write to " + path + ": write: " + std::strerror(EFBIG));
    EXPECT_EQ(TempDir::Read(path), old);
    // Only keep.rcp is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(SettingsFileName, OwnIniIsTheProgramPathWithItsExtensionReplaced) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tabrino/MorvinConfig", "/opt/tabrino/MorvinConfig.ini"},
        {"/opt/tabrino/MorvinConfig.exe", "/opt/tabrino/MorvinConfig.ini"},
        {"/opt/v1.2/MorvinConfig", "/opt/v1.2/MorvinConfig.ini"},   // a dot in a folder is no extension
        {"/opt/a.b/Morvin.Config.bin", "/opt/a.b/Morvin.Config.ini"},
    };
    // Only a dot in the last path part counts as an extension, and only the last such dot is
    // replaced.
    for (const auto& [program, ini] : cases) {
        platform::SetProgramFilePath(program);
        EXPECT_EQ(cGlobalInfo::OwnIniFileName(), ini) << program;
    }
    // Without a path set, the running program's own file.
    platform::SetProgramFilePath("");
    const std::string self = platform::ProgramFilePath();
    // The running program is this test binary.
    EXPECT_EQ(fs::path(self).filename(), "printer_test_settings");
    EXPECT_TRUE(fs::exists(self));
    EXPECT_EQ(platform::ProgramFolder(), fs::path(self).parent_path().string() + "/");
    // That name has no extension, so ".ini" is appended to it.
    EXPECT_EQ(cGlobalInfo::OwnIniFileName(), self + ".ini");
}
