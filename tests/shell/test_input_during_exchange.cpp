// What the user clicks or types while an exchange runs (the window handles its events during
// the exchange) changes neither what the exchange sends nor what the page shows when it ends:
// input reaches only what the exchange keeps usable, and nothing else starts meanwhile. Every
// input here is given as the window system gives it (through the window and the application's
// event handling), in the middle of the exchange.
#include "gui/ExchangeGuard.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "pages/config/TXeConfigFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "printer/VorlaPrinter.h"
#include "shell/TMainForm.h"
#include "shell/TPortSettingForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/FakePort.h"
#include "tests/support/MainWindowOnFakePort.h"
#include "tests/support/PortDialogFixture.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/RealInput.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::ClickAt;
using testsupport::FakePort;

// Three files in the download list, each of its own bytes.
const std::vector<std::string> kListed = {std::string(3000, 'A'), std::string(3000, 'B'), std::string(3000, 'C')};
// A file the user picks during the download.
const std::string kPicked(3000, 'Z');

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct World {
    TMainForm& form;
    FakePort& port;
    testsupport::TempDir& dir;
    testsupport::BoxRecorder& boxes;
    int& dialogs;   // file dialogs asked for
};

struct Case {
    const char* name;
    TTool tool;
    // Sets the page up; returns the part of a write at which the input comes.
    std::function<std::string(World&)> arrange;
    // The user's input, in the middle of the exchange.
    std::function<void(World&)> input;
    // Runs the exchange to its end.
    std::function<void(World&)> run;
    // What must hold afterwards.
    std::function<void(World&)> check;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Brings the tab pages that hold `widget` to the front, so that it is on screen.
void ShowTab(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) tabs->setCurrentWidget(w);
    }
}

std::string ListForDownload(World& w) {
    TXeLoaderFrame& page = *w.form.LoaderFrame;
    for (size_t i = 0; i < kListed.size(); ++i) {
        const std::string name = "file" + std::to_string(i);
        page.AddDownloadEntry("ANY", name, w.dir.Write(name + ".prn", kListed[i]), "", 3000);
    }
    w.dir.Write("picked.cmd", kPicked);
    ShowTab(page.Tab_Download);
    return kListed[0].substr(0, 64);
}

// Every listed file went out once, nothing else did, the page said so and emptied its list.
void AllListedWentOut(World& w) {
    const std::string written = w.port.Written();
    for (const std::string& file : kListed) {
        const size_t at = written.find(file);
        EXPECT_NE(at, std::string::npos) << "a listed file was not sent";
        if (at != std::string::npos) {
            EXPECT_FALSE(Contains(written.substr(at + 1), file)) << "a file went twice";
        }
    }
    EXPECT_FALSE(Contains(written, kPicked));
    EXPECT_EQ(w.dialogs, 0);
    EXPECT_EQ(w.boxes.Texts(), std::vector<std::string>{"Download Complete!!"});
    EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
}

const Case kCases[] = {
    {"command file added during Start Download", TTool::Loader, ListForDownload,
     [](World& w) { ClickAt(w.form.LoaderFrame->BitBtn_Cmd); },
     [](World& w) { w.form.LoaderFrame->Btn_DownloadClick(); }, AllListedWentOut},
    {"Clear All during Start Download", TTool::Loader, ListForDownload,
     [](World& w) { ClickAt(w.form.LoaderFrame->Btn_ClearAll); },
     [](World& w) { w.form.LoaderFrame->Btn_DownloadClick(); }, AllListedWentOut},
    // The font dialog's "overwrite?" replaces the first entry by a new one at the list's end.
    {"font replaced during Start Download", TTool::Loader, ListForDownload,
     [](World& w) { ClickAt(w.form.LoaderFrame->BitBtn_Font); },
     [](World& w) { w.form.LoaderFrame->Btn_DownloadClick(); }, AllListedWentOut},
    {"tick during Set's emulation query", TTool::Config,
     [](World& w) {
         TXeConfigFrame& page = *w.form.ConfigFrame;
         ShowTab(page.Tab_Config);
         page.Chk_Darkness->setChecked(true);
         page.Chk_Speed->setChecked(false);
         w.port.ReplyTo("~B", {"VR-310 G2.005\r\n", "F/W : VR-310 G2.005\r\n"});
         return std::string("~B");
     },
     [](World& w) { ClickAt(w.form.ConfigFrame->Chk_Speed); },
     [](World& w) { w.form.ConfigFrame->Btn_Set_ConfigClick(); },
     [](World& w) {
         const std::string written = w.port.Written();
         EXPECT_TRUE(Contains(written, "~S,ESA\r\n^H"));
         EXPECT_FALSE(Contains(written, "^S")) << "a tick given during the query was written";
         EXPECT_FALSE(w.form.ConfigFrame->Chk_Speed->isChecked());
     }},
    {"File Open during an interface Get", TTool::Config,
     [](World& w) {
         w.dir.Write("other.rcp", "[Network]\r\nAlias=FromRecipe\r\n");
         return std::string("\r\n");
     },
     [](World& w) {
         EXPECT_FALSE(testsupport::ChooseMenuItem(w.form.MyMainMenu, w.form.mi_File, w.form.mi_Open))
             << "the File menu opened during the exchange";
     },
     [](World& w) { w.form.ConfigFrame->Btn_Get_IOClick(); },
     [](World& w) {
         EXPECT_EQ(w.dialogs, 0);
         EXPECT_NE(FromQ(w.form.ConfigFrame->Ed_Alias->text()), "FromRecipe");
     }},
    {"USB radio during a directory read", TTool::Loader,
     [](World& w) {
         ShowTab(w.form.LoaderFrame->RBtn_ByUSB);
         w.port.ReplyTo("~MDIR", {"Label:\r\nSHIP.LBL\r\n"});
         return std::string("~MDIR");
     },
     // On the radio's mark: a click beside its caption does not choose it.
     [](World& w) {
         QRadioButton* usb = w.form.LoaderFrame->RBtn_ByUSB;
         ClickAt(usb, QPoint(6, usb->height() / 2));
     },
     [](World& w) { w.form.LoaderFrame->Btn_RefreshClick(); },
     [](World& w) {
         EXPECT_TRUE(w.form.LoaderFrame->RBtn_ByPrinter->isChecked());
         EXPECT_FALSE(w.form.LoaderFrame->RBtn_ByUSB->isChecked());
     }},
};

