// Peak memory of the loader page's largest downloads, run by hand: a text file of 99,999,998
// bytes (the most its size field carries) sent to the printer by "Start Download", and a 64 MiB
// CSV file written as a USB-disk database file. Each measurement runs in a child of its own, next
// to a child that sets up the same and downloads nothing, so the difference is what the
// download itself takes. The printer is the fake port, keeping no writes.
#include "bench/MeasureInChild.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/loader/udisk/UsbDiskFolders.h"
#include "platform/ProgramFile.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t kTextSize = 99999998;
constexpr uint64_t kCsvSize = 64ull << 20;

// The page with the fake port as its printer (COM3) on the test clock; download runs "Start
// Download" on a list of one text file when set.
std::string TextDownload(const std::string& folder, const std::string& text, bool download) {
    int argc = 1;
    char name[] = "bench_download_memory";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    testsupport::TestClock clock;
    testsupport::FakePort port;
    port.KeepWrites(false);
    uint64_t sent = 0;
    port.OnWrite([&sent](testsupport::FakePort&, const std::string& written) { sent += written.size(); });
    testsupport::BoxRecorder boxes;
    LastConnectionRecord record;
    record.Kind = 2;
    record.Name = "COM3";
    SetLastConnection(record);
    platform::SetProgramFilePath(folder + "/MorvinLoader");
    TXeLoaderFrame frame;
    frame.ClearDownloadList();
    frame.AddDownloadEntry("TXT", "BIG", text, "", kTextSize);
    if (download) frame.Btn_Download->click();
    return "bytes written " + std::to_string(sent);
}

std::string CsvToUsb(const std::string& csv, const std::string& base, bool write) {
    if (write) udisk::WriteUsbDownloadEntry(base, "CSV", "DATA", csv, ",");
    return write ? "written" : "nothing written";
}

}  // namespace

int main() {
    testsupport::TempDir dir;
    const std::string text = dir.File("BIG.txt");
    {
        // Sparse: the read is what counts, not the disk.
        std::ofstream out(text, std::ios::binary);
        out << "HEAD";
        out.seekp(kTextSize - 4);
        out << "TAIL";
    }
    // Two shapes of 64 MiB: lines of a few short fields, and lines of two one-byte fields (the
    // most lines and fields per byte a table is made of).
    const std::string csv = dir.File("data.csv"), tiny = dir.File("tiny.csv");
    for (const auto& [path, line] : {std::pair{csv, std::string("123,ab,\"c,d\",x\r\n")}, std::pair{tiny, std::string("a,b\r\n")}}) {
        std::ofstream out(path, std::ios::binary);
        std::string block;
        while (block.size() < 65536) block += line;
        for (uint64_t at = 0; at < kCsvSize; at += block.size())
            out << block.substr(0, static_cast<size_t>(std::min<uint64_t>(block.size(), kCsvSize - at)));
    }
    const std::string base = udisk::LabelDir(dir.File("stick"));
    ::mkdir(dir.File("stick").c_str(), 0700);
    udisk::CreateUsbFolderLayout(base);

    std::printf("text file %lld bytes, CSV file %llu bytes\n", static_cast<long long>(kTextSize),
                static_cast<unsigned long long>(kCsvSize));
    using bench::MeasureInChild;
    const std::string folder = dir.Path().string();
    const long pageIdle =
        MeasureInChild("page, text file listed, nothing sent", [&] { return TextDownload(folder, text, false); });
    const long pageSent =
        MeasureInChild("page, text file of 99,999,998 bytes sent", [&] { return TextDownload(folder, text, true); });
    const long usbIdle = MeasureInChild("USB disk, nothing written", [&] { return CsvToUsb(csv, base, false); });
    const long usbCsv =
        MeasureInChild("USB disk, 64 MiB CSV of short fields written", [&] { return CsvToUsb(csv, base, true); });
    const long usbTiny =
        MeasureInChild("USB disk, 64 MiB CSV of lines a,b written", [&] { return CsvToUsb(tiny, base, true); });
    std::printf("text download takes %ld MiB over the idle page (file %.1f MiB)\n", pageSent - pageIdle, kTextSize / 1048576.0);
    std::printf("CSV writes take %ld and %ld MiB over the idle process (file %.1f MiB)\n", usbCsv - usbIdle,
                usbTiny - usbIdle, kCsvSize / 1048576.0);
    return 0;
}
