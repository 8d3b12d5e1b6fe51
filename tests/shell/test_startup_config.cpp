// MorvinConfig as it starts: its page preset, its own .ini in the page, the first USB printer
// that answers connected (fixture sysfs tree, printer simulators on ptys), and the page adapted
// to the model of the printer the status bar shows.
#include "pages/config/TXeConfigFrame.h"
#include "printer/stDataInfo.h"
#include "tests/shell/StartupTestSupport.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include <cstdlib>
#include <memory>

namespace {

using startuptest::Panels;
using startuptest::Texts;
using testsupport::FixtureUsbPrinter;
using testsupport::PrinterSimulator;
using testsupport::Reply;

Texts Items(const QComboBox* box) {
    Texts items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

bool WiFiTabShown(const TXeConfigFrame& page) {
    return page.PageCtrl_IO->isTabVisible(page.PageCtrl_IO->indexOf(page.Tab_WiFi));
}

std::vector<QWidget*> DisplayControls(const TXeConfigFrame& p) {
    return {p.Chk_LcdLang, p.Lbl_LcdLang, p.Cbo_LcdLang, p.Chk_LcdPwd, p.Lbl_LcdPwd, p.Cbo_LcdPwd, p.Ed_LcdPwd};
}

const Texts kFive{"Auto", "KVPL", "KEPL", "KZPL", "KDPL"};
const Texts kSix{"Auto", "KVPL", "KEPL", "KZPL", "KDPL", "KPOS"};

// The program in a folder of its own, so its own .ini is the test's.
class ConfigStart : public startuptest::ToolFolder {
protected:
    ConfigStart() : ToolFolder("MorvinConfig") {}
    void SetUp() override {
        saved_ = DataInfo;
        ToolFolder::SetUp();
    }
    void TearDown() override {
        ToolFolder::TearDown();
        DataInfo = saved_;
    }
    TMainForm& Start() { return ToolFolder::Start(TTool::Config); }

    stDataInfo saved_;
};

TEST_F(ConfigStart, PresetsThePageAndShowsItsOwnIni) {
    struct Case {
        const char* what;
        const char* ini;   // nullptr: no own .ini
        int darkness;
        const char* alias;
        int netPort;
        bool wep;
        bool psk;
    } cases[] = {
        {"no own .ini: the defaults", nullptr, 9, "Printer", 9100, false, false},
        // The own .ini is read whatever its APName says.
        {"WEP", "[Main]\r\nAPName=Other\r\n[PrinterConfig]\r\nDarkness_Value=4\r\n"
                "[PrinterIO]\r\nAliasName=Lab\r\nNetPort=9200\r\nSecurity=1\r\n",
         4, "Lab", 9200, true, false},
        {"WPA2-PSK", "[PrinterIO]\r\nSecurity=3\r\nPSK=secret12\r\n", 9, "Printer", 9100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_.File("MorvinConfig.ini"));
        if (c.ini) dir_.Write("MorvinConfig.ini", c.ini);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        TMainForm& f = Start();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        TXeConfigFrame& page = *f.ConfigFrame;

        const QDateTime shown(page.DateTimePicker_Date->date(), page.DateTimePicker_Time->time());
        EXPECT_TRUE(shown >= before && shown <= after) << shown.toString().toStdString();
        EXPECT_EQ(page.CompletionText, "Finished!");
        EXPECT_EQ(Panels(f), (Texts{"Disconnected", "", "", ""}));

        EXPECT_EQ(page.Cbo_Darkness->currentIndex(), c.darkness);
        EXPECT_EQ(page.Ed_Alias->text().toStdString(), c.alias);
        EXPECT_EQ(page.SpinEd_NetPort->value(), c.netPort);
        // The security handler ran on the loaded choice.
        EXPECT_EQ(page.Ed_WepKey_1->isEnabled(), c.wep);
        EXPECT_EQ(page.Cbo_Authentication->isEnabled(), c.wep);
        EXPECT_EQ(page.Ed_PSK->isEnabled(), c.psk);
        if (c.psk) {
            EXPECT_EQ(page.Ed_PSK->text().toStdString(), "secret12");
        }
        form_.reset();
    }
}

// What the status bar shows for a printer decides what the configuration page offers.
TEST_F(ConfigStart, PageFollowsTheModelOfThePrinterShown) {
    struct Case {
        const char* ident;
        bool boot;
        const char* model;   // expected in Ed_PrinterModel ("kept" when unchanged)
        Texts simulations;
        bool display;        // expected state of the display controls
        bool displayBefore;  // their state before
    } cases[] = {
        {"DR50i G1.001", false, "DR50i", kSix, true, false},
        {"JW-208 T1.000", false, "JW-208", kSix, false, true},
        {"DR40x G1.001", false, "DR40x", kFive, false, true},   // KPOS needs the exact name
        {"DR40 G1.001", false, "DR40", kSix, false, true},
        {"dr50i G1.001", false, "dr50i", kFive, true, false},   // case matters for KPOS
        {"VR-4100 G2.005", false, "VR-4100", kFive, true, false},
        {"KVRo-3 G1.000", false, "KVRo-3", kFive, true, false},
        {"VR-310 G2.005", true, "VR-310", kFive, false, true},  // boot loader answered
        // No blank: model, resolution and display controls stay as they were.
        {"BOOTLOADER", true, "kept", kFive, true, true},
        {"BOOTLOADER", true, "kept", kFive, false, false},
    };
    TMainForm& f = Start();
    TXeConfigFrame& page = *f.ConfigFrame;

    // A printer without a port description: the page is left alone.
    VorlaPrinter closed;
    closed.IdentText = "DR50i G1.001";
    f.UpdateStatusBar(&closed);
    EXPECT_EQ(Panels(f), (Texts{"Disconnected", "", "", ""}));
    EXPECT_EQ(page.Cbo_Simulation->count(), 7);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident);
        page.Ed_PrinterModel->setText("kept");
        page.Ed_Resolution->setText("kept");
        for (QWidget* w : DisplayControls(page)) w->setEnabled(c.displayBefore);
        page.Cbo_Simulation->setCurrentIndex(1);
        // The opposite of what the printer's mode asks for.
        page.PageCtrl_IO->setTabVisible(page.PageCtrl_IO->indexOf(page.Tab_WiFi), !c.boot);
        for (QWidget* w : {static_cast<QWidget*>(page.Chk_Simulation), static_cast<QWidget*>(page.Ed_Alias),
                           static_cast<QWidget*>(page.SpinEd_NetPort)})
            w->setEnabled(!c.boot);

        VorlaPrinter printer;
        printer.PortType = "Network";
        printer.PortText = "127.0.0.1 : 9100";
        printer.IdentText = c.ident;
        printer.Resolution = "300";
        printer.BootMode = c.boot;
        f.UpdateStatusBar(&printer);

        EXPECT_EQ(Panels(f), (Texts{"Connected", "    Network", "    127.0.0.1 : 9100", std::string("    ") + c.ident}));
        EXPECT_EQ(Items(page.Cbo_Simulation), c.simulations);
        EXPECT_EQ(page.Cbo_Simulation->currentIndex(), -1);
        EXPECT_EQ(page.Ed_PrinterModel->text().toStdString(), c.model);
        EXPECT_EQ(page.Ed_Resolution->text().toStdString(), std::string(c.model) == "kept" ? "kept" : "300");
        for (QWidget* w : DisplayControls(page)) EXPECT_EQ(w->isEnabled(), c.display) << w->objectName().toStdString();
        EXPECT_EQ(page.Chk_Simulation->isEnabled(), c.boot);
        EXPECT_EQ(page.Lbl_Simulation->isEnabled(), c.boot);
        EXPECT_EQ(page.Cbo_Simulation->isEnabled(), c.boot);
        EXPECT_EQ(WiFiTabShown(page), c.boot);
        EXPECT_EQ(page.Ed_Alias->isEnabled(), c.boot);
        EXPECT_EQ(page.SpinEd_NetPort->isEnabled(), c.boot);
    }
}

