// The port-setting dialog offscreen: the search at opening fills grid and lists, OK makes the
// chosen printer current with its identification, Cancel leaves it alone, grid rows apply to
// the interface controls, and opening the dialog resets the network adapter choice.
#include "shell/TPortSettingForm.h"

#include "gui/StatusPanels.h"
#include "platform/ProgramFile.h"
#include "printer/ConversionError.h"
#include "printer/SelectedAdapter.h"
#include "printer/TGlobalData.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/FakePort.h"
#include "tests/support/PortDialogFixture.h"
#include "tests/support/RealInput.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

using testsupport::FakePort;
using testsupport::SysfsFixture;
using testsupport::TtyKind;

namespace {

const std::string kIdent = "\r\n~B\r\n\r\n";

struct Answers {
    std::string eeprom;
    std::string ident;
};

// Each fake device answers by its name: the device opened last gets the write.
void Play(FakePort& port, const std::map<std::string, Answers>& devices) {
    port.OnWrite([devices](FakePort& p, const std::string& written) {
        const std::vector<std::string> opens = p.Opens();
        if (opens.empty()) return;
        for (const auto& [name, a] : devices) {
            if (opens.back().find(name) == std::string::npos) continue;
            const std::string& reply = written == kIdent ? a.ident : written.find("M5,24") != std::string::npos ? a.eeprom : "";
            if (!reply.empty()) p.Reply(reply);
        }
    });
}

std::string Text(const QComboBox* box) { return box->currentIndex() < 0 ? "" : box->currentText().toStdString(); }

std::vector<std::string> Items(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

// The dialog against the fake port on the fake clock; the current printer before is "Before".
class PortDialog : public testsupport::PortDialogFixture {
protected:
    void SetUp() override {
        LastConnectionRecord before;
        before.Kind = 2;
        before.Name = "Before";
        SetLastConnection(before);
        PortDialogFixture::SetUp();
    }

    void TwoUsbPrinters() {
        fx.AddUsbPrinter({0, "7a2c", "0001", "AAA", "Vorla One", "1-1"});
        fx.AddUsbPrinter({1, "7a2c", "0001", "BBB", "Vorla Two", "1-2"});
        PlayTwoUsbPrinters();
    }
    void PlayTwoUsbPrinters() {
        Play(port, {{"AAA", {"EEPROM[24]=104\r\n", "VR-310 G2.005\r\n"}}, {"BBB", {"", "VR-340 E1.00\r\n"}}});
    }

    testsupport::TestClock clock;
    FakePort port;
};

}  // namespace

TEST_F(PortDialog, SearchFillsTheGridAndOkMakesTheChosenPrinterCurrent) {
    TwoUsbPrinters();
    TPortSettingForm* d = Open();

    ASSERT_EQ(d->GridRowCount(), 3);
    const std::vector<std::vector<std::string>> want = {
        {"", "Interface", "Model", "DPI", "USB / COM Baudrate", "IP Address", "Port"},
        {"1", "USB", "VR-310", "203", "Vorla One#AAA", "", "001"},
        {"2", "USB", "VR-340", "", "Vorla Two#BBB", "", "002"},
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(d->Cell(col, row), want[row][col]) << row << "," << col;
    EXPECT_EQ(Items(d->Cbo_USB), (std::vector<std::string>{"Vorla One#AAA", "Vorla Two#BBB"}));
    EXPECT_EQ(d->MyStatusBar->PanelText(0), "    Search completed");
    EXPECT_FALSE(d->Initialising);
    EXPECT_TRUE(d->RBtn_USB->isChecked());
    EXPECT_TRUE(d->Cbo_USB->isEnabled());
    EXPECT_FALSE(d->Ed_IP->isEnabled());
    EXPECT_TRUE(main->isEnabled());
    if (const char* path = std::getenv("MORVIN_PORTDIALOG_SCREEN")) d->grab().save(path);

    // The second row chosen: OK opens it, records it and stores its identification.
    d->SetCurrentGridRow(2, 1);
    EXPECT_EQ(Text(d->Cbo_USB), "Vorla Two#BBB");
    port.Clear();
    Play(port, {{"BBB", {"", "VR-340 E1.00\r\n"}}});
    d->Btn_OK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(port.Writes(), std::vector<std::string>{kIdent});
    EXPECT_EQ(port.OpenCount(), 0);
    LastConnectionRecord last = GetLastConnection();
    EXPECT_EQ(last.Kind, 4);
    EXPECT_EQ(last.Name, "Vorla Two#BBB");
    VorlaPrinter& p = TPortSettingForm::UnitPrinter;
    EXPECT_EQ(p.IdentText, "VR-340 E1.00");
    EXPECT_FALSE(p.BootMode);
    EXPECT_EQ(p.Resolution, "");
    EXPECT_EQ(GlobalData.Emulation.Get(), "KEPL");

    // The next use finds that printer again and preselects it. Choosing the first one then
    // stores the first one's resolution, not the one the last probe (of the second) found.
    port.Clear();
    PlayTwoUsbPrinters();
    d = Open();
    EXPECT_EQ(d->CurrentGridRow(), 2);
    EXPECT_EQ(Text(d->Cbo_USB), "Vorla Two#BBB");
    EXPECT_EQ(d->FoundResolution, "");
    d->SetCurrentGridRow(1, 1);
    d->Btn_OK->click();
    EXPECT_EQ(p.IdentText, "VR-310 G2.005");
    EXPECT_EQ(p.Resolution, "203");
    EXPECT_EQ(GlobalData.Emulation.Get(), "KVPL");
}

TEST_F(PortDialog, CancelLeavesTheCurrentPrinterAndTheAdapterChoiceIsReset) {
    main->SetSelectedAdapter("127.0.0.1");
    TPortSettingForm* d = Open();
    EXPECT_EQ(main->SelectedAdapter, "Default Adapter");
    EXPECT_EQ(GetSelectedAdapter(), "Default Adapter");
    EXPECT_EQ(Items(d->CbbNetAdapter), main->AdapterList);

    // A typed text is no item: the search then binds to no adapter.
    if (d->CbbNetAdapter->count() > 1) {
        d->CbbNetAdapter->setCurrentIndex(1);
        EXPECT_EQ(main->SelectedAdapter, main->AdapterList[1]);
    }
    d->CbbNetAdapter->setEditText("typed");
    EXPECT_EQ(main->SelectedAdapter, "");

    d->Btn_Cancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(port.Opens().empty());
    EXPECT_EQ(GetLastConnection().Name, "Before");
    EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "old");
    EXPECT_EQ(main->SelectedAdapter, "");   // the choice made in the dialog stays
}

TEST_F(PortDialog, NoPrinterFoundStillClosesWithOk) {
    TPortSettingForm* d = Open();
    // The header row alone: no empty row to select.
    EXPECT_EQ(d->GridRowCount(), 1);
    EXPECT_EQ(d->Grid_Printer->currentRow(), -1);
    d->Grid_Printer->selectAll();
    EXPECT_TRUE(d->Grid_Printer->selectedItems().isEmpty());
    EXPECT_EQ(d->Cbo_USB->count(), 0);
    d->Btn_OK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(port.Opens().empty());
    EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "");
    EXPECT_EQ(GetLastConnection().Kind, 4);
    EXPECT_EQ(GetLastConnection().Name, "");
}

