/*
 * Builds the printer configuration page and carries its two exchanges with the printer. Each
 * setting row pairs a tick box with a value control, and only ticked rows are written. Get reopens
 * the last port on the one shared printer and sends four to six queries in turn, handing each
 * reply to a parser that selects combo items or sets spin values. Set asks the printer for its
 * emulation, builds one command block from the ticked rows and sends it at once. Both run inside
 * an ExchangeGuard on busy_, with EnableButtons as its switch for buttons and menus.
 */
#include "pages/config/TXeConfigFrame.h"

#include "printer/ConversionError.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "printer/cFunc.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "gui/MainFormServices.h"
#include "pages/config/FrameParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

using namespace configpage;

namespace {

// Upper-cases byte by byte; the unsigned char cast keeps bytes above 127 from reaching toupper as
// negative values.
std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The next search starts just after the inserted text, so a replacement that holds the
    // searched text is not replaced again; " " to "\r\n" turns "^H10 ^S4" into "^H10\r\n^S4".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The value of an item whose first two characters are its prefix: the text between the
// prefix and its next occurrence, or the rest of the item when it holds the prefix once.
std::string ValueAfterPrefix(const std::string& item) {
    // For "^Q100,3^Q" the prefix is "^Q" and the value "100,3"; for "^H10" it is "10". Callers
    // pass only items of two or more characters.
    const std::string prefix = item.substr(0, 2);
    const size_t next = item.find(prefix, 2);
    return next == std::string::npos ? item.substr(2) : item.substr(2, next - 2);
}

void SelectText(QComboBox* combo, const std::string& text) {
    // Exact, case-sensitive match; a text no item has gives -1, which leaves the combo with no
    // selection.
    combo->setCurrentIndex(combo->findText(ToQ(text), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// NumberItems(2, 16) gives the fifteen items "2" to "16"; darkness and speed are matched by Get
// and sent by Set as this item text, not by index.
QStringList NumberItems(int first, int last) {
    QStringList items;
    for (int n = first; n <= last; ++n) items << QString::number(n);
    return items;
}

}  // namespace

// Plain decimal, with a minus for negatives, so a combo with no selection turns into "-1" in the
// block.
std::string IntToText(int value) { return std::to_string(value); }

// Shown by Set when the port cannot be reopened, before anything is sent.
const char* const TXeConfigFrame::kUnreachableText = "The printer could not be reached. No settings were written.";
// Shown by Set when SendCommand returns zero; the port is already closed by then.
const char* const TXeConfigFrame::kNotSentText = "The settings could not be sent to the printer.";

VorlaPrinter& TXeConfigFrame::UnitPrinter() {
    // A function-local static: created on first use and shared by every instance of this page, so
    // Get, Set, ReadOffset and QueryEmulation all talk through the same object.
    static VorlaPrinter printer;
    return printer;
}

TXeConfigFrame::TXeConfigFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("XeConfigFrame");
    resize(762, 503);

    PageCtrl_Main = new QTabWidget(this);
    PageCtrl_Main->setObjectName("PageCtrl_Main");
    Tab_Config = MakeTab(PageCtrl_Main, "Tab_Config", "Printer Configuration");
    Tab_IO = MakeTab(PageCtrl_Main, "Tab_IO", "Printer I/O Setup");
    Tab_Misc = MakeTab(PageCtrl_Main, "Tab_Misc", "Miscellaneous");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(PageCtrl_Main);

    // The tick boxes the lines below set are created by BuildConfigTab, so the builders must run
    // first.
    BuildConfigTab();
    BuildIoTab();
    BuildMiscTab();

    // The WiFi sub-page shows only for printers that have it.
    PageCtrl_IO->setTabVisible(PageCtrl_IO->indexOf(Tab_WiFi), false);
    PageCtrl_Main->setCurrentIndex(0);
    PageCtrl_IO->setCurrentIndex(0);
    // The same ticks the Default button restores: every printing row on, every device row off.
    CheckPrintingBoxes(true);
    CheckDeviceBoxes(false);
    TypedStopPosText = "0";
}

// Builds the settings tab. For language, keyboard, codepage, buzzer, smart backfeed, top of form
// and auto sensor mode, Set sends the selected index and Get selects by index. The order of their
// items is therefore the printer's numbering, and reordering a list changes what gets written.
void TXeConfigFrame::BuildConfigTab() {
    QWidget* tab = Tab_Config;
    // Printing rows on the left, device rows on the right, each column its own grid so a
    // tall row on one side does not stretch the other.
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    for (QGridLayout* grid : {left, right}) {
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(3);
        grid->setColumnStretch(2, 1);
    }

    // One setting row: tick box, label, value control.
    int rowLeft = 0;
    int rowRight = 0;
    // Both row counters are captured by reference, so each call puts its three widgets on the next
    // free row of the column it names.
    auto row = [&](bool onRight, QCheckBox*& chk, const char* chkName, QLabel*& lbl, const char* lblName,
                   const char* caption, QWidget* value) {
        chk = new QCheckBox(tab);
        chk->setObjectName(chkName);
        lbl = new QLabel(ToQ(caption), tab);
        lbl->setObjectName(lblName);
        lbl->setTextFormat(Qt::PlainText);
        // A caption longer than its side has room for goes on to a second line; the value
        // keeps room for its longest choice.
        lbl->setWordWrap(true);
        // Minimum horizontally: the value may grow but never shrinks below its size hint, so the
        // wrapping label gives way first.
        value->setSizePolicy(QSizePolicy::Minimum, value->sizePolicy().verticalPolicy());
        QGridLayout* grid = onRight ? right : left;
        int& r = onRight ? rowRight : rowLeft;
        grid->addWidget(chk, r, 0);
        grid->addWidget(lbl, r, 1);
        grid->addWidget(value, r, 2);
        ++r;
    };

    Cbo_Darkness = MakeCombo(tab, "Cbo_Darkness", NumberItems(0, 19));
    row(false, Chk_Darkness, "Chk_Darkness", Lbl_Darkness, "Lbl_Darkness", "Darkness", Cbo_Darkness);
    Cbo_Speed = MakeCombo(tab, "Cbo_Speed", NumberItems(2, 16));
    row(false, Chk_Speed, "Chk_Speed", Lbl_Speed, "Lbl_Speed", "Speed", Cbo_Speed);
    // Set sends only the leading digit of the item text, and Get selects by the number it reads,
    // so the items must stay in digit order.
    Cbo_Stripper = MakeCombo(tab, "Cbo_Stripper", {"0 (None)", "1 (Stripper On)", "2 (Applicator On)"});
    row(false, Chk_Stripper, "Chk_Stripper", Lbl_Stripper, "Lbl_Stripper", "Stripper", Cbo_Stripper);
    SpinEd_PerCut = MakeSpin(tab, "SpinEd_PerCut", 0, 32767);
    row(false, Chk_PerCut, "Chk_PerCut", Lbl_PerCut, "Lbl_PerCut", "Label per Cut", SpinEd_PerCut);
    Cbo_PrintingMode = MakeCombo(tab, "Cbo_PrintingMode", {"Thermal Transfer", "Direct Thermal"});
    row(false, Chk_PrintingMode, "Chk_PrintingMode", Lbl_PrintingMode, "Lbl_PrintingMode", "Printing Mode",
        Cbo_PrintingMode);
    SpinEd_StopPos = MakeSpin(tab, "SpinEd_StopPos", 0, 40);
    row(false, Chk_StopPos, "Chk_StopPos", Lbl_StopPos, "Lbl_StopPos", "Tear-off Position (mm)", SpinEd_StopPos);
    Cbo_AutoSensorMode = MakeCombo(tab, "Cbo_AutoSensorMode", {"Reflective", "See-through", "Auto"});
    row(false, Chk_AutoSensorMode, "Chk_AutoSensorMode", Lbl_AutoSensorMode, "Lbl_AutoSensorMode",
        "Auto Sensor Mode", Cbo_AutoSensorMode);
    // Set sends the index, not the text: "WINDOWS 1252" at index 14 goes out as
    // "^XSET,CODEPAGE,14".
    Cbo_Codepage = MakeCombo(tab, "Cbo_Codepage",
                             {"CODEPAGE 850", "CODEPAGE 852", "CODEPAGE 437", "CODEPAGE 860", "CODEPAGE 863",
                              "CODEPAGE 865", "CODEPAGE 857", "CODEPAGE 861", "CODEPAGE 862", "CODEPAGE 855",
                              "CODEPAGE 866", "CODEPAGE 737", "CODEPAGE 851", "CODEPAGE 869", "WINDOWS 1252",
                              "WINDOWS 1250", "WINDOWS 1251", "WINDOWS 1253", "WINDOWS 1254", "WINDOWS 1255",
                              "WINDOWS 1257"});
    row(false, Chk_Codepage, "Chk_Codepage", Lbl_Codepage, "Lbl_Codepage", "Codepage Setup", Cbo_Codepage);
    SpinEd_XOffset = MakeSpin(tab, "SpinEd_XOffset", -400, 400);
    row(false, Chk_XOffset, "Chk_XOffset", Lbl_XOffset, "Lbl_XOffset", "Horizontal Offset", SpinEd_XOffset);
    SpinEd_YOffset = MakeSpin(tab, "SpinEd_YOffset", -400, 400);
    row(false, Chk_YOffset, "Chk_YOffset", Lbl_YOffset, "Lbl_YOffset", "Vertical Offset", SpinEd_YOffset);
    SpinEd_Width = MakeSpin(tab, "SpinEd_Width", 4, 32767);
    row(false, Chk_Width, "Chk_Width", Lbl_Width, "Lbl_Width", "Paper Width", SpinEd_Width);
    SpinEd_Length = MakeSpin(tab, "SpinEd_Length", 4, 32767);
    row(false, Chk_Length, "Chk_Length", Lbl_Length, "Lbl_Length", "Paper Length", SpinEd_Length);
    SpinEd_Gap = MakeSpin(tab, "SpinEd_Gap", 0, 32767);
    row(false, Chk_Gap, "Chk_Gap", Lbl_Gap, "Lbl_Gap", "Gap", SpinEd_Gap);

    Cbo_LcdLang = MakeCombo(tab, "Cbo_LcdLang",
                            {"English", "German", "French", "Spanish", "Italian", "Simplified Chinese",
                             "Traditonal Chinese", "Turkish", "Japanese / Polish", "Russian"});
    row(true, Chk_LcdLang, "Chk_LcdLang", Lbl_LcdLang, "Lbl_LcdLang", "LCD Language", Cbo_LcdLang);
    Cbo_Keyboard = MakeCombo(tab, "Cbo_Keyboard",
                             {"US", "UK", "French", "German", "Spanish", "Italian", "Finnish", "Dutch", "Belgian",
                              "Russian", "Norwegian", "Icelandic", "Swedish", "Greek", "Czech"});
    row(true, Chk_Keyboard, "Chk_Keyboard", Lbl_Keyboard, "Lbl_Keyboard", "Keyboard Setup", Cbo_Keyboard);
    Cbo_Buzzer = MakeCombo(tab, "Cbo_Buzzer", {"OFF", "ON"});
    row(true, Chk_Buzzer, "Chk_Buzzer", Lbl_Buzzer, "Lbl_Buzzer", "Buzzer", Cbo_Buzzer);
    Cbo_SmartBack = MakeCombo(tab, "Cbo_SmartBack", {"OFF", "ON"});
    row(true, Chk_SmartBack, "Chk_SmartBack", Lbl_SmartBack, "Lbl_SmartBack", "Smart Backfeed", Cbo_SmartBack);
    Cbo_TopOfForm = MakeCombo(tab, "Cbo_TopOfForm", {"0", "1", "2", "3"});
    row(true, Chk_TopOfForm, "Chk_TopOfForm", Lbl_TopOfForm, "Lbl_TopOfForm", "Top of Form", Cbo_TopOfForm);
    // Set passes the item text on as the emulation name, so each text must be one
    // EmulationReturnCommand knows; an unknown one ends the block with its default.
    Cbo_Simulation = MakeCombo(tab, "Cbo_Simulation", {"Auto", "KVPL", "KEPL", "KZPL", "KDPL", "KPOS", "KCPCL"});
    row(true, Chk_Simulation, "Chk_Simulation", Lbl_Simulation, "Lbl_Simulation", "PL Simulation", Cbo_Simulation);

    // The clock row: where the date and time come from, and the user's own choice.
    auto* rtc = new QWidget(tab);
    auto* rtcLayout = new QGridLayout(rtc);
    rtcLayout->setContentsMargins(0, 0, 0, 0);
    RBtn_RtcByPC = new QRadioButton("Set By PC Time", rtc);
    RBtn_RtcByPC->setObjectName("RBtn_RtcByPC");
    // PC time is the default source; RtcValue reads this button only when the block is built.
    RBtn_RtcByPC->setChecked(true);
    RBtn_RtcByUser = new QRadioButton("Set By User", rtc);
    RBtn_RtcByUser->setObjectName("RBtn_RtcByUser");
    DateTimePicker_Date = new QDateEdit(QDate::currentDate(), rtc);
    DateTimePicker_Date->setObjectName("DateTimePicker_Date");
    DateTimePicker_Date->setDisplayFormat("yyyy/MM/dd");
    DateTimePicker_Time = new QTimeEdit(QTime::currentTime(), rtc);
    DateTimePicker_Time->setObjectName("DateTimePicker_Time");
    DateTimePicker_Time->setDisplayFormat("HH:mm:ss");
    // The date and time keep room for all of their digits.
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker_Date), static_cast<QWidget*>(DateTimePicker_Time)})
        w->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    rtcLayout->addWidget(RBtn_RtcByPC, 0, 0);
    rtcLayout->addWidget(RBtn_RtcByUser, 0, 1);
    rtcLayout->addWidget(DateTimePicker_Date, 0, 2);
    rtcLayout->addWidget(DateTimePicker_Time, 0, 3);
    rtcLayout->setColumnStretch(4, 1);
    // Too wide for one side: its own rows below both, the choices under the caption.
    Chk_RTC = new QCheckBox(tab);
    Chk_RTC->setObjectName("Chk_RTC");
    Lbl_RTC = new QLabel("RTC Date / Time (Set Only)", tab);
    Lbl_RTC->setObjectName("Lbl_RTC");
    Lbl_RTC->setTextFormat(Qt::PlainText);
    auto* clock = new QGridLayout;
    clock->setHorizontalSpacing(8);
    clock->setVerticalSpacing(4);
    clock->addWidget(Chk_RTC, 0, 0);
    clock->addWidget(Lbl_RTC, 0, 1);
    clock->addWidget(rtc, 1, 1);
    clock->setColumnStretch(1, 1);

    auto* pwd = new QWidget(tab);
    auto* pwdLayout = new QHBoxLayout(pwd);
    pwdLayout->setContentsMargins(0, 0, 0, 0);
    // Index 0 ("OFF") sends no password text; index 1 sends the edit's text with it.
    Cbo_LcdPwd = MakeCombo(pwd, "Cbo_LcdPwd", {"OFF", "ON"});
    Ed_LcdPwd = MakeEdit(pwd, "Ed_LcdPwd");
    pwdLayout->addWidget(Cbo_LcdPwd);
    pwdLayout->addWidget(Ed_LcdPwd);
    row(true, Chk_LcdPwd, "Chk_LcdPwd", Lbl_LcdPwd, "Lbl_LcdPwd", "LCD Password (Set Only)", pwd);

    // Rows the form keeps hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{Chk_Width, Lbl_Width, SpinEd_Width, Chk_Length, Lbl_Length,
                                                      SpinEd_Length, Chk_Gap, Lbl_Gap, SpinEd_Gap, Chk_LcdPwd,
                                                      Lbl_LcdPwd, Cbo_LcdPwd, Ed_LcdPwd})
        w->setVisible(false);
    // Stretching the row after the last one keeps the rows packed at the top of a taller tab.
    left->setRowStretch(rowLeft, 1);
    right->setRowStretch(rowRight, 1);
    auto* rows = new QHBoxLayout;
    rows->addLayout(left, 1);
    rows->addSpacing(16);
    rows->addLayout(right, 1);

    // Printer facts above the rows.
    auto* info = new QHBoxLayout;
    auto* modelLabel = new QLabel("Printer Model", tab);
    modelLabel->setObjectName("Lbl_PrinterModel");
    auto* resolutionLabel = new QLabel("Resolution", tab);
    resolutionLabel->setObjectName("Lbl_Resolution");
    Ed_PrinterModel = MakeEdit(tab, "Ed_PrinterModel");
    Ed_PrinterModel->setReadOnly(true);
    Ed_Resolution = MakeEdit(tab, "Ed_Resolution");
    Ed_Resolution->setReadOnly(true);
    info->addWidget(modelLabel);
    info->addWidget(Ed_PrinterModel, 2);
    info->addSpacing(16);
    info->addWidget(resolutionLabel);
    info->addWidget(Ed_Resolution, 1);
    info->addStretch(2);

    auto* buttons = new QHBoxLayout;
    Btn_SelectAll = MakeButton(tab, "Btn_SelectAll", "Select All");
    Btn_UnselectAll = MakeButton(tab, "Btn_UnselectAll", "Unselect All");
    Btn_Default = MakeButton(tab, "Btn_Default", "Default");
    // Hidden, and EnableButtons never touches it; its click stays connected and restores the
    // start-up ticks.
    Btn_Default->setVisible(false);
    Btn_Get_Config = MakeButton(tab, "Btn_Get_Config", "Get");
    Btn_Set_Config = MakeButton(tab, "Btn_Set_Config", "Set");
    buttons->addWidget(Btn_SelectAll);
    buttons->addWidget(Btn_UnselectAll);
    buttons->addWidget(Btn_Default);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Get_Config);
    buttons->addWidget(Btn_Set_Config);

    // Narrow margins and gaps leave the rows the height of captions that break onto a second
    // line (longer translated texts, in faces with tall lines).
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(info);
    layout->addLayout(rows, 1);
    layout->addLayout(clock);
    layout->addLayout(buttons);

    connect(Btn_Default, &QPushButton::clicked, this, &TXeConfigFrame::Btn_DefaultClick);
    connect(Btn_SelectAll, &QPushButton::clicked, this, &TXeConfigFrame::Btn_SelectAllClick);
    connect(Btn_UnselectAll, &QPushButton::clicked, this, &TXeConfigFrame::Btn_UnselectAllClick);
    connect(Btn_Get_Config, &QPushButton::clicked, this, &TXeConfigFrame::Btn_Get_ConfigClick);
    connect(Btn_Set_Config, &QPushButton::clicked, this, &TXeConfigFrame::Btn_Set_ConfigClick);
    // The per-cut rule runs on every change of these values, also those a "Get" makes; the
    // stripper rule only on the user's own choice.
    for (QSpinBox* spin : {SpinEd_PerCut, SpinEd_Width, SpinEd_Length, SpinEd_Gap})
        connect(spin, &QSpinBox::valueChanged, this, &TXeConfigFrame::SpinEd_PerCutChange);
    // A Get that selects a stripper mode programmatically does not fire activated, so it never
    // zeroes the per-cut count.
    connect(Cbo_Stripper, &QComboBox::activated, this, &TXeConfigFrame::Cbo_StripperChange);
    // Enter in these spin edits commits the typed number (see eventFilter).
    for (QSpinBox* spin : {SpinEd_StopPos, SpinEd_XOffset, SpinEd_YOffset}) spin->installEventFilter(this);
}

