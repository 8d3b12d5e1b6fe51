#pragma once
// Transfer workers of an update run. Each sends a file that is already in memory to one
// printer over its own connection, on its own thread, and never touches a control: the
// page polls Done, Count and Total. A worker starts running as soon as it is constructed;
// deleting it asks it to stop and waits for its thread to end.
#include "printer/VorlaPrinter.h"
#include "printer/strConnPara.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

// The file of a run: its bytes, read by every worker and changed by none.
using TMemoryStream = std::string;

// CRC-16/MODBUS of a whole image: reflected polynomial 0x8005, register from 0xFFFF, no final
// exclusive or; sixteen bytes a table step, the same value as ThreadUpdateFW::UpdateCrc byte
// after byte.
// The low-order byte goes out first.
uint16_t ImageCrc16(std::string_view image);

// What all four workers share: done flag, list index, progress, connection and file.
class ThreadUpdateWorker {
public:
    virtual ~ThreadUpdateWorker();
    ThreadUpdateWorker(const ThreadUpdateWorker&) = delete;
    ThreadUpdateWorker& operator=(const ThreadUpdateWorker&) = delete;

    // Count x 100 / Total, truncated; 0 while the total is 0. 64-bit arithmetic.
    int32_t Percent() const;
    // The thread class's terminate request: the worker ends at its next stop check.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Asks the worker to stop and waits for its thread to end.
    void StopAndWait();

    std::atomic<bool> Done{false};
    const int32_t ListIndex;
    std::atomic<int64_t> Count{0};
    std::atomic<int64_t> Total{0};
    const strConnPara Connection;
    const TMemoryStream* const Stream;   // not owned

protected:
    // stream: the address of the run's stream pointer; the pointer found there is kept.
    ThreadUpdateWorker(const TMemoryStream* const* stream, const strConnPara& connection, int32_t listIndex);
    // Starts the thread; the most derived constructor calls it as its last step.
    void Start();
    virtual void Execute() = 0;

    // Clears RecordAsCurrent, then opens the printer by the connection's interface.
    int OpenPortOn(VorlaPrinter& printer) const;
    // A stop check: when a stop was asked for, closes the port, sets Done and returns true.
    bool StopRequested(VorlaPrinter& printer);
    // Sends that end the transfer when the printer does not take the bytes (it vanished or
    // never opened): the port is closed, Done is set and the count keeps its value, so the
    // printer's status shows that it did not get the whole file.
    void SendCommandOn(VorlaPrinter& printer, const std::string& command);
    void SendDataOn(VorlaPrinter& printer, const char* bytes, int length);
    void SendByteOn(VorlaPrinter& printer, uint8_t byte);
    // The run's bytes (empty without a stream).
    const TMemoryStream& Bytes() const;
    // A pause that a stop request ends early, so Stop is prompt. Only for pauses that a stop
    // check follows before the next send: the bytes and their pacing stay those the printer
    // expects.
    void PauseUnlessStopped(int ms) const;
    const std::atomic<bool>& StopFlag() const { return terminated_; }

private:
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

// Printer firmware: command, mark header, the image in 512-byte blocks, CRC-16/MODBUS and
// 128 trailer bytes; no pauses and no replies.
class ThreadUpdateFW final : public ThreadUpdateWorker {
public:
    // imageCrc: the image's CRC (ImageCrc16) as the creator works it out once for a run of
    // several workers, while they send the image; the worker waits for it only before its CRC
    // bytes. Without it the worker computes the CRC itself.
    ThreadUpdateFW(const TMemoryStream* const* stream, const strConnPara& connection, int32_t listIndex,
                   std::shared_future<uint16_t> imageCrc = {});
    ~ThreadUpdateFW() override;

    int OpenPort();
    // One CRC-16/MODBUS step (reflected 0x8005, register as the value, low byte sent first).
    static uint16_t UpdateCrc(uint16_t crc, uint8_t byte);

    VorlaPrinter Printer;

protected:
    void Execute() override;

private:
    const std::shared_future<uint16_t> imageCrc_;
};

// A setting file or an object-download command file, byte for byte, 10 ms before every write.
class ThreadUpdateFile final : public ThreadUpdateWorker {
public:
    ThreadUpdateFile(const TMemoryStream* const* stream, const strConnPara& connection, int32_t listIndex);
    ~ThreadUpdateFile() override;

protected:
    void Execute() override;
};
