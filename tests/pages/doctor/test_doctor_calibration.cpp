// The three sensing tests on the scripted fake port: the one text they send, the media report
// and mode line from the configuration reply, the 15 s limit and the progress bar's creep.
#include "DoctorPage.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string kRule = "=========================";

std::string SensingText(const std::string& sensor) {
    return "\r\n" + sensor + "\r\n\r\n~~INTERNALCOMMANDV\r\n\r\n^XGET,CONFIG\r\n\r\n";
}

TEST_F(DoctorPage, SensingButtonsSendTheirSensorAndReportTheMedium) {
    struct Case {
        const char* button;
        std::string sensor;
        std::vector<std::string> reply;
        Lines log;
    };
    const Case cases[] = {
        {"Btn_AutoCal", "^G2", {"VR-310 G2.005\r\n^S4 ^Q76,3 ^W104\r\n", "Sensor: See-through\r\nPage: 1\r\n"},
         {kRule, " Label With Gaps", " Label Length = 76 mm", " Gap Length = 3 mm", kRule,
          "See-Through Sensing Mode"}},
        {"Btn_AutoCal", "^G2", {"^Q76,0,0\r\nPage: 1\r\n"},
         {kRule, " Continuous Paper", " Label Length = 76 mm", " Feed Paper Length = 0 mm", kRule,
          "Reflective Sensing Mode"}},
        {"Btn_Reflect", "^G0", {"^Q76,3,+2\r\n", "Page: 1\r\n"},
         {kRule, " Label With Marks", " Label Length = 76 mm", " Black Mark Width = 3 mm",
          " Black line to top of form position = +2 mm", " The position is outside the black mark", kRule,
          "Reflective Sensing Mode"}},
        // A "^Q" item with one value: no report, but the mode line.
        {"Btn_Transmissive", "^G1", {"^Q76\r\nPage: 1\r\n"}, {"See-Through Sensing Mode"}},
    };
    for (const Case& c : cases) {
        port.Clear();
        frame->Memo_Reply->clear();
        port.ReplyTo("XGET,CONFIG", c.reply);
        frame->findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(port.Writes(), (Lines{SensingText(c.sensor)})) << c.button;
        EXPECT_EQ(Log(), c.log) << c.button;
        EXPECT_EQ(frame->ggProgress->value(), 0);
        EXPECT_EQ(port.OpenCount(), 0);
    }
}

TEST_F(DoctorPage, SensingWithoutPageEndFailsAfterFifteenSecondsWhateverArrived) {
    // Data keeps arriving but never the end of the listing: the limit is on the whole wait.
    for (int i = 0; i < 40; ++i) port.Reply("^Q76,3\r\n", 500);
    const int64_t start = clock.NowMs();
    frame->Btn_AutoCalClick();
    EXPECT_EQ(Log(), (Lines{"Auto-Sensing Fail", "No Data Return"}));
    EXPECT_GE(clock.NowMs() - start, 15000);
    EXPECT_LT(clock.NowMs() - start, 20000);
    EXPECT_EQ(frame->ggProgress->value(), 0);
    EXPECT_TRUE(frame->Btn_AutoCal->isEnabled());
}

TEST_F(DoctorPage, SensingOnAPrinterThatCannotBeOpenedEndsSilently) {
    port.RejectOpen(kParallelName);
    frame->Btn_ReflectClick();
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_TRUE(frame->Btn_Reflect->isEnabled());
}

TEST_F(DoctorPage, SensingBarCreepsFromFiveThenRunsUpAndBackToZero) {
    port.ReplyTo("XGET,CONFIG", {});
    const int64_t start = clock.NowMs();
    port.Reply("^Q76,3\r\nPage: 1\r\n", 3000);
    std::vector<int> bar;
    int creptBeforeReply = 0;
    QObject::connect(frame->ggProgress, &QProgressBar::valueChanged, [&](int v) {
        bar.push_back(v);
        if (clock.NowMs() - start < 3000) creptBeforeReply = std::max(creptBeforeReply, v);
    });
    frame->Btn_TransmissiveClick();

    ASSERT_GE(bar.size(), 3u);
    EXPECT_EQ(bar.front(), 5);
    EXPECT_EQ(bar.back(), 0);
    const auto top = std::find(bar.begin(), bar.end(), 100);
    ASSERT_NE(top, bar.end());
    EXPECT_TRUE(std::is_sorted(bar.begin(), top + 1));
    // One step per 150 ms for about 3 s before the reply (the reads' own waits hold some back).
    EXPECT_GE(creptBeforeReply, 10);
    EXPECT_LE(creptBeforeReply, 26);
    EXPECT_EQ(frame->ProgressPos, 0);
}

}  // namespace
