// The port-setting dialog while its OK exchange reads the reply (the read lets the window take
// input): a second OK or a Search clicked meanwhile does not run on top of it, and Enter in the
// address field starts nothing.
#include "shell/TPortSettingForm.h"

#include "gui/StatusPanels.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/PortDialogFixture.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>

using testsupport::PrinterSimulator;
using testsupport::Reply;

namespace {

// The dialog against the simulator over TCP on 127.0.0.1, chosen as a network printer.
class PortDialogBusy : public testsupport::PortDialogFixture {
protected:
    void SetUp() override {
        PortDialogFixture::SetUp();
        clock.Connect(sim);
        port = sim.StartTcp();
        ASSERT_NE(port, 0);
        sim.ClearRules();
        sim.OnLine("~B", Reply::Text("\r\nBOOT 1.00 F/W :VR-310 G2.005\r\n"));
        dialog = Open();
        dialog->RBtn_NET->setChecked(true);
        dialog->Ed_IP->setText("127.0.0.1");
        dialog->SpinEd_NetPort->setValue(port);
    }
    void TearDown() override {
        PortDialogFixture::TearDown();
        sim.Stop();
    }

    testsupport::TestClock clock;   // the printer answers on it
    PrinterSimulator sim;
    int port = 0;
    TPortSettingForm* dialog = nullptr;
};

}  // namespace

TEST_F(PortDialogBusy, ClicksDuringTheOkExchangeDoNotRunOnTopOfIt) {
    struct Case {
        const char* what;
        std::function<void(TPortSettingForm&)> click;
    };
    const Case cases[] = {
        {"a second OK", [](TPortSettingForm& d) { d.Btn_OK->click(); }},
        {"Search", [](TPortSettingForm& d) { d.Btn_Search->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.ClearRecord();
        const std::string statusBefore = dialog->MyStatusBar->PanelText(0);
        QPointer<TPortSettingForm> d = dialog;
        // Runs from the event processing of the OK exchange's read.
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            clicked = true;
            if (d) c.click(*d);
        });
        int accepted = 0;
        const auto counter = QObject::connect(dialog, &QDialog::accepted, [&] { ++accepted; });
        dialog->Btn_OK->click();
        QObject::disconnect(counter);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(sim.Lines(), std::vector<std::string>{"~B"}) << "one exchange only";
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(dialog->MyStatusBar->PanelText(0), statusBefore) << "no search ran";
        EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "VR-310 G2.005");
        // Shown again for the next case.
        dialog->setResult(0);
        dialog->show();
    }
}

TEST_F(PortDialogBusy, NoButtonIsTheDefault) {
    for (QPushButton* b : {dialog->Btn_OK, dialog->Btn_Cancel, dialog->Btn_Search}) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
    int clicks = 0;
    for (QPushButton* b : {dialog->Btn_OK, dialog->Btn_Cancel, dialog->Btn_Search})
        QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    dialog->activateWindow();
    dialog->Ed_IP->setFocus();
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, "\r");
        QApplication::sendEvent(dialog->Ed_IP, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, "\r");
        QApplication::sendEvent(dialog->Ed_IP, &release);
    }
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog->isVisible());
}
