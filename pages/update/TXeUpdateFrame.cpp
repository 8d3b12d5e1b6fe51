/*
 * Runs a printer update page: a grid of the printers the controller has found, with a tick box, a
 * Detail button and a Stop button on each row, and five file rows that each pick a file and start
 * an update. Each search refills the controller's printer list, and the grid's rows are then
 * rebuilt from that list, so grid row i always stands for printer i. Handlers number rows from 1,
 * while the grid counts them from 0. A run selects the ticked printers in the controller and loads
 * the row's file into a stream the controller reads. It then starts the workers and polls them
 * between window events, writing each ticked row's progress into the Status column. EndRun closes
 * every run, and the layout code follows the page's size.
 */
#include "pages/update/TXeUpdateFrame.h"

#include "platform/Clock.h"
#include "printer/ConversionError.h"
#include "printer/SelectedAdapter.h"
#include "printer/TCom.h"
#include "printer/VorlaPrinter.h"
#include "gui/Application.h"
#include "gui/ExchangeGuard.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "gui/StatusPanels.h"
#include "gui/MainFormServices.h"
#include "gui/WidgetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr int kColumns = 9;          // the Status and Stop columns are shown only during a run
// Grid column indexes. Column 6 is the FW Update column, which is hidden every time the code sets
// it up. Hidden columns are skipped when widths are fitted.
constexpr int kFirmwareColumn = 4;
constexpr int kStatusColumn = 7;
constexpr int kStopColumn = 8;

// Column widths: as designed where the grid has room for them next to a firmware column of
// at least kFirmwareLeast, else narrower ones that leave the firmware column that room; the
// firmware column takes what is left either way, so every column shows without scrolling.
const int kDesignedWidths[kColumns] = {40, 20, 100, 100, 250, 100, 0, 100, 100};
// Columns 4 and 6 have width 0 here. The firmware column is sized from the room that is left, and
// column 6 is always hidden, so neither value is ever applied.
const int kNarrowWidths[kColumns] = {34, 20, 80, 80, 0, 76, 0, 64, 64};
constexpr int kFirmwareLeast = 120;

// The page as designed fills MorvinUpdate's client area of 760 x 520 above the status bar;
// a larger page gives its extra width to the grid and the file fields and its extra height
// to the grid.
constexpr int kDesignWidth = 760;
constexpr int kDesignHeight = 490;
// Rows start 282 down and step by 34, so the fifth row sits at 418. After the loop y is 452, which
// puts the Stop button at 456.
constexpr int kFileRowTop = 282;
constexpr int kFileRowStep = 34;
constexpr int kFileLabelLeft = 16;
constexpr int kFileLabelWidth = 140;      // as designed; a longer caption widens the column
constexpr int kFileLabelWidest = 260;     // beyond this a caption wraps onto a second line
constexpr int kFileFieldsRight = 560;

// Column 0 shows the row number and column 1 holds the row's tick box, so both captions are blank.
const char* const kHeaders[kColumns] = {"", " ", "Interface", "Model", "F/W Ver.", "Setting", "FW Update",
                                        "Status", "Stop"};

// The size is set in pixels, to match the pixel geometry that every widget on the page is placed
// with.
QFont PageFont(bool bold) {
    QFont font("Arial");
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect at, bool bold = false) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(at);
    b->setFont(PageFont(bold));
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, QRect at, bool bold = false) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    l->setFont(PageFont(bold));
    // Plain text, so captions that come from language texts are shown literally and never read as
    // rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // An empty path, a missing path, a directory or a failing file system all give false. The
    // error_code overload keeps is_regular_file from throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Pending window events, with the page marked as in an exchange so that closing the window
// or a plug-in notice waits for the run to end.
void ProcessPendingEvents() {
    TExchangeScope scope;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The grid shows and places its cell widgets itself whenever it lays out; the Detail and Stop
// buttons sit inside this holder instead, so that their inset in the cell (5 pixels from the
// left, 2 from the top, 15 narrower and 4 lower than the cell) and their own shown or hidden
// state stay as the page sets them.
class TCellButtonHolder : public QWidget {
public:
    // Reparenting the button makes the holder its owner, so the button goes when the grid deletes
    // the holder.
    explicit TCellButtonHolder(QPushButton* button) : button_(button) { button_->setParent(this); }

protected:
    // For a cell 100 wide and 24 high, the button sits at (5, 2) and is 85 by 20.
    void resizeEvent(QResizeEvent*) override { button_->setGeometry(5, 2, width() - 15, height() - 4); }

private:
    QPushButton* button_;
};

}  // namespace

VorlaPrinter& TXeUpdateFrame::UnitPrinter() {
    // One printer object serves every frame. It is built on the first call and is the object the
    // run guards hold.
    static VorlaPrinter printer;
    return printer;
}

