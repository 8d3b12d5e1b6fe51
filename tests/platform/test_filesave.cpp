// Saving files beside their old version: names up to the file system's limit, failed writes
// that keep the old file, write-protected files, folders that take no temporary file, FIFOs
// that must not block a read, and a folder walk that never passes a symbolic link.
#include "platform/FileSave.h"

#include "tests/support/AsOtherUser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Saves with the file size limited to 64 bytes, in a child so the limit stays there.
bool SaveWithSmallFileLimit(const std::function<bool()>& save) {
    return testsupport::RunAsOtherUser([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{64, 64};
        return setrlimit(RLIMIT_FSIZE, &small) == 0 && save();
    });
}

// Runs body in a child process that is traced at every system call: entered sees each call the
// child enters (its number and arguments) while the child waits. True when body returned true;
// nothing where processes cannot be traced here.
std::optional<bool> RunTraced(const std::function<bool()>& body,
                              const std::function<void(pid_t child, const __ptrace_syscall_info& call)>& entered) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        ::raise(SIGSTOP);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);   // stopped before the body
    if (!WIFSTOPPED(status)) return std::nullopt;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        signal = 0;
        if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);   // the child's own signal goes on to it
            continue;
        }
        __ptrace_syscall_info info {};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY)
            entered(child, info);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsSync(const __ptrace_syscall_info& call) {
    return call.entry.nr == SYS_fsync || call.entry.nr == SYS_fdatasync;
}

// A call that gives a file a name: a link or a rename.
bool IsNaming(const __ptrace_syscall_info& call) {
    switch (call.entry.nr) {
    case SYS_linkat:
    case SYS_renameat2:
#ifdef SYS_renameat
    case SYS_renameat:
#endif
#ifdef SYS_link
    case SYS_link:
    case SYS_rename:
#endif
        return true;
    default:
        return false;
    }
}

// Runs save in a child process that is held when it first asks to sync a file to the disk, as a
// slow disk holds it; meanwhile runs during in this process, then lets the child go on. True
// when the child was held and save returned true; nothing where processes cannot be traced here.
std::optional<bool> SaveHeldAtItsSync(const std::function<bool()>& save, const std::function<void()>& during) {
    bool held = false;
    const std::optional<bool> saved = RunTraced(save, [&](pid_t, const __ptrace_syscall_info& call) {
        if (held || !IsSync(call)) return;
        held = true;
        during();
    });
    if (!saved) return saved;
    return held && *saved;
}

}  // namespace

// Names of 245 to 255 bytes are legal on the file system: saving under them works, over an
// old file too, and leaves nothing else in the folder.
TEST(FileSave, EveryLegalNameCanBeSaved) {
    for (size_t length : {245u, 250u, 255u}) {
        TempDir dir;
        const std::string name(length, 'n');
        ASSERT_TRUE(platform::SaveFileReplacing(dir.File(name), "first", platform::FileAccess::KeepOrDefault));
        std::string error;
        EXPECT_TRUE(platform::SaveFileReplacing(dir.File(name), "second", platform::FileAccess::KeepOrDefault, &error))
            << error;
        EXPECT_EQ(TempDir::Read(dir.File(name)), "second");
        platform::Folder folder = platform::Folder::Open(dir.Path().string());
        EXPECT_TRUE(folder.Save(name, "third", platform::FileAccess::KeepOrDefault, &error)) << error;
        EXPECT_EQ(TempDir::Read(dir.File(name)), "third");
        EXPECT_EQ(TempDir::Names(dir.Path()), std::vector<std::string>{name});
    }
}

