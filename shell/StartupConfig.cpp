// MorvinConfig's start-up: the configuration page shown with its settings from the program's own
// .ini, the first USB printer that answers connected, and the page adapted to the connected
// printer's model whenever the status bar shows a printer. The USB auto-connect serves
// MorvinLoader and MorvinDoctor as well.
#include "shell/Startup.h"

#include "pages/config/TXeConfigFrame.h"
#include "printer/ConversionError.h"
#include "printer/Identification.h"
#include "gui/Application.h"
#include "gui/GuiText.h"
#include "shell/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* widget : widgets)
        if (widget) widget->setEnabled(enabled);
}

}  // namespace

bool ModelHasDisplay(const std::string& model) {
    for (const char* part : {"i", "4100", "4200", "8100", "8200", "KVRo"})
        if (Contains(model, part)) return true;
    return false;
}

bool ModelOffersKpos(const std::string& model) {
    return Contains(model, "JW") || model == "DR40" || model == "DR50" || model == "DR40i" || model == "DR50i";
}

void TMainForm::RunConfigBlock() {
    mi_Customize->setVisible(false);
    ConfigFrame->show();
    const QDateTime now = QDateTime::currentDateTime();
    ConfigFrame->DateTimePicker_Date->setDate(now.date());
    ConfigFrame->DateTimePicker_Time->setTime(now.time());
    ConfigFrame->CompletionText = "Finished!";
    setWindowTitle(windowTitle().replace(kDesignWindowCaption, "MorvinConfig"));
    SetClientSize(760, 520);
    BuildLanguageMenu();
    AutoConnectUsb();
    // A missing own .ini loads the defaults; the result tells nothing more here.
    GlobalInfo.LoadConfigFile("");
    DataInfoToControls();
    ConfigFrame->Cbo_SecurityChange();
}

// Opens and identifies the present USB printers in list order until one answers.
// Identification writes the status bar for each attempt. A printer whose answer cannot be read
// (a conversion error) is reported in the error box and counts as not answering, so the start
// goes on with the next printer.
void TMainForm::AutoConnectUsb() {
    for (const std::string& name : UnitPrinter.GetUsbPrinterList()) {
        UnitPrinter.OpenUsbPort(name);
        try {
            if (IdentifyPrinter()) return;
        } catch (const ConversionError& error) {
            TApplication::ShowException(error.what());
        }
    }
}

// MorvinConfig's part of the status bar: the configuration page follows the printer shown.
void TMainForm::AdjustConfigPage(const VorlaPrinter& printer) {
    TXeConfigFrame* page = ConfigFrame;
    if (!page) return;
    {
        // Refilled as the class library's list does: no item is chosen afterwards.
        QSignalBlocker quiet(page->Cbo_Simulation);
        page->Cbo_Simulation->clear();
        page->Cbo_Simulation->addItems({"Auto", "KVPL", "KEPL", "KZPL", "KDPL"});
        const size_t blank = printer.IdentText.find(' ');
        if (blank != std::string::npos) {
            const std::string model = TrimText(printer.IdentText.substr(0, blank));
            page->Ed_PrinterModel->setText(ToQ(model));
            page->Ed_Resolution->setText(ToQ(printer.Resolution));
            if (ModelOffersKpos(model)) page->Cbo_Simulation->addItem("KPOS");
            SetEnabled({page->Chk_LcdLang, page->Lbl_LcdLang, page->Cbo_LcdLang, page->Chk_LcdPwd,
                        page->Lbl_LcdPwd, page->Cbo_LcdPwd, page->Ed_LcdPwd},
                       ModelHasDisplay(model));
        }
        page->Cbo_Simulation->setCurrentIndex(-1);
    }
    const bool boot = printer.BootMode;
    SetEnabled({page->Chk_Simulation, page->Lbl_Simulation, page->Cbo_Simulation}, boot);
    QTabWidget* tabs = page->PageCtrl_IO;
    const int wifi = tabs->indexOf(page->Tab_WiFi);
    if (wifi >= 0 && tabs->isTabVisible(wifi) != boot) tabs->setTabVisible(wifi, boot);
    SetEnabled({page->Ed_Alias, page->SpinEd_NetPort}, boot);
}
