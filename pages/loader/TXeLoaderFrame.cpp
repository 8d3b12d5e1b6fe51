/*
 * Builds the loader page: a target chooser for printer or USB drive, a file-management tab whose
 * tree shows the printer's memory directory, and an object-download tab whose grid shows a
 * download list. The list lives in five static parallel vectors that AddDownloadEntry,
 * RemoveDownloadEntry and ClearDownloadList grow and shrink together, and the grid is redrawn from
 * them after each change. Printer work goes through the one UnitPrinter: each action reopens the
 * last port, sends, and closes it. Each button action runs under an ExchangeGuard on busy_ and
 * returns at once when the guard is not acquired. Dialogs go through RunDialog so an installed
 * hook can answer them in place of exec.
 */
#include "pages/loader/TXeLoaderFrame.h"
#include "platform/CodePage.h"

#include "pages/loader/DownloadCommands.h"
#include "pages/loader/LoaderDirectory.h"
#include "printer/TextTrim.h"
#include "gui/WidgetParts.h"
#include "pages/loader/TSelectDelimiterForm.h"
#include "pages/loader/TfrmInputTTFontName.h"
#include "pages/loader/fonts/LoaderFontHost.h"
#include "platform/EventPump.h"
#include "platform/FileSave.h"
#include "printer/VorlaPrinter.h"
#include "gui/ExchangeGuard.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "gui/LanguageInfo.h"
#include "gui/MessageBox.h"
#include "gui/MainFormServices.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kLoaderFirstSlot = 117;
constexpr int kCommonFirstSlot = 1;

// Subtracting a section's first slot turns a language position into an index into LoaderTexts or
// CommonTexts.
constexpr int LoaderEntry(const char* key) { return LanguagePosition("XeLoader", key) - kLoaderFirstSlot; }
constexpr int CommonEntry(const char* key) { return LanguagePosition("Common", key) - kCommonFirstSlot; }

constexpr int kTitleSelFontName = LoaderEntry("Title_SelFontName");
constexpr int kLblFontName = LoaderEntry("Lbl_FontName");
constexpr int kMsgExistInList = LoaderEntry("Msg_ExistInList");
constexpr int kMsgExistInPrinter = LoaderEntry("Msg_ExistInPrinter");
constexpr int kTitleSelDelimiter = LoaderEntry("Title_SelDelimiter");
constexpr int kLblDelimiter = LoaderEntry("Lbl_Delimiter");
constexpr int kCommonOK = CommonEntry("OK");
constexpr int kCommonCancel = CommonEntry("Cancel");
// Keeps every index used here inside the 36-entry and 19-entry lists the constructor makes, since
// PageText and the dialog setup index them unchecked.
static_assert(kTitleSelFontName >= 0 && kLblDelimiter < 36 && kCommonCancel < 19);

// The database chooser warns above this size.
constexpr int kLargeDatabaseBytes = 1000000;

using widgets::MakeButton;

// The font builders, unless a test installs another handler.
TXeLoaderFrame::TFontButtonHandler& FontButtonHandlerSlot() {
    // One handler for the whole program. BuildDownloadTab enables the Font button only when the
    // handler is set at that time.
    static TXeLoaderFrame::TFontButtonHandler handler = fonts::LoaderFontButton;
    return handler;
}

TXeLoaderFrame::TDialogHook& DialogHookSlot() {
    // Empty by default, so RunDialog falls back to exec.
    static TXeLoaderFrame::TDialogHook hook;
    return hook;
}

}  // namespace

// Shared by every frame; index i of each vector describes the same entry.
std::vector<std::string> TXeLoaderFrame::DownloadTypes;
std::vector<std::string> TXeLoaderFrame::DownloadNames;
std::vector<std::string> TXeLoaderFrame::DownloadFiles;
std::vector<std::string> TXeLoaderFrame::DownloadExtras;
std::vector<int64_t> TXeLoaderFrame::DownloadSizes;

VorlaPrinter& TXeLoaderFrame::UnitPrinter() {
    // Made on first use and kept for the rest of the run; every printer exchange on this page uses
    // it.
    static VorlaPrinter printer;
    return printer;
}

void TXeLoaderFrame::SetFontButtonHandler(TFontButtonHandler handler) { FontButtonHandlerSlot() = std::move(handler); }

void TXeLoaderFrame::SetDialogHook(TDialogHook hook) { DialogHookSlot() = std::move(hook); }

