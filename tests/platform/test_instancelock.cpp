// The single-instance lock: one holder per tool name, released with its holder, kept in a
// folder that only the user can write.
#include "platform/InstanceLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::InstanceLock;
using Result = InstanceLock::Result;

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        // The folder must be 0700, as a runtime folder that others can write is not used; without
        // it the locks would land outside dir_.
        chmod(dir_.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        // Restores the variable as it was before the test, or removes it if it was unset, so no
        // test sees another test's folder.
        if (hadOld_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
    testsupport::TempDir dir_;
    // Keeps an unset variable apart from one that was set to an empty value.
    bool hadOld_ = false;
    std::string old_;
};

TEST_F(InstanceLockTest, SecondHolderOfTheSameToolIsRefusedAnotherToolIsNot) {
    InstanceLock first("XeUpdate");
    ASSERT_EQ(first.Acquire(), Result::Acquired);
    EXPECT_EQ(first.Path(), dir_.File("XeUpdate.lock"));

    InstanceLock second("XeUpdate");
    // Even inside one process a second lock for the same name is refused, while another name gets
    // its own lock.
    EXPECT_EQ(second.Acquire(), Result::Taken);
    InstanceLock other("XeLoader");
    EXPECT_EQ(other.Acquire(), Result::Acquired);
}

TEST_F(InstanceLockTest, HeldByAnotherProcessUntilThatProcessEnds) {
    // The child sends 'y' or 'n' on ready once it has tried the lock, then holds it until a byte
    // comes on release.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock("XeConfig");
        char c = lock.Acquire() == Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    {
        InstanceLock mine("XeConfig");
        EXPECT_EQ(mine.Acquire(), Result::Taken);
    }
    (void)!write(release[1], "x", 1);
    int status = 0;
    // Waiting for the child to end releases its lock; without the wait the next Acquire could
    // still find it Taken.
    waitpid(child, &status, 0);
    InstanceLock mine("XeConfig");
    EXPECT_EQ(mine.Acquire(), Result::Acquired);
}

TEST_F(InstanceLockTest, RuntimeFolderOthersCanWriteIsNotUsed) {
    testsupport::TempDir open;
    chmod(open.Path().c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", open.Path().c_str(), 1);
    std::string folder = platform::RuntimeFolder();
    EXPECT_NE(folder, open.Path().string());
    // For example, euid 1000 falls back to /tmp/morvin-1000, which the check below expects to be
    // 0700.
    EXPECT_EQ(folder, "/tmp/morvin-" + std::to_string(geteuid()));
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
