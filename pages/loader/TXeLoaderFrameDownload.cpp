// The loader page's downloads: the list to the printer, pictures to 1-bit bitmaps, the list
// into one object-download command file, and firmware through the update page's transfer.
#include "pages/loader/TXeLoaderFrame.h"
#include "platform/CodePage.h"

#include "pages/loader/DownloadCommands.h"
#include "pages/loader/MonoBitmap.h"
#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "platform/Clock.h"
#include "platform/FileSave.h"
#include "platform/ProgramFile.h"
#include "printer/VorlaPrinter.h"
#include "gui/ExchangeGuard.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBox.h"

#include <QFileDialog>
#include <QRadioButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kBlockSize = 1024;
constexpr int kFirmwareDonePollMs = 20;

const char* const kFirmwareFailedText = "The firmware could not be sent to the printer completely.";

const char* const kUnreachableText =
    "The printer could not be reached. The download stopped; the download list was kept.";

}  // namespace

std::string TXeLoaderFrame::WorkFolder() {
    const std::string folder = platform::ProgramFolder() + "Temp";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directory(folder, error);
        if (!std::filesystem::is_directory(folder, error)) throw std::runtime_error("Cannot creat " + platform::FileNameInText(folder));
    }
    return folder;
}

std::string TXeLoaderFrame::ConvertPictureToWorkBitmap(const std::string& picturePath) {
    const std::string folder = WorkFolder();
    const mono::Bitmap bitmap = mono::FromPictureFile(picturePath, loaderdl::ReadFileOrThrow(picturePath, platform::FileKind::Picture));
    const std::string target = folder + "/999.bmp";
    std::string error;
    if (!platform::SaveFileReplacing(target, mono::ToBmpBytes(bitmap), platform::FileAccess::KeepOrDefault, &error))
        throw std::runtime_error("Cannot create file \"" + platform::FileNameInText(target) + "\". " + error);
    return target;
}

bool TXeLoaderFrame::SendFileToPrinter(const std::string& path) {
    const std::string bytes = loaderdl::ReadFileOrThrow(path);
    VorlaPrinter& printer = UnitPrinter();
    if (printer.ReopenLastPort() != 1) return false;
    const size_t tail = bytes.size() % kBlockSize;
    const size_t whole = bytes.size() - tail;
    bool sent = true;
    for (size_t at = 0; at < whole && sent; at += kBlockSize) sent = printer.SendData(bytes.data() + at, kBlockSize) > 0;
    for (size_t at = whole; at < bytes.size() && sent; ++at)
        sent = printer.SendByte(static_cast<uint8_t>(bytes[at])) > 0;
    printer.ClosePort();
    return sent;
}

bool TXeLoaderFrame::DownloadEntryToPrinter(int index) {
    const size_t i = static_cast<size_t>(index);
    const std::string& type = DownloadTypes[i];
    if (!loaderdl::IsKnownType(type)) return true;
    std::vector<loaderdl::Step> steps;
    // A text file the size field cannot carry is skipped before anything else happens.
    if (type == "TXT" && !loaderdl::HeaderSteps(type, DownloadNames[i], DownloadExtras[i], DownloadSizes[i], 0, steps))
        return true;

    std::string dataPath = DownloadFiles[i];
    int64_t dataSize = 0;
    if (type == "IMG") dataPath = ConvertPictureToWorkBitmap(dataPath);
    if (loaderdl::NeedsDataSize(type)) dataSize = GetFileSizeBytes(dataPath);
    loaderdl::HeaderSteps(type, DownloadNames[i], DownloadExtras[i], DownloadSizes[i], dataSize, steps);

    if (!steps.empty()) {
        VorlaPrinter& printer = UnitPrinter();
        if (printer.ReopenLastPort() != 1) return false;
        bool sent = true;
        for (const loaderdl::Step& step : steps) {
            if (!sent) break;
            sent = step.kind == loaderdl::Step::Command
                       ? printer.SendCommand(step.bytes) > 0
                       : printer.SendData(step.bytes.data(), static_cast<int>(step.bytes.size())) > 0;
        }
        printer.ClosePort();
        if (!sent) return false;
    }
    return SendFileToPrinter(dataPath);
}

