// Settings files of the main window: the record through the configuration page's controls
// and a recipe file, refused recipes, and PortSetting.ini of the port dialog.
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "pages/config/TXeConfigFrame.h"
#include "platform/FileRead.h"
#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "shell/TMainForm.h"
#include "shell/TPortSettingForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/PortDialogFixture.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <memory>
#include <optional>

namespace {

using testsupport::BoxRecorder;
using testsupport::TempDir;

// A record in which every field mapped to a control differs from the page's start state and
// from the file defaults. The texts carry a byte above 127 (CP1252 e acute) and blanks.
stDataInfo SampleRecord() {
    stDataInfo d;
    stPntConf& c = d.PntConf;
    c.Darkness = {false, 15};
    c.Speed = {true, 7};
    c.Stripper = {false, 0};
    c.PerCut = {true, 3};
    c.PrintingMode = {false, 0};
    c.StopPos = {true, 20};
    c.AutoSensorMode = {false, 1};
    c.Codepage = {true, 2};
    c.LcdLang = {true, 1};
    c.Keyboard = {false, 4};
    c.Buzzer = {true, 0};
    c.SmartBack = {false, 1};
    c.TopOfForm = {true, 3};
    c.Simulation = {false, 5};
    c.RTC = {true, 1};
    c.LcdPwd = {true, 1, "4321"};

    stPntIO& io = d.PntIO;
    io.Baudrate = 4;
    io.Parity = 2;
    io.DataBits = 1;
    io.StopBits = 1;
    io.Net = {"Caf\xE9 line 3", 9200, false, "10.1.2.3", "255.255.0.0", "10.1.0.1"};
    io.WiFi.ModuleActive = 1;
    io.WiFi.CountryCode = 1;
    io.WiFi.SSID = "Shop floor";
    io.WiFi.Security = 2;
    io.WiFi.Authentication = 1;
    io.WiFi.DefaultKey = 3;
    io.WiFi.WepKey[0] = {1, 0, "0A1B2C3D4E"};
    io.WiFi.WepKey[1] = {2, 1, "abcdefghijklm"};
    io.WiFi.WepKey[2] = {0, 1, ""};
    io.WiFi.WepKey[3] = {1, 0, "12345ABCDE"};
    io.WiFi.PSK_Encryption = 1;
    io.WiFi.PSK = "two words";
    io.BT = {1, 1, 1, "1234"};
    io.PortActive_LPT = 0;
    io.PortActive_COM = 1;
    io.PortActive_Ethernet = 0;
    io.PortActive_USB = 1;
    io.PortActive_Bluetooth = 0;
    return d;
}

// What the dialog was asked and what it answers.
struct DialogScript {
    // The hook returns accept, so false plays a user who cancels. The other fields record the last
    // dialog the hook saw. The default of asksBeforeOverwrite is true, so a false value can only
    // come from a dialog set with DontConfirmOverwrite.
    bool accept = true;
    std::string answer;
    int runs = 0;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool asksBeforeOverwrite = true;
};

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // DataInfo is global and every test writes it, so it is saved here and restored in
        // TearDown.
        saved_ = DataInfo;
        // Pointing the program file into the temporary folder is what places PortSetting.ini in
        // dir_, which is where the port-setting tests below look for it.
        platform::SetProgramFilePath(dir_.File("MorvinConfig"));
        // The hook stands in for running the dialog. It counts the run, records the filters,
        // accept mode and overwrite question the code set up, hands back the scripted path and
        // returns the scripted accept.
        SetFileDialogHook([this](QFileDialog& dialog, std::string& path) {
            ++script_.runs;
            script_.filters = dialog.nameFilters();
            script_.mode = dialog.acceptMode();
            script_.asksBeforeOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            path = script_.answer;
            return script_.accept;
        });
        form_ = std::make_unique<TMainForm>(TTool::Config);
    }
    void TearDown() override {
        // The form is destroyed first, while the hook and the program path it was built with are
        // still set.
        form_.reset();
        SetFileDialogHook({});
        platform::SetProgramFilePath("");
        DataInfo = saved_;
    }

    // The record as the controls show it, read into a copy of `base`.
    stDataInfo Shown(stDataInfo base = {}) {
        // ControlsToDataInfo writes only the fields that have a control, so every other field
        // keeps the value from base.
        DataInfo = base;
        form_->ControlsToDataInfo();
        return DataInfo;
    }
    void Show(const stDataInfo& record) {
        DataInfo = record;
        form_->DataInfoToControls();
    }

    // Collects every message box, so tests can require none or exactly one with a given kind and
    // text.
    BoxRecorder boxes_;
    testsupport::SysfsFixture fixture_;   // no USB printers, no serial ports
    TempDir dir_;
    DialogScript script_;
    std::unique_ptr<TMainForm> form_;
    stDataInfo saved_;
};

