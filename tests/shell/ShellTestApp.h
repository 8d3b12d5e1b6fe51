#pragma once
// Shared by the shell's test programs: the one application object (the tool's own, with its
// catcher, pump and asker), a recorder that stands in for message boxes, and a bounded wait
// that keeps the event loop running.
#include "gui/Application.h"
#include "gui/MessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "shell_test";
        static char* argv[] = {name, nullptr};
        app_ = new TApplication(argc, argv, "MorvinUpdate");
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    TApplication* app_ = nullptr;
};

inline ::testing::Environment* const kAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

struct Box {
    TBoxKind kind;
    std::string caption;
    std::string text;
};

// Records every box instead of showing it and gives `answer` to each.
class BoxRecorder {
public:
    explicit BoxRecorder(bool answer = true) {
        SetBoxHook([this, answer](TBoxKind kind, const std::string& caption, const std::string& text) {
            boxes.push_back({kind, caption, text});
            if (onBox) onBox();
            return answer;
        });
    }
    ~BoxRecorder() { SetBoxHook({}); }
    std::vector<Box> boxes;
    std::function<void()> onBox;
};

// Runs the event loop until done() holds or timeoutMs of real time have passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs the event loop for ms of real time.
inline void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }

}  // namespace shelltest
