/*
 * Builds, empties, lists and writes the LABELDIR layout on a mounted USB drive, and finds mounted
 * drives in a mount table. Each layout path is opened by opening the parent of base by path and
 * then going down one name at a time with platform::Folder::Sub, so listings, deletes and saves
 * act on the opened folders. Other path strings only build the texts of messages. A write goes
 * through a clsUDisk writer for its content, then WritableLayoutFolder for the target folder, then
 * SaveInFolder. Drive discovery reads the mount table named in the shared DriveSource, which
 * SetUsbDriveSource can swap under its mutex.
 */
#include "pages/loader/udisk/UsbDiskFolders.h"
#include "platform/CodePage.h"

#include "pages/loader/udisk/UDiskFonts.h"
#include "pages/loader/udisk/UDiskObjects.h"
#include "platform/FileSave.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace udisk {

// Index order is the tree's root order. FolderByRootText looks entries up by rootText and
// FolderNamed looks them up by folder.
const UsbFolder kListedFolders[8] = {
    {"LBL", ".LBL", "Label"},          {"IMG", ".IMG", "Graphic"},
    {"FNT", ".FNT", "Soft Font"},      {"ASIAFONT", ".AFNT", "Asian Font"},
    {"TTF", ".TTF", "True Type Font"}, {"TTABLE", ".TTF_TABLE", "TTF Table"},
    {"DBF", ".DBF", "DBF"},            {"TEXT", ".TXT", "Text"},
};

const char* const kLayoutFolders[10] = {"LBL", "IMG", "FNT", "ASIAFONT", "TTF", "TTABLE", "DBF", "FW", "TEXT", "SER"};

namespace {

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Unknown text gives nullptr, which makes DeleteUsbObjectFile return false without touching the
// drive.
const UsbFolder* FolderByRootText(const std::string& rootText) {
    for (const UsbFolder& f : kListedFolders)
        if (rootText == f.rootText) return &f;
    return nullptr;
}

// An unknown name falls back to the "LBL" entry. Every folder in WriteUsbDownloadEntry's table is
// listed here, so that caller never reaches the fallback.
const UsbFolder& FolderNamed(const char* folder) {
    for (const UsbFolder& f : kListedFolders)
        if (std::string(folder) == f.folder) return f;
    return kListedFolders[0];
}

// "/media/stick" gives "/media", "/stick" gives "/", and a name with no slash gives ".".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0 and the whole string is returned. "/media/stick/LABELDIR"
// gives "LABELDIR".
std::string LastNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The drive's own folder (its mount point) is taken as the user chose it; from there down every
// folder of the layout is opened without following a link, so nothing on the stick can lead the
// page's deletes and writes into folders elsewhere.
platform::Folder OpenBase(const std::string& base, bool create) {
    // For "/media/stick/LABELDIR", "/media/stick" is opened by path and only "LABELDIR" is opened
    // through Sub, with create passed on.
    return platform::Folder::Open(ParentOf(base)).Sub(LastNameOf(base), create);
}

// create applies to both levels, so a write can make LABELDIR and the folder in one call.
platform::Folder OpenLayoutFolder(const std::string& base, const char* folder, bool create) {
    return OpenBase(base, create).Sub(folder, create);
}

std::string LinkMessage(const std::string& path) {
    return "\"" + platform::FileNameInText(path) + "\" on the USB flash drive is a symbolic link, not a folder; links are not followed.";
}

// The layout folder for a write; a link or anything else that is not a folder there is an error.
platform::Folder WritableLayoutFolder(const std::string& base, const char* folder) {
    // The link search only runs after the open has failed, to pick the message. A link at base or
    // at this folder is named; any other failure gets the generic "Cannot open folder" text.
    platform::Folder target = OpenLayoutFolder(base, folder, true);
    if (target.IsOpen()) return target;
    for (const std::string& link : LinkedLayoutEntries(base))
        if (link == base || link == base + "/" + folder) throw UDiskError(LinkMessage(link));
    throw UDiskError("Cannot open folder \"" + platform::FileNameInText(base + "/" + folder) + "\".");
}

void SaveInFolder(const platform::Folder& folder, const std::string& name, const std::string& shownPath,
                  const platform::FileContent& content) {
    // error receives the platform's reason, which is appended to the message.
    std::string error;
    if (!folder.Save(name, content, platform::FileAccess::KeepOrDefault, &error))
        throw UDiskError("Cannot create file \"" + platform::FileNameInText(shownPath) + "\". " + error);
}

// Gives every writer class the same factory signature, so WriteUsbDownloadEntry's table can hold
// plain function pointers.
template <class T>
std::unique_ptr<clsUDisk> Make(const std::string& source, const std::string& name) {
    return std::make_unique<T>(source, name);
}

class AutoFileCopyFile : public clsUDisk {
public:
    // Data is set before FillHeader because FillHeader takes both sizes from Data. The 25 data
    // bytes give DataSize 25 and FileSize 537.
    AutoFileCopyFile() : clsUDisk(std::string()) {
        Data = "\r\n\r\n~MCPY,d:*.*,f:*.*\r\n\r\n";
        FillHeader("AutoFileCopy", UDiskText, 0, 0, 1);
    }
};

constexpr const char* kMarkerName = "AutoFileCopy.TXT";

// Shared by ListUsbDrives and SetUsbDriveSource; each reads or writes the fields only while
// holding lock.
struct DriveSource {
    std::mutex lock;
    std::string mountTable = "/proc/self/mounts";
    std::vector<std::string> under = {"/media/", "/run/media/", "/mnt/"};
};

DriveSource& Drives() {
    static DriveSource source;
    return source;
}

// Mount tables write blanks, tabs, line ends and backslashes in names as "\" and three octal digits.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // i + 3 < size guarantees the three characters after the backslash exist before substr
        // reads them.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                // Skips the three digits; with the loop's ++i, the scan resumes after the escape.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

}  // namespace

