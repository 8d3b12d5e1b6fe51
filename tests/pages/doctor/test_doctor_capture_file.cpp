// Where the dump capture writes: only into a file it created itself, in a folder that others may
// have seeded with links and FIFOs; in place where the folder takes no new file; with messages
// that name no file but the user's.
#include "pages/doctor/ThreadSaveToFile.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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
