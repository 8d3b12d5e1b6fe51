// The remaining test and service buttons on the scripted fake port: exact writes per button and
// emulation, what a failed open does, the listing, mileage and dot test readers, dump mode's
// state, the communication test's report and the factory-default question.
#include "DoctorPage.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Counts the lines that contain the part anywhere, not the lines equal to it. The tests use it for
// markers such as " (OK)" that end longer lines.
int Count(const Lines& lines, const std::string& part) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Each entry in Writes is one write. Under KZPL the mileage write wraps ~X6 between ~S,ESA and
// ~S,ESZ, while lowercase "kzpl" gets the plain ~X6 like KVPL. The reset command depends on the
// emulation: ~JR under KZPL, ~Z under Auto. After every button the port must be closed again
// (OpenCount 0) and the button enabled again.
TEST_F(DoctorPage, ButtonsSendTheirCommandForTheEmulation) {
    struct Case {
        const char* button;
        std::string emulation;
        Lines writes;
    };
    const Case cases[] = {
        {"Btn_TphMileage", "KZPL", {"\r\n~S,ESA\r\n~X6\r\n~S,ESZ\r\n\r\n"}},
        {"Btn_TphMileage", "KVPL", {"\r\n~X6\r\n\r\n"}},
        {"Btn_TphMileage", "kzpl", {"\r\n~X6\r\n\r\n"}},
        {"Btn_Buzzer", "KZPL", {"\r\n^XSET,BEEP,1\r\n\r\n"}},
        {"Btn_ResetPrinter", "KZPL", {"\r\n~JR\r\n\r\n"}},
        {"Btn_ResetPrinter", "Auto", {"\r\n~Z\r\n\r\n"}},
        {"Btn_IgnoreBAS", "Auto", {"\r\n^XSET,KBI,QUIT\r\n\r\n"}},
        {"Btn_PrinterConfig", "Auto", {"\r\n^XGET,CONFIG\r\n\r\n"}},
        {"Btn_DotTest", "Auto", {"\r\n^XGET,TPHRESISTANCE\r\n\r\n"}},
    };
    for (const Case& c : cases) {
        port.Clear();
        GlobalData.Emulation = c.emulation;
        // The button is found by its object name, so each object name has to match the name given
        // in the case.
        QPushButton* button = frame->findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        EXPECT_EQ(port.Writes(), c.writes) << c.button << " " << c.emulation;
        EXPECT_EQ(port.OpenCount(), 0) << c.button;
        EXPECT_TRUE(button->isEnabled()) << c.button;
    }
}

// With the parallel port refusing to open, each of the four buttons tries one open and then stops.
// It writes nothing, logs nothing, leaves the progress bar at 0 and enables its button again.
TEST_F(DoctorPage, ButtonsThatEndOnAFailedOpenLogNothing) {
    port.RejectOpen(kParallelName);
    for (const char* name : {"Btn_PrinterConfig", "Btn_TphMileage", "Btn_DotTest", "Btn_IgnoreBAS"}) {
        frame->findChild<QPushButton*>(name)->click();
        EXPECT_TRUE(Log().empty()) << name;
        EXPECT_TRUE(frame->findChild<QPushButton*>(name)->isEnabled()) << name;
    }
    EXPECT_EQ(frame->ggProgress->value(), 0);
    // Four opens means exactly one attempt per button, with no retry.
    EXPECT_EQ(port.Opens().size(), 4u);
    EXPECT_TRUE(port.Writes().empty());
}

TEST_F(DoctorPage, PrinterConfigurationShowsTheListingUpToTheCodePageLine) {
    // The reply arrives in three chunks that join into one listing. The final chunk is only a line
    // end, and the expected log ends with two empty lines.
    port.ReplyTo("XGET,CONFIG", {"VR-310 G2.005\r\n^S4\r\n", "Code Page: 850\r\n", "\r\n"});
    frame->Btn_PrinterConfigClick();
    EXPECT_EQ(Log(), (Lines{"VR-310 G2.005", "^S4", "Code Page: 850", "", ""}));
}

TEST_F(DoctorPage, TphMileageShowsWhatArrivesUntilASecondOfSilence) {
    port.ReplyTo("~X6", {"Mileage: 12.3 km\r\n"});
    // Long after the second of silence: not shown.
    port.OnWrite([](testsupport::FakePort& p, const std::string& written) {
        if (written.find("~X6") != std::string::npos) p.Reply("late\r\n", 5000);
    });
    frame->Btn_TphMileageClick();
    EXPECT_EQ(Log(), (Lines{"Mileage: 12.3 km"}));
}

// On a serial line the reading goes on past the Bad Dot line, so "Dot 4" and an empty line are
// logged before the end line.
TEST_F(DoctorPage, DotTestOnSerialCollectsTheReportAfterBadDot) {
    MakeSerialCurrent();
    port.ReplyTo("TPHRESISTANCE", {"Dot 1 OK\r\nBad Dot:3\r\nDot 4\r\n"});
    frame->Btn_DotTestClick();
    EXPECT_EQ(Log(), (Lines{"Dot 1 OK", "Bad Dot:3", "Dot 4", "", "TPH DOT TEST End!!"}));
    EXPECT_EQ(frame->ggProgress->value(), 0);
    EXPECT_EQ(port.OpenCount(), 0);
}

