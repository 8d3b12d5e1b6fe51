#include "platform/FileRead.h"

#include "platform/CodePage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::string MiBText(uint64_t bytes) {
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

FileReadResult Fail(ReadStatus status, std::string message) { return {status, std::move(message)}; }

// A path inside a message: messages are printer-side text, in the code page.
std::string Quoted(const std::string& path) { return "\"" + FileNameInText(path) + "\""; }

FileReadResult TooLarge(const std::string& path, uint64_t limit, FileKind kind) {
    return Fail(ReadStatus::TooLarge, Quoted(path) + " is larger than " + MiBText(limit) + ", the most a " +
                                          FileKindName(kind) + " may hold.");
}

// A regular file within the limit; its size in size.
FileReadResult CheckOpenFile(int fd, const std::string& path, uint64_t limit, FileKind kind, uint64_t& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Fail(ReadStatus::Unreadable, "Cannot read file " + Quoted(path) + ". " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(ReadStatus::NotRegular, Quoted(path) + " is not a regular file.");
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) return TooLarge(path, limit, kind);
    size = static_cast<uint64_t>(st.st_size);
    return {};
}

int OpenForReading(const std::string& path, FileReadResult& result) {
    // Non-blocking, so a FIFO without a writer or a device does not hold the open; no
    // controlling terminal is taken from a terminal device either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        result = Fail(err == ENOENT || err == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable,
                      "Cannot open file " + Quoted(path) + ". " + std::strerror(err));
    }
    return fd;
}

}  // namespace

FileReadResult CheckFileOfKind(const std::string& path, FileKind kind, uint64_t& size) {
    size = 0;
    FileReadResult result;
    const int fd = OpenForReading(path, result);
    if (fd < 0) return result;
    result = CheckOpenFile(fd, path, FileKindLimit(kind), kind, size);
    ::close(fd);
    return result;
}

uint64_t FileKindLimit(FileKind kind) {
    switch (kind) {
        case FileKind::Firmware: return 256 * kMiB;
        case FileKind::CommandFile: return 256 * kMiB;
        // Above the largest text file the printer's 8-digit size field carries (99999998
        // bytes), which a USB disk takes too; far below the 32-bit sizes of USB-disk files.
        case FileKind::Download: return 128 * kMiB;
        // An uncompressed 32-bit BMP of 8192 x 8192 dots with its headers.
        case FileKind::Picture: return 260 * kMiB;
        case FileKind::Font: return 256 * kMiB;
        // A font file with the commands put before it.
        case FileKind::FontDownload: return 257 * kMiB;
        case FileKind::PrinterModels: return 16 * kMiB;
        case FileKind::Settings: return 16 * kMiB;
        // A language file holds a few kilobytes.
        case FileKind::Language: return 1 * kMiB;
    }
    return 16 * kMiB;
}

std::string FileKindLimitText(FileKind kind) { return MiBText(FileKindLimit(kind)); }

const char* FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Firmware: return "firmware file";
        case FileKind::CommandFile: return "command file";
        case FileKind::Download: return "download file";
        case FileKind::Picture: return "picture file";
        case FileKind::Font: return "font file";
        case FileKind::FontDownload: return "font download file";
        case FileKind::PrinterModels: return "printer model file";
        case FileKind::Settings: return "settings file";
        case FileKind::Language: return "language file";
    }
    return "file";
}

FileReadResult ReadFileOfKind(const std::string& path, FileKind kind, std::string& bytes) {
    return ReadFileLimited(path, FileKindLimit(kind), kind, bytes);
}

FileReadResult ReadFileLimited(const std::string& path, uint64_t limit, FileKind kind, std::string& bytes) {
    bytes.clear();
    FileReadResult opened;
    const int fd = OpenForReading(path, opened);
    if (fd < 0) return opened;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    uint64_t size = 0;
    if (FileReadResult checked = CheckOpenFile(fd, path, limit, kind, size); !checked.ok()) return checked;

    bytes.reserve(static_cast<size_t>(size));
    // The file may grow while it is read: reading stops one byte past the limit.
    char buffer[65536];
    for (;;) {
        const uint64_t room = limit + 1 - bytes.size();
        const size_t want = room < sizeof buffer ? static_cast<size_t>(room) : sizeof buffer;
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            bytes.clear();
            bytes.shrink_to_fit();
            return Fail(ReadStatus::Unreadable, "Cannot read file " + Quoted(path) + ". " + std::strerror(err));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > limit) {
            bytes.clear();
            bytes.shrink_to_fit();
            return TooLarge(path, limit, kind);
        }
    }
    return {};
}

}  // namespace platform
