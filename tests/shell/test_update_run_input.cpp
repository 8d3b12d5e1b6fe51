// MorvinUpdate's window during an update run, with the user's input given as the window system
// gives it, in the middle of the run: the controls the run keeps usable act on it and the others
// take nothing; the object-download composer's own exchange does not switch the menus on; and
// closing the window ends the run and the window, within a second also when a worker's
// stalled-write question comes just after the close.
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/loader/fonts/LoaderFontHost.h"
#include "pages/update/TXeUpdateFrame.h"
#include "platform/PortDevice.h"
#include "shell/TForm_Version.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/MainWindowOnFakePort.h"
#include "tests/support/RealInput.h"
#include "tests/support/WriteGate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::FakePort;

constexpr int kRows = 3;
const std::string kImage(4096, 'i');

// Clicks `widget` once it is where a click at its centre lands: the grid places its cell
// widgets while the window handles its events.
void ClickOnScreen(QWidget* widget) {
    QWidget* top = widget->window();
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
        return widget->isVisible() && (hit == widget || widget->isAncestorOf(hit));
    })) << widget->objectName().toStdString() << " never came on screen";
    testsupport::ClickAt(widget);
}

std::string CaseName(const char* text) {
    std::string name;
    for (const char* p = text; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

void ClickHelp(TMainForm& form) {
    testsupport::ClickAt(form.MyMainMenu, form.MyMainMenu->actionGeometry(form.mi_Help).center());
}

// The main menus the window shows (a hidden one stays off whatever is asked of it).
std::vector<QAction*> MainMenus(const TMainForm& form) {
    std::vector<QAction*> shown;
    for (QAction* item : {form.mi_File, form.mi_Port, form.mi_Lang, form.mi_Help, form.mi_Open, form.mi_Save,
                          form.mi_Customize})
        if (item->isVisible()) shown.push_back(item);
    return shown;
}

bool AnyMenuOn(const TMainForm& form) {
    for (QAction* item : MainMenus(form))
        if (item->isEnabled()) return true;
    return false;
}

// Notes every window shown while it lives (a box, a dialog, a list or menu that pops up) and
// closes it at once, so that a modal one hands control back.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(receiver);
        if (event->type() == QEvent::Show && w && w->isWindow() && w->windowType() != Qt::ToolTip) {
            names.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString());
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }
    std::vector<std::string> names;
};

// The window's close as the run meets it: the clock when the request reaches the window, and
// a step taken on the main thread at the run's waits after it (the run has then handled the
// close and gone on), until the step says it is done.
class CloseWatch : public QObject {
public:
    CloseWatch(testsupport::TestClock& clock, QWidget& window, std::function<bool()> step)
        : clock_(clock), window_(window), step_(std::move(step)), main_(std::this_thread::get_id()) {
        window_.installEventFilter(this);
        clock_.OnSleep([this](int) {
            if (!seen || stepped || std::this_thread::get_id() != main_) return;
            waited = true;
            stepped = step_();
        });
    }
    ~CloseWatch() override {
        clock_.OnSleep(nullptr);
        window_.removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && !seen) {
            at = clock_.Time();
            seen = true;
        }
        return false;
    }

    std::atomic<bool> seen{false};
    std::atomic<bool> waited{false};    // the run has waited since the close
    std::atomic<bool> stepped{false};
    int64_t at = 0;

private:
    testsupport::TestClock& clock_;
    QWidget& window_;
    std::function<bool()> step_;
    const std::thread::id main_;
};

