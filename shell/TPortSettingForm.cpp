/*
 * Runs the port-setting dialog. A search lists printers in a grid, the user picks an interface and
 * its port, and OK opens that port, sends the identify command and records the answer on the
 * class's static printer object. The main window reads that object after OK. Searcher runs the
 * search and reports back through the ShowStatus, ShowRows, list and baud-rate callbacks at the
 * end of the file. Both the first search, which runs when the dialog is first shown, and the OK
 * exchange hold busy_ through an ExchangeGuard; closing during them only requests a leave and
 * defers the close. Grid rows are counted with the header as row 0, so data row r is table row r -
 * 1.
 */
#include "shell/TPortSettingForm.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "printer/ConversionError.h"
#include "printer/Identification.h"
#include "printer/TGlobalData.h"
#include "printer/cFunc.h"
#include "gui/Application.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"
#include "gui/StatusPanels.h"
#include "shell/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <utility>

// One printer object for every dialog instance, separate from the main window's UnitPrinter;
// mi_PortClick passes this one to the status bar after OK.
VorlaPrinter TPortSettingForm::UnitPrinter;

namespace {

// A search row's comma-separated field k goes to column k + 1, since column 0 holds the row
// number.
enum Column { ColNumber = 0, ColInterface, ColModel, ColDpi, ColUsbOrBaud, ColIp, ColPort, ColumnCount };
const char* const kHeaders[ColumnCount] = {"", "Interface", "Model", "DPI", "USB / COM Baudrate", "IP Address", "Port"};
// "Interface" runs wider than 70 pixels in the bold faces Linux offers for Arial.
const int kColumnWidths[ColumnCount] = {40, 80, 70, 70, 210, 120, 70};

// Lets pending events such as grid repaints run, then pauses 50 ms.
void SearchPump() {
    platform::ProcessEvents();
    platform::SleepMs(50);
}

std::string SelectedText(const QComboBox* box) {
    // With no item selected this returns an empty string, not the combo's edit text.
    return box->currentIndex() < 0 ? std::string() : FromQ(box->itemText(box->currentIndex()));
}

void SelectItem(QComboBox* box, const std::string& text) {
    int index = box->findText(ToQ(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The match is exact and case-sensitive; text that matches no item leaves the current
    // selection as it was.
    if (index >= 0) box->setCurrentIndex(index);
}

// Draws every cell through the form's own drawing routine.
class TGridDelegate : public QStyledItemDelegate {
public:
    TGridDelegate(TPortSettingForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Save and restore keep the pen and brush set by the drawing routine from reaching the
        // next cell.
        painter->save();
        // Table row 0 is passed as grid row 1, because the drawing routine counts the header as
        // row 0.
        form_.Grid_PrinterDrawCell(*painter, index.column(), index.row() + 1, option.rect,
                                   option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

private:
    TPortSettingForm& form_;
};

// A control with its component name at its place; text: its caption, when it takes one.
template <class W, class... Text>
W* Make(QWidget* parent, const char* name, const QRect& geometry, const Text&... text) {
    // The caption arguments come before the parent, so a call with " Printer List " builds
    // QGroupBox(title, parent), and a call without text builds W(parent).
    W* w = new W(text..., parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

// Controls switched off around a search, and on again however it ends.
class ControlsOff {
public:
    explicit ControlsOff(TPortSettingForm& form) : form_(form) { form_.EnableControls(false); }
    // Controls come back on however the search ends, including by an exception.
    ~ControlsOff() { form_.EnableControls(true); }
private:
    TPortSettingForm& form_;
};

}  // namespace

// Reads the line edit directly, so it returns typed text the spin box has not yet taken as its
// value.
QString TCSpinEdit::Text() const { return lineEdit()->text(); }
void TCSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

// Never rewrites or refuses the text; a text that is not exactly a value in range is only
// "intermediate", so the spin box keeps its value until the change handler decides.
QValidator::State TCSpinEdit::validate(QString& input, int& pos) const {
    // Validation runs on copies, so the base check can never rewrite the user's text or move the
    // cursor.
    QString copy = input;
    int at = pos;
    const QValidator::State state = QSpinBox::validate(copy, at);
    // For "abc" the result is Intermediate and the value stays; SpinEd_NetPortChange then falls
    // back to Tag and sets 9100.
    return state == QValidator::Acceptable && copy == input ? state : QValidator::Intermediate;
}

TPortSettingForm::TPortSettingForm(QWidget* owner)
    : QDialog(owner),
      Searcher(UnitPrinter, *this),
      Initialising(Searcher.Initialising),
      FoundFirmware(Searcher.FoundFirmware),
      FoundModel(Searcher.FoundModel),
      FoundResolution(Searcher.FoundResolution) {
    BuildForm();
    FoundFirmware.clear();
    FoundModel.clear();
    FoundResolution.clear();
    // The port in use before the dialog opens; FormShow reselects the grid row that matches it.
    CurrentPortType = UnitPrinter.GetPortType();
    CurrentPortDescription = UnitPrinter.GetPortDescription();
    // Initialising stays true until FormShow has finished the first search.
    Initialising = true;
    FormCreate();
}

TPortSettingForm::~TPortSettingForm() = default;

void TPortSettingForm::BuildForm() {
    setObjectName("PortSettingForm");
    setWindowTitle("Port Setting");
    QFont font("Arial");
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    setFixedSize(764, 550);

    Grp_PrinterList = Make<QGroupBox>(this, "Grp_PrinterList", {8, 4, 748, 250}, " Printer List ");
    Grid_Printer = Make<QTableWidget>(Grp_PrinterList, "Grid_Printer", {8, 20, 732, 222});
    // Row 0 is the grid's own header: it stays in place, cannot be selected, and its dividers
    // size the columns.
    Grid_Printer->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The header takes no clicks and keeps no highlight, so it can never act as a selectable row.
    Grid_Printer->horizontalHeader()->setSectionsClickable(false);
    Grid_Printer->horizontalHeader()->setHighlightSections(false);
    Grid_Printer->verticalHeader()->hide();
    Grid_Printer->verticalHeader()->setDefaultSectionSize(24);
    Grid_Printer->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Printer->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Printer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the grid, so the grid deletes it.
    Grid_Printer->setItemDelegate(new TGridDelegate(*this, Grid_Printer));

    Grp_Communication = Make<QGroupBox>(this, "Grp_Communication", {8, 258, 748, 216}, " Communication ");
    QWidget* g = Grp_Communication;
    RBtn_USB = Make<QRadioButton>(g, "RBtn_USB", {16, 22, 90, 24}, "USB");
    Cbo_USB = Make<QComboBox>(g, "Cbo_USB", {110, 22, 420, 26});
    RBtn_COM = Make<QRadioButton>(g, "RBtn_COM", {16, 54, 90, 24}, "COM");
    Cbo_COM = Make<QComboBox>(g, "Cbo_COM", {110, 54, 150, 26});
    Cbo_COM->addItems({"COM1", "COM2", "COM3", "COM4"});
    // The designed COM1–COM4 items start with none selected; FillComList replaces them when the
    // printer object knows its ports.
    Cbo_COM->setCurrentIndex(-1);
    Lbl_Baud = Make<QLabel>(g, "Lbl_Baud", {280, 56, 90, 22}, "Baud Rate");
    Cbo_BaudRate = Make<QComboBox>(g, "Cbo_BaudRate", {370, 54, 110, 26});
    Cbo_BaudRate->addItems({"4800", "9600", "19200", "38400", "57600", "115200"});
    Chk_AutoBaudRate = Make<QCheckBox>(g, "Chk_AutoBaudRate", {110, 84, 520, 24},
                                       "Automatic switching baudrate when searching for printers");
    RBtn_LPT = Make<QRadioButton>(g, "RBtn_LPT", {16, 114, 90, 24}, "LPT");
    Cbo_LPT = Make<QComboBox>(g, "Cbo_LPT", {110, 114, 150, 26});
    Cbo_LPT->addItems({"LPT1", "LPT2"});
    RBtn_Driver = Make<QRadioButton>(g, "RBtn_Driver", {16, 146, 90, 24}, "Driver");
    Cbo_Driver = Make<QComboBox>(g, "Cbo_Driver", {110, 146, 420, 26});
    RBtn_NET = Make<QRadioButton>(g, "RBtn_NET", {16, 178, 90, 24}, "Network");
    Ed_IP = Make<widgets::TEdit>(g, "Ed_IP", {110, 178, 180, 26}, "192.168.102.101");
    Lbl_NetPort = Make<QLabel>(g, "Lbl_NetPort", {310, 180, 50, 22}, "Port");
    SpinEd_NetPort = Make<TCSpinEdit>(g, "SpinEd_NetPort", {370, 178, 110, 26});
    SpinEd_NetPort->setRange(0, 65535);
    SpinEd_NetPort->setValue(9100);
    // Tag keeps 9100 as the value used when the port field holds non-numeric text.
    SpinEd_NetPort->Tag = 9100;
    // The toggle handlers are connected later, so this check runs no handler; FormShow calls
    // RBtn_InterfaceClick itself.
    RBtn_USB->setChecked(true);

    Cbo_SearchInterface = Make<QComboBox>(this, "Cbo_SearchInterface", {8, 484, 110, 28});
    // Editable, so the typed text may match no item; Btn_SearchClick then gets index -1 and
    // searches USB.
    Cbo_SearchInterface->setEditable(true);
    Cbo_SearchInterface->addItems({"USB", "COM", "Network", "All"});
    Btn_Search = Make<QPushButton>(this, "Btn_Search", {126, 484, 110, 28}, "Search");
    CbbNetAdapter = Make<QComboBox>(this, "CbbNetAdapter", {250, 484, 200, 28});
    CbbNetAdapter->setEditable(true);
    CbbNetAdapter->setEditText("Default Adapter");
    Btn_OK = Make<QPushButton>(this, "Btn_OK", {560, 484, 90, 28}, "OK");
    Btn_Cancel = Make<QPushButton>(this, "Btn_Cancel", {662, 484, 90, 28}, "Cancel");
    // Two panels, 200 and 50 wide, written through ShowStatus.
    MyStatusBar = new TStatusPanels({200, 50}, this);
    MyStatusBar->setObjectName("MyStatusBar");
    MyStatusBar->setGeometry(0, 520, 764, 30);
    MyStatusBar->setSizeGripEnabled(false);

    // No default button: Enter in a field (the address, the port) starts nothing.
    for (QPushButton* b : {Btn_Search, Btn_OK, Btn_Cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Btn_Search, &QPushButton::clicked, this, &TPortSettingForm::Btn_SearchClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TPortSettingForm::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid_Printer, &QTableWidget::cellClicked, this, &TPortSettingForm::Grid_PrinterClick);
    connect(Grid_Printer, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // The current cell also changes when moving between columns of the same row; only
                // a row change reapplies the selection.
                if (row != previousRow) Grid_PrinterClick();
            });
    for (QRadioButton* button : {RBtn_USB, RBtn_COM, RBtn_LPT, RBtn_Driver, RBtn_NET})
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching interfaces toggles two buttons, one off and one on; acting only on the
            // checked one runs the handler once per switch.
            if (checked) RBtn_InterfaceClick();
        });
    // Every keystroke in the port field reaches the change handler, not only finished values.
    connect(SpinEd_NetPort->Edit(), &QLineEdit::textChanged, this, &TPortSettingForm::SpinEd_NetPortChange);
    connect(CbbNetAdapter, &QComboBox::currentIndexChanged, this, &TPortSettingForm::CbbNetAdapterChange);
    // Choosing an item and typing over it both update the main window's adapter.
    connect(CbbNetAdapter, &QComboBox::editTextChanged, this, &TPortSettingForm::CbbNetAdapterChange);
}

void TPortSettingForm::FormCreate() {
    SelectItem(Cbo_BaudRate, "9600");
    SelectItem(Cbo_LPT, "LPT1");
    InitGrid();
    FillAdapterList();
}

void TPortSettingForm::InitGrid() {
    // Blocked so that clearing the current cell does not reach Grid_PrinterClick and change the
    // radio buttons.
    QSignalBlocker quiet(Grid_Printer);
    Grid_Printer->setColumnCount(ColumnCount);
    // Until a search lists printers the grid shows its header alone, no empty row to select.
    Grid_Printer->setRowCount(0);
    for (int c = 0; c < ColumnCount; ++c) {
        SetCell(c, 0, kHeaders[c]);
        Grid_Printer->setColumnWidth(c, kColumnWidths[c]);
    }
    // Row 0 clears the current cell, so nothing is chosen until a search fills the grid.
    SetCurrentGridRow(0, ColInterface);
}

void TPortSettingForm::FillAdapterList() {
    // Without a main window, the adapter combo keeps its designed text.
    if (!MainForm) return;
    MainForm->RefreshAdapterList();
    {
        QSignalBlocker quiet(CbbNetAdapter);
        CbbNetAdapter->clear();
        for (const std::string& adapter : MainForm->AdapterList) CbbNetAdapter->addItem(ToQ(adapter));
        // Index 0 is the default adapter, the first entry RefreshAdapterList adds.
        CbbNetAdapter->setCurrentIndex(0);
    }
    // The combo's signals were blocked while it was filled, so the chosen adapter is passed to the
    // main window here.
    MainForm->SetSelectedAdapter(SelectedText(CbbNetAdapter));
}

void TPortSettingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent fires on every show; shown_ lets the first search run only once.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// The first search runs before the dialog can take input; the owner takes none meanwhile
// either, since the dialog's modality only holds once it is on screen.
void TPortSettingForm::FormShow() {
    QWidget* owner = parentWidget();
    const bool ownerWasEnabled = owner && owner->isEnabled();
    struct OwnerOff {
        QWidget* owner;
        bool restore;
        ~OwnerOff() {
            // The owner is re-enabled only if it was enabled before, so an owner disabled by
            // someone else stays disabled; this also happens when the search throws.
            if (owner && restore) owner->setEnabled(true);
        }
    } ownerOff{owner, ownerWasEnabled};
    if (owner) owner->setEnabled(false);

    // Choice 0 searches USB.
    Search(0);
    Cbo_SearchInterface->setCurrentIndex(0);
    // Uses the COM port names the printer object holds after the search; when it holds none, the
    // designed COM1–COM4 stay.
    FillComList();
    if (CurrentPortType == "USB") {
        for (int row = 1; row < GridRowCount(); ++row) {
            // Reselects the USB row whose description matches the USB port open before the dialog.
            if (Cell(ColInterface, row) == "USB" && Cell(ColUsbOrBaud, row) == CurrentPortDescription) {
                SetCurrentGridRow(row, ColInterface);
                break;
            }
        }
    }
    // Cleared before RBtn_InterfaceClick, which enables the fields of the checked interface.
    Initialising = false;
    RBtn_InterfaceClick();
}

void TPortSettingForm::FillComList() {
    if (UnitPrinter.ComPorts.empty()) return;
    Cbo_COM->clear();
    for (const std::string& name : UnitPrinter.ComPorts) Cbo_COM->addItem(ToQ(name));
    Cbo_COM->setCurrentIndex(-1);
}

void TPortSettingForm::Search(int interfaceChoice) {
    // Cancel, Escape and the close box leave the search; the search interface and the network
    // adapter lists stay usable, every other control of the dialog takes no input meanwhile.
    ExchangeGuard guard(busy_, nullptr, {{Btn_Cancel, Cbo_SearchInterface, CbbNetAdapter}, this});
    // A second search, or a search during OK, finds busy_ held and returns at once.
    if (!guard.Acquired()) return;
    struct Searching {
        TPortSettingForm& form;
        explicit Searching(TPortSettingForm& f) : form(f) { form.searching_ = true; }
        ~Searching() {
            form.searching_ = false;
            // On the way out a close asked for during the search is carried out once, through
            // QDialog::reject so the override's deferral is bypassed; std::exchange clears the
            // flag.
            if (std::exchange(form.closePending_, false)) form.QDialog::reject();
        }
    } searching(*this);
    // The search checks the guard's stop request, so Cancel, Escape or the close box can end it
    // early.
    Searcher.Search(interfaceChoice, &guard.StopRequest());
    // The selected row after the search sets the radio buttons and fields.
    ApplyGridSelection();
}

// The dialog's printer and its open port belong to a running search or OK exchange, which would
// go on behind a closed dialog (and the window it blocked) until it ends.
void TPortSettingForm::reject() {
    if (searching_ || busy_) {
        // The exchange is left at once: its read stops, its port closes. A search then closes
        // the dialog; OK closes it with OK whatever its exchange found.
        ExchangeGuard::RequestLeave();
        closePending_ = true;
        return;
    }
    QDialog::reject();
}

void TPortSettingForm::FillGrid(const std::vector<std::string>& rows) {
    {
        QSignalBlocker quiet(Grid_Printer);
        // The table holds one row per printer, and the header adds the grid's row 0.
        Grid_Printer->setRowCount(static_cast<int>(rows.size()));
    }
    SearchPump();
    {
        QSignalBlocker quiet(Grid_Printer);
        for (size_t k = 0; k < rows.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            std::vector<std::string> fields;
            SplitText(",", rows[k], fields);
            SetCell(ColNumber, row, std::to_string(row));
            // For "COM,M,203,9600,,COM1" row 1 gets Interface COM, Model M, DPI 203, baud 9600, an
            // empty IP and Port COM1. Missing trailing fields become empty cells.
            for (int c = ColInterface; c < ColumnCount; ++c)
                SetCell(c, row, c - 1 < static_cast<int>(fields.size()) ? fields[c - 1] : std::string());
        }
        // The first printer found becomes the selected row, as the empty grid had it before.
        if (!rows.empty() && CurrentGridRow() == 0) SetCurrentGridRow(1, ColInterface);
    }
    SearchPump();
}

void TPortSettingForm::Btn_SearchClick() {
    if (busy_) return;
    ControlsOff off(*this);
    // ControlsOff has just disabled all controls, so Cancel is turned back on.
    Btn_Cancel->setEnabled(true);   // Cancel leaves the search and closes the dialog
    // The previous results are dropped before the new search.
    InitGrid();
    int choice = 0;
    // The typed text matches one of the four items exactly, or gives -1.
    switch (Cbo_SearchInterface->findText(Cbo_SearchInterface->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive)) {
    case 1: choice = 1; break;   // COM
    case 2: choice = 2; break;   // Network
    case 3: choice = 3; break;   // All
    default: choice = 0; break;  // USB, or nothing chosen
    }
    Search(choice);
}

void TPortSettingForm::EnableControls(bool enable) {
    for (QWidget* w : {static_cast<QWidget*>(Grid_Printer), static_cast<QWidget*>(Grp_Communication),
                       static_cast<QWidget*>(Btn_Search), static_cast<QWidget*>(Btn_OK),
                       static_cast<QWidget*>(Btn_Cancel)})
        w->setEnabled(enable);
}

void TPortSettingForm::Grid_PrinterClick() { ApplyGridSelection(); }

void TPortSettingForm::ApplyGridSelection() {
    const int row = CurrentGridRow();
    // With the header or no row current, the controls are left as they are.
    if (row < 1) return;
    const std::string kind = Cell(ColInterface, row);
    // Checking a radio button runs RBtn_InterfaceClick through its toggle handler. Rows of any
    // other kind change nothing.
    if (kind == "USB") {
        RBtn_USB->setChecked(true);
        SelectItem(Cbo_USB, Cell(ColUsbOrBaud, row));
    } else if (kind == "COM") {
        RBtn_COM->setChecked(true);
        SelectItem(Cbo_COM, Cell(ColPort, row));
        SelectItem(Cbo_BaudRate, Cell(ColUsbOrBaud, row));
    } else if (kind == "Network") {
        RBtn_NET->setChecked(true);
        Ed_IP->setText(ToQ(Cell(ColIp, row)));
        // A COM row keeps its port name in the Port column; a Network row keeps its port number
        // there.
        SpinEd_NetPort->setValue(StrToInt(Cell(ColPort, row)));
    }
}

void TPortSettingForm::RBtn_InterfaceClick() {
    // All fields are disabled first, then only the checked interface's fields are enabled.
    for (QWidget* w : {static_cast<QWidget*>(Cbo_USB), static_cast<QWidget*>(Cbo_COM),
                       static_cast<QWidget*>(Cbo_BaudRate), static_cast<QWidget*>(Cbo_LPT),
                       static_cast<QWidget*>(Cbo_Driver), static_cast<QWidget*>(Ed_IP),
                       static_cast<QWidget*>(SpinEd_NetPort)})
        w->setEnabled(false);
    if (RBtn_USB->isChecked()) Cbo_USB->setEnabled(true);
    if (RBtn_COM->isChecked()) {
        Cbo_COM->setEnabled(true);
        Cbo_BaudRate->setEnabled(true);
    }
    if (RBtn_LPT->isChecked()) Cbo_LPT->setEnabled(true);
    if (RBtn_Driver->isChecked()) Cbo_Driver->setEnabled(true);
    if (RBtn_NET->isChecked()) {
        Ed_IP->setEnabled(true);
        SpinEd_NetPort->setEnabled(true);
    }
}

void TPortSettingForm::SpinEd_NetPortChange() {
    std::string text = FromQ(SpinEd_NetPort->Text());
    // Empty and numeric text are left alone, so the user can clear the field and type a new
    // number.
    if (text.empty() || IsNumeric(text)) return;
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    // A pasted "91\n00" becomes "9100", giving 9100. Other text uses Tag, and the result is then
    // clamped to 0–65535.
    int value = IsNumeric(text) ? StrToInt(text) : SpinEd_NetPort->Tag;
    value = std::clamp(value, SpinEd_NetPort->minimum(), SpinEd_NetPort->maximum());
    SpinEd_NetPort->setValue(value);
    // Shown also when the value itself did not change.
    SpinEd_NetPort->SetText(QString::number(value));
}

bool TPortSettingForm::IsNumeric(const std::string& text) { return IsFloatText(text); }

void TPortSettingForm::CbbNetAdapterChange() {
    if (!MainForm) return;
    const int index = CbbNetAdapter->currentIndex();
    // Text typed over the combo that differs from the current item's text gives an empty adapter.
    const bool picked = index >= 0 && CbbNetAdapter->currentText() == CbbNetAdapter->itemText(index);
    MainForm->SetSelectedAdapter(picked ? FromQ(CbbNetAdapter->itemText(index)) : std::string());
}

void TPortSettingForm::Grid_PrinterDrawCell(QPainter& painter, int column, int row, const QRect& rect, bool selected) {
    const QPalette& pal = Grid_Printer->palette();
    QColor background = pal.color(QPalette::Base);
    QColor text = pal.color(QPalette::Text);
    // The header row and the number column use button colours; selection colours apply only to
    // data cells.
    if (row == 0 || column == 0) {
        background = pal.color(QPalette::Button);
        text = pal.color(QPalette::ButtonText);
    } else if (selected) {
        background = pal.color(QPalette::Highlight);
        text = pal.color(QPalette::HighlightedText);
    }
    painter.fillRect(rect, background);
    painter.setPen(text);
    // One line, centred; '&' is an ordinary character here. A text wider than its column is
    // cut at its end (the cell's tip shows all of it) rather than at both ends.
    const QRect inner = rect.adjusted(3, 0, -3, 0);
    const QString shown = painter.fontMetrics().elidedText(ToQ(Cell(column, row)), Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void TPortSettingForm::Btn_OKClick() {
    // This guard is handed the printer, so a leave request stops its exchange; the search guard is
    // handed no printer.
    ExchangeGuard guard(busy_, UnitPrinter, nullptr);
    if (!guard.Acquired()) return;
    VorlaPrinter& p = UnitPrinter;
    const bool network = RBtn_NET->isChecked();
    if (RBtn_USB->isChecked()) {
        p.OpenUsbPort(SelectedText(Cbo_USB));
    } else if (RBtn_COM->isChecked()) {
        p.OpenPortByName(SelectedText(Cbo_COM));
        p.SetBaudRate(StrToInt(SelectedText(Cbo_BaudRate)));
    } else if (RBtn_LPT->isChecked()) {
        p.OpenPortByNumber(Cbo_LPT->currentIndex() == 0 ? 0 : 5);
    } else if (RBtn_Driver->isChecked()) {
        p.OpenPortByName(SelectedText(Cbo_Driver));
    } else if (network) {
        p.OpenNetworkPort(FromQ(Ed_IP->text()), SpinEd_NetPort->value());
    }
    p.SendCommand(kIdentifyCommand);
    // A network reply is read until "F/W" arrives or the 5000 limit passes; the other ports read
    // one reply.
    const std::string reply = network ? p.ReadUntil(5000, "F/W") : p.ReadReply();
    // The port is closed before parsing, and only the reply string is used after this.
    p.ClosePort();

    if (reply.find("BOOT") != std::string::npos && reply.find("F/W") != std::string::npos) {
        std::string text;
        if (FirmwareText(reply, text)) {
            const size_t blank = text.find(' ');
            // In boot mode the model is the text before the first blank of the firmware text.
            if (blank != std::string::npos) p.Resolution = ResolutionOfChoice(TrimText(text.substr(0, blank)));
            // Line breaks become spaces, so IdentText is one line.
            std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
            text = TrimText(text);
            GlobalData.EmulationFromFirmware(text);
            p.IdentText = text;
            p.BootMode = true;
        }
    } else {
        const std::string trimmed = TrimText(reply);
        std::vector<std::string> parts;
        // Exactly two space-separated parts count as model and firmware, for example "M1 V2".
        // Otherwise only IdentText is cleared, and Resolution and BootMode keep their earlier
        // values.
        if (SplitText(" ", trimmed, parts) == 2) {
            GlobalData.EmulationFromFirmware(parts[1]);
            p.Resolution = ResolutionOfChoice(parts[0]);
            p.IdentText = trimmed;
            p.BootMode = false;
        } else {
            p.IdentText.clear();
        }
    }
    closePending_ = false;   // a close asked for during the exchange: OK ends the dialog anyway
    accept();
}

// The resolution stored on OK: the DPI that the search found for the printer now chosen (the
// grid row describing the same connection), else PrinterModel.xml's entry for the model that
// answered. The last probe's value may belong to another printer.
std::string TPortSettingForm::ResolutionOfChoice(const std::string& model) const {
    // Does grid row `row` describe the connection the controls now choose?
    auto describesChoice = [this](int row) {
        const std::string kind = Cell(ColInterface, row);
        if (RBtn_USB->isChecked()) return kind == "USB" && Cell(ColUsbOrBaud, row) == SelectedText(Cbo_USB);
        if (RBtn_COM->isChecked())
            return kind == "COM" && Cell(ColPort, row) == SelectedText(Cbo_COM) &&
                   Cell(ColUsbOrBaud, row) == SelectedText(Cbo_BaudRate);
        if (RBtn_NET->isChecked())
            return kind == "Network" && Cell(ColIp, row) == FromQ(Ed_IP->text()) &&
                   StrToIntDef(Cell(ColPort, row), -1) == SpinEd_NetPort->value();
        // LPT and Driver rows are never matched, so those ports always use the model lookup.
        return false;
    };
    for (int row = 1; row < GridRowCount(); ++row) {
        if (!describesChoice(row)) continue;
        const std::string dpi = Cell(ColDpi, row);
        if (!dpi.empty() && dpi != "Timeout") return dpi;
        // Only the first matching row counts; when its DPI is empty or "Timeout", the model lookup
        // decides.
        break;
    }
    return LookupResolution(model);
}

int TPortSettingForm::SplitText(const std::string& delimiter, const std::string& text, std::vector<std::string>& parts) {
    return cFunc::SplitText(delimiter, text, parts);
}

std::string TPortSettingForm::LookupResolution(const std::string& model) { return ::LookupResolution(model); }

// Grid rows as the list counts them: row 0 is the header, data row r is table row r - 1.
std::string TPortSettingForm::Cell(int column, int row) const {
    const QTableWidgetItem* item =
        row == 0 ? Grid_Printer->horizontalHeaderItem(column) : Grid_Printer->item(row - 1, column);
    // A missing cell reads as an empty string.
    return item ? FromQ(item->text()) : std::string();
}

void TPortSettingForm::SetCell(int column, int row, const std::string& text) {
    if (row == 0) {
        // Each call installs a new header item in place of the one before.
        Grid_Printer->setHorizontalHeaderItem(column, new QTableWidgetItem(ToQ(text)));
        return;
    }
    QTableWidgetItem* item = Grid_Printer->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        Grid_Printer->setItem(row - 1, column, item);
    }
    // Number cells can't be selected, so clicking one does not mark the row.
    item->setFlags(column == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setText(ToQ(text));
    // The tooltip carries the full text that the drawing routine may cut short.
    item->setToolTip(item->text());
}

// An empty table gives 1, so loops starting at row 1 run zero times.
int TPortSettingForm::GridRowCount() const { return Grid_Printer->rowCount() + 1; }

int TPortSettingForm::CurrentGridRow() const {
    const int row = Grid_Printer->currentRow();
    // No current row reads as 0, the header, meaning nothing is chosen.
    return row < 0 ? 0 : row + 1;
}

void TPortSettingForm::SetCurrentGridRow(int row, int column) {
    if (row < 1) {
        Grid_Printer->setCurrentCell(-1, -1);
        return;
    }
    Grid_Printer->setCurrentCell(row - 1, column);
}

void TPortSettingForm::ShowStatus(int panel, const std::string& text) { MyStatusBar->SetPanelText(panel, text); }
void TPortSettingForm::ShowRows(const std::vector<std::string>& rows) { FillGrid(rows); }
void TPortSettingForm::ClearList(SearchList list) { ListBox(list)->clear(); }
void TPortSettingForm::AddToList(SearchList list, const std::string& item) { ListBox(list)->addItem(ToQ(item)); }
void TPortSettingForm::SelectFirst(SearchList list) { ListBox(list)->setCurrentIndex(0); }
bool TPortSettingForm::AutoBaudRate() { return Chk_AutoBaudRate->isChecked(); }
std::string TPortSettingForm::SelectedBaudRate() { return SelectedText(Cbo_BaudRate); }

QComboBox* TPortSettingForm::ListBox(SearchList list) const {
    switch (list) {
    case SearchList::Usb: return Cbo_USB;
    case SearchList::Com: return Cbo_COM;
    case SearchList::Driver: return Cbo_Driver;
    }
    // Any other list falls back to the USB combo.
    return Cbo_USB;
}
