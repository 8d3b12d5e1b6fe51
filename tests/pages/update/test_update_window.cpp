// MorvinUpdate's window with printers simulated on ptys and TCP: the start-up search lists the
// USB printers, and the main road (search all, select all, send a setting file) delivers the
// file to every printer.
#include "PageTestParts.h"
#include "SimulatedPrinters.h"
#include "tests/support/TestClock.h"

#include "pages/update/TXeUpdateFrame.h"
#include "gui/Application.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "gui/StatusPanels.h"
#include "shell/TMainForm.h"
#include "tests/support/TestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>

using updatetest::SimulatedPrinters;

namespace {

TApplication& App() { return testsupport::TestApplication<TApplication>("update_window_tests", "MorvinUpdate"); }

std::vector<std::string> Panels(const TMainForm& form) {
    std::vector<std::string> texts;
    for (int i = 0; i < form.MyStatusBar->PanelCount(); ++i) texts.push_back(form.MyStatusBar->PanelText(i));
    return texts;
}

class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override {
        App();
    }
    void TearDown() override { form.reset(); }
    std::string Cell(int row, int column) const { return GridCell(*form->UpdateFrame, row, column); }

    testsupport::TestClock clock;
    SimulatedPrinters printers{clock};
    testsupport::BoxRecorder boxes;
    std::unique_ptr<TMainForm> form;
};

}  // namespace

TEST_F(UpdateWindow, StartListsTheUsbPrintersUntickedWithTheFirstInTheStatusBar) {
    printers.AddUsb(0);
    printers.AddUsb(1).OnLine("~B", testsupport::Reply::Text("\r\nVR-320 Z1.20\r\n"));
    form = std::make_unique<TMainForm>(TTool::Update);
    TXeUpdateFrame& page = *form->UpdateFrame;

    ASSERT_EQ(page.Grid_Printer->rowCount(), 2);
    EXPECT_EQ((std::vector<std::string>{Cell(1, 0), Cell(1, 2), Cell(1, 3), Cell(1, 4)}),
              (std::vector<std::string>{"1", "USB", "VR-310", "G2.005"}));
    EXPECT_EQ((std::vector<std::string>{Cell(2, 0), Cell(2, 2), Cell(2, 3), Cell(2, 4)}),
              (std::vector<std::string>{"2", "USB", "VR-320", "Z1.20"}));
    for (QCheckBox* box : page.CheckBoxes) EXPECT_FALSE(box->isChecked());
    const strConnPara& first = page.Controller.Printers[0];
    EXPECT_EQ(Panels(*form), (std::vector<std::string>{"Connected", "USB" + first.UsbPortNumber,
                                                        SimulatedPrinters::UsbText(0), "VR-310 G2.005"}));
    EXPECT_EQ(GetLastConnection().Kind, -1) << "listing printers does not choose the current printer";

    // A click on the second row shows that printer.
    page.Grid_Printer->setCurrentCell(1, 3);
    page.Grid_PrinterClick(1, 3);
    EXPECT_EQ(Panels(*form)[2], SimulatedPrinters::UsbText(1));
    EXPECT_TRUE(boxes.boxes.empty());

    if (const char* shot = std::getenv("MORVIN_UPDATE_SCREENSHOT")) {
        form->show();
        QCoreApplication::processEvents();
        form->grab().save(shot);
    }
}

TEST_F(UpdateWindow, SearchAllSelectAllAndSendASettingFileToEveryPrinter) {
    form = std::make_unique<TMainForm>(TTool::Update);
    TXeUpdateFrame& page = *form->UpdateFrame;
    EXPECT_EQ(page.Grid_Printer->rowCount(), 0);
    EXPECT_EQ(Panels(*form)[0], "Disconnected");

    printers.AddUsb(0);
    printers.AddCom(0);
    printers.AddNet();
    printers.AddNet();
    page.Cbo_BaudRate->setCurrentIndex(2);
    // The network search stops after two empty receives of a few real milliseconds, with a
    // pause after each: the simulators answer on the test clock, so every answer is in place
    // before a pause ends, however slowly their threads run.
    page.Btn_SearchAll->click();
    ASSERT_EQ(page.Grid_Printer->rowCount(), 4);
    EXPECT_EQ((std::vector<std::string>{Cell(1, 2), Cell(2, 2), Cell(3, 2), Cell(4, 2)}),
              (std::vector<std::string>{"USB", "COM", "NET", "NET"}));
    EXPECT_EQ(page.Controller.Printers[1].BaudRate, 19200);
    EXPECT_TRUE(form->mi_Help->isEnabled());

    const std::string file = "^XSET,BUZZER,1\r\n" + std::string(3000, 'x') + "\r\n";
    testsupport::TempDir dir;
    page.Ed_SettingFile->setText(ToQ(dir.Write("buzzer.cmd", file)));
    page.Btn_SelectAll->click();
    page.Btn_SettingFile_Update->click();

    for (auto& sim : printers.sims) {
        // The search's own exchange came first: wait for the file's last bytes themselves.
        ASSERT_TRUE(sim->WaitForStreamEnd(file));
        const std::string got = sim->Received();
        ASSERT_GE(got.size(), file.size());
        EXPECT_EQ(got.substr(got.size() - file.size()), file);
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(page.Btn_SettingFile_Update->isEnabled());
    EXPECT_TRUE(form->mi_Help->isEnabled());
    EXPECT_FALSE(page.Busy);
    EXPECT_FALSE(InsideExchange());
}
