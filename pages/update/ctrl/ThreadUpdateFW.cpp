/*
 * Sends an in-memory file to one printer per worker thread. The shared base opens the connection,
 * runs the derived Execute on its own thread and turns a refused send into a TransferAbort that
 * ends the thread with Done set. Count and Total are atomics the workers write for the page to
 * poll. Firmware images are checked with a CRC-16 whose slicing tables are built at compile time.
 */
#include "pages/update/ctrl/ThreadUpdateFW.h"

#include "platform/Clock.h"
#include "printer/TCom.h"

#include <algorithm>
#include <array>
#include <string>

namespace {
const char* const kUpdateMainFwCommand = "\r\n~~INTERNALCOMMANDU,UPDATAALLMAINFW\r\n";
constexpr int64_t kFwBlock = 512;
constexpr int64_t kFileBlock = 1024;
constexpr int kFilePauseMs = 10;
// Slice of a pause that a stop request ends.
constexpr int kStopSliceMs = 100;
const TMemoryStream kNoBytes;

// Thrown by a send the printer did not take; ends Execute.
struct TransferAbort {};

// CRC-16/MODBUS tables for sixteen bytes a step ("slicing"). kCrcTables[0] holds the CRC of
// every byte value for the register's low byte: one table step does the eight shifts of the
// bitwise form. kCrcTables[k] is that byte followed by k zero bytes: the byte of a sixteen-byte
// slice that k more bytes follow is looked up in kCrcTables[k], so the sixteen look-ups of a
// slice do not wait for one another.
constexpr size_t kCrcSlice = 16;
using CrcTables = std::array<std::array<uint16_t, 256>, kCrcSlice>;
// Row 0 does the eight bitwise shifts for each byte value; row k extends row k-1 by one zero byte,
// which is one more table step from the register's low byte.
constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < kCrcSlice; ++k)
        for (unsigned i = 0; i < 256; ++i)
            tables[k][i] = static_cast<uint16_t>((tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF]);
    return tables;
}
constexpr CrcTables kCrcTables = MakeCrcTables();
}  // namespace

uint16_t ImageCrc16(std::string_view image) {
    const auto* p = reinterpret_cast<const unsigned char*>(image.data());
    size_t left = image.size();
    uint16_t crc = 0xFFFF;
    // Example: a 40-byte image takes two sixteen-byte slices, then eight single steps in the tail
    // loop. The byte at slice offset k has 15 - k bytes after it, hence table kCrcSlice - 1 - k.
    for (; left >= kCrcSlice; left -= kCrcSlice, p += kCrcSlice) {
        // The register is folded into the slice's first two bytes.
        auto next = static_cast<uint16_t>(kCrcTables[kCrcSlice - 1][(p[0] ^ crc) & 0xFF] ^
                                          kCrcTables[kCrcSlice - 2][p[1] ^ (crc >> 8)]);
        for (size_t k = 2; k < kCrcSlice; ++k) next ^= kCrcTables[kCrcSlice - 1 - k][p[k]];
        crc = next;
    }
    for (; left > 0; --left, ++p) crc = ThreadUpdateFW::UpdateCrc(crc, *p);
    return crc;
}

// ---- shared part ----

ThreadUpdateWorker::ThreadUpdateWorker(const TMemoryStream* const* stream, const strConnPara& connection,
                                       int32_t listIndex)
    : ListIndex(listIndex), Connection(connection), Stream(stream ? *stream : nullptr) {}

ThreadUpdateWorker::~ThreadUpdateWorker() { StopAndWait(); }

void ThreadUpdateWorker::Start() {
    // Only the most derived constructor starts the thread, so Execute runs the final class's body
    // with its members already built.
    thread_ = std::thread([this] {
        try {
            Execute();
        } catch (const TransferAbort&) {
            // A refused send has already closed the port; Count keeps how far the transfer got.
            Done = true;
        } catch (...) {
            // Nothing may leave the thread; the printer's status shows it did not finish.
            Done = true;
        }
    });
}

void ThreadUpdateWorker::StopAndWait() {
    Terminate();
    if (thread_.joinable()) thread_.join();
}

int32_t ThreadUpdateWorker::Percent() const {
    // Total is loaded once, so it cannot turn zero between the test and the division. Example:
    // Count 256 of 1024 gives 25.
    const int64_t total = Total;
    if (total == 0) return 0;
    return static_cast<int32_t>(Count * 100 / total);
}

const TMemoryStream& ThreadUpdateWorker::Bytes() const { return Stream ? *Stream : kNoBytes; }

void ThreadUpdateWorker::PauseUnlessStopped(int ms) const {
    // Sleeps in slices of at most 100 ms, each after a stop check: 250 ms sleeps 100, 100 and 50.
    for (int left = ms; left > 0 && !Terminated(); left -= kStopSliceMs) platform::SleepMs(std::min(left, kStopSliceMs));
}

int ThreadUpdateWorker::OpenPortOn(VorlaPrinter& printer) const {
    printer.RecordAsCurrent = false;
    // A send to a printer that stopped taking bytes gives up when Stop is pressed.
    printer.Port.StopRequest = &terminated_;
    // The interface is matched in upper case; an unknown interface reopens the printer's last
    // port.
    const std::string kind = ToUpperText(Connection.Interface);
    if (kind == "USB") return printer.OpenUsbPort(Connection.UsbPath);
    if (kind == "COM") {
        int result = printer.OpenPortByName(Connection.ComName);
        printer.SetBaudRate(Connection.BaudRate);
        return result;
    }
    if (kind == "LPT") return printer.OpenPortByNumber(static_cast<int8_t>(Connection.LptSelector));
    if (kind == "DRIVER") return printer.OpenPortByName(Connection.DriverName);
    if (kind == "NET") return printer.OpenNetworkPort(Connection.IpAddress, Connection.NetPort);
    return printer.ReopenLastPort();
}

