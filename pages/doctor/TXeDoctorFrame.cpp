/*
 * Builds the diagnostics page and runs its printer exchanges from the GUI thread. A console
 * exchange takes an ExchangeGuard on busy_ and the shared UnitPrinter, handing it EnableControls,
 * and returns at once when the guard is not acquired. The page's waits pump events through
 * PumpMessages, which also fires the two TClockTimer members: tmrTimeOut sets TimedOut after a
 * silence, and ProcessTimer creeps the progress bar toward ProgressTarget. Replies pass through
 * doctor::ConsoleLog into Memo_Reply, where lastEntryBlock_ marks the last entry so that a growing
 * long line is replaced in place.
 */
#include "pages/doctor/TXeDoctorFrame.h"

#include "pages/doctor/DoctorReplies.h"
#include "pages/doctor/ReplyLog.h"
#include "pages/doctor/ThreadSaveToFile.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/FileRead.h"
#include "platform/FileSave.h"
#include "platform/ProgramFile.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "gui/CaptionStyle.h"
#include "gui/ExchangeGuard.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "gui/MainFormServices.h"
#include "gui/WidgetParts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTabWidget>

#include <algorithm>
#include <climits>
#include <optional>

// ---------------------------------------------------------------------------------------
// Timers

void TClockTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    // Only enabling moves the start. Disabling keeps it, and Due stays false until the timer is
    // enabled again.
    if (enabled) startMs_ = platform::NowMs();
}

bool TClockTimer::Due() {
    if (!enabled_ || platform::NowMs() - startMs_ < Interval) return false;
    // Stepping the start by one interval, not to now, gives one true per elapsed interval. With
    // interval 100, start 0 and now 350, Due is true three times, then false at 350 - 300 = 50.
    // With an interval of 0, the step of 1 still moves the start past now, so the calls end.
    startMs_ += std::max(1, Interval);
    return true;
}

// ---------------------------------------------------------------------------------------
// Construction and layout

using widgets::MakeButton;
using widgets::MakeTab;

namespace {

// The page's design size, used only for the first resize; resizeEvent derives every part's
// geometry from the real size.
constexpr int kDesignWidth = 871;
constexpr int kDesignHeight = 446;
constexpr int kDesignButtonHeight = 35;
// Fixed height of the command memo, which LayOutGroup takes from the reply log while the command
// area shows.
constexpr int kMemoCmdHeight = 105;

}  // namespace

VorlaPrinter& TXeDoctorFrame::UnitPrinter() {
    // A function-local static: one printer object for every frame, built on first use and kept to
    // program end.
    static VorlaPrinter printer;
    return printer;
}