TXeUpdateFrame::TXeUpdateFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("XeUpdateFrame");
    setFont(PageFont(false));
    // LayOutPage compares against 760 by 490, so this start size gives 2 pixels of extra width and
    // 13 of extra height.
    resize(762, 503);

    Grp_PrinterList = new QGroupBox(" Printer List ", this);
    Grp_PrinterList->setObjectName("Grp_PrinterList");
    Grp_PrinterList->setGeometry(8, 4, 746, 268);

    Grid_Printer = new QTableWidget(Grp_PrinterList);
    Grid_Printer->setObjectName("Grid_Printer");
    Grid_Printer->setGeometry(8, 20, 566, 240);
    Grid_Printer->verticalHeader()->hide();
    Grid_Printer->verticalHeader()->setDefaultSectionSize(24);
    Grid_Printer->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The tick box column is 20 wide, narrower than the style's least column width.
    Grid_Printer->horizontalHeader()->setMinimumSectionSize(20);
    Grid_Printer->setShowGrid(true);
    Grid_Printer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Printer->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Printer->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(Grid_Printer, &QTableWidget::cellClicked, this, &TXeUpdateFrame::Grid_PrinterClick);

    Btn_SearchAll = MakeButton(Grp_PrinterList, "Btn_SearchAll", "Search All", {582, 20, 156, 26});
    Btn_USB = MakeButton(Grp_PrinterList, "Btn_USB", "Search USB", {582, 48, 156, 26});
    Btn_Net = MakeButton(Grp_PrinterList, "Btn_Net", "Search Network", {582, 76, 156, 26});
    Btn_COM = MakeButton(Grp_PrinterList, "Btn_COM", "Search COM", {582, 104, 156, 26});
    Lbl_BaudRate = MakeLabel(Grp_PrinterList, "Lbl_BaudRate", "Baud Rate", {582, 134, 156, 18});
    Cbo_BaudRate = new QComboBox(Grp_PrinterList);
    Cbo_BaudRate->setObjectName("Cbo_BaudRate");
    Cbo_BaudRate->setGeometry(582, 152, 156, 24);
    Cbo_BaudRate->addItems({"4800", "9600", "19200", "38400", "57600", "115200"});
    CbbNetAdapter = new QComboBox(Grp_PrinterList);
    CbbNetAdapter->setObjectName("CbbNetAdapter");
    CbbNetAdapter->setGeometry(582, 180, 156, 24);
    CbbNetAdapter->setEditable(false);
    connect(CbbNetAdapter, qOverload<int>(&QComboBox::activated), this, &TXeUpdateFrame::CbbNetAdapterChange);
    Btn_SelectAll = MakeButton(Grp_PrinterList, "Btn_SelectAll", "Select All", {582, 208, 156, 26});
    Btn_UnselectAll = MakeButton(Grp_PrinterList, "Btn_UnselectAll", "Unselect All", {582, 236, 156, 26});

    // Pointers to the member fields, so one loop can create all five file rows and store each
    // widget in its own member.
    struct Row {
        QLabel** label;
        QLineEdit** edit;
        QPushButton** pick;
        QPushButton** update;
        const char* names[4];
        const char* caption;
    };
    const Row rows[] = {
        {&Lbl_FW, &Ed_FW, &Btn_FW, &Btn_FW_Update, {"Lbl_FW", "Ed_FW", "Btn_FW", "Btn_FW_Update"}, "Printer F/W"},
        {&Lbl_LcdFW, &Ed_LcdFW, &Btn_LcdFW, &Btn_LcdFW_Update,
         {"Lbl_LcdFW", "Ed_LcdFW", "Btn_LcdFW", "Btn_LcdFW_Update"}, "LCD F/W"},
        {&Lbl_LcdGraphic, &Ed_LcdGraphic, &Btn_LcdGraphic, &Btn_LcdGraphic_Update,
         {"Lbl_LcdGraphic", "Ed_LcdGraphic", "Btn_LcdGraphic", "Btn_LcdGraphic_Update"}, "LCD Graphics"},
        {&Lbl_SettingFile, &Ed_SettingFile, &Btn_SettingFile, &Btn_SettingFile_Update,
         {"Lbl_SettingFile", "Ed_SettingFile", "Btn_SettingFile", "Btn_SettingFile_Update"}, "Setting File"},
        {&Lbl_ObjDownload, &Ed_ObjDownload, &Btn_ObjDownload, &Btn_ObjDownload_Update,
         {"Lbl_ObjDownload", "Ed_ObjDownload", "Btn_ObjDownload", "Btn_ObjDownload_Update"}, "Object Download"},
    };
    int y = kFileRowTop;
    for (const Row& r : rows) {
        *r.label = MakeLabel(this, r.names[0], r.caption, {kFileLabelLeft, y + 3, kFileLabelWidth, 20}, true);
        *r.edit = widgets::MakeEdit(this, r.names[1]);
        (*r.edit)->setGeometry(160, y, 400, 26);
        (*r.edit)->setReadOnly(true);
        *r.pick = MakeButton(this, r.names[2], "...", {566, y, 36, 26}, true);
        *r.update = MakeButton(this, r.names[3], "Update", {608, y, 130, 26}, true);
        y += kFileRowStep;
    }
    // The Stop button sits 4 pixels below the last file row, where y already points after the
    // loop.
    Btn_Stop = MakeButton(this, "Btn_Stop", "Stop", {608, y + 4, 130, 28}, true);

    connect(Btn_FW, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_FWClick);
    connect(Btn_LcdFW, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_LcdFWClick);
    connect(Btn_LcdGraphic, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_LcdGraphicClick);
    connect(Btn_SettingFile, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_SettingFileClick);
    connect(Btn_ObjDownload, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_ObjDownloadClick);
    connect(Btn_FW_Update, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_FW_UpdateClick);
    connect(Btn_LcdFW_Update, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_LcdFW_UpdateClick);
    connect(Btn_LcdGraphic_Update, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_LcdGraphic_UpdateClick);
    connect(Btn_SettingFile_Update, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_SettingFile_UpdateClick);
    connect(Btn_ObjDownload_Update, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_ObjDownload_UpdateClick);
    connect(Btn_SearchAll, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_SearchAllClick);
    connect(Btn_USB, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_USBClick);
    connect(Btn_COM, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_COMClick);
    connect(Btn_Net, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_NetClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_StopClick);
    connect(Btn_SelectAll, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_SelectAllClick);
    connect(Btn_UnselectAll, &QPushButton::clicked, this, &TXeUpdateFrame::Btn_UnselectAllClick);

    // Start-up: the USB printers are searched and listed in every program.
    Busy = false;
    // A null UpdateWaitEvent means no run is in progress. Btn_StopClick and EndRun both test it.
    UpdateWaitEvent.reset();
    // Index 1 is "9600" in the list above.
    Cbo_BaudRate->setCurrentIndex(1);
    InitPrinterGrid();
    // A printer's EEPROM reply that is no number must not stop the program from starting: its
    // resolution then counts as unknown.
    Controller.TolerateBadEeprom = true;
    Controller.SearchUsb();
    Controller.TolerateBadEeprom = false;
    FillPrinterGrid();
    // Shows the first printer found, or "Disconnected" when the USB search found none.
    ShowRowInStatusBar(0);
    FillNetAdapterCombo();
    // This width holds only until FitGridColumns sizes the firmware column from the viewport.
    Grid_Printer->setColumnWidth(4, 250);

    // The columns follow the grid's width (a scroll bar coming or going included).
    Grid_Printer->viewport()->installEventFilter(this);
    LayOutPage();
}