bool ThreadUpdateWorker::StopRequested(VorlaPrinter& printer) {
    if (!Terminated()) return false;
    printer.ClosePort();
    Done = true;
    return true;
}

void ThreadUpdateWorker::SendCommandOn(VorlaPrinter& printer, const std::string& command) {
    // A non-zero result means the printer took the bytes; zero closes the port and throws, and the
    // thread's catch ends the worker.
    if (printer.SendCommand(command) != 0) return;
    printer.ClosePort();
    throw TransferAbort{};
}

void ThreadUpdateWorker::SendDataOn(VorlaPrinter& printer, const char* bytes, int length) {
    // A length of zero or less sends nothing and counts as taken.
    if (length <= 0 || printer.SendData(bytes, length) != 0) return;
    printer.ClosePort();
    throw TransferAbort{};
}

void ThreadUpdateWorker::SendByteOn(VorlaPrinter& printer, uint8_t byte) {
    if (printer.SendByte(byte) != 0) return;
    printer.ClosePort();
    throw TransferAbort{};
}

// ---- printer firmware ----

ThreadUpdateFW::ThreadUpdateFW(const TMemoryStream* const* stream, const strConnPara& connection,
                               int32_t listIndex, std::shared_future<uint16_t> imageCrc)
    : ThreadUpdateWorker(stream, connection, listIndex), imageCrc_(std::move(imageCrc)) {
    Start();
}

// Joins here, before Printer and imageCrc_ are destroyed, since Execute uses both; the base
// destructor then finds nothing to join.
ThreadUpdateFW::~ThreadUpdateFW() { StopAndWait(); }

int ThreadUpdateFW::OpenPort() { return OpenPortOn(Printer); }

uint16_t ThreadUpdateFW::UpdateCrc(uint16_t crc, uint8_t byte) {
    return static_cast<uint16_t>((crc >> 8) ^ kCrcTables[0][(crc ^ byte) & 0xFF]);
}

void ThreadUpdateFW::Execute() {
    Done = false;
    OpenPort();
    const TMemoryStream& image = Bytes();
    const int64_t size = static_cast<int64_t>(image.size());

    SendCommandOn(Printer, kUpdateMainFwCommand);
    for (int i = 0; i < 20; ++i) SendByteOn(Printer, 0x0D);
    const std::string header = "~O\r\nVORLA_FW_MARK_STRING,\r\nD0," + std::to_string(size) + "\r\n";
    for (char c : header) SendDataOn(Printer, &c, 1);
    for (int i = 0; i < 2; ++i) SendDataOn(Printer, "\r", 1);

    Count = 0;
    Total = size;
    // Example: 1300 bytes give full = 1024, so 512 single-byte writes, one 512-byte write, then
    // 276 single-byte writes. Under 512 bytes, full is 0 and every byte goes alone.
    const int64_t full = size - size % kFwBlock;
    while (Count < Total) {
        // A stop ends the loop between writes; the check after the loop closes the port before any
        // CRC byte.
        if (Terminated()) break;
        const int64_t at = Count;
        const char* const from = image.data() + at;
        if (at >= full) {
            SendDataOn(Printer, from, 1);
            Count = at + 1;
        } else if (at == 0) {
            // The first block goes out one byte per write.
            Count = kFwBlock;
            for (int64_t i = 0; i < kFwBlock; ++i) SendDataOn(Printer, from + i, 1);
        } else {
            Count = at + kFwBlock;
            SendDataOn(Printer, from, static_cast<int>(kFwBlock));
        }
    }
    if (StopRequested(Printer)) return;

    // A valid shared future blocks until the run's single computation is ready; otherwise this
    // worker computes the CRC itself.
    const uint16_t crc = imageCrc_.valid() ? imageCrc_.get() : ImageCrc16(image);
    SendByteOn(Printer, static_cast<uint8_t>(crc & 0xFF));
    SendByteOn(Printer, static_cast<uint8_t>(crc >> 8));
    // The low CRC byte goes first, then 128 trailer bytes counting 0 to 127.
    for (int i = 0; i < 128; ++i) SendByteOn(Printer, static_cast<uint8_t>(i));
    Printer.ClosePort();
    Count = Total.load();
    Done = true;
}

// ---- setting and command files ----

ThreadUpdateFile::ThreadUpdateFile(const TMemoryStream* const* stream, const strConnPara& connection,
                                   int32_t listIndex)
    : ThreadUpdateWorker(stream, connection, listIndex) {
    Start();
}

ThreadUpdateFile::~ThreadUpdateFile() { StopAndWait(); }

void ThreadUpdateFile::Execute() {
    Done = false;
    // The printer lives only inside Execute, unlike ThreadUpdateFW's member.
    VorlaPrinter printer;
    OpenPortOn(printer);
    const TMemoryStream& file = Bytes();
    const int64_t size = static_cast<int64_t>(file.size());
    // Example: 2500 bytes give two 1024-byte writes, then 452 single-byte writes, each after its
    // own 10 ms pause, about 4.5 s of pausing.
    const int64_t full = size - size % kFileBlock;
    Count = 0;
    Total = size;
    while (Count < Total) {
        platform::SleepMs(kFilePauseMs);
        if (Terminated()) break;
        const int64_t at = Count;
        if (at >= full) {
            SendByteOn(printer, static_cast<uint8_t>(file[static_cast<size_t>(at)]));
            Count = at + 1;
        } else {
            Count = at + kFileBlock;
            SendDataOn(printer, file.data() + at, static_cast<int>(kFileBlock));
        }
    }
    printer.ClosePort();
    Done = true;
}
