#pragma once
// The process-wide current emulation, chosen from the printer's firmware text.
#include <mutex>
#include <string>
#include <vector>

// Emulation names.
inline constexpr const char* kEmulationAuto = "Auto";
inline constexpr const char* kEmulationKVPL = "KVPL";
inline constexpr const char* kEmulationKEPL = "KEPL";
inline constexpr const char* kEmulationKZPL = "KZPL";
inline constexpr const char* kEmulationKDPL = "KDPL";
inline constexpr const char* kEmulationKCPL = "KCPL";
inline constexpr const char* kEmulationKPOS = "KPOS";
inline constexpr const char* kEmulationKCPCL = "KCPCL";   // set only by the configuration page

// Emulation of a firmware letter; empty for a letter that names none.
std::string EmulationForLetter(char letter);

// A text field that may be read from one thread while another writes it.
class GuardedText {
public:
    GuardedText() = default;
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    GuardedText& operator=(const std::string& value);
    std::string Get() const;
    operator std::string() const { return Get(); }
    bool empty() const { return Get().empty(); }
    friend bool operator==(const GuardedText& a, const std::string& b) { return a.Get() == b; }
    friend bool operator==(const GuardedText& a, const char* b) { return a.Get() == b; }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

class TGlobalData {
public:
    // The current emulation name; empty at program start.
    GuardedText Emulation;

    // Finds the first "." of the firmware text; when it stands at the third character or later,
    // the character two places before it selects the emulation (a letter naming none leaves it
    // unchanged). Returns the emulation after the update.
    std::string EmulationFromFirmware(const std::string& firmware);
};

extern TGlobalData GlobalData;