TXeUpdateFrame::~TXeUpdateFrame() {
    // Workers read the run's stream: they end before it goes.
    Controller.ResetUpdate();
}

// ---- language texts ----

void TXeUpdateFrame::SetLanguageText(const std::string& member, int, const std::string& text) {
    // Unknown member names are ignored, and the int argument is unused. The getter below returns
    // an empty string for any other name.
    if (member == "Msg_NotLcdFW") Msg_NotLcdFW = text;
    else if (member == "Msg_NotLcdGraphic") Msg_NotLcdGraphic = text;
    else if (member == "Msg_FileNotExist") Msg_FileNotExist = text;
}

std::string TXeUpdateFrame::LanguageText(const std::string& member, int) const {
    if (member == "Msg_NotLcdFW") return Msg_NotLcdFW;
    if (member == "Msg_NotLcdGraphic") return Msg_NotLcdGraphic;
    if (member == "Msg_FileNotExist") return Msg_FileNotExist;
    return {};
}

// ---- grid ----

void TXeUpdateFrame::InitPrinterGrid() {
    Grid_Printer->setColumnCount(kColumns);
    // Starting widths only. FitGridColumns replaces them as soon as the viewport gets its width.
    const int widths[kColumns] = {40, 20, 100, 100, 100, 100, 0, 100, 100};
    for (int c = 0; c < kColumns; ++c) {
        Grid_Printer->setHorizontalHeaderItem(c, new QTableWidgetItem(kHeaders[c]));
        Grid_Printer->setColumnWidth(c, widths[c]);
    }
    Grid_Printer->setColumnHidden(6, true);
    Grid_Printer->setColumnHidden(kStatusColumn, true);
    Grid_Printer->setColumnHidden(kStopColumn, true);
}

void TXeUpdateFrame::FillPrinterGrid() {
    const auto& printers = Controller.Printers;
    // Clearing the contents before setting the row count leaves no item from the previous list in
    // any cell.
    Grid_Printer->clearContents();
    Grid_Printer->setRowCount(static_cast<int>(printers.size()));
    // The header item for column 6 is replaced and the column hidden again on every fill.
    Grid_Printer->setHorizontalHeaderItem(6, new QTableWidgetItem("FW Update"));
    Grid_Printer->setColumnHidden(6, true);
    for (size_t i = 0; i < printers.size(); ++i) {
        const int r = static_cast<int>(i);
        const std::string cells[] = {std::to_string(i + 1), "", printers[i].Interface, printers[i].Model,
                                     printers[i].FwVersion};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(ToQ(cells[c]));
            item->setTextAlignment(Qt::AlignCenter);
            Grid_Printer->setItem(r, c, item);
        }
        // Empty items in the Setting, FW Update and Status columns give StatusText and
        // SetStatusText an item to read and write. Without one they return an empty string or do
        // nothing.
        for (int c : {5, 6, kStatusColumn}) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignCenter);
            Grid_Printer->setItem(r, c, item);
        }
    }
    // The row widgets are rebuilt for the new row count, so DetailButtons, StopButtons and
    // CheckBoxes each hold exactly one entry per row.
    RebuildRowControls();
    // The current cell is set on the Interface column of the first row, and only when a row
    // exists.
    if (!printers.empty()) Grid_Printer->setCurrentCell(0, 2);
    ProcessPendingEvents();
    platform::SleepMs(50);
}

void TXeUpdateFrame::RebuildRowControls() {
    // The old cell widgets are taken out of the grid before the lists that point at them are
    // emptied.
    for (int r = 0; r < Grid_Printer->rowCount(); ++r)
        for (int c : {1, 5, kStopColumn}) Grid_Printer->removeCellWidget(r, c);
    DetailButtons.clear();
    StopButtons.clear();
    CheckBoxes.clear();
    // r counts from 1. Both the Tag property and the lambdas carry that 1-based number, and the
    // grid calls below subtract one.
    for (int r = 1; r <= Grid_Printer->rowCount(); ++r) {
        auto* detail = new QPushButton("Detail");
        detail->setObjectName("DetailButton" + QString::number(r));
        detail->setProperty("Tag", r);
        // Connected to pressed rather than clicked, so the handler runs as the mouse goes down.
        connect(detail, &QPushButton::pressed, this, [this, r] { DetailButtonMouseDown(r); });
        auto* stop = new QPushButton("Stop");
        stop->setObjectName("StopButton" + QString::number(r));
        stop->setProperty("Tag", r);
        stop->hide();
        connect(stop, &QPushButton::pressed, this, [this, r] { StopButtonMouseDown(r); });
        // The tick box flips by its own click, once per press.
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(holder);
        box->setObjectName("CheckBox" + QString::number(r));
        box->setProperty("Tag", r);
        layout->addWidget(box, 0, Qt::AlignCenter);
        Grid_Printer->setCellWidget(r - 1, 1, holder);
        Grid_Printer->setCellWidget(r - 1, 5, new TCellButtonHolder(detail));
        Grid_Printer->setCellWidget(r - 1, kStopColumn, new TCellButtonHolder(stop));
        DetailButtons.push_back(detail);
        StopButtons.push_back(stop);
        CheckBoxes.push_back(box);
    }
}

