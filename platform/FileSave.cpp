#include "platform/FileSave.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the content to fd; false when a write failed or it wrote another size than it said
// (errno then tells why; EIO for a wrong size).
bool WriteContent(int fd, const FileContent& content) {
    uint64_t written = 0;
    const bool ok = content.Write([&](const char* bytes, size_t count) {
        written += count;
        return WriteAll(fd, std::string_view(bytes, count));
    });
    if (ok && written != content.Size) errno = EIO;
    return ok && written == content.Size;
}

FileContent WholeContent(const std::string& bytes) {
    return {bytes.size(), [&bytes](const FileContent::Put& put) { return put(bytes.data(), bytes.size()); }};
}

// Hands everything in the open file fd to put, in pieces; false when a read or put failed.
bool CopyFrom(int fd, const FileContent::Put& put) {
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!put(buffer, static_cast<size_t>(n))) return false;
        at += n;
    }
}

// The contents of the open file fd, of size bytes.
FileContent ContentOf(int fd, uint64_t size) {
    return {size, [fd](const FileContent::Put& put) { return CopyFrom(fd, put); }};
}

mode_t DefaultMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A folder opened for resolving names; O_PATH when it may not be read (fsync is then skipped).
int OpenFolder(const std::string& path, int extraFlags) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | extraFlags);
    return fd;
}

// Short temporary names of one length: "." "~" and eight letters or digits, drawn from the
// kernel's random source each time, so no one can tell the next name from the last ones.
std::string TemporaryName() {
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static thread_local std::mt19937_64 fallback{std::random_device{}()};
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(fallback());
    }
    std::string name = ".~";
    for (unsigned char b : bytes) name += kChars[b % (sizeof kChars - 1)];
    return name;
}

}  // namespace

struct SaveResult {
    bool ok = true;
    std::string what;    // the step that failed; with err 0 what is wrong with the file
    int err = 0;
    std::string shown;   // with err 0: the file it is said of
};

