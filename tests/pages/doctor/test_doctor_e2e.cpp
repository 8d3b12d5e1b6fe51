// The diagnostics page against the printer simulator, over a real pseudo-terminal (as serial
// port COM33) and over TCP on 127.0.0.1 (with the network pause): what the printer receives
// and what the log shows. The page's waits and the simulator's replies run on one test clock.
#include "DoctorPage.h"

#include "platform/Roots.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SimulatorLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using testsupport::PrinterSimulator;
using testsupport::Reply;

using testsupport::Link;

class DoctorE2E : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        DoctorTestApp();
        GlobalData.Emulation = "Auto";
        previousDevRoot_ = platform::DevRoot();
        platform::SetDevRoot(dev_.Path().string());
        clock.Connect(sim);
        ASSERT_TRUE(testsupport::MakeSimulatorCurrent(sim, GetParam(), dev_.Path().string()));
        frame = std::make_unique<TXeDoctorFrame>();
    }
    void TearDown() override {
        frame.reset();
        sim.Stop();
        platform::SetDevRoot(previousDevRoot_);
    }

    std::vector<std::string> Log() const { return MemoLines(frame->Memo_Reply); }

    testsupport::TempDir dev_;
    testsupport::TestClock clock;
    PrinterSimulator sim;
    std::unique_ptr<TXeDoctorFrame> frame;
    testsupport::BoxRecorder boxes;

private:
    std::string previousDevRoot_;
};

TEST_P(DoctorE2E, PrinterStatusAndConsole) {
    sim.OnLine("~S,CHECK", Reply::Text("04\r\n"));
    sim.OnLine("~X6", Reply::Chunks({"Mileage:", " 12 km\r\n"}, 50));
    frame->Btn_PrinterStatusClick();
    EXPECT_EQ(Log(), (Lines{"Door Open (04)"}));

    frame->Memo_Cmd->setPlainText("~X6");
    frame->Btn_SendClick();
    const Lines log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Mileage: 12 km");
    EXPECT_EQ(sim.Received(), "\r\n~S,CHECK\r\n\r\n~X6\r\n");
    EXPECT_FALSE(frame->IsBusy());
}

TEST_P(DoctorE2E, SensingTestReportsTheMedium) {
    sim.OnPrefix("^XGET,CONFIG", Reply::Chunks({"VR-310 G2.005\r\n^S4 ^Q76,3,-2\r\n", "Page: 1\r\n"}, 50));
    frame->Btn_ReflectClick();
    EXPECT_EQ(Log(), (Lines{"=========================", " Label With Marks", " Label Length = 76 mm",
                            " Black Mark Width = 3 mm", " Black line to top of form position = -2 mm",
                            " The position is within the black mark", "=========================",
                            "Reflective Sensing Mode"}));
    EXPECT_EQ(sim.Received(), "\r\n^G0\r\n\r\n~~INTERNALCOMMANDV\r\n\r\n^XGET,CONFIG\r\n\r\n");
}

// On a serial line the status code comes as a real line hands it over: byte by byte at 9600
// baud, or in two pieces. It is one reply, not an "Unknown Status" and a stray log line.
TEST_P(DoctorE2E, PrinterStatusCodeThatArrivesOverTime) {
    if (GetParam() != Link::Pty) GTEST_SKIP() << "serial lines only";
    struct Pacing {
        const char* what;
        size_t burstBytes;
        int gapMs;
    };
    for (const Pacing& p : {Pacing{"9600 baud", 1, 1}, Pacing{"two pieces 8 ms apart", 3, 8}}) {
        SCOPED_TRACE(p.what);
        frame->Memo_Reply->clear();
        sim.SetLinePacing(p.burstBytes, p.gapMs);
        sim.OnLine("~S,CHECK", Reply::Text("\r\n04\r\n"));
        // The pieces come on the test clock, as far apart as on the line.
        frame->Btn_PrinterStatusClick();
        EXPECT_EQ(Log(), (Lines{"Door Open (04)"}));
        EXPECT_FALSE(frame->IsBusy());
    }
}

// A scale on the line sends a reading every half second and never falls silent. The console
// reads until the time its 1 MiB bound takes at the pace it reads the line, then says where
// it cut, and Send works again. (The stream stops after 64 KiB, so a console that never cuts
// still ends in the test, with the whole stream and no cut line.)
TEST_P(DoctorE2E, ConsoleOnALineThatNeverFallsSilentEndsAtItsTimeBound) {
    if (GetParam() != Link::Pty) GTEST_SKIP() << "serial lines only";
    const std::string reading = "ST,GS,+0001.25 kg\r\n";
    // 1 MiB at 960 bytes a second (9600 baud).
    const int64_t boundMs = 1048576LL * 1000 / 960;
    sim.SetLinePacing(1, 1);
    sim.StreamWithoutEnd(reading, 500, 64 * 1024);
    frame->Memo_Cmd->setPlainText("~S,CHECK");
    const int64_t start = clock.NowMs();
    frame->Btn_SendClick();
    const int64_t took = clock.NowMs() - start;
    const Lines log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "[Reply cut after " + std::to_string(boundMs / 1000) + " seconds]");
    // Every reading of that time shows whole (after its pieces, as they came).
    Lines readings = log;
    readings.erase(std::unique(readings.begin(), readings.end()), readings.end());
    EXPECT_GE(std::count(readings.begin(), readings.end(), "ST,GS,+0001.25 kg"), boundMs / 500 - 2);
    EXPECT_GE(took, boundMs);
    EXPECT_LT(took, boundMs + 2000);
    EXPECT_TRUE(frame->Btn_Send->isEnabled());
    EXPECT_FALSE(frame->IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Links, DoctorE2E, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto& info) { return std::string(testsupport::LinkName(info.param)); });

}  // namespace
