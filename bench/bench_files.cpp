// Timing and memory of reading outside files, run by hand: a 12 MB settings file of blank lines
// (and one of key lines) loaded and read as the settings store reads it, and JPEG pictures of
// 8192 x 8192 dots made of thousands of empty scans, refused before decoding. Each measurement
// runs in a child of its own so its peak memory is its own. Prints one line per measurement.
#include "bench/MeasureInChild.h"
#include "platform/Jpeg.h"
#include "printer/IniFile.h"
#include "tests/support/JpegSamples.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using testsupport::kGreyProgressiveJpeg;
using testsupport::WithEmptyScans;
using testsupport::WithJpegSize;

std::string ReadSettings(const std::string& path) {
    IniFile ini(path);
    long found = 0;
    // About as many reads as the settings store makes.
    for (int i = 0; i < 300; ++i) found += !ini.ReadString("Main", "Key" + std::to_string(i), "").empty();
    return "keys found " + std::to_string(found);
}

}  // namespace

int main() {
    char folder[] = "/tmp/bench-files-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string blanks = std::string(folder) + "/blank.ini";
    const std::string keys = std::string(folder) + "/keys.ini";
    {
        std::ofstream out(blanks, std::ios::binary);
        out << std::string(12 * 1000 * 1000, '\n') << "[Main]\nKey1=1\n";
        std::ofstream more(keys, std::ios::binary);
        for (long i = 0; more.tellp() < 12 * 1000 * 1000; ++i) more << "[S" << i % 1000 << "]\nK" << i << "=v\n";
        more << "[Main]\nKey1=1\n";
    }
    bench::MeasureInChild("12 MB settings file of blank lines", [&] { return ReadSettings(blanks); });
    bench::MeasureInChild("12 MB settings file of sections and keys", [&] { return ReadSettings(keys); });
    for (int scans : {1000, 5000}) {
        const std::string jpeg = WithEmptyScans(WithJpegSize(kGreyProgressiveJpeg, 8192, 8192), scans);
        const std::string what = "JPEG 8192 x 8192, " + std::to_string(scans) + " empty scans (" +
                                 std::to_string(jpeg.size() / 1024) + " KiB)";
        bench::MeasureInChild(what.c_str(), [&] {
            std::string error;
            const bool decoded = platform::DecodeJpegRows(jpeg, platform::JpegLimits{}, [](int, int) {},
                                                          [](int, const uint8_t*) {}, &error);
            return decoded ? std::string("decoded") : "refused: " + error;
        });
    }
    std::remove(blanks.c_str());
    std::remove(keys.c_str());
    ::rmdir(folder);
    return 0;
}
