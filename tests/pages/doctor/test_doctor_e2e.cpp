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

INSTANTIATE_TEST_SUITE_P(Links, DoctorE2E, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto& info) { return std::string(testsupport::LinkName(info.param)); });

}  // namespace
