#pragma once
// The Qt application object of a GUI test program. There is one per program; it is made on
// first use (or before the first test, see TestApplicationBeforeTests) and destroyed when the
// test run ends, before main() returns: Qt's own global objects (the input-device list that
// key events fill, among others) are torn down at exit and must outlive it, which a
// function-local static QApplication does not guarantee.
//
// A plain QApplication serves tests of widgets and pages; a program that tests the tool's own
// application object (its central catcher, event pump and asker) names that class:
//     testsupport::TestApplication<TApplication>("shell_test", "MorvinUpdate");
// The arguments after the program name go to the class's constructor after argc and argv.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

namespace detail {

inline std::unique_ptr<QApplication>& TestApplicationSlot() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// Owns the end of the application object; made once per program. `make` (if set) makes the
// object before the first test.
class TestApplicationEnvironment : public ::testing::Environment {
public:
    explicit TestApplicationEnvironment(std::function<void()> make) : make_(std::move(make)) {}
    void SetUp() override {
        if (make_) make_();
    }
    void TearDown() override { TestApplicationSlot().reset(); }

private:
    std::function<void()> make_;
};

inline bool& TestApplicationEnvironmentAdded() {
    static bool added = false;
    return added;
}

inline void AddTestApplicationEnvironment(std::function<void()> make) {
    if (TestApplicationEnvironmentAdded()) return;
    TestApplicationEnvironmentAdded() = true;
    // GoogleTest owns the environment and runs its TearDown at the end of the run, also for
    // one added while the tests run.
    ::testing::AddGlobalTestEnvironment(new TestApplicationEnvironment(std::move(make)));
}

}  // namespace detail

// The program's application object, made on the first call. Every later call must ask for
// the same class; the arguments of later calls are not used.
template <class App = QApplication, class... Args>
App& TestApplication(const char* programName, Args&&... args) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    std::unique_ptr<QApplication>& app = detail::TestApplicationSlot();
    if (!app) {
        app = std::make_unique<App>(argc, argv, std::forward<Args>(args)...);
        detail::AddTestApplicationEnvironment(nullptr);
    }
    App* typed = dynamic_cast<App*>(app.get());
    if (!typed) {
        ADD_FAILURE() << "the test program already made an application object of another class";
        std::abort();
    }
    return *typed;
}

// Makes the application object before the first test of the program runs, for programs whose
// fixtures make widgets without asking for it. Meant for an inline variable in a header:
//     inline const bool kApp = testsupport::TestApplicationBeforeTests<TApplication>("shell_test", "MorvinUpdate");
template <class App = QApplication, class... Args>
bool TestApplicationBeforeTests(const char* programName, Args... args) {
    detail::AddTestApplicationEnvironment([programName, args...] { TestApplication<App>(programName, args...); });
    return true;
}

}  // namespace testsupport
