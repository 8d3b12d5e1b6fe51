// The end of a transfer on a serial line that holds its output back for a while: the close
// must not throw away the bytes the line still holds, while a close of a line that has sent
// nothing since its open (nothing attached, CTS low) still moves on after a short wait.
#include "WorkerBytes.h"

#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/PortDevice.h"
#include "printer/TCom.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/QueuedPtyLine.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace updatetest;

namespace {

// A USB virtual COM port as the close sees it: every write goes into the line's output queue,
// which sends at once, except that the printer holds off (flow control) for holdMs from the
// moment the byte at holdFromByte arrives, as it does while it writes its flash after the last
// bytes of a firmware image. With holdFromByte 0 it never sends (CTS low).
class HoldingLine {
public:
    HoldingLine(size_t holdFromByte, int holdMs) : holdFrom_(holdFromByte), holdMs_(holdMs) {
        previous_ = platform::SetPortOpener([this](const std::string&) {
            return std::make_unique<Device>(*this);
        });
    }
    ~HoldingLine() { platform::SetPortOpener(std::move(previous_)); }

    std::string Sent() const {
        std::lock_guard<std::mutex> l(m_);
        return sent_;
    }
    std::string Discarded() const {
        std::lock_guard<std::mutex> l(m_);
        return discarded_;
    }

private:
    class Device : public platform::PortDevice, public platform::OutputQueue {
    public:
        explicit Device(HoldingLine& line) : line_(line) {}
        platform::IoResult Write(const void* data, size_t length) override {
            std::lock_guard<std::mutex> l(line_.m_);
            const std::string bytes(static_cast<const char*>(data), length);
            for (char c : bytes) {
                if (line_.holdFrom_ > 0 && written_ + 1 == line_.holdFrom_)
                    holdUntil_ = platform::NowMs() + line_.holdMs_;
                ++written_;
                queue_ += c;
            }
            MoveLocked();
            return {platform::IoStatus::Done, static_cast<long>(length), 0};
        }
        platform::IoResult Read(void*, size_t) override { return {platform::IoStatus::WouldBlock, 0, 0}; }
        int Wait(int, int ms) override {
            platform::SleepMs(ms);
            return 0;
        }
        bool SetSerialLine(int) override { return true; }
        platform::OutputQueue* Output() override { return this; }

        long Queued() override {
            std::lock_guard<std::mutex> l(line_.m_);
            MoveLocked();
            return static_cast<long>(queue_.size());
        }
        void Discard() override {
            std::lock_guard<std::mutex> l(line_.m_);
            line_.discarded_ += queue_;
            queue_.clear();
        }
        long WrittenSinceOpen() override {
            std::lock_guard<std::mutex> l(line_.m_);
            return static_cast<long>(written_);
        }

    private:
        // The line sends what it holds unless the printer holds off.
        void MoveLocked() {
            if (line_.holdFrom_ == 0) return;
            if (holdUntil_ != 0 && platform::NowMs() < holdUntil_) return;
            line_.sent_ += queue_;
            queue_.clear();
        }
        HoldingLine& line_;
        size_t written_ = 0;
        std::string queue_;
        int64_t holdUntil_ = 0;
    };

    mutable std::mutex m_;
    size_t holdFrom_;
    int holdMs_;
    std::string sent_, discarded_;
    platform::PortOpener previous_;
};

std::string Joined(const Writes& writes) {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
}

// Every byte a firmware transfer of file sends: its writes, the image's CRC and the trailer.
std::string FirmwareTransfer(const TMemoryStream& file) {
    uint16_t crc = 0xFFFF;
    for (char b : file) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
    return Joined(FirmwareWrites(file, {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)}));
}

