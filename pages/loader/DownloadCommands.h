#pragma once
// The printer commands that announce one download-list entry, as the page sends them to the
// printer and as the object-download command file holds them. Plain C++.
#include "platform/FileRead.h"

#include <cstdint>
#include <string>
#include <vector>

namespace loaderdl {

struct Step {
    enum Kind {
        Command,   // a command line: the printer link appends CR LF when it sends it
        Raw,       // bytes sent as they are
    };
    Kind kind;
    std::string bytes;
};

// The largest stored size a text file's 8-digit size field can carry.
inline constexpr int32_t kMaxTextSize = 99999998;

// True for the types the page downloads ("LBL", "TXT", "IMG", "DBF", "CSV", the font types and
// "ANY").
bool IsKnownType(const std::string& type);
// True for the types whose data size goes into their commands ("IMG", "DBF", "CSV").
bool NeedsDataSize(const std::string& type);

// The steps before the entry's data. storedSize: the size stored in the list (text files);
// dataSize: the size of the data that follows (pictures after conversion, databases now).
// False when the entry is left out (an unknown type, a text file of a size the field cannot
// carry).
bool HeaderSteps(const std::string& type, const std::string& name, const std::string& delimiter,
                 int64_t storedSize, int64_t dataSize, std::vector<Step>& steps);

// The steps as the command file holds them: every command ends in CR LF, and a command after
// the first loses one leading CR LF (the blank line the printer link's own CR LF adds).
std::string CommandFileBytes(const std::vector<Step>& steps);

// The whole file, a regular one within its kind's size limit; throws the class library's file
// error (std::runtime_error) when it cannot be read, naming the limit when it is too large.
std::string ReadFileOrThrow(const std::string& path, platform::FileKind kind = platform::FileKind::Download);
// The size of such a file, checked the same way without reading it.
uint64_t FileSizeOrThrow(const std::string& path, platform::FileKind kind = platform::FileKind::Download);

// Exactly 8 decimal digits with leading zeros.
std::string EightDigits(int32_t value);

}  // namespace loaderdl
