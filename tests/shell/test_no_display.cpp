// Started where there is no display, a tool says so in one line and ends with an error code
// instead of Qt's abort.
#include "shell/ProgramEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(NoDisplay, OnlyAMissingDisplayStopsTheStart) {
    using Env = std::map<std::string, std::string>;
    const struct {
        const char* what;
        Env env;
        bool stops;
    } cases[] = {
        {"nothing set", {}, true},
        {"all empty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, true},
        {"X display", {{"DISPLAY", ":0"}}, false},
        {"Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {"chosen platform", {{"QT_QPA_PLATFORM", "offscreen"}}, false},
    };
    for (const auto& c : cases) {
        const std::string message = NoDisplayMessage(TTool::Update, [&](const char* name) -> const char* {
            auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(!message.empty(), c.stops) << c.what;
    }
}

TEST(NoDisplay, TheProgramEndsWithOneLineAndExitCodeOne) {
    const char* bin = std::getenv("MORVIN_TEST_BIN");
    if (!bin) GTEST_SKIP() << "MORVIN_TEST_BIN is not set";
    const std::string program = std::string(bin) + "/MorvinUpdate";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDERR_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        char path[] = "PATH=/usr/bin:/bin";
        char* env[] = {path, nullptr};
        execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), env);
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output,
              "MorvinUpdate: no display to show the window on; start it in a desktop session, or set "
              "QT_QPA_PLATFORM=offscreen for a smoke run without a window.\n");
}

}  // namespace
