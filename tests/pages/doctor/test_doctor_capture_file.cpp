// Where the dump capture writes: only into a file it created itself, in a folder that others may
// have seeded with links and FIFOs; in place where the folder takes no new file; with messages
// that name no file but the user's.
#include "pages/doctor/ThreadSaveToFile.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::PrinterSimulator;
using testsupport::TempDir;
using testsupport::WaitUntil;

// Every name an earlier capture could have used for its temporary file beside the target:
// ".capture-N.tmp", N an object's address modulo 1000000 (a multiple of 8).
std::vector<std::string> OldTemporaryNames() {
    std::vector<std::string> names;
    for (int n = 0; n < 1000000; n += 8) names.push_back(".capture-" + std::to_string(n) + ".tmp");
    return names;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A worker capturing from the simulator over TCP into target; returns once it has the bytes.
struct NetworkCapture {
    explicit NetworkCapture(const std::string& target) {
        port = sim.StartTcp();
        worker = std::make_unique<ThreadSaveToFile>(false, target, strConnPara("NET", "127.0.0.1", port));
    }
    bool Receive(const std::string& bytes) {
        if (!sim.WaitForConnections(1)) return false;
        sim.Send(bytes);
        return WaitUntil([&] { return worker->Received() == static_cast<long long>(bytes.size()); });
    }
    void Stop() {
        worker->Terminate();
        worker->WaitFor();
    }
    PrinterSimulator sim;
    int port = 0;
    std::unique_ptr<ThreadSaveToFile> worker;
};

// What a capture that could not replace its target kept: the one new file in folder besides the
// target, which the message must name; its contents, or empty (and why, on stderr).
std::string KeptCapture(const std::string& message, const std::string& folder) {
    std::vector<std::string> kept = TempDir::Names(folder);
    std::erase(kept, "dump.bin");
    if (kept.size() != 1 || message.find("\"" + folder + "/" + kept[0] + "\"") == std::string::npos) {
        std::fprintf(stderr, "%zu kept files; message: %s\n", kept.size(), message.c_str());
        return "";
    }
    return TempDir::Read(folder + "/" + kept[0]);
}

// Someone else seeded the shared folder with a link to a file of the user's under every old
// temporary name, or with a FIFO: the capture writes neither through a link nor into a FIFO,
// leaves every seeded name as it was and still stores the dump, and the stop returns.
TEST(CaptureFile, SeededLinksAndFifosUnderOldTemporaryNamesAreNeverUsed) {
    for (const bool fifos : {false, true}) {
        SCOPED_TRACE(fifos ? "FIFOs" : "links");
        TempDir dir;
        TempDir own;
        const std::string precious = own.Write("precious.txt", "the user's own file");
        fs::create_directory(dir.Path() / "shared");
        const std::vector<std::string> names = OldTemporaryNames();
        for (const std::string& name : names) {
            const std::string path = (dir.Path() / "shared" / name).string();
            ASSERT_EQ(fifos ? ::mkfifo(path.c_str(), 0666) : ::symlink(precious.c_str(), path.c_str()), 0) << name;
        }
        const std::string target = (dir.Path() / "shared" / "dump.bin").string();

        {
            NetworkCapture capture(target);
            // A worker held in the open of a FIFO would never read, nor end at the stop.
            EXPECT_TRUE(capture.Receive("dump bytes\r\n"));
            capture.Stop();
            EXPECT_TRUE(capture.worker->Saved()) << capture.worker->SaveError();
        }

        EXPECT_EQ(TempDir::Read(precious), "the user's own file");
        EXPECT_FALSE(IsLink(target));
        EXPECT_EQ(TempDir::Read(target), "dump bytes\r\n");
        size_t seeded = 0;
        for (const std::string& name : names) {
            const std::string path = (dir.Path() / "shared" / name).string();
            seeded += fifos ? IsFifo(path) : IsLink(path);
        }
        EXPECT_EQ(seeded, names.size());
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "shared"), fs::directory_iterator()),
                  static_cast<long>(names.size() + 1));
    }
}