TXeDoctorFrame::TXeDoctorFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("XeDoctorFrame");
    QFont bold("Arial");
    // Set on the frame, the bold font reaches the child widgets that set none of their own.
    bold.setBold(true);
    setFont(bold);
    // The design height, or two lines of the page's font where a caption breaks onto them.
    buttonHeight_ = std::max(kDesignButtonHeight, TCaptionStyle::TwoLineButtonHeight(fontMetrics()));

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    Memo_Cmd = new QPlainTextEdit(GroupBox2);
    Memo_Cmd->setObjectName("Memo_Cmd");
    Memo_Cmd->setLineWrapMode(QPlainTextEdit::NoWrap);
    Btn_Clear = MakeButton(GroupBox2, "Btn_Clear", "Clear");
    Btn_Send = MakeButton(GroupBox2, "Btn_Send", "Send");
    Btn_SendFile = MakeButton(GroupBox2, "Btn_SendFile", "Send File");
    ggProgress = new QProgressBar(this);
    ggProgress->setObjectName("ggProgress");
    ggProgress->setRange(0, 100);
    ggProgress->setValue(0);
    ggProgress->setTextVisible(false);
    Memo_Reply = new QPlainTextEdit(GroupBox2);
    Memo_Reply->setObjectName("Memo_Reply");
    Memo_Reply->setReadOnly(true);
    Memo_Reply->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        QPalette palette = Memo_Reply->palette();
        // Base and text are taken as a pair from the tooltip roles, so the text keeps its contrast
        // on the changed background.
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
        Memo_Reply->setPalette(palette);
    }

    PgCtrl = new QTabWidget(this);
    PgCtrl->setObjectName("PgCtrl");
    Tab_Default = MakeTab(PgCtrl, "Tab_Default", "Default");
    Btn_PrinterConfig = MakeButton(Tab_Default, "Btn_PrinterConfig", "Printer Configuration");
    Btn_TphMileage = MakeButton(Tab_Default, "Btn_TphMileage", "TPH Mileage");
    Btn_DotTest = MakeButton(Tab_Default, "Btn_DotTest", "TPH Dot Test");
    Btn_Buzzer = MakeButton(Tab_Default, "Btn_Buzzer", "Buzzer Test");
    Btn_Cutter = MakeButton(Tab_Default, "Btn_Cutter", "Cutter Test");
    Btn_Dump = MakeButton(Tab_Default, "Btn_Dump", "Dump Mode");
    Btn_CmdMode = MakeButton(Tab_Default, "Btn_CmdMode", "Command Mode");
    Btn_AutoCal = MakeButton(Tab_Default, "Btn_AutoCal", "Auto-Calibration");
    Btn_Reflect = MakeButton(Tab_Default, "Btn_Reflect", "Reflective Sensing Test");
    Btn_Transmissive = MakeButton(Tab_Default, "Btn_Transmissive", "Transmissive Sensing Test");
    Btn_CommTest = MakeButton(Tab_Default, "Btn_CommTest", "Communication Test");
    Btn_PrinterStatus = MakeButton(Tab_Default, "Btn_PrinterStatus", "Printer Status");
    Btn_FacDefault = MakeButton(Tab_Default, "Btn_FacDefault", "Factory Default");
    Btn_ResetPrinter = MakeButton(Tab_Default, "Btn_ResetPrinter", "Reset Printer");

    Tab_Customize = MakeTab(PgCtrl, "Tab_Customize", "Customize");
    auto* customGrid = new QGridLayout(Tab_Customize);
    for (int i = 0; i < 14; ++i) {
        // Button i gets the name Btn_Customize_<i+1> and, from the fifth character on, the caption
        // Customize_<i+1>. Its Tag i is the index that Btn_Customize_Click reads into
        // CustomCommands.
        const QByteArray name = "Btn_Customize_" + QByteArray::number(i + 1);
        QPushButton* button = MakeButton(Tab_Customize, name.constData(), name.mid(4).constData());
        button->setProperty("Tag", i);
        button->setMinimumHeight(buttonHeight_);
        // Row i % 7 and column i / 7 give two columns of seven: i = 9 lands in row 2 of the second
        // column.
        customGrid->addWidget(button, i % 7, i / 7);
        // The lambda passes the button itself, since the slot reads the Tag from its argument.
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Customize_Click(button); });
        Btn_Customize.push_back(button);
    }
    // The empty row 7 takes the spare height, so the buttons stay packed at the top.
    customGrid->setRowStretch(7, 1);

    Btn_CmdClear = MakeButton(GroupBox2, "Btn_CmdClear", "Clear");
    Btn_IgnoreBAS = MakeButton(Tab_Default, "Btn_IgnoreBAS", "Quit KBI");
    Btn_DumpToFile = MakeButton(Tab_Default, "Btn_DumpToFile", "Debug");

    // Two columns of eight on the default tab.
    auto* grid = new QGridLayout(Tab_Default);
    // Narrow margins leave the buttons room for longer captions, which break onto a second line.
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    QPushButton* const left[] = {Btn_PrinterConfig, Btn_TphMileage, Btn_DotTest, Btn_Buzzer,
                                       Btn_Cutter,        Btn_Dump,       Btn_CmdMode, Btn_IgnoreBAS};
    QPushButton* const right[] = {Btn_AutoCal,       Btn_Reflect,    Btn_Transmissive,  Btn_CommTest,
                                        Btn_PrinterStatus, Btn_FacDefault, Btn_ResetPrinter, Btn_DumpToFile};
    for (int row = 0; row < 8; ++row) {
        for (QPushButton* b : {left[row], right[row]}) b->setMinimumHeight(buttonHeight_);
        grid->addWidget(left[row], row, 0);
        grid->addWidget(right[row], row, 1);
    }
    grid->setRowStretch(8, 1);
    // The Customize tab starts hidden until SetCustomizeTabVisible shows it.
    PgCtrl->setTabVisible(PgCtrl->indexOf(Tab_Customize), false);
    PgCtrl->setCurrentWidget(Tab_Default);

    GroupBox2->resize(427, 394);
    resize(kDesignWidth, kDesignHeight);

    connect(Btn_Clear, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_ClearClick);
    connect(Btn_Send, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_SendClick);
    connect(Btn_SendFile, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_SendFileClick);
    connect(Btn_CmdClear, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_CmdClearClick);
    connect(Btn_CmdMode, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_CmdModeClick);
    connect(Btn_PrinterConfig, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_PrinterConfigClick);
    connect(Btn_TphMileage, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_TphMileageClick);
    connect(Btn_DotTest, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_DotTestClick);
    connect(Btn_Buzzer, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_BuzzerClick);
    connect(Btn_Cutter, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_CutterClick);
    connect(Btn_Dump, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_DumpClick);
    connect(Btn_AutoCal, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_AutoCalClick);
    connect(Btn_Reflect, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_ReflectClick);
    connect(Btn_Transmissive, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_TransmissiveClick);
    connect(Btn_CommTest, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_CommTestClick);
    connect(Btn_PrinterStatus, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_PrinterStatusClick);
    connect(Btn_FacDefault, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_FacDefaultClick);
    connect(Btn_ResetPrinter, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_ResetPrinterClick);
    connect(Btn_IgnoreBAS, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_IgnoreBASClick);
    connect(Btn_DumpToFile, &QPushButton::clicked, this, &TXeDoctorFrame::Btn_DumpToFileClick);

    // A 1000 ms time-out runs from construction. It fires only through PumpMessages, which then
    // sets TimedOut.
    tmrTimeOut.Interval = 1000;
    tmrTimeOut.SetEnabled(true);
    BuzzerCaption = "Buzzer Test";
    DumpCaption = "Dump Mode";
    DumpSuffix = " (OFF)";
    // Toggles the command area once and lays out the group box, so its parts have geometry before
    // any resize.
    ToggleCommandArea();
}