void TXeUpdateFrame::Grid_PrinterDrawCell() {
    for (int r = 1; r <= static_cast<int>(StopButtons.size()); ++r) {
        const std::string status = StatusText(r);
        // A row's Stop button shows only while the Stop column is shown, the row is ticked and its
        // status is not "100%".
        StopButtons[r - 1]->setVisible(!Grid_Printer->isColumnHidden(kStopColumn) && Ticked(r) && status != "100%");
        if (QTableWidgetItem* item = Grid_Printer->item(r - 1, kStatusColumn)) {
            // Green for "100%", red for "Stop", and white for anything else, including "0%", "---"
            // and progress texts.
            const QColor fill = status == "100%" ? QColor(0, 128, 0) : status == "Stop" ? QColor(255, 0, 0)
                                                                                       : QColor(255, 255, 255);
            item->setBackground(fill);
        }
    }
    Grid_Printer->viewport()->update();
}

std::string TXeUpdateFrame::StatusText(int row) const {
    // row counts from 1. A row without a status item gives an empty string.
    const QTableWidgetItem* item = Grid_Printer->item(row - 1, kStatusColumn);
    return item ? FromQ(item->text()) : std::string();
}

void TXeUpdateFrame::SetStatusText(int row, const std::string& text) {
    if (QTableWidgetItem* item = Grid_Printer->item(row - 1, kStatusColumn)) item->setText(ToQ(text));
}

bool TXeUpdateFrame::Ticked(int row) const {
    // Any row outside 1 to the number of tick boxes counts as unticked, so callers need not check
    // the range.
    return row >= 1 && row <= static_cast<int>(CheckBoxes.size()) && CheckBoxes[row - 1]->isChecked();
}

void TXeUpdateFrame::ShowStatusColumns() {
    Grid_Printer->setHorizontalHeaderItem(6, new QTableWidgetItem("FW Update"));
    Grid_Printer->setColumnHidden(6, true);
    Grid_Printer->setHorizontalHeaderItem(kStatusColumn, new QTableWidgetItem("Status"));
    Grid_Printer->setHorizontalHeaderItem(kStopColumn, new QTableWidgetItem("Stop"));
    Grid_Printer->setColumnHidden(kStatusColumn, false);
    Grid_Printer->setColumnHidden(kStopColumn, false);
    Grid_Printer->setColumnWidth(kStatusColumn, 100);
    Grid_Printer->setColumnWidth(kStopColumn, 100);
    // Ticked rows start at "0%" and unticked rows show "---". Unticked rows keep "---" during a
    // run, because progress is written only to ticked rows.
    for (int r = 1; r <= static_cast<int>(CheckBoxes.size()); ++r) SetStatusText(r, Ticked(r) ? "0%" : "---");
    // The two 100-wide columns now take room, so the firmware column is fitted again to what is
    // left.
    FitGridColumns();
    Grid_PrinterDrawCell();
}

void TXeUpdateFrame::HideStatusColumns() {
    Grid_Printer->setColumnHidden(kStatusColumn, true);
    Grid_Printer->setColumnHidden(kStopColumn, true);
    for (QPushButton* stop : StopButtons) stop->hide();
    FitGridColumns();
}

// ---- layout ----

void TXeUpdateFrame::FitGridColumns() {
    const int room = Grid_Printer->viewport()->width();
    // Remembering the width lets eventFilter skip refitting when a resize leaves the width
    // unchanged.
    fittedViewportWidth_ = room;
    auto othersWidth = [this](const int* widths) {
        int sum = 0;
        for (int c = 0; c < kColumns; ++c)
            if (c != kFirmwareColumn && !Grid_Printer->isColumnHidden(c)) sum += widths[c];
        return sum;
    };
    // With the status columns hidden, the designed widths of the shown columns sum to
    // 40+20+100+100+100 = 360. A 700-wide viewport leaves 340, which is at least 120, so the
    // designed widths are used. With the status columns shown the sum is 560, and a 600-wide
    // viewport leaves 40. The narrow widths then sum to 418, which leaves the firmware column 182.
    const int* widths = room - othersWidth(kDesignedWidths) >= kFirmwareLeast ? kDesignedWidths : kNarrowWidths;
    int others = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (c == kFirmwareColumn || Grid_Printer->isColumnHidden(c)) continue;
        Grid_Printer->setColumnWidth(c, widths[c]);
        // The sum adds the widths the header actually applied, not the array values, so the
        // firmware column gets exactly the remainder.
        others += Grid_Printer->columnWidth(c);
    }
    // The firmware column never drops below 60, even when that makes the grid scroll.
    Grid_Printer->setColumnWidth(kFirmwareColumn, std::max(kFirmwareLeast / 2, room - others));
}

