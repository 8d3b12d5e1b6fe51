// Printer Status and Cutter Test on the scripted fake port: the exact writes, the table line
// the reply gives under the current emulation, and the cutter verdict.
#include "DoctorPage.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each case writes ~S,CHECK exactly once and logs only the table line for the reply. An empty
// reply means nothing is scripted, which gives "Unknown Status ()". The emulation stays as set,
// because Printer Status never queries it.
TEST_F(DoctorPage, PrinterStatusAsksOnceAndLogsTheTableLine) {
    struct Case {
        std::string emulation, reply, line;
    };
    const Case cases[] = {
        {"Auto", "00\r\n", "Ready (00)"},
        {"KEPL", "00\r\n", "No Error (00)"},
        {"KEPL", "02\r\n", "Object Exceeded Label Bolder (02)"},
        {"KVPL", "02\r\n", "Paper Jam (02)"},
        {"Auto", "12\r\n", "Unknown Status (12)"},
        {"Auto", "\r\n 04 \r\n", "Door Open (04)"},
        {"Auto", "", "Unknown Status ()"},
    };
    for (const Case& c : cases) {
        port.Clear();
        frame->Memo_Reply->clear();
        GlobalData.Emulation = c.emulation;
        // For the empty case no reply is scripted, so the port stays silent.
        if (!c.reply.empty()) port.ReplyTo("~S,CHECK", {c.reply});
        frame->Btn_PrinterStatus->click();
        EXPECT_EQ(port.Writes(), (Lines{"\r\n~S,CHECK\r\n\r\n"})) << c.reply;
        EXPECT_EQ(Log(), (Lines{c.line})) << c.emulation << " " << c.reply;
        EXPECT_EQ(GlobalData.Emulation.Get(), c.emulation);   // no query
        EXPECT_EQ(port.OpenCount(), 0);
    }
}

// When the open fails, nothing is written, but the empty reply is still logged as "Unknown Status
// ()" and the button is enabled again.
TEST_F(DoctorPage, PrinterStatusOnAPrinterThatCannotBeOpened) {
    port.RejectOpen(kParallelName);
    frame->Btn_PrinterStatus->click();
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(Log(), (Lines{"Unknown Status ()"}));
    EXPECT_TRUE(frame->Btn_PrinterStatus->isEnabled());
}

// The cutter test writes four times: the ~B ident query, the cut, the status check and the cancel.
// Only the first two start with a line end.
const Lines kCutterWrites = {"\r\n~B\r\n\r\n", "\r\n^XSETCUT,DOCUTTING,1\r\n\r\n", "~S,CHECK\r\n\r\n",
                             "~S,CANCEL\r\n\r\n"};

TEST_F(DoctorPage, CutterTestQueriesTheEmulationCutsAndChecks) {
    port.Reply("stale\r\n");   // drained before the test
    // The E2.005 ident reply is what leaves the emulation at KEPL. The connect records every value
    // the progress bar takes, so the test can see it reach 100 and return to 0.
    port.ReplyTo("~B", {"\r\nBOOT 1.00 F/W :VR-310 E2.005\r\n"});
    port.ReplyTo("~S,CHECK", {"00\r\n"});
    std::vector<int> bar;
    QObject::connect(frame->ggProgress, &QProgressBar::valueChanged, [&](int v) { bar.push_back(v); });
    frame->Btn_Cutter->click();

    EXPECT_EQ(port.Writes(), kCutterWrites);
    EXPECT_EQ(GlobalData.Emulation.Get(), "KEPL");
    EXPECT_EQ(Log(), (Lines{"Test Command : ^XSETCUT,DOCUTTING,1", "Check Status : ~S,CHECK", "No Error (00)",
                            "Result ==> Cutter Test OK"}));
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(*std::max_element(bar.begin(), bar.end()), 100);
    EXPECT_EQ(frame->ggProgress->value(), 0);
    EXPECT_EQ(port.OpenCount(), 0);
}

// When the check reply gives no ready code, the verdict is "No Cutter". The table line still
// follows that reply: 10 gives Cutter Jam, no reply gives "()", and 000 gives "(000)". The same
// four writes go out, cancel included.
TEST_F(DoctorPage, CutterTestWithoutAReadyCode) {
    struct Case {
        std::vector<std::string> check;
        std::string line;
    };
    for (const Case& c : {Case{{"10\r\n"}, "Cutter Jam (10)"}, Case{{}, "Unknown Status ()"},
                          Case{{"000\r\n"}, "Unknown Status (000)"}}) {
        port.Clear();
        frame->Memo_Reply->clear();
        GlobalData.Emulation = "Auto";
        port.ReplyTo("~B", {"\r\nBOOT 1.00 F/W :VR-310 G2.005\r\n"});
        if (!c.check.empty()) port.ReplyTo("~S,CHECK", c.check);
        frame->Btn_CutterClick();
        EXPECT_EQ(port.Writes(), kCutterWrites);
        EXPECT_EQ(Log(), (Lines{"Test Command : ^XSETCUT,DOCUTTING,1", "Check Status : ~S,CHECK", c.line,
                                "Result ==> No Cutter"}));
    }
}

}  // namespace
