// The dump capture: the page's start and stop exchanges and the capture worker, on the real
// clock, against the printer simulator over TCP on 127.0.0.1 and the scripted fake port.
#include "DoctorPage.h"

#include "pages/doctor/ThreadSaveToFile.h"
#include "tests/support/GuiCodePageScope.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <QPushButton>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using testsupport::PrinterSimulator;
using testsupport::TempDir;
using testsupport::WaitUntil;

void MakeNetworkCurrent(int port) {
    LastConnectionRecord record;
    record.Kind = 3;
    record.IpAddress = "127.0.0.1";
    record.NetPort = port;
    SetLastConnection(record);
}

// Makes the system speak a language for the test (its error texts among it), generating the
// locale into a folder of the test's own when it is not installed; puts the one before back.
// Made() is false when the locale cannot be made; the process then keeps the one before.
class SystemLocaleScope {
public:
    explicit SystemLocaleScope(const std::string& name) : before_(std::setlocale(LC_ALL, nullptr)) {
        made_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        if (made_) return;
        static TempDir made;
        const std::string language = name.substr(0, name.find('.'));
        const std::string command = "localedef -i " + language + " -f UTF-8 " + made.File(name) + " >/dev/null 2>&1";
        if (!std::filesystem::exists(made.File(name)) && std::system(command.c_str()) != 0) return;
        ::setenv("LOCPATH", made.Path().c_str(), 1);
        made_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    }
    ~SystemLocaleScope() { std::setlocale(LC_ALL, before_.c_str()); }
    bool Made() const { return made_; }

private:
    std::string before_;
    bool made_ = false;
};

// The page on the real clock: the worker thread shares the clock with the page.
class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        frame = NewPage();
        previousDumpPort_ = TXeDoctorFrame::DumpNetPort;
    }
    void TearDown() override {
        frame.reset();   // joins a capture thread still running
        systemLocale.reset();
        TXeDoctorFrame::DumpNetPort = previousDumpPort_;
    }

    bool OnlyDebugEnabled() const {
        std::vector<QWidget*> controls = {frame->Btn_Send,    frame->Btn_SendFile,      frame->Btn_Clear,
                                          frame->Btn_CmdClear, frame->Btn_Dump,          frame->Btn_CmdMode,
                                          frame->Memo_Cmd,    frame->Btn_PrinterStatus, frame->Btn_Cutter,
                                          frame->Btn_AutoCal, frame->Btn_CommTest,      frame->Btn_IgnoreBAS};
        controls.insert(controls.end(), frame->Btn_Customize.begin(), frame->Btn_Customize.end());
        for (QWidget* w : controls)
            if (w->isEnabled()) return false;
        return frame->Btn_DumpToFile->isEnabled();
    }

    TempDir dir;
    testsupport::FakePort port;
    std::unique_ptr<TXeDoctorFrame> frame;
    testsupport::BoxRecorder boxes;
    // The process's locale is changed only while no capture thread runs.
    std::optional<SystemLocaleScope> systemLocale;

private:
    int previousDumpPort_ = 4900;
};

