/*
 * Returns the program's path from /proc/self/exe unless a test has set an override under the
 * mutex, and derives the program's folder from that path.
 */
#include "platform/ProgramFile.h"

#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
std::mutex mutex;
std::string overridePath;
}  // namespace

std::string ProgramFilePath() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!overridePath.empty()) return overridePath;
    }
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink does not terminate the text, so the string is built from its count; a failure gives
    // empty, which ProgramFolder turns into "./".
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

void SetProgramFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    overridePath = path;
}

std::string ProgramFolder() {
    std::string path = ProgramFilePath();
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace platform
