// The Port menu: the port-setting dialog with the language's texts and the remembered network
// address; after OK the status bar shows the connection the dialog recorded.
#include "gui/Application.h"
#include "gui/GuiText.h"
#include "shell/LanguageApply.h"
#include "shell/TMainForm.h"
#include "shell/TPortSettingForm.h"
#include "shell/cLanguage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>
#include <memory>

void TMainForm::mi_PortClick() {
    // A second dialog while one is searching would share its printer object and open port.
    if (InsideExchange()) return;
    std::unique_ptr<TPortSettingForm> dialog(new TPortSettingForm(this));
    if (LanguageMenuShown()) {
        const int index = std::max(CheckedLanguageIndex(), 0);
        if (index < static_cast<int>(LanguageList.size())) {
            const LanguageInfo& language = LanguageList[index];
            dialog->setWindowTitle(ToQ(language.Text(4)));
            SetCaption(dialog->Btn_OK, ToQ(language.Text(8)));
            SetCaption(dialog->Btn_Cancel, ToQ(language.Text(9)));
            SetCaption(dialog->Btn_Search, ToQ(language.Text(14)));
            SetCaption(dialog->Grp_PrinterList, ToQ(language.Text(12)));
            SetCaption(dialog->Grp_Communication, ToQ(language.Text(13)));
            SetCaption(dialog->Chk_AutoBaudRate, ToQ(language.Text(15)));
        }
    }
    LoadPortSetting(dialog.get());
    if (dialog->exec() != QDialog::Accepted) return;
    SavePortSetting(dialog.get());
    UpdateStatusBar(&TPortSettingForm::UnitPrinter);
}
