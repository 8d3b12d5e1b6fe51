// USB printers plugged in and pulled out while the window runs: a fixture sysfs tree stands
// for the machine, the printer simulator's pty for the printer, and notices are injected
// through the window's hot-plug monitor as udev would deliver them.
#include "gui/StatusPanels.h"
#include "pages/config/TXeConfigFrame.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TestClock.h"

#include <QComboBox>

namespace {

using testsupport::BoxRecorder;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::FixtureUsbPrinter;
using testsupport::PrinterSimulator;
using testsupport::SysfsFixture;

using PanelTexts = std::vector<std::string>;

PanelTexts Panels(const TMainForm& form) {
    PanelTexts texts;
    for (int i = 0; i < form.MyStatusBar->PanelCount(); ++i) texts.push_back(form.MyStatusBar->PanelText(i));
    return texts;
}

const PanelTexts kDisconnected{"Disconnected", "", "", ""};
const PanelTexts kShownVr310{"Connected", "    USB001", "    Vorla VR-310#ABC123", "    VR-310 G2.005"};

class UsbPlug : public ::testing::Test {
protected:
    void SetUp() override {
        // The window starts with no USB printer present (its start-up search would otherwise
        // show the printer at once); the printer is plugged in afterwards.
        form_ = std::make_unique<TMainForm>(TTool::Update);
        ASSERT_NE(form_->Hotplug(), nullptr);
        ASSERT_EQ(Panels(*form_), kDisconnected);
        clock_.Connect(sim_);
        sysPath_ = fixture_.AddUsbPrinter(printer_);
        std::string pty = sim_.StartPty();
        ASSERT_FALSE(pty.empty());
        ASSERT_TRUE(fixture_.LinkDeviceNode("usb/lp0", pty));
    }

    void Notice(const std::string& action, const std::string& sysPath) {
        form_->Hotplug()->Inject({action, sysPath, ""});
    }

    BoxRecorder boxes_;
    SysfsFixture fixture_;
    FixtureUsbPrinter printer_;
    std::string sysPath_;
    testsupport::TestClock clock_;   // the printer answers on it
    PrinterSimulator sim_;
    std::unique_ptr<TMainForm> form_;
};

TEST_F(UsbPlug, ArrivalIdentifiesThePrinterAndRemovalShowsDisconnected) {
    Notice("add", sysPath_);
    ASSERT_TRUE(PumpUntil([&] { return form_->MyStatusBar->PanelText(0) == "Connected"; }));
    EXPECT_EQ(Panels(*form_), kShownVr310);
    EXPECT_EQ(sim_.Lines(), (std::vector<std::string>{"~~INTERNALCOMMANDM5,24", "^XSET,LCDTYPE,", "~B", "~B"}));
    // The printer reported an LCD type: the configuration page offers the LCD languages.
    EXPECT_EQ(form_->ConfigFrame->Cbo_LcdLang->count(), 12);

    // Unplugged: sysfs forgets the device before the notice arrives.
    fixture_.RemoveUsbPrinter(printer_);
    Notice("remove", sysPath_);
    ASSERT_TRUE(PumpUntil([&] { return form_->MyStatusBar->PanelText(0) == "Disconnected"; }));
    EXPECT_EQ(Panels(*form_), kDisconnected);
}

TEST_F(UsbPlug, PrinterThatDoesNotAnswerLeavesDisconnected) {
    sim_.ClearRules();
    Notice("add", sysPath_);
    ASSERT_TRUE(PumpUntil([&] { return sim_.Lines().size() == 4; }));
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Panels(*form_), kDisconnected);
}

