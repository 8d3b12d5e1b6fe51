#pragma once
// Open and save dialogs of the main window and the pages. Handlers preset a dialog (filter,
// file name) and run it through here; tests install a hook that looks at the preset dialog
// and answers in place of the user.
#include "platform/CodePage.h"

#include <QFileDialog>
#include <QString>

#include <functional>
#include <string>

// An open or save dialog of a window or page, made when a handler first uses it. A file dialog
// starts listing its folder as soon as it is made (its file-system model reads every entry and
// keeps them), so dialogs made with their window would make the start cost grow with the
// working folder. Made later, the dialog starts where one made with its window would: in the
// folder Qt remembers from earlier dialogs, else in the folder that was current when the
// window was made; or in the folder a handler names.
class TLazyFileDialog {
public:
    TLazyFileDialog(QWidget* owner, const char* name, QFileDialog::AcceptMode mode,
                    QFileDialog::FileMode fileMode = QFileDialog::AnyFile);
    TLazyFileDialog(const TLazyFileDialog&) = delete;
    TLazyFileDialog& operator=(const TLazyFileDialog&) = delete;

    // The dialog, made now if it is not yet.
    QFileDialog& operator*() { return Dialog(); }
    QFileDialog* operator->() { return &Dialog(); }
    QFileDialog& Dialog();
    // Sets the folder the dialog shows next; before the dialog is made, it is made there.
    void SetDirectory(const QString& folder);
    bool Made() const { return dialog_ != nullptr; }

private:
    QWidget* owner_;   // owns the dialog once it is made
    const char* name_;
    QFileDialog::AcceptMode mode_;
    QFileDialog::FileMode fileMode_;
    QString startFolder_;
    bool folderNamed_ = false;
    QFileDialog* dialog_ = nullptr;
};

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
