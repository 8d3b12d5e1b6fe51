/*
 * Loads and saves the global settings record through a temporary INI object. Both directions walk
 * one key table, ForEachConfigKey, with a reader or writer visitor chosen by field type, so each
 * key is read and written under the same section, name and default. A load or save creates Ini,
 * hands it to ReadConfigKeys or WriteConfigKeys, and IniHolder clears it on return or throw, so
 * those two work only inside a load or save. A load accepts a file only if it carries the APName
 * every save writes, or if it is the program's own file.
 */
#include "printer/cGlobalInfo.h"

#include "platform/ProgramFile.h"
#include "printer/IniFile.h"

stDataInfo DataInfo;

namespace {

const char* const kMain = "Main";
const char* const kPrinterConfig = "PrinterConfig";
const char* const kPrinterIO = "PrinterIO";
// Written as [Main] APName by every save and required by every load of a file other than the
// program's own, so saved recipes load back.
const char* const kAppName = "Tabrino";

// Calls visit(section, key, field, default) for every [PrinterConfig] and [PrinterIO] key of the
// record, in file order. The one description of the keys serves both the load and the save.
template <class Visit>
void ForEachConfigKey(stDataInfo& d, Visit&& visit) {
    stPntConf& c = d.PntConf;
    visit(kPrinterConfig, "PrinterModel", c.PrinterModel, "");
    visit(kPrinterConfig, "Resolution", c.Resolution, "");
    // Each entry holds references into the record, so the loop reads or writes the fields
    // themselves; the first eight settings default to ticked, the rest to unticked.
    struct Setting {
        const char* name;
        bool& check;
        int32_t& value;
        bool checkDefault;
        int32_t valueDefault;
    };
    const Setting settings[] = {
        {"Darkness", c.Darkness.Check, c.Darkness.Value, true, 9},
        {"Speed", c.Speed.Check, c.Speed.Value, true, 1},
        {"Stripper", c.Stripper.Check, c.Stripper.Value, true, 0},
        {"PerCut", c.PerCut.Check, c.PerCut.Value, true, 0},
        {"PrintingMode", c.PrintingMode.Check, c.PrintingMode.Value, true, 1},
        {"StopPos", c.StopPos.Check, c.StopPos.Value, true, 12},
        {"AutoSensorMode", c.AutoSensorMode.Check, c.AutoSensorMode.Value, true, 2},
        {"Codepage", c.Codepage.Check, c.Codepage.Value, true, 0},
        {"LcdLang", c.LcdLang.Check, c.LcdLang.Value, false, 0},
        {"Keyboard", c.Keyboard.Check, c.Keyboard.Value, false, 0},
        {"Buzzer", c.Buzzer.Check, c.Buzzer.Value, false, 1},
        {"SmartBack", c.SmartBack.Check, c.SmartBack.Value, false, 0},
        {"TopOfForm", c.TopOfForm.Check, c.TopOfForm.Value, false, 2},
        {"Simulation", c.Simulation.Check, c.Simulation.Value, false, 0},
        {"RTC", c.RTC.Check, c.RTC.Value, false, 0},
        {"LcdPwd", c.LcdPwd.Check, c.LcdPwd.Value, false, 0},
    };
    // Two keys per setting, e.g. Darkness gives Darkness_Check (default true) and Darkness_Value
    // (default 9).
    for (const Setting& s : settings) {
        visit(kPrinterConfig, std::string(s.name) + "_Check", s.check, s.checkDefault);
        visit(kPrinterConfig, std::string(s.name) + "_Value", s.value, s.valueDefault);
    }
    visit(kPrinterConfig, "LcdPwd_Text", c.LcdPwd.Text, "");

    stPntIO& io = d.PntIO;
    visit(kPrinterIO, "Baudrate", io.Baudrate, 1);
    visit(kPrinterIO, "Parity", io.Parity, 0);
    visit(kPrinterIO, "DataBits", io.DataBits, 0);
    visit(kPrinterIO, "StopBits", io.StopBits, 0);
    visit(kPrinterIO, "AliasName", io.Net.AliasName, "Printer");
    visit(kPrinterIO, "NetPort", io.Net.NetPort, 9100);
    visit(kPrinterIO, "DHCP_On", io.Net.DHCP_On, true);
    visit(kPrinterIO, "IP", io.Net.IP, "0.0.0.0");
    visit(kPrinterIO, "SubMask", io.Net.SubMask, "255.255.255.0");
    visit(kPrinterIO, "Gateway", io.Net.Gateway, "192.168.102.254");
    visit(kPrinterIO, "ModuleActive", io.WiFi.ModuleActive, 0);
    visit(kPrinterIO, "CountryCode", io.WiFi.CountryCode, 0);
    visit(kPrinterIO, "SSID", io.WiFi.SSID, "");
    visit(kPrinterIO, "Security", io.WiFi.Security, 0);
    visit(kPrinterIO, "Authentication", io.WiFi.Authentication, 0);
    visit(kPrinterIO, "DefaultKey", io.WiFi.DefaultKey, 0);
    // Indexes 0-3 become keys WepKey1 to WepKey4, e.g. n = 0 gives WepKey1_Size, WepKey1_Type and
    // WepKey1_Data.
    for (int n = 0; n < 4; ++n) {
        std::string key = "WepKey" + std::to_string(n + 1);
        visit(kPrinterIO, key + "_Size", io.WiFi.WepKey[n].Size, 0);
        visit(kPrinterIO, key + "_Type", io.WiFi.WepKey[n].Type, 0);
        visit(kPrinterIO, key + "_Data", io.WiFi.WepKey[n].Data, "");
    }
    visit(kPrinterIO, "PSK_Encryption", io.WiFi.PSK_Encryption, 0);
    visit(kPrinterIO, "PSK", io.WiFi.PSK, "");
    visit(kPrinterIO, "DevicePower", io.BT.DevicePower, 0);
    visit(kPrinterIO, "DeviceVisible", io.BT.DeviceVisible, 0);
    visit(kPrinterIO, "OperationMode", io.BT.OperationMode, 0);
    visit(kPrinterIO, "PinCode", io.BT.PinCode, "");
    visit(kPrinterIO, "PortActive_LPT", io.PortActive_LPT, 1);
    visit(kPrinterIO, "PortActive_COM", io.PortActive_COM, 1);
    visit(kPrinterIO, "PortActive_Ethernet", io.PortActive_Ethernet, 1);
    visit(kPrinterIO, "PortActive_USB", io.PortActive_USB, 1);
    visit(kPrinterIO, "PortActive_Bluetooth", io.PortActive_Bluetooth, 1);
}

// The overload is picked by the field's type: a string field binds only the std::string& form, so
// its default arrives as the const char* from the table, and a missing key yields that default.
struct KeyReader {
    IniFile& ini;
    void operator()(const std::string& s, const std::string& k, std::string& f, const char* d) const { f = ini.ReadString(s, k, d); }
    void operator()(const std::string& s, const std::string& k, int32_t& f, int32_t d) const { f = ini.ReadInteger(s, k, d); }
    void operator()(const std::string& s, const std::string& k, bool& f, bool d) const { f = ini.ReadBool(s, k, d); }
};

// Writes each field's current value and ignores the table default, so every key in the table is
// written, whether or not it differs from its default.
struct KeyWriter {
    IniFile& ini;
    void operator()(const std::string& s, const std::string& k, std::string& f, const char*) const { ini.WriteString(s, k, f); }
    void operator()(const std::string& s, const std::string& k, int32_t& f, int32_t) const { ini.WriteInteger(s, k, f); }
    void operator()(const std::string& s, const std::string& k, bool& f, bool) const { ini.WriteBool(s, k, f); }
};

// Frees the INI object of a load or save on every way out.
struct IniHolder {
    // Holds a reference to the Ini member, not its pointer, so the object assigned after the
    // holder is built is the one freed when the holder leaves scope, including when a call throws.
    std::unique_ptr<IniFile>& ini;
    ~IniHolder() { ini.reset(); }
};

}  // namespace

