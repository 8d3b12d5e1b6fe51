// Every step of each tool's texts applier against that tool's real main window: the control
// or page text it names exists, and after a language is applied it shows that step's text.
// The applier skips a step whose target is missing, so only this test notices a control that
// was renamed or never built.
#include "shell/LanguageApply.h"

#include "gui/GuiText.h"
#include "gui/LanguageTextHolder.h"
#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/FakePort.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TestClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

// The caption of a control as SetCaption writes it; "<no caption>" for other objects.
std::string CaptionOf(QObject* target) {
    // Action first, since a QAction is not a widget; QAbstractButton covers push, check and radio
    // buttons alike, and group boxes and menus give their title rather than a text.
    if (auto* action = qobject_cast<QAction*>(target)) return FromQ(action->text());
    if (auto* button = qobject_cast<QAbstractButton*>(target)) return FromQ(button->text());
    if (auto* label = qobject_cast<QLabel*>(target)) return FromQ(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(target)) return FromQ(group->title());
    if (auto* menu = qobject_cast<QMenu*>(target)) return FromQ(menu->title());
    // Any other widget, such as a page inside a tab widget, takes the tab text that its nearest
    // tab-widget ancestor holds for it.
    if (auto* widget = qobject_cast<QWidget*>(target))
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) return FromQ(tabs->tabText(tabs->indexOf(widget)));
    return "<no caption>";
}

// An action reports its own state; an object that is neither an action nor a widget counts as
// disabled.
bool EnabledOf(QObject* target) {
    if (auto* action = qobject_cast<QAction*>(target)) return action->isEnabled();
    auto* widget = qobject_cast<QWidget*>(target);
    return widget && widget->isEnabled();
}

const char* PageName(TTextPage page) {
    switch (page) {
    case TTextPage::Main: return "main window";
    case TTextPage::Doctor: return "diagnostics page";
    case TTextPage::Config: return "configuration page";
    case TTextPage::Loader: return "loader page";
    case TTextPage::Update: return "update page";
    }
    // Reached only for a value outside the named pages, so a failure message still prints
    // something.
    return "?";
}

}  // namespace

TEST(LanguageTargets, EveryStepOfEachToolReachesItsControlOrText) {
    const struct { const char* name; TTool tool; } tools[] = {
        {"MorvinUpdate", TTool::Update},
        {"MorvinLoader", TTool::Loader},
        {"MorvinDoctor", TTool::Doctor},
        {"MorvinConfig", TTool::Config},
    };
    // Every position holds its own text, so a text that lands elsewhere shows.
    LanguageInfo language;
    // Position p holds "P" and p followed by one non-ASCII byte, e.g. position 12 holds "P12" and
    // that byte, so every expected text differs and also passes through the code-page conversion.
    for (int p = 0; p < kLanguageTextCount; ++p) language.SetText(p, "P" + std::to_string(p) + "\xE4");

    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        testsupport::BoxRecorder boxes;
        testsupport::TestClock clock;
        testsupport::SysfsFixture fx;   // no printers: the window starts without one
        testsupport::FakePort port;
        TMainForm main(t.tool);
        // Maps a step's page to the window or its frame; a null result fails that step's ASSERT_NE
        // below instead of crashing.
        auto pageOf = [&](TTextPage page) -> QObject* {
            switch (page) {
            case TTextPage::Main: return &main;
            case TTextPage::Doctor: return main.DoctorFrame;
            case TTextPage::Config: return main.ConfigFrame;
            case TTextPage::Loader: return main.LoaderFrame;
            case TTextPage::Update: return main.UpdateFrame;
            }
            return nullptr;
        };
        const std::vector<TTextStep>& steps = LanguageSteps(t.tool);
        // An empty list would let every check below pass without testing anything.
        ASSERT_FALSE(steps.empty());
        // All steps are applied once before any check, so a target written by several steps
        // already shows its last one.
        ApplyTextSteps(steps, language, pageOf);

        // What each target must show now: the last step that writes it wins.
        using Key = std::tuple<TTextPage, std::string, int>;
        // Entry numbers key member texts, -2 keys a control's caption and -3 its enabled state, so
        // a caption step and an enable step on the same control stay apart; each later step
        // overwrites the earlier one in the map.
        std::map<Key, const TTextStep*> last;
        for (const TTextStep& s : steps) {
            if (s.kind == TTextStep::Kind::Member) last[Key(s.page, s.Target, s.Entry)] = &s;
            else if (s.kind == TTextStep::Kind::Caption || s.kind == TTextStep::Kind::DumpCaption)
                last[Key(s.page, s.Target, -2)] = &s;
        }
        // Holds the final state per control, e.g. Disable then Enable on one target expects it
        // enabled.
        std::map<Key, bool> enabled;
        for (const TTextStep& s : steps)
            if (s.kind == TTextStep::Kind::Enable || s.kind == TTextStep::Kind::Disable)
                enabled[{s.page, s.Target, -3}] = s.kind == TTextStep::Kind::Enable;

        // Every step is checked, overwritten ones included, but always against the final value of
        // its target.
        for (const TTextStep& s : steps) {
            QObject* page = pageOf(s.page);
            ASSERT_NE(page, nullptr) << PageName(s.page);
            const std::string where = std::string(PageName(s.page)) + " " + s.Target;
            if (s.kind == TTextStep::Kind::Member) {
                // Always found: the first loop registered every Member step under this same key.
                const TTextStep& final = *last[Key(s.page, s.Target, s.Entry)];
                if (auto* holder = dynamic_cast<TLanguageTextHolder*>(page)) {
                    EXPECT_EQ(holder->LanguageText(s.Target, s.Entry), language.Text(final.Position))
                        << where << " entry " << s.Entry;
                } else {
                    // The configuration page's one text member is a plain field.
                    auto* config = qobject_cast<TXeConfigFrame*>(page);
                    if (config && s.Target == "CompletionText")
                        EXPECT_EQ(config->CompletionText, language.Text(final.Position)) << where;
                    else
                        ADD_FAILURE() << "no text member " << where;
                }
                // Member texts live on the page itself, so no control is looked up for them.
                continue;
            }
            // A null result means the page has no control of that name, which the applier would
            // skip silently.
            QObject* target = FindTextTarget(page, s.Target);
            if (!target) {
                ADD_FAILURE() << "no control " << where;
                continue;
            }
            switch (s.kind) {
            case TTextStep::Kind::Caption:
            case TTextStep::Kind::DumpCaption: {
                const TTextStep& final = *last[Key(s.page, s.Target, -2)];
                std::string want = language.Text(final.Position);
                // A DumpCaption step's text comes from the holder's two named texts joined, not
                // from its language position.
                if (final.kind == TTextStep::Kind::DumpCaption) {
                    auto* holder = dynamic_cast<TLanguageTextHolder*>(page);
                    ASSERT_NE(holder, nullptr) << where;
                    want = holder->LanguageText("DumpCaption", -1) + holder->LanguageText("DumpSuffix", -1);
                    // Keeps the check from passing when both the caption and the holder's texts
                    // are empty.
                    EXPECT_NE(want, "") << where;
                }
                EXPECT_EQ(CaptionOf(target), want) << where;
                break;
            }
            case TTextStep::Kind::Enable:
            case TTextStep::Kind::Disable:
                EXPECT_EQ(EnabledOf(target), enabled[Key(s.page, s.Target, -3)]) << where;
                break;
            // Already handled above; listed so the switch names every kind.
            case TTextStep::Kind::Member:
                break;
            }
        }
    }
}