// Builds the Miscellaneous tab: one button and a menu of four auto-sensing choices, each action
// wired to its own handler.
void TXeConfigFrame::BuildMiscTab() {
    Btn_AutoSensing = MakeButton(Tab_Misc, "Btn_AutoSensing", "setup autosensing");
    Menu_sensing = new QMenu(this);
    Menu_sensing->setObjectName("Menu_sensing");
    // Returns the action so each MItm_ member keeps it; the frame is the connection's context, so
    // the connections end with the frame.
    auto add = [this](const char* name, const char* caption, void (TXeConfigFrame::*handler)()) {
        QAction* action = Menu_sensing->addAction(ToQ(caption));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    MItm_SensingNone = add("MItm_SensingNone", "None", &TXeConfigFrame::MItm_SensingNoneClick);
    MItm_SensingOn = add("MItm_SensingOn", "when the printer is turned on", &TXeConfigFrame::MItm_SensingOnClick);
    MItm_SensingClose =
        add("MItm_SensingClose", "when the printer cover is closed", &TXeConfigFrame::MItm_SensingCloseClick);
    MItm_SensingAll = add("MItm_SensingAll", "when the printer is turned on or when the printer cover is closed",
                          &TXeConfigFrame::MItm_SensingAllClick);
    connect(Btn_AutoSensing, &QPushButton::clicked, this, &TXeConfigFrame::Btn_AutoSensingClick);
    auto* layout = new QVBoxLayout(Tab_Misc);
    auto* line = new QHBoxLayout;
    line->addWidget(Btn_AutoSensing);
    line->addStretch(1);
    layout->addLayout(line);
    layout->addStretch(1);
}

// The thirteen left-column boxes, including those of the hidden width, length and gap rows, so
// Select All and Default tick those too.
std::vector<QCheckBox*> TXeConfigFrame::PrintingBoxes() const {
    return {Chk_Darkness,       Chk_Speed,    Chk_Stripper, Chk_PerCut,   Chk_PrintingMode,
            Chk_StopPos,        Chk_AutoSensorMode, Chk_Codepage, Chk_XOffset, Chk_YOffset,
            Chk_Width,          Chk_Length,   Chk_Gap};
}

// The eight right-hand boxes, including the clock and the hidden password row; BuildSettingsBlock
// checks that row's visibility as well as its tick.
std::vector<QCheckBox*> TXeConfigFrame::DeviceBoxes() const {
    return {Chk_LcdLang, Chk_Keyboard, Chk_Buzzer, Chk_SmartBack, Chk_TopOfForm, Chk_Simulation, Chk_RTC,
            Chk_LcdPwd};
}

void TXeConfigFrame::CheckPrintingBoxes(bool ticked) {
    for (QCheckBox* box : PrintingBoxes()) box->setChecked(ticked);
}

void TXeConfigFrame::CheckDeviceBoxes(bool ticked) {
    for (QCheckBox* box : DeviceBoxes()) box->setChecked(ticked);
}

void TXeConfigFrame::Btn_DefaultClick() {
    CheckPrintingBoxes(true);
    CheckDeviceBoxes(false);
}

void TXeConfigFrame::Btn_SelectAllClick() {
    CheckPrintingBoxes(true);
    CheckDeviceBoxes(true);
}

void TXeConfigFrame::Btn_UnselectAllClick() {
    CheckPrintingBoxes(false);
    CheckDeviceBoxes(false);
}

void TXeConfigFrame::EnableButtons(bool enabled) {
    // The menus are switched only when a main window is registered, so the page also works with
    // none.
    if (MainForm) MainForm->EnableMenus(enabled);
    Btn_Get_Config->setEnabled(enabled);
    Btn_Set_Config->setEnabled(enabled);
    Btn_SelectAll->setEnabled(enabled);
    Btn_UnselectAll->setEnabled(enabled);
}

// Static, so helpers outside the class can use it; it returns the part count, which
// SelectFromFirstLine checks before reading parts[0].
int TXeConfigFrame::SplitText(const std::string& delimiter, const std::string& text,
                              std::vector<std::string>& parts) {
    return cFunc::SplitText(delimiter, text, parts);
}

void TXeConfigFrame::SpinEd_PerCutChange() {
    // Stripper and label-per-cut exclude each other: a nonzero count puts the stripper back to "0
    // (None)". Because width, length and gap changes also run this, a Get that sets them
    // re-applies the rule.
    if (SpinEd_PerCut->value() != 0 && Cbo_Stripper->currentIndex() != 0) Cbo_Stripper->setCurrentIndex(0);
}

void TXeConfigFrame::Cbo_StripperChange() {
    // The reverse rule for the user's stripper choice: choosing 1 or 2 while a count is set zeroes
    // the count. That setValue(0) runs SpinEd_PerCutChange, which finds the count 0 and stops, so
    // the two rules do not loop.
    if (SpinEd_PerCut->value() != 0 && Cbo_Stripper->currentIndex() != 0) SpinEd_PerCut->setValue(0);
}

// A plain box titled with the application's name; while the user leaves an exchange, nothing
// shows.
void TXeConfigFrame::Message(const std::string& text) { ShowBox(TBoxKind::Plain, ApplicationTitle(), text); }

// ---------------------------------------------------------------------------------------
// Get

void TXeConfigFrame::Btn_Get_ConfigClick() {
    // The queries run in a fixed order on one open port: configuration, network configuration,
    // both offsets, then language and keyboard where allowed. A port that does not reopen ends the
    // click silently, unlike Set.
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableButtons(on); });
    // When the guard is not acquired, the click sends nothing and changes nothing.
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;

    printer.SendCommand("\r\n^XGET,CONFIG\r\n");
    // The configuration reply gets 9000 as ReadUntil's first argument, against 1000 for every
    // other query here, and is read up to "Code Page:".
    ParseConfigReply(printer.ReadUntil(9000, "Code Page:", ReplyKind::Settings));

    printer.SendCommand("\r\n^XSET,NETCONFIG\r\n");
    ParseNetConfigReply(printer.ReadUntil(1000, "^Y", ReplyKind::Settings));

    ReadOffset("\r\n~S,OFFSETX\r\n", SpinEd_XOffset);
    ReadOffset("\r\n~S,OFFSETY\r\n", SpinEd_YOffset);

    // The labels' own enabled state, as the start-up sets it by printer model.
    if (!Lbl_LcdLang->testAttribute(Qt::WA_ForceDisabled)) {
        printer.SendCommand("^XGET,LANGUAGE\r\n");
        // The reply is read to its first CR LF; its first line is the combo index.
        ParseLanguageReply(printer.ReadUntil(1000, "\r\n"));
    }
    if (!Lbl_Keyboard->testAttribute(Qt::WA_ForceDisabled)) {
        printer.SendCommand("^XGET,KEYBOARD\r\n");
        ParseKeyboardReply(printer.ReadUntil(1000, "\r\n"));
    }
    // The guard closes the port and enables the menus and buttons again.
}

