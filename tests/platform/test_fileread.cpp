// Reading outside files: only regular files are read, the open never waits, and each kind of
// file has a size limit that is checked before a byte is read.
#include "platform/FileRead.h"

#include "tests/support/GuiCodePageScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::TempDir;

namespace {

// A file that another program keeps writing while it is read (a log, a capture): while a
// Growth is set, every read() of its file first appends a 64 KiB piece to it, up to maxPieces.
struct Growth {
    dev_t dev = 0;
    ino_t ino = 0;
    int appendFd = -1;
    int maxPieces = 0;
    int pieces = 0;
};
std::atomic<Growth*> g_growth{nullptr};

}  // namespace

// This program's read(): the file reader's calls come here, so the file can grow between them.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    if (Growth* g = g_growth.load()) {
        struct stat st {};
        if (g->pieces < g->maxPieces && ::fstat(fd, &st) == 0 && st.st_dev == g->dev && st.st_ino == g->ino) {
            static const std::string piece(65536, 'g');
            if (::write(g->appendFd, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size())) ++g->pieces;
        }
    }
    return ::syscall(SYS_read, fd, buffer, count);
}

namespace {

void MakeSparse(const std::string& path, uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

}  // namespace

// A FIFO without a writer, a FIFO whose writer never writes nor closes, an endless device, a
// folder and a socket: each is refused at once, with nothing read and a message naming it.
TEST(FileRead, OnlyRegularFilesAreReadAndNothingWaits) {
    TempDir dir;
    const std::string fifo = dir.File("fw.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string heldFifo = dir.File("held.bin");
    ASSERT_EQ(::mkfifo(heldFifo.c_str(), 0600), 0);
    // A reader end of our own lets the writer open without waiting; the writer then holds it.
    const int keepReader = ::open(heldFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(heldFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string socketPath = dir.File("s.bin");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        std::string path;
        platform::ReadStatus status;
    } cases[] = {
        {"FIFO without a writer", fifo, platform::ReadStatus::NotRegular},
        {"FIFO held open by a writer", heldFifo, platform::ReadStatus::NotRegular},
        {"endless device", "/dev/zero", platform::ReadStatus::NotRegular},
        {"folder", dir.Path().string(), platform::ReadStatus::NotRegular},
        {"socket", socketPath, platform::ReadStatus::Unreadable},
        {"missing file", dir.File("none.bin"), platform::ReadStatus::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (platform::FileKind kind : {platform::FileKind::Firmware, platform::FileKind::PrinterModels}) {
            std::string bytes = "stale";
            const platform::FileReadResult read = platform::ReadFileOfKind(c.path, kind, bytes);
            EXPECT_EQ(read.Status, c.status);
            EXPECT_EQ(bytes, "");
            EXPECT_NE(read.Message.find("\"" + c.path + "\""), std::string::npos) << read.Message;
        }
    }
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileOfKind(dir.Write("ok.bin", std::string("a\0b", 3)), platform::FileKind::Firmware, bytes).ok());
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    ::close(sock);
    ::close(writer);
    ::close(keepReader);
}

// A file one byte above its kind's limit is refused from its size alone, with the file and the
// limit named; one at the limit reads whole.
TEST(FileRead, EachKindHasASizeLimit) {
    TempDir dir;
    struct Case {
        platform::FileKind kind;
        const char* limit;
    } cases[] = {
        {platform::FileKind::Firmware, "256 MiB"}, {platform::FileKind::CommandFile, "256 MiB"},
        {platform::FileKind::Download, "128 MiB"}, {platform::FileKind::Picture, "260 MiB"},
        {platform::FileKind::Font, "256 MiB"},     {platform::FileKind::FontDownload, "257 MiB"},
        {platform::FileKind::PrinterModels, "16 MiB"},
        {platform::FileKind::Settings, "16 MiB"},  {platform::FileKind::Language, "1 MiB"},
    };
    const std::string path = dir.File("big");
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::FileKindName(c.kind));
        MakeSparse(path, platform::FileKindLimit(c.kind) + 1);
        std::string bytes;
        const platform::FileReadResult read = platform::ReadFileOfKind(path, c.kind, bytes);
        EXPECT_EQ(read.Status, platform::ReadStatus::TooLarge);
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(read.Message.find("\"" + path + "\""), std::string::npos) << read.Message;
        EXPECT_NE(read.Message.find(c.limit), std::string::npos) << read.Message;
        uint64_t size = 1;
        EXPECT_EQ(platform::CheckFileOfKind(path, c.kind, size).Status, platform::ReadStatus::TooLarge);
    }
    // USB-disk files carry 32-bit sizes: no kind's limit comes near them.
    for (const Case& c : cases) EXPECT_LT(platform::FileKindLimit(c.kind), uint64_t(1) << 31);

    MakeSparse(path, 1000);
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileLimited(path, 1000, platform::FileKind::Download, bytes).ok());
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(platform::ReadFileLimited(path, 999, platform::FileKind::Download, bytes).Status,
              platform::ReadStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
    uint64_t size = 0;
    EXPECT_TRUE(platform::CheckFileOfKind(path, platform::FileKind::Download, size).ok());
    EXPECT_EQ(size, 1000u);
}

// Messages are shown as printer-side text: a path named in UTF-8 appears in the code page, so
// "Büro" reads as "Büro" on a German desktop rather than as its two UTF-8 bytes.
TEST(FileRead, MessagesNameThePathInTheCodePage) {
    testsupport::GuiCodePageScope codePage("CP1252");
    TempDir dir;
    const std::string fifo = dir.File("B\xC3\xBCro.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    const platform::FileReadResult read = platform::ReadFileOfKind(fifo, platform::FileKind::Firmware, bytes);
    EXPECT_EQ(read.Status, platform::ReadStatus::NotRegular);
    EXPECT_EQ(read.Message, "\"" + dir.Path().string() + "/B\xFCro.bin\" is not a regular file.");
}

// A file whose size at the open is within the limit but which holds more when read: one that
// grows while it is read, and a /proc file that reports size 0. The read stops one byte past the
// limit and keeps nothing; a /proc file within the limit reads whole.
TEST(FileRead, AFileThatHoldsMoreThanItsSizeStopsAtTheLimit) {
    TempDir dir;
    std::ifstream in("/proc/version", std::ios::binary);
    const std::string version((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(version.size(), 1u);
    struct stat procStat {};
    ASSERT_EQ(::stat("/proc/version", &procStat), 0);
    ASSERT_EQ(procStat.st_size, 0);

    constexpr uint64_t kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        bool grows;            // a 1000-byte file growing by 64 KiB before each read
        uint64_t limit;
        platform::ReadStatus status;
    } cases[] = {
        {"growing file at its limit", true, 1000, platform::ReadStatus::TooLarge},
        {"growing file far below its limit", true, kMiB, platform::ReadStatus::TooLarge},
        {"/proc file one byte over", false, version.size() - 1, platform::ReadStatus::TooLarge},
        {"/proc file at its limit", false, version.size(), platform::ReadStatus::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = "/proc/version";
        Growth growth;
        if (c.grows) {
            path = dir.Write("capture.log", std::string(1000, 'a'));
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            growth.dev = st.st_dev;
            growth.ino = st.st_ino;
            growth.appendFd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(growth.appendFd, 0);
            // Enough to pass the largest limit several times over, so a read that went on to
            // the end of the file would end, and show it.
            growth.maxPieces = 64;
            g_growth = &growth;
        }
        std::string bytes = "stale";
        const platform::FileReadResult read = platform::ReadFileLimited(path, c.limit, platform::FileKind::Download, bytes);
        g_growth = nullptr;
        if (growth.appendFd >= 0) ::close(growth.appendFd);

        EXPECT_EQ(read.Status, c.status) << read.Message;
        if (c.status == platform::ReadStatus::Ok) {
            EXPECT_EQ(bytes, version);
        } else {
            EXPECT_EQ(bytes, "");
            EXPECT_NE(read.Message.find("\"" + path + "\""), std::string::npos) << read.Message;
        }
        // The growing file was read no further than a piece past its limit.
        if (c.grows) EXPECT_LE(static_cast<uint64_t>(growth.pieces), c.limit / 65536 + 2);
    }
}
