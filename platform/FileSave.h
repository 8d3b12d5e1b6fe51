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

struct SaveResult;

// A save whose bytes arrive over time (a dump capture): they go straight into a new file in the
// target's folder, made without a name where the file system can (nothing is left if the
// process is killed), else created exclusively under a random name and never through a link;
// it replaces the target in one rename at Commit. The target must be a regular file or absent:
// it is checked at Begin and again directly before the rename, and a name that was free at
// Begin is not taken from whatever has it by then. In a folder that takes no new file, a
// writable target is written in place at Commit as SaveFileReplacing does; the bytes wait
// until then in a file of the user's own ("morvin" in $XDG_CACHE_HOME or ~/.cache, else an
// unnamed file in the system's temporary folder), never in memory nor in the shared folder.
// What was written is never thrown away by a failed end (a failed write, a refused rename, a
// target changed meanwhile, a refused in-place copy): it stays in a new owner-only file under
// a unique name (the target's name, ".~" and eight random letters or digits), beside the
// target where it lies there, else in the user's own folder, synced to the disk before it is
// given that name; Kept names it. A save left without Commit keeps the target as it was and
// removes its file.
//
// Reasons are for a message that names the target itself: the system's words in the user's
// language and the GUI code page, or what is wrong with the target ("it is not a regular file").
class FileSaveStream {
public:
    FileSaveStream() = default;
    ~FileSaveStream();
    FileSaveStream(const FileSaveStream&) = delete;
    FileSaveStream& operator=(const FileSaveStream&) = delete;

    // False (and the reason in *reason) when the target cannot take the save; Append and
    // Commit then do nothing but report it.
    bool Begin(const std::string& path, FileAccess access, std::string* reason = nullptr);
    // False once a write has failed (what was written until then stays); Commit reports it.
    bool Append(const char* bytes, size_t count);
    // Replaces the target with everything appended. False with the first failure's reason;
    // what was written is then kept (Kept).
    bool Commit(std::string* reason = nullptr);
    // After a failed Commit: the path of the file that keeps what was written; empty when no
    // folder could take it.
    const std::string& Kept() const { return kept_; }

private:
    void Abandon();
    SaveResult Replace();
    SaveResult CopyInPlace();
    void Keep();

    int dir_ = -1;        // the target's folder
    int private_ = -1;    // the user's own folder, where it was needed
    int fd_ = -1;         // the file that takes the bytes
    int home_ = -1;       // the folder it lies in (dir_ or private_); -1 for one elsewhere
    std::string temp_;    // its name there; empty while it has none
    std::string path_;
    std::string name_;
    std::string privatePath_;
    FileAccess access_ = FileAccess::KeepOrDefault;
    bool existed_ = false;   // the target existed at Begin
    bool inPlace_ = false;
    int writeError_ = 0;     // errno of the failed write
    std::string error_;      // the reason the save failed
    std::string kept_;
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