// A resolution that is no number ends the identification with the class library's error box;
// the window goes on following notices and can be closed.
TEST_F(UsbPlug, ConversionErrorDuringIdentificationEndsOnlyThatHandling) {
    sim_.OnLine("~~INTERNALCOMMANDM5,24", testsupport::Reply::Text("EEPROM[24]=x1\r\n"));
    form_->show();
    Notice("add", sysPath_);
    ASSERT_TRUE(PumpUntil([&] { return !boxes_.boxes.empty(); }));
    EXPECT_EQ(boxes_.boxes.back().kind, TBoxKind::Error);
    EXPECT_EQ(boxes_.boxes.back().text, "'x1' is not a valid integer value.");
    EXPECT_EQ(Panels(*form_), kDisconnected);

    sim_.ClearRules();
    sim_.LoadDefaultRules();
    sim_.ClearRecord();
    Notice("add", sysPath_);
    ASSERT_TRUE(PumpUntil([&] { return form_->MyStatusBar->PanelText(0) == "Connected"; }));
    EXPECT_EQ(Panels(*form_), kShownVr310);
    form_->close();
    EXPECT_FALSE(form_->isVisible());
}

struct IgnoredCase {
    const char* name;
    const char* vendor;         // of the printer the notice is about
    PanelTexts shown;           // the status bar before the notice
    const char* action;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

class UsbPlugIgnored : public UsbPlug, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(UsbPlugIgnored, StatusBarAndPrinterUntouched) {
    const IgnoredCase& c = GetParam();
    FixtureUsbPrinter other;
    other.lp = 1;
    other.idVendor = c.vendor;
    other.serial = "XYZ789";
    other.usbPort = "1-2";
    std::string otherPath = fixture_.AddUsbPrinter(other);
    // Should the window open the other printer, the simulator would hear it.
    ASSERT_TRUE(fixture_.LinkDeviceNode("usb/lp1", sim_.PtyPath()));
    form_->MyStatusBar->SetPanels(c.shown);

    Notice(c.action, otherPath);
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Panels(*form_), c.shown);
    EXPECT_TRUE(sim_.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Notices, UsbPlugIgnored,
    ::testing::Values(
        IgnoredCase{"OtherVendorPluggedIn", "04b8", kDisconnected, "add"},
        IgnoredCase{"PluggedInWhileAnotherIsShown", "7a2c", kShownVr310, "add"},
        IgnoredCase{"OtherPrinterRemoved", "7a2c", kShownVr310, "remove"},
        IgnoredCase{"RemovedWhileNetworkPrinterShown", "7a2c",
                    {"Connected", "    Network", "    Vorla VR-310#XYZ789", "    VR-310 G2.005"}, "remove"},
        IgnoredCase{"OtherVendorRemoved", "04b8",
                    {"Connected", "    USB002", "    Vorla VR-310#XYZ789", "    VR-310 G2.005"}, "remove"}),
    [](const ::testing::TestParamInfo<IgnoredCase>& info) { return std::string(info.param.name); });

// While the identification waits for the printer with the event loop running, a second
// printer arrives, the first is pulled and the user closes the window. The exchange runs to
// its end undisturbed; then the notices are handled in order and the window closes.
TEST_F(UsbPlug, NoticesAndCloseDuringIdentificationWaitForItsEnd) {
    FixtureUsbPrinter second;
    second.lp = 1;
    second.serial = "XYZ789";
    second.usbPort = "1-2";
    std::string secondPath = fixture_.AddUsbPrinter(second);
    ASSERT_TRUE(fixture_.LinkDeviceNode("usb/lp1", sim_.PtyPath()));

    TMainForm* form = form_.get();
    form->show();
    testsupport::Rule during;
    during.pattern = "~~INTERNALCOMMANDM5,24";
    during.times = 1;
    during.respond = [&](const std::string&) {
        form->Hotplug()->Inject({"add", secondPath, ""});
        form->Hotplug()->Inject({"remove", sysPath_, ""});
        QMetaObject::invokeMethod(form, [form] { form->close(); }, Qt::QueuedConnection);
        return testsupport::Reply::Text(PrinterSimulator::kEepromReply);
    };
    sim_.AddRule(during);

    Notice("add", sysPath_);
    ASSERT_TRUE(PumpUntil([&] { return !form->isVisible(); }));
    // One identification, not interleaved with another open of the port.
    EXPECT_EQ(sim_.Lines(), (std::vector<std::string>{"~~INTERNALCOMMANDM5,24", "^XSET,LCDTYPE,", "~B", "~B"}));
    // The second printer came while the first was shown; the first was then pulled.
    EXPECT_EQ(Panels(*form), kDisconnected);
}

}  // namespace