void TXeLoaderFrame::Btn_DownloadClick() {
    if (DownloadTypes.empty()) return;
    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (!guard.Acquired()) return;

    const bool toPrinter = RBtn_ByPrinter->isChecked();
    if (!toPrinter) CreateUsbFolderLayout();
    for (size_t i = 0; i < DownloadTypes.size(); ++i) {
        if (!toPrinter && DownloadTypes[i] != "ANY") {
            if (loaderdl::IsKnownType(DownloadTypes[i])) WriteEntryToUsb(static_cast<int>(i));
            continue;
        }
        if (!DownloadEntryToPrinter(static_cast<int>(i))) {
            UnitPrinter().ClosePort();
            ShowBox(TBoxKind::Plain, ApplicationTitle(), kUnreachableText);
            return;
        }
    }
    if (toPrinter)
        RefreshPrinterDirectory();
    else
        RefreshUsbDriveView();
    ShowBox(TBoxKind::Plain, ApplicationTitle(), "Download Complete!!");
    ClearDownloadList();
}

void TXeLoaderFrame::WriteDownloadListToFile(const std::string& path) {
    if (DownloadTypes.empty()) return;
    std::string stream;
    for (size_t i = 0; i < DownloadTypes.size(); ++i) {
        const std::string& type = DownloadTypes[i];
        if (!loaderdl::IsKnownType(type)) continue;
        std::vector<loaderdl::Step> steps;
        if (type == "TXT" && !loaderdl::HeaderSteps(type, DownloadNames[i], DownloadExtras[i], DownloadSizes[i], 0, steps))
            continue;
        std::string dataPath = DownloadFiles[i];
        if (type == "IMG") dataPath = ConvertPictureToWorkBitmap(dataPath);
        const std::string data = loaderdl::ReadFileOrThrow(dataPath);
        loaderdl::HeaderSteps(type, DownloadNames[i], DownloadExtras[i], DownloadSizes[i],
                              static_cast<int64_t>(data.size()), steps);
        stream += loaderdl::CommandFileBytes(steps) + data;
    }
    // The old file stays until the new one is complete.
    std::string error;
    if (!platform::SaveFileReplacing(path, stream, platform::FileAccess::KeepOrDefault, &error))
        throw std::runtime_error("Cannot create file \"" + platform::FileNameInText(path) + "\". " + error);
    ClearDownloadList();
}

void TXeLoaderFrame::Btn_FWClick() {
    mOpenDialog.SetDirectory(QString::fromStdString(platform::ProgramFolder()));
    SetDialogFileName(*mOpenDialog, "");
    SetDialogFilter(*mOpenDialog, "*.bin (binary file)|*.bin|*.* |*.*");
    mOpenDialog->setFileMode(QFileDialog::ExistingFile);
    std::string path;
    if (!RunFileDialog(*mOpenDialog, path)) return;
    const std::string image = loaderdl::ReadFileOrThrow(path, platform::FileKind::Firmware);

    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (!guard.Acquired()) return;
    // A record without an interface: the worker opens the current printer itself.
    const TMemoryStream* stream = &image;
    auto worker = std::make_unique<ThreadUpdateFW>(&stream, strConnPara("", "", 0), 0);
    // The window is not serviced meanwhile; the wait sleeps between looks at the done flag.
    while (!worker->Done) platform::SleepMs(kFirmwareDonePollMs);
    const int64_t size = static_cast<int64_t>(image.size());
    const bool complete = worker->Total == size && worker->Count == size;
    worker.reset();
    ShowBox(TBoxKind::Plain, ApplicationTitle(), complete ? "Download F/W is Complete." : kFirmwareFailedText);
}