// USB printers in the fixture tree, each behind a simulator of its own that answers on the
// test clock.
class ConfigAutoConnect : public ConfigStart {
protected:
    enum Kind { Answers, AnswersOther, Silent, BadEeprom };

    PrinterSimulator& AddPrinter(int lp, const char* serial) {
        FixtureUsbPrinter printer;
        printer.lp = lp;
        printer.serial = serial;
        printer.usbPort = "1-" + std::to_string(lp + 1);
        fixture_.AddUsbPrinter(printer);
        sims_.push_back(std::make_unique<PrinterSimulator>());
        clock_.Connect(*sims_.back());
        const std::string pty = sims_.back()->StartPty();
        EXPECT_FALSE(pty.empty());
        EXPECT_TRUE(fixture_.LinkDeviceNode("usb/lp" + std::to_string(lp), pty));
        return *sims_.back();
    }
    void Behave(PrinterSimulator& sim, Kind kind) {
        sim.ClearRules();
        sim.DiscardUnread();
        if (kind == Silent) return;
        sim.LoadDefaultRules();
        if (kind == AnswersOther) sim.OnLine("~B", Reply::Text("\r\nVR-320 G2.100\r\n"));
        if (kind == BadEeprom) sim.OnLine("~~INTERNALCOMMANDM5,24", Reply::Text("EEPROM[24]=x1\r\n"));
    }
    void ExpectConnectedTo(const Texts& panels) {
        EXPECT_EQ(Panels(*form_), panels);
        // The page took the printer's model: a native answer, so no WiFi tab.
        const TXeConfigFrame& page = *form_->ConfigFrame;
        EXPECT_EQ(page.Ed_PrinterModel->text(), "VR-310");
        EXPECT_EQ(page.Ed_Resolution->text(), "203");
        EXPECT_EQ(Items(page.Cbo_Simulation), kFive);
        EXPECT_FALSE(WiFiTabShown(page));
        // The pages reopen the printer shown.
        EXPECT_EQ(GetLastConnection().Name, panels[2].substr(4));
    }
    testsupport::TestClock clock_;
    std::vector<std::unique_ptr<PrinterSimulator>> sims_;
};