TXeDoctorFrame::~TXeDoctorFrame() {
    // A capture still running ends here: the worker stops, writes its file and is joined. The
    // window's close ends it before (EndCaptureAtClose), where its failure can still be shown.
    CaptureThread.reset();
}

void TXeDoctorFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int w = width();
    const int h = height();
    // At the design width 871, half is (871 - 24) / 2 = 423. The tabs then take x 8 to 431, and
    // the group box starts at x 439 with width 871 - 24 - 423 = 424. At height 446 both get 446 -
    // 52 = 394. The floors keep the parts usable in a tiny frame.
    const int half = std::max(200, (w - 24) / 2);
    PgCtrl->setGeometry(8, 8, half, std::max(100, h - 52));
    GroupBox2->setGeometry(16 + half, 8, std::max(100, w - 24 - half), std::max(100, h - 52));
    ggProgress->setGeometry(8, h - 36, std::max(50, w - 16), 28);
    LayOutGroup();
}

// The reply log above its Clear button, and the command area below them when it shows.
void TXeDoctorFrame::LayOutGroup() {
    const int w = GroupBox2->width();
    const int h = GroupBox2->height();
    const bool commands = !Memo_Cmd->isHidden();
    // With buttons 35 high in a box 394 high, the reply log gets 394 - 105 - 35 - 35 - 48 = 171
    // with the command area and 394 - 35 - 48 = 311 without it. A box that is too small gives 0,
    // not a negative height.
    const int replyHeight = commands ? h - kMemoCmdHeight - buttonHeight_ - buttonHeight_ - 48 : h - buttonHeight_ - 48;
    Memo_Reply->setGeometry(8, 20, w - 16, std::max(0, replyHeight));
    const int clearTop = Memo_Reply->y() + Memo_Reply->height() + 8;
    Btn_Clear->setGeometry(w - 8 - 110, clearTop, 110, buttonHeight_);
    const int cmdTop = clearTop + buttonHeight_ + 8;
    Memo_Cmd->setGeometry(8, cmdTop, w - 16, kMemoCmdHeight);
    const int rowTop = cmdTop + kMemoCmdHeight + 8;
    Btn_Send->setGeometry(8, rowTop, 110, buttonHeight_);
    Btn_SendFile->setGeometry(126, rowTop, 110, buttonHeight_);
    Btn_CmdClear->setGeometry(w - 8 - 110, rowTop, 110, buttonHeight_);
}

