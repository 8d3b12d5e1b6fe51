#pragma once
// The printer simulator's pseudo-terminal as a serial line with an output queue, as a USB
// serial adapter is. A pty reports no output queue (TIOCOUTQ gives 0), while an adapter's
// driver reports the bytes it still holds; this line reports the bytes it handed to the
// device since the open that the simulator has not taken yet (less what was discarded).
// Discarding flushes the pty. The bytes written since the open are the device's own count,
// so a device that stops counting them shows in the close's wait.
//
// While the object lives every port opens as the device node wrapped in such a line.
#include "platform/PortDevice.h"
#include "platform/Roots.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

class QueuedPtyLine {
public:
    // Gets the bytes written since the open.
    using Hook = std::function<void(long writtenSinceOpen)>;
    struct Hooks {
        Hook afterWrite;   // after each write, on the writing thread
        Hook closeAsks;    // the first time the queue of an open line is asked for (the close)
    };

    // The simulator's pty is already started and linked into the test's device tree.
    explicit QueuedPtyLine(PrinterSimulator& sim, Hooks hooks = {}) : sim_(sim), hooks_(std::move(hooks)) {
        previousOpener_ = platform::SetPortOpener([this](const std::string& name) -> std::unique_ptr<platform::PortDevice> {
            std::unique_ptr<platform::PortDevice> device = platform::OpenDeviceNode(name);
            if (!device) return nullptr;
            return std::make_unique<Device>(*this, std::move(device));
        });
    }
    // Also starts the simulator's pty and links it as ttyName ("ttyS2" is COM3) in a device
    // folder of its own, the platform's device root while the object lives.
    QueuedPtyLine(PrinterSimulator& sim, const std::string& ttyName, Hooks hooks = {})
        : QueuedPtyLine(sim, std::move(hooks)) {
        previousRoot_ = platform::DevRoot();
        dev_.emplace();
        EXPECT_FALSE(sim.StartPty().empty());
        EXPECT_TRUE(sim.LinkPty(dev_->File(ttyName)));
        platform::SetDevRoot(dev_->Path().string());
    }
    ~QueuedPtyLine() {
        platform::SetPortOpener(std::move(previousOpener_));
        if (dev_) platform::SetDevRoot(previousRoot_);
    }
    QueuedPtyLine(const QueuedPtyLine&) = delete;
    QueuedPtyLine& operator=(const QueuedPtyLine&) = delete;

    // Bytes thrown away by discards, over every open.
    long Discarded() const { return discarded_; }

private:
    class Device : public platform::PortDevice, public platform::OutputQueue {
    public:
        // The line takes over the device's closing wait: asking for its queue marks it taken.
        Device(QueuedPtyLine& line, std::unique_ptr<platform::PortDevice> device)
            : line_(line), device_(std::move(device)), deviceQueue_(device_->Output()),
              takenAtOpen_(line.sim_.ReceivedBytes()) {}

        platform::IoResult Write(const void* data, size_t length) override {
            const platform::IoResult r = device_->Write(data, length);
            if (r.Status == platform::IoStatus::Done) written_ += r.Count;
            if (line_.hooks_.afterWrite) line_.hooks_.afterWrite(written_);
            return r;
        }
        platform::IoResult Read(void* buffer, size_t size) override { return device_->Read(buffer, size); }
        int Wait(int wanted, int ms) override { return device_->Wait(wanted, ms); }
        bool SetSerialLine(int baud) override { return device_->SetSerialLine(baud); }
        platform::OutputQueue* Output() override { return deviceQueue_ ? this : nullptr; }

        long Queued() override {
            if (!asked_) {
                asked_ = true;
                if (line_.hooks_.closeAsks) line_.hooks_.closeAsks(written_);
            }
            return QueuedNow();
        }
        void Discard() override {
            const long queued = QueuedNow();
            deviceQueue_->Discard();
            discarded_ += queued;
            line_.discarded_ += queued;
        }
        long WrittenSinceOpen() override { return deviceQueue_->WrittenSinceOpen(); }

    private:
        long QueuedNow() const {
            const long taken = static_cast<long>(line_.sim_.ReceivedBytes() - takenAtOpen_);
            return std::max(0L, written_.load() - taken - discarded_);
        }

        QueuedPtyLine& line_;
        std::unique_ptr<platform::PortDevice> device_;
        platform::OutputQueue* deviceQueue_;
        const size_t takenAtOpen_;
        std::atomic<long> written_{0};
        long discarded_ = 0;
        bool asked_ = false;
    };

    PrinterSimulator& sim_;
    const Hooks hooks_;
    std::optional<TempDir> dev_;
    std::string previousRoot_;
    platform::PortOpener previousOpener_;
    std::atomic<long> discarded_{0};
};

}  // namespace testsupport
