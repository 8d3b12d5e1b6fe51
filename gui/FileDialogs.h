#pragma once
// Open and save dialogs of the main window and the pages. Handlers preset a dialog (filter,
// file name) and run it through here; tests install a hook that looks at the preset dialog
// and answers in place of the user.
#include "platform/CodePage.h"

#include <functional>
#include <string>

class QFileDialog;
class QString;

// The class library's filter ("rcp (*.rcp)|*.rcp", pairs of description and patterns) as the
// dialog's name filters. A description that already names its patterns in parentheses is
// kept as it is; otherwise the patterns are added in parentheses.
void SetDialogFilter(QFileDialog& dialog, const std::string& filter);

// Clears the dialog's file name (empty) or presets it.
void SetDialogFileName(QFileDialog& dialog, const std::string& name);

// Shows the dialog modally. True and the chosen file's full path (in the file system's own
// bytes) when the user accepted; false when cancelled.
bool RunFileDialog(QFileDialog& dialog, std::string& chosenPath);

// The hook gets the preset dialog, writes the answer to chosenPath and returns whether the
// user accepted. An empty hook restores the real dialog.
using TFileDialogHook = std::function<bool(QFileDialog& dialog, std::string& chosenPath)>;
void SetFileDialogHook(TFileDialogHook hook);

// A name made from a chosen file's name (`name`, in the file system's bytes) as a printer text:
// converted once to the GUI code page. False when it cannot be one: the code page lacks some
// of its characters, or it is not valid UTF-8. Then a box tells which file and which
// characters, and nothing may be sent for it.
bool FileNameToPrinterText(const std::string& path, const std::string& name, std::string& printerText);

// The text of that box for the file at `path`, in the code page `codePage`.
QString UnusableFileNameText(const std::string& path, const platform::StrictText& conversion,
                             const std::string& codePage);