void TXeDoctorFrame::ToggleCommandArea() {
    // Memo_Cmd's state decides for all four widgets, so they show or hide together.
    const bool show = Memo_Cmd->isHidden();
    for (QWidget* w : std::initializer_list<QWidget*>{Memo_Cmd, Btn_Send, Btn_SendFile, Btn_CmdClear})
        w->setHidden(!show);
    LayOutGroup();
}

void TXeDoctorFrame::SetCustomizeTabVisible(bool visible) {
    PgCtrl->setTabVisible(PgCtrl->indexOf(Tab_Customize), visible);
}

bool TXeDoctorFrame::IsCustomizeTabVisible() const { return PgCtrl->isTabVisible(PgCtrl->indexOf(Tab_Customize)); }

void TXeDoctorFrame::SetLanguageText(const std::string& member, int, const std::string& text) {
    // Members other than these four are ignored, as is the entry index. Only the buzzer caption
    // reaches a button here; the dump texts and the factory default prompt are just stored.
    if (member == "BuzzerCaption") {
        BuzzerCaption = text;
        Btn_Buzzer->setText(ToQ(text));
    } else if (member == "DumpCaption") {
        DumpCaption = text;
    } else if (member == "DumpSuffix") {
        DumpSuffix = text;
    } else if (member == "FactoryDefaultPrompt") {
        FactoryDefaultPrompt = text;
    }
}

// An unknown member reads as an empty text.
std::string TXeDoctorFrame::LanguageText(const std::string& member, int) const {
    if (member == "BuzzerCaption") return BuzzerCaption;
    if (member == "DumpCaption") return DumpCaption;
    if (member == "DumpSuffix") return DumpSuffix;
    if (member == "FactoryDefaultPrompt") return FactoryDefaultPrompt;
    return {};
}

// ---------------------------------------------------------------------------------------
// Shared machinery

std::vector<QPushButton*> TXeDoctorFrame::TestButtons() const {
    // The console buttons, Dump Mode, Command Mode and Printer Status are left out. EnableControls
    // sets those directly, and they stay usable while dump mode is on.
    std::vector<QPushButton*> buttons = {Btn_PrinterConfig, Btn_TphMileage, Btn_DotTest,  Btn_Buzzer,
                                         Btn_Cutter,        Btn_AutoCal,    Btn_Reflect,  Btn_Transmissive,
                                         Btn_CommTest,      Btn_FacDefault, Btn_ResetPrinter};
    buttons.insert(buttons.end(), Btn_Customize.begin(), Btn_Customize.end());
    buttons.push_back(Btn_IgnoreBAS);
    buttons.push_back(Btn_DumpToFile);
    return buttons;
}

void TXeDoctorFrame::EnableControls(bool enable) {
    // MainForm may be unset, and then the menus are left as they are.
    if (MainForm) MainForm->EnableMenus(enable);
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Send, Btn_SendFile, Btn_Clear, Btn_CmdClear, Btn_Dump,
                                                     Btn_CmdMode, Memo_Cmd, Btn_PrinterStatus})
        w->setEnabled(enable);
    // While dump mode is on, only the console, Dump Mode, Command Mode and Printer Status work.
    if (DumpModeOn == 1) enable = false;
    for (QPushButton* b : TestButtons()) b->setEnabled(enable);
}

