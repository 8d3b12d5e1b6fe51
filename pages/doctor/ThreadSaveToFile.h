#pragma once
// The dump-capture worker: opens its own connection to the printer and writes everything the
// printer sends to a file as it arrives, until it is asked to stop. It touches only
// its own fields, its own printer object and (through that object's open) the record of the
// current printer; the page talks to it only through the file check before the start, the stop
// request and the done flag.
#include "platform/FileSave.h"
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
    // Checks the target and makes the file the capture goes to: the page calls it before it
    // switches the printer into its dump and starts the worker; a worker started without it
    // calls it itself. False, with the message in SaveError, when the target cannot take it.
    bool OpenFile();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Blocks until the worker has ended (at most the rest of one read plus the file write).
    void WaitFor();
    bool Done() const { return Done_; }
    // After the worker ended: whether the file was written, else the message for the user
    // (in the GUI code page): the file, why, and where what was captured is kept.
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
    platform::FileSaveStream file_;
    bool opened_ = false;
    std::string saveError_;
    std::thread thread_;
};