// An empty reply leaves the spin edit as it was. Otherwise the trimmed number is set, and setValue
// clamps it into -400 to 400, so "500" shows 400.
void TXeConfigFrame::ReadOffset(const std::string& command, QSpinBox* spin) {
    VorlaPrinter& printer = UnitPrinter();
    printer.SendCommand(command);
    const std::string text = printer.ReadUntil(1000, "\r\n");
    if (!text.empty()) spin->setValue(StrToInt(TrimText(text)));
}

void TXeConfigFrame::ParseConfigReply(const std::string& reply) {
    // Works on an upper-cased copy. "SERIAL PORT: " becomes "^Y", so that field starts a ^ item of
    // its own, and "OPTION:" becomes a blank that later breaks the line.
    std::string text = UpperCase(reply);
    ReplaceAll(text, "SERIAL PORT: ", "^Y");
    ReplaceAll(text, "OPTION:", " ");

    GlobalData.EmulationFromFirmware(text);

    // The page's own letter map: T and P give "Auto" here, KPOS and KCPCL are never chosen.
    const size_t dot = text.find('.');
    // Read before blanks become line breaks. If the first dot is at index 6, text[4] decides, and
    // 'Z' selects index 3 ("KZPL"). With no dot, or a dot at index 0 or 1, the selection stays as
    // it was.
    if (dot != std::string::npos && dot >= 2) {
        switch (text[dot - 2]) {
        case 'G': Cbo_Simulation->setCurrentIndex(1); break;
        case 'E': Cbo_Simulation->setCurrentIndex(2); break;
        case 'Z': Cbo_Simulation->setCurrentIndex(3); break;
        case 'D': Cbo_Simulation->setCurrentIndex(4); break;
        default: Cbo_Simulation->setCurrentIndex(0); break;
        }
    }

    // Each blank becomes its own line break, so "^H10 ^S4" splits into "^H10" and "^S4"; lines not
    // starting with ^ are skipped.
    ReplaceAll(text, " ", "\r\n");
    std::vector<std::string> lines;
    SplitText("\r\n", text, lines);
    for (const std::string& line : lines) {
        if (line.size() < 2 || line[0] != '^') continue;
        const std::string value = ValueAfterPrefix(line);
        // A line that cannot be converted is skipped; what it set before stays.
        try {
            // Lines are handled in reply order, and the spin values set here run the per-cut rule:
            // a nonzero ^D after ^O resets the stripper to 0, while ^O after ^D keeps it.
            switch (line[1]) {
            case 'E': SpinEd_StopPos->setValue(StrToInt(value)); break;
            case 'H': SelectText(Cbo_Darkness, value); break;
            case 'S': SelectText(Cbo_Speed, value); break;
            case 'O': {
                int n = StrToInt(value);
                // A number past the three items falls back to "0 (None)"; a negative one selects
                // nothing through SelectIndex.
                if (n >= Cbo_Stripper->count()) n = 0;
                SelectIndex(Cbo_Stripper, n);
                break;
            }
            case 'D': SpinEd_PerCut->setValue(StrToInt(value)); break;
            // "T" selects Thermal Transfer; any other value, the empty one included, selects
            // Direct Thermal.
            case 'A': Cbo_PrintingMode->setCurrentIndex(value == "T" ? 0 : 1); break;
            case 'W': SpinEd_Width->setValue(StrToInt(value)); break;
            case 'Q': {
                // "^Q100,3" gives length 100 and gap 3. With no comma the length is still set, and
                // the throw only skips the gap.
                std::vector<std::string> parts;
                SplitText(",", value, parts);
                SpinEd_Length->setValue(StrToInt(parts.empty() ? std::string() : parts[0]));
                if (parts.size() < 2) throw ConversionError("no gap after the length");
                SpinEd_Gap->setValue(StrToInt(parts[1]));
                break;
            }
            default: break;
            }
        } catch (const ConversionError&) {
        }
    }
}