TEST_F(PortDialog, GridRowsApplyToTheInterfaceControls) {
    TPortSettingForm* d = Open();
    d->FillGrid({"COM,VR-310,,19200,,COM2", "Network,VR-340,300,,10.0.0.7,6101", "Network,x,,,10.0.0.8,61x"});

    d->SetCurrentGridRow(2, 3);
    EXPECT_TRUE(d->RBtn_NET->isChecked());
    EXPECT_EQ(d->Ed_IP->text().toStdString(), "10.0.0.7");
    EXPECT_EQ(d->SpinEd_NetPort->value(), 6101);
    EXPECT_TRUE(d->Ed_IP->isEnabled() && d->SpinEd_NetPort->isEnabled());
    EXPECT_FALSE(d->Cbo_USB->isEnabled());

    d->SetCurrentGridRow(1, 3);
    EXPECT_TRUE(d->RBtn_COM->isChecked());
    EXPECT_EQ(Text(d->Cbo_COM), "COM2");
    EXPECT_EQ(Text(d->Cbo_BaudRate), "19200");
    EXPECT_TRUE(d->Cbo_COM->isEnabled() && d->Cbo_BaudRate->isEnabled());
    EXPECT_FALSE(d->Ed_IP->isEnabled());
    EXPECT_TRUE(d->Chk_AutoBaudRate->isEnabled());

    // The header row changes nothing.
    d->SetCurrentGridRow(0, 3);
    EXPECT_TRUE(d->RBtn_COM->isChecked());
    EXPECT_EQ(Text(d->Cbo_COM), "COM2");

    // A port cell that is no number is the class library's conversion error.
    {
        QSignalBlocker quiet(d->Grid_Printer);
        d->SetCurrentGridRow(3, 3);
    }
    EXPECT_THROW(d->ApplyGridSelection(), ConversionError);
    EXPECT_EQ(d->SpinEd_NetPort->value(), 6101);
}

