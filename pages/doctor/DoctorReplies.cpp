/*
 * Turns raw printer replies into the short texts a diagnostics page shows, and holds no state
 * besides two lookup tables built on first use. A status reply goes through StatusCodeOfReply,
 * which takes the code from its last line. StatusLine then picks the KEPL error table or the
 * general status table by emulation and appends the code in brackets. The other functions each
 * read one kind of reply on their own: identification, media, sensing mode, communication test.
 * Two small helpers format a time and split a port description.
 */
#include "pages/doctor/DoctorReplies.h"

#include "printer/Identification.h"
#include "printer/cFunc.h"

#include <cstdio>
#include <map>

namespace doctor {

namespace {

// Shown for any code missing from the chosen table, such as "99".
const char* const kUnknownStatus = "Unknown Status";

std::string LookUp(const std::map<std::string, std::string>& table, const std::string& code) {
    const auto it = table.find(code);
    return it == table.end() ? kUnknownStatus : it->second;
}

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// Codes match only as exact two-character strings, so "0" or " 00" is unknown; StatusCodeOfReply
// trims the code first.
std::string StatusTableText(const std::string& code) {
    static const std::map<std::string, std::string> table = {
        {"00", "Ready"},
        {"01", "Paper Out"},
        {"02", "Paper Jam"},
        {"03", "Ribbon Out"},
        {"04", "Door Open"},
        {"05", "Rewinder Full"},
        {"06", "Memory Full"},
        {"07", "Filename Not Found"},
        {"08", "Name Duplicate"},
        {"09", "Unknown Syntax"},
        {"10", "Cutter Jam"},
        {"11", "Ribbon Near End"},
        {"20", "Pause"},
        {"21", "In Setting Mode"},
        {"22", "In Keyboard Mode"},
        {"23", "Keyboard Inquire"},
        {"30", "Module Not Found"},
        {"31", "UID Error"},
        {"32", "No Counts"},
        {"37", "Tube Labeling Engine Module Open"},
        {"38", "Put in Tube"},
        {"39", "Check Tube"},
        {"50", "Printer is Printing"},
        {"60", "Data in Process"},
        {"62", "TPH Over Heat"},
        {"89", "Dump Mode"},
        {"90", "Self Test"},
        {"91", "Configuration"},
        {"92", "Directory"},
        {"93", "TPH Test"},
        {"94", "Auto Detection"},
    };
    return LookUp(table, code);
}

// Used instead of the status table only when the emulation is exactly "KEPL".
std::string KeplErrorTableText(const std::string& code) {
    static const std::map<std::string, std::string> table = {
        {"00", "No Error"},
        {"01", "Syntax Error"},
        {"02", "Object Exceeded Label Bolder"},
        {"03", "Bar Code Data Length Error"},
        {"04", "Insufficient Memory to Store Data"},
        {"05", "Memory Configuration Error"},
        {"06", "RS-232 Interface Error"},
        {"07", "Paper or Ribbon Empty"},
        {"08", "Duplicate Name"},
        {"09", "Name Not Found"},
        {"10", "Not in Data Entry Mode"},
        {"11", "Printhead Up (Open)"},
        {"12", "Pause Mode or Paused in Peel Mode"},
        {"50", "Printer Buzy"},
        {"80", "Undefined"},
        {"81", "Cutter Jammed or Not Installed"},
        {"82", "AutoSense or Sensor Failure"},
        {"83", "Illegal Interrupt Occurred"},
        {"84", "Excessive Media Feeding"},
    };
    return LookUp(table, code);
}

// The reply is trimmed first, and if lines remain, the last one is trimmed and taken. For "ABC\r\n
// 00 \r\n", trimming leaves "ABC\r\n 00" and the code is "00".
std::string StatusCodeOfReply(const std::string& reply) {
    std::string code = TrimText(reply);
    if (Holds(code, "\r\n")) {
        std::vector<std::string> parts;
        cFunc::SplitText("\r\n", code, parts);
        code = parts.empty() ? std::string() : TrimText(parts.back());
    }
    return code;
}

// "KEPL" with "09" gives "Name Not Found (09)"; any other emulation gives "Filename Not Found
// (09)".
std::string StatusLine(const std::string& emulation, const std::string& code) {
    const std::string text = emulation == "KEPL" ? KeplErrorTableText(code) : StatusTableText(code);
    return text + " (" + code + ")";
}

// Takes what follows "F/W :" up to, but not including, the reply's last character, then trims it.
// "F/W : ABC\r" gives "ABC", and a reply with no marker gives an empty string.
std::string FirmwareFromIdentReply(const std::string& reply) {
    const size_t at = reply.find("F/W :");
    if (at == std::string::npos) return {};
    const size_t from = at + 5;
    const size_t end = reply.size() - 1;
    return from < end ? TrimText(reply.substr(from, end - from)) : std::string();
}

// Only the first line holding "^Q" is read, and in it the first word holding "^Q". The two
// characters at the start of that word are dropped and the rest is split at commas.
std::vector<std::string> MediaReport(const std::string& reply) {
    std::vector<std::string> lines;
    cFunc::SplitText("\r\n", reply, lines);
    for (const std::string& line : lines) {
        if (!Holds(line, "^Q")) continue;
        std::vector<std::string> words;
        cFunc::SplitText(" ", line, words);
        for (const std::string& word : words) {
            if (!Holds(word, "^Q")) continue;
            std::vector<std::string> v;
            cFunc::SplitText(",", word.size() > 2 ? word.substr(2) : std::string(), v);
            const std::string rule = "=========================";
            // Two values describe gapped labels: "^Q50,3" reports a label length of 50 mm and a
            // gap of 3 mm.
            if (v.size() == 2)
                return {rule, " Label With Gaps", " Label Length = " + v[0] + " mm", " Gap Length = " + v[1] + " mm",
                        rule};
            // Any count other than two or three values gives no report.
            if (v.size() != 3) return {};
            // With three values, a '+' or '-' in the third means black marks, and '+' picks the
            // outside wording. Otherwise the paper is continuous, and the second value is not
            // shown.
            const bool outside = Holds(v[2], "+");
            if (outside || Holds(v[2], "-"))
                return {rule,
                        " Label With Marks",
                        " Label Length = " + v[0] + " mm",
                        " Black Mark Width = " + v[1] + " mm",
                        " Black line to top of form position = " + v[2] + " mm",
                        outside ? " The position is outside the black mark" : " The position is within the black mark",
                        rule};
            return {rule, " Continuous Paper", " Label Length = " + v[0] + " mm",
                    " Feed Paper Length = " + v[2] + " mm", rule};
        }
        return {};
    }
    return {};
}

std::string SensingModeLine(const std::string& sensorCommand, const std::string& reply) {
    // For ^G2 the mode depends on the reply: "See" anywhere means see-through, anything else
    // reflective. An unknown command gives an empty line.
    if (sensorCommand == "^G2") return Holds(reply, "See") ? "See-Through Sensing Mode" : "Reflective Sensing Mode";
    if (sensorCommand == "^G0") return "Reflective Sensing Mode";
    if (sensorCommand == "^G1") return "See-Through Sensing Mode";
    return {};
}

// Passes when the trimmed reply is exactly two characters, whatever they are.
bool CommTestPasses(const std::string& reply) { return TrimText(reply).size() == 2; }

// Two decimals, so 3.14159 becomes "3.14".
std::string FormatMs(double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

// "COM3: USB Serial" gives "COM3" and "USB Serial". Without a colon, substr up to npos takes the
// whole trimmed text as first and leaves second empty.
void SplitPortDescription(const std::string& description, std::string& first, std::string& second) {
    const size_t colon = description.find(':');
    first = TrimText(description.substr(0, colon));
    second = colon == std::string::npos ? std::string() : TrimText(description.substr(colon + 1));
}

}  // namespace doctor
