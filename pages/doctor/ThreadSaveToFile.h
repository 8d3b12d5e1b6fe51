#pragma once
// The dump-capture worker: opens its own connection to the printer and writes everything the
// printer sends to a file as it arrives, until it is asked to stop. It touches only
// its own fields, its own printer object and (through that object's open) the record of the
// current printer; the page talks to it only through the stop request and the done flag.
#include "printer/VorlaPrinter.h"
#include "printer/strConnPara.h"

#include <atomic>
#include <string>
#include <thread>

class ThreadSaveToFile {
public:
    // Starts at once unless createSuspended; then Start() runs it.
    ThreadSaveToFile(bool createSuspended, std::string fileName, strConnPara connection);
    // Requests the stop and waits for the worker, which still writes its file.
    ~ThreadSaveToFile();
    ThreadSaveToFile(const ThreadSaveToFile&) = delete;
    ThreadSaveToFile& operator=(const ThreadSaveToFile&) = delete;

    void Start();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Blocks until the worker has ended (at most the rest of one read plus the file write).
    void WaitFor();
    bool Done() const { return Done_; }
    // After the worker ended: whether the file was written, and why not.
    bool Saved() const { return saved_; }
    const std::string& SaveError() const { return saveError_; }
    // Bytes collected so far.
    long long Received() const { return received_; }

    // Fields, in order.
    strConnPara Connection;
    VorlaPrinter Printer;
    std::string FileName;

private:
    void Execute();

    std::atomic<bool> Done_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> saved_{false};
    std::atomic<long long> received_{0};
    std::string saveError_;
    std::thread thread_;
};