int TXeLoaderFrame::RunDialog(QDialog& dialog) {
    // A set hook's result stands for the dialog's result, and the dialog is never shown.
    if (DialogHookSlot()) return DialogHookSlot()(dialog);
    return dialog.exec();
}

TXeLoaderFrame::TXeLoaderFrame(QWidget* parent)
    : QFrame(parent), LoaderTexts(36), CommonTexts(19) {
    setObjectName("XeLoaderFrame");
    QFont arial("Arial");
    arial.setPixelSize(13);
    arial.setBold(true);
    setFont(arial);
    resize(840, 500);

    // Target of every operation.
    Grp_FileAccessSetup = new QGroupBox(" Access Printer File Setup ", this);
    Grp_FileAccessSetup->setObjectName("Grp_FileAccessSetup");
    RBtn_ByPrinter = new QRadioButton("File in Printer", Grp_FileAccessSetup);
    RBtn_ByPrinter->setObjectName("RBtn_ByPrinter");
    RBtn_ByPrinter->setChecked(true);
    RBtn_ByUSB = new QRadioButton("File in USB Flash Drive ", Grp_FileAccessSetup);
    RBtn_ByUSB->setObjectName("RBtn_ByUSB");
    Lbl_UsbPath = new QLabel("USB Flash Drive", Grp_FileAccessSetup);
    Lbl_UsbPath->setObjectName("Lbl_UsbPath");
    DriveCbo = new QComboBox(Grp_FileAccessSetup);
    DriveCbo->setObjectName("DriveCbo");
    // The USB controls start disabled to match the checked printer target; ApplyAccessTarget
    // toggles them later.
    DriveCbo->setEnabled(false);
    DriveCbo->setMinimumWidth(140);
    DriveCbo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A drive's mount path may be longer than the list is wide: the tip shows it whole.
    connect(DriveCbo, &QComboBox::currentTextChanged, DriveCbo, &QComboBox::setToolTip);
    Btn_DiskRefresh = MakeButton(Grp_FileAccessSetup, "Btn_DiskRefresh", "Refresh");
    Btn_DiskRefresh->setEnabled(false);
    auto* access = new QGridLayout(Grp_FileAccessSetup);
    access->addWidget(RBtn_ByPrinter, 0, 0);
    access->addWidget(RBtn_ByUSB, 0, 1, 1, 2);
    access->addWidget(Lbl_UsbPath, 1, 0);
    access->addWidget(DriveCbo, 1, 1);
    access->addWidget(Btn_DiskRefresh, 1, 2);
    access->setColumnStretch(1, 1);

    Grp_AutoFileCopy = new QGroupBox("USB Flash Drive - Auto File Copy", this);
    Grp_AutoFileCopy->setObjectName("Grp_AutoFileCopy");
    Lbl_AutoFileCopyText = new QLabel("Disable", Grp_AutoFileCopy);
    Lbl_AutoFileCopyText->setObjectName("Lbl_AutoFileCopyText");
    Lbl_AutoFileCopyText->setTextFormat(Qt::PlainText);
    Lbl_AutoFileCopyText->hide();
    Btn_EnableAutoFileCopy = MakeButton(Grp_AutoFileCopy, "Btn_EnableAutoFileCopy", "Enable");
    Btn_EnableAutoFileCopy->setEnabled(false);
    Btn_DisableAutoFileCopy = MakeButton(Grp_AutoFileCopy, "Btn_DisableAutoFileCopy", "Disable");
    Btn_DisableAutoFileCopy->setEnabled(false);
    auto* autoCopy = new QGridLayout(Grp_AutoFileCopy);
    autoCopy->addWidget(Lbl_AutoFileCopyText, 0, 0, 1, 2, Qt::AlignCenter);
    autoCopy->addWidget(Btn_EnableAutoFileCopy, 1, 0);
    autoCopy->addWidget(Btn_DisableAutoFileCopy, 1, 1);

    PageCtrl_Main = new QTabWidget(this);
    PageCtrl_Main->setObjectName("PageCtrl_Main");
    Tab_FileManage = new QWidget;
    Tab_FileManage->setObjectName("Tab_FileManage");
    Tab_Download = new QWidget;
    Tab_Download->setObjectName("Tab_Download");
    PageCtrl_Main->addTab(Tab_FileManage, "File Management");
    PageCtrl_Main->addTab(Tab_Download, "Object Download");
    // The tab pages must exist first, because the builders parent their widgets to them.
    BuildFileManageTab();
    BuildDownloadTab();

    auto* top = new QHBoxLayout;
    top->addWidget(Grp_FileAccessSetup, 1);
    top->addWidget(Grp_AutoFileCopy);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(top);
    outer->addWidget(PageCtrl_Main, 1);

    mFontDialog = new QFontDialog(this);
    mFontDialog->setObjectName("mFontDialog");

    connect(RBtn_ByPrinter, &QRadioButton::clicked, this, &TXeLoaderFrame::RBtn_ByPrinterClick);
    connect(RBtn_ByUSB, &QRadioButton::clicked, this, &TXeLoaderFrame::RBtn_ByUSBClick);

    PageCtrl_Main->setCurrentIndex(0);
    // Resizes of the grid's viewport reach eventFilter, which refits the file column.
    Grid_Download->viewport()->installEventFilter(this);
    InitDownloadGrid();
    InitUsbTarget();
}