bool WaitDone(const ThreadUpdateWorker& w) {
    for (int i = 0; i < 20000 && !w.Done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return w.Done;
}

TEST(CloseTail, FirmwareTrailerSurvivesAPrinterThatHoldsOffForASecond) {
    testsupport::TestClock clock;
    TMemoryStream file = Pattern(1536);
    const TMemoryStream* stream = &file;
    const std::string all = FirmwareTransfer(file);
    // The printer holds off from the first byte of the 128-byte trailer on.
    HoldingLine line(all.size() - 127, 1000);
    {
        ThreadUpdateFW worker(&stream, strConnPara("COM", "COM3", 9600), 0);
        ASSERT_TRUE(WaitDone(worker));
        EXPECT_EQ(worker.Percent(), 100);
    }
    EXPECT_EQ(line.Discarded(), "");
    EXPECT_EQ(line.Sent(), all);
}

TEST(CloseTail, ALineThatSentNothingSinceItsOpenIsLeftAfterTheShortWait) {
    testsupport::TestClock clock;
    HoldingLine line(0, 0);   // CTS low: nothing ever moves
    TCom com;
    ASSERT_TRUE(com.OpenByName("COM1"));
    EXPECT_EQ(com.Write("\r\n~B\r\n\r\n", 8), 8);
    const int64_t before = clock.NowMs();
    com.Close();
    EXPECT_EQ(clock.NowMs() - before, platform::kCloseNoProgressMs);
    EXPECT_EQ(line.Discarded(), "\r\n~B\r\n\r\n");
}

// A firmware transfer over the pseudo-terminal whose printer stops reading at the 128-byte
// trailer and takes it a second after the close began: the close waits for it, and the
// printer receives the whole transfer.
TEST(CloseTail, FirmwareTrailerHeldOnARealLineArrivesAfterTheClose) {
    testsupport::TestClock clock;
    testsupport::PrinterSimulator sim;
    sim.ClearRules();
    clock.Connect(sim);
    TMemoryStream file = Pattern(1536);
    const TMemoryStream* stream = &file;
    const std::string all = FirmwareTransfer(file);
    sim.HoldInputAfter(all.size() - 127);
    // The same end on a real line: the device layer writes to the pseudo-terminal ("COM3"),
    // and what it counts itself as written since the open decides the close's wait. When the
    // close first looks at the queue, the printer has taken all but the trailer (as a real line
    // has sent it by then; the simulator reads the pty on its own thread), and it is set to take
    // the rest a second later.
    const size_t beforeTrailer = all.size() - 127;
    testsupport::QueuedPtyLine line(sim, "ttyS2", {.closeAsks = [&clock, &sim, beforeTrailer](long written) {
        EXPECT_TRUE(sim.WaitForBytes(beforeTrailer));
        clock.At(clock.Time() + 1000, [&sim, written] {
            sim.HoldInputAfter(0);
            sim.HoldInput(false);
            EXPECT_TRUE(sim.WaitForBytes(static_cast<size_t>(written)));
        });
    }});
    {
        ThreadUpdateFW worker(&stream, strConnPara("COM", "COM3", 9600), 0);
        ASSERT_TRUE(WaitDone(worker));
        EXPECT_EQ(worker.Percent(), 100);
    }
    EXPECT_EQ(line.Discarded(), 0);
    ASSERT_TRUE(sim.WaitForBytes(all.size()));
    EXPECT_EQ(sim.Received(), all);
}

}  // namespace

namespace {

// Answers the stalled-write question with "[N] Stop".
class AnswersStop : public platform::Asker {
public:
    AnswersStop() { platform::SetAsker(this); }
    ~AnswersStop() override { platform::SetAsker(nullptr); }
    bool AskYesNo(const std::string&, const std::string&) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

// A send on the main thread whose printer holds off: the user answers the stalled-write
// question with Stop, and the close then throws away what the line still holds at once
// instead of waiting for the line to move.
TEST(CloseTail, ALineLeftAtTheStalledWriteQuestionClosesAtOnce) {
    testsupport::TestClock clock;
    testsupport::PrinterSimulator sim;
    sim.ClearRules();
    clock.Connect(sim);
    sim.HoldInputAfter(64);
    testsupport::QueuedPtyLine line(sim, "ttyS2");
    AnswersStop asker;
    TCom com;
    ASSERT_TRUE(com.OpenByName("COM3"));
    ASSERT_EQ(com.Write("\r\n~B\r\n", 6), 6);   // the first write since the open went
    const std::string big(1 << 20, 'x');
    const int sent = com.Write(big.data(), static_cast<int>(big.size()));
    ASSERT_EQ(asker.asked, 1);
    ASSERT_LT(sent, static_cast<int>(big.size()));
    ASSERT_TRUE(sim.WaitForBytes(64));   // the line has moved since the open
    const int64_t before = clock.NowMs();
    com.Close();
    EXPECT_LT(clock.NowMs() - before, 1000);
    EXPECT_GT(line.Discarded(), 0);
}

}  // namespace