// On other ports the unterminated tail "Dot:3" still completes the chunked "Bad " into one line.
// No empty line comes before the end line here.
TEST_F(DoctorPage, DotTestOnOtherPortsShowsTheTailAfterTheLastLineToo) {
    port.ReplyTo("TPHRESISTANCE", {"Dot 1 OK\r\nBad ", "Dot:3"});
    frame->Btn_DotTestClick();
    EXPECT_EQ(Log(), (Lines{"Dot 1 OK", "Bad Dot:3", "TPH DOT TEST End!!"}));
}

// No reply is scripted for the command. The two lines come 60 s apart and keep the idle limit from
// running out, and then 90 s of silence without Bad Dot ends in failure. That makes at least
// 120000 + 90000 ms on the test clock, after which ProcessTimer must be off.
TEST_F(DoctorPage, DotTestFailsAfterNinetySecondsWithoutBadDot) {
    // Lines every 60 s keep the idle limit from running out; then silence.
    port.ReplyTo("TPHRESISTANCE", {});
    port.Reply("Dot 1 OK\r\n", 60000);
    port.Reply("Dot 2 OK\r\n", 60000);
    const int64_t start = clock.NowMs();
    frame->Btn_DotTestClick();
    EXPECT_EQ(Log(), (Lines{"Dot 1 OK", "Dot 2 OK", "TPH DOT TEST Failure!!"}));
    EXPECT_GE(clock.NowMs() - start, 120000 + 90000);
    EXPECT_FALSE(frame->ProcessTimer.Enabled());
}

// Long reports in chunks of 2048 bytes: "Bad Dot" ends the test however long the report, also
// in the chunk that reaches the report's bound (1 MiB); a report that passes the bound without
// it fails, and the reading stops there.
TEST_F(DoctorPage, DotTestOnLongReports) {
    const std::string badDot = "Bad Dot:7\r\n";
    // 10485 lines of 100 bytes make 1048500 bytes. The filler takes 1048576 - 1048500 - 11 = 65
    // bytes, so the Bad Dot line ends exactly at 1 MiB.
    const std::string mibBefore = NumberedLines(10485, 100, "Dot ");
    const std::string mibFiller = NumberedLines(1, 1024 * 1024 - mibBefore.size() - badDot.size(), "Dot ");
    struct Case {
        const char* name;
        std::string report;
        const char* last;
    };
    // The first report has 3072 lines of 100 bytes (300 KiB) before Bad Dot. The third has 11000
    // lines of 100 bytes, which is 1100000 bytes and passes 1 MiB without Bad Dot.
    const Case cases[] = {
        {"300 KiB ending in Bad Dot", NumberedLines(3072, 100, "Dot ") + badDot, "TPH DOT TEST End!!"},
        {"Bad Dot in the chunk that reaches 1 MiB", mibBefore + mibFiller + badDot, "TPH DOT TEST End!!"},
        {"past 1 MiB without Bad Dot", NumberedLines(11000, 100, "Dot "), "TPH DOT TEST Failure!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log and the port keeps each case's count of lines and unread bytes its own.
        frame->Btn_ClearClick();
        port.Clear();
        ReplyInChunks(port, c.report, 2048);
        frame->Btn_DotTestClick();
        const Lines log = Log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.back(), c.last);
        const bool ended = std::string(c.last) == "TPH DOT TEST End!!";
        if (ended) {
            EXPECT_EQ(log[log.size() - 2], "Bad Dot:7");
            // When the test ends, every report line is logged plus the end line, and nothing is
            // left unread. When it fails, unread bytes remain because the reading stops at the
            // bound.
            EXPECT_EQ(log.size(), SplitLines(c.report).size() + 1);
            EXPECT_EQ(port.UnreadBytes(), 0u);
        } else {
            EXPECT_GT(port.UnreadBytes(), 0u);
        }
        EXPECT_EQ(port.OpenCount(), 0);
    }
}

// The first click turns dump mode on and disables the Cutter and custom buttons, but Printer
// Status and Dump stay usable. Under Auto the on-write is ~S,DUMP, and the off-write ~S,FEED comes
// without the leading line end.
TEST_F(DoctorPage, DumpModeTwiceUnderAuto) {
    GlobalData.Emulation = "Auto";
    frame->Btn_Dump->click();
    EXPECT_EQ(frame->Btn_Dump->text(), "Dump Mode (ON)");
    EXPECT_EQ(frame->DumpModeOn, 1);
    EXPECT_FALSE(frame->Btn_Cutter->isEnabled());
    EXPECT_FALSE(frame->Btn_Customize[0]->isEnabled());
    EXPECT_TRUE(frame->Btn_PrinterStatus->isEnabled());
    EXPECT_TRUE(frame->Btn_Dump->isEnabled());
    frame->Btn_Dump->click();
    EXPECT_EQ(frame->Btn_Dump->text(), "Dump Mode (OFF)");
    EXPECT_TRUE(frame->Btn_Cutter->isEnabled());
    EXPECT_EQ(port.Writes(), (Lines{"\r\n~S,DUMP\r\n\r\n", "~S,FEED\r\n\r\n"}));
}

