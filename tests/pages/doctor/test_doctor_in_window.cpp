// The diagnostics page inside MorvinDoctor's main window and under its language texts: the
// buttons the window hides, the menus an exchange switches off, and the texts that reach the
// page's captions and members.
#include "gui/GuiText.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "printer/VorlaPrinter.h"
#include "shell/LanguageApply.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// A window built for the Doctor tool shows the diagnostics page but keeps the Ignore BAS and Dump
// To File buttons hidden. A Buzzer exchange then has to switch the Port and Help menus off while
// it writes, and turn them back on afterwards.
TEST(DoctorInWindow, WindowHidesTheServiceButtonsAndAnExchangeSwitchesTheMenusOff) {
    testsupport::BoxRecorder boxes;
    auto* form = new TMainForm(TTool::Doctor);
    testsupport::PumpFor(std::chrono::milliseconds(20));
    TXeDoctorFrame* page = form->DoctorFrame;
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(page->Btn_IgnoreBAS->isHidden());
    EXPECT_TRUE(page->Btn_DumpToFile->isHidden());

    testsupport::TestClock clock;
    testsupport::FakePort port;
    LastConnectionRecord record;
    record.Kind = 1;
    record.PortNumber = 0;
    // The Buzzer exchange below opens the connection stored in this record, so its write reaches
    // the FakePort and its callback.
    SetLastConnection(record);
    bool menusOffWhileSending = false;
    port.OnWrite([&](testsupport::FakePort&, const std::string&) {
        menusOffWhileSending = !form->mi_Port->isEnabled() && !form->mi_Help->isEnabled();
    });
    page->Btn_BuzzerClick();
    EXPECT_TRUE(menusOffWhileSending);
    EXPECT_TRUE(form->mi_Port->isEnabled());
    EXPECT_TRUE(page->Btn_Buzzer->isEnabled());
    // The form was made with new and has no owner here, so the test deletes it itself.
    delete form;
}

// Each language position from 20 to 42 gets the text "T" plus its number, so every expected
// caption names the position it came from: for example, the Buzzer caption is T23. Position 5 lies
// outside that range, and the Customize tab still shows its "Eigene".
TEST(DoctorInWindow, LanguageTextsReachThePage) {
    LanguageInfo language;
    for (int position = 20; position <= 42; ++position) language.SetText(position, "T" + std::to_string(position));
    language.SetText(5, "Eigene");
    TXeDoctorFrame page;
    // With dump mode on and the suffix " (ON)", the Dump button shows the caption from position 25
    // followed by the suffix, "T25 (ON)". The stored DumpCaption keeps the bare "T25".
    page.DumpModeOn = 1;
    page.DumpSuffix = " (ON)";
    // The lookup hands out the page only for the Doctor text page and returns null for every other
    // page.
    ApplyTextSteps(LanguageSteps(TTool::Doctor), language,
                   [&](TTextPage p) -> QObject* { return p == TTextPage::Doctor ? &page : nullptr; });
    EXPECT_EQ(FromQ(page.Btn_PrinterConfig->text()), "T20");
    EXPECT_EQ(page.BuzzerCaption, "T23");
    EXPECT_EQ(FromQ(page.Btn_Buzzer->text()), "T23");
    EXPECT_EQ(page.DumpCaption, "T25");
    EXPECT_EQ(FromQ(page.Btn_Dump->text()), "T25 (ON)");
    EXPECT_EQ(FromQ(page.Btn_CmdClear->text()), "T37");
    EXPECT_EQ(FromQ(page.PgCtrl->tabText(page.PgCtrl->indexOf(page.Tab_Default))), "T38");
    EXPECT_EQ(FromQ(page.PgCtrl->tabText(page.PgCtrl->indexOf(page.Tab_Customize))), "Eigene");
    EXPECT_EQ(page.FactoryDefaultPrompt, "T42");
}

}  // namespace
