#pragma once
// A private CUPS scheduler for end-to-end tests: "cupsd -f" with its own configuration in a
// temporary folder, listening only on 127.0.0.1:<free port>, and CUPS_SERVER pointing at it
// while it runs. Needs root (cupsd drops to its own user for backends) and the cups package.
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/TempDir.h"

namespace testsupport {

class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Why a private scheduler cannot run here (not root, cupsd or lpadmin missing); empty when
    // it can. Tests skip on this and fail on any later error.
    static std::string Unavailable();

    // Starts the scheduler and waits (bounded) until it accepts connections; sets CUPS_SERVER.
    // On failure `why` holds the reason and the end of the scheduler's log.
    bool Start(std::string& why);
    // Adds an enabled raw queue (no model) sending to deviceUri, e.g. socket://127.0.0.1:9100.
    bool AddRawQueue(const std::string& name, const std::string& deviceUri, std::string& why);
    // Makes the queue refuse new jobs.
    bool RejectJobs(const std::string& name, std::string& why);
    // Stops the scheduler (SIGTERM, then SIGKILL after a bounded wait) and restores CUPS_SERVER.
    void Stop();

    // Waits (bounded) until a finished job is logged as "<job id> <job name> <document format>".
    bool WaitForJobLine(const std::string& line, int timeoutMs) const;

    std::string Server() const;   // "127.0.0.1:<port>"
    std::string LogTail() const;

private:
    bool Launch(std::string& why, bool& exited);
    bool Run(const std::vector<std::string>& args, std::string& why);
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool hadServer_ = false;
    std::string oldServer_;
};

}  // namespace testsupport
