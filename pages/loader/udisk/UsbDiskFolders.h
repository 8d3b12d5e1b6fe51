#pragma once
// The folder layout a USB flash drive carries for the printer's USB-disk mode: "LABELDIR" at
// the drive's root with one folder per object kind, the files the download list becomes, and
// the marker file "AutoFileCopy.TXT" that has the printer copy the drive. Plain file work; the
// loader page shows the result.
#include <string>
#include <vector>

namespace udisk {

// One folder of the layout that the page's tree lists, in root order 0 "Label" to 7 "Text".
struct UsbFolder {
    const char* folder;      // "LBL"
    const char* extension;   // ".LBL"
    const char* rootText;    // "Label"
};
extern const UsbFolder kListedFolders[8];
// All ten folders in the order they are created ("FW" and "SER" are only created and emptied).
extern const char* const kLayoutFolders[10];

// The layout's base folder on a drive: driveRoot + "/LABELDIR".
std::string LabelDir(const std::string& driveRoot);

// A stick's file system may hold symbolic links. Below the drive's own folder nothing here
// follows one: a link where base or a layout folder belongs is never entered (nothing listed,
// deleted or written there), a link in a layout folder is neither listed, deleted nor written
// through. Only regular files count as the drive's files.

// Creates base and its ten folders where missing; links stay as they are. A drive that is not
// writable, or a link where a folder belongs, shows up when a file is written there.
void CreateUsbFolderLayout(const std::string& base);
// Deletes every regular file directly in the folder; subfolders and links stay.
void DeleteFilesInFolder(const std::string& folder);
// Empties the ten folders of the layout (the marker file goes with "TEXT").
void DeleteAllUsbFiles(const std::string& base);
// Names of the regular files directly in the folder, sorted; empty when the folder is missing
// or a link.
std::vector<std::string> ListUsbFolder(const std::string& folder);
// The same for the layout folder of that name under base.
std::vector<std::string> ListUsbFolder(const std::string& base, const char* folder);
// base itself, or the layout folders under it, that are symbolic links; empty when none is.
std::vector<std::string> LinkedLayoutEntries(const std::string& base);
// The message that reports them; empty for none.
std::string LinkedLayoutMessage(const std::vector<std::string>& links);

// An object name stays inside its folder as a file name: not empty, no "/" and no NUL byte.
bool IsSafeObjectName(const std::string& name);
// Deletes base/<folder of the root>/name<extension>; false when the root text names no
// folder, the name is not a plain file name or there is no such regular file.
bool DeleteUsbObjectFile(const std::string& base, const std::string& rootText, const std::string& name);

// Writes one download-list entry into its folder under base with its USB-disk writer,
// replacing a file of the same name. False (nothing written) for "ANY" and unknown types.
// Throws UDiskError when the source cannot be read, the target cannot be written (a link
// where its folder or the file belongs included) or the name would not stay inside its folder.
// `name` is the object name the file's header carries (a printer text); the file is named
// fileStem + the folder's extension, by default the name itself.
bool WriteUsbDownloadEntry(const std::string& base, const std::string& type, const std::string& name,
                           const std::string& source, const std::string& delimiter,
                           const std::string& fileStem = std::string());

// The marker file: path under base, its 537 bytes, and whether it exists.
std::string AutoFileCopyPath(const std::string& base);
std::string AutoFileCopyBytes();
bool AutoFileCopyExists(const std::string& base);
// Creates the layout and writes the marker file (replacing one that is there). Throws
// UDiskError when it cannot be written.
void EnableAutoFileCopy(const std::string& base);
// Creates the layout and deletes the marker file; true when there was one to delete. Throws
// UDiskError when "TEXT" is a link.
bool DisableAutoFileCopy(const std::string& base);

// A drive the drive combo offers: its mounted folder and the text shown for it.
struct UsbDrive {
    std::string root;
    std::string caption;
};
// The removable drives in a mount table (the text of /proc/self/mounts): file systems mounted
// below one of the given folders (by default "/media/", "/run/media/" and "/mnt/"), in table order.
std::vector<UsbDrive> ParseUsbDrives(const std::string& mountTable, const std::vector<std::string>& under);
// The drives mounted now; tests replace the source with SetUsbDriveSource.
std::vector<UsbDrive> ListUsbDrives();
// mountTable: file read in place of /proc/self/mounts; under: mount folders accepted. Empty
// arguments restore the defaults.
void SetUsbDriveSource(const std::string& mountTable, const std::vector<std::string>& under);
// Index of the drive that holds the folder (the longest root that contains it), -1 when none.
int DriveOfFolder(const std::vector<UsbDrive>& drives, const std::string& folder);

}  // namespace udisk