void TXeUpdateFrame::LayOutPage() {
    // Only growth past the design size counts. A 900 by 600 page gives wider 140 and taller 110,
    // and a smaller page gives 0 to both.
    const int wider = std::max(0, width() - kDesignWidth);
    const int taller = std::max(0, height() - kDesignHeight);
    Grp_PrinterList->setGeometry(8, 4, 746 + wider, 268 + taller);
    Grid_Printer->setGeometry(8, 20, 566 + wider, 240 + taller);
    // The buttons on the right keep their vertical places and shift right by the extra width.
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_SearchAll, Btn_USB, Btn_Net, Btn_COM, Lbl_BaudRate,
                                                      Cbo_BaudRate, CbbNetAdapter, Btn_SelectAll, Btn_UnselectAll})
        w->move(582 + wider, w->y());

    // The file rows: the labels' column as wide as the longest caption needs.
    QLabel* const labels[] = {Lbl_FW, Lbl_LcdFW, Lbl_LcdGraphic, Lbl_SettingFile, Lbl_ObjDownload};
    QLineEdit* const edits[] = {Ed_FW, Ed_LcdFW, Ed_LcdGraphic, Ed_SettingFile, Ed_ObjDownload};
    QPushButton* const picks[] = {Btn_FW, Btn_LcdFW, Btn_LcdGraphic, Btn_SettingFile, Btn_ObjDownload};
    QPushButton* const updates[] = {Btn_FW_Update, Btn_LcdFW_Update, Btn_LcdGraphic_Update, Btn_SettingFile_Update,
                                    Btn_ObjDownload_Update};
    int labelWidth = kFileLabelWidth;
    // The 2-pixel allowance keeps a caption exactly as wide as the column from counting as too
    // wide.
    for (const QLabel* label : labels)
        labelWidth = std::max(labelWidth, QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2);
    labelWidth = std::min(labelWidth, kFileLabelWidest);
    // With the 140 default, the fields start at 160, matching the constructor's placement.
    const int fieldLeft = kFileLabelLeft + labelWidth + 4;
    int y = kFileRowTop + taller;
    for (int i = 0; i < 5; ++i, y += kFileRowStep) {
        QLabel* label = labels[i];
        const QFontMetrics metrics(label->font());
        // The test only passes after the width was capped at 260, since any caption that fit the
        // column widened it above.
        const bool wrap = metrics.horizontalAdvance(label->text()) > labelWidth;
        // (Switching the wrap asks for a new layout: only on a change.)
        if (label->wordWrap() != wrap) label->setWordWrap(wrap);
        if (!wrap) {
            label->setGeometry(kFileLabelLeft, y + 3, labelWidth, 20);
        } else {
            // Centred on its row's field, on as many lines as it needs.
            const int height = std::max(
                20, metrics.boundingRect(QRect(0, 0, labelWidth, 1000), Qt::TextWordWrap, label->text()).height());
            // The centre is 13 below the row top, the middle of the 26-high field. A caption 40
            // high therefore starts 7 above the row.
            label->setGeometry(kFileLabelLeft, y + 13 - height / 2, labelWidth, height);
        }
        // The fields end at 560 plus the extra width, so a wider label column makes the fields
        // narrower, not longer.
        edits[i]->setGeometry(fieldLeft, y, kFileFieldsRight + wider - fieldLeft, 26);
        picks[i]->setGeometry(566 + wider, y, 36, 26);
        updates[i]->setGeometry(608 + wider, y, 130, 26);
    }
    Btn_Stop->setGeometry(608 + wider, y + 4, 130, 28);
}

bool TXeUpdateFrame::event(QEvent* event) {
    // A caption changed while the page shows (a language chosen): the labels' column follows.
    if (event->type() == QEvent::LayoutRequest) LayOutPage();
    return QFrame::event(event);
}

void TXeUpdateFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    LayOutPage();
}

bool TXeUpdateFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only width changes cause a refit, so a change in height alone leaves the columns as they
    // are.
    if (event->type() == QEvent::Resize && watched == Grid_Printer->viewport() &&
        Grid_Printer->viewport()->width() != fittedViewportWidth_)
        FitGridColumns();
    return QFrame::eventFilter(watched, event);
}

// ---- controls, status bar, adapters ----

void TXeUpdateFrame::SetControlsEnabled(bool enabled) {
    // The main form's menus follow the page's controls.
    if (MainForm) MainForm->EnableMenus(enabled);
    // The Stop button is not in this list. RunSearch's callback sets it on its own.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Btn_SearchAll, Btn_USB, Btn_Net, Btn_COM, Cbo_BaudRate, Btn_FW, Btn_FW_Update, Btn_LcdFW,
             Btn_LcdFW_Update, Btn_LcdGraphic, Btn_LcdGraphic_Update, Btn_SettingFile, Btn_SettingFile_Update,
             Btn_ObjDownload_Update})
        w->setEnabled(enabled);
}

void TXeUpdateFrame::ShowRowInStatusBar(int index) {
    if (!MainForm || !MainForm->MyStatusBar) return;
    // These are the panels shown when the index names no listed printer, including any index when
    // the list is empty.
    std::vector<std::string> panels = {"Disconnected", "", "", ""};
    if (index >= 0 && index < static_cast<int>(Controller.Printers.size())) {
        const strConnPara& p = Controller.Printers[static_cast<size_t>(index)];
        panels[0] = "Connected";
        // Interface and port number are joined with no separator.
        panels[1] = p.Interface + p.UsbPortNumber;
        panels[3] = p.Model + " " + p.FwVersion;
        if (p.Interface == "USB") panels[2] = p.UsbPath;
        else if (p.Interface == "NET") panels[2] = p.IpAddress + ":" + std::to_string(p.NetPort);
        else if (p.Interface == "COM") panels[2] = p.ComName + ":" + std::to_string(p.BaudRate);
        else if (p.Interface == "LPT") panels[2] = p.LptSelector == 5 ? "LPT2" : "LPT1";
    }
    MainForm->MyStatusBar->SetPanels(panels);
}

void TXeUpdateFrame::FillNetAdapterCombo() {
    // Without a main form, only the default adapter is offered.
    std::vector<std::string> adapters{kDefaultAdapter};
    if (MainForm) {
        MainForm->RefreshAdapterList();
        adapters = MainForm->AdapterList;
    }
    CbbNetAdapter->clear();
    for (const std::string& a : adapters) CbbNetAdapter->addItem(ToQ(a));
    // An empty adapter list leaves no current item and selects an empty adapter name.
    CbbNetAdapter->setCurrentIndex(CbbNetAdapter->count() > 0 ? 0 : -1);
    const std::string chosen = CbbNetAdapter->count() > 0 ? FromQ(CbbNetAdapter->itemText(0)) : std::string();
    if (MainForm) MainForm->SetSelectedAdapter(chosen);
    else SetSelectedAdapter(chosen);
}

void TXeUpdateFrame::CbbNetAdapterChange(int index) {
    // QComboBox can report -1, which would have no item text, so that index is ignored.
    if (index < 0) return;
    const std::string chosen = FromQ(CbbNetAdapter->itemText(index));
    if (MainForm) MainForm->SetSelectedAdapter(chosen);
    else SetSelectedAdapter(chosen);
}

// ---- searches ----

