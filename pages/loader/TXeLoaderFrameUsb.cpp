// The loader page's USB flash drive target: the drive choice, the tree of the drive's LABELDIR
// folders, deleting files there, writing the download list as USB-disk files and the
// "Auto File Copy" marker. The file work itself is in udisk/UsbDiskFolders.
#include "pages/loader/TXeLoaderFrame.h"

#include "pages/loader/udisk/UsbDiskFolders.h"
#include "pages/loader/udisk/clsUDisk.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "platform/CodePage.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <filesystem>

namespace {

// Tree children and drive items keep their raw bytes here, so a name that cannot be shown
// exactly is still the name that is deleted or opened.
constexpr int kRawRole = Qt::UserRole;

void ShowAutoFileCopyState(QLabel* label, bool enabled) {
    label->setText(enabled ? "Enable" : "Disable");
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, enabled ? QColor(255, 0, 0) : QColor(0, 0, 0));
    label->setPalette(palette);
}

std::string RawText(const QTreeWidgetItem* item) {
    const QVariant raw = item->data(0, kRawRole);
    return raw.isValid() ? raw.toByteArray().toStdString() : FromQ(item->text(0));
}

std::string CurrentFolder() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// Fills the combo with the drives present now and selects the one that holds the current
// folder (the first drive when none does), without its change event.
void FillDriveCombo(QComboBox* combo) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    const std::vector<udisk::UsbDrive> drives = udisk::ListUsbDrives();
    for (const udisk::UsbDrive& drive : drives)
        combo->addItem(FileNameToQ(drive.caption), QByteArray::fromStdString(drive.root));
    const int current = udisk::DriveOfFolder(drives, CurrentFolder());
    combo->setCurrentIndex(current >= 0 ? current : (drives.empty() ? -1 : 0));
}

// The LABELDIR folder of the drive chosen now; empty when no drive is offered.
std::string UsbBase(const TXeLoaderFrame& page) {
    const std::string root = page.DriveCbo->currentData(kRawRole).toByteArray().toStdString();
    return root.empty() ? std::string() : udisk::LabelDir(root);
}

// The base for an operation that writes to the drive; an error when no drive is offered.
std::string WritableBase(const TXeLoaderFrame& page) {
    const std::string base = UsbBase(page);
    if (base.empty()) throw UDiskError("No USB flash drive is selected.");
    return base;
}

}  // namespace

void TXeLoaderFrame::InitUsbTarget() {
    FillDriveCombo(DriveCbo);
    connect(DriveCbo, &QComboBox::currentIndexChanged, this, &TXeLoaderFrame::DriveCboChange);
    connect(Btn_DiskRefresh, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_DiskRefreshClick);
    connect(Btn_EnableAutoFileCopy, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_EnableAutoFileCopyClick);
    connect(Btn_DisableAutoFileCopy, &QPushButton::clicked, this, &TXeLoaderFrame::Btn_DisableAutoFileCopyClick);
}

void TXeLoaderFrame::RefreshUsbDriveView() {
    for (int root = 0; root < 9; ++root) qDeleteAll(TreeRoot(root)->takeChildren());
    ShowAutoFileCopyState(Lbl_AutoFileCopyText, false);
    const std::string base = UsbBase(*this);
    if (base.empty()) return;   // a missing LABELDIR lists nothing either
    for (int root = 0; root < 8; ++root) {
        for (const std::string& file : udisk::ListUsbFolder(base, udisk::kListedFolders[root].folder)) {
            const std::string name = ObjectNameFromFile(file);
            auto* child = new QTreeWidgetItem({FileNameToQ(name)});
            child->setData(0, kRawRole, QByteArray::fromStdString(name));
            TreeRoot(root)->addChild(child);
        }
    }
    if (udisk::AutoFileCopyExists(base)) ShowAutoFileCopyState(Lbl_AutoFileCopyText, true);
    // A link where the layout has a folder is shown, not entered; every refresh reports it.
    const std::string links = udisk::LinkedLayoutMessage(udisk::LinkedLayoutEntries(base));
    if (!links.empty()) ShowBox(TBoxKind::Error, ApplicationTitle(), links);
}

void TXeLoaderFrame::DeleteSelectedUsbFile() {
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        QTreeWidgetItem* root = (*it)->parent();
        if (!root) continue;
        const std::string base = UsbBase(*this);
        if (!base.empty()) udisk::DeleteUsbObjectFile(base, FromQ(root->text(0)), RawText(*it));
        break;
    }
    RefreshUsbDriveView();
}

void TXeLoaderFrame::DeleteAllUsbFiles() {
    const std::string base = UsbBase(*this);
    if (!base.empty()) udisk::DeleteAllUsbFiles(base);
    RefreshUsbDriveView();
}

void TXeLoaderFrame::CreateUsbFolderLayout() { udisk::CreateUsbFolderLayout(WritableBase(*this)); }

void TXeLoaderFrame::WriteEntryToUsb(int index) {
    const size_t i = static_cast<size_t>(index);
    const std::string& type = DownloadTypes[i];
    std::string source = DownloadFiles[i];
    // Pictures are made 1-bit first, as for the printer, so any picture gives a valid graphic.
    if (type == "IMG") source = ConvertPictureToWorkBitmap(source);
    // The object name is a printer text; the file that carries it on the drive is named in the
    // file system's encoding.
    const std::string fileStem = platform::ToUtf8(DownloadNames[i], platform::GuiCodePage());
    udisk::WriteUsbDownloadEntry(WritableBase(*this), type, DownloadNames[i], source, DownloadExtras[i], fileStem);
}

void TXeLoaderFrame::DriveCboChange() {
    if (DriveCbo->isEnabled()) RefreshUsbDriveView();
}

void TXeLoaderFrame::Btn_DiskRefreshClick() { FillDriveCombo(DriveCbo); }

void TXeLoaderFrame::Btn_EnableAutoFileCopyClick() {
    udisk::EnableAutoFileCopy(WritableBase(*this));
    RefreshUsbDriveView();
}

void TXeLoaderFrame::Btn_DisableAutoFileCopyClick() {
    if (udisk::DisableAutoFileCopy(WritableBase(*this))) RefreshUsbDriveView();
}
