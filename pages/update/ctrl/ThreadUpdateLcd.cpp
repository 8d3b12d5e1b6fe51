/*
 * Sends LCD firmware or LCD graphics to one printer per worker thread. The firmware worker steps
 * through fixed commands and pauses, with Count as a percentage. The graphics worker sends the
 * file record by record at each "~LOA" mark. After the first record's head, it meets the run's
 * other graphics workers at a barrier of shared start signals.
 */
#include "pages/update/ctrl/ThreadUpdateLcd.h"

#include "platform/Clock.h"

#include <algorithm>
#include <string>

namespace {
constexpr int64_t kRecordHead = 23;
constexpr int64_t kBodyPiece = 2048;

void Pauses(int times, int ms) {
    for (int i = 0; i < times; ++i) platform::SleepMs(ms);
}

bool RecordAt(const TMemoryStream& file, int64_t pos) {
    // True only where all four mark bytes lie inside the file.
    return pos + 4 <= static_cast<int64_t>(file.size()) && file.compare(static_cast<size_t>(pos), 4, "~LOA") == 0;
}
}  // namespace

// ---- LCD firmware ----

ThreadUpdateLcdFW::ThreadUpdateLcdFW(const TMemoryStream* const* stream, const strConnPara& connection,
                                     int32_t listIndex, std::optional<uint16_t> imageCrc)
    : ThreadUpdateWorker(stream, connection, listIndex), imageCrc_(imageCrc) {
    Start();
}

ThreadUpdateLcdFW::~ThreadUpdateLcdFW() { StopAndWait(); }

void ThreadUpdateLcdFW::Execute() {
    Done = false;
    // Pauses that a stop check follows end at a stop request.
    auto stoppablePauses = [this](int times, int ms) {
        for (int i = 0; i < times; ++i) PauseUnlessStopped(ms);
    };
    VorlaPrinter printer;
    OpenPortOn(printer);
    const TMemoryStream& image = Bytes();
    const int64_t size = static_cast<int64_t>(image.size());

    Count = 0;
    // With Total 100, Count is the percentage itself: 10, 20, 30, 35, 40, 45, 80, 90, then 100.
    Total = 100;
    // Without a given CRC, the image's CRC is computed here, before the first command.
    const uint16_t crc = imageCrc_ ? *imageCrc_ : ImageCrc16(image);

    Count = 10;
    if (StopRequested(printer)) return;
    SendCommandOn(printer, "~@MW\r\n");
    PauseUnlessStopped(1000);
    stoppablePauses(10, 10);
    Count = 20;
    if (StopRequested(printer)) return;
    SendCommandOn(printer, "~O\r\n");
    PauseUnlessStopped(1000);
    stoppablePauses(10, 10);
    Count = 30;
    if (StopRequested(printer)) return;
    SendCommandOn(printer, "~@MW\r\n");
    PauseUnlessStopped(1000);
    stoppablePauses(10, 10);
    Count = 35;
    if (StopRequested(printer)) return;
    for (int i = 0; i < 20; ++i) SendByteOn(printer, 0x0D);
    PauseUnlessStopped(300);
    Count = 40;
    if (StopRequested(printer)) return;

    // The two closing carriage returns belong to the byte-by-byte header here, unlike the printer
    // firmware header.
    const std::string header = "~O\r\nVORLA_FW_MARK_STRING,\r\nD0," + std::to_string(size) + "\r\n\r\r";
    for (char c : header) SendDataOn(printer, &c, 1);
    Count = 45;
    stoppablePauses(10, 10);
    if (StopRequested(printer)) return;

    // The whole image goes out in one write, and no stop check comes between it and the two CRC
    // bytes.
    if (size > 0) SendDataOn(printer, image.data(), static_cast<int>(size));
    platform::SleepMs(100);
    SendByteOn(printer, static_cast<uint8_t>(crc & 0xFF));
    SendByteOn(printer, static_cast<uint8_t>(crc >> 8));
    Count = 80;
    stoppablePauses(10, 10);
    if (StopRequested(printer)) return;

    for (int i = 0; i < 128; ++i) SendByteOn(printer, static_cast<uint8_t>(i));
    stoppablePauses(10, 10);
    Count = 90;
    if (StopRequested(printer)) return;

    // After ~Z the pauses are not shortened by a stop; Count reaches 100 only once the port is
    // closed.
    SendCommandOn(printer, "~Z\r\n");
    platform::SleepMs(500);
    Pauses(10, 10);
    printer.ClosePort();
    Count = Total.load();
    Done = true;
}

// ---- LCD graphics ----

