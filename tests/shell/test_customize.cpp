// The custom command buttons: Customize.ini into the diagnostics page, the Customize dialog's
// count rules, and the dialog's OK and Cancel through MorvinDoctor's Customize menu.
#include "pages/doctor/TXeDoctorFrame.h"
#include "platform/ProgramFile.h"
#include "printer/ConversionError.h"
#include "printer/IniFile.h"
#include "shell/CustomButtons.h"
#include "gui/GuiText.h"
#include "shell/TCustomizeForm.h"
#include "shell/TMainForm.h"
#include "shell/cLanguage.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using testsupport::TempDir;

// ---- The file ----

TEST(CustomizeFile, MissingFileReadsAsDefaults) {
    // Nothing is written, so the IniFile reads a path with no file behind it.
    TempDir dir;
    IniFile ini(dir.File("Customize.ini"));
    const TCustomButtons buttons = ReadCustomButtons(ini);
    EXPECT_EQ(buttons.BtnNo, 0);
    for (int k = 0; k < kCustomButtonCount; ++k) {
        EXPECT_EQ(buttons.Text[k], "");
        EXPECT_EQ(buttons.Command[k], "");
    }
}

// Line breaks are stored as the marker m(>o<)m and quotes are doubled. Reading turns each marker
// back into CR LF and undoes the doubling.
TEST(CustomizeFile, CommandsRoundTripThroughTheFileWithTheirLineBreaks) {
    const struct {
        const char* command;    // as typed (CR LF between lines)
        const char* stored;     // the line in the file
        const char* readBack;   // what the next load gives the button
    } cases[] = {
        {"~S,CHECK\r\n~S,CANCEL", "Command=~S,CHECKm(>o<)m~S,CANCEL", "~S,CHECK\r\n~S,CANCEL"},
        {"^XSET,A\r\n\r\n^XSET,B\r\n", "Command=^XSET,Am(>o<)mm(>o<)m^XSET,Bm(>o<)m", "^XSET,A\r\n\r\n^XSET,B\r\n"},
        {"", "Command=", ""},
        {"\"quoted\"", "Command=\"\"quoted\"\"", "\"quoted\""},
        // The marker typed as text cannot be told from a stored line break.
        {"say m(>o<)m", "Command=say m(>o<)m", "say \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TempDir dir;
        const std::string path = dir.File("Customize.ini");
        {
            // With buffered writes nothing reaches the disk before UpdateFile. The scope ends the
            // IniFile before the file is read.
            IniFile ini(path, IniFile::Content::Load, IniFile::Writes::Buffered);
            TCustomButtons buttons;
            // Index 1 is written as section [Button_2]: arrays are zero-based and section numbers
            // start at 1.
            buttons.BtnNo = 2;
            buttons.Text[1] = "Two";
            buttons.Command[1] = c.command;
            WriteCustomButtons(ini, buttons);
            ini.UpdateFile();
        }
        const std::string bytes = TempDir::Read(path);
        // Each key is on its own line, ended by CR LF, directly after the section header.
        EXPECT_NE(bytes.find("[Button_2]\r\nText=Two\r\n" + std::string(c.stored) + "\r\n"), std::string::npos) << bytes;
        const TCustomButtons back = ReadCustomButtons(IniFile(path));
        EXPECT_EQ(back.BtnNo, 2);
        EXPECT_EQ(back.Text[1], "Two");
        EXPECT_EQ(back.Command[1], c.readBack);
    }
}

// A negative count read as unsigned is larger than 14, so every button shows. For example, -1 and
// -100 both show button 14, as 20 does.
TEST(CustomizeFile, ButtonShownUpToTheCountTakenAsUnsigned) {
    const struct { int btnNo; int lastShown; } cases[] = {{0, 0}, {3, 3}, {14, 14}, {20, 14}, {-1, 14}, {-100, 14}};
    for (const auto& c : cases) {
        for (int j = 1; j <= kCustomButtonCount; ++j)
            EXPECT_EQ(CustomButtonShown(j, c.btnNo), j <= c.lastShown) << "BtnNo " << c.btnNo << " button " << j;
    }
}

// ---- The dialog on its own ----

TEST(CustomizeDialog, IsNumberAcceptsWhatConvertsToAFloat) {
    // Surrounding spaces are accepted, while an incomplete exponent ("1e") or a lone sign or point
    // is not.
    const struct { const char* text; bool number; } cases[] = {
        {"3", true},   {"-1", true},  {"+20", true}, {"2.5", true}, {".5", true}, {"1e3", true},
        {" 7 ", true}, {"", false},   {"abc", false}, {"3x", false}, {"$10", false}, {"1e", false},
        {"-", false},  {".", false},  {"1.2.3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TCustomizeForm::IsNumber(c.text), c.number) << '"' << c.text << '"';
}

// Counts how many of the tabs numbered 1 to kCustomButtonCount the dialog shows.
int ShownTabs(const TCustomizeForm& dialog) {
    int shown = 0;
    for (int k = 1; k <= kCustomButtonCount; ++k) shown += dialog.IsTabShown(k) ? 1 : 0;
    return shown;
}

// Each case first applies 5, so a lower result also proves that tabs get hidden again. 20 clamps
// to 14, and -1, text and empty clamp to 0.
TEST(CustomizeDialog, ApplyingTheCountClampsItAndShowsThatManyTabs) {
    const struct { const char* typed; const char* after; int tabs; } cases[] = {
        {"3", "3", 3}, {"20", "14", 14}, {"-1", "0", 0}, {"abc", "0", 0}, {"", "0", 0}, {"14", "14", 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TCustomizeForm dialog(nullptr);
        dialog.Ed_BtnNo->setText("5");
        dialog.Btn_BtnNoOKClick();
        dialog.Ed_BtnNo->setText(c.typed);
        dialog.Btn_BtnNoOKClick();
        EXPECT_EQ(FromQ(dialog.Ed_BtnNo->text()), c.after);
        EXPECT_EQ(ShownTabs(dialog), c.tabs);
        // The first tabs are the ones shown.
        for (int k = 1; k <= c.tabs; ++k) EXPECT_TRUE(dialog.IsTabShown(k));
    }
}

// "2.5" counts as a number for IsNumber but is not whole. Applying it throws ConversionError
// before the tabs or the field change.
TEST(CustomizeDialog, ACountThatIsNotWholeRaisesAndLeavesTheTabs) {
    TCustomizeForm dialog(nullptr);
    dialog.Ed_BtnNo->setText("4");
    dialog.Btn_BtnNoOKClick();
    dialog.Ed_BtnNo->setText("2.5");
    EXPECT_THROW(dialog.Btn_BtnNoOKClick(), ConversionError);
    EXPECT_EQ(ShownTabs(dialog), 4);
    EXPECT_EQ(FromQ(dialog.Ed_BtnNo->text()), "2.5");
}

TEST(CustomizeDialog, EnterInTheCountAppliesItAndDoesNotCloseTheDialog) {
    TCustomizeForm dialog(nullptr);
    dialog.show();
    EXPECT_EQ(ShownTabs(dialog), 0);   // shown with "0"
    bool closed = false;
    QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
    dialog.Ed_BtnNo->setFocus();

    dialog.Ed_BtnNo->setText("20");
    // A key release other than Enter leaves the typed count unapplied.
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(dialog.Ed_BtnNo, &other);
    EXPECT_EQ(ShownTabs(dialog), 0);
    EXPECT_EQ(FromQ(dialog.Ed_BtnNo->text()), "20");

    // The press and release of Return together apply the count, clamping 20 to 14. The dialog
    // stays open and emits no finished.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent enter(type, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(dialog.Ed_BtnNo, &enter);
    }
    EXPECT_EQ(ShownTabs(dialog), 14);
    EXPECT_EQ(FromQ(dialog.Ed_BtnNo->text()), "14");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(dialog.isVisible());
}

// Memo[6] belongs to button 7: the widget arrays are zero-based and button numbers one-based.
TEST(CustomizeDialog, MemoLinesAreCommandsWithCrLf) {
    TCustomizeForm dialog(nullptr);
    dialog.SetButtonCommand(7, "~S,CHECK\r\n~S,CANCEL");
    EXPECT_EQ(dialog.Memo[6]->blockCount(), 2);
    EXPECT_EQ(dialog.ButtonCommand(7), "~S,CHECK\r\n~S,CANCEL");
    // Lines split by LF in the editor come back joined by CR LF.
    dialog.Memo[6]->setPlainText("A\nB\nC");
    EXPECT_EQ(dialog.ButtonCommand(7), "A\r\nB\r\nC");
    // 8-bit text goes through the configured code page both ways.
    dialog.SetButtonText(1, "Pr\xFC" "fen");
    EXPECT_EQ(dialog.ButtonText(1), "Pr\xFC" "fen");
}

// ---- In MorvinDoctor's window ----

class CustomizeWindow : public ::testing::Test {
protected:
    // With the program file in the temporary directory, the form reads and writes the
    // Customize.ini that IniPath names.
    void SetUp() override {
        platform::SetProgramFilePath(dir.File("MorvinDoctor"));
        // LanguageList is global and one test replaces it, so it is saved here and restored in
        // TearDown.
        savedLanguages = LanguageList;
        form = std::make_unique<TMainForm>(TTool::Doctor);
        page = form->DoctorFrame;
    }
    void TearDown() override {
        form.reset();
        LanguageList = savedLanguages;
        platform::SetProgramFilePath("");
    }

    std::string IniPath() const { return dir.File("Customize.ini"); }
    void WriteIni(const std::string& text) { dir.Write("Customize.ini", text); }

    // `act` works the dialog once it shows and closes it.
    void OnDialog(const std::function<void(TCustomizeForm&)>& act) {
        acted = false;
        poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, [this, act] {
            auto* dialog = form->findChild<TCustomizeForm*>();
            // Waits until the dialog exists and is visible. `acted` keeps `act` from running a
            // second time.
            if (acted || !dialog || !dialog->isVisible()) return;
            acted = true;
            act(*dialog);
        });
        poll->start(5);
    }
    // Runs the Customize menu with `act` working the dialog.
    void RunCustomize(const std::function<void(TCustomizeForm&)>& act) {
        OnDialog(act);
        form->mi_CustomizeClick();
        EXPECT_TRUE(acted);
        // After closing, no TCustomizeForm is left among the form's children.
        EXPECT_EQ(form->findChild<TCustomizeForm*>(), nullptr) << "the dialog is freed";
    }

    // The button numbers are one-based.
    std::string Caption(int number) const { return FromQ(page->Btn_Customize[number - 1]->text()); }
    bool Shown(int number) const { return !page->Btn_Customize[number - 1]->isHidden(); }

    testsupport::SysfsFixture sysfs;   // no USB printers to connect at start
    TempDir dir;
    testsupport::BoxRecorder boxes;
    std::vector<LanguageInfo> savedLanguages;
    std::unique_ptr<TMainForm> form;
    TXeDoctorFrame* page = nullptr;
    std::unique_ptr<QTimer> poll;
    bool acted = false;
};

// Five buttons described, three of them counted.
const std::string kButtonSections =
    "[Button_1]\r\nText=Check\r\nCommand=~S,CHECKm(>o<)m~S,CANCEL\r\n"
    "[Button_2]\r\nText=Two\r\nCommand=~B\r\n"
    "[Button_3]\r\nText=Three\r\nCommand=~S,STATUS\r\n"
    "[Button_4]\r\nText=Four\r\nCommand=~S,FOUR\r\n"
    "[Button_5]\r\nText=Five\r\nCommand=~S,FIVEm(>o<)m\r\n";
// BtnNo counts three of the five described buttons.
const std::string kFiveButtons = "[Main]\r\nBtnNo=3\r\n" + kButtonSections;

// Buttons 4 and 5 get their captions and commands but stay hidden. CustomCommands always holds 14
// entries, empty where nothing is described.
TEST_F(CustomizeWindow, LoadShowsTheCountedButtonsAndKeepsTheOthersReady) {
    WriteIni(kFiveButtons);
    form->LoadCustomButtons(false);
    EXPECT_TRUE(page->IsCustomizeTabVisible());
    ASSERT_EQ(page->CustomCommands.size(), 14u);
    for (int j = 1; j <= 14; ++j) EXPECT_EQ(Shown(j), j <= 3) << j;
    EXPECT_EQ(Caption(1), "Check");
    EXPECT_EQ(Caption(4), "Four");
    EXPECT_EQ(Caption(5), "Five");
    EXPECT_EQ(Caption(6), "");
    EXPECT_EQ(page->CustomCommands[0], "~S,CHECK\r\n~S,CANCEL");
    // A trailing marker reads back as a trailing CR LF.
    EXPECT_EQ(page->CustomCommands[4], "~S,FIVE\r\n");
    EXPECT_EQ(page->CustomCommands[13], "");
}

// The old form is freed before the new one is built, and building a Doctor form loads the buttons
// with no further call.
TEST_F(CustomizeWindow, MorvinDoctorLoadsTheButtonsAtStart) {
    WriteIni(kFiveButtons);
    form.reset();
    form = std::make_unique<TMainForm>(TTool::Doctor);
    page = form->DoctorFrame;
    EXPECT_TRUE(page->IsCustomizeTabVisible());
    EXPECT_TRUE(Shown(3));
    EXPECT_FALSE(Shown(4));
    EXPECT_EQ(Caption(2), "Two");
    EXPECT_EQ(page->CustomCommands[1], "~B");
}

TEST_F(CustomizeWindow, CountsOutsideTheRangeShowEveryButton) {
    // Each of these counts keeps the tab visible and shows all 14 buttons.
    for (const char* count : {"-1", "20", "0x10"}) {
        SCOPED_TRACE(count);
        WriteIni(std::string("[Main]\r\nBtnNo=") + count + "\r\n");
        form->LoadCustomButtons(false);
        EXPECT_TRUE(page->IsCustomizeTabVisible());
        for (int j = 1; j <= 14; ++j) EXPECT_TRUE(Shown(j)) << j;
    }
}

// The first load sets captions and visibility. Then a zero count, a count that is not a number,
// and a missing file each hide the tab and empty every command.
TEST_F(CustomizeWindow, NoCountHidesTheTabAndGivesEmptyCommandsButKeepsTheButtons) {
    WriteIni(kFiveButtons);
    form->LoadCustomButtons(false);
    for (const std::string text : {std::string("[Main]\r\nBtnNo=0\r\n") + kButtonSections,
                                   std::string("[Main]\r\nBtnNo=many\r\n"), std::string()}) {
        // The empty text stands for a missing file.
        if (text.empty()) std::remove(IniPath().c_str()); else WriteIni(text);
        form->LoadCustomButtons(false);
        EXPECT_FALSE(page->IsCustomizeTabVisible());
        EXPECT_EQ(page->CustomCommands, std::vector<std::string>(14));
        // Captions and visibility stay as the last count-bearing load left them.
        EXPECT_EQ(Caption(1), "Check");
        EXPECT_TRUE(Shown(3));
        EXPECT_FALSE(Shown(4));
    }
}

TEST_F(CustomizeWindow, DialogStartsWithTheFileAndOkWritesEveryButton) {
    WriteIni(kFiveButtons);
    // The dialog takes its title from the menu item's text.
    form->mi_Customize->setText("Eigene Befehle");
    RunCustomize([](TCustomizeForm& dialog) {
        EXPECT_EQ(FromQ(dialog.windowTitle()), "Eigene Befehle");
        EXPECT_EQ(FromQ(dialog.Ed_BtnNo->text()), "3");
        EXPECT_EQ(ShownTabs(dialog), 3);
        EXPECT_EQ(dialog.ButtonText(5), "Five");
        EXPECT_EQ(dialog.ButtonCommand(1), "~S,CHECK\r\n~S,CANCEL");
        EXPECT_EQ(FromQ(dialog.Btn_OK->text()), "OK");   // no language checked: design texts
        EXPECT_EQ(FromQ(dialog.Lbl_Cmd[3]->text()), "Command");

        // The count is written as typed, 20, because OK stores the field without clamping it.
        dialog.Ed_BtnNo->setText("20");   // stored as typed, without applying it
        dialog.Edit[1]->setText("Status");
        dialog.Memo[1]->setPlainText("~S,CHECK\n~S,CANCEL");
        // Memo[4] is button 5, so its command is written empty.
        dialog.Memo[4]->clear();
        dialog.Btn_OK->click();
    });
    const std::string bytes = TempDir::Read(IniPath());
    EXPECT_NE(bytes.find("[Main]\r\nBtnNo=20\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("[Button_2]\r\nText=Status\r\nCommand=~S,CHECKm(>o<)m~S,CANCEL\r\n"), std::string::npos);
    // OK writes all 14 sections, including the empty ones.
    EXPECT_NE(bytes.find("[Button_14]\r\nText=\r\nCommand=\r\n"), std::string::npos);

    // The page was loaded again from what OK wrote.
    EXPECT_EQ(Caption(2), "Status");
    EXPECT_EQ(page->CustomCommands[1], "~S,CHECK\r\n~S,CANCEL");
    EXPECT_EQ(page->CustomCommands[4], "");
    // The reload reads BtnNo=20, which shows every button.
    for (int j = 1; j <= 14; ++j) EXPECT_TRUE(Shown(j)) << j;
}

// No Customize.ini exists here, and Cancel creates none.
TEST_F(CustomizeWindow, CancelWritesNothingAndReloads) {
    RunCustomize([](TCustomizeForm& dialog) {
        dialog.Ed_BtnNo->setText("4");
        dialog.Edit[0]->setText("Lost");
        dialog.Btn_Cancel->click();
    });
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    EXPECT_FALSE(page->IsCustomizeTabVisible());
    EXPECT_EQ(page->CustomCommands.size(), 14u);
}

// OK with "2.5" throws out of mi_CustomizeClick before the file is touched, and the dialog is
// still freed.
TEST_F(CustomizeWindow, ACountThatIsNotAnIntegerEndsOkBeforeAnythingIsWritten) {
    WriteIni(kFiveButtons);
    const auto typeHalfAndOk = [](TCustomizeForm& dialog) {
        dialog.Ed_BtnNo->setText("2.5");
        dialog.Edit[0]->setText("Changed");
        dialog.Btn_OK->click();
    };
    OnDialog(typeHalfAndOk);
    EXPECT_THROW(form->mi_CustomizeClick(), ConversionError);
    EXPECT_TRUE(acted);
    EXPECT_EQ(TempDir::Read(IniPath()), kFiveButtons);
    EXPECT_EQ(form->findChild<TCustomizeForm*>(), nullptr);

    // From the menu the error ends the handler in the application's error box.
    boxes.boxes.clear();
    OnDialog(typeHalfAndOk);
    // The queued call runs mi_CustomizeClick from the event loop, and PumpUntil processes events
    // until a box has been recorded.
    QMetaObject::invokeMethod(form.get(), "mi_CustomizeClick", Qt::QueuedConnection);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(boxes.boxes[0].text, "'2.5' is not a valid integer value.");
    EXPECT_EQ(TempDir::Read(IniPath()), kFiveButtons);
    // The caption is still the one from before, since nothing was written or reloaded.
    EXPECT_EQ(Caption(1), "Check");
}

// BtnNo=0 hides the tab, and the dialog then starts with empty edits although the file describes
// five buttons.
TEST_F(CustomizeWindow, HiddenTabShowsEmptyEditsAndTheCheckedLanguageLabelsTheDialog) {
    WriteIni(std::string("[Main]\r\nBtnNo=0\r\n") + kButtonSections);
    LanguageInfo german;
    german.Name = "Deutsch";
    german.SetText(8, "Gut");
    german.SetText(9, "Abbruch");
    german.SetText(39, "Anzahl der Kn\xF6pfe");
    german.SetText(40, "Beschriftung");
    german.SetText(41, "Befehl");
    // Menu items and LanguageList entries are in the same order, with the German entry second and
    // its item checked.
    LanguageList = {LanguageInfo(), german};
    auto* plain = new QAction("English", form.get());
    auto* checked = new QAction("Deutsch", form.get());
    checked->setCheckable(true);
    checked->setChecked(true);
    form->LanguageMenuItems = {plain, checked};

    RunCustomize([](TCustomizeForm& dialog) {
        EXPECT_EQ(FromQ(dialog.Ed_BtnNo->text()), "0");
        EXPECT_EQ(ShownTabs(dialog), 0);
        for (int k = 1; k <= 14; ++k) {
            EXPECT_EQ(dialog.ButtonText(k), "") << k;
            EXPECT_EQ(dialog.ButtonCommand(k), "") << k;
            EXPECT_EQ(FromQ(dialog.Lbl_Text[k - 1]->text()), "Beschriftung");
            EXPECT_EQ(FromQ(dialog.Lbl_Cmd[k - 1]->text()), "Befehl");
        }
        EXPECT_EQ(FromQ(dialog.Btn_OK->text()), "Gut");
        EXPECT_EQ(FromQ(dialog.Btn_Cancel->text()), "Abbruch");
        EXPECT_EQ(FromQ(dialog.Lbl_BtnNo->text()), "Anzahl der Kn\xF6pfe");
        dialog.Btn_Cancel->click();
    });
}

// Triggering the menu action runs the same dialog as the handler.
TEST_F(CustomizeWindow, MenuItemRunsTheDialog) {
    WriteIni(kFiveButtons);
    OnDialog([](TCustomizeForm& dialog) {
        dialog.Btn_BtnNoOK->click();   // as the user would before looking at the tabs
        // Only when MORVIN_SCREENSHOT_DIR is set is a picture of the first tab saved. Otherwise
        // the dialog is just rejected.
        if (const char* dir = std::getenv("MORVIN_SCREENSHOT_DIR")) {
            dialog.PgCtrl->setCurrentIndex(0);
            dialog.grab().save(QString::fromLocal8Bit(dir) + "/customize.png");
        }
        dialog.reject();
    });
    form->mi_Customize->trigger();
    EXPECT_TRUE(acted);
}

}  // namespace