// A folder the user may not write (as an ordinary user): an existing writable target is written
// in place; a missing one is reported without any name but the user's, and nothing is left.
TEST(CaptureFile, ReadOnlyFolderWritesInPlaceOrNamesOnlyTheUsersFile) {
    TempDir dir;
    const std::string existing = dir.Write("dump.bin", "an older and longer capture");
    ASSERT_EQ(::chmod(existing.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(existing.c_str(), &before), 0);

    EXPECT_TRUE(testsupport::RunAsOtherUser([&] {
        NetworkCapture capture(existing);
        if (!capture.Receive("new dump")) return false;
        capture.Stop();
        return capture.worker->Saved();
    }));
    struct stat after {};
    ASSERT_EQ(::stat(existing.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(TempDir::Read(existing), "new dump");

    const std::string missing = dir.File("new.bin");
    EXPECT_TRUE(testsupport::RunAsOtherUser([&] {
        NetworkCapture capture(missing);
        if (!capture.Receive("lost?")) return false;
        capture.Stop();
        const std::string error = capture.worker->SaveError();
        return !capture.worker->Saved() && !error.empty() && error.find(".capture") == std::string::npos &&
               error.find(dir.Path().string() + "/.") == std::string::npos;
    }));
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(TempDir::Names(dir.Path()), std::vector<std::string>{"dump.bin"});
}

// A shared sticky folder (like /tmp) whose target belongs to another user: the rename at the stop
// is refused, and what was captured stays in a new file of the user's beside it (created
// exclusively, owner-only), which the message names; the other user's file stays as it was.
TEST(CaptureFile, RenameRefusedInAStickyFolderKeepsTheCapture) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    TempDir dir;
    const std::string shared = dir.File("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string target = dir.Write("shared/dump.bin", "another user's file");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);   // anyone may write it; only its owner may replace it
    const std::string bytes = "captured\r\n" + std::string(5000, 'c');

    EXPECT_TRUE(testsupport::RunAsOtherUser([&] {
        NetworkCapture capture(target);
        if (!capture.Receive(bytes)) return false;
        capture.Stop();
        const std::string message = capture.worker->SaveError();
        return !capture.worker->Saved() && message.rfind("Cannot write \"" + target + "\": ", 0) == 0 &&
               KeptCapture(message, shared) == bytes;
    }));
    EXPECT_EQ(TempDir::Read(target), "another user's file");
    std::vector<std::string> kept = TempDir::Names(shared);
    std::erase(kept, "dump.bin");
    ASSERT_EQ(kept.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::lstat((shared + "/" + kept[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, testsupport::kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A full file system: the capture is not reported as saved, the old file stays, and what fit
// is kept in a file the message names.
TEST(CaptureFile, FullDiskKeepsWhatFit) {
    TempDir dir;
    const std::string folder = dir.File("small");
    fs::create_directory(folder);
    std::string bytes;
    for (int i = 0; bytes.size() < 6u * 1024 * 1024; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    const testsupport::MountCheck result = testsupport::RunWithPrivateMounts([&] {
        if (!testsupport::MountTmpfs(folder)) return false;   // 4 MiB
        const std::string target = folder + "/dump.bin";
        std::ofstream(target) << "the last capture";
        NetworkCapture capture(target);
        if (!capture.Receive(bytes)) return false;
        capture.Stop();
        const std::string message = capture.worker->SaveError();
        const std::string kept = KeptCapture(message, folder);
        return !capture.worker->Saved() && message.find(std::strerror(ENOSPC)) != std::string::npos &&
               message.find("What was captured until then is kept in") != std::string::npos &&
               kept.size() > 1024 * 1024 && bytes.compare(0, kept.size(), kept) == 0 &&
               TempDir::Read(target) == "the last capture";
    });
    if (result == testsupport::MountCheck::Unavailable) GTEST_SKIP() << "cannot make a mount namespace here";
    EXPECT_EQ(result, testsupport::MountCheck::Passed);
}

// In a folder that takes no new file the capture goes to a file in the user's private folder,
// not into memory nor the shared folder, and is copied over the target at the stop. When that
// copy is refused (the target got a second name meanwhile), the private file is kept under a
// name the message gives.
TEST(CaptureFile, InPlaceCaptureIsHeldInAPrivateFileKeptWhenTheCopyFails) {
    TempDir dir;
    TempDir cache;
    ASSERT_EQ(::chmod(cache.Path().c_str(), 0777), 0);
    const std::string privateBase = cache.File("user");
    fs::create_directory(dir.Path() / "other");
    ASSERT_EQ(::chmod(dir.File("other").c_str(), 0777), 0);
    const std::string target = dir.Write("dump.bin", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    const std::string bytes(70000, 'p');

    EXPECT_TRUE(testsupport::RunAsOtherUser([&] {
        ::setenv("XDG_CACHE_HOME", privateBase.c_str(), 1);
        NetworkCapture capture(target);
        if (!capture.Receive(bytes)) return false;
        bool heldPrivately = false;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            heldPrivately |= fs::read_symlink(entry.path(), ec).string().rfind(privateBase + "/", 0) == 0;
        }
        if (::link(target.c_str(), dir.File("other/second").c_str()) != 0) return false;
        capture.Stop();
        const std::string message = capture.worker->SaveError();
        return heldPrivately && !capture.worker->Saved() &&
               KeptCapture(message, privateBase + "/morvin") == bytes;
    }));
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(TempDir::Read(target), "old");
    EXPECT_EQ(TempDir::Names(dir.Path()), (std::vector<std::string>{"dump.bin", "other"}));
}

// A capture killed midway (the program ends without a stop) leaves the target as it was and no
// file of its own in the folder.
TEST(CaptureFile, KilledCaptureLeavesNothingBehind) {
    TempDir dir;
    const std::string target = dir.Write("dump.bin", "the last capture");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NetworkCapture capture(target);
        if (capture.Receive(std::string(10000, 'k'))) ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(TempDir::Read(target), "the last capture");
    EXPECT_EQ(TempDir::Names(dir.Path()), std::vector<std::string>{"dump.bin"});
}

}  // namespace
