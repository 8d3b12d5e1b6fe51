// The configuration page's reply readers and the settings block it builds, on a page built
// offscreen: what each reply leaves in the controls, and the exact block for the ticked rows.
#include "ConfigPageFixture.h"

#include "printer/ConversionError.h"
#include "printer/TGlobalData.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Distinct starting values, so a table can tell "unchanged" from "set".
std::unique_ptr<TXeConfigFrame> PresetFrame() {
    // The application object is set up first, because Qt widgets cannot be built without one.
    TestApp();
    auto frame = std::make_unique<TXeConfigFrame>();
    // Darkness lists 0 to 19, so index 7 shows 7; the empty-reply case expects this preset back
    // unchanged.
    frame->Cbo_Darkness->setCurrentIndex(7);
    // Speed lists 2 to 16, so a speed sits at its value minus 2; for example, ^S4 in a reply lands
    // on index 2.
    frame->Cbo_Speed->setCurrentIndex(4);        // "6"
    frame->SpinEd_PerCut->setValue(0);
    frame->Cbo_Stripper->setCurrentIndex(1);
    frame->Cbo_PrintingMode->setCurrentIndex(1);
    // The tear-off 3 and the gap 2 below are what the bad-line case and the length-without-gap
    // case expect to find untouched.
    frame->SpinEd_StopPos->setValue(3);
    frame->SpinEd_Width->setValue(50);
    frame->SpinEd_Length->setValue(60);
    frame->SpinEd_Gap->setValue(2);
    // Cases whose reply has no version line with a dot at the right place expect KEPL to stay
    // selected.
    frame->Cbo_Simulation->setCurrentIndex(2);   // "KEPL"
    frame->Cbo_AutoSensorMode->setCurrentIndex(0);
    frame->Cbo_Codepage->setCurrentIndex(2);
    frame->Cbo_SmartBack->setCurrentIndex(0);
    frame->Cbo_TopOfForm->setCurrentIndex(0);
    frame->Cbo_Buzzer->setCurrentIndex(0);
    // Index 1 shows German, which an empty language reply leaves in place.
    frame->Cbo_LcdLang->setCurrentIndex(1);
    frame->Cbo_Keyboard->setCurrentIndex(1);
    return frame;
}

// One reply read by a fresh page; expected names only the controls to compare, so other controls
// may change without failing the case.
struct ConfigCase {
    const char* name;
    std::string reply;
    ControlStates expected;
    std::string emulation;   // GlobalData's emulation afterwards (it starts as "KCPL")
};