void TXeDoctorFrame::EnableControlsKeepDebug(bool enable) {
    EnableControls(enable);
    // The Debug button ends up enabled whatever enable and DumpModeOn say.
    Btn_DumpToFile->setEnabled(true);
}

void TXeDoctorFrame::PumpMessages() {
    platform::ProcessEvents();
    // tmrTimeOutTimer disables the timer, so it fires at most once until it is enabled again.
    if (tmrTimeOut.Due()) tmrTimeOutTimer();
    // A read that blocked for several intervals catches the creep up, one step per interval.
    for (int ticks = 0; ticks < 1000 && ProcessTimer.Due(); ++ticks) ProcessTimerTimer();
}

void TXeDoctorFrame::tmrTimeOutTimer() {
    // One-shot: ReceiveReplies re-arms it after each chunk.
    tmrTimeOut.SetEnabled(false);
    TimedOut = true;
}

bool TXeDoctorFrame::Leaving() { return ExchangeGuard::LeaveRequested(); }

void TXeDoctorFrame::NetworkPause() {
    // Only a network printer gets the pause. It lasts up to 10 rounds of 50 ms, about half a
    // second plus event handling, and is cut short when the user leaves.
    if (UnitPrinter().GetPortType() != "Network") return;
    for (int round = 0; round < 10 && !Leaving(); ++round) {
        PumpMessages();
        platform::SleepMs(50);
    }
}

namespace {

// A log text as memo lines: CR LF pairs make separate lines; a CR on its own starts none (the
// memo would otherwise break the line there).
QString MemoText(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (char c : text)
        if (c != '\r') lines += c;
    return ToQ(lines);
}

}  // namespace

void TXeDoctorFrame::AddReplyLine(const std::string& text) {
    QTextDocument* log = Memo_Reply->document();
    // The entry starts at the block after the current last one, or at block 0 in an empty log:
    // with 3 blocks it starts at block 3.
    lastEntryBlock_ = log->isEmpty() ? 0 : log->blockCount();
    Memo_Reply->appendPlainText(MemoText(text));
}

void TXeDoctorFrame::ReplaceLastReplyLine(const std::string& text) {
    QTextDocument* log = Memo_Reply->document();
    // The entry may span several blocks, one per CR LF pair, so everything from its first block to
    // the end of the log is replaced.
    const QTextBlock first = log->findBlockByNumber(lastEntryBlock_);
    // When that block no longer exists, as after the log was cleared, the text is added as a new
    // entry instead.
    if (!first.isValid()) {
        AddReplyLine(text);
        return;
    }
    QTextCursor cursor(log);
    cursor.setPosition(first.position());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(MemoText(text));
}

std::string TXeDoctorFrame::QueryEmulation() {
    VorlaPrinter& printer = UnitPrinter();
    printer.SendCommand("\r\n~B\r\n");
    // Two reads with the limits 9000 and 1000 are joined, so a second line of the identification
    // reply also reaches FirmwareFromIdentReply.
    std::string reply = printer.ReadUntil(9000, "\r\n");
    reply += printer.ReadUntil(1000, "\r\n");
    return GlobalData.EmulationFromFirmware(doctor::FirmwareFromIdentReply(reply));
}