// Trailing slashes are dropped first: "/media/stick/" gives "/media/stick/LABELDIR", and "/" gives
// "/LABELDIR" rather than "//LABELDIR".
std::string LabelDir(const std::string& driveRoot) {
    std::string root = driveRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return (root == "/" ? std::string() : root) + "/LABELDIR";
}

void CreateUsbFolderLayout(const std::string& base) {
    const platform::Folder labelDir = OpenBase(base, true);
    // Sub's results are ignored, so a folder that cannot be made does not stop the others and
    // raises no error here.
    for (const char* folder : kLayoutFolders) labelDir.Sub(folder, true);
}

void DeleteFilesInFolder(const std::string& folder) {
    const platform::Folder open = platform::Folder::Open(ParentOf(folder)).Sub(LastNameOf(folder));
    // Only names from RegularFiles are removed, and RemoveFile's result is ignored, so one
    // undeletable file does not stop the rest.
    for (const std::string& name : open.RegularFiles()) open.RemoveFile(name);
}

void DeleteAllUsbFiles(const std::string& base) {
    const platform::Folder labelDir = OpenBase(base, false);
    // Same ten names as kLayoutFolders, in a different order, so "TEXT" and its marker file are
    // emptied too.
    for (const char* folder : {"LBL", "IMG", "FNT", "ASIAFONT", "TTF", "TTABLE", "DBF", "TEXT", "FW", "SER"}) {
        const platform::Folder open = labelDir.Sub(folder);
        for (const std::string& name : open.RegularFiles()) open.RemoveFile(name);
    }
}

std::vector<std::string> ListUsbFolder(const std::string& folder) {
    return platform::Folder::Open(ParentOf(folder)).Sub(LastNameOf(folder)).RegularFiles();
}

std::vector<std::string> ListUsbFolder(const std::string& base, const char* folder) {
    return OpenLayoutFolder(base, folder, false).RegularFiles();
}

