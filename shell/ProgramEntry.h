#pragma once
// The program entry shared by the four tools: one instance per tool, the main window, the
// event loop.
#include "shell/TMainForm.h"

#include <functional>
#include <string>

namespace platform {
class InstanceLock;
}

struct TToolNames {
    const char* CodeName;          // program and window name, "MorvinUpdate"
    const char* InstanceName;      // single-instance lock, "XeUpdate"
    const char* DuplicateCaption;  // caption of the duplicate-instance message, "XeUpdate.exe"
};
const TToolNames& ToolNames(TTool tool);

// Takes the tool's single-instance lock. When another instance holds it, shows
// "Dulplicate Executing Program." and returns false. A lock that cannot be made at all
// (no private runtime folder) lets the program run.
bool ClaimSingleInstance(TTool tool, platform::InstanceLock& lock);

// Sets the code page of the texts on screen from the environment (MORVIN_CODEPAGE, else the
// locale); a MORVIN_CODEPAGE that cannot be used is reported on stderr and passed over.
void ChooseGuiCodePage(const std::function<const char*(const char*)>& getenv);

// Without a display to show the window on (no QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY),
// the one line that says so and what to do; empty otherwise.
std::string NoDisplayMessage(TTool tool, const std::function<const char*(const char*)>& getenv);

// For a display that is named (QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY) but that the
// window system cannot start on: the line that says which and what to do.
std::string UnusableDisplayMessage(TTool tool, const std::function<const char*(const char*)>& getenv);

// The whole program: returns 0, or 1 when there is no display to show the window on (ends
// with 1 as well when the display named cannot be used).
int RunTool(TTool tool, int argc, char** argv);
