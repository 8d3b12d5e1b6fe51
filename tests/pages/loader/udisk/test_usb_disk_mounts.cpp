// The USB-disk layout on drives that are not plain folders: a file system mounted inside the
// layout, and a drive mounted read-only. Each check runs in a mount namespace of its own.
#include "pages/loader/udisk/UsbDiskFolders.h"
#include "pages/loader/udisk/clsUDisk.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using testsupport::TempDir;
namespace fs = std::filesystem;

// "Delete All" empties the layout's folders but not a file system mounted as one of them: its
// files stay, and the tree does not list them.
TEST(UsbDiskMounts, DeleteAllStaysOnTheDrivesFileSystem) {
    TempDir drive;
    const std::string base = udisk::LabelDir(drive.Path().string());
    udisk::CreateUsbFolderLayout(base);
    drive.Write("LABELDIR/LBL/A.LBL", "label");
    const testsupport::MountCheck result = testsupport::RunWithPrivateMounts([&] {
        if (!testsupport::MountTmpfs(base + "/IMG")) return false;
        if (std::FILE* f = std::fopen((base + "/IMG/OTHER.IMG").c_str(), "w")) {
            std::fputs("another file system", f);
            std::fclose(f);
        }
        const bool listedBefore = udisk::ListUsbFolder(base, "IMG").empty();
        udisk::DeleteAllUsbFiles(base);
        const bool kept = TempDir::Read(base + "/IMG/OTHER.IMG") == "another file system";
        const bool ownDeleted = !fs::exists(base + "/LBL/A.LBL");
        if (!listedBefore || !kept || !ownDeleted)
            std::fprintf(stderr, "listed %d kept %d own deleted %d\n", !listedBefore, kept, ownDeleted);
        return listedBefore && kept && ownDeleted;
    });
    if (result == testsupport::MountCheck::Unavailable) GTEST_SKIP() << "cannot make a mount namespace here";
    EXPECT_EQ(result, testsupport::MountCheck::Passed);
}

// "Disable" on a read-only drive: with no layout it makes none and says nothing; with a marker
// it cannot delete, it says nothing either. "Enable" reports the read-only file system.
TEST(UsbDiskMounts, DisableOnAReadOnlyDriveIsQuiet) {
    TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    fs::create_directories(dir.Path() / "marked");
    const std::string empty = dir.File("empty"), marked = dir.File("marked");
    const testsupport::MountCheck result = testsupport::RunWithPrivateMounts([&] {
        if (!testsupport::MountTmpfs(empty, true) || !testsupport::MountTmpfs(marked)) return false;
        udisk::EnableAutoFileCopy(udisk::LabelDir(marked));
        if (!testsupport::RemountReadOnly(marked)) return false;
        bool ok = true;
        for (const std::string& root : {empty, marked}) {
            try {
                if (udisk::DisableAutoFileCopy(udisk::LabelDir(root))) ok = false;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Disable on %s: %s\n", root.c_str(), e.what());
                ok = false;
            }
        }
        ok = ok && udisk::AutoFileCopyExists(udisk::LabelDir(marked)) && !fs::exists(udisk::LabelDir(empty));
        try {
            udisk::EnableAutoFileCopy(udisk::LabelDir(marked));
            ok = false;
        } catch (const std::exception& e) {
            if (std::string(e.what()).find("read-only file system") == std::string::npos) {
                std::fprintf(stderr, "Enable: %s\n", e.what());
                ok = false;
            }
        }
        return ok;
    });
    if (result == testsupport::MountCheck::Unavailable) GTEST_SKIP() << "cannot make a mount namespace here";
    EXPECT_EQ(result, testsupport::MountCheck::Passed);
}
