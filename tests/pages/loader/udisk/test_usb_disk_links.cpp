// A stick whose file system holds symbolic links: the layout's folders and files are only ever
// real folders and regular files; a link is reported, never entered, deleted through or
// written through, so the user's files it points at stay as they are.
#include "pages/loader/udisk/UsbDiskFolders.h"
#include "pages/loader/udisk/clsUDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// A drive with the layout, one file in each real folder, and a folder of the user's own files
// outside the drive that links on the drive point at.
class LinkedStick : public ::testing::Test {
protected:
    void SetUp() override {
        udisk::CreateUsbFolderLayout(base);
        for (const char* folder : udisk::kLayoutFolders)
            drive.Write(std::string("LABELDIR/") + folder + "/x" + folder, "stick file");
        fs::create_directories(user.Path() / "docs");
        user.Write("docs/thesis.txt", "the user's work");
        user.Write("docs/L1.LBL", "the user's label");
    }
    // Replaces a layout folder (or LABELDIR itself, for "") by a link to the user's folder.
    void LinkFolder(const std::string& folder) {
        const fs::path where = folder.empty() ? fs::path(base) : fs::path(base) / folder;
        fs::remove_all(where);
        fs::create_directory_symlink(user.Path() / "docs", where);
    }
    void ExpectUserFilesIntact() {
        EXPECT_EQ(TempDir::Names(user.Path() / "docs"), (Names{"L1.LBL", "thesis.txt"}));
        EXPECT_EQ(TempDir::Read(user.File("docs/thesis.txt")), "the user's work");
        EXPECT_EQ(TempDir::Read(user.File("docs/L1.LBL")), "the user's label");
    }
    // The message a UDiskError carries, empty when none is thrown.
    template <class F>
    static std::string ErrorOf(F f) {
        try {
            f();
        } catch (const UDiskError& e) {
            return e.what();
        }
        return {};
    }

    TempDir drive, user, src;
    const std::string base = udisk::LabelDir(drive.Path().string());
};

}  // namespace

TEST_F(LinkedStick, DeleteAllLeavesALinkedFolderIntactAndEmptiesTheRest) {
    LinkFolder("FW");
    udisk::DeleteAllUsbFiles(base);
    ExpectUserFilesIntact();
    for (const char* folder : udisk::kLayoutFolders) {
        if (std::string(folder) == "FW") continue;
        EXPECT_TRUE(TempDir::Names(base + "/" + folder).empty()) << folder;
    }
    EXPECT_TRUE(fs::is_symlink(base + "/FW"));
    EXPECT_EQ(udisk::LinkedLayoutEntries(base), Names{base + "/FW"});
    const std::string message = udisk::LinkedLayoutMessage(udisk::LinkedLayoutEntries(base));
    EXPECT_NE(message.find("\"" + base + "/FW\" on the USB flash drive is a symbolic link"), std::string::npos)
        << message;
}

TEST_F(LinkedStick, ALinkedLabelDirIsNeitherListedEmptiedNorWritten) {
    LinkFolder("");
    EXPECT_EQ(udisk::LinkedLayoutEntries(base), Names{base});
    EXPECT_TRUE(udisk::ListUsbFolder(base, "LBL").empty());
    udisk::DeleteAllUsbFiles(base);
    udisk::CreateUsbFolderLayout(base);
    EXPECT_FALSE(udisk::DeleteUsbObjectFile(base, "Label", "L1"));
    const std::string text = src.Write("t.txt", "new");
    EXPECT_NE(ErrorOf([&] { udisk::WriteUsbDownloadEntry(base, "TXT", "NOTE", text, ""); }).find("symbolic link"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { udisk::EnableAutoFileCopy(base); }).find("symbolic link"), std::string::npos);
    ExpectUserFilesIntact();
}

// Downloads and the marker file never go through a linked folder or a linked file name.
TEST_F(LinkedStick, WritesRefuseLinkedFoldersAndLinkedFiles) {
    LinkFolder("LBL");
    LinkFolder("TEXT");
    const std::string label = src.Write("l.lbl", "^L\r\nE\r\n");
    const std::string db = src.Write("d.dbf", "db");
    fs::create_symlink(user.File("docs/thesis.txt"), base + "/DBF/DB.DBF");
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"label into a linked folder", [&] { udisk::WriteUsbDownloadEntry(base, "LBL", "L1", label, ""); }},
        {"text into a linked folder", [&] { udisk::WriteUsbDownloadEntry(base, "TXT", "thesis", label, ""); }},
        {"database over a linked file", [&] { udisk::WriteUsbDownloadEntry(base, "DBF", "DB", db, ""); }},
        {"marker into a linked folder", [&] { udisk::EnableAutoFileCopy(base); }},
        {"marker deleted in a linked folder", [&] { udisk::DisableAutoFileCopy(base); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ErrorOf(c.write).empty());
    }
    ExpectUserFilesIntact();
    EXPECT_TRUE(fs::is_symlink(base + "/DBF/DB.DBF"));
    EXPECT_FALSE(udisk::AutoFileCopyExists(base));
    EXPECT_EQ(udisk::LinkedLayoutEntries(base), (Names{base + "/LBL", base + "/TEXT"}));
}

// Inside a real folder, links are not the drive's files: not listed, not deleted, and a link
// named like the marker does not count as the marker.
TEST_F(LinkedStick, LinksInsideARealFolderAreLeftAlone) {
    fs::create_symlink(user.File("docs/L1.LBL"), base + "/LBL/L1.LBL");
    fs::create_symlink(user.File("docs/thesis.txt"), base + "/TEXT/AutoFileCopy.TXT");
    EXPECT_EQ(udisk::ListUsbFolder(base, "LBL"), Names{"xLBL"});
    EXPECT_FALSE(udisk::DeleteUsbObjectFile(base, "Label", "L1"));
    EXPECT_FALSE(udisk::AutoFileCopyExists(base));
    EXPECT_FALSE(ErrorOf([&] { udisk::EnableAutoFileCopy(base); }).empty());
    udisk::DeleteAllUsbFiles(base);
    ExpectUserFilesIntact();
    EXPECT_TRUE(fs::is_symlink(base + "/LBL/L1.LBL"));
    EXPECT_TRUE(udisk::LinkedLayoutEntries(base).empty());
}
