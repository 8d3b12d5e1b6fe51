// The configuration page's "Get" replies: the settings exchange and each interface sub-page's
// exchange over the scripted port, where each command written gets the next part of the input
// (parts separated by 0x1F) as its reply; and the reply readers that take one text.
#include "fuzz/FuzzSupport.h"
#include "gui/MessageBox.h"
#include "pages/config/TXeConfigFrame.h"
#include "printer/ConversionError.h"
#include "printer/VorlaPrinter.h"
#include "printer/stDataInfo.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QTabWidget>

#include <cstdlib>
#include <memory>

namespace {

struct Page {
    Page() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        SetBoxHook([](TBoxKind, const std::string&, const std::string&) { return true; });
        LastConnectionRecord record;
        record.Kind = 2;
        record.Name = "COM3";
        SetLastConnection(record);
        frame = std::make_unique<TXeConfigFrame>();
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    testsupport::TestClock clock;
    testsupport::FakePort port;
    std::unique_ptr<TXeConfigFrame> frame;
};

template <class Action> void Tolerating(Action action) {
    try {
        action();
    } catch (const ConversionError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Page page;
    // The clock records every wait; each input starts a fresh record, so a long run keeps the
    // waits of one input only.
    page.clock.ClearWaits();
    TXeConfigFrame& frame = *page.frame;
    const std::string input = fuzzing::Bytes(data, size);

    Tolerating([&] { frame.ParseConfigReply(input); });
    Tolerating([&] { frame.ParseNetConfigReply(input); });
    Tolerating([&] { frame.ParseLanguageReply(input); });
    Tolerating([&] { frame.ParseKeyboardReply(input); });
    frame.ParsePortState(input, DataInfo.PntIO);

    const std::vector<std::string> replies = fuzzing::Parts(input, 16);
    for (QWidget* tab : std::initializer_list<QWidget*>{frame.Tab_Com, frame.Tab_Net, frame.Tab_WiFi, frame.Tab_BT, frame.Tab_PortActive, nullptr}) {
        size_t next = 0;
        page.port.Clear();
        page.port.OnWrite([&](testsupport::FakePort& p, const std::string&) {
            if (next < replies.size()) p.Reply(replies[next++]);
        });
        if (tab) {
            frame.PageCtrl_IO->setCurrentWidget(tab);
            Tolerating([&] { frame.Btn_Get_IOClick(); });
        } else {
            Tolerating([&] { frame.Btn_Get_ConfigClick(); });
        }
        if (page.port.OpenCount() != 0) __builtin_trap();   // the port is closed on every way out
    }
    return 0;
}