TEST_F(PortDialog, PortTextsTheSpinEditTakes) {
    TPortSettingForm* d = Open();
    struct Case { const char* typed; int value; std::string shown; };
    const Case cases[] = {
        {"abc", 9100, "9100"},         // letters: the design value
        {"8080\r\n", 8080, "8080"},    // digits with CR LF: their number
        {"70000\n", 65535, "65535"},   // clamped to the range
        {"", 8000, ""},                // empty: left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d->SpinEd_NetPort->setValue(8000);
        d->SpinEd_NetPort->SetText(c.typed);
        EXPECT_EQ(d->SpinEd_NetPort->value(), c.value);
        EXPECT_EQ(d->SpinEd_NetPort->Text().toStdString(), c.shown);
    }
    // A number that is no integer, once CR and LF are gone: conversion error, value kept.
    d->SpinEd_NetPort->setValue(8000);
    {
        QSignalBlocker quiet(d->SpinEd_NetPort->Edit());
        d->SpinEd_NetPort->SetText("12.5\r\n");
    }
    EXPECT_THROW(d->SpinEd_NetPortChange(), ConversionError);
    EXPECT_EQ(d->SpinEd_NetPort->value(), 8000);
}

TEST_F(PortDialog, ComSearchListsEveryPortAndTheNextUseKeepsThem) {
    fx.AddTty("ttyS0", TtyKind::Uart);
    fx.AddTty("ttyS1", TtyKind::Uart);
    Play(port, {{"COM2", {"", "VR-310 G2.005\r\n"}}});
    TPortSettingForm* d = Open();
    EXPECT_EQ(Items(d->Cbo_COM), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));

    // A search that ends by an error (no baud rate chosen) still gives the controls back.
    d->Cbo_SearchInterface->setCurrentIndex(1);   // "COM"
    d->Cbo_BaudRate->setCurrentIndex(-1);
    EXPECT_THROW(d->Btn_SearchClick(), ConversionError);
    EXPECT_TRUE(d->Btn_OK->isEnabled() && d->Grid_Printer->isEnabled() && d->Grp_Communication->isEnabled());
    EXPECT_TRUE(TPortSettingForm::UnitPrinter.RecordAsCurrent);
    EXPECT_EQ(port.OpenCount(), 0);

    d->Cbo_BaudRate->setCurrentIndex(1);   // "9600"
    d->Btn_Search->click();
    EXPECT_EQ(d->GridRowCount(), 2);
    EXPECT_EQ(d->Cell(1, 1), "COM");
    EXPECT_EQ(d->Cell(6, 1), "COM2");
    EXPECT_EQ(Items(d->Cbo_COM), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_TRUE(d->RBtn_COM->isChecked());   // the first row was applied
    EXPECT_EQ(Text(d->Cbo_COM), "COM2");
    EXPECT_TRUE(d->Btn_OK->isEnabled() && d->Btn_Search->isEnabled() && d->Cbo_COM->isEnabled());
    EXPECT_TRUE(TPortSettingForm::UnitPrinter.RecordAsCurrent);
    EXPECT_EQ(GetLastConnection().Name, "Before");
    d->close();

    d = Open();
    EXPECT_EQ(Items(d->Cbo_COM), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(d->Cbo_COM->currentIndex(), -1);
}

TEST_F(PortDialog, ClosingOrCancelDuringASearchLeavesItAndThenCloses) {
    TwoUsbPrinters();
    enum class Leave { CloseBox, Cancel, Escape };
    for (const Leave leave : {Leave::CloseBox, Leave::Cancel, Leave::Escape}) {
        SCOPED_TRACE(leave == Leave::CloseBox ? "close box" : leave == Leave::Cancel ? "Cancel" : "Escape");
        TPortSettingForm* d = Open();
        QPointer<TPortSettingForm> alive = d;
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        port.Clear();
        PlayTwoUsbPrinters();
        bool shownWhileSearching = true, cancelEnabled = true;
        int writesAfterLeaving = -1;
        port.OnWrite([&](FakePort& p, const std::string&) {
            if (writesAfterLeaving >= 0) {
                ++writesAfterLeaving;
                return;
            }
            writesAfterLeaving = 0;
            cancelEnabled = d->Btn_Cancel->isEnabled();
            // The user's own input, as the window system delivers it during the search.
            if (leave == Leave::Cancel) testsupport::ClickAt(d->Btn_Cancel);
            else if (leave == Leave::Escape) testsupport::PressKey(d, Qt::Key_Escape);
            else d->close();
            shownWhileSearching = d->isVisible() && p.OpenCount() == 1;
        });
        d->Btn_Search->click();
        EXPECT_TRUE(cancelEnabled);
        EXPECT_TRUE(shownWhileSearching);
        EXPECT_EQ(writesAfterLeaving, 0);   // the probe in progress ended, nothing more was asked
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_EQ(d->GridRowCount(), 1);    // the header alone: nothing found
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_TRUE(d->Btn_OK->isEnabled());
        EXPECT_TRUE(TPortSettingForm::UnitPrinter.RecordAsCurrent);
        EXPECT_EQ(TPortSettingForm::UnitPrinter.Port.StopRequest, nullptr);
        delete alive.data();
        // The hook refers to this pass's locals: it goes with them, before the next pass opens
        // the dialog again.
        port.Clear();
        PlayTwoUsbPrinters();
    }
}

TEST_F(PortDialog, PortMenuRunsTheDialogWithItsNetworkFieldsAndShowsTheChosenPrinter) {
    testsupport::TempDir folder;
    folder.Write("PortSetting.ini", "[Port Setting]\r\nNetwork IP=10.1.2.3\r\nNetwork Port=6000\r\n");
    platform::SetProgramFilePath(folder.File("MorvinConfig"));
    fx.AddUsbPrinter({0, "7a2c", "0001", "AAA", "Vorla One", "1-1"});
    Play(port, {{"AAA", {"EEPROM[24]=104\r\n", "VR-310 G2.005\r\n"}}});

    // Once the dialog is up, note its network fields and press OK.
    std::string ip;
    int netPort = 0;
    RunPortMenu([&](TPortSettingForm& d) {
        ip = d.Ed_IP->text().toStdString();
        netPort = d.SpinEd_NetPort->value();
        d.Ed_IP->setText("10.9.9.9");
        d.Btn_OK->click();
    });
    platform::SetProgramFilePath("");

    EXPECT_EQ(ip, "10.1.2.3");
    EXPECT_EQ(netPort, 6000);
    EXPECT_EQ(main->findChild<TPortSettingForm*>(), nullptr);
    std::vector<std::string> panels;
    for (int i = 0; i < 4; ++i) panels.push_back(main->MyStatusBar->PanelText(i));
    EXPECT_EQ(panels, (std::vector<std::string>{"Connected", "    USB001", "    Vorla One#AAA", "    VR-310 G2.005"}));
    EXPECT_NE(testsupport::TempDir::Read(folder.File("PortSetting.ini")).find("Network IP=10.9.9.9"), std::string::npos);
}

TEST_F(PortDialog, PortMenuGivesTheDialogTheCheckedLanguagesTexts) {
    testsupport::TempDir folder;
    folder.Write("German.lng",
                 "[Main]\r\nName=Deutsch\r\n[Common]\r\nPortSetting=Anschluss\r\nOK=Gut\r\nCancel=Abbruch\r\n"
                 "PrinterList=Druckerliste\r\nCommunication=Verbindung\r\nSearchPrinter=Suchen\r\n"
                 "AutoBaudRate=Automatisch\r\nCustomize=Anpassen\r\n");
    platform::SetProgramFilePath(folder.File("MorvinConfig"));
    main = std::make_unique<TMainForm>(TTool::Config);

    std::vector<std::string> texts;
    RunPortMenu([&](TPortSettingForm& d) {
        texts = {d.windowTitle().toStdString(), d.Btn_OK->text().toStdString(), d.Btn_Cancel->text().toStdString(),
                 d.Btn_Search->text().toStdString(), d.Grp_PrinterList->title().toStdString(),
                 d.Grp_Communication->title().toStdString(), d.Chk_AutoBaudRate->text().toStdString(),
                 d.RBtn_NET->text().toStdString()};
        d.Btn_Cancel->click();
    });
    platform::SetProgramFilePath("");
    EXPECT_EQ(texts, (std::vector<std::string>{"Anschluss", "Gut", "Abbruch", "Suchen", "Druckerliste", "Verbindung",
                                               "Automatisch", "Network"}));
    EXPECT_EQ(main->MyStatusBar->PanelText(0), "Disconnected");   // Cancel: nothing shown
}
