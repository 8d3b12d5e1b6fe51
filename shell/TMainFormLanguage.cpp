// The main window's Language menu and its texts appliers.
#include "gui/GuiText.h"
#include "shell/LanguageApply.h"
#include "shell/TMainForm.h"

#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "printer/stDataInfo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TMainForm::BuildLanguageMenu() {
    Language.LoadLanguages();
    // The Language menu shows only when a language exists; with none, no items are built and no
    // texts are applied.
    mi_Lang->setVisible(LanguageExists);
    if (!LanguageExists) return;

    LanguageMenuItems.clear();
    int start = 0;
    for (size_t i = 0; i < LanguageList.size(); ++i) {
        auto* item = new QAction(ToQ(LanguageList[i].Name), MyMainMenu);
        item->setCheckable(true);
        LanguageMenuItems.push_back(item);
        mi_Lang->menu()->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { mi_LangItemClick(item); });
        // The last item named "English" wins. For names {"Deutsch", "English", "English"} the
        // start is 2; with no "English" it stays 0.
        if (LanguageList[i].Name == "English") start = static_cast<int>(i);
    }
    LanguageMenuItems[start]->setChecked(true);
    ApplyLanguage(start);
}

// Items that carry the clicked item's name are checked together; the last of them applies.
// The names are compared as the language files give them, byte for byte.
void TMainForm::mi_LangItemClick(QAction* item) {
    int clicked = -1;
    for (size_t i = 0; i < LanguageMenuItems.size(); ++i)
        if (LanguageMenuItems[i] == item) clicked = static_cast<int>(i);
    // An item with no matching LanguageList entry has no texts, so the click is ignored.
    if (clicked < 0 || clicked >= static_cast<int>(LanguageList.size())) return;

    int applied = -1;
    for (size_t i = 0; i < LanguageMenuItems.size() && i < LanguageList.size(); ++i) {
        // For names {"English", "Deutsch", "English"}, clicking item 0 checks items 0 and 2,
        // unchecks item 1, and leaves LanguageIdx and the applied index at 2.
        const bool same = LanguageList[i].Name == LanguageList[clicked].Name;
        LanguageMenuItems[i]->setChecked(same);
        if (same) {
            DataInfo.LanguageIdx = static_cast<int32_t>(i);
            applied = static_cast<int>(i);
        }
    }
    if (applied >= 0) ApplyLanguage(applied);
}

void TMainForm::ApplyLanguage(int index) {
    // An index outside LanguageList applies nothing.
    if (index < 0 || index >= static_cast<int>(LanguageList.size())) return;
    // The steps are chosen by the tool, and the lambda maps each step's page to the object whose
    // controls get the texts: the window itself or one of its four page frames.
    ApplyTextSteps(LanguageSteps(tool_), LanguageList[index], [this](TTextPage page) -> QObject* {
        switch (page) {
        case TTextPage::Main: return this;
        case TTextPage::Doctor: return DoctorFrame;
        case TTextPage::Config: return ConfigFrame;
        case TTextPage::Loader: return LoaderFrame;
        case TTextPage::Update: return UpdateFrame;
        }
        return nullptr;
    });
}
