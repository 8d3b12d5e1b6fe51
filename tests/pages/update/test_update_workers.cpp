// The transfer workers against the scripted port: the exact writes each one makes, progress,
// stop requests and a printer that vanishes mid-transfer.
#include "WorkerBytes.h"
#include "tests/support/TestClock.h"
#include "tests/support/WriteGate.h"

#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "pages/update/ctrl/ThreadUpdateLcd.h"
#include "tests/support/FakePort.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

using namespace updatetest;
using testsupport::FakePort;
using testsupport::WaitUntil;

namespace {

strConnPara ComPrinter() { return strConnPara("COM", "COM3", 9600); }

// Hands a worker to write hooks that run on the worker's own thread, possibly before the
// constructor has returned to the test.
class WorkerRef {
public:
    void Set(ThreadUpdateWorker* w) { worker_ = w; }
    ThreadUpdateWorker& Get() {
        while (!worker_) std::this_thread::yield();
        return *worker_;
    }
private:
    std::atomic<ThreadUpdateWorker*> worker_{nullptr};
};

class WorkerTest : public ::testing::Test {
protected:
    testsupport::TestClock clock;
    FakePort port;
    TMemoryStream file;
    const TMemoryStream* stream = &file;
};

}  // namespace

TEST(UpdateCrc, MatchesCrc16Modbus) {
    const struct { std::string bytes; uint16_t crc; } cases[] = {
        {"", 0xFFFF},
        {"123456789", 0x4B37},
        {std::string(1, '\0'), 0x40BF},
        {"\x01\x02", 0xE181},
        {std::string("\x01\x03\x00\x00\x00\x0A", 6), 0xCDC5},   // a read request, sent C5 CD
        {std::string("\x11\x03\x00\x6B\x00\x03", 6), 0x8776},   // sent 76 87
        {std::string(16, '\xFF'), 0x80FE},
        {"The quick brown fox jumps over the lazy dog", 0xA89C},
    };
    for (const auto& c : cases) {
        uint16_t crc = 0xFFFF;
        for (char b : c.bytes) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
        EXPECT_EQ(crc, c.crc) << c.bytes.size() << " bytes";
        EXPECT_EQ(ImageCrc16(c.bytes), c.crc) << c.bytes.size() << " bytes";
        EXPECT_EQ(ThreadUpdateLcdFW::UpdateCrc(0xFFFF, 0x31), ThreadUpdateFW::UpdateCrc(0xFFFF, 0x31));
    }
}

// The CRC of a whole image (computed once per run, several bytes a step) against the bitwise
// form, eight shifts a byte, and the table step byte after byte that the workers used to run
// over the image each on its own: fixed images, random ones of every length up to 2000 bytes
// and large ones, each starting at a random place of its buffer. An image followed by its CRC,
// low byte first, leaves the register at 0, as the printer checks it.
TEST(UpdateCrc, TableDrivenImageCrcEqualsTheBitwiseForm) {
    auto bitwise = [](std::string_view bytes) {
        uint16_t crc = 0xFFFF;
        for (unsigned char b : bytes) {
            crc ^= b;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
        return crc;
    };
    std::string everyByte;
    for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<char>(255 - i));
    std::vector<std::string> images = {"", "123456789", std::string(1, '\0'), everyByte, Pattern(1000),
                                       Pattern(1 << 20) + everyByte};
    std::mt19937 rng(20261213);
    auto randomBytes = [&](size_t size) {
        std::string bytes(size, '\0');
        for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
        return bytes;
    };
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 2000; ++size) sizes.push_back(size);
    for (size_t size : {size_t{4} << 20, (size_t{1} << 20) + 15, size_t{65537}}) sizes.push_back(size);
    const std::string pool = randomBytes((size_t{4} << 20) + 64);
    std::vector<std::string_view> views(images.begin(), images.end());
    for (size_t size : sizes) views.push_back(std::string_view(pool).substr(rng() % 64, size));
    for (std::string_view image : views) {
        const uint16_t expected = bitwise(image);
        EXPECT_EQ(ImageCrc16(image), expected) << image.size() << " bytes";
        uint16_t stepwise = 0xFFFF;
        for (char b : image) stepwise = ThreadUpdateFW::UpdateCrc(stepwise, static_cast<uint8_t>(b));
        EXPECT_EQ(stepwise, expected) << image.size() << " bytes";
        const char sent[] = {static_cast<char>(expected & 0xFF), static_cast<char>(expected >> 8)};
        EXPECT_EQ(ImageCrc16(std::string(image) + std::string(sent, 2)), 0) << image.size() << " bytes";
    }
}

