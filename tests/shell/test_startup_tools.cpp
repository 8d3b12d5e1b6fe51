// MorvinLoader and MorvinDoctor as they start: their pages, their texts and the first USB printer
// that answers connected (fixture sysfs tree, printer simulator on a pty).
#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "tests/shell/StartupTestSupport.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using startuptest::Panels;
using startuptest::Texts;
using testsupport::FixtureUsbPrinter;
using testsupport::PrinterSimulator;

// The tools in a folder of their own, for their language files.
class ToolStart : public startuptest::ToolFolder {
protected:
    ToolStart() : ToolFolder("MorvinTool") {}
};

TEST_F(ToolStart, DoctorButtonCaptionsComeFromThePageTexts) {
    struct Case {
        const char* what;
        const char* languageFile;   // nullptr: none
        const char* buzzer;
        const char* dump;
    } cases[] = {
        {"no language file", nullptr, "Buzzer Test", "Dump Mode (OFF)"},
        {"German", "[Main]\r\nName=Deutsch\r\n[XeDoctor]\r\nBtn_Dump=Speicher\r\nBtn_Buzzer=Summer\r\n", "Summer",
         "Speicher (OFF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.languageFile) dir_.Write("Deutsch.lng", c.languageFile);
        TMainForm& f = Start(TTool::Doctor);
        EXPECT_EQ(f.DoctorFrame->Btn_Buzzer->text().toStdString(), c.buzzer);
        EXPECT_EQ(f.DoctorFrame->Btn_Dump->text().toStdString(), c.dump);
        EXPECT_TRUE(f.mi_Customize->isVisible());
        EXPECT_FALSE(f.mi_File->isVisible());
        form_.reset();
    }
}

TEST_F(ToolStart, LoaderShowsBothTabsAndEndsTheTextsWithRefreshEnabled) {
    dir_.Write("Deutsch.lng", "[Main]\r\nName=Deutsch\r\n[XeLoader]\r\nBtn_Refresh=Aktualisieren\r\n");
    TMainForm& f = Start(TTool::Loader);
    TXeLoaderFrame& page = *f.LoaderFrame;
    EXPECT_TRUE(page.PageCtrl_Main->isTabVisible(page.PageCtrl_Main->indexOf(page.Tab_FileManage)));
    EXPECT_TRUE(page.PageCtrl_Main->isTabVisible(page.PageCtrl_Main->indexOf(page.Tab_Download)));
    // The object-download composer's buttons belong to MorvinUpdate.
    EXPECT_FALSE(page.findChild<QWidget*>("Btn_Combine")->isVisibleTo(&page));
    EXPECT_FALSE(page.findChild<QWidget*>("Btn_Exit")->isVisibleTo(&page));
    EXPECT_EQ(page.Btn_Refresh->text().toStdString(), "Aktualisieren");

    page.Btn_Refresh->setEnabled(false);
    f.ApplyLanguage(0);
    EXPECT_TRUE(page.Btn_Refresh->isEnabled());
}

// Both tools connect the first USB printer that answers; only MorvinConfig adapts its page.
TEST_F(ToolStart, LoaderAndDoctorConnectTheUsbPrinter) {
    FixtureUsbPrinter printer;
    fixture_.AddUsbPrinter(printer);
    testsupport::TestClock clock;
    PrinterSimulator sim;
    clock.Connect(sim);
    ASSERT_TRUE(fixture_.LinkDeviceNode("usb/lp0", sim.StartPty()));
    for (TTool tool : {TTool::Loader, TTool::Doctor}) {
        SCOPED_TRACE(static_cast<int>(tool));
        sim.ClearRecord();
        TMainForm& f = Start(tool);
        EXPECT_EQ(Panels(f), (Texts{"Connected", "    USB001", "    Vorla VR-310#ABC123", "    VR-310 G2.005"}));
        EXPECT_EQ(GetLastConnection().Name, "Vorla VR-310#ABC123");
        EXPECT_EQ(f.ConfigFrame->Cbo_Simulation->count(), 7);
        EXPECT_TRUE(f.ConfigFrame->Ed_PrinterModel->text().isEmpty());
        form_.reset();
    }
}

}  // namespace
