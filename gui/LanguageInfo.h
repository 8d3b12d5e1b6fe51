/*
 * Defines the fixed table of language texts and the struct that holds one language's values for
 * them. LanguageKeys gives each position its section, key and English default; LanguagePosition
 * finds a position by section and key, both at compile time and at run time. LanguageInfo stores
 * the texts in six arrays whose lengths must add up to kLanguageTextCount in table order. Text and
 * SetText reach those arrays only through Slot.
 */
#pragma once
// One language: the 170 texts of a language file, addressed by position. Position 0 is the
// language's name; the others follow the sections Common, XeDoctor, XeConfig, XeLoader and
// XeUpdate in the order of LanguageKeys. Texts are 8-bit bytes as the file holds them.
#include <string>
#include <string_view>

// Where one text lives in a language file, and its English default.
struct LanguageKey {
    // Section and Key are compared exactly, case included, by LanguagePosition; "common" finds
    // nothing.
    const char* Section;
    const char* Key;
    const char* Default;
};

// Must equal 1 + 19 + 23 + 74 + 36 + 17, the lengths of LanguageInfo's members.
inline constexpr int kLanguageTextCount = 170;

// An entry's index is its position, so the sections stand one after another in the struct's member
// order. The same key can appear in two sections (Btn_SelectAll is 72 in XeConfig and 168 in
// XeUpdate); only section and key together pick a text. Defaults keep their blanks exactly as
// written.
inline constexpr LanguageKey LanguageKeys[kLanguageTextCount] = {
    {"Main", "Name", "New"},
    {"Common", "File", "File"},
    {"Common", "Open", "Open"},
    {"Common", "Save", "Save"},
    {"Common", "PortSetting", "Port"},
    {"Common", "Customize", "Customize"},
    {"Common", "Language", "Language"},
    {"Common", "Help", "Help"},
    {"Common", "OK", "OK"},
    {"Common", "Cancel", "Cancel"},
    {"Common", "Exit", "Exit"},
    {"Common", "Close", "Close"},
    {"Common", "PrinterList", "Printer List"},
    {"Common", "Communication", "Communication"},
    {"Common", "SearchPrinter", "Search"},
    {"Common", "AutoBaudRate", "Automatic switching baudrate when searching for printers"},
    {"Common", "Finished", "Finished!"},
    {"Common", "Enable", "Enable"},
    {"Common", "Disable", "Disable!"},
    {"Common", "Combine", "Combine"},
    {"XeDoctor", "Btn_PrinterConfig", "Printer Configuration"},
    {"XeDoctor", "Btn_TphMileage", "TPH Mileage"},
    {"XeDoctor", "Btn_DotTest", "TPH Dot Test"},
    {"XeDoctor", "Btn_Buzzer", "Buzzer Test"},
    {"XeDoctor", "Btn_Cutter", "Cutter Test"},
    {"XeDoctor", "Btn_Dump", "Dump Mode"},
    {"XeDoctor", "Btn_CmdMode", "Command Mode"},
    {"XeDoctor", "Btn_AutoCal", "Auto-Calibration"},
    {"XeDoctor", "Btn_Reflect", "Reflective Sensing Test"},
    {"XeDoctor", "Btn_Transmissive", "See-through Sensing"},
    {"XeDoctor", "Btn_CommTest", "Communication Test"},
    {"XeDoctor", "Btn_PrinterStatus", "Printer Status"},
    {"XeDoctor", "Btn_FacDefault", "Factory Default"},
    {"XeDoctor", "Btn_ResetPrinter", "Reset Printer"},
    {"XeDoctor", "Btn_Clear", "Clear"},
    {"XeDoctor", "Btn_Send", "Send"},
    {"XeDoctor", "Btn_SendFile", "Send File"},
    {"XeDoctor", "Btn_CmdClear", "Clear"},
    {"XeDoctor", "Tab_Default", "Default"},
    {"XeDoctor", "Lbl_BtnNo", "The Number of Buttons"},
    {"XeDoctor", "Lbl_Text", "Text"},
    {"XeDoctor", "Lbl_Cmd", "Command"},
    {"XeDoctor", "Msg_Default", "This action will change the parameters of the printer. Do you want to continue to perform this function?"},
    {"XeConfig", "Tab_Config", "Printer Configuration"},
    {"XeConfig", "Tab_IO", "Printer I/O Setup"},
    {"XeConfig", "Tab_Com", "COM"},
    {"XeConfig", "Tab_Net", "Ethernet"},
    {"XeConfig", "Tab_WiFi", "WiFi"},
    {"XeConfig", "Tab_BT", "Bluetooth"},
    {"XeConfig", "Btn_Get", "Get"},
    {"XeConfig", "Btn_Set", "Set"},
    {"XeConfig", "Lbl_PrinterModel", "Printer Model"},
    {"XeConfig", "Lbl_Resolution", "Resolution"},
    {"XeConfig", "Lbl_Darkness", "Darkness"},
    {"XeConfig", "Lbl_Speed", "Speed"},
    {"XeConfig", "Lbl_Stripper", "Stripper"},
    {"XeConfig", "Lbl_PerCut", "Label per Cut"},
    {"XeConfig", "Lbl_PrintingMode", "Printing Mode"},
    {"XeConfig", "Lbl_StopPos", "Tear-off Position (mm)"},
    {"XeConfig", "Lbl_AutoSensorMode", "Auto Sensor Mode"},
    {"XeConfig", "Lbl_Codepage", "Codepage Setup"},
    {"XeConfig", "Lbl_LcdLang", "LCD Language"},
    {"XeConfig", "Lbl_Keyboard", "Keyboard Setup"},
    {"XeConfig", "Lbl_Buzzer", "Buzzer"},
    {"XeConfig", "Lbl_SmartBack", "Smart Backfeed"},
    {"XeConfig", "Lbl_TopOfForm", "Top of Form"},
    {"XeConfig", "Lbl_Simulation", "PL Simulation"},
    {"XeConfig", "Lbl_RTC", "RTC Date / Time (Set Only)"},
    {"XeConfig", "Lbl_LcdPwd", "LCD Password (Set Only)"},
    {"XeConfig", "RBtn_RtcByPC", "Set By PC Time"},
    {"XeConfig", "RBtn_RtcByUser", "Set By User"},
    {"XeConfig", "Btn_Default", "Default"},
    {"XeConfig", "Btn_SelectAll", "Select All"},
    {"XeConfig", "Btn_UnselectAll", "Unselect All"},
    {"XeConfig", "Lbl_Baudrate", "Baudrate"},
    {"XeConfig", "Lbl_Parity", "Parity"},
    {"XeConfig", "Lbl_DataBits", "Data Bits"},
    {"XeConfig", "Lbl_StopBits", "Stop Bits"},
    {"XeConfig", "Lbl_Alias", "Alias Name (1 ~ 16)"},
    {"XeConfig", "Lbl_NetPort", "Port (500~65535)"},
    {"XeConfig", "RBtn_DHCP", "Get IP from DHCP server"},
    {"XeConfig", "RBtn_StaticIP", "Static IP (User Define)"},
    {"XeConfig", "Lbl_IP", "IP Address"},
    {"XeConfig", "Lbl_SubMask", "Subnet Mask"},
    {"XeConfig", "Lbl_Gateway", "Default Gateway"},
    {"XeConfig", "Lbl_ModuleActive", "Module Active"},
    {"XeConfig", "Lbl_CountryCode", "Country Code"},
    {"XeConfig", "Lbl_SSID", "Service Set Identifier (SSID)"},
    {"XeConfig", "Lbl_Security", "Security"},
    {"XeConfig", "Lbl_Authentication", "Network Authentication"},
    {"XeConfig", "Lbl_DefaultKey", "Default Key"},
    {"XeConfig", "Lbl_WepKey_1", "WEP Key #1"},
    {"XeConfig", "Lbl_WepKey_2", "WEP Key #2"},
    {"XeConfig", "Lbl_WepKey_3", "WEP Key #3"},
    {"XeConfig", "Lbl_WepKey_4", "WEP Key #4"},
    {"XeConfig", "Lbl_PskEncryption", "Pre-Share Key Encryption"},
    {"XeConfig", "Lbl_PSK", "Pre-Share Key"},
    {"XeConfig", "Lbl_DevicePower", "Device Power"},
    {"XeConfig", "Lbl_DeviceVisible", "Device Visible"},
    {"XeConfig", "Lbl_OperationMode", "Operation Mode"},
    {"XeConfig", "Lbl_PinCode", "Pin Code"},
    {"XeConfig", "Lbl_Name", "Name"},
    {"XeConfig", "Lbl_PIN", "Enable/Disable Pin Code Pairing"},
    {"XeConfig", "Lbl_LPT", "LPT"},
    {"XeConfig", "Lbl_COM", "COM"},
    {"XeConfig", "Lbl_Ethernet", "Ethernet"},
    {"XeConfig", "Lbl_USB", "USB"},
    {"XeConfig", "Lbl_Bluetooth", "Bluetooth"},
    {"XeConfig", "Tab_PortActive", "Port Active"},
    {"XeConfig", "Lbl_XOffset", "Horizontal Offset"},
    {"XeConfig", "Lbl_YOffset", "Vertical Offset"},
    {"XeConfig", "Tab_Misc", "Miscellaneous"},
    {"XeConfig", "Btn_AutoSensing", "setup autosensing"},
    {"XeConfig", "MItm_SensingNone", "None"},
    {"XeConfig", "MItm_SensingOn", "when the printer is turned on"},
    {"XeConfig", "MItm_SensingClose", "when the printer cover is closed"},
    {"XeConfig", "MItm_SensingAll", "when the printer is turned on or when the printer cover is closed"},
    {"XeLoader", "Tab_FileManage", "File Management"},
    {"XeLoader", "Tab_Download", "Object Download"},
    {"XeLoader", "Btn_Del", "Delete File"},
    {"XeLoader", "Btn_DelAll", "Delete All"},
    {"XeLoader", "Btn_Refresh", "Refresh"},
    {"XeLoader", "Btn_Download", "Start Download"},
    {"XeLoader", "Btn_DelObject", "Delete"},
    {"XeLoader", "Btn_ClearAll", "Clear All"},
    {"XeLoader", "BitBtn_Img", "Graphics"},
    {"XeLoader", "BitBtn_Font", "Font"},
    {"XeLoader", "BitBtn_Cmd", "Cmd File"},
    {"XeLoader", "BitBtn_DBF", "DBF/CSV"},
    {"XeLoader", "BitBtn_Any", "Any File"},
    {"XeLoader", "BitBtn_Txt", "Text File"},
    {"XeLoader", "Title_SelFontType", "Select Download Font Type"},
    {"XeLoader", "RBtn_SoftFont", "Soft Font"},
    {"XeLoader", "RBtn_AsianFont", "Asian Font"},
    {"XeLoader", "RBtn_TTF", "True Type Font (TTF)"},
    {"XeLoader", "RBtn_TTFTable", "TTF Table"},
    {"XeLoader", "Title_SelAsianFont", "Download Asian Font"},
    {"XeLoader", "RBtn_Big5", "Chinese Traditional (Big5)"},
    {"XeLoader", "RBtn_GB", "Chinese Simplified (GB)"},
    {"XeLoader", "RBtn_JP", "Japanese (JIT)"},
    {"XeLoader", "RBtn_KO", "Korean (KS X 1001:1992)"},
    {"XeLoader", "Btn_CreateFontFile", "Create Font File"},
    {"XeLoader", "Title_SelFontName", "Select Font Name"},
    {"XeLoader", "Lbl_FontName", "Font Name"},
    {"XeLoader", "Msg_ExistInList", "Duplicate file in download list. Do you want to overwrite it ?"},
    {"XeLoader", "Msg_ExistInPrinter", "Duplicate file in printer. Do you want to overwrite it ?"},
    {"XeLoader", "Grp_AutoFileCopy", "USB Flash Drive - Auto File Copy"},
    {"XeLoader", "Grp_FileAccessSetup", " Access Printer File Setup "},
    {"XeLoader", "RBtn_ByPrinter", "File in Printer"},
    {"XeLoader", "RBtn_ByUSB", "File in USB Flash Drive "},
    {"XeLoader", "Lbl_UsbPath", "USB Flash Drive Drive "},
    {"XeLoader", "Title_SelDelimiter", "Please Select CSV Delimiter"},
    {"XeLoader", "Lbl_Delimiter", "CSV Delimiter"},
    {"XeUpdate", "Btn_SearchAll", "Search All"},
    {"XeUpdate", "Btn_USB", "Search USB"},
    {"XeUpdate", "Btn_Net", "Search Network"},
    {"XeUpdate", "Btn_COM", "Search COM"},
    {"XeUpdate", "Lbl_BaudRate", "Baud Rate"},
    {"XeUpdate", "Lbl_FW", "Printer F/W"},
    {"XeUpdate", "Lbl_LcdFW", "LCD F/W"},
    {"XeUpdate", "Lbl_LcdGraphic", "LCD Graphics"},
    {"XeUpdate", "Lbl_SettingFile", "Setting File"},
    {"XeUpdate", "Btn_Update", "Update"},
    {"XeUpdate", "Btn_Stop", "Stop"},
    {"XeUpdate", "Msg_NotLcdFW", "This is not a LCD F/W file"},
    {"XeUpdate", "Msg_NotLcdGraphic", "This is not a LCD Graphics file"},
    {"XeUpdate", "Lbl_ObjDownload", "Object Download"},
    {"XeUpdate", "Msg_FileNotExist", "file does not exist."},
    {"XeUpdate", "Btn_SelectAll", "Select All"},
    {"XeUpdate", "Btn_UnselectAll", "Unselect All"},
};

