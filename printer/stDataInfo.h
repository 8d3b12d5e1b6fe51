#pragma once
// The settings record: what the configuration page shows (printer settings, interface
// settings) and the user's language index. One global instance for the whole run, every text
// empty and every number and flag 0 until a settings file is loaded.
#include <cstdint>
#include <string>

// A printer setting: whether it takes part in a Set (its tick box), and its value.
struct stCheckValue {
    bool Check = false;
    int32_t Value = 0;
    bool operator==(const stCheckValue&) const = default;
};

// A setting with a text as well (the display password).
struct stCheckValue2 {
    bool Check = false;
    int32_t Value = 0;
    std::string Text;
    bool operator==(const stCheckValue2&) const = default;
};

struct stPntConf {
    std::string PrinterModel;
    std::string Resolution;
    stCheckValue Darkness;
    stCheckValue Speed;
    stCheckValue Stripper;
    stCheckValue PerCut;
    stCheckValue PrintingMode;
    stCheckValue StopPos;
    stCheckValue AutoSensorMode;
    stCheckValue Codepage;
    stCheckValue LcdLang;
    stCheckValue Keyboard;
    stCheckValue Buzzer;
    stCheckValue SmartBack;
    stCheckValue TopOfForm;
    stCheckValue Simulation;
    stCheckValue RTC;
    stCheckValue2 LcdPwd;
    bool operator==(const stPntConf&) const = default;
};

struct stPntIoNet {
    std::string AliasName;
    int32_t NetPort = 0;
    bool DHCP_On = false;
    std::string IP;
    std::string SubMask;
    std::string Gateway;
    bool operator==(const stPntIoNet&) const = default;
};

struct stWepKey {
    int32_t Size = 0;
    int32_t Type = 0;
    std::string Data;
    bool operator==(const stWepKey&) const = default;
};

struct stPntIoWiFi {
    int32_t ModuleActive = 0;
    int32_t CountryCode = 0;
    std::string SSID;
    int32_t Security = 0;
    int32_t Authentication = 0;
    int32_t DefaultKey = 0;
    stWepKey WepKey[4];
    int32_t PSK_Encryption = 0;
    std::string PSK;
    bool operator==(const stPntIoWiFi&) const = default;
};

struct stPntIoBT {
    int32_t DevicePower = 0;
    int32_t DeviceVisible = 0;
    int32_t OperationMode = 0;
    std::string PinCode;
    bool operator==(const stPntIoBT&) const = default;
};

struct stPntIO {
    int32_t Baudrate = 0;
    int32_t Parity = 0;
    int32_t DataBits = 0;
    int32_t StopBits = 0;
    stPntIoNet Net;
    stPntIoWiFi WiFi;
    stPntIoBT BT;
    int32_t PortActive_LPT = 0;
    int32_t PortActive_COM = 0;
    int32_t PortActive_Ethernet = 0;
    int32_t PortActive_USB = 0;
    int32_t PortActive_Bluetooth = 0;
    bool operator==(const stPntIO&) const = default;
};

struct stDataInfo {
    stPntConf PntConf;
    stPntIO PntIO;
    int32_t LanguageIdx = 0;
    bool operator==(const stDataInfo&) const = default;
};

// The one settings record of the run (main thread only).
extern stDataInfo DataInfo;