// The network reply is split on ";" and is not upper-cased. A ^G item selects the auto-sensor mode
// by number; a ^X item may set one of four combos from a key it holds.
void TXeConfigFrame::ParseNetConfigReply(const std::string& reply) {
    std::vector<std::string> items;
    SplitText(";", reply, items);
    for (const std::string& item : items) {
        if (item.size() < 2 || item[0] != '^') continue;
        const std::string value = ValueAfterPrefix(item);
        if (item[1] == 'G') {
            SelectIndex(Cbo_AutoSensorMode, StrToInt(value));
        } else if (item[1] == 'X') {
            struct Key {
                const char* key;
                size_t digits;
                QComboBox* combo;
            };
            // The keys are tried in this order, and only the first one found in the item is used.
            for (const Key& k : {Key{"CODEPAGE,", 2, Cbo_Codepage}, Key{"BACKFEED,", 1, Cbo_SmartBack},
                                 Key{"TOPOFFORM,", 1, Cbo_TopOfForm}, Key{"BUZZER,", 1, Cbo_Buzzer}}) {
                const size_t at = value.find(k.key);
                if (at == std::string::npos) continue;
                // Reads a fixed number of digits after the key: for "^XSET,CODEPAGE,12" the value
                // is "SET,CODEPAGE,12", giving index 12; for "^XBUZZER,1" the one digit "1"
                // selects "ON".
                SelectIndex(k.combo, StrToInt(value.substr(at + std::char_traits<char>::length(k.key), k.digits)));
                break;
            }
        }
    }
}