TEST_F(WorkerTest, FirmwareWritesBlocksHeaderCrcAndTrailer) {
    const struct { size_t size; } sizes[] = {{1000}, {1536}, {100}, {0}, {512}};
    for (const auto& s : sizes) {
        port.Clear();
        file = Pattern(s.size);
        uint16_t crc = 0xFFFF;
        for (char b : file) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
        const std::string crc2{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)};
        {
            ThreadUpdateFW worker(&stream, ComPrinter(), 3);
            ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
            EXPECT_EQ(worker.Percent(), s.size ? 100 : 0);
            EXPECT_EQ(worker.ListIndex, 3);
        }
        EXPECT_EQ(port.Writes(), FirmwareWrites(file, crc2)) << s.size << " bytes";
        EXPECT_EQ(port.OpenCount(), 0);
    }
}

TEST_F(WorkerTest, FirmwareCrcOfCheckStringGoesOutLowByteFirst) {
    file = "123456789";
    ThreadUpdateFW worker(&stream, ComPrinter(), 0);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    const auto writes = port.Writes();
    ASSERT_GE(writes.size(), 130u);
    EXPECT_EQ(writes[writes.size() - 130], "\x37");
    EXPECT_EQ(writes[writes.size() - 129], "\x4B");
}

TEST_F(WorkerTest, FirmwareShows51PercentAfterTheFirstBlockOf1000) {
    file = Pattern(1000);
    WorkerRef ref;
    std::mutex m;
    std::vector<int> seen;
    size_t writes = 0;
    port.OnWrite([&](FakePort&, const std::string&) {
        std::lock_guard<std::mutex> lock(m);
        // Header part: 1 command + 20 + 40 header characters + 2; the first tail byte follows
        // the 512 single bytes of the first block.
        if (++writes == 1 + 20 + 40 + 2 + 512 + 1) seen.push_back(ref.Get().Percent());
    });
    ThreadUpdateFW worker(&stream, ComPrinter(), 0);
    ref.Set(&worker);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    EXPECT_EQ(seen, std::vector<int>{51});
}