// Position of a key in its section (exact names, as written in LanguageKeys); -1 when the
// table has no such key. Usable at compile time: LanguagePosition("Common", "OK") == 8.
constexpr int LanguagePosition(std::string_view section, std::string_view key) {
    // A linear scan over all entries that returns the first one where both section and key match.
    // LanguagePosition("XeUpdate", "Btn_SelectAll") is 168, not XeConfig's 72.
    for (int i = 0; i < kLanguageTextCount; ++i)
        if (section == LanguageKeys[i].Section && key == LanguageKeys[i].Key) return i;
    // A -1 handed on to Text reads as an empty text, and to SetText writes nothing, because Slot
    // rejects negative positions.
    return -1;
}

// A plain aggregate whose texts all start empty. It has public members and can be copied. Its
// array lengths are checked against LanguageKeys only by the static_asserts at the section ends.
struct LanguageInfo {
    std::string Name;               // position 0
    // The index here is the position minus 1, so "OK" at position 8 is TxtCommonInfo[7].
    std::string TxtCommonInfo[19];  // positions 1-19
    std::string TxtXeDoctor[23];    // positions 20-42
    // The index here is the position minus 43, so Btn_SelectAll at 72 is TxtXeConfig[29].
    std::string TxtXeConfig[74];    // positions 43-116
    std::string TxtXeLoader[36];    // positions 117-152
    // The index here is the position minus 153, so the last position, 169, is TxtXeUpdate[16].
    std::string TxtXeUpdate[17];    // positions 153-169

    // The text at a position; a position outside 0-169 reads as an empty text and writes
    // nothing.
    const std::string& Text(int position) const;
    // Stores the bytes as given, with no conversion. An out-of-range write is dropped without any
    // sign to the caller.
    void SetText(int position, const std::string& text);

private:
    // Returns a pointer into this object's own arrays, or null outside 0-169; the pointer is valid
    // only as long as the object lives.
    std::string* Slot(int position);
};
