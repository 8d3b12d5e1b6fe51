// Started where there is no display, or where the display named cannot be used, a tool says
// so in one or two lines and ends with exit status 1 instead of Qt's abort.
#include "shell/ProgramEntry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Env = std::map<std::string, std::string>;

TEST(NoDisplay, OnlyAMissingDisplayStopsTheStart) {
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

// An X display number that nothing serves on this machine: no socket (named or abstract), no
// lock file, no TCP port.
std::string UnservedDisplay() {
    auto holds = [](const char* file, const std::string& text) {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str().find(text) != std::string::npos;
    };
    for (int n = 87; n < 400; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        char port[8];
        std::snprintf(port, sizeof port, ":%04X", 6000 + n);
        if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
            holds("/proc/net/unix", socket + "\n") || holds("/proc/net/tcp", port) || holds("/proc/net/tcp6", port))
            continue;
        return ":" + std::to_string(n);
    }
    return {};
}

struct Ended {
    std::string output;   // standard output and error together
    int status = 0;       // as waitpid gives it
};

// Runs a program with only these environment variables.
Ended RunProgram(const std::string& program, const Env& env) {
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {"pipe failed", -1};
    const pid_t child = fork();
    if (child < 0) return {"fork failed", -1};
    if (child == 0) {
        dup2(out[1], STDERR_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execve(program.c_str(), std::vector<char*>{const_cast<char*>(program.c_str()), nullptr}.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    Ended ended;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) ended.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (waitpid(child, &ended.status, 0) != child) ended.status = -1;
    return ended;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class NoDisplayProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("MORVIN_TEST_BIN");
        if (!bin) GTEST_SKIP() << "MORVIN_TEST_BIN is not set";
        bin_ = bin;
    }
    // The base environment of every start: a private runtime folder (no Wayland socket in
    // it, and a single-instance lock of the test's own).
    Env Base() const { return {{"PATH", "/usr/bin:/bin"}, {"HOME", home_.Path().string()},
                               {"XDG_RUNTIME_DIR", runtime_.Path().string()}}; }

    std::string bin_;
    testsupport::TempDir home_;
    testsupport::TempDir runtime_;
};

const char* const kPrograms[] = {"MorvinUpdate", "MorvinConfig", "MorvinLoader", "MorvinDoctor"};

TEST_F(NoDisplayProgram, EndsWithOneLineAndExitCodeOne) {
    for (const char* program : kPrograms) {
        const Ended ended = RunProgram(bin_ + "/" + program, {{"PATH", "/usr/bin:/bin"}});
        ASSERT_TRUE(WIFEXITED(ended.status)) << program << " ended by signal " << WTERMSIG(ended.status);
        EXPECT_EQ(WEXITSTATUS(ended.status), 1) << program;
        EXPECT_EQ(ended.output, std::string(program) +
                                    ": no display to show the window on; start it in a desktop session, or set "
                                    "QT_QPA_PLATFORM=offscreen for a smoke run without a window.\n");
    }
}

// A display that is named but that nobody serves: the X server, the Wayland compositor, or
// the platform that QT_QPA_PLATFORM forces cannot be reached.
TEST_F(NoDisplayProgram, AnUnreachableDisplayEndsWithALineAndExitCodeOne) {
    const std::string display = UnservedDisplay();
    ASSERT_FALSE(display.empty());
    const std::string wayland = "morvin-nobody";   // no such socket in the private runtime folder
    const struct {
        const char* what;
        Env env;
        std::string named;   // as the line names it
    } cases[] = {
        {"X server", {{"DISPLAY", display}}, "DISPLAY=" + display},
        {"Wayland compositor", {{"WAYLAND_DISPLAY", wayland}, {"XDG_SESSION_TYPE", "wayland"}},
         "WAYLAND_DISPLAY=" + wayland},
        {"both", {{"DISPLAY", display}, {"WAYLAND_DISPLAY", wayland}},
         "DISPLAY=" + display + " WAYLAND_DISPLAY=" + wayland},
        {"X forced, no display", {{"QT_QPA_PLATFORM", "xcb"}}, "QT_QPA_PLATFORM=xcb"},
        {"X forced, display unserved", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}},
         "QT_QPA_PLATFORM=xcb DISPLAY=" + display},
        {"no such platform", {{"QT_QPA_PLATFORM", "nosuchplatform"}}, "QT_QPA_PLATFORM=nosuchplatform"},
    };
    for (const auto& c : cases) {
        for (const char* program : kPrograms) {
            SCOPED_TRACE(std::string(c.what) + ", " + program);
            Env env = Base();
            env.insert(c.env.begin(), c.env.end());
            const Ended ended = RunProgram(bin_ + "/" + program, env);
            ASSERT_TRUE(WIFEXITED(ended.status)) << "ended by signal " << WTERMSIG(ended.status) << ":\n"
                                                 << ended.output;
            EXPECT_EQ(WEXITSTATUS(ended.status), 1);
            const std::vector<std::string> lines = Lines(ended.output);
            ASSERT_GE(lines.size(), 1u);
            EXPECT_LE(lines.size(), 2u) << ended.output;
            EXPECT_EQ(lines[0], std::string(program) + ": cannot show the window on the display named by " + c.named +
                                    "; start it in a desktop session, or set QT_QPA_PLATFORM=offscreen for a smoke "
                                    "run without a window.");
        }
    }
}

// The guard stays out of the way of a start that works.
TEST_F(NoDisplayProgram, OffscreenStillStarts) {
    for (const char* program : kPrograms) {
        Env env = Base();
        env["QT_QPA_PLATFORM"] = "offscreen";
        env["MORVIN_QUIT_WHEN_SHOWN"] = "1";
        const Ended ended = RunProgram(bin_ + "/" + program, env);
        ASSERT_TRUE(WIFEXITED(ended.status)) << program << " ended by signal " << WTERMSIG(ended.status);
        EXPECT_EQ(WEXITSTATUS(ended.status), 0) << program << ":\n" << ended.output;
    }
}

}  // namespace