TEST_F(SettingsFiles, RecordSurvivesTheControlsAndARecipe) {
    const stDataInfo sample = SampleRecord();
    // The record goes into the controls and must come back unchanged. The recipe then has to carry
    // it through a save and an open.
    Show(sample);
    // Model, resolution and language index are no control's: reading the controls keeps them.
    stDataInfo base;
    base.PntConf.PrinterModel = "VR-310";
    base.PntConf.Resolution = "203";
    base.LanguageIdx = 2;
    stDataInfo expected = sample;
    expected.PntConf.PrinterModel = "VR-310";
    expected.PntConf.Resolution = "203";
    expected.LanguageIdx = 2;
    // ASSERT stops the test here, because the recipe steps mean nothing if the controls already
    // lose a field.
    ASSERT_EQ(Shown(base), expected);

    // Save the page to a recipe, show something else, open the recipe again.
    script_.answer = dir_.File("line3");
    // The chosen name "line3" has no extension, so the save writes line3.rcp.
    form_->mi_SaveClick();
    EXPECT_EQ(script_.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(script_.filters, QStringList{"rcp (*.rcp)"});
    ASSERT_TRUE(std::filesystem::exists(dir_.File("line3.rcp")));

    // Empty controls and an empty DataInfo ensure the values seen after the open can only have
    // come from the recipe file.
    Show(stDataInfo{});
    DataInfo = stDataInfo{};
    script_.answer = dir_.File("line3.rcp");
    form_->mi_OpenClick();
    EXPECT_EQ(script_.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(script_.filters, QStringList{"rcp (*.rcp)"});
    EXPECT_TRUE(boxes_.boxes.empty());
    // The open fills DataInfo and also pushes it to the controls, as the second check shows.
    EXPECT_EQ(DataInfo, expected);
    EXPECT_EQ(Shown(base), expected);
}

TEST_F(SettingsFiles, PerCutIsShownAfterTheStripperSoItsRuleWins) {
    stDataInfo record = SampleRecord();
    // The record sets the stripper combo to index 1. With PerCut also on, the combo shows index 0
    // while PerCut keeps 3.
    record.PntConf.Stripper = {true, 1};
    record.PntConf.PerCut = {true, 3};
    Show(record);
    EXPECT_EQ(form_->ConfigFrame->Cbo_Stripper->currentIndex(), 0);
    EXPECT_EQ(form_->ConfigFrame->SpinEd_PerCut->value(), 3);
}

TEST_F(SettingsFiles, RadioPairsFollowTheRecordBothWays) {
    auto* page = form_->ConfigFrame;
    auto radio = [&](const char* name) { return page->findChild<QRadioButton*>(name); };
    for (bool dhcp : {false, true}) {
        // An RTC of 7 checks RBtn_RtcByUser like 1 does, and reading the controls back yields 1.
        // Only 0 selects RBtn_RtcByPC.
        for (int rtc : {0, 1, 7}) {
            SCOPED_TRACE(testing::Message() << "dhcp " << dhcp << " rtc " << rtc);
            stDataInfo record = SampleRecord();
            record.PntIO.Net.DHCP_On = dhcp;
            record.PntConf.RTC.Value = rtc;
            Show(record);
            ASSERT_NE(radio("RBtn_DHCP"), nullptr);
            EXPECT_EQ(radio("RBtn_DHCP")->isChecked(), dhcp);
            EXPECT_EQ(radio("RBtn_StaticIP")->isChecked(), !dhcp);
            EXPECT_EQ(radio("RBtn_RtcByUser")->isChecked(), rtc != 0);
            EXPECT_EQ(radio("RBtn_RtcByPC")->isChecked(), rtc == 0);
            stDataInfo shown = Shown();
            EXPECT_EQ(shown.PntIO.Net.DHCP_On, dhcp);
            EXPECT_EQ(shown.PntConf.RTC.Value, rtc != 0 ? 1 : 0);
        }
    }
}

TEST_F(SettingsFiles, SavedNameGetsTheRecipeExtensionUnlessItHasOne) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    // ".RCP" and ".Rcp" are kept, so the extension test ignores letter case. "longer.rcpx" still
    // gets ".rcp" appended, and so does a bare name "rcp" that has no dot.
    const Case cases[] = {
        {"abc", "abc.rcp"},
        {"upper.RCP", "upper.RCP"},
        {"mixed.Rcp", "mixed.Rcp"},
        {"longer.rcpx", "longer.rcpx.rcp"},
        {"rcp", "rcp.rcp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        script_.answer = dir_.File(c.chosen);
        form_->mi_SaveClick();
        EXPECT_TRUE(std::filesystem::exists(dir_.File(c.written)));
        // When the extension was added, no file with the bare chosen name may be left behind.
        if (std::string(c.chosen) != c.written) EXPECT_FALSE(std::filesystem::exists(dir_.File(c.chosen)));
    }
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(SettingsFiles, ExistingRecipeIsReplacedWithoutAQuestion) {
    // The existing file holds a section the record does not have. If that section is gone after
    // the save, the file was rewritten rather than merged.
    const std::string path = dir_.Write("old.rcp", "[Main]\r\nAPName=Tabrino\r\n[Extra]\r\nKey=1\r\n");
    Show(SampleRecord());
    script_.answer = path;
    form_->mi_SaveClick();
    EXPECT_FALSE(script_.asksBeforeOverwrite);
    EXPECT_TRUE(boxes_.boxes.empty());
    IniFile ini(path);
    EXPECT_FALSE(ini.SectionExists("Extra"));
    EXPECT_EQ(ini.ReadString("PrinterIO", "SSID", ""), "Shop floor");
}

TEST_F(SettingsFiles, RecipeThatCannotBeWrittenRaisesTheWriteError) {
    // The folder does not exist. The save throws IniFileError and does not create the folder on
    // its way.
    script_.answer = dir_.File("no-such-folder/line3");
    EXPECT_THROW(form_->mi_SaveClick(), IniFileError);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("no-such-folder")));

    // From the menu the error ends the handler in the application's error box.
    QMetaObject::invokeMethod(form_.get(), "mi_SaveClick", Qt::QueuedConnection);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !boxes_.boxes.empty(); }));
    EXPECT_EQ(boxes_.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(boxes_.boxes[0].text, "Unable to write to " + script_.answer + ".rcp: create: No such file or directory.");
}