TEST_F(WorkerTest, FirmwareStopDuringImageSendsNoCrcNorTrailer) {
    file = Pattern(4096);
    WorkerRef ref;
    port.OnWrite([&](FakePort&, const std::string& w) {
        if (w.size() == 512) ref.Get().Terminate();   // the second block
    });
    ThreadUpdateFW worker(&stream, ComPrinter(), 0);
    ref.Set(&worker);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    EXPECT_LT(worker.Percent(), 100);
    const std::string written = port.Written();
    EXPECT_EQ(written.substr(written.size() - 512), file.substr(512, 512));
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(WorkerTest, VanishedPrinterEndsTheTransferBelowFullProgress) {
    file = Pattern(8192);
    port.VanishAfter(3000);
    ThreadUpdateFW worker(&stream, ComPrinter(), 0);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    EXPECT_LT(worker.Percent(), 100);
    EXPECT_EQ(port.Written().find(Trailer128()), std::string::npos);
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(WorkerTest, FileGoesOutIn1024ByteWritesThenByteByByte) {
    const struct { size_t size; size_t wholeBlocks; } cases[] = {{2049, 2}, {1024, 1}, {5, 0}, {0, 0}};
    for (const auto& c : cases) {
        port.Clear();
        file = Pattern(c.size);
        {
            ThreadUpdateFile worker(&stream, ComPrinter(), 0);
            ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
            EXPECT_EQ(worker.Percent(), c.size ? 100 : 0);
        }
        Writes expected;
        for (size_t b = 0; b < c.wholeBlocks; ++b) expected.push_back(file.substr(b * 1024, 1024));
        Singles(expected, file.substr(c.wholeBlocks * 1024));
        EXPECT_EQ(port.Writes(), expected) << c.size << " bytes";
        EXPECT_EQ(port.Opens().size(), 1u);
        EXPECT_EQ(port.OpenCount(), 0);
    }
}

TEST_F(WorkerTest, FileWorkerOpensEachInterfaceItsOwnWay) {
    strConnPara com = ComPrinter();
    com.BaudRate = 19200;
    file = "x";
    ThreadUpdateFile worker(&stream, com, 0);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    EXPECT_EQ(port.Opens().size(), 1u);
    EXPECT_EQ(port.SerialLines().back(), 19200);
    EXPECT_EQ(GetLastConnection().Kind, -1) << "a worker never records itself as the current printer";
}

TEST_F(WorkerTest, LcdFirmwareWritesAndMilestones) {
    file = "LCD_" + Pattern(3000);
    uint16_t crc = 0xFFFF;
    for (char b : file) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
    WorkerRef ref;
    std::mutex m;
    std::vector<int> milestones;
    port.OnWrite([&](FakePort&, const std::string&) {
        std::lock_guard<std::mutex> lock(m);
        const int p = ref.Get().Percent();
        if (milestones.empty() || milestones.back() != p) milestones.push_back(p);
    });
    ThreadUpdateLcdFW worker(&stream, ComPrinter(), 0);
    ref.Set(&worker);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    milestones.push_back(worker.Percent());
    EXPECT_EQ(milestones, (std::vector<int>{10, 20, 30, 35, 40, 45, 80, 90, 100}));
    EXPECT_EQ(port.Writes(), LcdFirmwareWrites(file, {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)}));
}

TEST_F(WorkerTest, LcdFirmwareStoppedAfterTheSecondCommandEndsAt30) {
    file = "LCD_" + Pattern(100);
    WorkerRef ref;
    port.OnWrite([&](FakePort&, const std::string& w) {
        if (w == "~O\r\n\r\n") ref.Get().Terminate();
    });
    ThreadUpdateLcdFW worker(&stream, ComPrinter(), 0);
    ref.Set(&worker);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    EXPECT_EQ(worker.Percent(), 30);
    EXPECT_EQ(port.Writes(), (Writes{"~@MW\r\n\r\n", "~O\r\n\r\n"}));
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(WorkerTest, LcdGraphicRecordsAsTheyGoOut) {
    const std::string big(5000, 'b');
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> records;
        int percentDone;
    } cases[] = {
        {"three records", LcdRecord('1', "aa") + LcdRecord('2', "bbb") + LcdRecord('3', "c"),
         {LcdRecord('1', "aa"), LcdRecord('2', "bbb"), LcdRecord('3', "c")}, 100},
        {"long body in 2048-byte writes", LcdRecord('1', big), {LcdRecord('1', big)}, 100},
        {"empty body at the end", LcdRecord('1', "x") + LcdRecord('2', ""), {LcdRecord('1', "x"), LcdRecord('2', "")}, 100},
        {"bytes before the first record skipped", "junk" + LcdRecord('1', "zz"), {LcdRecord('1', "zz")}, 100},
        {"head cut by the end of the file", LcdRecord('1', "q") + "~LOA12", {LcdRecord('1', "q"), "~LOA12"}, 100},
        {"no record at all", "plain text", {}, 0},
    };
    for (const auto& c : cases) {
        port.Clear();
        file = c.file;
        StartSignalList starts{std::make_shared<StartSignal>()};
        {
            ThreadUpdateLcdGraphic worker(starts, &stream, ComPrinter(), 0);
            ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); })) << c.name;
            EXPECT_EQ(worker.Percent(), c.percentDone) << c.name;
        }
        EXPECT_EQ(port.Writes(), LcdGraphicWrites(c.records)) << c.name;
        EXPECT_EQ(starts[0]->IsSet(), c.file.rfind("~LOA", 0) == 0) << c.name;
    }
}

TEST_F(WorkerTest, LcdGraphicProgressCountsRecords) {
    file = LcdRecord('1', "a") + LcdRecord('2', "b") + LcdRecord('3', "c");
    WorkerRef ref;
    std::mutex m;
    std::vector<int> atRecordEnd;
    port.OnWrite([&](FakePort&, const std::string& w) {
        std::lock_guard<std::mutex> lock(m);
        if (w == "\r\r\r\r") atRecordEnd.push_back(ref.Get().Percent());
    });
    StartSignalList starts{std::make_shared<StartSignal>()};
    ThreadUpdateLcdGraphic worker(starts, &stream, ComPrinter(), 0);
    ref.Set(&worker);
    ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
    EXPECT_EQ(atRecordEnd, (std::vector<int>{0, 33, 66}));
    EXPECT_EQ(worker.Percent(), 100);
}