std::vector<std::string> LinkedLayoutEntries(const std::string& base) {
    const platform::Folder drive = platform::Folder::Open(ParentOf(base));
    // When base itself is a link, only base is reported and nothing inside it is looked at.
    if (drive.KindOf(LastNameOf(base)) == platform::EntryKind::Link) return {base};
    std::vector<std::string> links;
    const platform::Folder labelDir = drive.Sub(LastNameOf(base));
    for (const char* folder : kLayoutFolders)
        if (labelDir.KindOf(folder) == platform::EntryKind::Link) links.push_back(base + "/" + folder);
    return links;
}

std::string LinkedLayoutMessage(const std::vector<std::string>& links) {
    std::string text;
    // Messages are joined with CR LF. The closing sentence is added only when at least one link
    // was found.
    for (const std::string& link : links) text += (text.empty() ? "" : "\r\n") + LinkMessage(link);
    return text.empty() ? text : text + "\r\nThe page neither lists, deletes nor writes anything there.";
}

bool IsSafeObjectName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool DeleteUsbObjectFile(const std::string& base, const std::string& rootText, const std::string& name) {
    const UsbFolder* folder = FolderByRootText(rootText);
    if (!folder || !IsSafeObjectName(name)) return false;
    // rootText "Graphic" with name "logo" removes IMG/logo.IMG. The result is false when the
    // folder cannot be opened or the file is missing.
    return OpenLayoutFolder(base, folder->folder, false).RemoveFile(name + folder->extension);
}

bool WriteUsbDownloadEntry(const std::string& base, const std::string& type, const std::string& name,
                           const std::string& source, const std::string& delimiter, const std::string& fileStem) {
    struct Writer {
        const char* type;
        const char* folder;
        std::unique_ptr<clsUDisk> (*make)(const std::string& source, const std::string& name);
    };
    // "CSV" shares the DBF folder and writer with "DBF" but saves through CsvContent. "TTF_TABLE"
    // uses the TTF writer with the TTABLE folder and ".TTF_TABLE" extension.
    static const Writer writers[] = {
        {"LBL", "LBL", &Make<clsUDiskLabel>},        {"TXT", "TEXT", &Make<clsUDiskTxt>},
        {"IMG", "IMG", &Make<clsUDiskBmp>},          {"DBF", "DBF", &Make<clsUDiskDBF>},
        {"CSV", "DBF", &Make<clsUDiskDBF>},          {"FNT", "FNT", &Make<clsUDiskSoftFont>},
        {"ASIAN", "ASIAFONT", &Make<clsUDiskAsiaFont>}, {"TTF", "TTF", &Make<clsUDiskTTF>},
        {"TTF_TABLE", "TTABLE", &Make<clsUDiskTTF>},
    };
    for (const Writer& w : writers) {
        if (type != w.type) continue;
        // The name becomes a file name: it must not lead out of its folder.
        const std::string& stem = fileStem.empty() ? name : fileStem;
        // Checked before the writer is built, so a bad name throws before the source file is read.
        if (!IsSafeObjectName(stem)) throw UDiskError("Invalid object name \"" + platform::FileNameInText(stem) + "\".");
        const std::string file = stem + FolderNamed(w.folder).extension;
        // The writer is built, reading its source, before the target folder is opened or created,
        // so an unreadable source leaves the drive unchanged.
        std::unique_ptr<clsUDisk> writer = w.make(source, name);
        const platform::Folder target = WritableLayoutFolder(base, w.folder);
        // type "CSV", name "Prices", no fileStem gives base/DBF/Prices.DBF; the path argument only
        // feeds the error text.
        SaveInFolder(target, file, base + "/" + w.folder + "/" + file,
                     type == "CSV" ? writer->CsvContent(delimiter) : writer->Content());
        return true;
    }
    return false;
}

// Used for messages; the marker itself is reached through the opened TEXT folder.
std::string AutoFileCopyPath(const std::string& base) { return base + "/TEXT/" + kMarkerName; }

std::string AutoFileCopyBytes() { return AutoFileCopyFile().FileImage(); }