template <class Search> void TXeUpdateFrame::RunSearch(Search search) {
    // Searches block the page; closing the window leaves the search: the read in progress
    // stops, the port closes, and the window's close follows once the search is over.
    ExchangeGuard guard(searching_, Controller.UnitPrinter(), [this](bool e) {
        // Stop is disabled before the other controls when they go off, and enabled after them when
        // they come back.
        if (!e) Btn_Stop->setEnabled(false);
        SetControlsEnabled(e);
        if (e) Btn_Stop->setEnabled(true);
    });
    // A search or run already holding the guard makes this click do nothing.
    if (!guard.Acquired()) return;
    // Found printers are cleared first, so the grid never mixes the results of two searches.
    Controller.ClearFoundPrinters();
    try {
        search();
    } catch (...) {
        // The grid keeps showing the list the controller holds, so that rows and printers
        // stay one to one after an error; the error box follows.
        FillPrinterGrid();
        ShowRowInStatusBar(0);
        // The exception is thrown on to the caller after the grid matches the controller's list
        // again.
        throw;
    }
    FillPrinterGrid();
    ShowRowInStatusBar(0);
}

void TXeUpdateFrame::Btn_USBClick() {
    RunSearch([this] { Controller.SearchUsb(); });
}

void TXeUpdateFrame::Btn_COMClick() {
    // The baud rate is taken from the combo's text, one of the six rates listed in the
    // constructor.
    RunSearch([this] { Controller.SearchCom(StrToInt(FromQ(Cbo_BaudRate->currentText()))); });
}

void TXeUpdateFrame::Btn_NetClick() {
    RunSearch([this] { Controller.SearchNetwork(); });
}

void TXeUpdateFrame::Btn_SearchAllClick() {
    RunSearch([this] { Controller.SearchAll(StrToInt(FromQ(Cbo_BaudRate->currentText()))); });
}

// ---- files ----

bool TXeUpdateFrame::PickFile(const std::string& filter, QLineEdit* edit) {
    // The file name is cleared so each pick starts without the previous choice.
    SetDialogFileName(*mOpenDialog, "");
    SetDialogFilter(*mOpenDialog, filter);
    std::string chosen;
    // Cancelling leaves the field as it was and returns false, so no file check follows.
    if (!RunFileDialog(*mOpenDialog, chosen)) return false;
    edit->setText(FileNameToQ(chosen));
    return true;
}

void TXeUpdateFrame::CheckLcdFile(QLineEdit* edit, const char* mark, const std::string& message) {
    std::string bytes;
    // The whole file is read as firmware, and the check runs on whatever bytes were read.
    const platform::FileReadResult read = platform::ReadFileOfKind(FileNameFromQ(edit->text()), platform::FileKind::Firmware, bytes);
    // The file is accepted when its bytes contain the mark anywhere.
    if (bytes.find(mark) != std::string::npos) return;
    // A file that is not regular or is too large shows the reader's own message. Any other miss
    // shows the language text.
    const bool refused = read.Status == platform::ReadStatus::NotRegular || read.Status == platform::ReadStatus::TooLarge;
    ShowBox(TBoxKind::Plain, ApplicationTitle(), refused ? read.Message : message);
    // The field is cleared, so the Update button of this row then fails its existence check.
    edit->clear();
}

// The filter pairs a caption with a pattern, separated by "|".
void TXeUpdateFrame::Btn_FWClick() { PickFile("Bin (*.bin)|*.bin", Ed_FW); }

void TXeUpdateFrame::Btn_LcdFWClick() {
    if (PickFile("Bin (*.bin)|*.bin", Ed_LcdFW)) CheckLcdFile(Ed_LcdFW, "LCD_", Msg_NotLcdFW);
}

void TXeUpdateFrame::Btn_LcdGraphicClick() {
    if (PickFile("Bin (*.bin)|*.bin", Ed_LcdGraphic)) CheckLcdFile(Ed_LcdGraphic, "~LOA", Msg_NotLcdGraphic);
}

void TXeUpdateFrame::Btn_SettingFileClick() { PickFile("Cmd (*.cmd)|*.cmd|Text (*.txt)|*.txt", Ed_SettingFile); }

void TXeUpdateFrame::Btn_ObjDownloadClick() {
    // The loader page behind this one composes the command file.
    lower();
}

// ---- runs ----

void TXeUpdateFrame::UpdateFromRow(int kind, QLabel* label, QLineEdit* edit) {
    // The check reads the field's path at click time, so a file deleted since it was picked is
    // caught here.
    if (!FileExists(FileNameFromQ(edit->text()))) {
        ShowBox(TBoxKind::Plain, ApplicationTitle(), FromQ(label->text()) + " " + Msg_FileNotExist);
        return;
    }
    // LCD firmware (kind 2) and LCD graphics (kind 3) go one printer at a time when more than one
    // ticked printer is not on the network.
    if ((kind == 2 || kind == 3) && !CanUpdateLcdInParallel()) {
        RunSequential(kind);
        return;
    }
    RunUpdate(kind);
}

// Kinds 1 to 5 follow the file rows from top to bottom. EditFor and StartRun rely on the same
// numbering.
void TXeUpdateFrame::Btn_FW_UpdateClick() { UpdateFromRow(1, Lbl_FW, Ed_FW); }
void TXeUpdateFrame::Btn_LcdFW_UpdateClick() { UpdateFromRow(2, Lbl_LcdFW, Ed_LcdFW); }
void TXeUpdateFrame::Btn_LcdGraphic_UpdateClick() { UpdateFromRow(3, Lbl_LcdGraphic, Ed_LcdGraphic); }
void TXeUpdateFrame::Btn_SettingFile_UpdateClick() { UpdateFromRow(4, Lbl_SettingFile, Ed_SettingFile); }
void TXeUpdateFrame::Btn_ObjDownload_UpdateClick() { UpdateFromRow(5, Lbl_ObjDownload, Ed_ObjDownload); }

bool TXeUpdateFrame::CanUpdateLcdInParallel() const {
    int notNetwork = 0;
    for (int r = 1; r <= static_cast<int>(CheckBoxes.size()); ++r) {
        if (!Ticked(r)) continue;
        const QTableWidgetItem* item = Grid_Printer->item(r - 1, 2);
        // The interface is read from grid column 2. Ticked USB and NET rows give true, while
        // ticked USB and COM rows give false on the second non-network row.
        if ((item ? FromQ(item->text()) : std::string()) != "NET" && ++notNetwork > 1) return false;
    }
    return true;
}

