// Stop of a firmware update on a serial line that has taken bytes and then holds its output
// (the printer holds off by flow control): the run ends within a second of the Stop, with the
// port closed and what the line still held thrown away, never after the close's tail wait,
// which belongs to a transfer that ended by itself.
//
// The printer is the simulator at the far end of a real pty (COM33), a line that reports the
// output queue a USB serial adapter does (QueuedPtyLine).
#include "SimulatedPrinters.h"
#include "WorkerBytes.h"

#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "platform/Asker.h"
#include "tests/support/QueuedPtyLine.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <poll.h>

using namespace updatetest;
using testsupport::PrinterSimulator;

namespace {

// Answers the stalled-write question with "Continue": only Stop can end such a send.
class KeepWaiting : public platform::Asker {
public:
    KeepWaiting() { platform::SetAsker(this); }
    ~KeepWaiting() override { platform::SetAsker(nullptr); }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

std::string Joined(const Writes& writes) {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
}

class StopOnAHeldLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(sim.PtyPath().empty()); }
    // Starts a firmware transfer of the image to COM33.
    void Start(const TMemoryStream& image) {
        stream = &image;
        uint16_t crc = 0xFFFF;
        for (char b : image) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
        expected = Joined(FirmwareWrites(image, {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)}));
        worker = std::make_unique<ThreadUpdateFW>(&stream, strConnPara("COM", "COM33 (USB)", 9600), 0);
        started = worker.get();
    }
    // Asks the worker to stop, on the thread that moves the clock, and notes the time.
    void StopNow() {
        if (ThreadUpdateWorker* w = started.load(); w && stopAt == 0) {
            stopAt = clock.Time();
            w->Terminate();
        }
    }

    testsupport::TestClock clock;
    SimulatedPrinters printers{clock};
    PrinterSimulator& sim = printers.AddCom(0);
    // The printer takes the transfer's first write, then holds off, once holdAfterFirstWrite
    // is set: the writer waits until the simulator has the write (an explicit signal), so the
    // rest stays queued in the line however fast the host writes.
    std::atomic<bool> holdAfterFirstWrite{false};
    testsupport::QueuedPtyLine line{sim, {.afterWrite = [this](long written) {
        if (!holdAfterFirstWrite.exchange(false)) return;
        ASSERT_TRUE(sim.WaitForBytes(static_cast<size_t>(written)));
        sim.HoldInput(true);
    }}};
    KeepWaiting keepWaiting;
    const TMemoryStream* stream = nullptr;
    std::unique_ptr<ThreadUpdateFW> worker;
    std::atomic<ThreadUpdateWorker*> started{nullptr};
    std::atomic<int64_t> stopAt{0};
    std::string expected;
};

}  // namespace

TEST_F(StopOnAHeldLine, StopWhileTheImageSendWaitsEndsTheRunWithinASecond) {
    constexpr size_t kHoldAfter = 8 * 1024;
    sim.HoldInputAfter(kHoldAfter);
    // The send finds no room once the printer holds off and the pty is full: Stop then.
    clock.OnPoll([&](int, short events, int) {
        if ((events & POLLOUT) && sim.ReceivedBytes() >= kHoldAfter) StopNow();
    });
    const TMemoryStream image = Pattern(1024 * 1024);
    Start(image);

    ASSERT_TRUE(testsupport::WaitUntil([&] { return worker->Done.load(); }));
    ASSERT_NE(stopAt.load(), 0);
    EXPECT_LT(clock.NowMs() - stopAt, 1000);
    EXPECT_LT(worker->Percent(), 100);
    // What reached the printer is the start of the transfer's bytes, unchanged.
    const std::string got = sim.Received();
    EXPECT_GE(got.size(), kHoldAfter);
    EXPECT_EQ(expected.compare(0, got.size(), got), 0);
}

TEST_F(StopOnAHeldLine, StopDuringTheCloseTailOfACompletedTransferEndsItWithinASecond) {
    // The printer holds off after the first command; the whole short image still fits in the
    // line, so the transfer completes and the close waits for the line to move. The worker
    // makes no pause of its own, so its first sleep is that wait; Stop comes 2 s into it.
    holdAfterFirstWrite = true;
    std::atomic<int64_t> tailFrom{0};
    clock.OnSleep([&](int) {
        if (tailFrom == 0) tailFrom = clock.Time();
        else if (clock.Time() - tailFrom >= 2000) StopNow();
    });
    const TMemoryStream image = Pattern(1536);
    Start(image);

    ASSERT_TRUE(testsupport::WaitUntil([&] { return worker->Done.load(); }));
    ASSERT_NE(stopAt.load(), 0);
    EXPECT_LT(clock.NowMs() - stopAt, 1000);
    const std::string got = sim.Received();
    EXPECT_EQ(expected.compare(0, got.size(), got), 0);
}
