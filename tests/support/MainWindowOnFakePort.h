#pragma once
// A tool's real main window over the fake port on the test clock: the application's boxes
// recorded, a device tree of the test's own with no USB printer (so nothing connects at start)
// and a folder for the test's files. The window is shown and the boxes of its start forgotten.
#include "printer/VorlaPrinter.h"
#include "shell/TMainForm.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <memory>

namespace testsupport {

struct MainWindowOnFakePort {
    explicit MainWindowOnFakePort(TTool tool) : form(std::make_unique<TMainForm>(tool)) {
        form->show();
        boxes.boxes.clear();
    }

    // The current printer is the one on LPT1, which the fake port answers for.
    static void CurrentPrinterOnLpt1() {
        LastConnectionRecord parallel;
        parallel.Kind = 1;
        parallel.PortNumber = 0;
        SetLastConnection(parallel);
    }

    // The user closes the window: the request comes as an event, as a click on its close button.
    static void PostClose(TMainForm& form) {
        TMainForm* window = &form;
        QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    }

    // Made first and gone last: the boxes of the window and the devices and files it uses.
    BoxRecorder boxes;
    SysfsFixture sysfs;
    TestClock clock;
    FakePort port;
    TempDir dir;
    std::unique_ptr<TMainForm> form;
};

}  // namespace testsupport