namespace {
// Selects the item whose index is the reply's first line: "3" before the first CR LF selects item
// 3. An out-of-range number leaves no selection, and an empty split changes nothing.
void SelectFromFirstLine(QComboBox* combo, const std::string& reply) {
    std::vector<std::string> parts;
    if (TXeConfigFrame::SplitText("\r\n", reply, parts) > 0) SelectIndex(combo, StrToInt(parts[0]));
}
}  // namespace

void TXeConfigFrame::ParseLanguageReply(const std::string& reply) { SelectFromFirstLine(Cbo_LcdLang, reply); }

void TXeConfigFrame::ParseKeyboardReply(const std::string& reply) { SelectFromFirstLine(Cbo_Keyboard, reply); }

// ---------------------------------------------------------------------------------------
// Set

std::string TXeConfigFrame::QueryEmulation() {
    // Asks with ~B and reads two CR LF-ended pieces, the first with the longer limit. The firmware
    // text starts five characters past "F/W :"; with the marker at index 10 in a 20-character
    // reply, it is characters 15 to 18, trimmed. Without the marker an empty text goes to
    // EmulationFromFirmware, whose result is returned.
    VorlaPrinter& printer = UnitPrinter();
    printer.SendCommand("\r\n~B\r\n");
    std::string reply = printer.ReadUntil(9000, "\r\n");
    reply += printer.ReadUntil(1000, "\r\n");
    std::string firmware;
    const size_t at = reply.find("F/W :");
    if (at != std::string::npos) {
        const size_t from = at + 5;
        // Up to, not including, the reply's last character.
        const size_t end = reply.size() - 1;
        firmware = TrimText(from < end ? reply.substr(from, end - from) : std::string());
    }
    return GlobalData.EmulationFromFirmware(firmware);
}