void TXeUpdateFrame::SelectPrinters(bool skipLcdType) {
    for (int r = 1; r <= static_cast<int>(CheckBoxes.size()); ++r) {
        if (!Ticked(r)) continue;
        const size_t index = static_cast<size_t>(r - 1);
        // When skipLcdType is set, a ticked printer whose LcdType is set is left out of the
        // selection.
        if (skipLcdType && index < Controller.Printers.size() && Controller.Printers[index].LcdType) continue;
        // The controller receives the 0-based list index.
        Controller.AddSelected(r - 1);
    }
}

void TXeUpdateFrame::LoadStream(const std::string& path, platform::FileKind fileKind) {
    auto bytes = std::make_unique<TMemoryStream>();
    // On a failed read stream_ and Controller.Stream are left as they were, and the reader's
    // message is thrown.
    if (const platform::FileReadResult read = platform::ReadFileOfKind(path, fileKind, *bytes); !read.ok())
        throw std::runtime_error(read.Message);
    // stream_ owns the bytes, and the controller holds only a raw pointer, so stream_ must outlive
    // every worker.
    stream_ = std::move(bytes);
    Controller.Stream = stream_.get();
}

// The end of a run on every way out: workers stopped and deleted before their file goes.
void TXeUpdateFrame::EndRun() {
    // The wait event is set before it is dropped, so any wait on it ends.
    if (UpdateWaitEvent) UpdateWaitEvent->Set();
    UpdateWaitEvent.reset();
    // Workers are reset before the stream pointer is cleared and the bytes are freed.
    Controller.ResetUpdate();
    Controller.Stream = nullptr;
    stream_.reset();
    HideStatusColumns();
    // Status texts are emptied so the next ShowStatusColumns starts from fresh values.
    for (int r = 1; r <= Grid_Printer->rowCount(); ++r) SetStatusText(r, "");
}

namespace {
// Runs a function when the scope ends, however it ends.
template <class Fn> class AtExit {
public:
    explicit AtExit(Fn fn) : fn_(std::move(fn)) {}
    // Exceptions are swallowed because a destructor that throws during stack unwinding ends the
    // program.
    ~AtExit() {
        try {
            fn_();
        } catch (...) {
        }
    }
    // Copying is deleted so the function runs exactly once.
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
private:
    Fn fn_;
};

// Object names of the file fields. Kind 5 and any unknown kind map to the object download field.
const char* EditFor(int kind) {
    switch (kind) {
    case 1: return "Ed_FW";
    case 2: return "Ed_LcdFW";
    case 3: return "Ed_LcdGraphic";
    case 4: return "Ed_SettingFile";
    default: return "Ed_ObjDownload";
    }
}
}  // namespace

void TXeUpdateFrame::StartRun(int kind) {
    switch (kind) {
    // Kinds 4 and 5 both start the file update. They differ only in the file field read.
    case 1: Controller.StartFirmwareUpdate(); break;
    case 2: Controller.StartLcdFirmwareUpdate(); break;
    case 3: Controller.StartLcdGraphicUpdate(); break;
    default: Controller.StartFileUpdate(); break;
    }
}

// What stays usable while a run goes on: Stop, the rows' Stop buttons and tick boxes, the two
// selection buttons, the adapter choice, and the object-download composer (the button and the
// loader page behind this one, whose own exchanges nest inside the run).
TExchangeUsable TXeUpdateFrame::UsableDuringRun() {
    // Grid_Printer stays usable so the tick boxes and row buttons inside it still work.
    TExchangeUsable usable{{Btn_Stop, Grid_Printer, Btn_SelectAll, Btn_UnselectAll, CbbNetAdapter, Btn_ObjDownload}};
    if (QWidget* area = parentWidget())
        if (auto* composer = area->findChild<QWidget*>("XeLoaderFrame", Qt::FindDirectChildrenOnly))
            usable.Controls.push_back(composer);
    return usable;
}

// Waits up to `passes` slices of 10 ms for the run, handling the window's events on every
// slice, also once the user has left it: a worker's question that arrives then is answered
// at once (No, as the Stop answers it) instead of waiting for ever.
void TXeUpdateFrame::PollRun(int passes, const ExchangeGuard& guard) {
    for (int pass = 0; pass < passes; ++pass) {
        ProcessPendingEvents();
        if (guard.Leaving()) return;
        platform::SleepMs(10);
    }
}

void TXeUpdateFrame::RunUpdate(int kind) {
    // The guard holds Busy and the shared printer, and turns off every control except those
    // UsableDuringRun lists.
    ExchangeGuard guard(Busy, UnitPrinter(), [this](bool e) { SetControlsEnabled(e); }, UsableDuringRun());
    if (!guard.Acquired()) return;
    // Declared after the guard, so it is destroyed first. EndRun therefore runs, even on an
    // exception, before the guard lets the controls back on.
    AtExit end([this] { EndRun(); });
    ShowStatusColumns();
    // LCD kinds leave out printers whose LcdType is set.
    SelectPrinters(kind == 2 || kind == 3);
    // The edit is found by its object name. Kinds 4 and 5 are read as command files; the others as
    // firmware.
    LoadStream(FileNameFromQ(findChild<QLineEdit*>(EditFor(kind))->text()),
               kind >= 4 ? platform::FileKind::CommandFile : platform::FileKind::Firmware);
    StartRun(kind);

    // Made only after the workers start. Until then Btn_StopClick has no effect.
    UpdateWaitEvent = std::make_shared<StartSignal>();
    for (;;) {
        // The loop ends when the event is set or the controller reports every update finished.
        if (WaitForAllSignals({UpdateWaitEvent}, 100) || Controller.AllUpdatesFinished()) break;
        // Each pass handles events for up to about 500 ms, then refreshes the statuses.
        PollRun(50, guard);
        // Closing the window stops the run as the page's Stop does.
        if (guard.Leaving()) Controller.StopUpdate(-1);
        for (int r = 1; r <= static_cast<int>(CheckBoxes.size()); ++r)
            if (Ticked(r)) SetStatusText(r, Controller.UpdateProgressText(r - 1));
        Grid_PrinterDrawCell();
    }
}