// A write that fails part-way leaves the old file whole and no temporary file, by path and
// through an open folder alike.
TEST(FileSave, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string name(255, 'k');
    const std::string path = dir.Write(name, "old contents");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);   // the child may be another user
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const std::string big(1000, 'x');
    EXPECT_FALSE(SaveWithSmallFileLimit(
        [&] { return platform::SaveFileReplacing(path, big, platform::FileAccess::KeepOrDefault); }));
    EXPECT_FALSE(SaveWithSmallFileLimit([&] {
        return platform::Folder::Open(dir.Path().string()).Save(name, big, platform::FileAccess::KeepOrDefault);
    }));
    EXPECT_EQ(TempDir::Read(path), "old contents");
    EXPECT_EQ(TempDir::Names(dir.Path()), std::vector<std::string>{name});
}

// A file without write permission is not replaced, even by a user whom the bits do not bind.
TEST(FileSave, WriteProtectedFileIsRefused) {
    TempDir dir;
    const std::string path = dir.Write("p.rcp", "protected");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    std::string error;
    EXPECT_FALSE(platform::SaveFileReplacing(path, "new", platform::FileAccess::KeepOrDefault, &error));
    EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
    EXPECT_FALSE(platform::SaveFileReplacing(path, "new", platform::FileAccess::OwnerOnly));
    EXPECT_EQ(TempDir::Read(path), "protected");
    EXPECT_EQ(TempDir::Names(dir.Path()), std::vector<std::string>{"p.rcp"});
}

// A folder that an ordinary user cannot write, holding a file that user may write: the file is
// written in place, keeping its inode. Without the file's permission the save fails.
TEST(FileSave, WritableFileInAProtectedFolderIsWrittenInPlace) {
    TempDir dir;
    const std::string open = dir.Write("PortSetting.ini", "old and longer contents");
    const std::string closed = dir.Write("Closed.ini", "closed");
    ASSERT_EQ(chmod(open.c_str(), 0666), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(open.c_str(), &before), 0);

    EXPECT_TRUE(testsupport::RunAsOtherUser(
        [&] { return platform::SaveFileReplacing(open, "new", platform::FileAccess::KeepOrDefault); }));
    if (geteuid() == 0) {   // as its owner an ordinary user may write "closed" himself
        EXPECT_FALSE(testsupport::RunAsOtherUser(
            [&] { return platform::SaveFileReplacing(closed, "new", platform::FileAccess::KeepOrDefault); }));
    }
    EXPECT_FALSE(testsupport::RunAsOtherUser(
        [&] { return platform::SaveFileReplacing(dir.File("New.ini"), "new", platform::FileAccess::KeepOrDefault); }));
    chmod(dir.Path().c_str(), 0755);

    struct stat after {};
    ASSERT_EQ(stat(open.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(TempDir::Read(open), "new");
    EXPECT_EQ(TempDir::Read(closed), "closed");
    EXPECT_EQ(TempDir::Names(dir.Path()), (std::vector<std::string>{"Closed.ini", "PortSetting.ini"}));
}

// An owner-only save that must write in place (the folder takes no new file) still narrows the
// file to its owner: a key file that its owner, another user than the folder's, had left
// readable by all (0666) does not keep the new secret readable by all.
TEST(FileSave, OwnerOnlySaveInPlaceNarrowsAnotherUsersOpenFile) {
    TempDir dir;
    const std::string path = dir.Write("Secret.ini", "old and longer contents");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    if (geteuid() == 0) ASSERT_EQ(chown(path.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    EXPECT_TRUE(testsupport::RunAsOtherUser(
        [&] { return platform::SaveFileReplacing(path, "PSK=secret", platform::FileAccess::OwnerOnly); }));
    chmod(dir.Path().c_str(), 0755);

    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);   // written in place
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(TempDir::Read(path), "PSK=secret");
}

// Reading a FIFO (no writer) or a device returns at once with nothing; a regular file reads.
TEST(FileSave, ReadingNeverWaitsOnAFifoOrDevice) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("p.rcp").c_str(), 0600), 0);
    std::string bytes = "stale";
    EXPECT_FALSE(platform::ReadWholeFile(dir.File("p.rcp"), bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(platform::ReadWholeFile("/dev/zero", bytes));
    EXPECT_TRUE(platform::ReadWholeFile(dir.Write("r.ini", "[Main]"), bytes));
    EXPECT_EQ(bytes, "[Main]");
}

// The folder walk opens no link: not as a folder, not as a file to save, list or delete; the
// files the link points at stay untouched.
TEST(FileSave, FolderWalkNeverFollowsALink) {
    TempDir dir;
    fs::create_directories(dir.Path() / "user");
    dir.Write("user/keep.txt", "user data");
    fs::create_directories(dir.Path() / "stick");
    fs::create_directory_symlink(dir.Path() / "user", dir.Path() / "stick" / "FW");
    fs::create_symlink(dir.Path() / "user" / "keep.txt", dir.Path() / "stick" / "link.txt");
    dir.Write("stick/real.txt", "real");

    platform::Folder stick = platform::Folder::Open(dir.File("stick"));
    ASSERT_TRUE(stick.IsOpen());
    EXPECT_EQ(stick.KindOf("FW"), platform::EntryKind::Link);
    EXPECT_FALSE(stick.Sub("FW").IsOpen());
    EXPECT_FALSE(stick.Sub("FW", true).IsOpen());
    EXPECT_EQ(stick.RegularFiles(), std::vector<std::string>{"real.txt"});
    EXPECT_FALSE(stick.RemoveFile("link.txt"));
    std::string error;
    EXPECT_FALSE(stick.Save("link.txt", "overwritten", platform::FileAccess::KeepOrDefault, &error));
    EXPECT_NE(error.find("symbolic links"), std::string::npos) << error;
    EXPECT_TRUE(stick.RemoveFile("real.txt"));

    EXPECT_EQ(TempDir::Read(dir.File("user/keep.txt")), "user data");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "stick" / "link.txt"));
    EXPECT_EQ(stick.Sub("NEW", true).IsOpen(), true);
    EXPECT_EQ(stick.KindOf("NEW"), platform::EntryKind::Folder);
}