// Names must match exactly, so "kzpl" in lower case falls to the default command.
std::string TXeConfigFrame::EmulationReturnCommand(const std::string& emulation) {
    if (emulation == "KVPL") return "\r\n~S,ESG\r\n";
    if (emulation == "KEPL") return "\r\n~S,ESE\r\n";
    if (emulation == "KZPL") return "\r\n~S,ESZ\r\n";
    if (emulation == "KPOS") return "\r\n~S,ESL\r\n";
    if (emulation == "KCPCL") return "\r\n~S,ESCPCL\r\n";
    if (emulation == "KDPL") return "\r\n~S,ESD\r\n";
    return "\r\n~S,ESA\r\n";  // "Auto", KCPL and anything else
}

std::string TXeConfigFrame::RtcValue() const {
    // Two-digit month, day, year, hour, minute and second, comma-separated. PC time is taken when
    // the block is built; otherwise the two pickers give it.
    if (RBtn_RtcByPC->isChecked())
        return FromQ(QDateTime::currentDateTime().toString("MM,dd,yy,HH,mm,ss"));
    return FromQ(DateTimePicker_Date->date().toString("MM,dd,yy,") + DateTimePicker_Time->time().toString("HH,mm,ss"));
}

// Each ticked row adds one CR LF-ended command, in a fixed order, so a block with no ticks holds
// only its first and last commands. The first line equals EmulationReturnCommand's default result;
// the last is chosen from the emulation passed in.
std::string TXeConfigFrame::BuildSettingsBlock(const std::string& emulation) const {
    // A combo with no selection is sent as "-1".
    auto index = [](const QComboBox* combo) { return IntToText(combo->currentIndex()); };
    std::string block = "\r\n~S,ESA\r\n";
    if (Chk_Darkness->isChecked()) block += "^H" + ItemText(Cbo_Darkness) + "\r\n";
    if (Chk_Speed->isChecked()) block += "^S" + ItemText(Cbo_Speed) + "\r\n";
    // Only the item's first character is sent: "2 (Applicator On)" gives "^O2", and no selection
    // gives "^O" with nothing after it.
    if (Chk_Stripper->isChecked()) block += "^O" + ItemText(Cbo_Stripper).substr(0, 1) + "\r\n";
    // SpinValue reads the typed text, so a number not yet committed is sent clamped into the
    // range; text that is no number sends the minimum and resets the field to it.
    if (Chk_PerCut->isChecked()) block += "^D" + IntToText(SpinValue(SpinEd_PerCut)) + "\r\n";
    if (Chk_PrintingMode->isChecked()) block += Cbo_PrintingMode->currentIndex() == 0 ? "^AT\r\n" : "^AD\r\n";
    if (Chk_StopPos->isChecked()) block += "^E" + IntToText(SpinValue(SpinEd_StopPos)) + "\r\n";
    if (Chk_AutoSensorMode->isChecked()) block += "^G" + index(Cbo_AutoSensorMode) + "\r\n";
    if (Chk_Codepage->isChecked()) block += "^XSET,CODEPAGE," + index(Cbo_Codepage) + "\r\n";
    if (Chk_LcdLang->isChecked()) block += "^XSET,LANGUAGE," + index(Cbo_LcdLang) + "\r\n";
    if (Chk_Keyboard->isChecked()) block += "^XSET,KEYBOARD," + index(Cbo_Keyboard) + "\r\n";
    if (Chk_Buzzer->isChecked()) block += "^XSET,BUZZER," + index(Cbo_Buzzer) + "\r\n";
    if (Chk_SmartBack->isChecked()) block += "^XSET,SMARTBACK," + index(Cbo_SmartBack) + "\r\n";
    if (Chk_TopOfForm->isChecked()) block += "^XSET,TOPOFFORM," + index(Cbo_TopOfForm) + "\r\n";
    if (Chk_XOffset->isChecked()) block += "~S,OFFSETX," + IntToText(SpinValue(SpinEd_XOffset)) + "\r\n";
    if (Chk_YOffset->isChecked()) block += "~S,OFFSETY," + IntToText(SpinValue(SpinEd_YOffset)) + "\r\n";
    if (Chk_RTC->isChecked()) block += "~D" + RtcValue() + "\r\n";
    // isVisibleTo: the row's own visibility, whether or not the page is on screen.
    if (Chk_LcdPwd->isVisibleTo(Tab_Config) && Chk_LcdPwd->isChecked()) {
        // "OFF" sends only 0; "ON" sends index 1 and the edit's text exactly as typed, commas
        // included.
        if (Cbo_LcdPwd->currentIndex() == 0)
            block += "^XSET,PASSWORD,0\r\n";
        else
            block += "^XSET,PASSWORD," + index(Cbo_LcdPwd) + "," + FromQ(Ed_LcdPwd->text()) + "\r\n";
    }
    block += EmulationReturnCommand(emulation);
    return block;
}