TEST(ConfigReply, FillsTheControlsAsTheReplySays) {
    const ConfigCase cases[] = {
        {"G before the first dot selects KVPL", "VR-310 G2.005\r\n", {{"Cbo_Simulation", "KVPL"}}, "KVPL"},
        {"T selects Auto on the page, KPOS for the program", "VR-310 T2.005\r\n", {{"Cbo_Simulation", "Auto"}},
         "KPOS"},
        {"Z and D", "VR-310 Z1.2\r\n", {{"Cbo_Simulation", "KZPL"}}, "KZPL"},
        {"no dot leaves the choice", "^H3\r\n", {{"Cbo_Simulation", "KEPL"}, {"Cbo_Darkness", "3"}}, "KCPL"},
        {"a dot at the second place leaves the choice", "1.23\r\n", {{"Cbo_Simulation", "KEPL"}}, "KCPL"},
        {"stripper beyond the list is none", "^O7\r\n", {{"Cbo_Stripper", "0 (None)"}}, "KCPL"},
        {"stripper 2", "^O2\r\n", {{"Cbo_Stripper", "2 (Applicator On)"}}, "KCPL"},
        {"darkness not in the list, speed in it", "^H25\r\n^S4\r\n", {{"Cbo_Darkness", "<none>"}, {"Cbo_Speed", "4"}},
         "KCPL"},
        {"printing mode T", "^AT\r\n", {{"Cbo_PrintingMode", "Thermal Transfer"}}, "KCPL"},
        {"printing mode D", "^AD\r\n", {{"Cbo_PrintingMode", "Direct Thermal"}}, "KCPL"},
        {"printing mode other", "^AX\r\n", {{"Cbo_PrintingMode", "Direct Thermal"}}, "KCPL"},
        {"a bad line is skipped, the next one read", "^E12A\r\n^H3\r\n",
         {{"SpinEd_StopPos", "3"}, {"Cbo_Darkness", "3"}}, "KCPL"},
        {"tear-off clamped to its maximum", "^E55\r\n", {{"SpinEd_StopPos", "40"}}, "KCPL"},
        {"length and gap", "^Q100,3\r\n", {{"SpinEd_Length", "100"}, {"SpinEd_Gap", "3"}}, "KCPL"},
        {"length without gap keeps the gap", "^Q100\r\n", {{"SpinEd_Length", "100"}, {"SpinEd_Gap", "2"}}, "KCPL"},
        {"width", "^W104\r\n", {{"SpinEd_Width", "104"}}, "KCPL"},
        {"lower case is read as upper case", "^h5\r\n^s8\r\nvr-310 g2.005\r\n",
         {{"Cbo_Darkness", "5"}, {"Cbo_Speed", "8"}, {"Cbo_Simulation", "KVPL"}}, "KVPL"},
        {"items on one line split at blanks", "^H5 ^S6 ^E9\r\n",
         {{"Cbo_Darkness", "5"}, {"Cbo_Speed", "6"}, {"SpinEd_StopPos", "9"}}, "KCPL"},
        {"the value ends at the prefix's next occurrence", "^H5^H\r\n", {{"Cbo_Darkness", "5"}}, "KCPL"},
        {"serial port settings are one ignored item", "Serial port: 96,N,8,1\r\n^H4\r\n",
         {{"Cbo_Darkness", "4"}, {"Cbo_Speed", "6"}}, "KCPL"},
        {"words after OPTION: are items", "OPTION:^H9 ^S10\r\n", {{"Cbo_Darkness", "9"}, {"Cbo_Speed", "10"}},
         "KCPL"},
        {"truncated reply: a bare prefix selects nothing", "^H1\r\n^S", {{"Cbo_Darkness", "1"}, {"Cbo_Speed", "<none>"}},
         "KCPL"},
        {"truncated reply: a cut length", "^Q1", {{"SpinEd_Length", "4"}, {"SpinEd_Gap", "2"}}, "KCPL"},
        {"per-cut after stripper clears the stripper", "^O1\r\n^D5\r\n",
         {{"Cbo_Stripper", "0 (None)"}, {"SpinEd_PerCut", "5"}}, "KCPL"},
        {"stripper after per-cut keeps both", "^D5\r\n^O1\r\n",
         {{"Cbo_Stripper", "1 (Stripper On)"}, {"SpinEd_PerCut", "5"}}, "KCPL"},
        {"empty reply changes nothing", "", {{"Cbo_Darkness", "7"}, {"Cbo_Simulation", "KEPL"}}, "KCPL"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = PresetFrame();
        // GlobalData is shared by every case, so its emulation is reset before each reading.
        GlobalData.Emulation = "KCPL";
        // Values the controls cannot take are clamped. In ^Q1 the length 1 is below the spin
        // edit's minimum 4 and reads back as 4, with the missing gap leaving 2. In ^E55 the
        // tear-off reads back as its maximum 40.
        frame->ParseConfigReply(c.reply);
        // StatesOf reads back only the named controls, so the comparison fails as soon as any
        // listed control differs from its expected state.
        EXPECT_EQ(StatesOf(*frame, c.expected), c.expected);
        EXPECT_EQ(GlobalData.Emulation.Get(), c.emulation);
    }
}

TEST(NetConfigReply, FillsSensorCodePageBackfeedTopOfFormBuzzer) {
    const struct {
        const char* name;
        std::string reply;
        ControlStates expected;
    } cases[] = {
        {"a full reply", "^G1;^XCODEPAGE,14;^XSMARTBACKFEED,1;^XTOPOFFORM,2;^XBUZZER,1;^Y",
         {{"Cbo_AutoSensorMode", "See-through"},
          {"Cbo_Codepage", "WINDOWS 1252"},
          {"Cbo_SmartBack", "ON"},
          {"Cbo_TopOfForm", "2"},
          {"Cbo_Buzzer", "ON"}}},
        {"one-digit code page", "^XCODEPAGE,5", {{"Cbo_Codepage", "CODEPAGE 865"}}},
        {"unknown code page selects nothing", "^XCODEPAGE,99;^XBUZZER,1",
         {{"Cbo_Codepage", "<none>"}, {"Cbo_Buzzer", "ON"}}},
        {"sensor beyond the list selects nothing", "^G5", {{"Cbo_AutoSensorMode", "<none>"}}},
        {"an item after a leading CR LF is ignored", "\r\n^G2;^XBUZZER,1",
         {{"Cbo_AutoSensorMode", "Reflective"}, {"Cbo_Buzzer", "ON"}}},
        {"not upper-cased", "^g2;^xbuzzer,1", {{"Cbo_AutoSensorMode", "Reflective"}, {"Cbo_Buzzer", "OFF"}}},
        {"the first key of an item decides", "^XCODEPAGE,03BUZZER,1",
         {{"Cbo_Codepage", "CODEPAGE 860"}, {"Cbo_Buzzer", "OFF"}}},
        {"empty reply", "", {{"Cbo_AutoSensorMode", "Reflective"}, {"Cbo_Codepage", "CODEPAGE 437"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = PresetFrame();
        // Items are split at semicolons. ^XCODEPAGE,5 gives CODEPAGE 865, an unknown page or
        // sensor leaves no selection, and lower-case keys do not match.
        frame->ParseNetConfigReply(c.reply);
        EXPECT_EQ(StatesOf(*frame, c.expected), c.expected);
    }
}

// A value that is no integer ends the reading with the class library's message; what was
// filled before stays.
TEST(NetConfigReply, NonIntegerValueIsAConversionError) {
    // Each reply has a value that is not an integer after ^G2, so reading stops with the class
    // library's message.
    const struct {
        std::string reply;
        std::string message;
    } cases[] = {
        {"^G2;^XCODEPAGE,ZZ;^XBUZZER,1", "'ZZ' is not a valid integer value"},
        {"^G2;^GX", "'X' is not a valid integer value"},
        {"^G2;^XBUZZER,", "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        auto frame = PresetFrame();
        // The try wraps only the reading. ADD_FAILURE flags a reply that was read without an
        // error, and the checks after the catch run either way.
        try {
            frame->ParseNetConfigReply(c.reply);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(ControlState(*frame, "Cbo_AutoSensorMode"), "Auto");
        EXPECT_EQ(ControlState(*frame, "Cbo_Buzzer"), "OFF");
    }
}

TEST(LanguageAndKeyboardReply, FirstLineSelectsTheItem) {
    const struct {
        std::string reply;
        std::string language;   // empty: a conversion error
    } cases[] = {
        {"3\r\n", "Spanish"},
        {" 2\r\n", "French"},
        {"4", "Italian"},
        {"", "German"},           // nothing arrived: unchanged
        {"12\r\n", "<none>"},     // beyond the list
        {"\r\n", ""},
        {"x\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        auto frame = PresetFrame();
        // An empty expected language marks a reply that both readers must reject with a conversion
        // error; such a case checks nothing else.
        if (c.language.empty()) {
            EXPECT_THROW(frame->ParseLanguageReply(c.reply), ConversionError);
            EXPECT_THROW(frame->ParseKeyboardReply(c.reply), ConversionError);
            continue;
        }
        // Leading blanks and a missing CR LF are accepted. 12 is beyond the ten items and clears
        // the selection, and an empty reply leaves the preset German.
        frame->ParseLanguageReply(c.reply);
        EXPECT_EQ(ControlState(*frame, "Cbo_LcdLang"), c.language);
    }
    auto frame = PresetFrame();
    // 14 is the last of the fifteen keyboard items, Czech.
    frame->ParseKeyboardReply("14\r\n");
    EXPECT_EQ(ControlState(*frame, "Cbo_Keyboard"), "Czech");
}

TEST(SplitText, KeepsEmptyParts) {
    const struct {
        std::string delimiter, text;
        std::vector<std::string> parts;
    } cases[] = {
        {" ", "A  B", {"A", "", "B"}},
        {"\r\n", "3\r\n", {"3", ""}},
        {";", "", {}},
        {"\r\n", "no delimiter", {"no delimiter"}},
    };
    for (const auto& c : cases) {
        // The vector starts with a stale entry, so the check shows that SplitText replaces the
        // contents rather than appending. The returned count equals the number of parts: empty
        // text gives zero, and a trailing delimiter gives an empty last part.
        std::vector<std::string> parts{"left over"};
        EXPECT_EQ(TXeConfigFrame::SplitText(c.delimiter, c.text, parts), static_cast<int>(c.parts.size()));
        EXPECT_EQ(parts, c.parts);
    }
}

TEST(IntToText, DecimalWithSign) {
    const std::pair<int, std::string> cases[] = {
        {0, "0"}, {-25, "-25"}, {32767, "32767"}, {INT_MIN, "-2147483648"}, {7, "7"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(IntToText(value), text);
}

// Any name the table does not map, including empty text and lower-case kzpl, gets ESA, the same
// command as Auto and KCPL.
TEST(SettingsBlock, ReturnCommandPerEmulation) {
    const std::pair<std::string, std::string> cases[] = {
        {"Auto", "\r\n~S,ESA\r\n"},  {"KVPL", "\r\n~S,ESG\r\n"},     {"KEPL", "\r\n~S,ESE\r\n"},
        {"KZPL", "\r\n~S,ESZ\r\n"},  {"KPOS", "\r\n~S,ESL\r\n"},     {"KCPCL", "\r\n~S,ESCPCL\r\n"},
        {"KDPL", "\r\n~S,ESD\r\n"},  {"KCPL", "\r\n~S,ESA\r\n"},     {"", "\r\n~S,ESA\r\n"},
        {"kzpl", "\r\n~S,ESA\r\n"},
    };
    TestApp();
    TXeConfigFrame frame;
    // With every row unticked, BuildSettingsBlock gives only the opening ~S,ESA followed by the
    // return command for the emulation passed.
    frame.Btn_UnselectAllClick();
    for (const auto& [emulation, command] : cases) {
        SCOPED_TRACE(emulation);
        EXPECT_EQ(TXeConfigFrame::EmulationReturnCommand(emulation), command);
        // Nothing ticked: the block is only the two emulation commands.
        EXPECT_EQ(frame.BuildSettingsBlock(emulation), "\r\n~S,ESA\r\n" + command);
    }
}

TEST(SettingsBlock, TickedRowsInTheirOrder) {
    TestApp();
    const struct {
        const char* name;
        std::function<void(TXeConfigFrame&)> set;
        std::string body;   // between "\r\n~S,ESA\r\n" and the return command
    } cases[] = {
        {"darkness, speed, buzzer",
         [](TXeConfigFrame& f) {
             f.Chk_Darkness->setChecked(true);
             // Darkness index 10 sends ^H10. Speed index 2 sends ^S4 because the speed list starts
             // at 2.
             f.Cbo_Darkness->setCurrentIndex(10);
             f.Chk_Speed->setChecked(true);
             f.Cbo_Speed->setCurrentIndex(2);
             f.Chk_Buzzer->setChecked(true);
             f.Cbo_Buzzer->setCurrentIndex(1);
         },
         "^H10\r\n^S4\r\n^XSET,BUZZER,1\r\n"},
        {"printing mode without a selection",
         [](TXeConfigFrame& f) {
             f.Chk_PrintingMode->setChecked(true);
             // With no printing mode chosen, the block still sends ^AD, the same as Direct
             // Thermal.
             f.Cbo_PrintingMode->setCurrentIndex(-1);
         },
         "^AD\r\n"},
        {"stripper 2",
         [](TXeConfigFrame& f) {
             f.Chk_Stripper->setChecked(true);
             f.Cbo_Stripper->setCurrentIndex(2);
         },
         "^O2\r\n"},
        {"negative x offset",
         [](TXeConfigFrame& f) {
             f.Chk_XOffset->setChecked(true);
             f.SpinEd_XOffset->setValue(-25);
         },
         "~S,OFFSETX,-25\r\n"},
        {"a spin edit whose text is no number sends its minimum",
         [](TXeConfigFrame& f) {
             f.Chk_XOffset->setChecked(true);
             f.SpinEd_XOffset->setValue(12);
             // The text fields are changed behind the values: a lone minus in the offset and empty
             // text in the tear-off go out as their minimums, -400 and 0. ^E0 still comes before
             // the offset line even though the tear-off is set later.
             f.SpinEd_XOffset->findChild<QLineEdit*>()->setText("-");
             f.Chk_StopPos->setChecked(true);
             f.SpinEd_StopPos->setValue(5);
             f.SpinEd_StopPos->findChild<QLineEdit*>()->setText("");
         },
         "^E0\r\n~S,OFFSETX,-400\r\n"},
        {"clock by user",
         [](TXeConfigFrame& f) {
             f.Chk_RTC->setChecked(true);
             f.RBtn_RtcByUser->setChecked(true);
             // The clock line is month, day, two-digit year, hour, minute and second, each two
             // digits: 31 December 2024 at 23:59:58 gives ~D12,31,24,23,59,58.
             f.DateTimePicker_Date->setDate(QDate(2024, 12, 31));
             f.DateTimePicker_Time->setTime(QTime(23, 59, 58));
         },
         "~D12,31,24,23,59,58\r\n"},
        {"clock by user, single digits padded",
         [](TXeConfigFrame& f) {
             f.Chk_RTC->setChecked(true);
             f.RBtn_RtcByUser->setChecked(true);
             f.DateTimePicker_Date->setDate(QDate(2025, 3, 9));
             f.DateTimePicker_Time->setTime(QTime(14, 5, 9));
         },
         "~D03,09,25,14,05,09\r\n"},
        {"index settings without a selection send -1, texts send nothing",
         [](TXeConfigFrame& f) {
             f.Chk_Darkness->setChecked(true);
             // With no selection, darkness sends its current text, which is empty, while the
             // sensor sends its index, -1.
             f.Cbo_Darkness->setCurrentIndex(-1);
             f.Chk_AutoSensorMode->setChecked(true);
             f.Cbo_AutoSensorMode->setCurrentIndex(-1);
         },
         "^H\r\n^G-1\r\n"},
        {"hidden rows are never sent",
         [](TXeConfigFrame& f) {
             // Width, length, gap and the password row start hidden, so ticking them adds nothing
             // to the block.
             f.Chk_Width->setChecked(true);
             f.Chk_Length->setChecked(true);
             f.Chk_Gap->setChecked(true);
             f.Chk_LcdPwd->setChecked(true);
         },
         ""},
        {"password row once shown: off",
         [](TXeConfigFrame& f) {
             // Once its row is shown, the password tick counts: off sends PASSWORD,0, and on sends
             // 1 followed by the typed text.
             f.Chk_LcdPwd->setVisible(true);
             f.Chk_LcdPwd->setChecked(true);
             f.Cbo_LcdPwd->setCurrentIndex(0);
         },
         "^XSET,PASSWORD,0\r\n"},
        {"password row once shown: on",
         [](TXeConfigFrame& f) {
             f.Chk_LcdPwd->setVisible(true);
             f.Chk_LcdPwd->setChecked(true);
             f.Cbo_LcdPwd->setCurrentIndex(1);
             f.Ed_LcdPwd->setText("12ab");
         },
         "^XSET,PASSWORD,1,12ab\r\n"},
        {"every visible row, in block order",
         [](TXeConfigFrame& f) {
             // Select All ticks every row, and then the values are set; the expected lines follow
             // the block's fixed order. For example, speed index 14 sends ^S16 and code page index
             // 20 is sent as 20.
             f.Btn_SelectAllClick();
             f.Cbo_Darkness->setCurrentIndex(19);
             f.Cbo_Speed->setCurrentIndex(14);
             f.SpinEd_PerCut->setValue(3);
             f.Cbo_Stripper->setCurrentIndex(1);
             f.Cbo_PrintingMode->setCurrentIndex(0);
             f.SpinEd_StopPos->setValue(12);
             f.Cbo_AutoSensorMode->setCurrentIndex(2);
             f.Cbo_Codepage->setCurrentIndex(20);
             f.Cbo_LcdLang->setCurrentIndex(9);
             f.Cbo_Keyboard->setCurrentIndex(14);
             f.Cbo_Buzzer->setCurrentIndex(1);
             f.Cbo_SmartBack->setCurrentIndex(1);
             f.Cbo_TopOfForm->setCurrentIndex(3);
             f.SpinEd_XOffset->setValue(400);
             f.SpinEd_YOffset->setValue(-400);
             f.RBtn_RtcByUser->setChecked(true);
             f.DateTimePicker_Date->setDate(QDate(2026, 1, 2));
             f.DateTimePicker_Time->setTime(QTime(3, 4, 5));
         },
         "^H19\r\n^S16\r\n^O1\r\n^D3\r\n^AT\r\n^E12\r\n^G2\r\n^XSET,CODEPAGE,20\r\n^XSET,LANGUAGE,9\r\n"
         "^XSET,KEYBOARD,14\r\n^XSET,BUZZER,1\r\n^XSET,SMARTBACK,1\r\n^XSET,TOPOFFORM,3\r\n"
         "~S,OFFSETX,400\r\n~S,OFFSETY,-400\r\n~D01,02,26,03,04,05\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TXeConfigFrame frame;
        frame.Btn_UnselectAllClick();
        c.set(frame);
        // KZPL as the emulation puts ~S,ESZ at the end of every expected block.
        EXPECT_EQ(frame.BuildSettingsBlock("KZPL"), "\r\n~S,ESA\r\n" + c.body + "\r\n~S,ESZ\r\n");
    }
}

TEST(ConfigPage, BuiltAsDesigned) {
    TestApp();
    TXeConfigFrame frame;
    EXPECT_EQ(frame.objectName(), "XeConfigFrame");
    // Printing boxes ticked, device boxes not.
    for (const char* name : {"Chk_Darkness", "Chk_Speed", "Chk_Stripper", "Chk_PerCut", "Chk_PrintingMode",
                             "Chk_StopPos", "Chk_AutoSensorMode", "Chk_Codepage", "Chk_XOffset", "Chk_YOffset",
                             "Chk_Width", "Chk_Length", "Chk_Gap"})
        EXPECT_EQ(ControlState(frame, name), "ticked") << name;
    for (const char* name : {"Chk_LcdLang", "Chk_Keyboard", "Chk_Buzzer", "Chk_SmartBack", "Chk_TopOfForm",
                             "Chk_Simulation", "Chk_RTC", "Chk_LcdPwd"})
        EXPECT_EQ(ControlState(frame, name), "unticked") << name;
    // The typed tear-off text starts as 0 and the offset text starts empty, which decides what an
    // Enter release converts before any press.
    EXPECT_EQ(frame.TypedStopPosText, "0");
    EXPECT_TRUE(frame.TypedXOffsetText.empty());
    EXPECT_TRUE(frame.CompletionText.empty());
    EXPECT_TRUE(frame.RBtn_RtcByPC->isChecked());

    // Lists and ranges as designed; spin edits clamp what they are given.
    const struct {
        const char* name;
        int count;
        const char* first;
        const char* last;
    } combos[] = {
        {"Cbo_Darkness", 20, "0", "19"},
        {"Cbo_Speed", 15, "2", "16"},
        {"Cbo_Codepage", 21, "CODEPAGE 850", "WINDOWS 1257"},
        {"Cbo_LcdLang", 10, "English", "Russian"},
        {"Cbo_Keyboard", 15, "US", "Czech"},
        {"Cbo_Simulation", 7, "Auto", "KCPCL"},
    };
    // Each list is checked by its size and its first and last texts; for example, speed has 15
    // items, from 2 to 16.
    for (const auto& c : combos) {
        auto* combo = frame.findChild<QComboBox*>(c.name);
        ASSERT_NE(combo, nullptr) << c.name;
        EXPECT_EQ(combo->count(), c.count) << c.name;
        EXPECT_EQ(combo->itemText(0), c.first) << c.name;
        EXPECT_EQ(combo->itemText(combo->count() - 1), c.last) << c.name;
    }
    EXPECT_EQ(frame.Cbo_LcdLang->itemText(6), "Traditonal Chinese");
    const struct {
        const char* name;
        int minimum, maximum;
    } spins[] = {{"SpinEd_PerCut", 0, 32767}, {"SpinEd_StopPos", 0, 40},   {"SpinEd_XOffset", -400, 400},
                 {"SpinEd_YOffset", -400, 400}, {"SpinEd_Width", 4, 32767}, {"SpinEd_Length", 4, 32767},
                 {"SpinEd_Gap", 0, 32767}};
    // QSpinBox clamps values outside its range, so one below the minimum and one above the maximum
    // must read back as the two bounds.
    for (const auto& s : spins) {
        auto* spin = frame.findChild<QSpinBox*>(s.name);
        ASSERT_NE(spin, nullptr) << s.name;
        spin->setValue(s.minimum - 1);
        EXPECT_EQ(spin->value(), s.minimum) << s.name;
        spin->setValue(s.maximum + 1);
        EXPECT_EQ(spin->value(), s.maximum) << s.name;
    }
    // The WiFi sub-page's tab is hidden; the I/O and sensing buttons are there.
    EXPECT_FALSE(frame.PageCtrl_IO->isTabVisible(frame.PageCtrl_IO->indexOf(frame.Tab_WiFi)));
    for (const char* name : {"Btn_Get_IO", "Btn_Set_IO", "Btn_AutoSensing", "Btn_Default"})
        EXPECT_NE(frame.findChild<QPushButton*>(name), nullptr) << name;
    // The defaults button and the width row are hidden as built; Btn_DefaultClick can still be
    // called directly, as TickButtons does.
    EXPECT_TRUE(frame.Btn_Default->isHidden());
    EXPECT_TRUE(frame.Chk_Width->isHidden());
}

TEST(ConfigPage, TickButtons) {
    TestApp();
    TXeConfigFrame frame;
    // Select All also ticks rows that start unticked or hidden, such as RTC and Gap.
    frame.Btn_SelectAll->click();
    EXPECT_EQ(ControlState(frame, "Chk_RTC"), "ticked");
    EXPECT_EQ(ControlState(frame, "Chk_Gap"), "ticked");
    frame.Btn_UnselectAll->click();
    EXPECT_EQ(ControlState(frame, "Chk_Darkness"), "unticked");
    EXPECT_EQ(ControlState(frame, "Chk_LcdPwd"), "unticked");
    // The defaults handler brings back the built ticks: darkness is ticked again and simulation
    // stays unticked.
    frame.Btn_DefaultClick();
    EXPECT_EQ(ControlState(frame, "Chk_Darkness"), "ticked");
    EXPECT_EQ(ControlState(frame, "Chk_Simulation"), "unticked");
}

// The user's stripper choice clears labels-per-cut; a choice made by code does not.
TEST(ConfigPage, StripperRuleRunsOnTheUsersChoiceOnly) {
    TestApp();
    TXeConfigFrame frame;
    frame.SpinEd_PerCut->setValue(5);
    // A change made by code emits no activated signal, so per-cut keeps its 5.
    frame.Cbo_Stripper->setCurrentIndex(2);
    EXPECT_EQ(frame.SpinEd_PerCut->value(), 5);
    // Emitting activated is how the user's pick reaches the page: per-cut drops to 0 while the
    // stripper stays at 2.
    emit frame.Cbo_Stripper->activated(2);
    EXPECT_EQ(frame.SpinEd_PerCut->value(), 0);
    EXPECT_EQ(frame.Cbo_Stripper->currentIndex(), 2);
}

}  // namespace