TXeLoaderFrame::~TXeLoaderFrame() = default;

void TXeLoaderFrame::BuildFileManageTab() {
    TreeView1 = new QTreeWidget(Tab_FileManage);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Roots are added in kRootTexts order, so top-level item i is root i, matching the positions
    // ParseDirectoryReply and TreeRoot use.
    for (const char* text : loaderdir::kRootTexts) TreeView1->addTopLevelItem(new QTreeWidgetItem({text}));

    Btn_Del = MakeButton(Tab_FileManage, "Btn_Del", "Delete File");
    Btn_DelAll = MakeButton(Tab_FileManage, "Btn_DelAll", "Delete All");
    Btn_Refresh = MakeButton(Tab_FileManage, "Btn_Refresh", "Refresh");
    Btn_FW = MakeButton(Tab_FileManage, "Btn_FW", "Download F/W");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {Btn_Del, Btn_DelAll, Btn_Refresh}) {
        button->setMinimumWidth(130);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    // The firmware button sits apart, below the stretch.
    buttons->addWidget(Btn_FW);
    auto* layout = new QHBoxLayout(Tab_FileManage);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(buttons);

    connect(Btn_Del, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_DelClick);
    connect(Btn_DelAll, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_DelAllClick);
    connect(Btn_Refresh, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_RefreshClick);
    connect(Btn_FW, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_FWClick);
}

void TXeLoaderFrame::BuildDownloadTab() {
    BitBtn_Img = MakeButton(Tab_Download, "BitBtn_Img", "Graphics");
    BitBtn_Font = MakeButton(Tab_Download, "BitBtn_Font", "Font");
    BitBtn_Cmd = MakeButton(Tab_Download, "BitBtn_Cmd", "Cmd File");
    BitBtn_DBF = MakeButton(Tab_Download, "BitBtn_DBF", "DBF");
    BitBtn_Any = MakeButton(Tab_Download, "BitBtn_Any", "Any File");
    BitBtn_Txt = MakeButton(Tab_Download, "BitBtn_Txt", "Text File");
    auto* choosers = new QVBoxLayout;
    for (QPushButton* button : {BitBtn_Img, BitBtn_Font, BitBtn_Cmd, BitBtn_DBF, BitBtn_Any, BitBtn_Txt}) {
        button->setMinimumWidth(110);
        choosers->addWidget(button);
    }
    choosers->addStretch(1);

    Grid_Download = new QTableWidget(Tab_Download);
    Grid_Download->setObjectName("Grid_Download");
    Grid_Download->verticalHeader()->hide();
    Grid_Download->verticalHeader()->setDefaultSectionSize(24);
    // The header row stays in place; the user sizes the columns by its dividers.
    Grid_Download->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid_Download->horizontalHeader()->setSectionsClickable(false);
    Grid_Download->horizontalHeader()->setHighlightSections(false);
    Grid_Download->setWordWrap(false);
    Grid_Download->setTextElideMode(Qt::ElideRight);
    Grid_Download->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Download->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Download->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Btn_Download = MakeButton(Tab_Download, "Btn_Download", "Start Download");
    Btn_DelObject = MakeButton(Tab_Download, "Btn_DelObject", "Delete");
    Btn_ClearAll = MakeButton(Tab_Download, "Btn_ClearAll", "Clear All");
    Btn_Combine = MakeButton(Tab_Download, "Btn_Combine", "Combine");
    Btn_Exit = MakeButton(Tab_Download, "Btn_Exit", "Exit");
    // Combine and Exit are built but not shown.
    Btn_Combine->hide();
    Btn_Exit->hide();
    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {Btn_Download, Btn_Combine, Btn_DelObject, Btn_ClearAll}) actions->addWidget(button);
    actions->addStretch(1);
    actions->addWidget(Btn_Exit);

    auto* right = new QVBoxLayout;
    right->addWidget(Grid_Download, 1);
    right->addLayout(actions);
    auto* layout = new QHBoxLayout(Tab_Download);
    layout->addLayout(choosers);
    layout->addLayout(right, 1);

    connect(BitBtn_Img, &QPushButton::clicked, this, &TXeLoaderFrame::BitBtn_ImgClick);
    connect(BitBtn_Font, &QPushButton::clicked, this, &TXeLoaderFrame::BitBtn_FontClick);
    connect(BitBtn_Cmd, &QPushButton::clicked, this, &TXeLoaderFrame::BitBtn_CmdClick);
    connect(BitBtn_DBF, &QPushButton::clicked, this, &TXeLoaderFrame::BitBtn_DBFClick);
    connect(BitBtn_Any, &QPushButton::clicked, this, &TXeLoaderFrame::BitBtn_AnyClick);
    connect(BitBtn_Txt, &QPushButton::clicked, this, &TXeLoaderFrame::BitBtn_TxtClick);
    connect(Btn_Download, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_DownloadClick);
    connect(Btn_DelObject, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_DelObjectClick);
    connect(Btn_ClearAll, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_ClearAllClick);
    connect(Btn_Exit, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_ExitClick);
    // Set once here, so a handler installed after the build does not enable the button.
    BitBtn_Font->setEnabled(static_cast<bool>(FontButtonHandlerSlot()));
}

