#pragma once
// Customize.ini beside the program: how many custom command buttons the diagnostics page shows,
// and each button's caption and command. A command's line breaks (CR LF) are stored as the
// seven characters "m(>o<)m", so that each command stays on one line of the file.
#include <array>
#include <string>

class IniFile;

inline constexpr int kCustomButtonCount = 14;
inline constexpr char kCustomLineBreak[] = "m(>o<)m";

struct TCustomButtons {
    int BtnNo = 0;                                           // [Main] BtnNo, as stored
    std::array<std::string, kCustomButtonCount> Text;        // [Button_n] Text
    std::array<std::string, kCustomButtonCount> Command;     // [Button_n] Command, with CR LF
};

// Program folder + "Customize.ini".
std::string CustomizeIniFileName();

// Every CR LF of a command as the marker, and back. A marker typed into a command cannot be
// told from a stored line break: it reads back as CR LF.
std::string EncodeLineBreaks(const std::string& command);
std::string DecodeLineBreaks(const std::string& stored);

// The whole file; missing keys take their defaults (0, empty texts).
TCustomButtons ReadCustomButtons(const IniFile& ini);
// BtnNo and all fourteen button sections, written into `ini` (the caller saves the file).
void WriteCustomButtons(IniFile& ini, const TCustomButtons& buttons);

// Button `number` (1-14) is shown when it is at most the stored count taken as unsigned, so a
// negative count shows all buttons, as does a count above 14.
bool CustomButtonShown(int number, int btnNo);
