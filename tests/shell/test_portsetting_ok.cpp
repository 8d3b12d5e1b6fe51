// The port-setting dialog's OK on every kind of port: what it opens and records as the current
// printer (COM with its baud rate, LPT1/LPT2, a printer queue, a network printer), how it reads
// the network reply (until the "F/W" line, waiting up to five seconds between pieces), and what
// it stores from a boot-loader reply.
#include "shell/TPortSettingForm.h"

#include "printer/TGlobalData.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/FakePort.h"
#include "tests/support/PortDialogFixture.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <functional>
#include <memory>

using testsupport::FakePort;

namespace {

const std::string kIdent = "\r\n~B\r\n\r\n";

// The dialog against the fake port on the fake clock, with no current printer before.
class PortDialogOk : public testsupport::PortDialogFixture {
protected:
    void SetUp() override {
        SetLastConnection({});
        PortDialogFixture::SetUp();
    }

    testsupport::TestClock clock;
    FakePort port;
};

}  // namespace

TEST_F(PortDialogOk, OpensTheChosenPortRecordsItAndStoresTheReply) {
    struct Case {
        const char* name;
        std::function<void(TPortSettingForm&)> choose;
        std::string reply;
        std::vector<std::string> opens;
        std::vector<int> lines;
        LastConnectionRecord last;
        std::string ident;
        bool boot;
        std::string emulation;
    };
    auto record = [](int kind, int number, const std::string& name, int baud) {
        LastConnectionRecord r;
        r.Kind = kind;
        r.PortNumber = number;
        r.Name = name;
        r.BaudRate = baud;
        return r;
    };
    const std::string bootReply = "BOOT 1.00 F/W : VR-340 Z1.10\r\n";
    const Case cases[] = {
        {"COM2 at 19200",
         [](TPortSettingForm& d) {
             d.RBtn_COM->setChecked(true);
             d.Cbo_COM->setCurrentIndex(d.Cbo_COM->findText("COM2"));
             d.Cbo_BaudRate->setCurrentIndex(d.Cbo_BaudRate->findText("19200"));
         },
         "VR-310 G2.005\r\n", {"COM2"}, {9600, 19200}, record(2, 6, "COM2", 19200), "VR-310 G2.005", false, "KVPL"},
        {"LPT1",
         [](TPortSettingForm& d) {
             d.RBtn_LPT->setChecked(true);
             d.Cbo_LPT->setCurrentIndex(0);
         },
         "VR-310 G2.005\r\n", {"LPT1"}, {}, record(1, 0, "", 9600), "VR-310 G2.005", false, "KVPL"},
        {"LPT2",
         [](TPortSettingForm& d) {
             d.RBtn_LPT->setChecked(true);
             d.Cbo_LPT->setCurrentIndex(1);
         },
         "VR-310 G2.005\r\n", {"LPT2"}, {}, record(1, 5, "", 9600), "VR-310 G2.005", false, "KVPL"},
        {"boot loader on COM1",
         [](TPortSettingForm& d) {
             d.RBtn_COM->setChecked(true);
             d.Cbo_COM->setCurrentIndex(d.Cbo_COM->findText("COM1"));
         },
         bootReply, {"COM1"}, {9600, 9600}, record(2, 6, "COM1", 9600), "VR-340 Z1.10", true, "KZPL"},
        {"boot loader without \"F/W :\"",
         [](TPortSettingForm& d) {
             d.RBtn_COM->setChecked(true);
             d.Cbo_COM->setCurrentIndex(d.Cbo_COM->findText("COM1"));
         },
         "BOOT 1.00 F/W\r\n", {"COM1"}, {9600, 9600}, record(2, 6, "COM1", 9600), "old", false, "Before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VorlaPrinter& p = TPortSettingForm::UnitPrinter;
        p.IdentText = "old";
        p.BootMode = false;
        GlobalData.Emulation = "Before";
        SetLastConnection({});
        TPortSettingForm* d = Open();
        c.choose(*d);
        port.Clear();
        port.ReplyTo("~B", {c.reply});
        d->Btn_OK->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(port.Opens(), c.opens);
        EXPECT_EQ(port.SerialLines(), c.lines);
        EXPECT_EQ(port.Writes(), std::vector<std::string>{kIdent});
        EXPECT_EQ(port.OpenCount(), 0);
        const LastConnectionRecord last = GetLastConnection();
        EXPECT_EQ(last.Kind, c.last.Kind);
        if (c.last.Kind == 1) EXPECT_EQ(last.PortNumber, c.last.PortNumber);
        EXPECT_EQ(last.Name, c.last.Name);
        EXPECT_EQ(last.BaudRate, c.last.BaudRate);
        EXPECT_EQ(p.IdentText, c.ident);
        EXPECT_EQ(p.BootMode, c.boot);
        EXPECT_EQ(GlobalData.Emulation.Get(), c.emulation);
    }
}

// A printer queue is opened by its name and recorded as the current printer; the spooler
// passes no reply back, so the identification is empty.
TEST_F(PortDialogOk, PrinterQueueIsOpenedByItsName) {
    ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);   // no spooler listens there
    TPortSettingForm* d = Open();
    d->Cbo_Driver->addItem("Office Label Queue");
    d->Cbo_Driver->setCurrentIndex(0);
    d->RBtn_Driver->setChecked(true);
    d->Btn_OK->click();
    ::unsetenv("CUPS_SERVER");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(port.Opens().empty());
    EXPECT_EQ(GetLastConnection().Kind, 2);
    EXPECT_EQ(GetLastConnection().Name, "Office Label Queue");
    EXPECT_EQ(TPortSettingForm::UnitPrinter.GetPortType(), "Driver");
    EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "");
}

// The network reply is read until the line with "F/W" has ended, with up to 5000 ms between
// its pieces: a piece 2500 ms after the first is still taken, a later line is not.
TEST_F(PortDialogOk, NetworkReplyIsReadUntilTheFirmwareLine) {
    testsupport::PrinterSimulator printer;
    clock.Connect(printer);
    const int tcpPort = printer.StartTcp();
    ASSERT_NE(tcpPort, 0);
    printer.ClearRules();
    printer.OnLine("~B", testsupport::Reply::Chunks({"\r\nBOOT 1.00 F/W", " : VR-340 Z1.10\r\n", "later\r\n"}, 2500));
    TPortSettingForm* d = Open();
    d->RBtn_NET->setChecked(true);
    d->Ed_IP->setText("127.0.0.1");
    d->SpinEd_NetPort->setValue(tcpPort);
    d->Btn_OK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(printer.Received(), kIdent);
    EXPECT_EQ(GetLastConnection().Kind, 3);
    EXPECT_EQ(GetLastConnection().IpAddress, "127.0.0.1");
    EXPECT_EQ(GetLastConnection().NetPort, tcpPort);
    EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "VR-340 Z1.10");
    EXPECT_TRUE(TPortSettingForm::UnitPrinter.BootMode);
}
