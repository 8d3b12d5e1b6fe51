// The diagnostics page's half-second pause before reading a network printer's reply (and its
// absence on a serial line and for the custom buttons), the capture worker's read sizes per
// port kind, and the capture refused on a printer queue of the spooler.
#include "DoctorPage.h"

#include "pages/doctor/ThreadSaveToFile.h"
#include "platform/Roots.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QueueToSimulator.h"
#include "tests/support/SimulatorLink.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using testsupport::Link;
using testsupport::PrinterSimulator;
using testsupport::TempDir;
using testsupport::WaitUntil;


}  // namespace

// The pause is ten rounds of 50 ms taken after the send and before the reply is read; the
// reply read itself takes only short pauses. The printer is the simulator, over TCP on
// 127.0.0.1 as a network printer or over a pseudo-terminal as serial port COM33.
TEST(DoctorNetworkPause, OnlySendToANetworkPrinterPausesBeforeReading) {
    DoctorTestApp();
    GlobalData.Emulation = "Auto";
    const struct { const char* name; Link link; bool custom; int pauses; } cases[] = {
        {"Send, network", Link::Tcp, false, 10},
        {"Send, serial", Link::Pty, false, 0},
        {"custom button, network", Link::Tcp, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dev;
        const std::string previousDevRoot = platform::DevRoot();
        platform::SetDevRoot(dev.Path().string());
        PrinterSimulator sim;
        ASSERT_TRUE(testsupport::MakeSimulatorCurrent(sim, c.link, dev.Path().string()));
        sim.OnLine("~X6", testsupport::Reply::Text("Mileage: 12 km\r\n"));
        testsupport::TestClock clock;   // records every pause asked for, in order
        clock.Connect(sim);
        auto frame = std::make_unique<TXeDoctorFrame>();
        frame->CustomCommands = std::vector<std::string>(14, "~X6");

        clock.ClearWaits();
        if (c.custom) {
            frame->Btn_Customize[0]->click();
        } else {
            frame->Memo_Cmd->setPlainText("~X6");
            frame->Btn_SendClick();
        }
        const std::vector<int> sleeps = clock.Sleeps();
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 50), c.pauses);
        if (c.pauses) {
            ASSERT_GE(sleeps.size(), 10u);
            EXPECT_EQ(std::vector<int>(sleeps.begin(), sleeps.begin() + 10), std::vector<int>(10, 50))
                << "the pause comes before the reply is read";
        }
        const std::vector<std::string> log = MemoLines(frame->Memo_Reply);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "Mileage: 12 km");
        frame.reset();
        sim.Stop();
        platform::SetDevRoot(previousDevRoot);
    }
}

// Serial captures read at most 128 bytes at a time, the other ports up to 2048.
TEST(CaptureReads, SerialReadsTake128BytesUsbReads2048) {
    testsupport::SysfsFixture sysfs;
    sysfs.AddUsbPrinter({0, "7a2c", "0001", "ABC123", "Vorla VR-310", "1-1"});
    testsupport::FakePort port;
    TempDir dir;
    const struct { const char* name; strConnPara connection; size_t largest; } cases[] = {
        {"COM", strConnPara("COM", "COM3", 9600), 128},
        {"USB", strConnPara("USB", "Vorla VR-310#ABC123", 0), 2048},
    };
    const std::string dump(3000, 'd');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        port.Reply(dump);
        {
            ThreadSaveToFile worker(false, dir.File("reads.bin"), c.connection);
            ASSERT_TRUE(WaitUntil([&] { return worker.Received() == static_cast<long long>(dump.size()); }));
            worker.Terminate();
            worker.WaitFor();
        }
        const std::vector<size_t> reads = port.ReadSizes();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(*std::max_element(reads.begin(), reads.end()), c.largest);
        EXPECT_EQ(TempDir::Read(dir.File("reads.bin")), dump);
    }
}

// A printer queue of the spooler opens, but the page cannot capture from it.
TEST(CaptureOnAQueue, PrinterQueueIsNotSupported) {
    const std::string unavailable = testsupport::PrivateCups::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    testsupport::QueueToSimulator queue;
    std::string why;
    ASSERT_TRUE(queue.Start("VorlaQueue", why)) << why;

    DoctorTestApp();
    LastConnectionRecord record;
    record.Kind = 2;
    record.Name = "VorlaQueue";
    SetLastConnection(record);
    TempDir dir;
    testsupport::BoxRecorder boxes;
    DialogAnswer dialog(dir.File("queue.bin"));
    TXeDoctorFrame frame;
    frame.Btn_DumpToFileClick();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Not Support"});
    EXPECT_FALSE(frame.IsCapturing());
    EXPECT_EQ(frame.CaptureThread, nullptr);
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(TXeDoctorFrame::UnitPrinter().GetPortType(), "Driver");
    EXPECT_EQ(TXeDoctorFrame::UnitPrinter().Port.Spool, nullptr) << "the queue's job is closed";
    EXPECT_EQ(frame.Btn_DumpToFile->text(), "Debug");
    EXPECT_TRUE(frame.Btn_Cutter->isEnabled());
}
