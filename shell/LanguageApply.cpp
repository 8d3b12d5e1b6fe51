/*
 * Puts each tool's texts in the chosen language into its windows. For each tool a StepList builds,
 * once, an ordered table of steps, and each step names a page, a control or member and a position
 * in the language's texts. ApplyTextSteps walks that table in order and gets each step's page from
 * pageOf, skipping absent pages. A step sets a caption, hands text to a page member, enables or
 * disables a control, or builds the dump caption from two member texts. Order matters because
 * later steps can read what earlier ones set.
 */
#include "shell/LanguageApply.h"

#include "pages/config/TXeConfigFrame.h"
#include "gui/GuiText.h"
#include "gui/LanguageTextHolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {

using Kind = TTextStep::Kind;

// Builds one applier's table in order of application.
class StepList {
public:
    // The control named after the position's key takes its text.
    StepList& Keyed(TTextPage page, int first, int last) {
        // Target names come from LanguageKeys, e.g. Keyed(kConfig, 43, 48) adds six caption steps
        // for positions 43 to 48.
        for (int position = first; position <= last; ++position)
            steps_.push_back({Kind::Caption, page, LanguageKeys[position].Key, position});
        return *this;
    }
    StepList& Caption(TTextPage page, const char* target, int position) {
        steps_.push_back({Kind::Caption, page, target, position});
        return *this;
    }
    // Entries of a list member: entry firstEntry + k takes position first + k.
    StepList& Members(TTextPage page, const char* member, int firstEntry, int first, int last) {
        // e.g. Members(kLoader, "LoaderTexts", 14, 131, 145) gives entries 14 to 28 the positions
        // 131 to 145.
        for (int position = first; position <= last; ++position)
            steps_.push_back({Kind::Member, page, member, position, firstEntry + position - first});
        return *this;
    }
    StepList& Member(TTextPage page, const char* member, int position) {
        steps_.push_back({Kind::Member, page, member, position, -1});
        return *this;
    }
    StepList& Enable(TTextPage page, const char* target, bool enabled) {
        // Only the page, target and state matter when this step is applied.
        steps_.push_back({enabled ? Kind::Enable : Kind::Disable, page, target});
        return *this;
    }
    StepList& Dump(TTextPage page, const char* target) {
        steps_.push_back({Kind::DumpCaption, page, target});
        return *this;
    }
    // The main menu, the same in every applier.
    StepList& Menus() {
        // mi_Customize is captioned last, with position 5, the same text the doctor page's
        // Tab_Customize takes.
        const struct {
            const char* item;
            int position;
        } menus[] = {{"mi_File", 1}, {"mi_Open", 2}, {"mi_Save", 3}, {"mi_Port", 4},
                     {"mi_Lang", 6}, {"mi_Help", 7}, {"mi_Customize", 5}};
        for (const auto& menu : menus) Caption(TTextPage::Main, menu.item, menu.position);
        return *this;
    }
    const std::vector<TTextStep>& Steps() const { return steps_; }

private:
    std::vector<TTextStep> steps_;
};

constexpr TTextPage kMain = TTextPage::Main;
constexpr TTextPage kDoctor = TTextPage::Doctor;
constexpr TTextPage kConfig = TTextPage::Config;
constexpr TTextPage kLoader = TTextPage::Loader;
constexpr TTextPage kUpdate = TTextPage::Update;

// MorvinLoader's applier, which is also the head of MorvinUpdate's.
StepList LoaderSteps() {
    // Btn_Refresh is disabled before the captions 117 to 130 and enabled after them; CommonTexts
    // entries 7 and 8 take positions 8 and 9.
    StepList list;
    list.Menus()
        .Enable(kLoader, "Btn_Refresh", false)
        .Keyed(kLoader, 117, 130)
        .Enable(kLoader, "Btn_Refresh", true)
        .Members(kLoader, "LoaderTexts", 14, 131, 145)
        .Members(kLoader, "CommonTexts", 7, 8, 9)
        .Caption(kLoader, "Btn_DisableAutoFileCopy", 18)
        .Caption(kLoader, "Btn_EnableAutoFileCopy", 17)
        .Caption(kLoader, "Btn_DiskRefresh", 121)
        .Keyed(kLoader, 146, 150)
        .Members(kLoader, "LoaderTexts", 34, 151, 152);
    return list;
}

StepList UpdateSteps() {
    // Starts from a copy of the loader table; a few steps below still address the Loader page, so
    // they apply wherever pageOf returns one.
    StepList list = LoaderSteps();
    list.Enable(kUpdate, "Btn_Stop", false)
        .Caption(kUpdate, "Grp_PrinterList", 12)
        .Keyed(kUpdate, 153, 161);
    // All five update buttons take the same text, position 162.
    for (const char* button : {"Btn_FW_Update", "Btn_LcdFW_Update", "Btn_LcdGraphic_Update",
                               "Btn_SettingFile_Update", "Btn_ObjDownload_Update"})
        list.Caption(kUpdate, button, 162);
    list.Caption(kUpdate, "Btn_Stop", 163)
        .Member(kUpdate, "Msg_NotLcdFW", 164)
        .Member(kUpdate, "Msg_NotLcdGraphic", 165)
        .Keyed(kUpdate, 168, 169)
        .Enable(kUpdate, "Btn_Stop", true)
        .Caption(kUpdate, "Lbl_ObjDownload", 166)
        .Caption(kLoader, "Btn_Combine", 19)
        .Caption(kLoader, "Btn_Exit", 10)
        .Member(kUpdate, "Msg_FileNotExist", 167);
    return list;
}

