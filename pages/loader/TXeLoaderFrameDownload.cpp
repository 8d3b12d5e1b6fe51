// The loader page's downloads: the list to the printer, pictures to 1-bit bitmaps, the list
// into one object-download command file, and firmware through the update page's transfer.
#include "pages/loader/TXeLoaderFrame.h"
#include "platform/CodePage.h"

#include "pages/loader/DownloadCommands.h"
#include "pages/loader/MonoBitmap.h"
#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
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

// SendFileToPrinter sends whole blocks of this size through SendData, then the remainder one byte
// at a time; for example, 2500 bytes go as two 1024-byte blocks (2048) followed by 452 single
// bytes.
constexpr int kBlockSize = 1024;
constexpr int kFirmwareDonePollMs = 20;

const char* const kFirmwareFailedText = "The firmware could not be sent to the printer completely.";

const char* const kUnreachableText =
    "The printer could not be reached. The download stopped; the download list was kept.";

}  // namespace

// The error_code overloads keep the filesystem calls from throwing. The second is_directory check
// decides, so the only failure is the runtime_error when the folder still does not exist after the
// create attempt.
std::string TXeLoaderFrame::WorkFolder() {
    const std::string folder = platform::ProgramFolder() + "Temp";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directory(folder, error);
        if (!std::filesystem::is_directory(folder, error)) throw std::runtime_error("Cannot creat " + platform::FileNameInText(folder));
    }
    return folder;
}

// The bitmap is serialized once, and those same bytes are both saved and handed back, so a
// caller's data matches the file exactly. Each call overwrites the same "999.bmp". *bitmapBytes is
// set only after the save has succeeded.
std::string TXeLoaderFrame::ConvertPictureToWorkBitmap(const std::string& picturePath, std::string* bitmapBytes) {
    const std::string folder = WorkFolder();
    const mono::Bitmap bitmap = mono::FromPictureFile(picturePath, loaderdl::ReadFileOrThrow(picturePath, platform::FileKind::Picture));
    const std::string target = folder + "/999.bmp";
    const std::string bytes = mono::ToBmpBytes(bitmap);
    std::string error;
    if (!platform::SaveFileReplacing(target, bytes, platform::FileAccess::KeepOrDefault, &error))
        throw std::runtime_error("Cannot create file \"" + platform::FileNameInText(target) + "\". " + error);
    if (bitmapBytes) *bitmapBytes = bytes;
    return target;
}

// index must be valid in all five parallel download vectors. A false return means the entry is
// skipped, and both callers move on to the next entry. A read error from ReadFileOrThrow
// propagates to the caller.
bool TXeLoaderFrame::ReadDownloadEntry(int index, std::vector<loaderdl::Step>& steps, std::string& data) {
    const size_t i = static_cast<size_t>(index);
    const std::string& type = DownloadTypes[i];
    // A text file the size field cannot carry is skipped before anything else happens.
    if (loaderdl::IsLeftOut(type, DownloadSizes[i])) return false;
    // One read: the header is built from the bytes that follow it. A picture's bytes are the
    // converted bitmap as it was made, not the work folder's file read back.
    if (type == "IMG") {
        // Only the bytes through the out parameter are used; the returned path is not needed here.
        ConvertPictureToWorkBitmap(DownloadFiles[i], &data);
    } else if (type == "TXT") {
        // Its field carries the size stored when it was listed: other data cannot follow it.
        if (!loaderdl::ReadTextOfListedSize(DownloadFiles[i], DownloadSizes[i], data)) {
            ShowBox(TBoxKind::Plain, ApplicationTitle(),
                    loaderdl::ChangedSinceListedText(DownloadFiles[i], DownloadSizes[i]));
            return false;
        }
    } else {
        data = loaderdl::ReadFileOrThrow(DownloadFiles[i], loaderdl::SourceKind(type));
    }
    // The header size comes from the bytes actually read, not from DownloadSizes. For TXT the two
    // agree, because the read above succeeds only at the listed size.
    steps = loaderdl::HeaderSteps(type, DownloadNames[i], DownloadExtras[i], static_cast<int64_t>(data.size()));
    return true;
}

