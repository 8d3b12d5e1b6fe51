/*
 * Holds the single process-wide TGlobalData and derives its emulation from firmware text:
 * EmulationFromFirmware picks a letter, EmulationForLetter maps it to a name, and GuardedText
 * stores the result under its mutex.
 */
#include "printer/TGlobalData.h"

TGlobalData GlobalData;

std::string EmulationForLetter(char letter) {
    switch (letter) {
        case 'D': return kEmulationKDPL;
        case 'E': return kEmulationKEPL;
        case 'G': return kEmulationKVPL;
        case 'P': return kEmulationKCPL;
        case 'T': return kEmulationKPOS;
        case 'V': return kEmulationAuto;
        case 'Z': return kEmulationKZPL;
        default: return {};
    }
}

GuardedText& GuardedText::operator=(const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = value;
    return *this;
}

std::string GuardedText::Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
}

std::string TGlobalData::EmulationFromFirmware(const std::string& firmware) {
    size_t dot = firmware.find('.');
    if (dot != std::string::npos && dot >= 2) {
        // For "AZ9.10" the dot is at index 3, so index 1 ('Z') is used and gives KZPL.
        std::string emulation = EmulationForLetter(firmware[dot - 2]);
        if (!emulation.empty()) Emulation = emulation;
    }
    return Emulation.Get();
}