cGlobalInfo::cGlobalInfo() = default;
cGlobalInfo::~cGlobalInfo() = default;

// Cuts the extension only when the last dot lies after the last '/', e.g. "/opt/app/tool.bin"
// gives "/opt/app/tool.ini" and "/opt/app.d/tool" gives "/opt/app.d/tool.ini".
std::string cGlobalInfo::OwnIniFileName() {
    std::string path = platform::ProgramFilePath();
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + ".ini";
}

// Needs Ini set, which only LoadConfigFile and SaveConfigFile do.
void cGlobalInfo::ReadConfigKeys() { ForEachConfigKey(DataInfo, KeyReader{*Ini}); }

void cGlobalInfo::WriteConfigKeys() { ForEachConfigKey(DataInfo, KeyWriter{*Ini}); }

bool cGlobalInfo::LoadConfigFile(const std::string& fileName) {
    const std::string own = OwnIniFileName();
    const std::string name = fileName.empty() ? own : fileName;
    // Compared as text, so the own file reached through a differently spelled path counts as a
    // foreign file and needs APName.
    const bool isOwn = name == own;
    IniHolder holder{Ini};
    Ini = std::make_unique<IniFile>(name);
    // Set before the APName check, so a refused file still reports why it could not be read.
    LoadError = Ini->LoadError();
    // A refusal returns before anything is read into DataInfo; the own file is accepted even when
    // missing or without APName, and then every field takes its default.
    if (Ini->ReadString(kMain, "APName", "") != kAppName && !isOwn) return false;
    DataInfo.LanguageIdx = Ini->ReadInteger(kMain, "LanguageIdx", 0);
    ReadConfigKeys();
    return true;
}

void cGlobalInfo::SaveConfigFile(const std::string& fileName) {
    const std::string name = fileName.empty() ? OwnIniFileName() : fileName;
    IniHolder holder{Ini};
    // A fresh file holding only what this save writes; it replaces the old one in one rename,
    // readable by its owner only since it holds network keys and PINs. An old file that could
    // not be read is kept, and the save raises the INI class's error.
    Ini = std::make_unique<IniFile>(name, IniFile::Content::Empty, IniFile::Writes::Buffered);
    Ini->SetOwnerOnly(true);
    // Written first so the saved file passes the APName check of a later load as a recipe.
    Ini->WriteString(kMain, "APName", kAppName);
    Ini->WriteInteger(kMain, "LanguageIdx", DataInfo.LanguageIdx);
    WriteConfigKeys();
    // The buffered writes reach the file only in this call.
    Ini->UpdateFile();
}
