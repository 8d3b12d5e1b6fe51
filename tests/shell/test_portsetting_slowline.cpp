// The port-setting dialog's OK on COM1, a serial line that hands the identification over byte
// by byte at 9600 baud or in a UART's 8-byte bursts: the whole reply is read and stored.
#include "shell/TPortSettingForm.h"

#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/PortDialogFixture.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TestClock.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using testsupport::PrinterSimulator;
using testsupport::Reply;

TEST(PortDialogSlowLine, OkOnASerialLineReadsTheWholeIdentification) {
    struct Case {
        const char* what;
        size_t burstBytes;
        int gapMs;
    };
    const Case cases[] = {{"9600 baud, byte by byte", 1, 1}, {"8-byte bursts every 8 ms", 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::BoxRecorder boxes;
        testsupport::SysfsFixture fx;   // no USB printers; COM1 is the simulator's pty
        PrinterSimulator sim;
        ASSERT_FALSE(sim.StartPty().empty());
        ASSERT_TRUE(sim.LinkPty(fx.DevRoot() + "/ttyS0"));
        sim.ClearRules();
        sim.OnLine("~B", Reply::Text("\r\nVR-310 G2.005\r\n"));
        sim.SetLinePacing(c.burstBytes, c.gapMs);
        // The pieces come on the test clock, as far apart as on the line.
        testsupport::TestClock clock;
        clock.Connect(sim);
        testsupport::ResetPortDialogPrinter();
        auto main = std::make_unique<TMainForm>(TTool::Config);
        TPortSettingForm* dialog = testsupport::OpenPortDialog(*main);
        dialog->RBtn_COM->setChecked(true);
        dialog->Cbo_COM->setCurrentIndex(dialog->Cbo_COM->findText("COM1"));
        dialog->Cbo_BaudRate->setCurrentIndex(dialog->Cbo_BaudRate->findText("9600"));
        dialog->Btn_OK->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "VR-310 G2.005");
        EXPECT_FALSE(TPortSettingForm::UnitPrinter.BootMode);
        main.reset();
        sim.Stop();
    }
}