// ---------------------------------------------------------------------------------------
// Language texts

namespace {

// The page's list member of that name; nullptr for an unknown name.
template <class Page>
auto TextList(Page& page, const std::string& member) -> decltype(&page.LoaderTexts) {
    // Deduces one pointer type for both a const and a non-const page; the two lists share that
    // type.
    if (member == "LoaderTexts") return &page.LoaderTexts;
    if (member == "CommonTexts") return &page.CommonTexts;
    return nullptr;
}

}  // namespace

void TXeLoaderFrame::SetLanguageText(const std::string& member, int entry, const std::string& text) {
    std::vector<std::string>* list = TextList(*this, member);
    // Unknown names and out-of-range entries are ignored without notice.
    if (list && entry >= 0 && entry < static_cast<int>(list->size())) (*list)[static_cast<size_t>(entry)] = text;
}

std::string TXeLoaderFrame::LanguageText(const std::string& member, int entry) const {
    const std::vector<std::string>* list = TextList(*this, member);
    if (!list || entry < 0 || entry >= static_cast<int>(list->size())) return {};
    return (*list)[static_cast<size_t>(entry)];
}

std::string TXeLoaderFrame::PageText(int entry, const char* fallback) const {
    // An empty text counts as untranslated and gives the fallback. The entry is not range-checked.
    const std::string& text = LoaderTexts[static_cast<size_t>(entry)];
    return text.empty() ? fallback : text;
}

std::string TXeLoaderFrame::CommonText(int entry, const char* fallback) const {
    const std::string& text = CommonTexts[static_cast<size_t>(entry)];
    return text.empty() ? fallback : text;
}

// ---------------------------------------------------------------------------------------
// Printer memory directory

QTreeWidgetItem* TXeLoaderFrame::TreeRoot(int root) const { return TreeView1->topLevelItem(root); }

void TXeLoaderFrame::SetBusy(bool enable) {
    // MainForm may be null. Only the file-management buttons are toggled.
    if (MainForm) MainForm->EnableMenus(enable);
    for (QPushButton* button : {Btn_Del, Btn_DelAll, Btn_Refresh, Btn_FW}) button->setEnabled(enable);
}

std::string TXeLoaderFrame::FormatDirectoryLine(const std::string& line, const std::string& token) {
    return loaderdir::FormatDirectoryLine(line, token);
}