// A device node, a FIFO or a socket with the saved name is left as it is: the save fails with
// "... is not a regular file", by path and through an open folder, and no temporary file stays.
TEST(FileSave, NoFileReplacesADeviceNodeFifoOrSocket) {
    TempDir dir;
    struct Case {
        const char* name;
        mode_t type;
    } cases[] = {{"null.rcp", S_IFCHR}, {"fifo.rcp", S_IFIFO}, {"socket.rcp", S_IFSOCK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        // The node is the system's null device, made inside the test folder (as root).
        if (::mknod(path.c_str(), c.type | 0666, c.type == S_IFCHR ? makedev(1, 3) : 0) != 0) {
            EXPECT_EQ(c.type, S_IFCHR) << "mknod " << std::strerror(errno);
            continue;
        }
        std::string error;
        EXPECT_FALSE(platform::SaveFileReplacing(path, "settings", platform::FileAccess::OwnerOnly, &error));
        EXPECT_NE(error.find("\"" + path + "\" is not a regular file"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(platform::Folder::Open(dir.Path().string()).Save(c.name, "x", platform::FileAccess::KeepOrDefault, &error));
        EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
    for (const std::string& name : TempDir::Names(dir.Path())) EXPECT_NE(name.substr(0, 2), ".~") << name;
}

// A file with a second name elsewhere: a folder that takes no new file does not get it written
// in place (the other name would change with it); a folder that does gets a new file under the
// saved name, and the other name keeps the old contents.
TEST(FileSave, HardLinkedFileIsNeverWrittenThrough) {
    TempDir dir;
    fs::create_directories(dir.Path() / "outside");
    fs::create_directories(dir.Path() / "LBL");
    const std::string outside = dir.Write("outside/keep.txt", "user data");
    ASSERT_EQ(chmod(outside.c_str(), 0666), 0);
    const std::string linked = dir.File("LBL/A.LBL");
    ASSERT_EQ(::link(outside.c_str(), linked.c_str()), 0);
    ASSERT_EQ(chmod(dir.File("LBL").c_str(), 0555), 0);

    std::string error;
    EXPECT_FALSE(testsupport::RunAsOtherUser([&] {
        return platform::Folder::Open(dir.File("LBL")).Save("A.LBL", "label", platform::FileAccess::KeepOrDefault);
    }));
    EXPECT_FALSE(testsupport::RunAsOtherUser(
        [&] { return platform::SaveFileReplacing(linked, "label", platform::FileAccess::KeepOrDefault); }));
    EXPECT_EQ(TempDir::Read(outside), "user data");
    ASSERT_EQ(chmod(dir.File("LBL").c_str(), 0755), 0);

    EXPECT_TRUE(platform::Folder::Open(dir.File("LBL")).Save("A.LBL", "label", platform::FileAccess::KeepOrDefault, &error))
        << error;
    EXPECT_EQ(TempDir::Read(linked), "label");
    EXPECT_EQ(TempDir::Read(outside), "user data");
}

// A file on a read-only file system is reported as such, not as a write-protected file; the
// file and the folder stay as they were.
TEST(FileSave, ReadOnlyFileSystemIsNamed) {
    TempDir dir;
    fs::create_directories(dir.Path() / "ro");
    const std::string folder = dir.File("ro");
    const testsupport::MountCheck result = testsupport::RunWithPrivateMounts([&] {
        if (!testsupport::MountTmpfs(folder)) return false;
        const std::string path = folder + "/PortSetting.ini";
        if (!platform::SaveFileReplacing(path, "old", platform::FileAccess::KeepOrDefault)) return false;
        if (!testsupport::RemountReadOnly(folder)) return false;
        bool ok = true;
        for (const std::string& target : {path, folder + "/New.ini"}) {
            std::string error;
            if (platform::SaveFileReplacing(target, "new", platform::FileAccess::KeepOrDefault, &error)) ok = false;
            if (error.find("read-only file system") == std::string::npos || error.find("write-protected") != std::string::npos) {
                std::fprintf(stderr, "%s: %s\n", target.c_str(), error.c_str());
                ok = false;
            }
        }
        return ok && TempDir::Read(path) == "old";
    });
    if (result == testsupport::MountCheck::Unavailable) GTEST_SKIP() << "cannot make a mount namespace here";
    EXPECT_EQ(result, testsupport::MountCheck::Passed);
}

// A file system mounted inside a walked folder is not the folder's: it is neither entered,
// listed, deleted from nor written, and its files stay.
TEST(FileSave, FolderWalkStaysOnItsFileSystem) {
    TempDir dir;
    fs::create_directories(dir.Path() / "stick" / "FNT");
    fs::create_directories(dir.Path() / "other");
    dir.Write("stick/own.txt", "own");
    dir.Write("stick/bound.txt", "placeholder");
    const std::string stickPath = dir.File("stick");
    const testsupport::MountCheck result = testsupport::RunWithPrivateMounts([&] {
        if (!testsupport::MountTmpfs(stickPath + "/FNT") || !testsupport::MountTmpfs(dir.File("other"))) return false;
        if (!platform::SaveFileReplacing(stickPath + "/FNT/font.FNT", "font", platform::FileAccess::KeepOrDefault) ||
            !platform::SaveFileReplacing(dir.File("other/file.txt"), "bound", platform::FileAccess::KeepOrDefault) ||
            ::mount(dir.File("other/file.txt").c_str(), (stickPath + "/bound.txt").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        platform::Folder stick = platform::Folder::Open(stickPath);
        std::string error;
        const bool ok = !stick.Sub("FNT").IsOpen() && !stick.Sub("FNT", true).IsOpen() &&
                        stick.KindOf("FNT") == platform::EntryKind::Other &&
                        stick.KindOf("bound.txt") == platform::EntryKind::Other &&
                        stick.RegularFiles() == std::vector<std::string>{"own.txt"} && !stick.RemoveFile("bound.txt") &&
                        !stick.Save("bound.txt", "overwritten", platform::FileAccess::KeepOrDefault, &error) &&
                        error.find("another file system") != std::string::npos;
        return ok && TempDir::Read(stickPath + "/FNT/font.FNT") == "font" &&
               TempDir::Read(dir.File("other/file.txt")) == "bound";
    });
    if (result == testsupport::MountCheck::Unavailable) GTEST_SKIP() << "cannot make a mount namespace here";
    EXPECT_EQ(result, testsupport::MountCheck::Passed);
}

// A streaming save whose write fails part-way (the disk fills, the file limit is reached) is not
// reported as saved, and the old file is not replaced by the cut one.
TEST(FileSaveStream, FailedAppendIsNeverCommitted) {
    TempDir dir;
    const std::string path = dir.Write("dump.bin", "old contents");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);   // the child may be another user
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_TRUE(SaveWithSmallFileLimit([&] {
        platform::FileSaveStream stream;
        const std::string piece(40, 'x');
        if (!stream.Begin(path, platform::FileAccess::KeepOrDefault)) return false;
        for (int i = 0; i < 5; ++i) stream.Append(piece.data(), piece.size());
        return !stream.Commit();
    }));
    EXPECT_EQ(TempDir::Read(path), "old contents");
}

// What takes the name while a streaming save runs is not replaced: a FIFO or another user's file
// under a name that was free at the start, or a FIFO in place of the old file.
TEST(FileSaveStream, NameTakenMeanwhileIsNotReplaced) {
    struct Case {
        const char* name;
        bool existed;
        std::function<void(const std::string& path)> take;
        mode_t type;
    };
    const Case cases[] = {
        {"FIFO under a free name", false, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, S_IFIFO},
        {"FIFO over the old file", true,
         [](const std::string& p) {
             ASSERT_EQ(::unlink(p.c_str()), 0);
             ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0);
         },
         S_IFIFO},
        {"another user's file under a free name", false,
         [](const std::string& p) {
             std::ofstream(p) << "theirs";
             ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
             if (geteuid() == 0) {
                 ASSERT_EQ(::chown(p.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
             }
         },
         S_IFREG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("dump.bin");
        if (c.existed) dir.Write("dump.bin", "old");
        platform::FileSaveStream stream;
        ASSERT_TRUE(stream.Begin(path, platform::FileAccess::KeepOrDefault));
        ASSERT_TRUE(stream.Append("captured", 8));
        c.take(path);
        EXPECT_FALSE(stream.Commit());
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        if (c.type == S_IFREG) {
            EXPECT_EQ(TempDir::Read(path), "theirs");
        }
    }
}

// A name taken while the streaming save waits for the disk to sync its file (a slow USB stick) is
// not replaced either, and the reason says what has the name: the target is checked directly
// before the rename. (A rename that refuses a taken name would only say that the file exists.)
TEST(FileSaveStream, NameTakenDuringTheSyncIsNotReplaced) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over the old file" : "under a free name");
        TempDir dir;
        const std::string path = dir.File("dump.bin");
        if (existed) dir.Write("dump.bin", "old");
        const std::optional<bool> refused = SaveHeldAtItsSync(
            [&] {
                platform::FileSaveStream stream;
                std::string reason;
                if (!stream.Begin(path, platform::FileAccess::KeepOrDefault) || !stream.Append("captured", 8) ||
                    stream.Commit(&reason))
                    return false;
                if (reason == "it is not a regular file") return true;
                std::fprintf(stderr, "reason: %s\n", reason.c_str());
                return false;
            },
            [&] {
                ::unlink(path.c_str());
                ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
            });
        if (!refused) GTEST_SKIP() << "cannot trace a process here";
        EXPECT_TRUE(*refused);
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// What a failed streaming save keeps reaches the disk before it has its kept name, and its
// folder is synced after the name, so a crash never leaves that name over a cut file: after a
// failed write as after a target that was taken meanwhile.
TEST(FileSaveStream, KeptFileIsSyncedBeforeItIsNamed) {
    for (const bool failedWrite : {true, false}) {
        SCOPED_TRACE(failedWrite ? "failed write" : "target taken meanwhile");
        TempDir dir;
        const std::string path = dir.File("dump.bin");
        // The calls that sync a file (its inode) or a folder, and those that give a name, in order.
        struct Call {
            enum { SyncFile, SyncFolder, Name } what;
            ino_t file;
        };
        std::vector<Call> calls;
        const std::optional<bool> kept = RunTraced(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit small{64, 64};
                if (failedWrite && setrlimit(RLIMIT_FSIZE, &small) != 0) return false;
                platform::FileSaveStream stream;
                const std::string bytes(200, 'x');
                if (!stream.Begin(path, platform::FileAccess::KeepOrDefault)) return false;
                if (stream.Append(bytes.data(), bytes.size()) == failedWrite) return false;
                if (!failedWrite && ::mkfifo(path.c_str(), 0666) != 0) return false;
                return !stream.Commit() && !stream.Kept().empty();
            },
            [&](pid_t child, const __ptrace_syscall_info& call) {
                if (IsNaming(call)) {
                    calls.push_back({Call::Name, 0});
                } else if (IsSync(call)) {
                    const std::string fd = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(call.entry.args[0]);
                    struct stat st {};
                    if (::stat(fd.c_str(), &st) == 0)
                        calls.push_back({S_ISDIR(st.st_mode) ? Call::SyncFolder : Call::SyncFile, st.st_ino});
                }
            });
        if (!kept) GTEST_SKIP() << "cannot trace a process here";
        ASSERT_TRUE(*kept);
        std::vector<std::string> names = TempDir::Names(dir.Path());
        std::erase(names, "dump.bin");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(TempDir::Read(dir.File(names[0])), std::string(failedWrite ? 64 : 200, 'x'));
        struct stat st {};
        ASSERT_EQ(::stat(dir.File(names[0]).c_str(), &st), 0);

        const auto named = std::find_if(calls.rbegin(), calls.rend(), [](const Call& c) { return c.what == Call::Name; });
        ASSERT_NE(named, calls.rend());
        EXPECT_TRUE(std::any_of(named, calls.rend(), [&](const Call& c) { return c.what == Call::SyncFile && c.file == st.st_ino; }))
            << "the kept file is not synced before its name";
        EXPECT_TRUE(std::any_of(calls.rbegin(), named, [](const Call& c) { return c.what == Call::SyncFolder; }))
            << "its folder is not synced after the name";
    }
}

// A temporary file left behind under the name a save used (a save killed midway) does not make
// later saves in that folder fail: each save draws a new name.
TEST(FileSave, LeftoverTemporaryFileDoesNotBlockLaterSaves) {
    TempDir dir;
    const std::string path = dir.File("PortSetting.ini");
    std::string used;
    const std::string bytes = "[Main]";
    const platform::FileContent content{bytes.size(), [&](const platform::FileContent::Put& put) {
                                            for (const std::string& name : TempDir::Names(dir.Path()))
                                                if (used.empty() && name.rfind(".~", 0) == 0) used = name;
                                            return put(bytes.data(), bytes.size());
                                        }};
    ASSERT_TRUE(platform::SaveFileReplacing(path, content, platform::FileAccess::KeepOrDefault));
    ASSERT_FALSE(used.empty());
    dir.Write(used, "left behind");
    for (int i = 0; i < 3; ++i) {
        std::string error;
        EXPECT_TRUE(platform::SaveFileReplacing(path, content, platform::FileAccess::KeepOrDefault, &error)) << error;
    }
    EXPECT_EQ(TempDir::Read(dir.File(used)), "left behind");
}
