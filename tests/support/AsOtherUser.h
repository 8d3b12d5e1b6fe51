#pragma once
// Runs a check in a child process as an ordinary user: as root the child first becomes the
// user "nobody" (65534), so permission bits really refuse what they say; as any other user it
// keeps that user. The check's result comes back as the child's exit status.
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

constexpr unsigned kNobody = 65534;

// True when the child ran the check and it returned true.
inline bool RunAsOtherUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