void TXeLoaderFrame::RefreshPrinterDirectory() {
    VorlaPrinter& printer = UnitPrinter();
    printer.ReopenLastPort();
    // The command is wrapped in CR LF. The port is closed before the tree is rebuilt, so the tree
    // work holds no port open.
    printer.SendCommand("\r\n~MDIR\r\n");
    const std::string reply = printer.ReadAll(ReplyKind::Directory);
    printer.ClosePort();

    const loaderdir::Listing listing = loaderdir::ParseDirectoryReply(reply);
    for (int root = 0; root < loaderdir::kRootCount; ++root) {
        QTreeWidgetItem* node = TreeRoot(root);
        // takeChildren only detaches the old children, and qDeleteAll frees them. An empty reply
        // leaves every root without children.
        qDeleteAll(node->takeChildren());
        for (const std::string& text : listing[static_cast<size_t>(root)])
            node->addChild(new QTreeWidgetItem({ToQ(text)}));
    }
    TreeView1->expandAll();
}

void TXeLoaderFrame::DeleteSelectedPrinterObjects() {
    std::string block;
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    // One delete command per selected child node, in reverse selection order; roots are skipped.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        QTreeWidgetItem* node = *it;
        if (!node->parent()) continue;
        block += loaderdir::DeleteCommandFor(FromQ(node->parent()->text(0)), FromQ(node->text(0)));
    }
    // A block of nothing or only blanks sends nothing and leaves the tree as it is.
    if (TrimText(block).empty()) return;

    VorlaPrinter& printer = UnitPrinter();
    printer.ReopenLastPort();
    printer.SendCommand("\r\n" + block + "\r\n");
    printer.ClosePort();
    // Rereads the directory so the tree shows what the printer kept.
    RefreshPrinterDirectory();
}

void TXeLoaderFrame::Btn_DelClick() {
    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    // While another exchange holds the guard, the click does nothing.
    if (!guard.Acquired()) return;
    if (RBtn_ByPrinter->isChecked())
        DeleteSelectedPrinterObjects();
    else
        DeleteSelectedUsbFile();
}

void TXeLoaderFrame::Btn_DelAllClick() {
    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (!guard.Acquired()) return;
    if (!RBtn_ByPrinter->isChecked()) {
        DeleteAllUsbFiles();
        return;
    }
    VorlaPrinter& printer = UnitPrinter();
    printer.ReopenLastPort();
    // One command clears the printer's memory, and the tree is then read back.
    printer.SendCommand("\r\n~MDEL*\r\n");
    printer.ClosePort();
    RefreshPrinterDirectory();
}

void TXeLoaderFrame::Btn_RefreshClick() {
    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (!guard.Acquired()) return;
    if (RBtn_ByPrinter->isChecked())
        RefreshPrinterDirectory();
    else
        RefreshUsbDriveView();
}

void TXeLoaderFrame::RBtn_ByPrinterClick() { ApplyAccessTarget(); }

void TXeLoaderFrame::RBtn_ByUSBClick() { ApplyAccessTarget(); }

void TXeLoaderFrame::ApplyAccessTarget() {
    // The USB target enables its own controls and disables Any File. Its view refresh runs without
    // the guard, while the printer target rereads the directory under the guard.
    const bool usb = !RBtn_ByPrinter->isChecked();
    Lbl_AutoFileCopyText->setVisible(usb);
    for (QWidget* control : {static_cast<QWidget*>(Btn_EnableAutoFileCopy), static_cast<QWidget*>(Btn_DisableAutoFileCopy),
                             static_cast<QWidget*>(DriveCbo), static_cast<QWidget*>(Btn_DiskRefresh)})
        control->setEnabled(usb);
    BitBtn_Any->setEnabled(!usb);
    if (usb) {
        RefreshUsbDriveView();
        return;
    }
    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (guard.Acquired()) RefreshPrinterDirectory();
}

// ---------------------------------------------------------------------------------------
// Download list

// Row 0 of the list is the grid's own header, which neither scrolls nor can be selected; data
// row r sits in table row r - 1. Column 0 holds the entry number in the fixed colour.
namespace {
// Starting width of each column. Only the file column is refitted, between kFileColumnLeast and
// its starting width.
const int kDownloadWidths[] = {40, 80, 200, 200, 80};
constexpr int kFileColumn = 3;
constexpr int kFileColumnLeast = 80;
}  // namespace

void TXeLoaderFrame::InitDownloadGrid() {
    // Blocks the grid's signals so that no selection changes are reported while it is reset.
    const QSignalBlocker blocker(Grid_Download);
    Grid_Download->clearContents();
    Grid_Download->setColumnCount(5);
    // An empty list shows the header alone: no empty row that could be selected.
    Grid_Download->setRowCount(0);
    const char* headers[] = {"", "Type", "Object Name", "Original File", "Size"};
    for (int column = 0; column < 5; ++column) {
        Grid_Download->setHorizontalHeaderItem(column, new QTableWidgetItem(headers[column]));
        Grid_Download->setColumnWidth(column, kDownloadWidths[column]);
    }
    FitDownloadColumns();
}

