/*
 * Implements the scripted port: the constructor installs an opener that records every name it is
 * asked for and hands out Device objects sharing a Link with this FakePort. Each Device forwards
 * its calls to DoWrite, DoRead, DoWait and DoSetSerialLine, which work on the shared state under
 * mutex_; once the FakePort is destroyed, the Link's owner is null and devices report the device
 * as gone. Replies are a queue of chunks, each with a ready time on the platform clock; reads hand
 * out only the front chunk, and only once its time has come. Writes pass through stall, error,
 * limit and vanish checks, get recorded, queue the replies of matching rules and finally run the
 * hooks.
 */
#include "tests/support/FakePort.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {
// The name of the device whose write runs on this thread (empty outside a write).
thread_local std::string t_writingDevice;
}  // namespace

// Devices may outlive their FakePort (a long-lived connection left open); the link lets them
// find out and fail like a vanished device instead of touching freed memory.
struct FakePort::Link {
    // Guards owner. Device's destructor takes this mutex before the owner's mutex_, so a FakePort
    // cannot be torn down in the middle of a decrement.
    std::mutex mutex;
    FakePort* owner = nullptr;
};

class FakePort::Device : public platform::PortDevice {
public:
    Device(std::shared_ptr<Link> link, std::string name) : link_(std::move(link)), name_(std::move(name)) {}
    // Holding the link mutex here makes ~FakePort wait until the decrement is done; after the
    // owner is gone, there is no count left to keep.
    ~Device() override {
        std::lock_guard<std::mutex> l(link_->mutex);
        if (link_->owner) {
            std::lock_guard<std::mutex> m(link_->owner->mutex_);
            --link_->owner->openCount_;
        }
    }
    platform::IoResult Write(const void* data, size_t length) override {
        FakePort* owner = Owner();
        if (!owner) return Gone();
        // Set on this thread for the duration of DoWrite, so write hooks (which run inside it) can
        // ask WritingDevice which name is writing.
        t_writingDevice = name_;
        platform::IoResult r = owner->DoWrite(data, length);
        t_writingDevice.clear();
        return r;
    }
    platform::IoResult Read(void* buffer, size_t size) override {
        FakePort* owner = Owner();
        if (!owner) return Gone();
        return owner->DoRead(buffer, size);
    }
    int Wait(int wanted, int ms) override {
        FakePort* owner = Owner();
        if (!owner) return platform::WaitHangup;
        return owner->DoWait(wanted, ms);
    }
    bool SetSerialLine(int baud) override {
        FakePort* owner = Owner();
        return owner && owner->DoSetSerialLine(baud);
    }

private:
    // Reads the owner under the link mutex; it is null once the FakePort has been destroyed.
    FakePort* Owner() {
        std::lock_guard<std::mutex> l(link_->mutex);
        return link_->owner;
    }
    static platform::IoResult Gone() { return {platform::IoStatus::Gone, 0, platform::ErrorDeviceGone()}; }
    std::shared_ptr<Link> link_;
    std::string name_;
};

FakePort::FakePort() : link_(std::make_shared<Link>()) {
    link_->owner = this;
    std::shared_ptr<Link> link = link_;
    // Failed opens are recorded too. A rejected name, or a device that has vanished, opens as
    // nothing and is not counted in openCount_.
    previous_ = platform::SetPortOpener([this, link](const std::string& name)
                                            -> std::unique_ptr<platform::PortDevice> {
        std::lock_guard<std::mutex> m(mutex_);
        opens_.push_back(name);
        if (rejected_.count(name) || vanished_) return nullptr;
        ++openCount_;
        return std::make_unique<Device>(link, name);
    });
}

FakePort::~FakePort() {
    // The opener is restored first, so no new Device can appear; nulling owner then makes the
    // devices still open answer Gone.
    platform::SetPortOpener(std::move(previous_));
    std::lock_guard<std::mutex> l(link_->mutex);
    link_->owner = nullptr;
}

void FakePort::QueueLocked(const std::string& chunk, int64_t readyAtMs) {
    replies_.push_back({chunk, readyAtMs});
}

