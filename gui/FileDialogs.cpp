/*
 * Opening a file dialog, turning a "description|patterns" filter string into the dialog's name
 * filters, running the dialog, and turning a chosen file's name into a printer text.
 * TLazyFileDialog builds its QFileDialog on first use and remembers a folder named before that.
 * RunFileDialog looks at the shared test hook first; when the hook is set, no dialog is shown.
 * FileNameToPrinterText converts a name to the GUI code page once; on failure it shows a box
 * worded by UnusableFileNameText.
 */
#include "gui/FileDialogs.h"

#include "gui/GuiText.h"
#include "gui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
// Empty unless a test has set one; RunFileDialog checks it again on every run.
TFileDialogHook g_hook;   // main thread only, as the dialogs themselves
}

// The start folder is the working folder at the moment the owner builds this object, not when the
// dialog is first shown.
TLazyFileDialog::TLazyFileDialog(QWidget* owner, const char* name, QFileDialog::AcceptMode mode,
                                 QFileDialog::FileMode fileMode)
    : owner_(owner), name_(name), mode_(mode), fileMode_(fileMode), startFolder_(QDir::currentPath()) {}

QFileDialog& TLazyFileDialog::Dialog() {
    // The dialog is built once; every later call returns the same object, whose parent and owner
    // is owner_.
    if (!dialog_) {
        dialog_ = new QFileDialog(owner_, QString(), startFolder_);
        dialog_->setObjectName(QString::fromLatin1(name_));
        dialog_->setAcceptMode(mode_);
        dialog_->setFileMode(fileMode_);
        // Made, the dialog goes to the folder Qt remembers from earlier dialogs, if any; a
        // folder the handler named comes before that.
        if (folderNamed_) dialog_->setDirectory(startFolder_);
    }
    return *dialog_;
}

// A folder named before the dialog exists is kept and flagged, so Dialog() applies it right after
// building; once built, the folder goes straight to the dialog.
void TLazyFileDialog::SetDirectory(const QString& folder) {
    if (dialog_)
        dialog_->setDirectory(folder);
    else {
        startFolder_ = folder;
        folderNamed_ = true;
    }
}

// Fields alternate description and patterns, split at "|". For "Text|*.txt;*.log", the description
// is "Text" and the patterns are "*.txt;*.log", so the entry becomes "Text (*.txt *.log)". An
// empty filter gives an empty list of name filters.
void SetDialogFilter(QFileDialog& dialog, const std::string& filter) {
    QStringList filters;
    size_t pos = 0;
    // The test is "<=" so that a last field after the final bar is still read; setting pos to size
    // + 1 is what ends the loop.
    while (pos <= filter.size()) {
        size_t bar = filter.find('|', pos);
        std::string description = filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        std::string patterns;
        if (bar != std::string::npos) {
            size_t next = filter.find('|', bar + 1);
            patterns = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
            // With "A|*.a|B" the loop runs a second time and reads "B" as a description without
            // patterns, so "B" is added on its own.
            pos = next == std::string::npos ? filter.size() + 1 : next + 1;
        } else {
            pos = filter.size() + 1;
        }
        // This skips the empty pair that a trailing bar ("A|*.a|") leaves, and also an empty
        // filter string.
        if (description.empty() && patterns.empty()) continue;
        // The class library separates patterns by ";", the dialog by blanks.
        QString qPatterns = ToQ(patterns).replace(';', ' ');
        QString entry = ToQ(description);
        // The check uses the patterns after ";" has been turned into blanks. So "rcp
        // (*.rcp)|*.rcp" stays as it is, but a description that writes "(*.a;*.b)" gets the
        // patterns appended a second time.
        if (!qPatterns.isEmpty() && !entry.contains("(" + qPatterns + ")"))
            entry += " (" + qPatterns + ")";
        filters << entry;
    }
    dialog.setNameFilters(filters);
}

void SetDialogFileName(QFileDialog& dialog, const std::string& name) {
    dialog.selectFile(FileNameToQ(name));
}

bool RunFileDialog(QFileDialog& dialog, std::string& chosenPath) {
    // Cleared first, so a cancel or an empty selection leaves no stale path behind.
    chosenPath.clear();
    // The hook takes the place of the whole run, exec included; its return value is the result.
    if (g_hook) return g_hook(dialog, chosenPath);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    // Only the first selected file is used, even when the dialog allows several.
    chosenPath = FileNameFromQ(files.front());
    return true;
}

void SetFileDialogHook(TFileDialogHook hook) { g_hook = std::move(hook); }

QString UnusableFileNameText(const std::string& path, const platform::StrictText& conversion,
                             const std::string& codePage) {
    const QString file = FileNameToQ(path);
    // Invalid UTF-8 takes precedence: that box does not list missing characters.
    if (conversion.invalidInput)
        return QString("The name of the file \"%1\" is not valid UTF-8, so it cannot become a name in the printer. "
                       "Nothing was added for this file; rename it and choose it again.")
            .arg(file);
    QStringList missing;
    size_t at = 0;
    char32_t c = 0;
    while (platform::NextUtf8(conversion.missing, at, c)) missing << CharsToQ(std::u32string(1, c));
    return QString("The name of the file \"%1\" holds characters that the printer's code page %2 does not have: %3. "
                   "Nothing was added for this file; rename it and choose it again.")
        .arg(file, QString::fromStdString(codePage), missing.join(' '));
}

// The conversion uses `name`, while the box names `path`. On failure printerText is left
// unchanged.
bool FileNameToPrinterText(const std::string& path, const std::string& name, std::string& printerText) {
    const std::string codePage = platform::GuiCodePage();
    const platform::StrictText conversion = platform::FromUtf8Strict(name, codePage);
    if (conversion.ok) {
        printerText = conversion.bytes;
        return true;
    }
    // The box is worded with the same code page that the conversion used.
    ShowTextBox(TBoxKind::Plain, ApplicationTitle(), UnusableFileNameText(path, conversion, codePage));
    return false;
}
