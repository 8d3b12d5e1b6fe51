// The main window as each tool starts it, and the services it offers the pages.
#include "gui/StatusPanels.h"
#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "printer/SelectedAdapter.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/TestClock.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

using testsupport::BoxRecorder;

// Gives the title as std::string so that gtest can compare it with the const char* captions of the
// cases and print both sides when they differ.
std::string Caption(const TMainForm& form) { return form.windowTitle().toStdString(); }

// Collects the texts of all panels in order, so a single comparison checks the whole status bar,
// for example {"Disconnected", "", "", ""} right after start.
std::vector<std::string> Panels(const TMainForm& form) {
    std::vector<std::string> texts;
    for (int i = 0; i < form.MyStatusBar->PanelCount(); ++i) texts.push_back(form.MyStatusBar->PanelText(i));
    return texts;
}

// One row per tool. clientHeight counts the central widget plus the status bar, so 520 with the
// 30-pixel bar means a central widget 490 pixels high.
struct StartCase {
    TTool tool;
    const char* caption;
    int clientWidth;
    int clientHeight;
    const char* shownPage;
    std::vector<const char*> hiddenMenus;
    std::vector<const char*> shownMenus;
};

// Lets gtest name a failing case by its caption instead of dumping the struct's bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.caption; }

class MainWindowStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(MainWindowStart, CaptionSizePageAndMenus) {
    const StartCase& c = GetParam();
    BoxRecorder boxes;
    // Made with new because the test deletes it itself, then checks that the MainForm global is
    // cleared and that the pages go with the form.
    auto* form = new TMainForm(c.tool);
    // Building the form alone makes it the MainForm global.
    EXPECT_EQ(MainForm, form);
    form->show();
    // Lets pending events run before sizes and visibility are read.
    testsupport::PumpFor(std::chrono::milliseconds(50));

    EXPECT_EQ(Caption(*form), c.caption);
    EXPECT_EQ(form->centralWidget()->width(), c.clientWidth);
    EXPECT_EQ(form->centralWidget()->height() + form->MyStatusBar->height(), c.clientHeight);
    EXPECT_EQ(form->MyStatusBar->height(), 30);

    const QFrame* pages[] = {form->DoctorFrame, form->ConfigFrame, form->LoaderFrame, form->UpdateFrame};
    for (const QFrame* page : pages) {
        // A page counts as shown when its object name equals shownPage, so the frames' object
        // names must be exactly "XeUpdateFrame" and the others. The Update tool also shows the
        // loader page.
        bool shown = page->objectName() == c.shownPage ||
                     (c.tool == TTool::Update && page == form->LoaderFrame);
        EXPECT_EQ(page->isVisible(), shown) << page->objectName().toStdString();
        if (shown) {
            // Each shown page fills the whole central widget.
            EXPECT_EQ(page->size(), form->centralWidget()->size());
        }
    }
    if (c.tool == TTool::Update) {
        // The loader page stays behind the update page.
        const QObjectList& order = form->centralWidget()->children();
        // In Qt a child listed earlier lies lower in the stacking order, so a smaller index means
        // the loader page is beneath the update page.
        EXPECT_LT(order.indexOf(form->LoaderFrame), order.indexOf(form->UpdateFrame));
    }

    for (const char* name : c.hiddenMenus)
        EXPECT_FALSE(form->findChild<QAction*>(name)->isVisible()) << name;
    for (const char* name : c.shownMenus)
        EXPECT_TRUE(form->findChild<QAction*>(name)->isVisible()) << name;

    EXPECT_EQ(Panels(*form), (std::vector<std::string>{"Disconnected", "", "", ""}));
    // The form's field and the global getter must both start at "Default Adapter".
    EXPECT_EQ(form->SelectedAdapter, "Default Adapter");
    EXPECT_EQ(GetSelectedAdapter(), "Default Adapter");

    // Closing the window frees every page, shown or not.
    QPointer<QFrame> kept[] = {form->DoctorFrame, form->ConfigFrame, form->LoaderFrame, form->UpdateFrame};
    delete form;
    EXPECT_EQ(MainForm, nullptr);
    for (const auto& page : kept) EXPECT_TRUE(page.isNull());
}

// Update hides File and Port beyond what Config hides. Loader is the only one 840 wide. Doctor is
// 784 by 472 and is the only one showing Customize.
INSTANTIATE_TEST_SUITE_P(
    Tools, MainWindowStart,
    ::testing::Values(
        // No language file beside the test program: the Language menu is hidden too.
        StartCase{TTool::Update, "MorvinUpdate  V1.007", 760, 520, "XeUpdateFrame",
                  {"mi_File", "mi_Port", "mi_Customize", "mi_LegalNotice", "mi_Lang"}, {"mi_Help"}},
        StartCase{TTool::Config, "MorvinConfig  V1.007", 760, 520, "XeConfigFrame",
                  {"mi_Customize", "mi_LegalNotice", "mi_Lang"}, {"mi_File", "mi_Port", "mi_Help"}},
        StartCase{TTool::Loader, "MorvinLoader  V1.007", 840, 520, "XeLoaderFrame",
                  {"mi_File", "mi_Customize", "mi_LegalNotice", "mi_Lang"}, {"mi_Port", "mi_Help"}},
        StartCase{TTool::Doctor, "MorvinDoctor  V1.007", 784, 472, "XeDoctorFrame",
                  {"mi_File", "mi_LegalNotice", "mi_Lang"}, {"mi_Port", "mi_Customize", "mi_Help"}}));