// Under KZPL, dump mode switches on with ~JD and off with ~JE. The "Dump" caption set here is the
// text that " (ON)" is appended to.
TEST_F(DoctorPage, DumpModeUnderKzplAndOnAPrinterThatCannotBeOpened) {
    GlobalData.Emulation = "KZPL";
    frame->SetLanguageText("DumpCaption", -1, "Dump");
    frame->Btn_DumpClick();
    frame->Btn_DumpClick();
    EXPECT_EQ(port.Writes(), (Lines{"\r\n~JD\r\n\r\n", "\r\n~JE\r\n\r\n"}));
    // The state is the page's belief: it flips even when nothing reached the printer.
    port.RejectOpen(kParallelName);
    // Two clicks left dump mode off, so this third click turns it on even though the open fails.
    frame->Btn_DumpClick();
    EXPECT_EQ(frame->DumpModeOn, 1);
    EXPECT_EQ(frame->Btn_Dump->text(), "Dump (ON)");
}

// Pattern 1 is one open with a pre-test and five tests, which makes 6 writes. Pattern 2 opens once
// for each of five tests, which makes 5 writes. Together that is 11 writes and 6 opens, 10 OK
// lines and one average per pattern. log[8] is the rule between the patterns, and the log ends
// with an empty line.
TEST_F(DoctorPage, CommunicationTestAllPassing) {
    port.ReplyTo("~S,CHECK", {"00"});
    frame->Btn_CommTestClick();
    const Lines log = Log();
    EXPECT_EQ(port.Writes(), Lines(11, "\r\n~S,CHECK\r\n\r\n"));
    EXPECT_EQ(port.Opens().size(), 6u);
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_EQ(Count(log, " (OK)"), 10);
    EXPECT_EQ(Count(log, "Average Time : "), 2);
    EXPECT_EQ(Count(log, "Fail to test"), 0);
    ASSERT_EQ(log.size(), 18u);
    EXPECT_EQ(log[0], "[Pattern-1] Open => Pre-Test => Test-1 => Test-2 => ... => Test-5 => Close");
    EXPECT_EQ(log[1].rfind("Pre-Test : ", 0), 0u);
    EXPECT_EQ(log[2].rfind("Test-1 : ", 0), 0u);
    EXPECT_EQ(log[8], "=====================");
    EXPECT_EQ(log[9],
              "[Pattern-2] Open => Test-1 => Close => Open => Test-2 => Close => ... Open => Test-5 => Close");
    EXPECT_EQ(log[15].substr(log[15].size() - 3), " ms");
    EXPECT_EQ(log.back(), "");
}

TEST_F(DoctorPage, CommunicationTestFailing) {
    // A three-character reply and no reply at all both fail the two-character check. All 10 tests
    // then read NG, each pattern logs "Fail to test", and no average is printed.
    for (const std::string reply : {"000", ""}) {
        port.Clear();
        frame->Memo_Reply->clear();
        if (!reply.empty()) port.ReplyTo("~S,CHECK", {reply});
        frame->Btn_CommTestClick();
        const Lines log = Log();
        EXPECT_EQ(Count(log, " (NG)"), 10) << reply;
        EXPECT_EQ(Count(log, "Fail to test"), 2) << reply;
        EXPECT_EQ(Count(log, "Average"), 0) << reply;
    }
}

TEST_F(DoctorPage, FactoryDefaultAsksFirst) {
    frame->SetLanguageText("FactoryDefaultPrompt", -1, "Reset all?");
    // Answering no stops the reset before anything is opened or written. Answering yes on the
    // second click sends one init write.
    boxes.answer = false;
    frame->Btn_FacDefault->click();
    EXPECT_TRUE(port.Opens().empty());
    EXPECT_TRUE(port.Writes().empty());

    boxes.answer = true;
    frame->Btn_FacDefault->click();
    EXPECT_EQ(port.Writes(), (Lines{"\r\n~~INTERNALCOMMAND+INIT\r\n\r\n"}));
    // Two boxes are recorded, one per click, and the second is the yes/no warning showing the
    // prompt set from the language text.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].kind, TBoxKind::WarningYesNo);
    EXPECT_EQ(boxes.boxes[1].caption, "XeDoctor");
    EXPECT_EQ(boxes.boxes[1].text, "Reset all?");
}

// Without a language text the prompt stays empty, and the box falls back to the English question.
TEST_F(DoctorPage, FactoryDefaultWithoutALanguageAsksInEnglish) {
    ASSERT_TRUE(frame->FactoryDefaultPrompt.empty());
    boxes.answer = false;
    frame->Btn_FacDefaultClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "This action will change the parameters of the printer. Do you want to continue to perform this "
              "function?");
}

}  // namespace