// Every port opened while it lives, with a look at each write the device is asked for, also at
// one the printer takes nothing of (the fake port's own hook sees only writes that moved bytes).
class WriteAttempts {
public:
    using Hook = std::function<void(const std::string& device, const platform::IoResult& result)>;
    explicit WriteAttempts(Hook hook) : hook_(std::move(hook)) {
        previous_ = platform::SetPortOpener([this](const std::string& name) -> std::unique_ptr<platform::PortDevice> {
            std::unique_ptr<platform::PortDevice> device = previous_(name);
            if (!device) return nullptr;
            return std::make_unique<Device>(hook_, name, std::move(device));
        });
    }
    ~WriteAttempts() { platform::SetPortOpener(std::move(previous_)); }
    WriteAttempts(const WriteAttempts&) = delete;
    WriteAttempts& operator=(const WriteAttempts&) = delete;

private:
    class Device : public platform::PortDevice {
    public:
        Device(Hook hook, std::string name, std::unique_ptr<platform::PortDevice> device)
            : hook_(std::move(hook)), name_(std::move(name)), device_(std::move(device)) {}
        platform::IoResult Write(const void* data, size_t length) override {
            const platform::IoResult r = device_->Write(data, length);
            hook_(name_, r);
            return r;
        }
        platform::IoResult Read(void* buffer, size_t size) override { return device_->Read(buffer, size); }
        int Wait(int wanted, int ms) override { return device_->Wait(wanted, ms); }
        bool SetSerialLine(int baud) override { return device_->SetSerialLine(baud); }
        platform::OutputQueue* Output() override { return device_->Output(); }

    private:
        const Hook hook_;
        const std::string name_;
        std::unique_ptr<platform::PortDevice> device_;
    };

    const Hook hook_;
    platform::PortOpener previous_;
};

// MorvinUpdate's window over the fake port with three printers on serial ports in the list,
// the first two ticked, and a firmware and an LCD firmware file chosen.
class UpdateRun : public ::testing::Test {
protected:
    void SetUp() override {
        page = window.form->UpdateFrame;
        SetFileDialogHook([this](QFileDialog&, std::string&) {
            ++dialogs;
            return false;
        });
        page->Controller.Printers.clear();
        for (int n = 0; n < kRows; ++n) {
            strConnPara p("COM", "COM" + std::to_string(3 + n), 9600);
            p.Model = "VR-310";
            p.FwVersion = "G2.005";
            page->Controller.Printers.push_back(p);
        }
        page->FillPrinterGrid();
        SetTicks({true, true, false});
        page->Ed_FW->setText(ToQ(window.dir.Write("image.bin", kImage)));
        page->Ed_LcdFW->setText(ToQ(window.dir.Write("lcd.bin", "LCD_" + std::string(4096, 'l'))));
        ASSERT_TRUE(testsupport::PumpUntil([this] { return window.form->windowHandle()->isExposed(); }));
    }
    void TearDown() override { SetFileDialogHook(nullptr); }

    void SetTicks(const std::vector<bool>& ticks) {
        for (size_t r = 0; r < ticks.size(); ++r) page->CheckBoxes[r]->setChecked(ticks[r]);
    }
    std::vector<bool> Ticks() const {
        std::vector<bool> ticks;
        for (QCheckBox* box : page->CheckBoxes) ticks.push_back(box->isChecked());
        return ticks;
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> texts;
        for (int r = 1; r <= kRows; ++r) texts.push_back(page->StatusText(r));
        return texts;
    }
    // Whether the firmware workers of rows 1 and 2 have been asked to stop.
    std::vector<bool> WorkersStopped() const {
        std::vector<bool> stopped(2, false);
        for (const auto& worker : page->Controller.FwThreads)
            if (worker->ListIndex < 2) stopped[static_cast<size_t>(worker->ListIndex)] = worker->Terminated();
        return stopped;
    }

    // Holds each worker inside its first write until the gate opens; the run goes on meanwhile.
    void HoldWorkersAtFirstWrite() {
        window.port.OnWrite([this](FakePort&, const std::string&) {
            if (FakePort::WritingDevice().rfind("COM", 0) != 0) return;
            ++held;
            gate.Wait();
        });
    }
    // Starts the firmware run and gives `input` from the run's own event pump once both workers
    // are held in their first write; returns when the run has ended.
    void RunWithInput(std::function<void()> input) {
        testsupport::AtNextPump([this, input] {
            ASSERT_TRUE(page->Busy);
            ASSERT_TRUE(testsupport::WaitUntil([this] { return held.load() >= 2; }));
            input();
        });
        page->Btn_FW_UpdateClick();
    }
    // Ends the run the test holds, once the input has been looked at.
    void EndHeldRun() {
        page->Controller.StopUpdate(-1);
        gate.Open();
    }