void TXeConfigFrame::Btn_Set_ConfigClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, [this](bool on) { EnableButtons(on); });
    if (!guard.Acquired()) return;

    // A printer that cannot be reached gets nothing, and the page does not claim success.
    if (printer.ReopenLastPort() != 1) {
        Message(kUnreachableText);
        return;
    }
    // The queried emulation is what the block restores at its end, unless the simulation row is
    // ticked; then the chosen item's text wins, so "KZPL" ends the block with "~S,ESZ".
    std::string emulation = QueryEmulation();
    if (Chk_Simulation->isChecked()) emulation = ItemText(Cbo_Simulation);

    const std::string block = BuildSettingsBlock(emulation);
    const int sent = printer.SendCommand("\r\n" + block + "\r\n");
    // Closed before either result box, so the port is not held open while a box waits for the
    // user.
    printer.ClosePort();
    // On a zero return the not-sent box shows, and GlobalData.Emulation stays as it was.
    if (!sent) {
        Message(kNotSentText);
        return;
    }
    // The printer now speaks the chosen emulation; the other pages follow it.
    if (Chk_Simulation->isChecked()) GlobalData.Emulation = emulation;
    // Shown after any successful send, even when no row was ticked and the block held only its two
    // fixed commands.
    Message(CompletionText);
}