StepList ConfigSteps() {
    // The Get buttons of both groups share position 49 and the Set buttons 50; positions 101 and
    // 102 are applied last, after 111 to 116.
    StepList list;
    list.Menus()
        .Enable(kConfig, "Btn_SelectAll", false)
        .Member(kConfig, "CompletionText", 16)
        .Keyed(kConfig, 43, 48)
        .Caption(kConfig, "Btn_Get_Config", 49)
        .Caption(kConfig, "Btn_Set_Config", 50)
        .Caption(kConfig, "Btn_Get_IO", 49)
        .Caption(kConfig, "Btn_Set_IO", 50)
        .Keyed(kConfig, 51, 100)
        .Keyed(kConfig, 103, 110)
        .Enable(kConfig, "Btn_SelectAll", true)
        .Keyed(kConfig, 111, 116)
        .Keyed(kConfig, 101, 102);
    return list;
}

// The DumpCaption member is set before the Dump step because that step builds the button caption
// from it and DumpSuffix.
StepList DoctorSteps() {
    StepList list;
    list.Menus()
        .Keyed(kDoctor, 20, 22)
        .Member(kDoctor, "BuzzerCaption", 23)
        .Caption(kDoctor, "Btn_Buzzer", 23)
        .Caption(kDoctor, "Btn_Cutter", 24)
        .Member(kDoctor, "DumpCaption", 25)
        .Dump(kDoctor, "Btn_Dump")
        .Keyed(kDoctor, 26, 38)
        .Caption(kDoctor, "Tab_Customize", 5)
        .Member(kDoctor, "FactoryDefaultPrompt", 42);
    return list;
}

void SetMember(QObject* page, const std::string& member, int entry, const std::string& text) {
    // A page holding language texts takes any member; otherwise only the config frame's
    // CompletionText is set, and other members are dropped.
    if (auto* holder = dynamic_cast<TLanguageTextHolder*>(page)) {
        holder->SetLanguageText(member, entry, text);
    } else if (auto* config = qobject_cast<TXeConfigFrame*>(page); config && member == "CompletionText") {
        config->CompletionText = text;
    }
}

std::string MemberText(QObject* page, const std::string& member) {
    auto* holder = dynamic_cast<TLanguageTextHolder*>(page);
    // Empty for a page that holds no language texts.
    return holder ? holder->LanguageText(member, -1) : std::string();
}

}  // namespace

const std::vector<TTextStep>& LanguageSteps(TTool tool) {
    // Each table is built once, on the first call, and all four are built then, whichever tool
    // asks.
    static const std::vector<TTextStep> update = UpdateSteps().Steps();
    static const std::vector<TTextStep> config = ConfigSteps().Steps();
    static const std::vector<TTextStep> loader = LoaderSteps().Steps();
    static const std::vector<TTextStep> doctor = DoctorSteps().Steps();
    switch (tool) {
    case TTool::Config: return config;
    case TTool::Loader: return loader;
    case TTool::Doctor: return doctor;
    case TTool::Update: break;
    }
    // TTool::Update, and any value outside the listed cases, get the update table.
    return update;
}

QObject* FindTextTarget(QObject* page, const std::string& name) {
    if (!page) return nullptr;
    const QString objectName = QString::fromStdString(name);
    // Actions are searched first, so an action wins over a widget of the same name; both searches
    // cover all descendants.
    if (auto* action = page->findChild<QAction*>(objectName)) return action;
    return page->findChild<QWidget*>(objectName);
}

// Check order matters: menus and buttons are widgets too, so they must be matched before the
// tab-page fallback; a null or unmatched target is left unchanged.
void SetCaption(QObject* target, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
        group->setTitle(text);
    } else if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(text);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        // A tab page: its caption is the tab's text in the tab control that holds it.
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                const int index = tabs->indexOf(widget);
                if (index >= 0) tabs->setTabText(index, text);
                break;
            }
        }
    }
}

void ApplyTextSteps(const std::vector<TTextStep>& steps, const LanguageInfo& language,
                    const std::function<QObject*(TTextPage)>& pageOf) {
    for (const TTextStep& step : steps) {
        // Each step whose page pageOf does not return is skipped on its own, so one table serves
        // tools that lack some pages.
        QObject* page = pageOf(step.page);
        if (!page) continue;
        const std::string& text = language.Text(step.Position);
        switch (step.kind) {
        case Kind::Caption:
            SetCaption(FindTextTarget(page, step.Target), ToQ(text));
            break;
        case Kind::Member:
            SetMember(page, step.Target, step.Entry, text);
            break;
        case Kind::Enable:
        case Kind::Disable:
            if (QObject* target = FindTextTarget(page, step.Target)) {
                // QAction is not a QWidget, so it needs its own branch.
                if (auto* action = qobject_cast<QAction*>(target)) action->setEnabled(step.kind == Kind::Enable);
                else if (auto* widget = qobject_cast<QWidget*>(target)) widget->setEnabled(step.kind == Kind::Enable);
            }
            break;
        case Kind::DumpCaption:
            // Only on pages holding language texts; the caption is the DumpCaption member followed
            // by DumpSuffix.
            if (dynamic_cast<TLanguageTextHolder*>(page))
                SetCaption(FindTextTarget(page, step.Target),
                           ToQ(MemberText(page, "DumpCaption") + MemberText(page, "DumpSuffix")));
            break;
        }
    }
}