TEST_F(SettingsFiles, CancelledDialogsChangeNothing) {
    Show(SampleRecord());
    // Both dialogs are cancelled. The save leaves DataInfo empty, which shows it returns before
    // the controls are read.
    script_.accept = false;
    script_.answer = dir_.File("never.rcp");
    DataInfo = stDataInfo{};
    form_->mi_SaveClick();
    form_->mi_OpenClick();
    EXPECT_EQ(script_.runs, 2);
    EXPECT_EQ(DataInfo, stDataInfo{});   // not even read from the controls
    EXPECT_FALSE(std::filesystem::exists(dir_.File("never.rcp")));
    EXPECT_EQ(Shown(), SampleRecord());
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(SettingsFiles, ForeignRecipeIsRefusedAndChangesNothing) {
    // "tabrino" is refused where "Tabrino" loads, so the name check is case-sensitive. A recipe
    // without the name and a path with no file give the same plain box.
    const std::pair<const char*, std::optional<std::string>> recipes[] = {
        {"letter case of the name", "[Main]\r\nAPName=tabrino\r\n[PrinterIO]\r\nSSID=other\r\n"},
        {"no name", "[PrinterIO]\r\nSSID=other\r\n"},
        {"missing file", std::nullopt},
    };
    for (const auto& [what, text] : recipes) {
        SCOPED_TRACE(what);
        Show(SampleRecord());
        script_.answer = text ? dir_.Write("foreign.rcp", *text) : dir_.File("absent.rcp");
        // Each case clears the boxes, so exactly one box per failed open is required.
        boxes_.boxes.clear();
        form_->mi_OpenClick();
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_EQ(boxes_.boxes[0].kind, TBoxKind::Plain);
        EXPECT_EQ(boxes_.boxes[0].text, "Load Recipe Fail. Data Format of Recipe Is Wrong.");
        EXPECT_EQ(DataInfo, SampleRecord());
        EXPECT_EQ(Shown(), SampleRecord());
    }
}

// A recipe that is a FIFO or far larger than a settings file is not read: the box says why,
// naming the file (and the limit), and the record stays.
TEST_F(SettingsFiles, RecipeThatIsNoFileOrTooLargeIsRefusedWithTheReason) {
    const std::string fifo = dir_.File("fifo.rcp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir_.Write("big.rcp", "[Main]\r\nAPName=Tabrino\r\n[PrinterIO]\r\nSSID=other\r\n");
    // The file is one byte over the limit. Its leading text alone is a valid recipe, so its size
    // is the only reason left for refusing it.
    std::filesystem::resize_file(big, platform::FileKindLimit(platform::FileKind::Settings) + 1);
    const std::pair<std::string, std::string> recipes[] = {
        {fifo, "\"" + fifo + "\" is not a regular file."},
        {big, "\"" + big + "\" is larger than 16 MiB, the most a settings file may hold."},
    };
    for (const auto& [path, message] : recipes) {
        SCOPED_TRACE(path);
        Show(SampleRecord());
        script_.answer = path;
        boxes_.boxes.clear();
        form_->mi_OpenClick();
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_EQ(boxes_.boxes[0].text, message);
        EXPECT_EQ(DataInfo, SampleRecord());
    }
}

// Saving a recipe over a device node (made in the test folder) or a FIFO raises the write
// error and leaves the node as it was: no file takes its place.
TEST_F(SettingsFiles, RecipeSaveNeverReplacesANodeOrFifo) {
    const std::string node = dir_.File("node.rcp"), fifo = dir_.File("fifo.rcp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Making a character device may be refused to an unprivileged user. In that case the node case
    // is skipped and only the FIFO is tried.
    const bool haveNode = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (const std::string& path : {node, fifo}) {
        if (path == node && !haveNode) continue;
        SCOPED_TRACE(path);
        script_.answer = path;
        EXPECT_THROW(form_->mi_SaveClick(), IniFileError);
        struct stat st {};
        // lstat examines the path itself without following a link, and the node must still not be
        // a regular file after the failed save.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

// The two fields of the port dialog that PortSetting.ini keeps, with their design values.
struct PortFields {
    // The object names match the port dialog's fields. The start texts are the design values that
    // the no-file case expects back.
    PortFields() {
        ip = new QLineEdit("192.168.102.101", &dialog);
        ip->setObjectName("Ed_IP");
        port = new QSpinBox(&dialog);
        port->setObjectName("SpinEd_NetPort");
        // A QSpinBox defaults to the range 0 to 99, which would clamp 9100 and every port below.
        // The range is widened first for that reason.
        port->setRange(0, 65535);
        port->setValue(9100);
    }
    QDialog dialog;
    QLineEdit* ip;
    QSpinBox* port;
};

TEST_F(SettingsFiles, PortSettingLoadsWithDefaultsOnlyFromAFileThatExists) {
    struct Case {
        const char* what;
        std::optional<std::string> file;
        const char* ip;
        int port;
    };
    const Case cases[] = {
        {"no file: design values", std::nullopt, "192.168.102.101", 9100},
        {"both keys", "[Port Setting]\r\nNetwork IP= 10.0.0.9 \r\nNetwork Port=6101\r\n", "10.0.0.9", 6101},
        {"keys of any case", "[port setting]\nnetwork ip=10.0.0.8\nNETWORK PORT=515\n", "10.0.0.8", 515},
        {"file without the keys", "[Other]\r\nA=1\r\n", "192.168.102.122", 9100},
        {"port not a number", "[Port Setting]\r\nNetwork IP=10.0.0.7\r\nNetwork Port=91x\r\n", "10.0.0.7", 9100},
    };
    const std::string path = dir_.File("PortSetting.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before each case, so the no-file case and each written file start
        // from the same state. The last check shows a load never creates the file.
        std::filesystem::remove(path);
        if (c.file) dir_.Write("PortSetting.ini", *c.file);
        PortFields fields;
        form_->LoadPortSetting(&fields.dialog);
        EXPECT_EQ(fields.ip->text().toStdString(), c.ip);
        EXPECT_EQ(fields.port->value(), c.port);
        EXPECT_EQ(std::filesystem::exists(path), c.file.has_value());
    }
}

TEST_F(SettingsFiles, PortSettingSaveCreatesOrUpdatesTheFile) {
    const std::string path = dir_.File("PortSetting.ini");
    PortFields fields;
    fields.ip->setText("127.0.0.5");
    fields.port->setValue(9101);
    form_->SavePortSetting(&fields.dialog);
    EXPECT_EQ(TempDir::Read(path), "[Port Setting]\r\nNetwork IP=127.0.0.5\r\nNetwork Port=9101\r\n");

    // A second save replaces the values and keeps what else the file holds.
    dir_.Write("PortSetting.ini", "[Port Setting]\r\nNetwork IP=1.2.3.4\r\nNote=kept\r\nNetwork Port=1\r\n");
    fields.ip->setText("127.0.0.6");
    form_->SavePortSetting(&fields.dialog);
    EXPECT_EQ(TempDir::Read(path), "[Port Setting]\r\nNetwork IP=127.0.0.6\r\nNote=kept\r\nNetwork Port=9101\r\n");

    PortFields reloaded;
    form_->LoadPortSetting(&reloaded.dialog);
    EXPECT_EQ(reloaded.ip->text().toStdString(), "127.0.0.6");
    EXPECT_EQ(reloaded.port->value(), 9101);
}

TEST_F(SettingsFiles, PortMenuWithoutPortSettingShowsDesignValuesAndOkCreatesTheFile) {
    testsupport::TestClock clock;
    const std::string path = dir_.File("PortSetting.ini");
    // Cancel runs first, while no file exists, so both runs start without one and only OK creates
    // it.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::string ip;
        int netPort = 0;
        testsupport::RunPortMenu(*form_, [&](TPortSettingForm& d) {
            ip = d.Ed_IP->text().toStdString();
            netPort = d.SpinEd_NetPort->value();
            (ok ? d.Btn_OK : d.Btn_Cancel)->click();
        });
        EXPECT_EQ(ip, "192.168.102.101");
        EXPECT_EQ(netPort, 9100);
        EXPECT_EQ(std::filesystem::exists(path), ok);
    }
    EXPECT_EQ(TempDir::Read(path), "[Port Setting]\r\nNetwork IP=192.168.102.101\r\nNetwork Port=9100\r\n");
}

TEST(FileDialogs, FilterOfTheClassLibraryBecomesNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // A description that already shows its patterns in parentheses is kept as it is. One without
    // them, like "Bitmap", gets its patterns appended, with ';' turned into blanks.
    const Case cases[] = {
        {"rcp (*.rcp)|*.rcp", {"rcp (*.rcp)"}},
        {"Cmd (*.cmd)|*.cmd", {"Cmd (*.cmd)"}},
        {"Bitmap|*.bmp;*.BMP|All files (*.*)|*.*", {"Bitmap (*.bmp *.BMP)", "All files (*.*)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        QFileDialog dialog;
        SetDialogFilter(dialog, c.filter);
        EXPECT_EQ(dialog.nameFilters(), c.expected);
    }
}

TEST(FileDialogs, AcceptedDialogGivesThePathInFileSystemBytes) {
    TempDir dir;
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QString::fromStdString(dir.Path().string()));
    for (bool accept : {false, true}) {
        // The timer fires inside RunFileDialog's modal run. It sets a UTF-8 name there and then
        // ends the dialog.
        QTimer::singleShot(0, [&] {
            SetDialogFileName(dialog, "Caf\xC3\xA9.rcp");
            QDialog& base = dialog;   // accept() as the dialog's own OK runs it
            accept ? base.accept() : base.reject();
        });
        // A rejected dialog resets the chosen path from "stale" to empty, and an accepted one
        // gives the full path in the folder.
        std::string chosen = "stale";
        EXPECT_EQ(RunFileDialog(dialog, chosen), accept);
        EXPECT_EQ(chosen, accept ? dir.File("Caf\xC3\xA9.rcp") : "");
    }
}

TEST_F(SettingsFiles, FileMenuItemsRunTheHandlers) {
    // With both dialogs cancelled nothing is written. A run count of 2 shows that each action's
    // trigger reached its handler.
    script_.accept = false;
    form_->mi_Open->trigger();
    form_->mi_Save->trigger();
    EXPECT_EQ(script_.runs, 2);
}

}  // namespace
