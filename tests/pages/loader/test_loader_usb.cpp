// The loader page on the USB flash drive target: the target switch, the drive choice, the tree
// of the drive's LABELDIR folders, deletes, downloads written as USB-disk files and the
// "Auto File Copy" marker. The drives are folders of a test mount table.
#include "LoaderPageFixture.h"

#include "pages/loader/udisk/UsbDiskFolders.h"
#include "pages/loader/udisk/clsUDisk.h"
#include "tests/support/GuiCodePageScope.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Fixture for the USB target: each test gets a STICK folder under media in a temporary directory,
// listed as a mounted drive, and starts on the page's default printer target.
class UsbLoaderPage : public LoaderPage {
protected:
    // The first test expects exactly one drive in the list right after set up, so the folder and
    // the mount table are in place before LoaderPage::SetUp runs.
    void SetUp() override {
        media = drives.Path().string() + "/media/";
        stick = media + "STICK";
        fs::create_directories(stick);
        MountDrives({"STICK"});
        LoaderPage::SetUp();
    }
    // The drive source is reset to an empty table path and no folders after the page is gone, so a
    // later test does not read this test's temporary mount table.
    void TearDown() override {
        LoaderPage::TearDown();
        udisk::SetUsbDriveSource("", {});
    }

    // The mount table lists these folders under media as mounted drives.
    void MountDrives(const std::vector<std::string>& names) {
        // A mount outside media comes first; only the entries under media are expected to show as
        // drives, as the drive counts in the tests show.
        std::string table = "/dev/sda1 / ext4 rw 0 0\n";
        for (const std::string& name : names) table += "/dev/sdx1 " + media + name + " vfat rw 0 0\n";
        // Each call writes the table to the same "mounts" file and sets it again as the source;
        // the page picks up a changed table only when a drive refresh runs.
        udisk::SetUsbDriveSource(drives.Write("mounts", table), {media});
    }

    // A real click, so the radio button's handlers switch the page to the USB target.
    void ToUsb() { frame->RBtn_ByUSB->click(); }
    // Follows stick, which a test may point at another drive folder before calling it.
    std::string Base() const { return stick + "/LABELDIR"; }
    // The label's text and colour stand for the marker state: "Enable" in red while the marker
    // file exists, "Disable" in black otherwise.
    std::string Label() const { return frame->Lbl_AutoFileCopyText->text().toStdString(); }
    QColor LabelColour() const { return frame->Lbl_AutoFileCopyText->palette().color(QPalette::WindowText); }
    // Roots are the layout folders in the tree's fixed order; the tests use 0 for LBL, 6 for DBF
    // and 7 for TEXT.
    void Select(int root, int child) { frame->TreeView1->setCurrentItem(frame->TreeRoot(root)->child(child)); }

    testsupport::TempDir drives;
    // media ends in a slash so a drive name can be appended directly.
    std::string media, stick;
};

// Builds a complete 1-bit bitmap in memory for the IMG download; the file size field 66 is 14 + 40
// header bytes, 8 palette bytes and one 4-byte row, and 62 is where that row starts.
std::string OneBitBmp() {
    // 8 x 1 pixels, all black (palette index 0), rows padded to 4 bytes.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string info = le32(40) + le32(8) + le32(1) + std::string("\x01\x00\x01\x00", 4) + le32(0) + le32(4) +
                       le32(2835) + le32(2835) + le32(2) + le32(0);
    return "BM" + le32(66) + le32(0) + le32(62) + info + std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8) +
           std::string(4, '\0');
}

}  // namespace

