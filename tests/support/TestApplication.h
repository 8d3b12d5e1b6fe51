#pragma once
// The Qt application object of a GUI test program. It is made on first use and destroyed
// when the test run ends, before main() returns: Qt's own global objects (the input-device
// list that key events fill, among others) are torn down at exit and must outlive it, which
// a function-local static QApplication does not guarantee.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

inline QApplication& TestApplication(const char* programName) {
    class Environment : public ::testing::Environment {
    public:
        explicit Environment(std::unique_ptr<QApplication>& app) : app_(app) {}
        void TearDown() override { app_.reset(); }
    private:
        std::unique_ptr<QApplication>& app_;
    };
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    static std::unique_ptr<QApplication> app;
    if (!app) {
        app = std::make_unique<QApplication>(argc, argv);
        // GoogleTest owns the environment and runs its TearDown at the end of the run.
        ::testing::AddGlobalTestEnvironment(new Environment(app));
    }
    return *app;
}

}  // namespace testsupport