TEST(MainWindow, MenuBarAndStatusBarAsDesigned) {
    BoxRecorder boxes;
    TMainForm form(TTool::Update);
    std::vector<std::string> bar;
    // Top-level order of the menu bar. LegalNotice comes last, after Help.
    for (QAction* a : form.MyMainMenu->actions()) bar.push_back(a->objectName().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"mi_File", "mi_Port", "mi_Customize", "mi_Lang", "mi_Help",
                                             "mi_LegalNotice"}));
    EXPECT_EQ(form.mi_File->text(), "&File");
    ASSERT_NE(form.mi_File->menu(), nullptr);
    EXPECT_EQ(form.mi_File->menu()->actions(), (QList<QAction*>{form.mi_Open, form.mi_Save}));
    ASSERT_NE(form.mi_Lang->menu(), nullptr);

    // ASSERT, so the Panel(i) calls below never run against a bar with fewer panels.
    ASSERT_EQ(form.MyStatusBar->PanelCount(), 4);
    EXPECT_EQ(form.MyStatusBar->Panel(0)->width(), 120);
    EXPECT_EQ(form.MyStatusBar->Panel(1)->width(), 100);
    EXPECT_EQ(form.MyStatusBar->Panel(2)->width(), 260);
    // Only a lower bound is checked for the last panel's width.
    EXPECT_GE(form.MyStatusBar->Panel(3)->minimumWidth(), 50);
    EXPECT_TRUE(form.MyStatusBar->Panel(0)->alignment() & Qt::AlignHCenter);
}

TEST(MainWindow, EnableMenusSwitchesAllButLegalNoticeHiddenOnesToo) {
    BoxRecorder boxes;
    TMainForm form(TTool::Update);
    QAction* switched[] = {form.mi_File, form.mi_Port, form.mi_Lang, form.mi_Help,
                           form.mi_Open, form.mi_Save, form.mi_Customize};
    // A hidden item reports itself disabled; show them to see the state they keep.
    auto showAll = [&] {
        for (QAction* a : switched) a->setVisible(true);
        form.mi_LegalNotice->setVisible(true);
    };
    // Disabling must leave LegalNotice enabled while every item in switched turns off.
    form.EnableMenus(false);
    showAll();
    for (QAction* a : switched) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(form.mi_LegalNotice->isEnabled());
    // File is hidden before enabling, to show that EnableMenus(true) also enables an item that is
    // hidden at that moment.
    form.mi_File->setVisible(false);
    form.EnableMenus(true);
    showAll();
    for (QAction* a : switched) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST(MainWindow, PrinterWithoutPortShowsDisconnectedWithoutPause) {
    BoxRecorder boxes;
    TMainForm form(TTool::Update);
    // Connected texts are set first, so the reset to Disconnected can be seen.
    form.MyStatusBar->SetPanels({"Connected", "    USB001", "    Vorla VR-310#ABC123", "    VR-310 G2.005"});
    testsupport::TestClock clock;
    int64_t before = clock.NowMs();
    // A printer that is just constructed, with no port opened.
    VorlaPrinter closed;
    form.UpdateStatusBar(&closed);
    EXPECT_EQ(Panels(form), (std::vector<std::string>{"Disconnected", "", "", ""}));
    // The fake clock has not moved, so the update reset the panels without waiting.
    EXPECT_EQ(clock.NowMs(), before);
}

TEST(MainWindow, AdapterListStartsWithDefaultAdapter) {
    BoxRecorder boxes;
    TMainForm form(TTool::Update);
    // A stale entry is seeded to show that the refresh rebuilds the list instead of appending to
    // it.
    form.AdapterList = {"stale"};
    form.RefreshAdapterList();
    ASSERT_FALSE(form.AdapterList.empty());
    EXPECT_EQ(form.AdapterList[0], "Default Adapter");
    for (size_t i = 1; i < form.AdapterList.size(); ++i) EXPECT_NE(form.AdapterList[i], "stale");
}

TEST(MainWindow, UsbPrinterNameFromInterfacePath) {
    struct Case {
        const char* path;
        const char* description;
        const char* name;
    } cases[] = {
        {"\\\\?\\USB#VID_7A2C&PID_0001#ABC123#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "Printer X",
         "Printer X#ABC123"},
        // Cut to 49 characters like every USB printer text.
        {"\\\\?\\USB#VID_7A2C&PID_0001#SERIAL0123456789#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
         "A description of forty characters.......", "A description of forty characters.......#SERIAL01"},
    };
    // The name is the description, "#" and the serial taken from the path, cut to 49 characters.
    // In the second case that is 40 characters of description, 1 for "#" and 8 of the serial,
    // giving "SERIAL01".
    for (const Case& c : cases) EXPECT_EQ(TMainForm::UsbPrinterName(c.path, c.description), c.name);
}

}  // namespace
