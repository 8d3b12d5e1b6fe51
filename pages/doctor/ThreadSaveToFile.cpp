#include "pages/doctor/ThreadSaveToFile.h"

#include "platform/Clock.h"
#include "platform/FileSave.h"
#include "printer/TCom.h"

#include <cstring>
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

void ThreadSaveToFile::Execute() {
    // The capture goes to a new file beside the target as it arrives, so memory stays bounded
    // however long the printer sends; that file replaces the target only once the capture ends,
    // so an old file stays whole until the new one is. Only in a folder that takes no new file
    // is the capture held in memory and written over the target in place at the end. A target
    // that cannot take it is reported at the end.
    platform::FileSaveStream file;
    file.Begin(FileName, platform::FileAccess::KeepOrDefault);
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
    saved_ = file.Commit(&saveError_);
    Done_ = true;
}