void FakePort::Reply(const std::string& chunk, int delayMs) {
    std::lock_guard<std::mutex> m(mutex_);
    int64_t base = platform::NowMs();
    // Delays chain from the last queued chunk. For example, at now=1000 with an empty queue,
    // Reply("a") is ready at 1000, Reply("b",1500) at 2500 and Reply("c",100) at 2600.
    if (!replies_.empty()) base = std::max(base, replies_.back().readyAtMs);
    QueueLocked(chunk, base + delayMs);
}

void FakePort::ReplyTo(const std::string& trigger, const std::vector<std::string>& chunks) {
    std::lock_guard<std::mutex> m(mutex_);
    rules_.emplace_back(trigger, chunks);
}

void FakePort::OnWrite(std::function<void(FakePort&, const std::string&)> hook) {
    std::lock_guard<std::mutex> m(mutex_);
    hooks_.push_back(std::move(hook));
}

void FakePort::RejectOpen(const std::string& name) {
    std::lock_guard<std::mutex> m(mutex_);
    rejected_.insert(name);
}

void FakePort::SetWriteLimit(size_t maxBytesPerWrite) {
    std::lock_guard<std::mutex> m(mutex_);
    writeLimit_ = maxBytesPerWrite;
}

void FakePort::SetStalled(bool stalled) {
    std::lock_guard<std::mutex> m(mutex_);
    stalled_ = stalled;
}

void FakePort::FailWritesWithDeviceError(int times) {
    std::lock_guard<std::mutex> m(mutex_);
    deviceErrors_ = times;
}

void FakePort::Vanish() {
    std::lock_guard<std::mutex> m(mutex_);
    vanished_ = true;
}

void FakePort::VanishAfter(size_t bytes) {
    std::lock_guard<std::mutex> m(mutex_);
    vanishArmed_ = true;
    vanishAfter_ = bytes;
}

void FakePort::SetNotSerial(bool notSerial) {
    std::lock_guard<std::mutex> m(mutex_);
    notSerial_ = notSerial;
}

void FakePort::Clear() {
    std::lock_guard<std::mutex> m(mutex_);
    replies_.clear();
    rules_.clear();
    hooks_.clear();
    rejected_.clear();
    writeLimit_ = 0;
    stalled_ = false;
    deviceErrors_ = 0;
    vanished_ = false;
    vanishArmed_ = false;
    notSerial_ = false;
    keepWrites_ = true;
    writes_.clear();
    opens_.clear();
    serialLines_.clear();
    writeCalls_ = 0;
    readSizes_.clear();
}

platform::IoResult FakePort::DoWrite(const void* data, size_t length) {
    std::string written;
    std::vector<std::function<void(FakePort&, const std::string&)>> hooks;
    {
        std::lock_guard<std::mutex> m(mutex_);
        ++writeCalls_;
        // Vanished wins over stalled. A stalled write consumes one pending device error if any are
        // left, otherwise it would block; writeCalls_ counts all of these.
        if (vanished_) return {platform::IoStatus::Gone, 0, platform::ErrorDeviceGone()};
        if (stalled_) {
            if (deviceErrors_ > 0) {
                --deviceErrors_;
                return {platform::IoStatus::DeviceError, 0, platform::ErrorDeviceIo()};
            }
            return {platform::IoStatus::WouldBlock, 0, platform::ErrorWouldBlock()};
        }
        size_t n = length;
        if (writeLimit_ > 0) n = std::min(n, writeLimit_);
        // Example: after VanishAfter(5), an 8-byte write accepts 5 bytes and returns Done, but
        // marks the device vanished, so the next call gets Gone. After VanishAfter(0), the first
        // write accepts nothing and returns Gone.
        if (vanishArmed_) {
            n = std::min(n, vanishAfter_);
            vanishAfter_ -= n;
            if (vanishAfter_ == 0) {
                vanishArmed_ = false;
                vanished_ = true;
                if (n == 0) return {platform::IoStatus::Gone, 0, platform::ErrorDeviceGone()};
            }
        }
        // Also covers a zero-length write.
        if (n == 0) return {platform::IoStatus::WouldBlock, 0, platform::ErrorWouldBlock()};
        written.assign(static_cast<const char*>(data), n);
        if (keepWrites_) writes_.push_back(written);
        int64_t now = platform::NowMs();
        // Triggers are matched within this write's bytes only, so a trigger split across two
        // writes does not match. Queued chunks are read in order, so they wait behind any earlier
        // chunk that is not yet ready.
        for (const auto& [trigger, chunks] : rules_)
            if (written.find(trigger) != std::string::npos)
                for (const auto& c : chunks) QueueLocked(c, now);
        // Hooks are copied and run after the lock is released, so a hook may call Reply or other
        // locking methods without deadlocking.
        hooks = hooks_;
    }
    for (auto& h : hooks) h(*this, written);
    return {platform::IoStatus::Done, static_cast<long>(written.size()), 0};
}

