// What the diagnostics page reads out of printer replies: status codes and their table texts,
// the firmware text, the media report of a sensing test and its mode line, the communication
// test's judgement and the split of a port description. Malformed replies included.
#include "pages/doctor/DoctorReplies.h"
#include "pages/doctor/TXeDoctorFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The status code is the last non-empty line of the reply with its outer blanks cut off.
// "Ready\r\n10\r\n00\r\n" gives "00", and the trailing empty line in "12\r\n\r\n" is passed over.
// A reply made only of line ends gives "".
TEST(StatusCode, FromReplies) {
    struct Case {
        std::string reply, code;
    };
    const Case cases[] = {
        {"00\r\n", "00"},
        {"\r\n 04 \r\n", "04"},
        {"Ready\r\n10\r\n00\r\n", "00"},   // several lines: the last counts
        {"12\r\n\r\n", "12"},
        {" 0", "0"},
        {"000", "000"},
        {"", ""},
        {"\r\n\r\n", ""},
        {"0\x01" "0", "0\x01" "0"},        // a control character inside stays
    };
    // The raw reply is streamed into the failure message, so a failing case shows which input
    // broke.
    for (const Case& c : cases) EXPECT_EQ(doctor::StatusCodeOfReply(c.reply), c.code) << c.reply;
}

// StatusLine looks the code up in the table for the emulation and appends the code in parentheses.
// Under the exact name "KEPL", code 50 reads "Printer Buzy", while "kepl" falls to another table
// and reads "Printer is Printing". Codes a table lacks, such as KEPL 62, "0", "000" or "", give
// "Unknown Status" and still show the code they had.
TEST(StatusCode, LineByEmulation) {
    struct Case {
        std::string emulation, code, line;
    };
    const Case cases[] = {
        {"Auto", "00", "Ready (00)"},
        {"KEPL", "00", "No Error (00)"},
        {"KEPL", "50", "Printer Buzy (50)"},
        {"KEPL", "02", "Object Exceeded Label Bolder (02)"},
        {"KVPL", "02", "Paper Jam (02)"},
        {"KZPL", "37", "Tube Labeling Engine Module Open (37)"},
        {"", "94", "Auto Detection (94)"},
        {"Auto", "12", "Unknown Status (12)"},
        {"KEPL", "84", "Excessive Media Feeding (84)"},
        {"KEPL", "62", "Unknown Status (62)"},
        {"kepl", "50", "Printer is Printing (50)"},   // only the exact name selects the KEPL table
        {"Auto", "0", "Unknown Status (0)"},
        {"Auto", "000", "Unknown Status (000)"},
        {"Auto", "", "Unknown Status ()"},
    };
    for (const Case& c : cases) EXPECT_EQ(doctor::StatusLine(c.emulation, c.code), c.line) << c.emulation << c.code;
    // Both helpers append their second argument verbatim after the table text, whether it is "
    // (10)" or "!".
    EXPECT_EQ(TXeDoctorFrame::StatusText("10", " (10)"), "Cutter Jam (10)");
    EXPECT_EQ(TXeDoctorFrame::KeplErrorText("11", "!"), "Printhead Up (Open)!");
}

// The firmware is taken from after the "F/W :" marker, and a reply without the marker gives "". In
// "F/W : X1.0Z" the space after the colon and the final character are dropped, giving "X1.0".
TEST(Firmware, FromIdentReplies) {
    EXPECT_EQ(doctor::FirmwareFromIdentReply("\r\nBOOT 1.00 F/W :VR-310 E2.005\r\n"), "VR-310 E2.005");
    EXPECT_EQ(doctor::FirmwareFromIdentReply("F/W : X1.0Z"), "X1.0");   // the last character goes
    EXPECT_EQ(doctor::FirmwareFromIdentReply("F/W :"), "");
    EXPECT_EQ(doctor::FirmwareFromIdentReply("VR-310 G2.005\r\n"), "");
    EXPECT_EQ(doctor::FirmwareFromIdentReply(""), "");
}

// This rule line opens and closes every non-empty media report.
const std::string kRule = "=========================";