TEST_F(Capture, NetworkPrinterDumpsOnItsDumpPortUntilStopped) {
    EXPECT_EQ(TXeDoctorFrame::DumpNetPort, 4900);
    PrinterSimulator command;
    PrinterSimulator dump;
    const int commandPort = command.StartTcp();
    const int dumpPort = dump.StartTcp();
    ASSERT_NE(commandPort, 0);
    ASSERT_NE(dumpPort, 0);
    TXeDoctorFrame::DumpNetPort = dumpPort;
    MakeNetworkCurrent(commandPort);
    DialogAnswer dialog(dir.File("capture.bin"));

    frame->Btn_DumpToFileClick();
    ASSERT_TRUE(frame->IsCapturing());
    EXPECT_EQ(frame->Btn_DumpToFile->text(), "Exit debug");
    EXPECT_TRUE(OnlyDebugEnabled());
    ASSERT_TRUE(command.WaitForBytes(11));
    EXPECT_EQ(command.Received(), std::string("\r\n~S,DUMP4\r"));
    ASSERT_TRUE(dump.WaitForConnections(1));
    // The worker's open made the dump port the current printer's.
    EXPECT_TRUE(WaitUntil([&] { return GetLastConnection().NetPort == dumpPort; }));

    const std::string bytes = std::string("line 1\r\n") + std::string("\0\x01\xff", 3) + std::string(5000, 'd');
    dump.Send(bytes.substr(0, 8));
    dump.Send(bytes.substr(8));
    ASSERT_TRUE(WaitUntil([&] { return frame->CaptureThread->Received() == static_cast<long long>(bytes.size()); }));

    frame->Btn_DumpToFileClick();
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_EQ(frame->CaptureThread, nullptr);
    EXPECT_EQ(TempDir::Read(dir.File("capture.bin")), bytes);
    // The stop goes back to the page's own command port and switches the dump off.
    ASSERT_TRUE(command.WaitForLine("~S,DUMP0"));
    const auto record = command.Record();
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record.front().connection, 1);
    EXPECT_EQ(record.back().connection, 2);
    EXPECT_EQ(command.Received(), std::string("\r\n~S,DUMP4\r") + "~S,DUMP0\r\n\r\n");
    EXPECT_EQ(GetLastConnection().NetPort, commandPort);
    EXPECT_EQ(frame->Btn_DumpToFile->text(), "Debug");
    EXPECT_TRUE(frame->Btn_Cutter->isEnabled());
    EXPECT_TRUE(frame->Btn_DumpToFile->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Capture, SerialPrinterDumpsOnItsOwnPortAtItsBaudRate) {
    MakeSerialCurrent(19200);
    DialogAnswer dialog(dir.File("serial.bin"));
    frame->Btn_DumpToFileClick();
    ASSERT_TRUE(frame->IsCapturing());
    EXPECT_EQ(port.Writes(), (Lines{"\r\n~S,DUMP2\r"}));
    ASSERT_TRUE(WaitUntil([&] { return port.Opens().size() == 2 && port.OpenCount() == 1; }));
    EXPECT_EQ(port.Opens(), (Lines{kSerialName, kSerialName}));
    EXPECT_EQ(port.SerialLines().back(), 19200);

    const std::string bytes(300, 's');
    port.Reply(bytes);
    ASSERT_TRUE(WaitUntil([&] { return frame->CaptureThread->Received() == 300; }));
    frame->Btn_DumpToFileClick();
    EXPECT_EQ(TempDir::Read(dir.File("serial.bin")), bytes);
    EXPECT_EQ(port.Writes().back(), "~S,DUMP0\r\n\r\n");
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(Capture, StoppingACaptureThatReceivedNothingWritesAnEmptyFile) {
    MakeSerialCurrent();
    DialogAnswer dialog(dir.File("empty.bin"));
    frame->Btn_DumpToFileClick();
    frame->Btn_DumpToFileClick();
    ASSERT_TRUE(std::filesystem::exists(dir.File("empty.bin")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("empty.bin")), 0u);
}

TEST_F(Capture, StartsThatEndIdle) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string chosen;
        Lines boxes;
        int dialogs;
    };
    const Case cases[] = {
        {"cancelled", [] { MakeSerialCurrent(); }, "", {}, 1},
        {"parallel port", [] { MakeParallelCurrent(); }, "x.bin", {"Not Support"}, 0},
        {"cannot open", [this] { MakeSerialCurrent(); port.RejectOpen(kSerialName); }, "x.bin", {"open port fail"}, 0},
    };
    for (const Case& c : cases) {
        port.Clear();
        boxes.boxes.clear();
        c.arrange();
        DialogAnswer dialog(c.chosen.empty() ? "" : dir.File(c.chosen));
        frame->Btn_DumpToFileClick();
        EXPECT_FALSE(frame->IsCapturing()) << c.name;
        EXPECT_EQ(frame->Btn_DumpToFile->text(), "Debug") << c.name;
        EXPECT_EQ(boxes.Texts(), c.boxes) << c.name;
        EXPECT_EQ(dialog.shown, c.dialogs) << c.name;
        EXPECT_TRUE(port.Writes().empty()) << c.name;
        EXPECT_EQ(port.OpenCount(), 0) << c.name;
        EXPECT_TRUE(frame->Btn_Cutter->isEnabled()) << c.name;
    }
}

