// The test and service buttons of the diagnostics page, and the dump capture.
#include "pages/doctor/TXeDoctorFrame.h"

#include "pages/doctor/DoctorReplies.h"
#include "pages/doctor/ReplyLog.h"
#include "pages/doctor/ThreadSaveToFile.h"
#include "platform/Clock.h"
#include "printer/ConversionError.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "printer/cQryTmDef.h"
#include "gui/ExchangeGuard.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "gui/LanguageInfo.h"
#include "gui/MessageBox.h"

#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

bool IsKzpl() { return GlobalData.Emulation.Get() == kEmulationKZPL; }

// Dump-start commands: exactly these 11 bytes, without the CR LF of a command send.
constexpr char kDumpStartNetwork[12] = "\r\n~S,DUMP4\r";
constexpr char kDumpStartUsb[12] = "\r\n~S,DUMP8\r";
constexpr char kDumpStartSerial[12] = "\r\n~S,DUMP2\r";
constexpr int kDumpStartLength = 11;

}  // namespace

int TXeDoctorFrame::DumpNetPort = 4900;

std::string TXeDoctorFrame::StatusText(const std::string& code, const std::string& suffix) {
    return doctor::StatusTableText(code) + suffix;
}

std::string TXeDoctorFrame::KeplErrorText(const std::string& code, const std::string& suffix) {
    return doctor::KeplErrorTableText(code) + suffix;
}

// ---------------------------------------------------------------------------------------
// Printer status and cutter

void TXeDoctorFrame::Btn_PrinterStatusClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    printer.ReopenLastPort();
    printer.SendCommand("\r\n~S,CHECK\r\n");
    NetworkPause();
    const std::string code = doctor::StatusCodeOfReply(printer.ReadReply());
    AddReplyLine(doctor::StatusLine(GlobalData.Emulation.Get(), code));
}

void TXeDoctorFrame::Btn_CutterClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    printer.ReopenLastPort();
    printer.ReadReply();   // what the printer had sent before
    ggProgress->setMaximum(100);
    QueryEmulation();
    AddReplyLine("Test Command : ^XSETCUT,DOCUTTING,1");
    printer.SendCommand("\r\n^XSETCUT,DOCUTTING,1\r\n");
    for (int step = 0; step <= 39 && !Leaving(); ++step) {
        SetBarPosition(step);
        PumpMessages();
        platform::SleepMs(100);
    }
    printer.SendCommand(std::string("~S,CHECK") + "\r\n");
    const std::string code = doctor::StatusCodeOfReply(printer.ReadUntil(1000, "\r\n"));
    AddReplyLine("Check Status : ~S,CHECK");
    AddReplyLine(doctor::StatusLine(GlobalData.Emulation.Get(), code));
    const bool works = code == "00";
    printer.SendCommand("~S,CANCEL\r\n");
    for (int step = 40; step <= 94 && !Leaving(); ++step) {
        SetBarPosition(step);
        PumpMessages();
        platform::SleepMs(5);
    }
    AddReplyLine(works ? "Result ==> Cutter Test OK" : "Result ==> No Cutter");
    SetBarPosition(100);
    PumpMessages();
    platform::SleepMs(100);
    printer.ClosePort();
    EndProgress();
}

// ---------------------------------------------------------------------------------------
// Media calibration

void TXeDoctorFrame::Btn_AutoCalClick() { RunSensingTest("^G2"); }
void TXeDoctorFrame::Btn_ReflectClick() { RunSensingTest("^G0"); }
void TXeDoctorFrame::Btn_TransmissiveClick() { RunSensingTest("^G1"); }

