#include "pages/doctor/ThreadSaveToFile.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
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

namespace {

// The message for a capture that did not reach its file; kept holds what was captured, all of
// it or (cut) what was written before a write failed.
std::string CaptureFailure(const std::string& target, const std::string& reason, const std::string& kept, bool cut) {
    std::string text = "Cannot write \"" + platform::FileNameInText(target) + "\": " + reason + ".";
    if (!kept.empty())
        text += std::string(" What was captured") + (cut ? " until then" : "") + " is kept in \"" +
                platform::FileNameInText(kept) + "\".";
    return text;
}

}  // namespace

bool ThreadSaveToFile::OpenFile() {
    opened_ = true;
    std::string reason;
    if (file_.Begin(FileName, platform::FileAccess::KeepOrDefault, &reason)) return true;
    saveError_ = CaptureFailure(FileName, reason, "", false);
    return false;
}

void ThreadSaveToFile::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void ThreadSaveToFile::Execute() {
    // The capture goes to a file as it arrives, so memory stays bounded however long the
    // printer sends: a new file beside the target, which replaces it only once the capture
    // ends, so an old file stays whole until the new one is; where the folder takes no new
    // file, a file of the user's own, copied over the target at the end. When the end fails,
    // what was captured stays in a file of the user's that the message names.
    if (!opened_) OpenFile();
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
    bool cut = false;   // a write failed: the file holds what came before
    while (!terminated_) {
        const int count = Printer.ReadRaw(buffer.data(), size);
        if (count > 0) {
            cut = !file_.Append(buffer.data(), static_cast<size_t>(count)) || cut;
            received_ += count;
        } else {
            // A read on a closed port, or a socket read, returns at once: keep the loop from
            // spinning. The device keeps what arrives meanwhile.
            platform::SleepMs(10);
        }
        std::memset(buffer.data(), 0, buffer.size());
    }
    Printer.ClosePort();
    std::string reason;
    saved_ = file_.Commit(&reason);
    if (!saved_) saveError_ = CaptureFailure(FileName, reason, file_.Kept(), cut);
    Done_ = true;
}
