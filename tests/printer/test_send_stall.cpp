// A stalled send is asked about after 20 s without movement also when the far end still had
// a little room it never reported as writable (a socket reports room only once a third of its
// buffer is free): that room is taken when the 10 s wait runs out, not counted as progress of
// the pause after it.
#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/PortDevice.h"
#include "printer/TCom.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Takes `first` bytes of the first write, then `unreported` more that a wait never reports as
// room, then nothing: a peer that stopped reading.
class QuietRoom : public platform::PortDevice {
public:
    QuietRoom(long first, long unreported) : first_(first), unreported_(unreported) {}
    platform::IoResult Write(const void*, size_t length) override {
        long take = std::min<long>(static_cast<long>(length), first_ > 0 ? first_ : unreported_);
        if (first_ > 0) first_ = 0;
        else unreported_ -= take;
        if (take == 0) return {platform::IoStatus::WouldBlock, 0, platform::ErrorWouldBlock()};
        return {platform::IoStatus::Done, take, 0};
    }
    platform::IoResult Read(void*, size_t) override { return {platform::IoStatus::WouldBlock, 0, 0}; }
    int Wait(int, int ms) override {
        platform::SleepMs(ms);
        return 0;
    }
    bool SetSerialLine(int) override { return false; }

private:
    long first_;
    long unreported_;
};

struct AskedAt : platform::Asker {
    bool AskYesNo(const std::string&, const std::string&) override {
        at.push_back(platform::NowMs());
        return false;
    }
    std::vector<int64_t> at;
};

TEST(SendStall, TheQuestionComesAfterTwentySecondsWithoutMovement) {
    testsupport::TestClock clock;
    AskedAt asker;
    platform::SetAsker(&asker);
    platform::PortOpener previous = platform::SetPortOpener([](const std::string&) {
        return std::make_unique<QuietRoom>(600, 50);
    });
    TCom com;
    ASSERT_TRUE(com.OpenByName("LPT2"));
    com.FirstWriteSinceOpen = false;   // a later write: it asks
    const std::string block(1000, 'x');
    const int64_t start = clock.NowMs();
    EXPECT_EQ(com.Write(block.data(), static_cast<int>(block.size())), 650);
    ASSERT_EQ(asker.at.size(), 1u);
    EXPECT_EQ(asker.at[0] - start, 20000);
    com.Close();
    platform::SetPortOpener(std::move(previous));
    platform::SetAsker(nullptr);
}

}  // namespace