void TXeDoctorFrame::RunSensingTest(const std::string& sensorCommand) {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;
    printer.SendCommand("\r\n" + sensorCommand + "\r\n\r\n~~INTERNALCOMMANDV\r\n" + "\r\n^XGET,CONFIG\r\n");
    // A limit on the whole wait: arriving data does not restart it.
    tmrTimeOut.Interval = 15000;
    TimedOut = false;
    tmrTimeOut.SetEnabled(true);
    ggProgress->setMaximum(100);
    SetBarPosition(5);
    ProgressPos = 5;
    StartProgressCreep(tmrTimeOut.Interval / ggProgress->maximum(), ggProgress->maximum());

    std::string reply;
    bool arrived = false;
    // Bytes that never reach "Page:" end the wait as the time limit does.
    const ReplyBounds bounds(ReplyKind::Settings, printer.Port.LineBytesPerSecond(), tmrTimeOut.Interval);
    for (;;) {
        PumpMessages();
        platform::SleepMs(10);
        reply += printer.ReadReply();
        if (reply.find("Page:") != std::string::npos) {
            tmrTimeOut.SetEnabled(false);
            arrived = true;
            break;
        }
        if (TimedOut || bounds.Reached(reply.size()) || Leaving()) break;
    }
    if (arrived) {
        for (const std::string& line : doctor::MediaReport(reply)) AddReplyLine(line);
        const std::string mode = doctor::SensingModeLine(sensorCommand, reply);
        if (!mode.empty()) AddReplyLine(mode);
    } else {
        AddReplyLine("Auto-Sensing Fail");
        AddReplyLine("No Data Return");
    }
    printer.ClosePort();
    FinishProgress();
    EndProgress();
}

// ---------------------------------------------------------------------------------------
// Tests and service commands

void TXeDoctorFrame::Btn_PrinterConfigClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;
    printer.SendCommand("\r\n^XGET,CONFIG\r\n");
    std::string text = printer.ReadUntil(9000, "Code Page:", ReplyKind::Settings);
    text += printer.ReadUntil(1000, "\r\n", ReplyKind::Settings);
    AddReplyLine(text);
}

void TXeDoctorFrame::Btn_TphMileageClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;
    printer.SendCommand(IsKzpl() ? "\r\n~S,ESA\r\n~X6\r\n~S,ESZ\r\n" : "\r\n~X6\r\n");
    ReceiveReplies(1000);
}

void TXeDoctorFrame::Btn_DotTestClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;
    printer.SendCommand("\r\n^XGET,TPHRESISTANCE\r\n");
    ggProgress->setMaximum(100);
    SetBarPosition(5);
    ProgressPos = 5;
    StartProgressCreep(180000 / ggProgress->maximum(), ggProgress->maximum());
    // An idle limit: restarted whenever data arrives.
    auto restartTimer = [this] {
        tmrTimeOut.SetEnabled(false);
        tmrTimeOut.Interval = 90000;
        TimedOut = false;
        tmrTimeOut.SetEnabled(true);
    };
    restartTimer();
    printer.SetByteReadMode(true);
    // A report that never ends (bytes that keep coming without "Bad Dot") fails the test. A
    // print head with many dots reports on each of them, so the report may be as long as the
    // longest reply the printer gives (the memory directory). The printer measures dot by dot
    // and may pause up to the idle limit between lines, so the time allowed is half an hour
    // rather than the line's time for the bytes.
    constexpr int kDotTestMostMs = 30 * 60 * 1000;
    const ReplyBounds bounds(ReplyKind::Directory, printer.Port.LineBytesPerSecond(), kDotTestMostMs);
    static const std::string kBadDot = "Bad Dot";
    doctor::LineSplitter lines;
    size_t received = 0;
    std::string before;   // the last bytes of the report, for a "Bad Dot" split between chunks
    for (;;) {
        PumpMessages();
        if (Leaving()) break;
        const std::string chunk = printer.ReadReply();
        if (!chunk.empty()) {
            received += chunk.size();
            std::string head;
            if (lines.Take(chunk, head)) AddReplyLine(head);
            restartTimer();
            // "Bad Dot" in what just arrived ends the test, whatever the report's length.
            const std::string seen = before + chunk;
            before = seen.substr(seen.size() - std::min(seen.size(), kBadDot.size() - 1));
            if (seen.find(kBadDot) != std::string::npos) {
                std::string rest = lines.Rest();
                // A serial printer sends the rest of its report byte by byte.
                if (printer.GetPortType() == "COM")
                    for (int n = 0; n < 50; ++n) rest += printer.ReadReply();
                // The text after the last line end is shown too, on every port.
                if (!rest.empty()) AddReplyLine(rest);
                tmrTimeOut.SetEnabled(false);
                AddReplyLine("TPH DOT TEST End!!");
                break;
            }
            if (bounds.Reached(received)) {
                tmrTimeOut.SetEnabled(false);
                AddReplyLine("TPH DOT TEST Failure!!");
                break;
            }
        } else if (TimedOut || bounds.Reached(received)) {
            AddReplyLine("TPH DOT TEST Failure!!");
            break;
        } else {
            platform::SleepMs(5);   // a vanished port answers at once
        }
    }
    printer.ClosePort();
    FinishProgress();
    EndProgress();
    printer.SetByteReadMode(false);
}