void TXeLoaderFrame::FitDownloadColumns() {
    // The file column gets the viewport's room left after the other columns, clamped to 80..200.
    // With a 700-pixel viewport the others take 400, so the file column gets the 200 cap; with 450
    // pixels it gets the 80 floor.
    const int room = Grid_Download->viewport()->width();
    int others = 0;
    for (int column = 0; column < Grid_Download->columnCount(); ++column)
        if (column != kFileColumn) others += Grid_Download->columnWidth(column);
    Grid_Download->setColumnWidth(kFileColumn,
                                  std::clamp(room - others, kFileColumnLeast, kDownloadWidths[kFileColumn]));
}

bool TXeLoaderFrame::eventFilter(QObject* watched, QEvent* event) {
    // The event is always passed on; the filter only refits the column.
    if (event->type() == QEvent::Resize && watched == Grid_Download->viewport()) FitDownloadColumns();
    return QFrame::eventFilter(watched, event);
}

void TXeLoaderFrame::FillDownloadGrid() {
    // An empty list goes back to the header alone.
    if (DownloadTypes.empty()) {
        InitDownloadGrid();
        return;
    }
    // Let the window repaint while a long list is refilled.
    platform::ProcessEvents();
    {
        const QSignalBlocker blocker(Grid_Download);
        Grid_Download->setRowCount(static_cast<int>(DownloadTypes.size()));
        for (size_t i = 0; i < DownloadTypes.size(); ++i) {
            // Entry numbers shown in column 0 count from 1.
            const int row = static_cast<int>(i) + 1;
            const std::string cells[] = {std::to_string(row), DownloadTypes[i], DownloadNames[i], DownloadFiles[i],
                                         std::to_string(DownloadSizes[i])};
            for (int column = 0; column < 5; ++column) {
                // The path is the file system's name; the other cells are printer texts.
                auto* item = new QTableWidgetItem(column == 3 ? FileNameToQ(cells[column]) : ToQ(cells[column]));
                item->setTextAlignment(column == 3 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
                // A text the column cannot show whole is cut at its end; the tip shows all of it.
                item->setToolTip(item->text());
                if (column == 0) {
                    item->setBackground(Grid_Download->palette().button());
                    // Enabled but not selectable, so the number column behaves as fixed.
                    item->setFlags(Qt::ItemIsEnabled);
                }
                Grid_Download->setItem(row - 1, column, item);
            }
        }
    }
    // Runs again after the blocker ends, so the refilled grid gets painted.
    platform::ProcessEvents();
}

int TXeLoaderFrame::GetFileSizeBytes(const std::string& path, platform::FileKind kind) {
    // Checked as the download will read it, without reading it; every kind's limit keeps
    // the size within the list's signed 32-bit numbers.
    return static_cast<int>(loaderdl::FileSizeOrThrow(path, kind));
}

std::string TXeLoaderFrame::ObjectNameFromFile(const std::string& path) {
    // Last path component without its last extension: "/a/b.c.txt" gives "b.c", "/a/.cfg" gives an
    // empty name, and "/a/noext" is kept whole.
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void TXeLoaderFrame::AddDownloadEntry(const std::string& type, const std::string& name, const std::string& path,
                                      const std::string& extra, int64_t size) {
    // Each entry is appended to all five vectors, which keeps them the same length.
    DownloadTypes.push_back(type);
    DownloadNames.push_back(name);
    DownloadFiles.push_back(path);
    DownloadExtras.push_back(extra);
    DownloadSizes.push_back(size);
}

void TXeLoaderFrame::RemoveDownloadEntry(int index) {
    // Out-of-range indexes, including the -1 PickFontId passes for no duplicate, change nothing.
    if (index < 0 || index >= static_cast<int>(DownloadTypes.size())) return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    DownloadTypes.erase(DownloadTypes.begin() + at);
    DownloadNames.erase(DownloadNames.begin() + at);
    DownloadFiles.erase(DownloadFiles.begin() + at);
    DownloadExtras.erase(DownloadExtras.begin() + at);
    DownloadSizes.erase(DownloadSizes.begin() + at);
}

void TXeLoaderFrame::ClearDownloadList() {
    DownloadTypes.clear();
    DownloadNames.clear();
    DownloadFiles.clear();
    DownloadExtras.clear();
    DownloadSizes.clear();
    InitDownloadGrid();
}

bool TXeLoaderFrame::ChooseFile(const std::string& filter, std::string& path) {
    // The dialog is reused, so its name is cleared and its filter set on every use; only existing
    // files can be picked.
    SetDialogFileName(*mOpenDialog, "");
    SetDialogFilter(*mOpenDialog, filter);
    mOpenDialog->setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(*mOpenDialog, path);
}

namespace {

// An object name goes into printer command lines: a name with a line break or another
// control byte in it (possible in Linux file names) would split them.
bool UsableObjectName(const std::string& name) {
    // The byte is compared as unsigned, so bytes from 0x80 up, as in UTF-8 names, stay allowed.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

const char* const kUnusableNameText = "The file name cannot be used as an object name in the printer.";

}  // namespace

void TXeLoaderFrame::AddChosenFile(const std::string& filter, const std::string& type) {
    std::string path;
    if (!ChooseFile(filter, path)) return;
    // The size is checked before the name, and pictures use the picture kind's limit. A file that
    // cannot be used throws here, before anything is listed.
    const int size = GetFileSizeBytes(path, type == "IMG" ? platform::FileKind::Picture : platform::FileKind::Download);
    std::string name;
    // Any File names only appear in the grid. For every other type, a name the printer text cannot
    // hold ends the add without a new entry.
    if (type == "ANY")
        name = platform::FileNameInText(ObjectNameFromFile(path));   // only shown: no command carries it
    else if (!FileNameToPrinterText(path, ObjectNameFromFile(path), name))
        return;
    if (!UsableObjectName(name)) {
        ShowBox(TBoxKind::Plain, ApplicationTitle(), kUnusableNameText);
        return;
    }
    AddDownloadEntry(type, name, path, "", size);
    FillDownloadGrid();
}

void TXeLoaderFrame::BitBtn_ImgClick() {
    AddChosenFile("All(*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|bmp (*.bmp)|*.bmp|jpeg (*.jpg;*.jpeg)|*.jpg;*.jpeg",
                  "IMG");
}

// Command files are listed under the type "LBL".
void TXeLoaderFrame::BitBtn_CmdClick() { AddChosenFile("Cmd File (*.cmd)|*.cmd", "LBL"); }

void TXeLoaderFrame::BitBtn_AnyClick() { AddChosenFile("*.* (*.*)|*.*", "ANY"); }

void TXeLoaderFrame::BitBtn_TxtClick() { AddChosenFile("Text File (*.txt)|*.txt|*.* (*.*)|*.*", "TXT"); }

void TXeLoaderFrame::BitBtn_DBFClick() {
    std::string path;
    if (!ChooseFile("CSV File (*.csv)|*.csv|DBF File (*.dbf)|*.dbf", path)) return;
    const int size = GetFileSizeBytes(path);
    // The warning reuses the font-name dialog: its list is hidden and the label takes the list's
    // place. Anything but OK cancels the add.
    if (size > kLargeDatabaseBytes) {
        TfrmInputTTFontName warning(this);
        warning.setWindowTitle("Warning");
        warning.Cbo_FontNameList->hide();
        warning.lbLabel->setGeometry(warning.Cbo_FontNameList->geometry());
        warning.lbLabel->setText("The File Size > 1M bytes!!");
        if (RunDialog(warning) != QDialog::Accepted) return;
    }
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // CSV is told by a ".csv" suffix in any letter case; any other chosen file is listed as DBF.
    const bool csv = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".csv") == 0;

    std::string delimiter;
    if (csv) {
        TSelectDelimiterForm dialog(this);
        // The four translated texts are applied together, and only when the title has a
        // translation.
        if (!LoaderTexts[kTitleSelDelimiter].empty()) {
            dialog.setWindowTitle(ToQ(LoaderTexts[kTitleSelDelimiter]));
            dialog.Lbl_Delimiter->setText(ToQ(LoaderTexts[kLblDelimiter]));
            dialog.Btn_OK->setText(ToQ(CommonTexts[kCommonOK]));
            dialog.Btn_Cancel->setText(ToQ(CommonTexts[kCommonCancel]));
        }
        if (RunDialog(dialog) != QDialog::Accepted) return;
        // Only CSV files get a delimiter; it is kept in DownloadExtras, and DBF entries keep an
        // empty one.
        delimiter = dialog.Delimiter();
    }
    std::string name;
    if (!FileNameToPrinterText(path, ObjectNameFromFile(path), name)) return;
    if (!UsableObjectName(name)) {
        ShowBox(TBoxKind::Plain, ApplicationTitle(), kUnusableNameText);
        return;
    }
    AddDownloadEntry(csv ? "CSV" : "DBF", name, path, delimiter, size);
    FillDownloadGrid();
}

void TXeLoaderFrame::BitBtn_FontClick() {
    if (FontButtonHandlerSlot()) FontButtonHandlerSlot()(*this);
}

void TXeLoaderFrame::Btn_DelObjectClick() {
    int row = -1;
    // The lowest selected table row, turned into a 1-based entry number. Table row 2 gives 3,
    // which removes index 2; with no selection, row stays -1 and nothing happens.
    for (const QTableWidgetSelectionRange& range : Grid_Download->selectedRanges())
        if (row < 0 || range.topRow() + 1 < row) row = range.topRow() + 1;
    if (row < 1 || row > static_cast<int>(DownloadTypes.size())) return;
    RemoveDownloadEntry(row - 1);
    FillDownloadGrid();
}

void TXeLoaderFrame::Btn_ClearAllClick() { ClearDownloadList(); }

// Sends the frame behind its sibling widgets.
void TXeLoaderFrame::Btn_ExitClick() { lower(); }

std::string TXeLoaderFrame::PickFontId(const std::string& prefix, int root) {
    TfrmInputTTFontName dialog(this);
    if (!LoaderTexts[kTitleSelFontName].empty()) dialog.setWindowTitle(ToQ(LoaderTexts[kTitleSelFontName]));
    if (!LoaderTexts[kLblFontName].empty()) dialog.lbLabel->setText(ToQ(LoaderTexts[kLblFontName]));
    if (!CommonTexts[kCommonOK].empty()) dialog.BitBtn_OK->setText(ToQ(CommonTexts[kCommonOK]));
    if (!CommonTexts[kCommonCancel].empty()) dialog.BitBtn_Cancel->setText(ToQ(CommonTexts[kCommonCancel]));

    std::string used;
    // Letters in use are the first characters of the root's children in the tree, so the tree must
    // be current for the marks to be right.
    if (QTreeWidgetItem* node = TreeRoot(root))
        for (int i = 0; i < node->childCount(); ++i) {
            const std::string text = FromQ(node->child(i)->text(0));
            if (!text.empty()) used += text[0];
        }
    int preselect = -1;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const bool inUse = used.find(letter) != std::string::npos;
        dialog.Cbo_FontNameList->addItem(ToQ(prefix + letter + (inUse ? ":Used" : "")));
        // The first free letter is preselected; when all 26 are used, A is.
        if (!inUse && preselect < 0) preselect = letter - 'A';
    }
    dialog.Cbo_FontNameList->setCurrentIndex(preselect < 0 ? 0 : preselect);
    if (RunDialog(dialog) != QDialog::Accepted) return {};

    // The first two characters of the chosen item, which are the prefix and the letter when the
    // prefix is one character.
    const std::string id = FromQ(dialog.Cbo_FontNameList->currentText()).substr(0, 2);
    // Root 2 means soft fonts and root 4 TrueType fonts; any other root is taken as TrueType
    // tables.
    const std::string type = root == 2 ? "FNT" : root == 4 ? "TTF" : "TTF_TABLE";
    int existing = -1;
    for (size_t i = 0; i < DownloadTypes.size() && existing < 0; ++i)
        if (DownloadTypes[i] == type && DownloadNames[i] == id) existing = static_cast<int>(i);

    // A duplicate in the list is asked about first. Only an id that is not listed is checked
    // against the letters in use in the printer.
    if (existing >= 0) {
        if (!ShowBox(TBoxKind::WarningYesNo, "XeLoader",
                     PageText(kMsgExistInList, "Duplicate file in download list. Do you want to overwrite it ?")))
            return {};
    } else if (id.size() == 2 && used.find(id[1]) != std::string::npos) {
        if (!ShowBox(TBoxKind::WarningYesNo, "XeLoader",
                     PageText(kMsgExistInPrinter, "Duplicate file in the printer. Do you want to overwrite it ?")))
            return {};
    }
    // Drops the listed duplicate so the caller can add the new entry in its place; with no
    // duplicate this is a no-op. Cancel or No returns an empty id.
    RemoveDownloadEntry(existing);
    return id;
}
