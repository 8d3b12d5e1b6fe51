#pragma once
// The texts appliers of the four tools as tables: each step copies one language text, by its
// position, into a control caption (found by its component name on its page), into a text
// member of a page, or switches a control on or off. Steps whose target does not exist on
// the page are skipped, so controls and members that a page adds later take their texts
// without a change here.
#include "gui/LanguageInfo.h"
#include "shell/TMainForm.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QObject;

enum class TTextPage { Main, Doctor, Config, Loader, Update };

struct TTextStep {
    enum class Kind {
        Caption,      // caption of the control `Target` = text at `Position`
        Member,       // page member `Target` (entry `Entry`, -1 for a single text) = text
        Enable,       // control `Target` enabled
        Disable,      // control `Target` disabled
        DumpCaption,  // control `Target` = the page's DumpCaption followed by its DumpSuffix
    };
    Kind kind;
    TTextPage page;
    std::string Target;
    int Position = -1;
    int Entry = -1;
};

// The steps of a tool's applier, in order of application.
const std::vector<TTextStep>& LanguageSteps(TTool tool);

// Runs the steps with a language's texts; pageOf gives each page's object (nullptr: the
// page's steps are skipped).
void ApplyTextSteps(const std::vector<TTextStep>& steps, const LanguageInfo& language,
                    const std::function<QObject*(TTextPage)>& pageOf);

// The control or menu item of a page with that component name; nullptr when there is none.
QObject* FindTextTarget(QObject* page, const std::string& name);
// Sets the caption of a control as its kind shows it: button and label text, group title,
// the tab of a tab page, menu item text. Other objects are left alone.
void SetCaption(QObject* target, const QString& text);
