/*
 * Decides which listed files are left out of a download, reads their bytes, and builds the printer
 * commands that come before each file's data. Read failures throw std::runtime_error carrying the
 * platform's message. HeaderSteps picks the steps for a type. CommandFileBytes joins command
 * steps, each ending in CR LF, and raw steps, which are added exactly as given.
 */
#include "pages/loader/DownloadCommands.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <stdexcept>

namespace loaderdl {

namespace {

bool IsFont(const std::string& type) { return type == "FNT" || type == "ASIAN" || type == "TTF" || type == "TTF_TABLE"; }

}  // namespace

bool IsKnownType(const std::string& type) {
    return type == "LBL" || type == "TXT" || type == "IMG" || type == "DBF" || type == "CSV" || IsFont(type) ||
           type == "ANY";
}

// A file of a type IsKnownType rejects is left out. So is a TXT file whose stored size is 0,
// negative, or above kMaxTextSize.
bool IsLeftOut(const std::string& type, int64_t storedSize) {
    return !IsKnownType(type) || (type == "TXT" && (storedSize < 1 || storedSize > kMaxTextSize));
}

// Font types are read as font downloads; every other type, known or not, is read as a plain
// download.
platform::FileKind SourceKind(const std::string& type) {
    return IsFont(type) ? platform::FileKind::FontDownload : platform::FileKind::Download;
}

std::string ChangedSinceListedText(const std::string& path, int64_t storedSize) {
    return "\"" + platform::FileNameInText(path) + "\" changed since it was listed (it held " +
           std::to_string(storedSize) + " bytes then); it was left out.";
}

std::string ReadFileOrThrow(const std::string& path, platform::FileKind kind) {
    std::string bytes;
    if (const platform::FileReadResult read = platform::ReadFileOfKind(path, kind, bytes); !read.ok())
        throw std::runtime_error(read.Message);
    return bytes;
}

// Returns true only when exactly storedSize bytes were read. A file that grew past that size
// returns false through TooLarge. A shorter file returns false with bytes cleared. Any other read
// failure throws.
bool ReadTextOfListedSize(const std::string& path, int64_t storedSize, std::string& bytes) {
    // Read with the stored size as its limit: a file that grew is not read beyond it.
    const platform::FileReadResult read =
        platform::ReadFileLimited(path, static_cast<uint64_t>(storedSize), platform::FileKind::Download, bytes);
    if (read.Status == platform::ReadStatus::TooLarge) return false;
    if (!read.ok()) throw std::runtime_error(read.Message);
    if (static_cast<int64_t>(bytes.size()) == storedSize) return true;
    bytes.clear();
    return false;
}

uint64_t FileSizeOrThrow(const std::string& path, platform::FileKind kind) {
    uint64_t size = 0;
    if (const platform::FileReadResult checked = platform::CheckFileOfKind(path, kind, size); !checked.ok())
        throw std::runtime_error(checked.Message);
    return size;
}

// Pads to eight places with zeros, so 1234 gives "00001234"; longer values are not cut.
std::string EightDigits(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", static_cast<int>(value));
    return digits;
}

// For TXT, the "~MSETT" line ends in CR only, and the size digits follow it with no line end,
// because CommandFileBytes adds nothing to raw steps.
std::vector<Step> HeaderSteps(const std::string& type, const std::string& name, const std::string& delimiter,
                              int64_t dataSize) {
    const std::string size = std::to_string(dataSize);
    if (type == "LBL") return {{Step::Command, "\r\n~MDELF," + name}, {Step::Command, "^F" + name}};
    // The header is built without a fixed-size area, so a long name is never cut.
    if (type == "TXT")
        return {{Step::Command, "\r\n~MDELT," + name},
                {Step::Raw, "~MSETT," + name + "\r"},
                {Step::Raw, EightDigits(static_cast<int32_t>(dataSize))}};
    if (type == "IMG") return {{Step::Command, "\r\n\r\n~MDELG," + name}, {Step::Command, "\r\n\r\n~EB," + name + "," + size}};
    if (type == "DBF") return {{Step::Command, "\r\n~MDELD," + name}, {Step::Command, "\r\n~L,DBASE," + name + "," + size}};
    if (type == "CSV")
        return {{Step::Command, "\r\n~MDELD," + name},
                {Step::Command, "\r\n^XSET,CSV,DELIMITER," + delimiter},
                {Step::Command, "\r\n~L,DBASECSV," + name + "," + size}};
    return {};   // fonts and "ANY" carry their own commands, or none
}

std::string CommandFileBytes(const std::vector<Step>& steps) {
    std::string bytes;
    bool first = true;
    for (const Step& step : steps) {
        if (step.kind == Step::Raw) {
            bytes += step.bytes;
            continue;
        }
        std::string command = step.bytes;
        // Only the first command keeps its leading CR LF, and raw steps never count as first. An
        // IMG named B of 10 bytes gives "\r\n\r\n~MDELG,B\r\n\r\n~EB,B,10\r\n".
        if (!first && command.compare(0, 2, "\r\n") == 0) command.erase(0, 2);
        bytes += command + "\r\n";
        first = false;
    }
    return bytes;
}

}  // namespace loaderdl