// The drive controls are only usable on the USB target, and the Any button only on the printer
// target; viewing a drive sends nothing to the printer.
TEST_F(UsbLoaderPage, TargetSwitchSetsTheControlsAndReadsTheNewTarget) {
    EXPECT_FALSE(frame->DriveCbo->isEnabled());
    EXPECT_FALSE(frame->Lbl_AutoFileCopyText->isVisibleTo(frame.get()));
    ASSERT_EQ(frame->DriveCbo->count(), 1);

    ToUsb();
    EXPECT_FALSE(frame->BitBtn_Any->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(frame->DriveCbo), static_cast<QWidget*>(frame->Btn_DiskRefresh),
                       static_cast<QWidget*>(frame->Btn_EnableAutoFileCopy),
                       static_cast<QWidget*>(frame->Btn_DisableAutoFileCopy)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(frame->Lbl_AutoFileCopyText->isVisibleTo(frame.get()));
    EXPECT_EQ(Label(), "Disable");
    EXPECT_EQ(LabelColour(), QColor(0, 0, 0));
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_FALSE(fs::exists(Base()));   // looking at a drive creates nothing

    // Switching back reads the printer's directory: its one write is the MDIR request.
    frame->RBtn_ByPrinter->click();
    EXPECT_TRUE(frame->BitBtn_Any->isEnabled());
    EXPECT_FALSE(frame->DriveCbo->isEnabled());
    EXPECT_EQ(port.Writes(), Texts{"\r\n~MDIR\r\n\r\n"});
}

// Files show sorted and without their extension (L2 was written before L1), the subfolder under
// LBL is not listed, and the ninth root stays empty although FW holds a file.
TEST_F(UsbLoaderPage, TreeListsTheLayoutFoldersWithoutExtensions) {
    udisk::CreateUsbFolderLayout(Base());
    for (const char* file : {"LBL/L2.LBL", "LBL/L1.LBL", "IMG/LOGO.IMG", "FNT/B.FNT", "ASIAFONT/ABJapan.AFNT",
                             "TTF/AAArial.TTF", "TTABLE/BBTab.TTF_TABLE", "DBF/data.DBF", "TEXT/NOTE.TXT", "FW/x.bin"})
        drives.Write("media/STICK/LABELDIR/" + std::string(file), "x");
    fs::create_directory(Base() + "/LBL/sub");
    ToUsb();
    // Only the part after the last dot is dropped, so BBTab.TTF_TABLE shows as BBTab.
    const std::vector<Texts> want = {{"L1", "L2"}, {"LOGO"}, {"B"}, {"ABJapan"}, {"AAArial"}, {"BBTab"}, {"data"}, {"NOTE"}, {}};
    for (int root = 0; root < 9; ++root) EXPECT_EQ(Children(root), want[root]) << root;
    EXPECT_FALSE(frame->TreeRoot(0)->isExpanded());
}

// A second Enable leaves one marker file, and the label follows the file rather than the last
// button pressed: deleting the marker's tree node also turns it back to Disable.
TEST_F(UsbLoaderPage, AutoFileCopyEnableDisableAndDeleteByNode) {
    ToUsb();
    frame->Btn_EnableAutoFileCopy->click();
    frame->Btn_EnableAutoFileCopy->click();
    EXPECT_EQ(udisk::ListUsbFolder(Base() + "/TEXT"), Texts{"AutoFileCopy.TXT"});
    EXPECT_EQ(testsupport::TempDir::Read(Base() + "/TEXT/AutoFileCopy.TXT"), udisk::AutoFileCopyBytes());
    EXPECT_EQ(Label(), "Enable");
    EXPECT_EQ(LabelColour(), QColor(255, 0, 0));
    EXPECT_EQ(Children(7), Texts{"AutoFileCopy"});

    Select(7, 0);
    frame->Btn_Del->click();
    EXPECT_FALSE(udisk::AutoFileCopyExists(Base()));
    EXPECT_EQ(Label(), "Disable");
    EXPECT_TRUE(Children(7).empty());

    frame->Btn_EnableAutoFileCopy->click();
    frame->Btn_DisableAutoFileCopy->click();
    EXPECT_FALSE(udisk::AutoFileCopyExists(Base()));
    EXPECT_EQ(Label(), "Disable");
}

// Disable with no marker still builds every layout folder but does not reread the tree; the new
// label appears only after Refresh, and files outside LABELDIR are left as they are.
TEST_F(UsbLoaderPage, DisableWithoutMarkerCreatesTheLayoutAndLeavesTheTree) {
    ToUsb();
    drives.Write("media/STICK/unrelated", "x");
    fs::create_directories(Base() + "/LBL");
    drives.Write("media/STICK/LABELDIR/LBL/NEW.LBL", "x");
    frame->Btn_DisableAutoFileCopy->click();
    for (const char* folder : udisk::kLayoutFolders) EXPECT_TRUE(fs::is_directory(Base() + "/" + folder)) << folder;
    EXPECT_TRUE(Children(0).empty());   // not refreshed
    frame->Btn_Refresh->click();
    EXPECT_EQ(Children(0), Texts{"NEW"});
    EXPECT_TRUE(port.Writes().empty());
}

// Delete All also empties folders the tree does not show, such as FW and SER, and removes the
// marker, so the label turns back to Disable.
TEST_F(UsbLoaderPage, DeleteAllEmptiesEveryFolderWithTheMarker) {
    ToUsb();
    frame->Btn_EnableAutoFileCopy->click();
    for (const char* file : {"LBL/A.LBL", "FW/fw.bin", "SER/s.bin", "DBF/D.DBF"})
        drives.Write("media/STICK/LABELDIR/" + std::string(file), "x");
    frame->Btn_DelAll->click();
    for (const char* folder : udisk::kLayoutFolders) EXPECT_TRUE(udisk::ListUsbFolder(Base() + "/" + folder).empty()) << folder;
    EXPECT_EQ(Label(), "Disable");
    EXPECT_TRUE(port.Writes().empty());
}

// Delete with a root selected removes nothing, yet the tree is reread: D.DBF, written after the
// tree was first read, appears under root 6.
TEST_F(UsbLoaderPage, DeleteFileTakesOnlyAChildAndRefreshesAnyway) {
    udisk::CreateUsbFolderLayout(Base());
    drives.Write("media/STICK/LABELDIR/LBL/L1.LBL", "x");
    ToUsb();
    frame->TreeView1->setCurrentItem(frame->TreeRoot(0));   // a root: nothing to delete
    drives.Write("media/STICK/LABELDIR/DBF/D.DBF", "x");
    frame->Btn_Del->click();
    EXPECT_TRUE(fs::exists(Base() + "/LBL/L1.LBL"));
    EXPECT_EQ(Children(6), Texts{"D"});   // the view was read again
    Select(0, 0);
    frame->Btn_Del->click();
    EXPECT_FALSE(fs::exists(Base() + "/LBL/L1.LBL"));
    EXPECT_TRUE(Children(0).empty());
}

// Each entry becomes a file with a 512-byte header in its type's folder, except ANY, which goes to
// the printer as raw bytes; the last argument is the file's byte count, such as 66 for the bitmap.
TEST_F(UsbLoaderPage, DownloadWritesEachEntryAndSendsAnyToThePrinter) {
    ToUsb();
    frame->AddDownloadEntry("LBL", "L1", MakeFile("l1.lbl", "^L\r\nE\r\n"), "", 7);
    frame->AddDownloadEntry("CSV", "data", MakeFile("data.csv", "a;b\r\n"), ";", 5);
    frame->AddDownloadEntry("IMG", "LOGO", MakeFile("logo.bmp", OneBitBmp()), "", 66);
    frame->AddDownloadEntry("ANY", "RAW", MakeFile("raw.bin", "RAWDATA"), "", 7);
    frame->AddDownloadEntry("TXT", "NOTE", MakeFile("note.txt", "hello"), "", 5);
    frame->Btn_Download->click();

    // Only the first line of the label file is stored after the header; the E line is not.
    EXPECT_EQ(testsupport::TempDir::Read(Base() + "/LBL/L1.LBL").substr(512), "^L\r\n");
    const std::string dbf = testsupport::TempDir::Read(Base() + "/DBF/data.DBF");
    ASSERT_GT(dbf.size(), 516u);
    EXPECT_EQ(dbf.substr(512, 4), std::string("CSV\0", 4));
    // 8 black pixels: one inverted byte FF, its pad byte, then the end.
    EXPECT_EQ(testsupport::TempDir::Read(Base() + "/IMG/LOGO.IMG").substr(512),
              std::string("\x00\x00\x10\x00\x01\xFF\x00\x00\x00", 9));
    EXPECT_EQ(testsupport::TempDir::Read(Base() + "/TEXT/NOTE.TXT").substr(512), "hello");
    EXPECT_FALSE(fs::exists(Base() + "/LBL/RAW.LBL"));
    EXPECT_EQ(port.Written(), "RAWDATA");
    // After the download one message box is shown, the entry list is empty, and the tree shows the
    // new files.
    EXPECT_EQ(boxes.Texts(), Texts{"Download Complete!!"});
    EXPECT_TRUE(frame->DownloadTypes.empty());
    EXPECT_EQ(Children(0), Texts{"L1"});
    EXPECT_EQ(Children(6), Texts{"data"});
}

// A name made from a file's name is a printer text in the file's USB-disk header (code page)
// and a file name on the drive (as the file system names it); the tree shows the drive's name.
TEST_F(UsbLoaderPage, ANonAsciiNameIsInTheCodePageInTheHeaderAndInUtf8OnTheDrive) {
    // The printer code page for this test only, so the header text is written in CP1252.
    testsupport::GuiCodePageScope codePage("CP1252");
    // A stick whose label the code page cannot hold shows as its folder is named.
    stick = media + "\xD0\xA4\xD0\xBB\xD0\xB5\xD1\x88\xD0\xBA\xD0\xB0";   // Флешка
    fs::create_directories(stick);
    MountDrives({"\xD0\xA4\xD0\xBB\xD0\xB5\xD1\x88\xD0\xBA\xD0\xB0"});
    // The handler is called directly; each combo item is the drive's name, two spaces and the
    // mount path in parentheses.
    frame->Btn_DiskRefreshClick();
    ASSERT_EQ(frame->DriveCbo->count(), 1);
    EXPECT_EQ(frame->DriveCbo->itemText(0).toStdString(),
              "\xD0\xA4\xD0\xBB\xD0\xB5\xD1\x88\xD0\xBA\xD0\xB0  (" + stick + ")");
    ToUsb();
    // The command dialog takes this chosen file; the entry's name is the file name without its
    // extension.
    chosenFiles.push_back(MakeFile("B\xC3\xBCro.cmd", "^L\r\nE\r\n"));
    frame->BitBtn_CmdClick();
    frame->Btn_Download->click();
    const std::string file = Base() + "/LBL/B\xC3\xBCro.LBL";
    ASSERT_TRUE(fs::exists(file));
    // In the header the name is one byte per character in the code page, then a NUL and 0xFF fill,
    // while the file on the drive keeps the UTF-8 name.
    EXPECT_EQ(testsupport::TempDir::Read(file).substr(0, 6), std::string("B\xFCro\0\xFF", 6));
    EXPECT_EQ(Children(0), Texts{"B\xC3\xBCro"});

    Select(0, 0);
    frame->Btn_Del->click();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(Children(0).empty());
}

// A name with path parts makes the download throw UDiskError before anything lands outside the
// folder; the entry stays in the list and the buttons are enabled again.
TEST_F(UsbLoaderPage, DownloadEntryWithAPathNameStopsWithTheListKept) {
    ToUsb();
    frame->AddDownloadEntry("TXT", "../../outside", MakeFile("note.txt", "hello"), "", 5);
    EXPECT_THROW(frame->Btn_DownloadClick(), UDiskError);
    EXPECT_FALSE(fs::exists(stick + "/outside.TXT"));
    EXPECT_EQ(frame->DownloadTypes.size(), 1u);
    EXPECT_TRUE(frame->Btn_Del->isEnabled());   // the page is usable again
}

// Refresh lists both drives and keeps the first chosen but does not read a drive; choosing another
// drive reads its tree.
TEST_F(UsbLoaderPage, DriveListRefreshAndDriveChange) {
    fs::create_directories(media + "OTHER/LABELDIR/TEXT");
    drives.Write("media/OTHER/LABELDIR/TEXT/T.TXT", "x");
    ToUsb();
    MountDrives({"STICK", "OTHER"});
    frame->Btn_DiskRefresh->click();
    ASSERT_EQ(frame->DriveCbo->count(), 2);
    EXPECT_EQ(frame->DriveCbo->currentIndex(), 0);
    EXPECT_TRUE(Children(7).empty());   // the button does not read the drive

    frame->DriveCbo->setCurrentIndex(1);
    EXPECT_EQ(Children(7), Texts{"T"});
    // On the printer target the combo is disabled, but its index can still be set from code; such
    // changes must not read the drive into the tree.
    frame->RBtn_ByPrinter->click();   // the printer's empty directory
    frame->DriveCbo->setCurrentIndex(0);
    frame->DriveCbo->setCurrentIndex(1);   // disabled: the drive is not read
    EXPECT_TRUE(Children(7).empty());
}

// With no drive, the base path would be empty, so enabling the marker must throw instead of
// creating LABELDIR at the file system's root.
TEST_F(UsbLoaderPage, WithoutADriveTheTreeIsEmptyAndWritesAreRefused) {
    ToUsb();
    MountDrives({});
    frame->Btn_DiskRefresh->click();
    EXPECT_EQ(frame->DriveCbo->count(), 0);
    frame->Btn_Refresh->click();
    for (int root = 0; root < 9; ++root) EXPECT_TRUE(Children(root).empty());
    EXPECT_EQ(Label(), "Disable");
    EXPECT_THROW(frame->Btn_EnableAutoFileCopyClick(), UDiskError);
    EXPECT_FALSE(fs::exists("/LABELDIR"));
}

// A stick whose "FW" is a link to a folder of the user's files: the page reports the link on
// every refresh, and Delete All empties the real folders and leaves the user's files alone.
TEST_F(UsbLoaderPage, ALinkedLayoutFolderIsReportedAndNeverEmptied) {
    // A folder outside the drive stands for the user's own files; the layout's FW folder is
    // replaced by a link to it.
    testsupport::TempDir user;
    user.Write("notes.txt", "the user's notes");
    udisk::CreateUsbFolderLayout(Base());
    fs::remove(Base() + "/FW");
    fs::create_directory_symlink(user.Path(), Base() + "/FW");
    drives.Write("media/STICK/LABELDIR/LBL/L1.LBL", "label");

    ToUsb();
    // Reading the tree still lists LBL's file and reports the link in one error box.
    EXPECT_EQ(frame->TreeRoot(0)->childCount(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
    EXPECT_NE(boxes.boxes[0].text.find("\"" + Base() + "/FW\" on the USB flash drive is a symbolic link"), std::string::npos)
        << boxes.boxes[0].text;

    // Delete All reads the tree again, so the link is reported a second time; it empties LBL but
    // leaves the linked folder's file untouched.
    frame->Btn_DelAll->click();
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(frame->TreeRoot(0)->childCount(), 0);
    EXPECT_FALSE(fs::exists(Base() + "/LBL/L1.LBL"));
    EXPECT_EQ(testsupport::TempDir::Names(user.Path()), Texts{"notes.txt"});
    EXPECT_EQ(testsupport::TempDir::Read(user.File("notes.txt")), "the user's notes");
}