// A target that cannot take the capture (a missing folder, a FIFO, a device, a socket, a folder)
// is refused when it is picked: a message names it and says why, the printer is not switched into
// its dump, the port is closed and the page stays idle; the target is left as it was.
TEST_F(Capture, TargetThatCannotBeWrittenIsRefusedWhenPicked) {
    const std::string fifo = dir.File("dump.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder.bin"));
    const std::string socket = dir.File("dump.sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string notRegular = "it is not a regular file";
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("no/such/folder/dump.bin"), std::strerror(ENOENT)},
        {fifo, notRegular},
        {"/dev/null", notRegular},
        {socket, notRegular},
        {dir.File("folder.bin"), std::strerror(EISDIR)},
    };
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target);
        boxes.boxes.clear();
        port.Clear();
        MakeSerialCurrent();
        DialogAnswer dialog(target);
        frame->Btn_DumpToFileClick();
        EXPECT_FALSE(frame->IsCapturing());
        EXPECT_EQ(frame->CaptureThread, nullptr);
        EXPECT_EQ(frame->Btn_DumpToFile->text(), "Debug");
        EXPECT_TRUE(frame->Btn_Cutter->isEnabled());
        EXPECT_TRUE(port.Writes().empty());
        EXPECT_EQ(port.OpenCount(), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
        EXPECT_EQ(boxes.boxes[0].text, "Cannot write \"" + target + "\": " + reason + ".");
    }
    ::close(listener);
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder.bin")));
    EXPECT_EQ(TempDir::Names(dir.Path()), (std::vector<std::string>{"dump.fifo", "dump.sock", "folder.bin"}));
}

// A failed capture's message reads right on screen whatever the language: the folder's name,
// the kept file's and the system's reason each converted once into the code page.
TEST_F(Capture, FailureMessageShowsNonAsciiNamesAsWritten) {
    TempDir cache;
    ::setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    struct Case {
        const char* codePage;
        const char* folder;
        bool removeFolder;   // the system's reason under its locale; else a FIFO takes the name
    };
    // The row in Russian comes last: where its locale cannot be made the test is skipped there.
    const Case cases[] = {
        {"CP932", "ダンプ記録", false},
        {"CP1252", "Müller", false},
        {"CP1251", "Дамп", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        testsupport::GuiCodePageScope codePage(c.codePage);
        if (c.removeFolder) {
            // Set before the capture thread starts; put back once it is joined.
            systemLocale.emplace("ru_RU.UTF-8");
            if (!systemLocale->Made()) GTEST_SKIP() << "the ru_RU.UTF-8 locale cannot be made here";
        }
        boxes.boxes.clear();
        MakeSerialCurrent();
        const std::string folder = dir.File(c.folder);
        std::filesystem::create_directory(folder);
        const std::string target = folder + "/dump.bin";
        DialogAnswer dialog(target);
        frame->Btn_DumpToFileClick();
        ASSERT_TRUE(frame->IsCapturing());
        port.Reply("abc");
        ASSERT_TRUE(WaitUntil([&] { return frame->CaptureThread->Received() == 3; }));
        if (c.removeFolder) {
            ASSERT_EQ(::rmdir(folder.c_str()), 0) << std::strerror(errno);
        } else {
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        }
        frame->Btn_DumpToFileClick();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const QString shown = ToQ(boxes.boxes[0].text);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Cannot write \"" + target + "\": "))) << shown.toStdString();
        if (c.removeFolder) {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(std::strerror(ENOENT)))) << shown.toStdString();
        }
        const std::string keptIn = c.removeFolder ? cache.File("morvin") : folder;
        std::vector<std::string> kept = TempDir::Names(keptIn);
        std::erase(kept, "dump.bin");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\"" + keptIn + "/" + kept[0] + "\"."))) << shown.toStdString();
        EXPECT_EQ(TempDir::Read(keptIn + "/" + kept[0]), "abc");
        if (!c.removeFolder) std::filesystem::remove(target);
        std::filesystem::remove(keptIn + "/" + kept[0]);
        systemLocale.reset();   // the stop joined the capture thread
    }
    ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(Capture, ClosingThePageDuringACaptureStillWritesTheFile) {
    MakeSerialCurrent();
    DialogAnswer dialog(dir.File("closed.bin"));
    frame->Btn_DumpToFileClick();
    port.Reply("kept");
    ASSERT_TRUE(WaitUntil([&] { return frame->CaptureThread->Received() == 4; }));
    frame.reset();
    EXPECT_EQ(TempDir::Read(dir.File("closed.bin")), "kept");
    EXPECT_EQ(port.Writes(), (Lines{"\r\n~S,DUMP2\r"}));   // no dump stop: the printer is left alone
    EXPECT_EQ(port.OpenCount(), 0);
}

// Closing the page while the worker waits in a read ends the capture within that read's bound
// (a second of the clock), and the file holds what was captured.
TEST_F(Capture, ClosingThePageEndsAWorkerWaitingInARead) {
    testsupport::TestClock clock;
    MakeSerialCurrent();
    DialogAnswer dialog(dir.File("closed.bin"));
    frame->Btn_DumpToFileClick();
    ThreadSaveToFile* worker = frame->CaptureThread.get();
    port.Reply("kept");
    ASSERT_TRUE(WaitUntil([&] { return worker->Received() == 4; }));
    const std::thread::id page = std::this_thread::get_id();
    std::atomic<bool> waiting{false};
    std::atomic<int64_t> from{0};
    clock.OnSleep([&](int) {
        if (std::this_thread::get_id() == page || waiting.exchange(true)) return;
        from = clock.Time();
        WaitUntil([&] { return worker->Terminated(); });   // held in its read until the close
    });
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    frame.reset();
    EXPECT_LE(clock.Time() - from, 1000);
    EXPECT_EQ(TempDir::Read(dir.File("closed.bin")), "kept");
    EXPECT_EQ(port.Writes(), (Lines{"\r\n~S,DUMP2\r"}));
}