    testsupport::MainWindowOnFakePort window{TTool::Update};
    TXeUpdateFrame* page = nullptr;
    int dialogs = 0;
    std::atomic<int> held{0};
    testsupport::WriteGate gate;
};

// ---- what the run keeps usable, and what it does not ----

struct RunInput {
    const char* name;
    std::function<void(TMainForm&)> give;
    std::vector<bool> ticks;            // rows 1 to 3 after the input
    std::vector<bool> stopped;          // the workers of rows 1 and 2 asked to stop after it
    std::vector<std::string> statuses;  // the Status cells after it
    bool closes = false;                // the input is the window's close
};

void PrintTo(const RunInput& c, std::ostream* os) { *os << c.name; }

const std::vector<bool> kAsTicked{true, true, false};
const std::vector<bool> kNoneStopped{false, false};
const std::vector<std::string> kRunning{"0%", "0%", "---"};

const RunInput kRunInputs[] = {
    {"page Stop", [](TMainForm& f) { testsupport::ClickAt(f.UpdateFrame->Btn_Stop); }, kAsTicked, {true, true},
     kRunning},
    {"row Stop", [](TMainForm& f) { ClickOnScreen(f.UpdateFrame->StopButtons[0]); }, kAsTicked, {true, false},
     {"Stop", "0%", "---"}},
    {"Select All", [](TMainForm& f) { testsupport::ClickAt(f.UpdateFrame->Btn_SelectAll); }, {true, true, true},
     kNoneStopped, kRunning},
    {"Unselect All", [](TMainForm& f) { testsupport::ClickAt(f.UpdateFrame->Btn_UnselectAll); },
     {false, false, false}, kNoneStopped, kRunning},
    {"tick box", [](TMainForm& f) { ClickOnScreen(f.UpdateFrame->CheckBoxes[2]); }, {true, true, true},
     kNoneStopped, kRunning},
    {"Search All", [](TMainForm& f) { testsupport::ClickAt(f.UpdateFrame->Btn_SearchAll); }, kAsTicked,
     kNoneStopped, kRunning},
    {"firmware file button", [](TMainForm& f) { testsupport::ClickAt(f.UpdateFrame->Btn_FW); }, kAsTicked,
     kNoneStopped, kRunning},
    {"baud rate", [](TMainForm& f) { testsupport::ClickAt(f.UpdateFrame->Cbo_BaudRate); }, kAsTicked,
     kNoneStopped, kRunning},
    {"Help", ClickHelp, kAsTicked, kNoneStopped, kRunning},
    {"closing the window", [](TMainForm& f) { testsupport::MainWindowOnFakePort::PostClose(f); }, kAsTicked,
     kNoneStopped, kRunning, true},
};

class UpdateRunInput : public UpdateRun, public ::testing::WithParamInterface<RunInput> {};

TEST_P(UpdateRunInput, ReachesOnlyWhatTheRunKeepsUsable) {
    const RunInput& c = GetParam();
    HoldWorkersAtFirstWrite();
    // Closing the window: the workers go on once the run has stopped them.
    CloseWatch close(window.clock, *window.form, [&] {
        if (WorkersStopped() != std::vector<bool>{true, true}) return false;
        gate.Open();
        return true;
    });
    ShownWindows shown;
    bool given = false;
    RunWithInput([&] {
        given = true;
        c.give(*window.form);
        EXPECT_EQ(Ticks(), c.ticks);
        EXPECT_EQ(WorkersStopped(), c.stopped);
        EXPECT_EQ(Statuses(), c.statuses);
        EXPECT_EQ(shown.names, std::vector<std::string>{});
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(page->Grid_Printer->rowCount(), kRows);
        EXPECT_EQ(page->Controller.Printers.size(), size_t(kRows));
        if (!c.closes) EndHeldRun();
    });

    EXPECT_TRUE(given);
    EXPECT_FALSE(page->Busy);
    EXPECT_TRUE(window.boxes.boxes.empty()) << window.boxes.boxes.front().text;
    if (c.closes) {
        EXPECT_EQ(window.port.Written().find(kImage.substr(0, 16)), std::string::npos) << "the image went out";
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !window.form->isVisible(); }));
    } else {
        EXPECT_TRUE(window.form->isVisible());
    }
    EXPECT_FALSE(InsideExchange());
}

