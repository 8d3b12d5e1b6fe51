#pragma once
// The application's message boxes, in plain-text format. Tests install a hook that
// records the box and gives the answer instead of showing it.
#include <functional>
#include <string>

enum class TBoxKind {
    Plain,         // ShowMessage: the application's title, no icon, OK
    Information,   // information icon, OK
    Error,         // the class library's error box: stop icon, OK
    WarningYesNo,  // warning icon, Yes and No
};

// Shows the box on the calling (GUI) thread; true for OK or Yes. Texts are 8-bit.
bool ShowBox(TBoxKind kind, const std::string& caption, const std::string& text);
// The same with a text that may hold characters the code page lacks (file names). A test's hook
// gets the text in the code page.
class QString;
bool ShowTextBox(TBoxKind kind, const std::string& caption, const QString& text);
// As ShowBox, but shown also while the user leaves an exchange by closing the window: for a box
// that tells where data was kept (a capture whose file could not be written), which is the only
// way the user learns where the data went. Every other box stays unshown during a leave.
bool ShowKeptDataBox(TBoxKind kind, const std::string& caption, const std::string& text);
// The application's title (the program's code name), the caption of plain and error boxes.
std::string ApplicationTitle();

using TBoxHook = std::function<bool(TBoxKind, const std::string& caption, const std::string& text)>;
// Replaces the boxes by the hook; an empty hook restores real boxes.
void SetBoxHook(TBoxHook hook);
