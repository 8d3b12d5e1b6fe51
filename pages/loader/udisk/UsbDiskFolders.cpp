#include "pages/loader/udisk/UsbDiskFolders.h"

#include "pages/loader/udisk/UDiskFonts.h"
#include "pages/loader/udisk/UDiskObjects.h"
#include "platform/DirNames.h"
#include "platform/FileSave.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace udisk {

const UsbFolder kListedFolders[8] = {
    {"LBL", ".LBL", "Label"},          {"IMG", ".IMG", "Graphic"},
    {"FNT", ".FNT", "Soft Font"},      {"ASIAFONT", ".AFNT", "Asian Font"},
    {"TTF", ".TTF", "True Type Font"}, {"TTABLE", ".TTF_TABLE", "TTF Table"},
    {"DBF", ".DBF", "DBF"},            {"TEXT", ".TXT", "Text"},
};

const char* const kLayoutFolders[10] = {"LBL", "IMG", "FNT", "ASIAFONT", "TTF", "TTABLE", "DBF", "FW", "TEXT", "SER"};

namespace {

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

const UsbFolder* FolderByRootText(const std::string& rootText) {
    for (const UsbFolder& f : kListedFolders)
        if (rootText == f.rootText) return &f;
    return nullptr;
}

const UsbFolder& FolderNamed(const char* folder) {
    for (const UsbFolder& f : kListedFolders)
        if (std::string(folder) == f.folder) return f;
    return kListedFolders[0];
}

template <class T>
std::unique_ptr<clsUDisk> Make(const std::string& source, const std::string& name) {
    return std::make_unique<T>(source, name);
}

class AutoFileCopyFile : public clsUDisk {
public:
    AutoFileCopyFile() : clsUDisk(std::string()) {
        Data = "\r\n\r\n~MCPY,d:*.*,f:*.*\r\n\r\n";
        FillHeader("AutoFileCopy", UDiskText, 0, 0, 1);
    }
};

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
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

}  // namespace

std::string LabelDir(const std::string& driveRoot) {
    std::string root = driveRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return (root == "/" ? std::string() : root) + "/LABELDIR";
}

bool EnsureFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return IsFolder(folder);
}

void CreateUsbFolderLayout(const std::string& base) {
    for (const char* folder : kLayoutFolders) EnsureFolder(base + "/" + folder);
}

void DeleteFilesInFolder(const std::string& folder) {
    for (const std::string& name : platform::ListDirNames(folder)) {
        const std::string path = folder + "/" + name;
        if (IsFolder(path)) continue;
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void DeleteAllUsbFiles(const std::string& base) {
    for (const char* folder : {"LBL", "IMG", "FNT", "ASIAFONT", "TTF", "TTABLE", "DBF", "TEXT", "FW", "SER"})
        DeleteFilesInFolder(base + "/" + folder);
}

std::vector<std::string> ListUsbFolder(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& name : platform::ListDirNames(folder))
        if (!IsFolder(folder + "/" + name)) files.push_back(name);
    return files;
}

bool IsSafeObjectName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool DeleteUsbObjectFile(const std::string& base, const std::string& rootText, const std::string& name) {
    const UsbFolder* folder = FolderByRootText(rootText);
    if (!folder || !IsSafeObjectName(name)) return false;
    const std::string path = base + "/" + folder->folder + "/" + name + folder->extension;
    if (IsFolder(path)) return false;
    std::error_code ec;
    return fs::remove(path, ec);
}

bool WriteUsbDownloadEntry(const std::string& base, const std::string& type, const std::string& name,
                           const std::string& source, const std::string& delimiter) {
    struct Writer {
        const char* type;
        const char* folder;
        std::unique_ptr<clsUDisk> (*make)(const std::string& source, const std::string& name);
    };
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
        if (!IsSafeObjectName(name)) throw UDiskError("Invalid object name \"" + name + "\".");
        const std::string target = base + "/" + w.folder + "/" + name + FolderNamed(w.folder).extension;
        std::unique_ptr<clsUDisk> writer = w.make(source, name);
        if (type == "CSV")
            writer->SaveCsvToFile(target, delimiter);
        else
            writer->SaveToFile(target);
        return true;
    }
    return false;
}

std::string AutoFileCopyPath(const std::string& base) { return base + "/TEXT/AutoFileCopy.TXT"; }

std::string AutoFileCopyBytes() { return AutoFileCopyFile().FileImage(); }

bool AutoFileCopyExists(const std::string& base) {
    std::error_code ec;
    return fs::exists(AutoFileCopyPath(base), ec) && !IsFolder(AutoFileCopyPath(base));
}

void EnableAutoFileCopy(const std::string& base) {
    CreateUsbFolderLayout(base);
    // Written beside and renamed over an old marker, so no delete is needed first.
    AutoFileCopyFile().SaveToFile(AutoFileCopyPath(base));
}

bool DisableAutoFileCopy(const std::string& base) {
    CreateUsbFolderLayout(base);
    if (!AutoFileCopyExists(base)) return false;
    std::error_code ec;
    return fs::remove(AutoFileCopyPath(base), ec);
}

std::vector<UsbDrive> ParseUsbDrives(const std::string& mountTable, const std::vector<std::string>& under) {
    std::vector<UsbDrive> drives;
    std::istringstream lines(mountTable);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        const std::string root = UnescapeMountField(mountPoint);
        for (const std::string& folder : under) {
            if (root.size() <= folder.size() || root.compare(0, folder.size(), folder) != 0) continue;
            const std::string label = root.substr(root.find_last_of('/') + 1);
            drives.push_back({root, label + "  (" + root + ")"});
            break;
        }
    }
    return drives;
}

std::vector<UsbDrive> ListUsbDrives() {
    std::lock_guard<std::mutex> guard(Drives().lock);
    std::string table;
    platform::ReadWholeFile(Drives().mountTable, table);
    return ParseUsbDrives(table, Drives().under);
}

void SetUsbDriveSource(const std::string& mountTable, const std::vector<std::string>& under) {
    std::lock_guard<std::mutex> guard(Drives().lock);
    Drives().mountTable = mountTable.empty() ? "/proc/self/mounts" : mountTable;
    Drives().under = under.empty() ? std::vector<std::string>{"/media/", "/run/media/", "/mnt/"} : under;
}

int DriveOfFolder(const std::vector<UsbDrive>& drives, const std::string& folder) {
    int best = -1;
    for (size_t i = 0; i < drives.size(); ++i) {
        const std::string& root = drives[i].root;
        const bool inside = folder == root || (folder.compare(0, root.size(), root) == 0 && folder.size() > root.size() &&
                                               (folder[root.size()] == '/' || root.back() == '/'));
        if (inside && (best < 0 || root.size() > drives[best].root.size())) best = static_cast<int>(i);
    }
    return best;
}

}  // namespace udisk