// Both entries share RunSequential and differ only in kind.
void TXeUpdateFrame::RunLcdFirmwareUpdateSequential() { RunSequential(2); }
void TXeUpdateFrame::RunLcdGraphicUpdateSequential() { RunSequential(3); }

void TXeUpdateFrame::RunSequential(int kind) {
    ExchangeGuard guard(Busy, UnitPrinter(), [this](bool e) { SetControlsEnabled(e); }, UsableDuringRun());
    if (!guard.Acquired()) return;
    AtExit end([this] { EndRun(); });
    ShowStatusColumns();
    SelectPrinters(true);
    LoadStream(FileNameFromQ((kind == 2 ? Ed_LcdFW : Ed_LcdGraphic)->text()));

    // Gives the newest worker of the kind's thread list, or null. Comparing it before and after a
    // start shows whether a worker was added.
    auto started = [&]() -> ThreadUpdateWorker* {
        if (kind == 2) return Controller.LcdFwThreads.empty() ? nullptr : Controller.LcdFwThreads.back().get();
        return Controller.LcdGraphicThreads.empty() ? nullptr : Controller.LcdGraphicThreads.back().get();
    };
    // Stops starting further printers once the window is being left.
    for (int32_t n = 0; n < Controller.SelectedCount() && !guard.Leaving(); ++n) {
        ThreadUpdateWorker* before = started();
        if (kind == 2) Controller.StartLcdFirmwareUpdateOne(n);
        else Controller.StartLcdGraphicUpdateOne(n);
        if (started() == before) continue;   // the selection named no listed printer
        const ThreadUpdateWorker& worker = *started();
        // The worker's 0-based list index gives its 1-based grid row.
        const int row = worker.ListIndex + 1;
        UpdateWaitEvent = std::make_shared<StartSignal>();
        for (;;) {
            // A set event ends the wait for this printer.
            if (WaitForAllSignals({UpdateWaitEvent}, 100)) break;
            // The final progress text is written once before moving to the next printer.
            if (worker.Done) {
                SetStatusText(row, Controller.UpdateProgressText(worker.ListIndex));
                Grid_PrinterDrawCell();
                break;
            }
            // Polling is shorter here, about 150 ms a pass, since only one printer runs at a time.
            PollRun(15, guard);
            if (guard.Leaving()) Controller.StopUpdate(worker.ListIndex);
            SetStatusText(row, Controller.UpdateProgressText(worker.ListIndex));
            Grid_PrinterDrawCell();
        }
        // Each printer's event is set and dropped before the next start, so Btn_StopClick works
        // only while a printer is running.
        UpdateWaitEvent->Set();
        UpdateWaitEvent.reset();
    }
}

// ---- row controls, ticks, stop ----

void TXeUpdateFrame::DetailButtonMouseDown(int row) {
    // Ignored while a run or search holds the page.
    if (Busy || searching_) return;
    if (row < 1 || row > static_cast<int>(Controller.Printers.size())) return;
    const strConnPara& p = Controller.Printers[static_cast<size_t>(row - 1)];
    std::string text = p.Interface;
    // The interface is compared in upper case, so "usb" and "USB" both match. The status bar
    // compares it exactly.
    const std::string kind = ToUpperText(p.Interface);
    if (kind == "USB") text += "\r\n" + p.UsbPath;
    else if (kind == "COM") text += "\r\n" + p.ComName;
    else if (kind == "NET") text += "\r\n" + p.IpAddress + ":" + std::to_string(p.NetPort);
    else if (kind == "LPT") text += p.LptSelector == 5 ? "\r\nLPT2" : "\r\nLPT1";
    else if (kind == "DRIVER") text += "\r\n" + p.DriverName;
    text += "\r\n" + p.Model + " " + p.FwVersion + " (" + p.Emulation + ")";
    text += "\r\nDPI = " + p.Resolution;
    // BootMode decides the Y or N.
    text += p.BootMode ? "\r\nCloud F/W = Y" : "\r\nCloud F/W = N";
    ShowBox(TBoxKind::Plain, ApplicationTitle(), text);
}

void TXeUpdateFrame::StopButtonMouseDown(int row) {
    // Stops only this row's printer. Unlike the other handlers, this one has no Busy check.
    Controller.StopUpdate(row - 1);
    SetStatusText(row, "Stop");
    Grid_PrinterDrawCell();
}

void TXeUpdateFrame::Btn_StopClick() {
    // Outside the span where UpdateWaitEvent exists, the click does nothing.
    if (UpdateWaitEvent) Controller.StopUpdate(-1);
}

void TXeUpdateFrame::Grid_PrinterClick(int row, int column) {
    // Clicks change neither the status bar nor the ticks while a run or search holds the page.
    if (Busy || searching_) return;
    if (row < 0 || row >= Grid_Printer->rowCount()) return;
    ShowRowInStatusBar(row);
    // A click in the tick column flips that row's box, after the range check on CheckBoxes.
    if (column == 1 && row < static_cast<int>(CheckBoxes.size())) {
        CheckBoxes[static_cast<size_t>(row)]->update();
        CheckBoxes[static_cast<size_t>(row)]->toggle();
    }
}

void TXeUpdateFrame::Btn_SelectAllClick() {
    // The ticks are read live by the run loops, so selecting during a run changes which rows show
    // progress.
    for (QCheckBox* box : CheckBoxes) box->setChecked(true);
}

void TXeUpdateFrame::Btn_UnselectAllClick() {
    for (QCheckBox* box : CheckBoxes) box->setChecked(false);
}