// Opens the port on its own, apart from the header commands. The first send that returns 0 or less
// stops the loops, and the port is closed either way. Empty bytes still reopen the port and return
// true.
bool TXeLoaderFrame::SendFileToPrinter(const std::string& bytes) {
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

// Returns true for an entry that ReadDownloadEntry leaves out, so the download loop continues.
// False means the printer could not be opened or stopped taking the header steps or the file. All
// header steps go over one opening, then the file over a second.
bool TXeLoaderFrame::DownloadEntryToPrinter(int index) {
    std::vector<loaderdl::Step> steps;
    std::string data;
    if (!ReadDownloadEntry(index, steps, data)) return true;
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
    return SendFileToPrinter(data);
}

// In USB mode, entries of known types other than "ANY" are written to the drive and unknown types
// are skipped. "ANY" entries still go to the printer. The list is cleared only after every entry
// has gone through.
void TXeLoaderFrame::Btn_DownloadClick() {
    if (DownloadTypes.empty()) return;
    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (!guard.Acquired()) return;

    const bool toPrinter = RBtn_ByPrinter->isChecked();
    if (!toPrinter) CreateUsbFolderLayout();
    for (size_t i = 0; i < DownloadTypes.size(); ++i) {
        // Returns without a message and keeps the list.
        if (guard.Leaving()) return;   // the window is closing
        if (!toPrinter && DownloadTypes[i] != "ANY") {
            if (loaderdl::IsKnownType(DownloadTypes[i])) WriteEntryToUsb(static_cast<int>(i));
            continue;
        }
        // A failed entry ends the whole run; the list stays so the user can retry.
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

// Uses the same ReadDownloadEntry as the printer path, so the file carries the same headers: each
// entry's command bytes, then its data, with left-out entries omitted. If saving throws, the list
// is kept, because the clear comes afterwards.
void TXeLoaderFrame::WriteDownloadListToFile(const std::string& path) {
    if (DownloadTypes.empty()) return;
    std::string stream;
    for (size_t i = 0; i < DownloadTypes.size(); ++i) {
        std::vector<loaderdl::Step> steps;
        std::string data;
        if (!ReadDownloadEntry(static_cast<int>(i), steps, data)) continue;
        stream += loaderdl::CommandFileBytes(steps);
        stream += data;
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
    // The image is read before the guard, so an unreadable file throws before the page becomes
    // busy.
    const std::string image = loaderdl::ReadFileOrThrow(path, platform::FileKind::Firmware);

    ExchangeGuard guard(busy_, UnitPrinter(), [this](bool on) { SetBusy(on); });
    if (!guard.Acquired()) return;
    // A record without an interface: the worker opens the current printer itself.
    const TMemoryStream* stream = &image;
    // The worker is given the address of stream, which points at image, so both stay in scope
    // until the worker is released below.
    auto worker = std::make_unique<ThreadUpdateFW>(&stream, strConnPara("", "", 0), 0);
    // The window handles its events between looks at the done flag, so closing it stops the
    // transfer as an update run's Stop does.
    while (!worker->Done) {
        platform::ProcessEvents();
        // Terminate is called again on each poll while leaving, until the worker reports Done.
        if (guard.Leaving()) worker->Terminate();
        platform::SleepMs(kFirmwareDonePollMs);
    }
    const int64_t size = static_cast<int64_t>(image.size());
    // Success requires both the worker's Total and its Count to equal the image's byte size; a
    // partial or terminated transfer shows the failure text.
    const bool complete = worker->Total == size && worker->Count == size;
    worker.reset();
    ShowBox(TBoxKind::Plain, ApplicationTitle(), complete ? "Download F/W is Complete." : kFirmwareFailedText);
}
