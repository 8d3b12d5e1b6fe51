#pragma once
// A configuration page whose printer is the scripted fake port (as serial port COM3), on the
// fake clock, with the application's boxes recorded.
#include "ConfigPageFixture.h"

#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

class FakePortPage : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        LastConnectionRecord record;
        record.Kind = 2;
        record.Name = "COM3";
        SetLastConnection(record);
        frame = std::make_unique<TXeConfigFrame>();
    }

    testsupport::TestClock clock;
    testsupport::FakePort port;
    std::unique_ptr<TXeConfigFrame> frame;
    testsupport::BoxRecorder boxes;
};