INSTANTIATE_TEST_SUITE_P(Inputs, UpdateRunInput, ::testing::ValuesIn(kRunInputs),
                         [](const auto& info) { return CaseName(info.param.name); });

// ---- the composer's exchange inside the run ----

// The composer's Font as it ends: it refreshes the loader's view of the printer, an exchange
// of the loader page's own.
class FontRefreshesTheView {
public:
    FontRefreshesTheView() {
        TXeLoaderFrame::SetFontButtonHandler([](TXeLoaderFrame& loader) { loader.Btn_RefreshClick(); });
    }
    ~FontRefreshesTheView() { TXeLoaderFrame::SetFontButtonHandler(fonts::LoaderFontButton); }
};

TEST_F(UpdateRun, HelpAfterTheComposersFontShowsNoVersionBoxAndTheMenusStayOffUntilTheRunEnds) {
    FontRefreshesTheView font;
    window.CurrentPrinterOnLpt1();
    window.port.ReplyTo("~MDIR", {"Label:\r\nSHIP.LBL\r\n"});
    HoldWorkersAtFirstWrite();
    ShownWindows shown;
    TMainForm& form = *window.form;
    bool lookedLater = false;
    RunWithInput([&] {
        testsupport::ClickAt(page->Btn_ObjDownload);   // the composer comes to the front
        ClickOnScreen(form.LoaderFrame->BitBtn_Font);
        EXPECT_NE(window.port.Written().find("~MDIR"), std::string::npos) << "the composer's exchange did not run";
        EXPECT_FALSE(AnyMenuOn(form)) << "the composer's exchange switched the menus on";
        ClickHelp(form);
        EXPECT_EQ(shown.names, std::vector<std::string>{});
        EXPECT_FALSE(form.VersionForm->isVisible());
        // And still while the run goes on.
        testsupport::AtNextPump([&] {
            lookedLater = true;
            EXPECT_FALSE(AnyMenuOn(form));
            EndHeldRun();
        });
    });

    EXPECT_TRUE(lookedLater);
    for (QAction* item : MainMenus(form)) EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_TRUE(window.boxes.boxes.empty()) << window.boxes.boxes.front().text;
}

// ---- the close just before a worker's question ----

struct StalledRun {
    const char* name;
    std::vector<bool> ticks;
    std::function<void(TXeUpdateFrame&)> start;
};

void PrintTo(const StalledRun& c, std::ostream* os) { *os << c.name; }

const StalledRun kStalledRuns[] = {
    {"firmware", {true, false, false}, [](TXeUpdateFrame& p) { p.Btn_FW_UpdateClick(); }},
    // Two printers that are not on the network: one after the other.
    {"LCD firmware to one printer after another", {true, true, false},
     [](TXeUpdateFrame& p) { p.Btn_LcdFW_UpdateClick(); }},
};

class UpdateRunClose : public UpdateRun, public ::testing::WithParamInterface<StalledRun> {
protected:
    // The case's printers ticked; the one on COM3 takes the run's first write and then nothing
    // more.
    void StallTheFirstPrinter() {
        SetTicks(GetParam().ticks);
        window.port.OnWrite([](FakePort& p, const std::string&) {
            if (FakePort::WritingDevice() == "COM3") p.SetStalled(true);
        });
    }
    // A stalled write is tried at once, when its wait for room runs out and when the pause
    // after that ends; the question follows the third try with no stop check between.
    bool QuestionFollows(const std::string& device, const platform::IoResult& r) {
        return device == "COM3" && r.Status == platform::IoStatus::WouldBlock && ++stalledTries_ == 3;
    }

private:
    int stalledTries_ = 0;
};