TEST_F(WorkerTest, LcdGraphicBarrierWaitsForEarlierWorkersAtMostTenSeconds) {
    // Time between the first head and its body: the barrier, then 3 s and 1 s of pauses. Only
    // the worker's own waits move the clock, so the times do not depend on the machine.
    const struct { bool earlierSet; int64_t minMs; int64_t maxMs; } cases[] = {
        {true, 4000, 4100}, {false, 14000, 14200}};
    for (const auto& c : cases) {
        port.Clear();
        file = LcdRecord('1', "body");
        std::mutex m;
        std::vector<int64_t> times;
        port.OnWrite([&](FakePort&, const std::string& w) {
            std::lock_guard<std::mutex> lock(m);
            if (w.size() == 23 || w == "body") times.push_back(platform::NowMs());
        });
        auto earlier = std::make_shared<StartSignal>();
        if (c.earlierSet) earlier->Set();
        StartSignalList starts{earlier, std::make_shared<StartSignal>()};
        ThreadUpdateLcdGraphic worker(starts, &stream, ComPrinter(), 0);
        ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
        ASSERT_EQ(times.size(), 2u);
        EXPECT_GE(times[1] - times[0], c.minMs);
        EXPECT_LE(times[1] - times[0], c.maxMs);
        EXPECT_TRUE(starts[1]->IsSet());
    }
}

// Stop while an LCD graphics worker waits at its barrier (an earlier worker never arrives) or
// pauses after it: the worker ends within a second of the Stop, with the bytes a stop check
// at that point leaves on the wire, not after the rest of the 10 s wait or of the 4 s pauses.
TEST_F(WorkerTest, LcdGraphicStoppedAtItsBarrierEndsWithinASecond) {
    for (const bool earlierArrived : {false, true}) {
        SCOPED_TRACE(earlierArrived ? "in the pauses after the barrier" : "in the barrier's wait");
        port.Clear();
        file = LcdRecord('1', "body");
        WorkerRef ref;
        std::atomic<int64_t> stopAt{0};
        port.OnWrite([&](FakePort&, const std::string& w) {
            if (w.size() != 23) return;
            clock.At(clock.Time() + 1000, [&] {
                stopAt = clock.Time();
                ref.Get().Terminate();
            });
        });
        auto earlier = std::make_shared<StartSignal>();
        if (earlierArrived) earlier->Set();
        ThreadUpdateLcdGraphic worker({earlier, std::make_shared<StartSignal>()}, &stream, ComPrinter(), 0);
        ref.Set(&worker);
        ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
        ASSERT_NE(stopAt.load(), 0);
        EXPECT_LT(clock.NowMs() - stopAt, 1000);
        EXPECT_EQ(port.Writes(), (Writes{"~@MW2\r\n\r\n", "~@MW\r\n\r\n", std::string(9, '\r'), file.substr(0, 23)}));
    }
}

// A worker that ends before its barrier (stopped there, or its printer takes nothing) still
// releases its start signal, so a later worker of the run passes its barrier at once instead
// of waiting out the 10 s.
TEST_F(WorkerTest, LcdGraphicWorkerEndingBeforeItsBarrierReleasesItsSignal) {
    struct Case {
        const char* what;
        bool printerAbsent;
    };
    for (const Case& c : {Case{"stopped before the barrier", false}, Case{"printer takes nothing", true}}) {
        SCOPED_TRACE(c.what);
        port.Clear();
        file = LcdRecord('1', "body");
        auto own = std::make_shared<StartSignal>();
        {
            testsupport::WriteGate gate;
            if (c.printerAbsent)
                port.RejectOpen("COM4");
            else
                port.OnWrite([&](FakePort&, const std::string&) { gate.Wait(); });   // held in its first write
            ThreadUpdateLcdGraphic earlier({own}, &stream, strConnPara("COM", "COM4", 9600), 0);
            if (!c.printerAbsent) {
                earlier.Terminate();
                gate.Open();
            }
            ASSERT_TRUE(WaitUntil([&] { return earlier.Done.load(); }));
            EXPECT_LT(earlier.Percent(), 100);
        }
        EXPECT_TRUE(own->IsSet());

        port.Clear();
        std::mutex m;
        std::vector<int64_t> times;
        port.OnWrite([&](FakePort&, const std::string& w) {
            std::lock_guard<std::mutex> lock(m);
            if (w.size() == 23 || w == "body") times.push_back(platform::NowMs());
        });
        // Only the worker's own waits move the clock, so the times do not depend on the machine.
        ThreadUpdateLcdGraphic later({own, std::make_shared<StartSignal>()}, &stream, ComPrinter(), 1);
        ASSERT_TRUE(WaitUntil([&] { return later.Done.load(); }));
        ASSERT_EQ(times.size(), 2u);
        // 3 s and 1 s of pauses after the barrier; waiting for the ended worker would add 10 s.
        EXPECT_LT(times[1] - times[0], 9000) << "the barrier waited for the ended worker";
    }
}