platform::IoResult FakePort::DoRead(void* buffer, size_t size) {
    std::lock_guard<std::mutex> m(mutex_);
    if (vanished_) return {platform::IoStatus::Gone, 0, platform::ErrorDeviceIo()};
    // Only the front chunk is looked at, so a later chunk that is already due still waits for the
    // chunk before it.
    if (replies_.empty() || replies_.front().readyAtMs > platform::NowMs() || size == 0)
        return {platform::IoStatus::WouldBlock, 0, platform::ErrorWouldBlock()};
    Chunk& c = replies_.front();
    // A smaller buffer takes the front of the chunk: with "abcdef" and size 4 it returns "abcd",
    // and "ef" stays at the front.
    size_t n = std::min(size, c.bytes.size());
    std::memcpy(buffer, c.bytes.data(), n);
    c.bytes.erase(0, n);
    if (c.bytes.empty()) replies_.pop_front();
    readSizes_.push_back(n);
    return {platform::IoStatus::Done, static_cast<long>(n), 0};
}

int FakePort::DoWait(int wanted, int ms) {
    int64_t readyAt = -1;
    {
        std::lock_guard<std::mutex> m(mutex_);
        if (vanished_) return platform::WaitHangup;
        if (wanted & platform::WaitWritable) {
            // A stalled device that still has device errors pending reports writable, so the next
            // write can fail with EIO instead of timing out.
            if (!stalled_ || deviceErrors_ > 0) return platform::WaitWritable;
        } else if (!replies_.empty()) {
            readyAt = replies_.front().readyAtMs;
        }
    }
    int64_t now = platform::NowMs();
    if (readyAt >= 0 && readyAt <= now) return platform::WaitReadable;
    // Example: at now=1000 with the front chunk ready at 1300, ms=500 sleeps 300 and returns
    // readable, while ms=200 sleeps the full 200 and returns 0. The sleeps use the platform clock,
    // so a test clock spends no real time.
    if (readyAt >= 0 && readyAt - now <= ms) {
        platform::SleepMs(static_cast<int>(readyAt - now));
        return platform::WaitReadable;
    }
    platform::SleepMs(ms);
    return 0;
}

void FakePort::KeepWrites(bool keep) {
    std::lock_guard<std::mutex> m(mutex_);
    keepWrites_ = keep;
}

bool FakePort::DoSetSerialLine(int baud) {
    std::lock_guard<std::mutex> m(mutex_);
    serialLines_.push_back(baud);
    return !notSerial_;
}

std::vector<std::string> FakePort::Writes() const {
    std::lock_guard<std::mutex> m(mutex_);
    return writes_;
}

std::string FakePort::Written() const {
    std::lock_guard<std::mutex> m(mutex_);
    std::string all;
    for (const auto& w : writes_) all += w;
    return all;
}

// Thread-local, so this is empty when read on any thread other than the one doing the write.
std::string FakePort::WritingDevice() { return t_writingDevice; }

std::vector<size_t> FakePort::ReadSizes() const {
    std::lock_guard<std::mutex> m(mutex_);
    return readSizes_;
}

std::vector<std::string> FakePort::Opens() const {
    std::lock_guard<std::mutex> m(mutex_);
    return opens_;
}

std::vector<int> FakePort::SerialLines() const {
    std::lock_guard<std::mutex> m(mutex_);
    return serialLines_;
}

int FakePort::OpenCount() const {
    std::lock_guard<std::mutex> m(mutex_);
    return openCount_;
}

int FakePort::WriteCalls() const {
    std::lock_guard<std::mutex> m(mutex_);
    return writeCalls_;
}

size_t FakePort::UnreadBytes() const {
    std::lock_guard<std::mutex> m(mutex_);
    size_t n = 0;
    for (const auto& c : replies_) n += c.bytes.size();
    return n;
}

}  // namespace testsupport
