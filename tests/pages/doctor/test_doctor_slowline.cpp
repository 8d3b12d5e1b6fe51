// Printer Status over a serial line that hands the status code over as a real line does: byte
// by byte at 9600 baud, or in two pieces. The code is one reply, not two log lines.
#include "DoctorPage.h"

#include "platform/Roots.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SimulatorLink.h"
#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace {

using testsupport::PrinterSimulator;
using testsupport::Reply;

struct Pacing {
    const char* what;
    size_t burstBytes;
    int gapMs;
};

class DoctorSlowLine : public ::testing::TestWithParam<Pacing> {
protected:
    void SetUp() override {
        DoctorTestApp();
        GlobalData.Emulation = "Auto";
        previousDevRoot_ = platform::DevRoot();
        platform::SetDevRoot(dev_.Path().string());
        ASSERT_TRUE(testsupport::MakeSimulatorCurrent(sim, testsupport::Link::Pty, dev_.Path().string()));
        sim.SetLinePacing(GetParam().burstBytes, GetParam().gapMs);
        frame = std::make_unique<TXeDoctorFrame>();
    }
    void TearDown() override {
        frame.reset();
        sim.Stop();
        platform::SetDevRoot(previousDevRoot_);
    }

    testsupport::TempDir dev_;
    PrinterSimulator sim;
    std::unique_ptr<TXeDoctorFrame> frame;
    BoxLog boxes;

private:
    std::string previousDevRoot_;
};

TEST_P(DoctorSlowLine, PrinterStatusReadsTheWholeCode) {
    sim.OnLine("~S,CHECK", Reply::Text("\r\n04\r\n"));
    frame->Btn_PrinterStatusClick();
    EXPECT_EQ(MemoLines(frame->Memo_Reply), (std::vector<std::string>{"Door Open (04)"}));
    EXPECT_FALSE(frame->IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Lines, DoctorSlowLine,
                         ::testing::Values(Pacing{"at9600baud", 1, 1}, Pacing{"inTwoPieces8msApart", 3, 8}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