TEST(CaptureUsb, UsbPrinterDumpsOnItsOwnDeviceOpenedByTheWorkerAlone) {
    DoctorTestApp();
    testsupport::SysfsFixture fx;
    fx.AddUsbPrinter({6, "7a2c", "0001", "SIM1", "Vorla Sim", "3-1"});
    PrinterSimulator sim;
    ASSERT_FALSE(sim.StartPty().empty());
    ASSERT_TRUE(sim.LinkPty(fx.DevRoot() + "/usb/lp6"));
    LastConnectionRecord record;
    record.Kind = 4;
    record.Name = "Vorla Sim#SIM1";
    SetLastConnection(record);
    TempDir dir;
    testsupport::BoxRecorder boxes;
    DialogAnswer dialog(dir.File("usb.bin"));
    TXeDoctorFrame frame;

    frame.Btn_DumpToFileClick();
    ASSERT_TRUE(frame.IsCapturing());
    ASSERT_TRUE(sim.WaitForBytes(11));
    EXPECT_EQ(sim.Received(), std::string("\r\n~S,DUMP8\r"));
    // The page let go of the device: the printer device takes one open at a time.
    EXPECT_EQ(TXeDoctorFrame::UnitPrinter().Port.Handle, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.Send("usb dump\r\n");
    ASSERT_TRUE(WaitUntil([&] { return frame.CaptureThread->Received() == 10; }));
    frame.Btn_DumpToFileClick();
    EXPECT_EQ(TempDir::Read(dir.File("usb.bin")), "usb dump\r\n");
    // The dump start ends in a bare CR, so the stop command continues its line.
    ASSERT_TRUE(sim.WaitForBytes(11 + 12));
    EXPECT_EQ(sim.Received(), std::string("\r\n~S,DUMP8\r") + "~S,DUMP0\r\n\r\n");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(CaptureWorker, CollectsEveryByteInOrderUntilTerminated) {
    TempDir dir;
    PrinterSimulator sim;
    const int tcp = sim.StartTcp();
    ASSERT_NE(tcp, 0);
    MakeParallelCurrent();
    ThreadSaveToFile worker(false, dir.File("w.bin"), strConnPara("NET", "127.0.0.1", tcp));
    ASSERT_TRUE(sim.WaitForConnections(1));
    EXPECT_EQ(GetLastConnection().Kind, 3);
    EXPECT_EQ(GetLastConnection().NetPort, tcp);
    std::string bytes;
    for (int i = 0; i < 20; ++i) {
        const std::string piece = "chunk " + std::to_string(i) + std::string(300, static_cast<char>('a' + i));
        sim.Send(piece);
        bytes += piece;
    }
    ASSERT_TRUE(WaitUntil([&] { return worker.Received() == static_cast<long long>(bytes.size()); }));
    EXPECT_FALSE(worker.Done());
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Done());
    EXPECT_TRUE(worker.Saved());
    EXPECT_EQ(TempDir::Read(dir.File("w.bin")), bytes);
}

TEST(CaptureWorker, AWorkerWhoseOpenFailedWritesAnEmptyFile) {
    TempDir dir;
    int closedPort = 0;
    {
        PrinterSimulator gone;
        closedPort = gone.StartTcp();
    }
    ASSERT_NE(closedPort, 0);
    ThreadSaveToFile worker(false, dir.File("none.bin"), strConnPara("NET", "127.0.0.1", closedPort));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Done());
    EXPECT_EQ(worker.Received(), 0);
    ASSERT_TRUE(std::filesystem::exists(dir.File("none.bin")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("none.bin")), 0u);
}

TEST(CaptureWorker, SuspendedUntilStarted) {
    TempDir dir;
    ThreadSaveToFile worker(true, dir.File("s.bin"), strConnPara("NET", "127.0.0.1", 1));
    EXPECT_FALSE(worker.Done());
    EXPECT_FALSE(std::filesystem::exists(dir.File("s.bin")));
    worker.Start();
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Done());
}

}  // namespace
