#pragma once
// One running instance per tool: an exclusive flock on "<name>.lock" in the user's runtime
// folder ($XDG_RUNTIME_DIR, else a private per-user folder under /tmp). The lock belongs to
// the open file, so it ends with the process whatever way the process ends.
#include <string>

namespace platform {

class InstanceLock {
public:
    enum class Result { Acquired, Taken, Unavailable };

    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Taken: another instance holds the lock. Unavailable: no lock file could be made
    // (the folder is missing or not ours); the caller decides whether to run unguarded.
    Result Acquire();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// The folder for the lock files; created (mode 0700) when it is the per-user fallback.
// Empty when no usable folder exists.
std::string RuntimeFolder();

}  // namespace platform