bool AutoFileCopyExists(const std::string& base) {
    // Only a regular file counts; a link or folder with the marker's name reads as absent.
    return OpenLayoutFolder(base, "TEXT", false).KindOf(kMarkerName) == platform::EntryKind::File;
}

void EnableAutoFileCopy(const std::string& base) {
    // Makes TEXT where possible; any failure to make it shows up in WritableLayoutFolder below.
    CreateUsbFolderLayout(base);
    // Written beside and renamed over an old marker, so no delete is needed first.
    const AutoFileCopyFile marker;
    SaveInFolder(WritableLayoutFolder(base, "TEXT"), kMarkerName, AutoFileCopyPath(base), marker.Content());
}

bool DisableAutoFileCopy(const std::string& base) {
    CreateUsbFolderLayout(base);
    // Only a marker that exists is deleted: a drive where the layout could not be made (read-only)
    // has none, and nothing is said.
    const platform::Folder text = OpenLayoutFolder(base, "TEXT", false);
    if (!text.IsOpen()) {
        // When TEXT cannot be opened, a link at base or TEXT is reported; any other cause returns
        // false silently.
        for (const std::string& link : LinkedLayoutEntries(base))
            if (link == base || link == base + "/TEXT") throw UDiskError(LinkMessage(link));
        return false;
    }
    return text.RemoveFile(kMarkerName);
}

std::vector<UsbDrive> ParseUsbDrives(const std::string& mountTable, const std::vector<std::string>& under) {
    std::vector<UsbDrive> drives;
    std::istringstream lines(mountTable);
    // Only the first two fields, device and mount point, are read; lines with fewer are skipped.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        const std::string root = UnescapeMountField(mountPoint);
        for (const std::string& folder : under) {
            // The root must be strictly longer than the prefix, so "/media/" itself is not a
            // drive.
            if (root.size() <= folder.size() || root.compare(0, folder.size(), folder) != 0) continue;
            const std::string label = root.substr(root.find_last_of('/') + 1);
            // "/media/user/STICK" gives caption "STICK  (/media/user/STICK)". The break keeps a
            // mount listed once even if several prefixes match.
            drives.push_back({root, label + "  (" + root + ")"});
            break;
        }
    }
    return drives;
}

std::vector<UsbDrive> ListUsbDrives() {
    // The lock covers the read too, so a concurrent SetUsbDriveSource cannot mix an old table with
    // new prefixes.
    std::lock_guard<std::mutex> guard(Drives().lock);
    std::string table;
    platform::ReadWholeFile(Drives().mountTable, table);
    return ParseUsbDrives(table, Drives().under);
}

void SetUsbDriveSource(const std::string& mountTable, const std::vector<std::string>& under) {
    std::lock_guard<std::mutex> guard(Drives().lock);
    // Empty arguments restore the same defaults DriveSource starts with.
    Drives().mountTable = mountTable.empty() ? "/proc/self/mounts" : mountTable;
    Drives().under = under.empty() ? std::vector<std::string>{"/media/", "/run/media/", "/mnt/"} : under;
}

int DriveOfFolder(const std::vector<UsbDrive>& drives, const std::string& folder) {
    int best = -1;
    for (size_t i = 0; i < drives.size(); ++i) {
        const std::string& root = drives[i].root;
        // "/media/u/STICK/LABELDIR" is inside "/media/u/STICK", but "/media/u/STICKX" is not,
        // because the next character must be '/'. A root ending in '/' needs no such check.
        const bool inside = folder == root || (folder.compare(0, root.size(), root) == 0 && folder.size() > root.size() &&
                                               (folder[root.size()] == '/' || root.back() == '/'));
        // With roots "/media/u" and "/media/u/STICK" both containing the folder, the longer root's
        // index wins; a tie keeps the earlier one.
        if (inside && (best < 0 || root.size() > drives[best].root.size())) best = static_cast<int>(i);
    }
    return best;
}

}  // namespace udisk
