#pragma once
// The port-setting dialog over a configuration tool's main window, as the Port menu opens it:
// the application's boxes recorded, a device tree of the test's own (no USB printer and no
// serial port until the test adds one) and the dialog's printer record reset. The printer
// itself is the test's choice: a fake port on a fake clock, a peer or the simulator.
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "shell/TMainForm.h"
#include "shell/TPortSettingForm.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/SysfsFixture.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

// Leaves the dialog's printer record with no port, no serial ports from an earlier search and
// "old" texts that an OK must replace, and the emulation at "Before".
inline void ResetPortDialogPrinter() {
    VorlaPrinter& p = TPortSettingForm::UnitPrinter;
    p.PortType.clear();
    p.PortText.clear();
    p.ComPorts.clear();
    p.IdentText = "old";
    p.Resolution = "old";
    p.BootMode = false;
    GlobalData.Emulation = "Before";
}

// Shows a dialog over `main`; its search at opening has run when this returns. The dialog is
// main's child and goes with it.
inline TPortSettingForm* OpenPortDialog(TMainForm& main) {
    auto* dialog = new TPortSettingForm(&main);
    dialog->show();
    return dialog;
}

// Chooses Port in main's menu; `use` gets the dialog once it is up and its search at opening
// has ended, and must close it.
inline void RunPortMenu(TMainForm& main, const std::function<void(TPortSettingForm&)>& use) {
    QTimer whenShown;
    QObject::connect(&whenShown, &QTimer::timeout, [&] {
        for (TPortSettingForm* d : main.findChildren<TPortSettingForm*>()) {
            if (!d->isVisible() || d->Initialising) continue;
            whenShown.stop();
            use(*d);
            return;
        }
    });
    whenShown.start(5);
    main.mi_Port->trigger();
}

class PortDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPortDialogPrinter();
        main = std::make_unique<TMainForm>(TTool::Config);
    }
    // The window and its dialogs go before the printer the test set up.
    void TearDown() override { main.reset(); }

    TPortSettingForm* Open() { return OpenPortDialog(*main); }
    void RunPortMenu(const std::function<void(TPortSettingForm&)>& use) { testsupport::RunPortMenu(*main, use); }

    BoxRecorder boxes;
    SysfsFixture fx;
    std::unique_ptr<TMainForm> main;
};

}  // namespace testsupport
