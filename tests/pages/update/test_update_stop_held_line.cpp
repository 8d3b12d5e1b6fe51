// Stop of a firmware update on a serial line that has taken bytes and then holds its output
// (the printer holds off by flow control): the run ends within a second of the Stop, with the
// port closed and what the line still held thrown away, never after the close's tail wait,
// which belongs to a transfer that ended by itself.
//
// The printer is the simulator at the far end of a real pty (COM33). A pty reports no output
// queue (TIOCOUTQ gives 0), while a USB serial adapter reports the bytes its driver still
// holds; the line below adds that count: the bytes written since the open that the simulator
// has not taken yet.
#include "SimulatedPrinters.h"
#include "WorkerBytes.h"

#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "platform/Asker.h"
#include "platform/PortDevice.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>

using namespace updatetest;
using testsupport::PrinterSimulator;

namespace {

// The simulator's pty as a serial line with an output queue: the bytes the host wrote since
// the open that the printer has not taken. Discarding flushes the pty.
class QueueReportingLine : public platform::PortDevice, public platform::OutputQueue {
public:
    using WriteHook = std::function<void(long writtenSinceOpen)>;
    QueueReportingLine(std::unique_ptr<platform::PortDevice> pty, PrinterSimulator& sim, WriteHook afterWrite)
        : pty_(std::move(pty)), sim_(sim), takenAtOpen_(sim.ReceivedBytes()), afterWrite_(std::move(afterWrite)) {}

    platform::IoResult Write(const void* data, size_t length) override {
        platform::IoResult r = pty_->Write(data, length);
        if (r.Status == platform::IoStatus::Done) written_ += r.Count;
        if (afterWrite_) afterWrite_(written_);
        return r;
    }
    platform::IoResult Read(void* buffer, size_t size) override { return pty_->Read(buffer, size); }
    int Wait(int wanted, int ms) override { return pty_->Wait(wanted, ms); }
    bool SetSerialLine(int baud) override { return pty_->SetSerialLine(baud); }
    platform::OutputQueue* Output() override { return this; }

    long Queued() override {
        const long taken = static_cast<long>(sim_.ReceivedBytes() - takenAtOpen_);
        return std::max(0L, written_.load() - taken - discarded_);
    }
    void Discard() override {
        const long queued = Queued();
        if (platform::OutputQueue* tty = pty_->Output()) tty->Discard();
        discarded_ += queued;
    }
    long WrittenSinceOpen() override { return written_; }

private:
    std::unique_ptr<platform::PortDevice> pty_;
    PrinterSimulator& sim_;
    const size_t takenAtOpen_;
    const WriteHook afterWrite_;
    std::atomic<long> written_{0};
    long discarded_ = 0;
};

// Opens every port as the simulator's queue-reporting line while it lives; afterWrite runs
// on the writing thread after each write.
class QueueReportingOpener {
public:
    explicit QueueReportingOpener(PrinterSimulator& sim, QueueReportingLine::WriteHook afterWrite = {}) {
        previous_ = platform::SetPortOpener([&sim, afterWrite](const std::string& name) -> std::unique_ptr<platform::PortDevice> {
            std::unique_ptr<platform::PortDevice> pty = platform::OpenDeviceNode(name);
            if (!pty) return nullptr;
            return std::make_unique<QueueReportingLine>(std::move(pty), sim, afterWrite);
        });
    }
    ~QueueReportingOpener() { platform::SetPortOpener(std::move(previous_)); }

private:
    platform::PortOpener previous_;
};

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
    QueueReportingOpener opener{sim, [this](long written) {
        if (!holdAfterFirstWrite.exchange(false)) return;
        ASSERT_TRUE(sim.WaitForBytes(static_cast<size_t>(written)));
        sim.HoldInput(true);
    }};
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
