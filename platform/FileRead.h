#pragma once
// Reading a whole outside file (one the user chose, or one that lies beside the program) into
// memory. Only regular files are read: the open never waits (a FIFO without a writer or a
// device does not hold it), and a FIFO, device, socket or folder is refused before a byte is
// read. Each kind of file has a size limit, checked before reading and again while reading, so
// a file that grows or never ends cannot take the memory.
#include <cstdint>
#include <string>

namespace platform {

// What a file is read as; each kind has its own size limit (FileKindLimit).
enum class FileKind {
    Firmware,       // main firmware, LCD firmware and LCD graphics files
    CommandFile,    // setting and command files, object-download command files
    Download,       // download sources: labels, graphics, databases, text, USB-disk sources
    Picture,        // BMP and JPEG pictures converted to printer graphics
    Font,           // font files read for downloads
    FontDownload,   // font download files prepared from them (sent, or written to a USB disk)
    PrinterModels,  // PrinterModel.xml
    Settings,       // settings, port-setting and button files
    Language,       // language files
};

// The largest file of the kind that is read, in bytes.
uint64_t FileKindLimit(FileKind kind);
// The limit as messages give it ("16 MiB").
std::string FileKindLimitText(FileKind kind);
// The kind's name in messages ("firmware file").
const char* FileKindName(FileKind kind);

enum class ReadStatus { Ok, Missing, Unreadable, NotRegular, TooLarge };

struct FileReadResult {
    ReadStatus Status = ReadStatus::Ok;
    std::string Message;   // empty when Ok; otherwise names the file and, when too large, the limit
    bool ok() const { return Status == ReadStatus::Ok; }
};

// Reads the whole file at path into bytes (cleared first, and left empty on failure).
FileReadResult ReadFileOfKind(const std::string& path, FileKind kind, std::string& bytes);
// Opens the file as a read would and checks it without reading: a regular file within the
// kind's limit. Its size goes to size.
FileReadResult CheckFileOfKind(const std::string& path, FileKind kind, uint64_t& size);
// The same with an explicit limit; kind names the file in messages.
FileReadResult ReadFileLimited(const std::string& path, uint64_t limit, FileKind kind, std::string& bytes);

}  // namespace platform
