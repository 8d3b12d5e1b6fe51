#pragma once
// Replacing a file's contents safely: the bytes go to a temporary file beside it, which is
// flushed and renamed over the old file, so the old file stays whole until the new one is.
// The temporary file has a short name of fixed length in the same folder, so every name the
// folder can hold can be saved.
//
// A file that is write-protected (no write permission bit, or not writable by this process) is
// not replaced: the save fails, as writing to a read-only file does; a file on a read-only file
// system is reported as such. A device node, FIFO or socket with the name is never replaced
// ("... is not a regular file"). When the folder cannot take the temporary file but the file
// itself exists and is writable (a writable file in a folder of an administrator's), the file is
// written in place instead, unless it has other hard links (they would change with it); its old
// contents are then only kept when the new ones cannot be allocated on the disk. The rename
// replaces a hard-linked name, leaving the file's other names as they were.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Permissions of the saved file: OwnerOnly gives 0600 whatever existed; KeepOrDefault keeps the
// bits of an existing file, or gives 0666 less the umask to a new one.
enum class FileAccess { KeepOrDefault, OwnerOnly };

// Contents that are produced while the file is written, so a large file need not be held whole
// in memory: Write hands each piece in order to put, and returns false as soon as put does (the
// save then fails). Size is the total it writes.
struct FileContent {
    using Put = std::function<bool(const char* bytes, size_t count)>;
    uint64_t Size = 0;
    std::function<bool(const Put& put)> Write;
};

// Returns false (and an error text in *error when given) when the file could not be written;
// the old file is then unchanged and no temporary file is left.
bool SaveFileReplacing(const std::string& path, const std::string& bytes, FileAccess access,
                       std::string* error = nullptr);
bool SaveFileReplacing(const std::string& path, const FileContent& content, FileAccess access,
                       std::string* error = nullptr);

// A save whose bytes arrive over time (a dump capture): they go straight into a new file in the
// target's folder, made without a name where the file system can (nothing is left if the
// process is killed), else created exclusively under a random name and never through a link;
// it replaces the target in one rename at Commit. The target must be a regular file or
// absent; it is checked at Begin and again at Commit, so a FIFO, device, socket or folder with
// the name is refused and left as it is. In a folder that takes no new file, a writable target
// is written in place at Commit as SaveFileReplacing does, the bytes being held in memory until
// then. A save left without Commit keeps the target as it was and removes its temporary file.
class FileSaveStream {
public:
    FileSaveStream() = default;
    ~FileSaveStream();
    FileSaveStream(const FileSaveStream&) = delete;
    FileSaveStream& operator=(const FileSaveStream&) = delete;

    // False (and the reason in *error) when the target cannot take the save; Append and Commit
    // then do nothing but report it.
    bool Begin(const std::string& path, FileAccess access, std::string* error = nullptr);
    // False once a write has failed; the reason comes from Commit.
    bool Append(const char* bytes, size_t count);
    // Replaces the target with everything appended. False with the first failure's reason.
    bool Commit(std::string* error = nullptr);

private:
    void Abandon();

    int dir_ = -1;
    int fd_ = -1;
    std::string path_;
    std::string name_;
    std::string temp_;
    FileAccess access_ = FileAccess::KeepOrDefault;
    bool inPlace_ = false;
    std::string held_;    // in place: the bytes until Commit
    std::string error_;   // the first failure; empty while all is well
};

// Reads a whole regular file; false when it does not exist, cannot be read or is not a regular
// file. Opening never waits: a FIFO or a device with the name is refused at once.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// What a name in a folder is, looked at without following a symbolic link.
enum class EntryKind { Missing, File, Folder, Link, Other };

// An open folder that names are resolved in, so a walk from it never passes a symbolic link
// it did not choose to follow, nor enters another file system mounted inside it: an entry on
// another device counts as neither file nor folder. Move-only; closes the folder when it goes.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens a folder by its path (links on the way are followed: the path is the caller's).
    static Folder Open(const std::string& path);
    // Opens the folder name inside this one, never through a symbolic link; with create it is
    // made first when missing. Not open when it is missing, a link or not a folder.
    Folder Sub(const std::string& name, bool create = false) const;

    bool IsOpen() const { return fd_ >= 0; }
    EntryKind KindOf(const std::string& name) const;
    // Names of the regular files directly inside, sorted; links and other entries left out.
    std::vector<std::string> RegularFiles() const;
    // Deletes the regular file name; false when it is not one (a link is not deleted either).
    bool RemoveFile(const std::string& name) const;
    // Saves as SaveFileReplacing does, into this folder; a symbolic link with the name, or an
    // entry of another file system, is refused, never written through or replaced.
    bool Save(const std::string& name, const std::string& bytes, FileAccess access,
              std::string* error = nullptr) const;
    bool Save(const std::string& name, const FileContent& content, FileAccess access,
              std::string* error = nullptr) const;

private:
    explicit Folder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform
