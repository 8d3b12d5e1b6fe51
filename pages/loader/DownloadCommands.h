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
// True when the entry is left out before its file is read: a type the page does not download,
// or a text file whose stored size the 8-digit field cannot carry.
bool IsLeftOut(const std::string& type, int64_t storedSize);
// The kind the entry's file is read as: a prepared font download file for the font types, a
// download source otherwise.
platform::FileKind SourceKind(const std::string& type);

// The steps before the entry's data (an entry that is not left out). dataSize is the size of the
// data that follows, and every size the steps carry is that size: for a text file, whose field
// carries the size stored in the list, the caller sends only data of exactly the stored size.
std::vector<Step> HeaderSteps(const std::string& type, const std::string& name, const std::string& delimiter,
                              int64_t dataSize);

// The message for a text file that no longer has the size stored when it was listed.
std::string ChangedSinceListedText(const std::string& path, int64_t storedSize);

// The steps as the command file holds them: every command ends in CR LF, and a command after
// the first loses one leading CR LF (the blank line the printer link's own CR LF adds).
std::string CommandFileBytes(const std::vector<Step>& steps);

// The whole file, a regular one within its kind's size limit; throws the class library's file
// error (std::runtime_error) when it cannot be read, naming the limit when it is too large.
std::string ReadFileOrThrow(const std::string& path, platform::FileKind kind = platform::FileKind::Download);
// A text file's data, read once, when it still has the size stored when it was listed; false
// (and no data) when it has another size. Throws as ReadFileOrThrow when it cannot be read.
bool ReadTextOfListedSize(const std::string& path, int64_t storedSize, std::string& bytes);
// The size of such a file, checked the same way without reading it.
uint64_t FileSizeOrThrow(const std::string& path, platform::FileKind kind = platform::FileKind::Download);

// Exactly 8 decimal digits with leading zeros.
std::string EightDigits(int32_t value);

}  // namespace loaderdl