namespace {

SaveResult Failed(const char* what, int err) { return {false, what, err, {}}; }
SaveResult Refused(const std::string& shown, const std::string& what) { return {false, what, 0, shown}; }

SaveResult NotRegular(const std::string& shown) { return Refused(shown, "is not a regular file"); }
SaveResult ReadOnlyFileSystem(const std::string& shown) { return Refused(shown, "is on a read-only file system"); }

// Writes the file's new contents over the old ones in its own inode: for a folder that cannot
// take a temporary file. The disk space is taken first where the file system can, so a full
// disk leaves the old contents as they were.
// A file with more than one name is not written in place: the other names would change too.
SaveResult WriteInPlace(int dir, const std::string& name, const std::string& shown, const FileContent& content,
                        FileAccess access) {
    int fd = ::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failed("open", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegular(shown);
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        return Refused(shown, "has other hard links, and its folder takes no new file to replace it");
    }
    auto abandon = [&](const char* what) {
        int err = errno;
        ::close(fd);
        return Failed(what, err);
    };
    if (content.Size > 0 && ::fallocate(fd, 0, 0, static_cast<off_t>(content.Size)) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        return abandon("allocate");
    if (!WriteContent(fd, content)) return abandon("write");
    if (::ftruncate(fd, static_cast<off_t>(content.Size)) != 0) return abandon("truncate");
    // The folder's owner decides who may read a file there; narrowing is tried, not required.
    if (access == FileAccess::OwnerOnly) (void)::fchmod(fd, 0600);
    if (::fsync(fd) != 0) return abandon("sync");
    if (::close(fd) != 0) return Failed("close", errno);
    return {};
}

// What a save finds under the target's name, looked at before the temporary file is made and
// again before it replaces the target. Refused: a folder, a device node, FIFO or socket, a
// write-protected file, a file on a read-only file system; through an open folder (refuseLinks)
// also a link and an entry on another file system than the folder's (a mount point).
SaveResult CheckTarget(int dir, const std::string& name, const std::string& shown, bool refuseLinks, bool& exists,
                       struct stat& old) {
    if (name.empty() || name == "." || name == "..") return Failed("create", EISDIR);
    exists = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        if (refuseLinks) return Failed("create", ELOOP);
        exists = ::fstatat(dir, name.c_str(), &old, 0) == 0;   // the file the link names
    }
    if (exists && S_ISDIR(old.st_mode)) return Failed("create", EISDIR);
    // A device node, FIFO or socket is never replaced by a file.
    if (exists && !S_ISREG(old.st_mode)) return NotRegular(shown);
    if (exists && refuseLinks) {
        struct stat folder {};
        if (::fstat(dir, &folder) != 0 || folder.st_dev != old.st_dev)
            return Refused(shown, "belongs to another file system");
    }
    if (exists && (old.st_mode & 0222) == 0) return Failed("write-protected file", EACCES);
    if (exists && ::faccessat(dir, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EROFS ? ReadOnlyFileSystem(shown) : Failed("write-protected file", EACCES);
    return {};
}

mode_t SavedMode(FileAccess access, bool exists, const struct stat& old) {
    return access == FileAccess::OwnerOnly ? 0600 : exists ? (old.st_mode & 07777) : DefaultMode();
}

// A new temporary file in dir under a random name after prefix, created exclusively and never
// through a link, 0600 so no one else reads it meanwhile. -1 with errno when the folder takes none.
int CreateTemporary(int dir, std::string& tempName, const std::string& prefix = "") {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = prefix + TemporaryName();
        fd = ::openat(dir, tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// Why no temporary file could be made; a writable file in a folder that takes none is
// written in place instead (inPlace).
SaveResult NoTemporary(int err, bool exists, const std::string& shown, bool& inPlace) {
    inPlace = (err == EACCES || err == EPERM) && exists;
    if (inPlace) return {};
    if (err == EROFS) return ReadOnlyFileSystem(shown);
    return Failed("create", err);
}

// Closes and removes a temporary file that will not be used; keeps errno.
void Discard(int dir, int fd, const std::string& tempName) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlinkat(dir, tempName.c_str(), 0);
    errno = err;
}

// Gives the filled temporary file its mode, makes it durable and renames it over name. The
// temporary file is gone afterwards, whatever the result.
SaveResult Publish(int dir, int fd, const std::string& tempName, const std::string& name, mode_t mode) {
    // A file system without Unix permissions (a FAT stick) may refuse the bits; the file's
    // contents matter more there than its mode, and a new file is already 0600.
    if (mode != 0600 && ::fchmod(fd, mode) != 0 && errno != EPERM && errno != EOPNOTSUPP) {
        Discard(dir, fd, tempName);
        return Failed("chmod", errno);
    }
    if (::fsync(fd) != 0) {
        Discard(dir, fd, tempName);
        return Failed("sync", errno);
    }
    if (::close(fd) != 0) {
        Discard(dir, -1, tempName);
        return Failed("close", errno);
    }
    if (::renameat(dir, tempName.c_str(), dir, name.c_str()) != 0) {
        Discard(dir, -1, tempName);
        return Failed("rename", errno);
    }
    ::fsync(dir);   // fails harmlessly on a folder opened only as a path
    return {};
}

// Saves name in the open folder dir; shown names the file in messages. Through an open folder
// (refuseLinks) an entry on another file system than the folder's (a mount point) is not written.
SaveResult SaveAt(int dir, const std::string& name, const std::string& shown, const FileContent& content,
                  FileAccess access, bool refuseLinks) {
    bool exists = false;
    struct stat old {};
    if (SaveResult checked = CheckTarget(dir, name, shown, refuseLinks, exists, old); !checked.ok) return checked;
    std::string tempName;
    const int fd = CreateTemporary(dir, tempName);
    if (fd < 0) {
        bool inPlace = false;
        SaveResult result = NoTemporary(errno, exists, shown, inPlace);
        return inPlace ? WriteInPlace(dir, name, shown, content, access) : result;
    }
    if (!WriteContent(fd, content)) {
        Discard(dir, fd, tempName);
        return Failed("write", errno);
    }
    return Publish(dir, fd, tempName, name, SavedMode(access, exists, old));
}

bool Report(const SaveResult& result, std::string* error) {
    if (!result.ok && error)
        *error = result.err ? result.what + ": " + std::strerror(result.err) : "\"" + result.shown + "\" " + result.what;
    return result.ok;
}

// Why a save failed, for a message that names the file itself: the system's reason in the
// user's words and the GUI code page, or what is wrong with the file.
std::string UserReason(const SaveResult& result) {
    return result.err ? SystemErrorText(result.err) : "it " + result.what;
}

// Renames from to to inside dir; 0 or errno. With noReplace nothing that has the name is
// replaced (EEXIST): renameat2's RENAME_NOREPLACE, or where the file system refuses the flag
// a hard link and an unlink; where it has no hard links either, a look directly before a
// plain rename.
int MoveName(int dir, const std::string& from, const std::string& to, bool noReplace) {
    auto rename = [&] { return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno; };
    if (!noReplace) return rename();
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) == 0) {
        ::unlinkat(dir, from.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    struct stat st {};
    return ::fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : rename();
}

// The user's own folder for files that must not lie in a shared one: "morvin" in
// $XDG_CACHE_HOME, else in ~/.cache, made owner-only where missing. Only a folder of the
// user's that no one else may write is taken; -1 when there is none. path names it.
int OpenPrivateFolder(std::string& path) {
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        base = cache;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        return -1;
    ::mkdir(base.c_str(), 0700);
    path = base + "/morvin";
    ::mkdir(path.c_str(), 0700);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// A new file in dir for bytes that arrive over time: without a name where the file system
// makes one (nothing is left if the process is killed), else under a random name (name).
// -1 with errno when the folder takes neither.
int CreateStorage(int dir, std::string& name) {
    name.clear();
    const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : CreateTemporary(dir, name);
}

}  // namespace

bool SaveFileReplacing(const std::string& path, const std::string& bytes, FileAccess access,
                       std::string* error) {
    return SaveFileReplacing(path, WholeContent(bytes), access, error);
}

bool SaveFileReplacing(const std::string& path, const FileContent& content, FileAccess access,
                       std::string* error) {
    int dir = OpenFolder(FolderOf(path), 0);
    if (dir < 0) return Report(Failed("create", errno), error);
    const SaveResult result = SaveAt(dir, NameOf(path), path, content, access, false);
    ::close(dir);
    return Report(result, error);
}

FileSaveStream::~FileSaveStream() { Abandon(); }

void FileSaveStream::Abandon() {
    if (fd_ >= 0) ::close(fd_);   // a file without a name goes with its descriptor
    if (!temp_.empty() && home_ >= 0) ::unlinkat(home_, temp_.c_str(), 0);
    fd_ = -1;
    temp_.clear();
    home_ = -1;
    for (int* folder : {&dir_, &private_}) {
        if (*folder >= 0) ::close(*folder);
        *folder = -1;
    }
}

bool FileSaveStream::Begin(const std::string& path, FileAccess access, std::string* reason) {
    Abandon();
    path_ = path;
    name_ = NameOf(path);
    access_ = access;
    inPlace_ = false;
    writeError_ = 0;
    error_.clear();
    kept_.clear();
    auto fail = [&](const SaveResult& result) {
        error_ = UserReason(result);
        Abandon();
        if (reason) *reason = error_;
        return false;
    };
    dir_ = OpenFolder(FolderOf(path), 0);
    if (dir_ < 0) return fail(Failed("create", errno));
    struct stat old {};
    if (SaveResult checked = CheckTarget(dir_, name_, path_, false, existed_, old); !checked.ok) return fail(checked);
    fd_ = CreateStorage(dir_, temp_);
    if (fd_ >= 0) {
        home_ = dir_;
        return true;
    }
    if (SaveResult result = NoTemporary(errno, existed_, path_, inPlace_); !result.ok) return fail(result);
    // The folder takes no new file: the bytes wait in the user's private folder, or without a
    // name in the system's temporary folder where the user has none.
    private_ = OpenPrivateFolder(privatePath_);
    if (private_ >= 0) fd_ = CreateStorage(private_, temp_);
    if (fd_ >= 0) {
        home_ = private_;
        return true;
    }
    const char* tmp = std::getenv("TMPDIR");
    fd_ = ::open(tmp && tmp[0] == '/' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd_ >= 0 || fail(Failed("create", errno));
}

bool FileSaveStream::Append(const char* bytes, size_t count) {
    if (fd_ < 0 || writeError_ != 0) return false;
    if (WriteAll(fd_, std::string_view(bytes, count))) return true;
    // The disk is full or the file too large: what was written stays, to be kept at Commit.
    writeError_ = errno;
    return false;
}

namespace {

// Gives a file made without a name a new name after prefix in dir; a file system or process
// that cannot link it gets a named copy. The descriptor then refers to the named file.
bool NameUnnamed(int dir, int& fd, std::string& name, const std::string& prefix) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + TemporaryName();
        if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) continue;
        if (::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    name.clear();   // a name that was taken is someone else's
    const int copy = CreateTemporary(dir, name, prefix);
    if (copy < 0) {
        name.clear();
        return false;
    }
    if (!CopyFrom(fd, [copy](const char* bytes, size_t count) { return WriteAll(copy, std::string_view(bytes, count)); })) {
        Discard(dir, copy, name);
        name.clear();
        return false;
    }
    (void)::fsync(copy);   // it has its name already: its bytes go to the disk before it is used
    ::close(fd);
    fd = copy;
    return true;
}

}  // namespace

// The filled file replaces the target in one rename, the target being checked directly before
// it; a name that was free at Begin is not taken from whatever has it now.
SaveResult FileSaveStream::Replace() {
    if (temp_.empty() && !NameUnnamed(dir_, fd_, temp_, "")) return Failed("link", errno);
    if (::fsync(fd_) != 0) return Failed("sync", errno);
    bool exists = false;
    struct stat old {};
    if (SaveResult checked = CheckTarget(dir_, name_, path_, false, exists, old); !checked.ok) return checked;
    if (exists && !existed_) return Refused(path_, "was created by another program meanwhile");
    // A file system without Unix permissions (a FAT stick) may refuse the bits; the file's
    // contents matter more there than its mode.
    const mode_t mode = SavedMode(access_, exists, old);
    if (mode != 0600 && ::fchmod(fd_, mode) != 0 && errno != EPERM && errno != EOPNOTSUPP) return Failed("chmod", errno);
    if (const int err = MoveName(dir_, temp_, name_, !exists); err != 0) return Failed("rename", err);
    temp_.clear();
    ::fsync(dir_);   // fails harmlessly on a folder opened only as a path
    return {};
}

// The bytes held in the private file are written over the target in place.
SaveResult FileSaveStream::CopyInPlace() {
    bool exists = false;
    struct stat old {}, held {};
    if (SaveResult checked = CheckTarget(dir_, name_, path_, false, exists, old); !checked.ok) return checked;
    if (!exists) return Failed("create", EACCES);   // gone, and the folder takes no new file
    if (::fstat(fd_, &held) != 0) return Failed("read", errno);
    return WriteInPlace(dir_, name_, path_, ContentOf(fd_, static_cast<uint64_t>(held.st_size)), access_);
}

// What was written stays in a new owner-only file under a unique name: where it lies, when that
// is beside the target or in the private folder, else in the private folder. Its bytes are
// synced before it gets that name and its folder after, so after a crash the name never shows
// a cut file.
void FileSaveStream::Keep() {
    (void)::fchmod(fd_, 0600);
    (void)::fsync(fd_);   // kept even when the sync fails: the bytes are all there is
    // The target's name and a random part, where the folder allows a name that long.
    const std::string prefix = name_.size() + 10 <= NAME_MAX ? name_ : std::string();
    std::string kept;
    if (home_ >= 0 && !temp_.empty()) {
        for (int attempt = 0; attempt < 100 && kept.empty(); ++attempt) {
            const std::string name = prefix + TemporaryName();
            if (const int err = MoveName(home_, temp_, name, true); err == 0)
                kept = name;
            else if (err != EEXIST)
                break;
        }
        if (kept.empty()) kept = temp_;   // else under its temporary name
        temp_.clear();
    } else if (home_ < 0 || !NameUnnamed(home_, fd_, kept, prefix)) {
        if (private_ < 0) private_ = OpenPrivateFolder(privatePath_);
        if (private_ < 0 || !NameUnnamed(private_, fd_, kept, prefix)) return;
        home_ = private_;
    }
    kept_ = (home_ == dir_ ? FolderOf(path_) : privatePath_) + "/" + kept;
    ::fsync(home_);   // fails harmlessly on a folder opened only as a path
}

bool FileSaveStream::Commit(std::string* reason) {
    if (fd_ < 0) {
        if (reason) *reason = error_.empty() ? "nothing to save" : error_;
        return false;
    }
    SaveResult result = writeError_ != 0 ? Failed("write", writeError_) : inPlace_ ? CopyInPlace() : Replace();
    if (!result.ok) Keep();
    Abandon();
    error_ = result.ok ? std::string() : UserReason(result);
    if (reason && !result.ok) *reason = error_;
    return result.ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Non-blocking, so a FIFO without a writer or a device does not hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Folder Folder::Open(const std::string& path) { return Folder(OpenFolder(path, 0)); }

Folder Folder::Sub(const std::string& name, bool create) const {
    if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos) return Folder();
    if (create) ::mkdirat(fd_, name.c_str(), 0777);
    // O_NOFOLLOW: a link with the name is not opened, whatever it points at.
    int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(fd_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder of another file system mounted here is not entered.
    struct stat here {}, there {};
    if (fd >= 0 && (::fstat(fd_, &here) != 0 || ::fstat(fd, &there) != 0 || here.st_dev != there.st_dev)) {
        ::close(fd);
        return Folder();
    }
    return Folder(fd);
}

EntryKind Folder::KindOf(const std::string& name) const {
    struct stat st {}, here {};
    if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
    if (S_ISLNK(st.st_mode)) return EntryKind::Link;
    // An entry of another file system (a mount point, or a file bound here) is not the folder's.
    if (::fstat(fd_, &here) != 0 || here.st_dev != st.st_dev) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

std::vector<std::string> Folder::RegularFiles() const {
    std::vector<std::string> names;
    if (fd_ < 0) return names;
    int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && KindOf(name) == EntryKind::File) names.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool Folder::RemoveFile(const std::string& name) const {
    if (KindOf(name) != EntryKind::File) return false;
    return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool Folder::Save(const std::string& name, const std::string& bytes, FileAccess access, std::string* error) const {
    return Save(name, WholeContent(bytes), access, error);
}

bool Folder::Save(const std::string& name, const FileContent& content, FileAccess access, std::string* error) const {
    if (fd_ < 0) return Report(Failed("create", EBADF), error);
    return Report(SaveAt(fd_, name, name, content, access, true), error);
}

}  // namespace platform