// Only the first ^Q item counts, and its value count picks the medium. Two values give gaps. Three
// values give marks, where the sign of the third says whether the position is within (-) or
// outside (+) the mark, and "^Q76,0,0" gives continuous paper. Values may have decimals, and the
// item may stand among others. If the first ^Q line has the wrong count, the report is empty even
// when a later line is valid.
TEST(MediaReport, ByValueCount) {
    struct Case {
        const char* name;
        std::string reply;
        Lines report;
    };
    const Case cases[] = {
        {"gaps", "^Q76,3\r\nPage: 1\r\n",
         {kRule, " Label With Gaps", " Label Length = 76 mm", " Gap Length = 3 mm", kRule}},
        {"mark outside", "^Q76,3,+2\r\nPage:",
         {kRule, " Label With Marks", " Label Length = 76 mm", " Black Mark Width = 3 mm",
          " Black line to top of form position = +2 mm", " The position is outside the black mark", kRule}},
        {"mark within", "^Q76,3,-2\r\nPage:",
         {kRule, " Label With Marks", " Label Length = 76 mm", " Black Mark Width = 3 mm",
          " Black line to top of form position = -2 mm", " The position is within the black mark", kRule}},
        {"continuous", "^Q76,0,0\r\nPage:",
         {kRule, " Continuous Paper", " Label Length = 76 mm", " Feed Paper Length = 0 mm", kRule}},
        {"item among others", "^S4 ^H10 ^Q120.5,2.5 ^W104\r\nPage:",
         {kRule, " Label With Gaps", " Label Length = 120.5 mm", " Gap Length = 2.5 mm", kRule}},
        {"first ^Q line only", "^Q1\r\n^Q76,3\r\n", {}},
        {"one value", "^Q76\r\n", {}},
        {"four values", "^Q1,2,3,4\r\n", {}},
        {"empty item", "^Q\r\n", {}},
        {"no item", "^S4 ^H10\r\nPage: 1\r\n", {}},
        {"empty reply", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(doctor::MediaReport(c.reply), c.report) << c.name;
}

// After ^G2 the mode follows the reply, and "See" must match case exactly, so "see" counts as
// reflective. ^G0 and ^G1 fix the mode whatever the reply, and any other command gives no line.
TEST(MediaReport, ModeLine) {
    EXPECT_EQ(doctor::SensingModeLine("^G2", "Sensor: See-through\r\nPage:"), "See-Through Sensing Mode");
    EXPECT_EQ(doctor::SensingModeLine("^G2", "Sensor: Reflective\r\nPage:"), "Reflective Sensing Mode");
    EXPECT_EQ(doctor::SensingModeLine("^G2", "see"), "Reflective Sensing Mode");
    EXPECT_EQ(doctor::SensingModeLine("^G0", "See"), "Reflective Sensing Mode");
    EXPECT_EQ(doctor::SensingModeLine("^G1", ""), "See-Through Sensing Mode");
    EXPECT_EQ(doctor::SensingModeLine("^G9", "See"), "");
}

// A reply passes when it is exactly two characters once its outer blanks and line ends are cut
// off. "0 0" keeps its inner space, so its three characters fail. FormatMs rounds to two decimals:
// 12.345 becomes "12.35" and 0.004 becomes "0.00".
TEST(CommTest, PassesOnExactlyTwoCharacters) {
    EXPECT_TRUE(doctor::CommTestPasses("00"));
    EXPECT_TRUE(doctor::CommTestPasses("\r\n04 \r\n"));
    EXPECT_TRUE(doctor::CommTestPasses("ab"));
    EXPECT_FALSE(doctor::CommTestPasses("000"));
    EXPECT_FALSE(doctor::CommTestPasses("0"));
    EXPECT_FALSE(doctor::CommTestPasses(""));
    EXPECT_FALSE(doctor::CommTestPasses("0 0"));
    EXPECT_EQ(doctor::FormatMs(0), "0.00");
    EXPECT_EQ(doctor::FormatMs(12.345), "12.35");
    EXPECT_EQ(doctor::FormatMs(0.004), "0.00");
}

// The description is split at the colon and both parts are trimmed, with or without spaces around
// the colon. Parentheses stay in the first part, and a description without a colon puts everything
// in the first part and leaves the second empty.
TEST(PortDescription, SplitAtTheColon) {
    struct Case {
        std::string description, first, second;
    };
    const Case cases[] = {
        {"COM3 : 9600", "COM3", "9600"},
        {"127.0.0.1 : 9100", "127.0.0.1", "9100"},
        {"COM35 (USB) : 115200", "COM35 (USB)", "115200"},
        {"10.0.0.1:9100", "10.0.0.1", "9100"},
        {"LPT1", "LPT1", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both strings start empty in each case, so text left over from an earlier case cannot
        // make a later one pass.
        std::string first, second;
        doctor::SplitPortDescription(c.description, first, second);
        EXPECT_EQ(first, c.first) << c.description;
        EXPECT_EQ(second, c.second) << c.description;
    }
}

}  // namespace
