#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder we may keep a lock in: a real directory (not a link) owned by us and writable
// by nobody else, so another user cannot plant or remove our lock.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0022) == 0;
}

}  // namespace

std::string RuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/' && IsPrivateFolder(xdg)) return xdg;
    std::string fallback = "/tmp/morvin-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

InstanceLock::InstanceLock(const std::string& name) {
    std::string folder = RuntimeFolder();
    if (!folder.empty()) path_ = folder + "/" + name + ".lock";
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

InstanceLock::Result InstanceLock::Acquire() {
    if (fd_ >= 0) return Result::Acquired;
    if (path_.empty()) return Result::Unavailable;
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? Result::Taken : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

}  // namespace platform