ThreadUpdateLcdGraphic::ThreadUpdateLcdGraphic(const StartSignalList& startSignals,
                                               const TMemoryStream* const* stream,
                                               const strConnPara& connection, int32_t listIndex)
    : ThreadUpdateWorker(stream, connection, listIndex), StartSignals(startSignals) {
    Start();
}

ThreadUpdateLcdGraphic::~ThreadUpdateLcdGraphic() { StopAndWait(); }

void ThreadUpdateLcdGraphic::Execute() {
    // A transfer that ends early (a stop before the barrier, a printer that does not take the
    // bytes) still releases its own start signal, so the workers that wait for it at their
    // barrier do not wait out their 10 s.
    struct ReleaseOwnSignalIfEndedEarly {
        const StartSignalList& signals;
        bool finished = false;
        ~ReleaseOwnSignalIfEndedEarly() {
            if (!finished && !signals.empty() && signals.back()) signals.back()->Set();
        }
    } release{StartSignals};
    Done = false;
    // Pauses that a stop check follows end at a stop request.
    auto stoppablePauses = [this](int times, int ms) {
        for (int i = 0; i < times; ++i) PauseUnlessStopped(ms);
    };
    VorlaPrinter printer;
    OpenPortOn(printer);
    Count = 0;
    // Total becomes the number of records; a file without any keeps 0, so Percent shows 0
    // throughout.
    Total = 0;
    const TMemoryStream& file = Bytes();
    const int64_t size = static_cast<int64_t>(file.size());

    SendCommandOn(printer, "~@MW2\r\n");
    SendCommandOn(printer, "~@MW\r\n");
    stoppablePauses(10, 10);

    int64_t records = 0;
    for (int64_t pos = 0; pos + 4 <= size; ++pos)
        if (RecordAt(file, pos)) ++records;
    if (records > 0) Total = records;
    if (StopRequested(printer)) return;

    const std::string framing(9, '\r');
    std::string body;
    int64_t pos = 0;
    while (pos < size - 1) {
        if (!RecordAt(file, pos)) {
            ++pos;
            continue;
        }
        const int64_t recordStart = pos;
        // Each record goes out as nine carriage returns, a head of up to 23 bytes from the mark,
        // the body in pieces of 2048, then four carriage returns.
        SendDataOn(printer, framing.data(), static_cast<int>(framing.size()));
        // A head cut short by the end of the file goes out as far as the file reaches.
        const int64_t head = std::min(kRecordHead, size - pos);
        SendDataOn(printer, file.data() + pos, static_cast<int>(head));

        // Only a record at offset 0 runs the barrier; a file with bytes before its first mark
        // never waits.
        if (recordStart == 0) {
            if (StopRequested(printer)) return;
            // The worker's own signal is last in the list and is set first, so its own entry is
            // met and later workers waiting on it can pass.
            if (!StartSignals.empty() && StartSignals.back()) StartSignals.back()->Set();
            // Whatever ends the wait (all signals set, 10 s or a stop), the stop check and the 3 s
            // and 1 s pauses follow.
            WaitForAllSignals(StartSignals, kBarrierTimeoutMs, &StopFlag());
            if (StopRequested(printer)) return;
            stoppablePauses(10, 300);
            if (StopRequested(printer)) return;
            stoppablePauses(10, 100);
            if (StopRequested(printer)) return;
        }

        pos += head;
        body.clear();
        while (pos < size) {
            if (StopRequested(printer)) return;
            // The body runs up to the next mark or the end of the file, with a stop check before
            // each byte.
            if (RecordAt(file, pos)) break;
            body.push_back(file[static_cast<size_t>(pos)]);
            ++pos;
        }
        // Example: a 4977-byte body goes out as 2048, 2048 and 881 bytes.
        for (size_t offset = 0; offset < body.size(); offset += kBodyPiece) {
            if (StopRequested(printer)) return;
            const size_t piece = std::min<size_t>(kBodyPiece, body.size() - offset);
            SendDataOn(printer, body.data() + offset, static_cast<int>(piece));
        }
        SendDataOn(printer, "\r\r\r\r", 4);
        PauseUnlessStopped(10);
        Count = Count + 1;
        if (StopRequested(printer)) return;
    }

    platform::SleepMs(500);
    platform::SleepMs(1000);
    SendCommandOn(printer, "~Z\r\n");
    platform::SleepMs(3000);
    SendCommandOn(printer, "~Z\r\n");
    printer.ClosePort();
    Count = Total.load();
    // This is set only after all sends, so any earlier return or throw makes the guard set this
    // worker's signal.
    release.finished = true;
    Done = true;
}
