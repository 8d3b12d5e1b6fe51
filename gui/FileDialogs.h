#pragma once
// Open and save dialogs of the main window and the pages. Handlers preset a dialog (filter,
// file name) and run it through here; tests install a hook that looks at the preset dialog
// and answers in place of the user.
#include <functional>
#include <string>

class QFileDialog;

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
