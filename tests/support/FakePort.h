#pragma once
// A scripted printer port for unit tests. While a FakePort lives, every port the transport
// opens by name ("COM3", "LPT1", a USB interface path) is a fake device backed by it:
//
//   FakePort port;                                   // installs itself as the port opener
//   port.ReplyTo("~B", {"G-3000 V1.00\r\n"});        // answer a command
//   port.Reply("late\r\n", 1500);                    // a chunk that arrives 1.5 s from now
//   ... exercise VorlaPrinter / TCom ...
//   EXPECT_EQ(port.Writes(), (std::vector<std::string>{"~B\r\n"}));
//
// Every write is recorded separately; reply chunks are handed out one per read (a read with a
// smaller buffer takes the front of a chunk and leaves the rest). Delays are measured on the
// platform clock, so with a TestClock installed they cost no real time. The device can be made
// to stall (accept nothing), accept only part of each write, fail with a device error, refuse
// to open, or vanish. Thread-safe: worker threads may use ports it hands out.
#include "platform/PortDevice.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakePort {
public:
    FakePort();    // installs itself as the port opener
    ~FakePort();   // restores the previous opener
    FakePort(const FakePort&) = delete;
    FakePort& operator=(const FakePort&) = delete;

    // --- Script ---
    // Queues a reply chunk that can be read delayMs after the previous chunk became readable
    // (or after now, when nothing is queued).
    void Reply(const std::string& chunk, int delayMs = 0);
    // Whenever a write contains trigger, queues the chunks (each readable at once after the
    // write). Rules stay until Clear(); several may match one write, in the order added.
    void ReplyTo(const std::string& trigger, const std::vector<std::string>& chunks);
    // General hook run after every recorded write, with the bytes of that write.
    void OnWrite(std::function<void(FakePort&, const std::string& written)> hook);
    // Opening this name fails (as a device that is not there).
    void RejectOpen(const std::string& name);
    // Each write accepts at most this many bytes (0 = no limit): the rest would block.
    void SetWriteLimit(size_t maxBytesPerWrite);
    // While stalled, writes accept nothing and waits for writability time out.
    void SetStalled(bool stalled);
    // The next `times` writes that find the device stalled fail with EIO instead of blocking.
    void FailWritesWithDeviceError(int times);
    // The device vanishes now, or once this many more bytes have been accepted.
    void Vanish();
    void VanishAfter(size_t bytes);
    // While false, writes are not recorded (hooks still see each one, and WriteCalls counts
    // them): for transfers too large to hold.
    void KeepWrites(bool keep);
    // SetSerialLine fails (a device that is not a serial line).
    void SetNotSerial(bool notSerial);
    // Drops replies, rules and records (the opener stays installed).
    void Clear();

    // --- Records ---
    std::vector<std::string> Writes() const;     // one entry per write call that moved bytes
    std::string Written() const;                  // all bytes written, in order
    std::vector<std::string> Opens() const;       // names of successful and failed opens
    std::vector<int> SerialLines() const;         // baud of every SetSerialLine call
    int OpenCount() const;                        // devices currently open
    int WriteCalls() const;                       // every write call, also those that moved nothing
    size_t UnreadBytes() const;                   // reply bytes not read yet
    std::vector<size_t> ReadSizes() const;        // bytes handed out by every read that got some
    // Inside a write hook: the name the writing device was opened by ("COM3", "LPT1", ...).
    static std::string WritingDevice();

private:
    class Device;
    struct Link;
    struct Chunk {
        std::string bytes;
        int64_t readyAtMs;
    };
    platform::IoResult DoWrite(const void* data, size_t length);
    platform::IoResult DoRead(void* buffer, size_t size);
    int DoWait(int wanted, int ms);
    bool DoSetSerialLine(int baud);
    void QueueLocked(const std::string& chunk, int64_t readyAtMs);

    mutable std::mutex mutex_;
    std::shared_ptr<Link> link_;
    platform::PortOpener previous_;
    std::deque<Chunk> replies_;
    std::vector<std::pair<std::string, std::vector<std::string>>> rules_;
    std::vector<std::function<void(FakePort&, const std::string&)>> hooks_;
    std::set<std::string> rejected_;
    size_t writeLimit_ = 0;
    bool stalled_ = false;
    int deviceErrors_ = 0;
    bool vanished_ = false;
    bool vanishArmed_ = false;
    size_t vanishAfter_ = 0;
    bool notSerial_ = false;
    bool keepWrites_ = true;
    std::vector<std::string> writes_;
    std::vector<std::string> opens_;
    std::vector<int> serialLines_;
    int openCount_ = 0;
    int writeCalls_ = 0;
    std::vector<size_t> readSizes_;
};

}  // namespace testsupport
