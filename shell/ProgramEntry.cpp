/*
 * Runs one tool from start to event loop: it refuses to start without a display, sets the screen
 * code page, builds the application under a guard that holds the unusable-display line, takes the
 * tool's single-instance lock, then shows the main form until the loop ends. The message helpers
 * read the environment through a getenv function passed in, and every message names the tool by
 * its row in the name table.
 */
#include "shell/ProgramEntry.h"

#include "platform/CodePage.h"
#include "platform/InstanceLock.h"
#include "gui/Application.h"
#include "gui/MessageBox.h"

#include <QTimer>
#include <cstdlib>
#include <exception>
#include <iostream>

const TToolNames& ToolNames(TTool tool) {
    // The tool's enumerator value is the row index, so the rows must stay in the order of TTool's
    // enumerators.
    static const TToolNames names[] = {
        {"MorvinUpdate", "XeUpdate", "XeUpdate.exe"},
        {"MorvinConfig", "XeConfig", "XeConfig.exe"},
        {"MorvinLoader", "XeLoader", "XeLoader.exe"},
        {"MorvinDoctor", "XeDoctor", "XeDoctor.exe"},
    };
    return names[static_cast<int>(tool)];
}

bool ClaimSingleInstance(TTool tool, platform::InstanceLock& lock) {
    // Any result other than Taken, including a lock that could not be made at all, lets the
    // program run.
    if (lock.Acquire() != platform::InstanceLock::Result::Taken) return true;
    ShowBox(TBoxKind::Information, ToolNames(tool).DuplicateCaption, "Dulplicate Executing Program.");
    return false;
}

void ChooseGuiCodePage(const std::function<const char*(const char*)>& getenv) {
    const platform::CodePageChoice choice = platform::ChooseCodePage(getenv);
    // The warning is only reported; the chosen code page is set either way.
    if (!choice.warning.empty()) std::cerr << choice.warning << std::endl;
    platform::SetGuiCodePage(choice.codePage);
}

std::string NoDisplayMessage(TTool tool, const std::function<const char*(const char*)>& getenv) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = getenv(variable);
        // A variable that is set but empty counts as unset, so only a non-empty value means a
        // display.
        if (value && *value) return {};
    }
    return std::string(ToolNames(tool).CodeName) +
           ": no display to show the window on; start it in a desktop session, or set "
           "QT_QPA_PLATFORM=offscreen for a smoke run without a window.";
}

std::string UnusableDisplayMessage(TTool tool, const std::function<const char*(const char*)>& getenv) {
    std::string named;
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = getenv(variable);
        // With DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 set, named becomes "DISPLAY=:0
        // WAYLAND_DISPLAY=wayland-0", joined by one space.
        if (value && *value) named += std::string(named.empty() ? "" : " ") + variable + "=" + value;
    }
    return std::string(ToolNames(tool).CodeName) + ": cannot show the window on the display named by " + named +
           "; start it in a desktop session, or set QT_QPA_PLATFORM=offscreen for a smoke run without a window.";
}

int RunTool(TTool tool, int argc, char** argv) {
    const auto getenv = [](const char* name) -> const char* { return std::getenv(name); };
    // Qt would end the program with an abort here.
    if (const std::string message = NoDisplayMessage(tool, getenv); !message.empty()) {
        std::cerr << message << std::endl;
        return 1;
    }
    ChooseGuiCodePage(getenv);
    // And here, when the display named cannot be reached.
    TWindowSystemStartGuard start(UnusableDisplayMessage(tool, getenv));
    TApplication app(argc, argv, ToolNames(tool).CodeName);
    start.Passed();
    // Held until the process ends.
    static platform::InstanceLock lock(ToolNames(tool).InstanceName);
    // A second instance shows the notice and ends with 0, not as a failure.
    if (!ClaimSingleInstance(tool, lock)) return 0;
    try {
        TMainForm form(tool);
        form.show();
        // For the start-up benchmark: end as soon as the shown window has been processed.
        if (std::getenv("MORVIN_QUIT_WHEN_SHOWN")) QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
    } catch (const std::exception& e) {
        // The form built in the try block is already destroyed when a handler runs, so the global
        // pointer is cleared before the report is shown.
        MainForm = nullptr;
        TApplication::ShowException(e.what());
    } catch (...) {
        MainForm = nullptr;
        TApplication::ShowException("");
    }
    return 0;
}