void TXeDoctorFrame::ReceiveReplies(int idleMs) {
    VorlaPrinter& printer = UnitPrinter();
    // A negative idle time means the default of 2000 ms.
    if (idleMs < 0) idleMs = 2000;
    // Re-arming clears TimedOut and restarts the interval, so the idle time counts from the last
    // chunk received, not from the start.
    auto restartTimer = [&] {
        tmrTimeOut.SetEnabled(false);
        tmrTimeOut.Interval = idleMs;
        TimedOut = false;
        tmrTimeOut.SetEnabled(true);
    };
    restartTimer();
    doctor::ConsoleLog log;
    auto show = [this](const std::optional<doctor::ConsoleLog::Entry>& entry) {
        if (!entry) return;
        if (entry->ReplacesLast)
            ReplaceLastReplyLine(entry->Text);
        else
            AddReplyLine(entry->Text);
    };
    // Byte read mode is on only for this loop, and it is switched off at the end whichever way the
    // loop ended.
    printer.SetByteReadMode(true);
    // The replies are read until the printer falls silent. A printer (or another device on the
    // line) that never does is cut off after the longest reply a command typed here can bring,
    // the memory directory, or after the time that reply takes at the pace the replies are
    // read, never sooner than a settings listing may take.
    const size_t most = ReplyByteLimit(ReplyKind::Directory);
    // For example, a limit of 2,000,000 bytes at a read rate of 100,000 bytes per second gives
    // 20,000 ms. That value is used unless the settings limit is longer.
    const int64_t mostMs =
        std::max<int64_t>(static_cast<int64_t>(most) * 1000 / printer.ByteModeReadRate(),
                          ReplyTimeLimitMs(ReplyKind::Settings, printer.Port.LineBytesPerSecond(), idleMs));
    const int64_t deadline = platform::NowMs() + mostMs;
    size_t received = 0;
    bool cut = false;
    bool late = false;
    // The loop ends on a silence of idleMs (TimedOut), on reaching the byte limit, when the user
    // leaves, or at the deadline.
    for (unsigned pass = 1; !TimedOut && !cut && !Leaving(); ++pass) {
        if (platform::NowMs() >= deadline) {
            late = true;
            break;
        }
        // Every 16th pass adds an extra pump and a 5 ms sleep, so a printer that never pauses
        // still leaves the event loop and the CPU some room.
        if (pass % 16 == 0) {
            PumpMessages();
            platform::SleepMs(5);
        }
        PumpMessages();
        std::string chunk = printer.ReadReply();
        if (chunk.empty()) {
            // A closed or vanished port answers at once: do not spin until the time-out.
            platform::SleepMs(5);
            continue;
        }
        // received never exceeds most, so most - received cannot wrap. With most 1000 and 990
        // received, a 30-byte chunk is cut to 10, and the loop ends after showing it.
        if (chunk.size() > most - received) {
            chunk.resize(most - received);
            cut = true;
        }
        received += chunk.size();
        show(log.Take(chunk));
        restartTimer();
    }
    // The text after the last line end, when the printer stopped without ending its line.
    show(log.Finish());
    if (cut) AddReplyLine("[Reply cut after " + std::to_string(most) + " bytes]");
    // Whole seconds, truncated: a limit of 20,500 ms is reported as 20 seconds.
    if (late) AddReplyLine("[Reply cut after " + std::to_string(mostMs / 1000) + " seconds]");
    printer.SetByteReadMode(false);
}

void TXeDoctorFrame::SetBarPosition(int position) {
    // Clamping frees callers from the bar's range, which Btn_SendFileClick sets to the file size.
    ggProgress->setValue(std::clamp(position, ggProgress->minimum(), ggProgress->maximum()));
}

void TXeDoctorFrame::StartProgressCreep(int intervalMs, int target) {
    ProgressTarget = target;
    ProcessTimer.Interval = intervalMs;
    ProcessTimer.SetEnabled(true);
}

void TXeDoctorFrame::ProcessTimerTimer() {
    // The bar shows ProgressPos before it is stepped, so the creep stops one below the target;
    // FinishProgress sets the target itself.
    if (ProgressPos < ProgressTarget) {
        SetBarPosition(ProgressPos);
        ++ProgressPos;
    }
}

void TXeDoctorFrame::FinishProgress() {
    ProcessTimer.SetEnabled(false);
    // The remaining steps are walked at 10 ms each: from 40 to target 100 that is 60 steps, about
    // 0.6 s plus event handling. Leaving ends the walk early, but the bar and ProgressPos still
    // end at the target.
    for (int step = ProgressPos; step < ProgressTarget && !Leaving(); ++step) {
        SetBarPosition(step);
        PumpMessages();
        platform::SleepMs(10);
    }
    ProgressPos = ProgressTarget;
    SetBarPosition(ProgressTarget);
}

