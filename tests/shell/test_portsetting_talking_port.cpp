// The port-setting dialog's COM search on a port where another device talks without pause (a
// scale sending a reading every 50 ms): every baud rate is tried and the search ends, and
// Cancel during it leaves the search at once and closes the dialog.
#include "shell/TPortSettingForm.h"

#include "gui/StatusPanels.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

using testsupport::PrinterSimulator;

namespace {

const std::string kReading = "ST,GS,+0001.23kg\r\n";   // 18 bytes every 50 ms: about 400 a second

class TalkingPort : public ::testing::Test {
protected:
    void SetUp() override {
        fx.AddTty("ttyS0", testsupport::TtyKind::Uart);
        clock.Connect(sim);
        ASSERT_FALSE(sim.StartPty().empty());
        ASSERT_TRUE(sim.LinkPty(fx.DevRoot() + "/ttyS0"));
        sim.ClearRules();
        sim.SetKeepRecord(false);
        // A reading every 50 ms on the test clock, the line's real pace on the dialog's time.
        // The stream stops after 1 MiB, so a search that never leaves a reading port still
        // ends in the test.
        sim.StreamWithoutEnd(kReading, 50, 1u << 20);
        main = std::make_unique<TMainForm>(TTool::Config);
        dialog = new TPortSettingForm(main.get());
        dialog->show();
        dialog->Cbo_SearchInterface->setCurrentIndex(1);   // "COM"
        dialog->Chk_AutoBaudRate->setChecked(true);
    }
    void TearDown() override {
        main.reset();
        sim.Stop();
    }

    testsupport::BoxRecorder boxes;
    testsupport::SysfsFixture fx;   // no USB printers; COM1 is the simulator's pty
    testsupport::TestClock clock;   // the line talks on it
    PrinterSimulator sim;
    std::unique_ptr<TMainForm> main;
    TPortSettingForm* dialog = nullptr;
};

}  // namespace

TEST_F(TalkingPort, ComSearchTriesEveryBaudRateAndEnds) {
    std::vector<std::string> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::string text = dialog->MyStatusBar->PanelText(1);
        if (text.find("Check") != std::string::npos && (seen.empty() || seen.back() != text)) seen.push_back(text);
    });
    watch.start(0);
    const int64_t before = clock.NowMs();
    dialog->Btn_Search->click();
    const int64_t took = clock.NowMs() - before;
    watch.stop();
    std::vector<std::string> expected;
    for (int baud : {9600, 19200, 115200, 38400, 57600, 4800})
        expected.push_back("    Check COM1, Baudrate : " + std::to_string(baud));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(dialog->MyStatusBar->PanelText(0), "    Search completed");
    EXPECT_EQ(dialog->GridRowCount(), 1);   // the header alone: no printer listed
    EXPECT_LT(took, 2 * 60 * 1000);
    EXPECT_TRUE(dialog->Btn_OK->isEnabled());
}

TEST_F(TalkingPort, CancelLeavesTheSearchWithinASecondAndClosesTheDialog) {
    QPointer<TPortSettingForm> d = dialog;
    int64_t cancelledAt = -1;
    bool cancelEnabled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (cancelledAt >= 0 || !d) return;
        if (d->MyStatusBar->PanelText(1) != "    Check COM1, Baudrate : 9600") return;
        cancelEnabled = d->Btn_Cancel->isEnabled();
        cancelledAt = clock.NowMs();
        d->Btn_Cancel->click();
    });
    watch.start(0);
    int64_t endedAt = -1;
    QObject::connect(dialog, &QDialog::rejected, [&] { endedAt = clock.NowMs(); });
    dialog->Btn_Search->click();
    watch.stop();
    ASSERT_GE(cancelledAt, 0);
    EXPECT_TRUE(cancelEnabled);
    ASSERT_GE(endedAt, 0);
    EXPECT_LE(endedAt - cancelledAt, 1000);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(TPortSettingForm::UnitPrinter.Port.Handle);   // the port is closed
    EXPECT_TRUE(TPortSettingForm::UnitPrinter.RecordAsCurrent);
}
