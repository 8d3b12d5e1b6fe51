// The guard every page exchange runs under: controls off at the start, port closed and
// controls on again on every way out, and no second exchange on top of a running one.
#include "gui/ExchangeGuard.h"

#include "printer/ConversionError.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

namespace {

class ExchangeGuardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(printer.OpenPortByName("COM3"), 0); }

    std::function<void(bool)> Recorder() {
        return [this](bool on) { switches.push_back(on); };
    }

    testsupport::TestClock clock;
    testsupport::FakePort port;
    VorlaPrinter printer;
    bool busy = false;
    std::vector<bool> switches;
};

TEST_F(ExchangeGuardTest, SwitchesControlsOffAndOnAndClosesThePort) {
    {
        ExchangeGuard guard(busy, printer, Recorder());
        ASSERT_TRUE(guard.Acquired());
        EXPECT_TRUE(busy);
        EXPECT_TRUE(InsideExchange());
        EXPECT_EQ(switches, std::vector<bool>{false});
    }
    EXPECT_EQ(switches, (std::vector<bool>{false, true}));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(InsideExchange());
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(ExchangeGuardTest, ConversionErrorStillRestoresEverything) {
    try {
        ExchangeGuard guard(busy, printer, Recorder());
        StrToInt("\r\n");
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError&) {
    }
    EXPECT_EQ(switches, (std::vector<bool>{false, true}));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(InsideExchange());
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(ExchangeGuardTest, SecondExchangeOnTopOfTheFirstDoesNothing) {
    ExchangeGuard first(busy, printer, Recorder());
    {
        ExchangeGuard second(busy, printer, Recorder());
        EXPECT_FALSE(second.Acquired());
    }
    // The refused guard neither switched the controls on nor closed the first one's port.
    EXPECT_EQ(switches, std::vector<bool>{false});
    EXPECT_TRUE(busy);
    EXPECT_EQ(port.OpenCount(), 1);
}

TEST_F(ExchangeGuardTest, WorksWithoutControls) {
    {
        ExchangeGuard guard(busy, printer, nullptr);
        EXPECT_TRUE(guard.Acquired());
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(port.OpenCount(), 0);
}

}  // namespace
