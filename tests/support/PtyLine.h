#pragma once
// A serial line for tests: a fresh pseudo-terminal whose slave appears as a tty in a private
// device folder, which is made the platform's device root while the object lives. The test
// holds the master end: it reads what the host wrote, writes replies, or closes it to pull
// the cable.
#include "platform/Roots.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testsupport {

class PtyLine {
public:
    // ttyName is the slave's name in the device folder: "ttyS0" is COM1, "ttyS2" COM3.
    explicit PtyLine(const std::string& ttyName = "ttyS0") : previousRoot_(platform::DevRoot()) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::ptsname(master_);
        std::filesystem::create_symlink(slave_, dev_.File(ttyName));
        platform::SetDevRoot(dev_.Path().string());
    }
    ~PtyLine() {
        platform::SetDevRoot(previousRoot_);
        CloseMaster();
    }
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool Ok() const { return !slave_.empty(); }
    int Master() const { return master_; }
    const std::string& SlavePath() const { return slave_; }
    const TempDir& DeviceFolder() const { return dev_; }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    TempDir dev_;
    std::string previousRoot_;
    std::string slave_;
    int master_ = -1;
};

}  // namespace testsupport