const Texts kFirstShown{"Connected", "    USB001", "    Vorla VR-310#AAA111", "    VR-310 G2.005"};
const Texts kSecondShown{"Connected", "    USB002", "    Vorla VR-310#BBB222", "    VR-310 G2.005"};

TEST_F(ConfigAutoConnect, ConnectsTheFirstPrinterThatAnswers) {
    PrinterSimulator& first = AddPrinter(0, "AAA111");
    PrinterSimulator& second = AddPrinter(1, "BBB222");
    Behave(first, Silent);
    TMainForm& f = Start();
    ExpectConnectedTo(kSecondShown);
    EXPECT_TRUE(boxes_.boxes.empty());

    // The same on the running window, with other answers.
    struct Case {
        const char* what;
        Kind first, second;
        Texts panels;
        const char* errorBox;   // nullptr: none
    } cases[] = {
        {"the first answers: the second is not tried", Answers, AnswersOther, kFirstShown, nullptr},
        {"none answers: the last attempt's result", Silent, Silent, {"Disconnected", "", "", ""}, nullptr},
        // An answer that cannot be read is reported, and the search goes on with the next one.
        {"the first cannot be read", BadEeprom, Answers, kSecondShown, "'x1' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Behave(first, c.first);
        Behave(second, c.second);
        boxes_.boxes.clear();
        f.MyStatusBar->SetPanels({"Connected", "    Network", "    10.0.0.9 : 9100", "    earlier"});
        f.ConfigFrame->Ed_PrinterModel->clear();

        f.AutoConnectUsb();
        if (c.panels[0] == "Connected") {
            ExpectConnectedTo(c.panels);
        } else {
            EXPECT_EQ(Panels(f), c.panels);
        }
        if (c.errorBox) {
            ASSERT_EQ(boxes_.boxes.size(), 1u);
            EXPECT_EQ(boxes_.boxes.front().kind, TBoxKind::Error);
            EXPECT_EQ(boxes_.boxes.front().text, c.errorBox);
        } else {
            EXPECT_TRUE(boxes_.boxes.empty());
        }
    }
}

// For a look at the tool: MORVIN_SCREENS names a folder for the picture.
TEST_F(ConfigAutoConnect, Screenshot) {
    const char* screens = std::getenv("MORVIN_SCREENS");
    if (!screens) GTEST_SKIP() << "MORVIN_SCREENS not set";
    AddPrinter(0, "ABC123");
    TMainForm& f = Start();
    f.show();
    testsupport::PumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(screens) + "/morvinconfig.png"));
}

}  // namespace
