#include "pages/doctor/ThreadSaveToFile.h"

#include "platform/Clock.h"
#include "printer/TCom.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

ThreadSaveToFile::ThreadSaveToFile(bool createSuspended, std::string fileName, strConnPara connection)
    : Connection(std::move(connection)), FileName(std::move(fileName)) {
    Printer.RecordAsCurrent = true;
    if (!createSuspended) Start();
}

ThreadSaveToFile::~ThreadSaveToFile() {
    Terminate();
    WaitFor();
    Printer.ClosePort();
}

void ThreadSaveToFile::Start() {
    if (!thread_.joinable() && !Done_) thread_ = std::thread([this] { Execute(); });
}

void ThreadSaveToFile::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

namespace {

// The capture goes to a temporary file beside the target as it arrives, so memory stays bounded
// however long the printer sends; once it ends the file is renamed over the target, so an old
// file stays whole until the new one is. A target that cannot be written is left alone.
class CaptureFile {
public:
    explicit CaptureFile(const std::string& target) : target_(target) {
        const std::filesystem::path t(target);
        temp_ = t.parent_path() / (".capture-" + std::to_string(reinterpret_cast<uintptr_t>(this) % 1000000) + ".tmp");
        out_.open(temp_, std::ios::binary | std::ios::trunc);
    }
    ~CaptureFile() {
        if (!committed_) {
            out_.close();
            std::error_code ec;
            std::filesystem::remove(temp_, ec);
        }
    }
    void Append(const char* bytes, size_t count) {
        if (out_) out_.write(bytes, static_cast<std::streamsize>(count));
    }
    bool Commit(std::string& error) {
        namespace fs = std::filesystem;
        out_.flush();
        const bool written = static_cast<bool>(out_);
        out_.close();
        if (!written) {
            error = "cannot write " + temp_.string();
            return false;
        }
        std::error_code ec;
        const fs::file_status old = fs::status(target_, ec);
        if (fs::exists(old)) {
            const fs::perms p = old.permissions();
            if ((p & fs::perms::owner_write) == fs::perms::none) {
                error = "write-protected: " + target_;
                return false;
            }
            fs::permissions(temp_, p, ec);
        }
        fs::rename(temp_, target_, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    std::filesystem::path temp_;
    std::ofstream out_;
    bool committed_ = false;
};

}  // namespace

void ThreadSaveToFile::Execute() {
    CaptureFile file(FileName);
    const std::string kind = ToUpperText(Connection.Interface);
    if (kind == "USB") {
        Printer.OpenUsbPort(Connection.UsbPath);
    } else if (kind == "COM") {
        Printer.OpenPortByName(Connection.ComName);
        Printer.SetBaudRate(Connection.BaudRate);
    } else if (kind == "NET") {
        Printer.OpenNetworkPort(Connection.IpAddress, Connection.NetPort);
    }
    // The worker goes on whatever the open gave: a closed port simply reads nothing.
    const int size = kind == "COM" ? 128 : 2048;
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    while (!terminated_) {
        const int count = Printer.ReadRaw(buffer.data(), size);
        if (count > 0) {
            file.Append(buffer.data(), static_cast<size_t>(count));
            received_ += count;
        } else {
            // A read on a closed port, or a socket read, returns at once: keep the loop from
            // spinning. The device keeps what arrives meanwhile.
            platform::SleepMs(10);
        }
        std::memset(buffer.data(), 0, buffer.size());
    }
    Printer.ClosePort();
    saved_ = file.Commit(saveError_);
    Done_ = true;
}