class InputDuringExchange : public ::testing::TestWithParam<Case> {};

TEST_P(InputDuringExchange, ReachesOnlyWhatTheExchangeKeepsUsable) {
    const Case& c = GetParam();
    int dialogs = 0;
    std::string picked;
    SetFileDialogHook([&](QFileDialog&, std::string& chosen) {
        ++dialogs;
        chosen = picked;
        return true;
    });
    // The font button's own dialogs end by replacing the first listed entry.
    TXeLoaderFrame::SetFontButtonHandler([&](TXeLoaderFrame& page) {
        ++dialogs;
        page.RemoveDownloadEntry(0);
        page.AddDownloadEntry("ANY", "font", picked, "", 3000);
    });
    TXeLoaderFrame::DownloadTypes.clear();
    testsupport::MainWindowOnFakePort window(c.tool);
    window.form->resize(1000, 760);
    window.CurrentPrinterOnLpt1();
    TMainForm& form = *window.form;
    FakePort& port = window.port;
    picked = window.dir.File(c.tool == TTool::Config ? "other.rcp" : "picked.cmd");

    World w{form, port, window.dir, window.boxes, dialogs};
    const std::string at = c.arrange(w);
    bool given = false;
    bool gateHeld = false;
    port.OnWrite([&](FakePort&, const std::string& written) {
        if (given || !Contains(written, at)) return;
        given = true;
        gateHeld = ExchangeGuard::Running();
        c.input(w);
    });
    c.run(w);

    EXPECT_TRUE(given);
    EXPECT_TRUE(gateHeld);
    c.check(w);
    EXPECT_FALSE(ExchangeGuard::Running());
    EXPECT_FALSE(InsideExchange());
    SetFileDialogHook(nullptr);
    TXeLoaderFrame::SetFontButtonHandler({});
    window.form.reset();
    TXeLoaderFrame::DownloadTypes.clear();
}

INSTANTIATE_TEST_SUITE_P(Exchanges, InputDuringExchange, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The port dialog's OK exchange: an address typed and Cancel pressed while it identifies the
// printer change nothing; the dialog ends with OK and the fields it had at OK.
class PortDialogOkInput : public testsupport::PortDialogFixture {
protected:
    void SetUp() override {
        SetLastConnection({});
        PortDialogFixture::SetUp();
    }
    testsupport::TestClock clock;
};

// A network printer that answers the identification in two pieces, 2.5 s apart, and the
// dialog set to it.
class PortDialogOkOnNetwork : public PortDialogOkInput {
protected:
    void SetUp() override {
        PortDialogOkInput::SetUp();
        clock.Connect(printer);
        const int tcpPort = printer.StartTcp();
        ASSERT_NE(tcpPort, 0);
        printer.ClearRules();
        printer.OnLine("~B", testsupport::Reply::Chunks({"\r\nBOOT 1.00 F/W", " : VR-340 Z1.10\r\n"}, 2500));
        d = Open();
        d->RBtn_NET->setChecked(true);
        d->RBtn_InterfaceClick();
        d->Ed_IP->setText("127.0.0.1");
        d->SpinEd_NetPort->setValue(tcpPort);
    }
    testsupport::PrinterSimulator printer;
    TPortSettingForm* d = nullptr;
};

TEST_F(PortDialogOkOnNetwork, FieldsTypedAndCancelPressedDuringOkChangeNothing) {

    bool given = false;
    testsupport::AtNextPump([&] {
        given = ExchangeGuard::Running();
        ClickAt(d->Ed_IP);
        testsupport::PressKey(d, Qt::Key_End);
        testsupport::TypeText(d, "9");
        ClickAt(d->Btn_Cancel);
    });
    d->Btn_OKClick();

    EXPECT_TRUE(given);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(FromQ(d->Ed_IP->text()), "127.0.0.1");
    EXPECT_EQ(GetLastConnection().IpAddress, "127.0.0.1");
    EXPECT_EQ(TPortSettingForm::UnitPrinter.IdentText, "VR-340 Z1.10");
}

// The close box during OK leaves the identification's read at once; the dialog still ends
// with OK and the fields of the click.
TEST_F(PortDialogOkOnNetwork, CloseBoxDuringOkEndsItsReadAtOnce) {
    int64_t closedAt = -1;
    testsupport::AtNextPump([&] {
        closedAt = clock.Time();
        d->close();
    });
    d->Btn_OKClick();

    ASSERT_GE(closedAt, 0);
    EXPECT_LT(clock.Time() - closedAt, 1000);   // not the 2.5 s to the reply's end
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(FromQ(d->Ed_IP->text()), "127.0.0.1");
    EXPECT_EQ(TPortSettingForm::UnitPrinter.Port.StopRequest, nullptr);
    EXPECT_FALSE(ExchangeGuard::Running());
}

}  // namespace
