#pragma once
// Runs a check in a child process with a mount namespace of its own, so the check may mount
// file systems (a tmpfs inside a test folder, a read-only remount) that nobody else sees and
// that go when the child ends. Needs root (or the right to make namespaces); without it the
// result is Unavailable and the test skips.
#include <functional>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

enum class MountCheck { Passed, Failed, Unavailable };

inline MountCheck RunWithPrivateMounts(const std::function<bool()>& check) {
    constexpr int kUnavailable = 77;
    const pid_t child = ::fork();
    if (child < 0) return MountCheck::Unavailable;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kUnavailable);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status)) return MountCheck::Failed;
    if (WEXITSTATUS(status) == kUnavailable) return MountCheck::Unavailable;
    return WEXITSTATUS(status) == 0 ? MountCheck::Passed : MountCheck::Failed;
}

// Mounts an empty tmpfs on folder (inside the child); read-only when readOnly.
inline bool MountTmpfs(const std::string& folder, bool readOnly = false) {
    return ::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=4m") == 0;
}

inline bool RemountReadOnly(const std::string& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace testsupport
