#pragma once
// One printer found by a search: how to reach it and what its identification found.
#include <cstdint>
#include <string>

struct strConnPara {
    strConnPara() = default;
    strConnPara(const std::string& interfaceText, const std::string& address, int number);

    std::string Interface;        // "USB", "COM", "DRIVER", "NET" or "LPT"
    std::string UsbPath;
    std::string UsbPortNumber;
    std::string ComName;
    std::string DriverName;
    std::string IpAddress;
    uint8_t LptSelector = 0;
    int32_t BaudRate = 9600;
    int32_t NetPort = 9100;
    bool BootMode = true;
    bool LcdType = false;
    std::string Resolution = "200";
    std::string Emulation = "Auto";
    std::string Model;
    std::string FwVersion;
};