// Sends a command without reading a reply (a failed reopen is ignored), then the network pause.
void TXeDoctorFrame::SendFireAndForget(const std::string& command) {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    printer.ReopenLastPort();
    printer.SendCommand(command);
    NetworkPause();
}

void TXeDoctorFrame::Btn_BuzzerClick() { SendFireAndForget("\r\n^XSET,BEEP,1\r\n"); }

void TXeDoctorFrame::Btn_ResetPrinterClick() { SendFireAndForget(IsKzpl() ? "\r\n~JR\r\n" : "\r\n~Z\r\n"); }

void TXeDoctorFrame::Btn_FacDefaultClick() {
    // Without a language file the prompt would be empty; the question is then asked in English.
    const std::string prompt =
        FactoryDefaultPrompt.empty() ? LanguageKeys[LanguagePosition("XeDoctor", "Msg_Default")].Default
                                     : FactoryDefaultPrompt;
    if (!ShowBox(TBoxKind::WarningYesNo, "XeDoctor", prompt)) return;
    SendFireAndForget("\r\n~~INTERNALCOMMAND+INIT\r\n");
}

void TXeDoctorFrame::Btn_IgnoreBASClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;
    printer.SendCommand("\r\n^XSET,KBI,QUIT\r\n");
}

void TXeDoctorFrame::Btn_DumpClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    printer.ReopenLastPort();
    if (DumpModeOn == 0)
        printer.SendCommand(IsKzpl() ? "\r\n~JD\r\n" : "\r\n~S,DUMP\r\n");
    else
        printer.SendCommand(IsKzpl() ? "\r\n~JE\r\n" : "~S,FEED\r\n");
    NetworkPause();
    // The page's belief only: it flips whether or not the command reached the printer.
    DumpModeOn = 1 - DumpModeOn;
    printer.ClosePort();
    DumpSuffix = DumpModeOn == 1 ? " (ON)" : " (OFF)";
    Btn_Dump->setText(ToQ(DumpCaption + DumpSuffix));
}

void TXeDoctorFrame::Btn_CommTestClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    const char* const command = "\r\n~S,CHECK\r\n";
    double sum = 0;
    int passed = 0;
    auto judge = [&](int n, double ms, const std::string& reply) {
        const bool ok = doctor::CommTestPasses(reply);
        if (ok) {
            sum += ms;
            ++passed;
        }
        AddReplyLine("Test-" + std::to_string(n) + " : " + doctor::FormatMs(ms) + " ms" + (ok ? " (OK)" : " (NG)"));
    };
    auto average = [&] {
        AddReplyLine(passed > 0 ? "Average Time : " + doctor::FormatMs(sum / passed) + " ms" : "Fail to test");
        AddReplyLine("=====================");
        sum = 0;
        passed = 0;
    };

    printer.ReopenLastPort();
    AddReplyLine("[Pattern-1] Open => Pre-Test => Test-1 => Test-2 => ... => Test-5 => Close");
    {
        cQryTmDef watch;
        printer.SendCommand(command);
        printer.ReadReply();
        AddReplyLine("Pre-Test : " + doctor::FormatMs(watch.ElapsedMs()) + " ms");
    }
    for (int n = 1; n <= 5; ++n) {
        cQryTmDef watch;
        printer.SendCommand(command);
        const std::string reply = printer.ReadReply();
        judge(n, watch.ElapsedMs(), reply);
    }
    average();
    printer.ClosePort();

    AddReplyLine("[Pattern-2] Open => Test-1 => Close => Open => Test-2 => Close => ... Open => Test-5 => Close");
    for (int n = 1; n <= 5; ++n) {
        cQryTmDef watch;
        printer.ReopenLastPort();
        printer.SendCommand(command);
        const std::string reply = printer.ReadReply();
        printer.ClosePort();
        judge(n, watch.ElapsedMs(), reply);
    }
    average();
    AddReplyLine("");
}

