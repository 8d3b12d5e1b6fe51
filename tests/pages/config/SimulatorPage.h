#pragma once
// A configuration page whose printer is the printer simulator: over a real pseudo-terminal
// (as serial port COM33, through a fixture device folder) or over TCP on 127.0.0.1. The page's
// waits and the simulator's replies run on one test clock, so the page's short read time-outs
// find each answer in place however busy the machine is.
#include "ConfigPageFixture.h"

#include "platform/Roots.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SimulatorLink.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using testsupport::Link;
using testsupport::LinkName;

class SimulatorPage : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        char pattern[] = "/tmp/config_e2e_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        devRoot_ = pattern;
        previousDevRoot_ = platform::DevRoot();
        platform::SetDevRoot(devRoot_);
        frame = std::make_unique<TXeConfigFrame>();
    }

    void TearDown() override {
        sim.reset();
        platform::SetDevRoot(previousDevRoot_);
        std::filesystem::remove_all(devRoot_);
    }

    // Makes the simulator the current printer, as a serial port or a network printer.
    // A fresh simulator with its default replies for each connection.
    void Connect(Link link) {
        sim = std::make_unique<testsupport::PrinterSimulator>();
        clock.Connect(*sim);
        ASSERT_TRUE(testsupport::MakeSimulatorCurrent(*sim, link, devRoot_));
    }

    testsupport::TestClock clock;
    std::unique_ptr<testsupport::PrinterSimulator> sim;
    std::unique_ptr<TXeConfigFrame> frame;
    testsupport::BoxRecorder boxes;

private:
    std::string devRoot_;
    std::string previousDevRoot_;
};
