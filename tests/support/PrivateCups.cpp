/*
 * Runs a private cupsd for tests and drives its command-line tools. Start checks Unavailable and
 * makes the scheduler's folders. Launch then writes both configuration files for a freshly picked
 * loopback port, spawns cupsd in the foreground and polls until the port accepts. A port lost to
 * another process makes cupsd exit, and Start tries up to three launches. While it runs
 * CUPS_SERVER names it, and Stop restores the earlier value; Run appends tool output to the same
 * file LogTail reads, so failures carry the scheduler's messages.
 */
#include "tests/support/PrivateCups.h"
#include "tests/support/PrinterSimulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kCupsReject = "/usr/sbin/cupsreject";

// Binding port 0 lets the kernel choose; getsockname reads the choice back. The port is only free
// at that moment, since the socket is closed before cupsd binds it. Returns 0 when binding or
// reading fails.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

// A successful connect shows the scheduler is listening; the probe connection is closed at once.
bool Accepts(int port) {
    int fd = ConnectLoopback(port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// stdin reads /dev/null, stdout appends to `output` (created 0644) and stderr is duplicated onto
// it, so both streams land in one file. posix_spawn does not search PATH, so args[0] must be a
// full path. Returns -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for a child at most timeoutMs; returns its wait status, or -1 when it did not end
// (it is then killed and reaped).
int WaitChild(pid_t pid, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        // EINTR just polls again; any other error, such as a child already reaped, gives -1
        // without killing.
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

PrivateCups::~PrivateCups() { Stop(); }

std::string PrivateCups::Unavailable() {
    // Root is checked before the tools, so a non-root run reports that even when cups is missing
    // too.
    if (::geteuid() != 0) return "the private CUPS scheduler needs root (cupsd runs its backends as its own user)";
    for (const char* tool : {kCupsd, kLpadmin, kCupsReject})
        if (::access(tool, X_OK) != 0) return std::string(tool) + " is missing (package cups; scripts/install-deps.sh)";
    return {};
}

std::string PrivateCups::Server() const { return "127.0.0.1:" + std::to_string(port_); }

std::string PrivateCups::LogTail() const {
    std::string log = TempDir::Read(dir_.File("log/error_log")) + TempDir::Read(dir_.File("output"));
    // Keeps only the last 3000 bytes: a 5000-byte log yields bytes 2000 to 4999.
    return log.size() > 3000 ? log.substr(log.size() - 3000) : log;
}

bool PrivateCups::WaitForJobLine(const std::string& line, int timeoutMs) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The appended newline makes the text match only where a logged line ends, so a line still
        // being written does not count.
        if (TempDir::Read(dir_.File("log/page_log")).find(line + "\n") != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool PrivateCups::Start(std::string& why) {
    // An already running scheduler is left as it is.
    if (pid_ > 0) return true;
    why = Unavailable();
    if (!why.empty()) return false;
    // The backends run as the scheduler's user and must reach the spool files.
    const std::string root = dir_.Path().string();
    ::chmod(root.c_str(), 0755);
    // The explicit chmod sets 0755 whatever the umask left, so the backends' user can enter these
    // folders.
    for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) {
        std::filesystem::create_directory(dir_.Path() / sub);
        ::chmod(dir_.File(sub).c_str(), 0755);
    }
    // A free port may be taken by someone else before cupsd binds it: then cupsd exits at once
    // and another port is tried.
    for (int attempt = 0;; ++attempt) {
        bool exited = false;
        // Attempts 0, 1 and 2 allow three launches, and only a cupsd that exited by itself is
        // retried. A spawn failure, a missing port or a timeout ends at once.
        if (Launch(why, exited)) break;
        if (!exited || attempt == 2) return false;
    }
    // The previous CUPS_SERVER is saved so that Stop can put it back or unset it.
    const char* old = std::getenv("CUPS_SERVER");
    hadServer_ = old != nullptr;
    oldServer_ = old ? old : "";
    ::setenv("CUPS_SERVER", Server().c_str(), 1);
    return true;
}

bool PrivateCups::Launch(std::string& why, bool& exited) {
    const std::string root = dir_.Path().string();
    port_ = FreeLoopbackPort();
    if (port_ == 0) {
        why = "no free port on 127.0.0.1";
        return false;
    }
    // Every path lies inside the temporary folder, so the system's own CUPS state is never
    // touched; FileDevice No refuses file: device URIs.
    dir_.Write("cups-files.conf",
               "ServerRoot " + root + "\n"
               "RequestRoot " + root + "/spool\n"
               "CacheDir " + root + "/cache\n"
               "StateDir " + root + "/state\n"
               "TempDir " + root + "/tmp\n"
               "ErrorLog " + root + "/log/error_log\n"
               "AccessLog " + root + "/log/access_log\n"
               "PageLog " + root + "/log/page_log\n"
               "Printcap " + root + "/printcap\n"
               "FileDevice No\n");
    // Only loopback, no browsing, no web pages; anyone on loopback may administer it.
    dir_.Write("cupsd.conf",
               "Listen 127.0.0.1:" + std::to_string(port_) + "\n"
               "LogLevel info\n"
               "PageLogFormat %j %{job-name} %{document-format-supplied}\n"
               "Browsing No\n"
               "WebInterface No\n"
               "DefaultAuthType None\n"
               "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
               "<Location /admin>\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    pid_ = Spawn({kCupsd, "-f", "-c", dir_.File("cupsd.conf"), "-s", dir_.File("cups-files.conf")}, dir_.File("output"));
    if (pid_ <= 0) {
        why = "cannot start cupsd";
        pid_ = -1;
        return false;
    }
    // The scheduler gets 15 seconds, and each 50 ms poll also checks whether it died.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Accepts(port_)) {
        int status = 0;
        // A child that already exited is reaped by this waitpid, so no kill is needed for it.
        exited = ::waitpid(pid_, &status, WNOHANG) == pid_;
        if (exited || std::chrono::steady_clock::now() >= end) {
            why = "cupsd did not come up on " + Server() + ":\n" + LogTail();
            if (!exited) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool PrivateCups::Run(const std::vector<std::string>& args, std::string& why) {
    pid_t pid = Spawn(args, dir_.File("output"));
    int status = pid > 0 ? WaitChild(pid, 30000) : -1;
    // Only a normal exit with status 0 counts. A spawn failure, a 30-second timeout (-1) or death
    // by a signal all fail.
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = args[0] + " failed:\n" + LogTail();
    return false;
}

bool PrivateCups::AddRawQueue(const std::string& name, const std::string& deviceUri, std::string& why) {
    // CUPS 2.4 makes a raw queue when no model is given.
    return Run({kLpadmin, "-h", Server(), "-p", name, "-E", "-v", deviceUri}, why);
}

bool PrivateCups::RejectJobs(const std::string& name, std::string& why) {
    return Run({kCupsReject, "-h", Server(), name}, why);
}

void PrivateCups::Stop() {
    // Returns at once when the scheduler never started or was already stopped, so the destructor
    // after an explicit Stop does nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    WaitChild(pid_, 5000);   // kills and reaps it when SIGTERM was not enough
    pid_ = -1;
    if (hadServer_) ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
}

}  // namespace testsupport