TEST_P(UpdateRunClose, ClosedJustBeforeAStalledWritesQuestionTheWindowGoesWithinASecond) {
    const StalledRun& c = GetParam();
    StallTheFirstPrinter();
    // The worker asks at the run's first wait after the close, and the run waits here until the
    // worker has ended: its question is answered at once, without the window handling events,
    // and no clock time passes while the worker ends.
    CloseWatch close(window.clock, *window.form, [&] {
        if (!testsupport::WaitUntil([&] { return page->Controller.AllUpdatesFinished(); })) {
            ADD_FAILURE() << "the worker's question after the close is not answered";
            QCoreApplication::processEvents();   // lets it through, so that the test ends
        }
        return true;
    });
    // The close is posted just before the question, and the worker goes on to ask once the run
    // has handled it.
    bool posted = false;
    WriteAttempts attempts([&](const std::string& device, const platform::IoResult& r) {
        if (!QuestionFollows(device, r)) return;
        posted = true;
        testsupport::MainWindowOnFakePort::PostClose(*window.form);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return close.waited.load(); }));
    });

    c.start(*page);

    EXPECT_TRUE(posted);
    ASSERT_TRUE(close.seen);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !window.form->isVisible(); }));
    EXPECT_LE(window.clock.NowMs() - close.at, 1000);
    EXPECT_TRUE(window.boxes.boxes.empty()) << window.boxes.boxes.front().text;
    EXPECT_FALSE(InsideExchange());
}

INSTANTIATE_TEST_SUITE_P(Runs, UpdateRunClose, ::testing::ValuesIn(kStalledRuns),
                         [](const auto& info) { return CaseName(info.param.name); });

// The worker's question handed to the main thread as the asker hands it (a queued call to the
// application object, the worker waiting for the answer); the window's close comes just before
// the window takes the question up.
class CloseBeforeTheQuestion : public QObject {
public:
    CloseBeforeTheQuestion(testsupport::TestClock& clock, QWidget& window) : clock_(clock), window_(window) {
        qApp->installEventFilter(this);
    }
    ~CloseBeforeTheQuestion() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (armed && !closedAt && receiver == qApp && event->type() == QEvent::MetaCall) {
            closedAt = clock_.Time();
            window_.close();
        }
        return false;
    }
    std::atomic<bool> armed{false};   // set once the worker goes on to ask
    int64_t closedAt = 0;

private:
    testsupport::TestClock& clock_;
    QWidget& window_;
};

TEST_P(UpdateRunClose, ClosedJustBeforeTheWindowTakesUpAStalledWritesQuestionTheWindowGoesWithinASecond) {
    const StalledRun& c = GetParam();
    StallTheFirstPrinter();
    window.boxes.answer = false;   // a question shown as a box ends the transfer (and fails below)
    auto close = std::make_unique<CloseBeforeTheQuestion>(window.clock, *window.form);
    WriteAttempts attempts([&](const std::string& device, const platform::IoResult& r) {
        if (QuestionFollows(device, r)) close->armed = true;
    });
    // Once the question is answered the worker needs nothing more from the window: the run's
    // waits after the close hold until it has ended, so no clock time passes meanwhile.
    const std::thread::id main = std::this_thread::get_id();
    window.clock.OnSleep([&](int) {
        if (std::this_thread::get_id() != main || !close->closedAt) return;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return page->Controller.AllUpdatesFinished(); }));
    });

    c.start(*page);
    window.clock.OnSleep(nullptr);

    ASSERT_NE(close->closedAt, 0) << "no question came after the close";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !window.form->isVisible(); }));
    EXPECT_LE(window.clock.NowMs() - close->closedAt, 1000);
    EXPECT_TRUE(window.boxes.boxes.empty()) << window.boxes.boxes.front().text;
    EXPECT_FALSE(InsideExchange());
    close.reset();
}

}  // namespace