void TXeDoctorFrame::EndProgress() {
    // ProgressPos also goes back to 0, so the next creep starts from the bottom.
    SetBarPosition(0);
    ProgressPos = 0;
}

// ---------------------------------------------------------------------------------------
// Console

void TXeDoctorFrame::Btn_ClearClick() { Memo_Reply->clear(); }

void TXeDoctorFrame::Btn_CmdClearClick() { Memo_Cmd->clear(); }

void TXeDoctorFrame::Btn_CmdModeClick() { ToggleCommandArea(); }

// Sends one command on the reopened current printer (a failed reopen is ignored) and shows
// what comes back until a second of silence.
void TXeDoctorFrame::SendAndReceive(const std::string& command, bool networkPause) {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    // When another exchange holds the guard, nothing is sent.
    if (!guard.Acquired()) return;
    printer.ReopenLastPort();
    printer.SendCommand(command);
    // Only the typed console command waits out the network pause before reading; the custom
    // buttons go straight to reading.
    if (networkPause) NetworkPause();
    ReceiveReplies(1000);
}

void TXeDoctorFrame::Btn_SendClick() {
    // The memo text is sent as typed, with no CR LF added, unlike the custom buttons.
    SendAndReceive(widgets::FromMemo(Memo_Cmd), true);
}

void TXeDoctorFrame::Btn_Customize_Click(QObject* sender) {
    // A null sender gives tag -1. Like any tag past the end of CustomCommands, it falls to the
    // empty command, so only the CR LF is sent.
    const int tag = sender ? sender->property("Tag").toInt() : -1;
    // Before the buttons were loaded there is no command: the button sends an empty one.
    const std::string command =
        tag >= 0 && tag < static_cast<int>(CustomCommands.size()) ? CustomCommands[static_cast<size_t>(tag)] : "";
    SendAndReceive(command + "\r\n", false);
}

void TXeDoctorFrame::Btn_SendFileClick() {
    std::string path;
    {
        // The dialog lives in its own scope, so it is gone before the exchange starts.
        QFileDialog dialog(this);
        SetDialogFilter(dialog, "*.* |*.*");
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(ToQ(platform::ProgramFolder()));
        if (!RunFileDialog(dialog, path)) return;
    }
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableControls(on); });
    if (!guard.Acquired()) return;
    std::string bytes;
    if (const platform::FileReadResult read = platform::ReadFileOfKind(path, platform::FileKind::CommandFile, bytes);
        !read.ok()) {
        // For a file that is not regular or is too large, the read's own message is shown; any
        // other failure gets the generic cannot-open text.
        const bool opened = read.Status == platform::ReadStatus::NotRegular || read.Status == platform::ReadStatus::TooLarge;
        ShowBox(TBoxKind::Error, ApplicationTitle(), opened ? read.Message : "Cannot open file \"" + platform::FileNameInText(path) + "\".");
        return;
    }
    printer.ReopenLastPort();
    const size_t size = bytes.size();
    // A bar whose maximum is 0 would show as busy: an empty file keeps a maximum of 1.
    ggProgress->setMaximum(static_cast<int>(std::clamp<size_t>(size, 1, INT_MAX)));
    // Whole 1024-byte blocks go through SendData and the remainder goes byte by byte. A 2500-byte
    // file sends two blocks, up to byte 2048, then 452 single bytes, with the bar updated and
    // events pumped after each.
    const size_t whole = size / 1024 * 1024;
    for (size_t sent = 0; sent < size && !Leaving();) {
        if (sent + 1024 <= whole) {
            printer.SendData(bytes.data() + sent, 1024);
            PumpMessages();
            sent += 1024;
        } else {
            printer.SendByte(static_cast<uint8_t>(bytes[sent]));
            ++sent;
        }
        // The bar is set one past the bytes sent and clamped to its maximum, the file size.
        SetBarPosition(static_cast<int>(std::min<size_t>(sent + 1, INT_MAX)));
        PumpMessages();
    }
    // Whether the file was sent completely or the user left, the bar returns to 0.
    EndProgress();
}
