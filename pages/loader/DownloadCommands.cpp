#include "pages/loader/DownloadCommands.h"

#include <cstdio>
#include <stdexcept>

namespace loaderdl {

namespace {

bool IsFontOrAny(const std::string& type) {
    return type == "FNT" || type == "ASIAN" || type == "TTF" || type == "TTF_TABLE" || type == "ANY";
}

}  // namespace

bool IsKnownType(const std::string& type) {
    return type == "LBL" || type == "TXT" || NeedsDataSize(type) || IsFontOrAny(type);
}

bool NeedsDataSize(const std::string& type) { return type == "IMG" || type == "DBF" || type == "CSV"; }

std::string ReadFileOrThrow(const std::string& path, platform::FileKind kind) {
    std::string bytes;
    if (const platform::FileReadResult read = platform::ReadFileOfKind(path, kind, bytes); !read.ok())
        throw std::runtime_error(read.Message);
    return bytes;
}

uint64_t FileSizeOrThrow(const std::string& path, platform::FileKind kind) {
    uint64_t size = 0;
    if (const platform::FileReadResult checked = platform::CheckFileOfKind(path, kind, size); !checked.ok())
        throw std::runtime_error(checked.Message);
    return size;
}

std::string EightDigits(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", static_cast<int>(value));
    return digits;
}

bool HeaderSteps(const std::string& type, const std::string& name, const std::string& delimiter,
                 int64_t storedSize, int64_t dataSize, std::vector<Step>& steps) {
    steps.clear();
    const std::string size = std::to_string(dataSize);
    if (type == "LBL") {
        steps = {{Step::Command, "\r\n~MDELF," + name}, {Step::Command, "^F" + name}};
    } else if (type == "TXT") {
        if (storedSize < 1 || storedSize > kMaxTextSize) return false;
        // The header is built without a fixed-size area, so a long name is never cut.
        steps = {{Step::Command, "\r\n~MDELT," + name},
                 {Step::Raw, "~MSETT," + name + "\r"},
                 {Step::Raw, EightDigits(static_cast<int32_t>(storedSize))}};
    } else if (type == "IMG") {
        steps = {{Step::Command, "\r\n\r\n~MDELG," + name}, {Step::Command, "\r\n\r\n~EB," + name + "," + size}};
    } else if (type == "DBF") {
        steps = {{Step::Command, "\r\n~MDELD," + name}, {Step::Command, "\r\n~L,DBASE," + name + "," + size}};
    } else if (type == "CSV") {
        steps = {{Step::Command, "\r\n~MDELD," + name},
                 {Step::Command, "\r\n^XSET,CSV,DELIMITER," + delimiter},
                 {Step::Command, "\r\n~L,DBASECSV," + name + "," + size}};
    } else if (!IsFontOrAny(type)) {
        return false;
    }
    return true;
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
        if (!first && command.compare(0, 2, "\r\n") == 0) command.erase(0, 2);
        bytes += command + "\r\n";
        first = false;
    }
    return bytes;
}

}  // namespace loaderdl
