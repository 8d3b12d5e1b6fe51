// The spooler kind end to end: a private CUPS scheduler on 127.0.0.1 with raw queues whose
// device is a socket to the printer simulator; the printer link opens a queue by name, sends,
// closes, and the simulator must receive exactly the bytes sent, in order.
#include "platform/Spooler.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/PrivateCups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using testsupport::PrinterSimulator;
using testsupport::PrivateCups;

namespace {

// One scheduler and one simulator for the whole program: starting cupsd takes a while.
class SpoolerEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        skipReason_ = PrivateCups::Unavailable();
        if (!skipReason_.empty()) return;
        sim_ = new PrinterSimulator;
        sim_->ClearRules();   // the spooler cannot pass replies back anyway
        int port = sim_->StartTcp();
        cups_ = new PrivateCups;
        std::string why;
        const std::string uri = "socket://127.0.0.1:" + std::to_string(port);
        if (port == 0) setupError_ = "the simulator cannot listen";
        else if (!cups_->Start(why) || !cups_->AddRawQueue("VorlaSim", uri, why) ||
                 !cups_->AddRawQueue("Alpha", uri, why) || !cups_->AddRawQueue("Closed", uri, why) ||
                 !cups_->RejectJobs("Closed", why))
            setupError_ = why;
    }
    static void TearDownTestSuite() {
        delete cups_;   // stops cupsd
        delete sim_;
        cups_ = nullptr;
        sim_ = nullptr;
    }
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_EQ(setupError_, "");
        sim_->ClearRecord();
    }

    static inline std::string skipReason_;
    static inline std::string setupError_;
    static inline PrivateCups* cups_ = nullptr;
    static inline PrinterSimulator* sim_ = nullptr;
};

// Position of the first difference, so a failure does not print megabytes.
size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? std::string::npos : n;
}

}  // namespace

TEST_F(SpoolerEndToEnd, ListsTheQueuesSorted) {
    EXPECT_EQ(platform::ListSpoolerQueues(), (std::vector<std::string>{"Alpha", "Closed", "VorlaSim"}));
}

// A command line, raw data holding every byte value (NULs included, and more than one of the
// layer's pieces) and a single byte arrive unchanged and in order as one raw job named Vorla.
TEST_F(SpoolerEndToEnd, RawJobReachesThePrinterInOrder) {
    std::string data;
    for (int i = 0; i < 200 * 1024; ++i) data += static_cast<char>((i * 7 + i / 256) & 0xFF);

    VorlaPrinter printer;
    ASSERT_NE(printer.OpenPortByName("VorlaSim"), 0);
    EXPECT_EQ(printer.GetPortType(), "Driver");
    EXPECT_EQ(printer.Port.Kind, 1);
    const uint32_t job = printer.Port.JobId;
    EXPECT_NE(job, 0u);
    EXPECT_NE(printer.SendCommand("\r\n~B\r\n"), 0);
    EXPECT_EQ(printer.SendData(data.data(), static_cast<int>(data.size())), 1);
    EXPECT_NE(printer.SendByte(0x1B), 0);
    EXPECT_EQ(printer.ReadReply(), "");   // a queue passes no reply back
    printer.ClosePort();

    const std::string expected = "\r\n~B\r\n\r\n" + data + "\x1B";
    ASSERT_TRUE(sim_->WaitForBytes(expected.size(), 60000)) << "received " << sim_->ReceivedBytes() << "\n"
                                                            << cups_->LogTail();
    const std::string got = sim_->Received();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(FirstDifference(got, expected), std::string::npos);
    // The job carries the document name and the raw format.
    EXPECT_TRUE(cups_->WaitForJobLine(std::to_string(job) + " Vorla application/vnd.cups-raw", 20000))
        << cups_->LogTail();
}

// Two jobs one after the other arrive as two whole documents in the order they were closed.
TEST_F(SpoolerEndToEnd, SuccessiveJobsKeepTheirOrder) {
    for (const char* text : {"FIRST", "SECOND"}) {
        VorlaPrinter printer;
        ASSERT_NE(printer.OpenPortByName("VorlaSim"), 0);
        EXPECT_NE(printer.SendCommand(text), 0);
        printer.ClosePort();
        ASSERT_TRUE(sim_->WaitForLine(text, 60000)) << cups_->LogTail();
    }
    EXPECT_EQ(sim_->Received(), "FIRST\r\nSECOND\r\n");
}

// A queue that does not exist or refuses jobs fails the open; the connection is still recorded,
// and sends on the failed port report failure without reaching any printer.
TEST_F(SpoolerEndToEnd, UnusableQueuesFailTheOpen) {
    for (const char* queue : {"NoSuchQueue", "Closed", ""}) {
        SCOPED_TRACE(queue);
        VorlaPrinter printer;
        EXPECT_EQ(printer.OpenPortByName(queue), 0);
        EXPECT_EQ(GetLastConnection().Name, queue);
        EXPECT_EQ(printer.SendCommand("LOST"), 0);
        printer.ClosePort();
    }
    // A job that does reach the printer afterwards is the only thing it received.
    VorlaPrinter printer;
    ASSERT_NE(printer.OpenPortByName("VorlaSim"), 0);
    printer.SendCommand("AFTER");
    printer.ClosePort();
    ASSERT_TRUE(sim_->WaitForLine("AFTER", 60000));
    EXPECT_EQ(sim_->Received(), "AFTER\r\n");
}

// A scheduler that goes away while a job is open makes the write fail (not a success that
// loses the data) and the close returns; it does not hang or end the process.
TEST_F(SpoolerEndToEnd, SchedulerGoneFailsTheWrite) {
    PrivateCups own;
    std::string why;
    ASSERT_TRUE(own.Start(why)) << why;
    ASSERT_TRUE(own.AddRawQueue("Doomed", "socket://127.0.0.1:" + std::to_string(sim_->TcpPort()), why)) << why;
    VorlaPrinter printer;
    ASSERT_NE(printer.OpenPortByName("Doomed"), 0);
    own.Stop();
    std::string data(256 * 1024, 'x');
    EXPECT_EQ(printer.SendData(data.data(), static_cast<int>(data.size())), 0);
    printer.ClosePort();
}

// Without a reachable scheduler there are no queues and no job, at once and without an error.
TEST(SpoolerWithoutScheduler, ListsNothingAndOpensNothing) {
    PrinterSimulator nobody;
    int port = nobody.StartTcp();
    nobody.Stop();   // nothing listens on that port any more
    const char* old = std::getenv("CUPS_SERVER");
    const std::string saved = old ? old : "";
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    EXPECT_TRUE(platform::ListSpoolerQueues().empty());
    uint32_t job = 77;
    EXPECT_EQ(platform::OpenSpoolerJob("VorlaSim", "Vorla", job), nullptr);
    EXPECT_EQ(job, 0u);
    VorlaPrinter printer;
    EXPECT_EQ(printer.OpenPortByName("VorlaSim"), 0);
    EXPECT_EQ(printer.SendCommand("~B"), 0);
    if (old) ::setenv("CUPS_SERVER", saved.c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
}
