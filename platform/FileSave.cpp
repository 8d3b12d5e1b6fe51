#include "platform/FileSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

mode_t DefaultMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool SaveFileReplacing(const std::string& path, const std::string& bytes, FileAccess access,
                       std::string* error) {
    auto fail = [&](const char* what, int err) {
        if (error) *error = std::string(what) + ": " + std::strerror(err);
        return false;
    };
    mode_t mode;
    struct stat old {};
    if (access == FileAccess::OwnerOnly) mode = 0600;
    else if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    else mode = DefaultMode();

    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());   // created 0600, so no one else reads it meanwhile
    if (fd < 0) return fail("create", errno);
    std::string tempName(name.data());
    auto abandon = [&](const char* what) {
        int err = errno;
        ::close(fd);
        ::unlink(tempName.c_str());
        return fail(what, err);
    };
    if (!WriteAll(fd, bytes)) return abandon("write");
    if (::fchmod(fd, mode) != 0) return abandon("chmod");
    if (::fsync(fd) != 0) return abandon("sync");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tempName.c_str());
        return fail("close", err);
    }
    if (::rename(tempName.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tempName.c_str());
        return fail("rename", err);
    }
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace platform
