// How the file worker reaches each kind of printer: a USB printer by its text through the
// device tree, a parallel port by its selector, and a printer queue of the spooler by its
// name (against a private scheduler whose queue sends to the printer simulator).
#include "tests/support/TestClock.h"

#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/Wait.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QueueToSimulator.h"
#include "tests/support/SysfsFixture.h"

#include <gtest/gtest.h>


using testsupport::FakePort;
using testsupport::WaitUntil;

namespace {

strConnPara Lpt(uint8_t selector) {
    strConnPara p("LPT", "", 0);
    p.LptSelector = selector;
    return p;
}

}  // namespace

TEST(FileWorkerOpens, UsbAndParallelPrintersGetTheWholeFileOnTheirOwnDevice) {
    testsupport::SysfsFixture sysfs;
    sysfs.AddUsbPrinter({0, "7a2c", "0001", "ABC123", "Vorla VR-310", "1-1"});
    sysfs.AddUsbPrinter({1, "7a2c", "0001", "DEF456", "Vorla VR-340", "1-2"});
    testsupport::TestClock clock;
    FakePort port;
    // Lists the USB printers as the workers see them; with fewer than two, the empty string fails
    // the check below.
    const std::string usbPath = [] {
        VorlaPrinter lister;
        const std::vector<std::string> paths = lister.GetUsbPrinterList();
        return paths.size() < 2 ? std::string() : paths[1];
    }();
    ASSERT_EQ(usbPath, "Vorla VR-340#DEF456");
    // A null opened means the device name is not fixed, so the check looks for the printer's
    // serial instead.
    const struct { const char* name; strConnPara connection; const char* opened; } cases[] = {
        {"USB", strConnPara("USB", usbPath, 0), nullptr},
        {"LPT1", Lpt(0), "LPT1"},
        {"LPT2", Lpt(5), "LPT2"},
    };
    const TMemoryStream file(1500, 'u');
    const TMemoryStream* stream = &file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the port per case keeps each case's opens and writes apart.
        port.Clear();
        {
            ThreadUpdateFile worker(&stream, c.connection, 0);
            ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
            EXPECT_EQ(worker.Percent(), 100);
        }
        const std::vector<std::string> opens = port.Opens();
        ASSERT_EQ(opens.size(), 1u);
        if (c.opened) EXPECT_EQ(opens[0], c.opened);
        else EXPECT_NE(opens[0].find("DEF456"), std::string::npos) << "the second USB printer's device: " << opens[0];
        EXPECT_EQ(port.Written(), file);
        EXPECT_EQ(port.OpenCount(), 0);
    }
}

TEST(FileWorkerOpens, PrinterQueueGetsTheWholeFileAsOneJob) {
    // Skips with the reason as the message when no private scheduler can run on this machine.
    const std::string unavailable = testsupport::PrivateCups::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    testsupport::QueueToSimulator queue;
    std::string why;
    ASSERT_TRUE(queue.Start("VorlaQueue", why)) << why;

    std::string file;
    // Because 7 is odd, i * 7 & 0xFF takes all 256 byte values within the first 256 steps (0, 7,
    // 14, …), zero included, so the job must pass every byte value unchanged.
    for (int i = 0; i < 2500; ++i) file += static_cast<char>(i * 7 & 0xFF);
    const TMemoryStream bytes(file.begin(), file.end());
    const TMemoryStream* stream = &bytes;
    testsupport::TestClock clock;
    {
        ThreadUpdateFile worker(&stream, strConnPara("DRIVER", "VorlaQueue", 0), 0);
        ASSERT_TRUE(WaitUntil([&] { return worker.Done.load(); }));
        EXPECT_EQ(worker.Percent(), 100);
    }
    // The queue delivers after the worker is done, so the test waits for the bytes and prints the
    // scheduler's log tail on failure.
    ASSERT_TRUE(queue.sim.WaitForBytes(file.size(), 60000)) << queue.sim.ReceivedBytes() << " bytes\n"
                                                             << queue.cups.LogTail();
    EXPECT_EQ(queue.sim.Received(), file);
}