// ---------------------------------------------------------------------------------------
// Dump capture

void TXeDoctorFrame::Btn_DumpToFileClick() {
    if (DebugCapturing)
        StopCapture();
    else
        StartCapture();
}

void TXeDoctorFrame::StartCapture() {
    VorlaPrinter& printer = UnitPrinter();
    // On the way out the controls show the page's state: all but Debug off while capturing.
    ExchangeGuard guard(busy_, printer, [this](bool on) {
        if (!on) return;
        EnableControlsKeepDebug(!DebugCapturing);
    });
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) {
        ShowBox(TBoxKind::Plain, ApplicationTitle(), "open port fail");
        return;
    }
    SetDialogFilter(*mSaveDialog, "*.* |*.*");
    const std::string type = printer.GetPortType();
    if (type != "Network" && type != "USB" && type != "COM") {
        printer.ClosePort();
        ShowBox(TBoxKind::Plain, ApplicationTitle(), "Not Support");
        return;
    }
    std::string fileName;
    if (!RunFileDialog(*mSaveDialog, fileName)) return;   // the guard closes the port
    // The target is checked as it is picked, before the printer is switched into its dump.
    auto capture = std::make_unique<ThreadSaveToFile>(true, fileName, strConnPara());
    if (!capture->OpenFile()) {
        printer.ClosePort();
        ShowBox(TBoxKind::Error, ApplicationTitle(), capture->SaveError());
        return;
    }

    std::string first, second;
    doctor::SplitPortDescription(printer.GetPortDescription(), first, second);
    strConnPara connection;
    if (type == "Network") {
        printer.SendData(kDumpStartNetwork, kDumpStartLength);
        connection = strConnPara("NET", first, DumpNetPort);
    } else if (type == "USB") {
        printer.SendData(kDumpStartUsb, kDumpStartLength);
        connection = strConnPara("USB", printer.GetPortDescription(), 0);
    } else {
        connection = strConnPara("COM", first, StrToInt(second));
        printer.SendData(kDumpStartSerial, kDumpStartLength);
    }
    // The device is the worker's now: a USB printer device takes one open at a time.
    printer.ClosePort();
    EnableControlsKeepDebug(false);
    capture->Connection = connection;
    capture->Start();
    CaptureThread = std::move(capture);
    DebugCapturing = true;
    Btn_DumpToFile->setText("Exit debug");
}

void TXeDoctorFrame::StopCapture() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) {
        if (on) EnableControlsKeepDebug(true);
    });
    if (!guard.Acquired()) return;
    const std::string failure = FinishCapture();
    if (printer.GetPortType() == "Network") {
        std::string address, port;
        doctor::SplitPortDescription(printer.GetPortDescription(), address, port);
        printer.OpenNetworkPort(address, StrToIntDef(port, 0));
    } else {
        printer.ReopenLastPort();
    }
    printer.SendCommand("~S,DUMP0\r\n");
    printer.ReadAll(ReplyKind::Settings);
    printer.ClosePort();
    DebugCapturing = false;
    Btn_DumpToFile->setText("Debug");
    // The message names the file that keeps what was captured: it shows even when the user
    // closed the window during the stop.
    if (!failure.empty()) ShowKeptDataBox(TBoxKind::Error, ApplicationTitle(), failure);
}

std::string TXeDoctorFrame::FinishCapture() {
    std::string failure;
    if (CaptureThread) {
        CaptureThread->Terminate();
        CaptureThread->WaitFor();
        if (!CaptureThread->Saved()) failure = CaptureThread->SaveError();
        CaptureThread.reset();
    }
    return failure;
}

void TXeDoctorFrame::EndCaptureAtClose() {
    const std::string failure = FinishCapture();
    if (!failure.empty()) ShowKeptDataBox(TBoxKind::Error, ApplicationTitle(), failure);
}
