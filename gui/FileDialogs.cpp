#include "gui/FileDialogs.h"

#include "gui/GuiText.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace {
TFileDialogHook g_hook;   // main thread only, as the dialogs themselves
}

void SetDialogFilter(QFileDialog& dialog, const std::string& filter) {
    QStringList filters;
    size_t pos = 0;
    while (pos <= filter.size()) {
        size_t bar = filter.find('|', pos);
        std::string description = filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        std::string patterns;
        if (bar != std::string::npos) {
            size_t next = filter.find('|', bar + 1);
            patterns = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
            pos = next == std::string::npos ? filter.size() + 1 : next + 1;
        } else {
            pos = filter.size() + 1;
        }
        if (description.empty() && patterns.empty()) continue;
        // The class library separates patterns by ";", the dialog by blanks.
        QString qPatterns = ToQ(patterns).replace(';', ' ');
        QString entry = ToQ(description);
        if (!qPatterns.isEmpty() && !entry.contains("(" + qPatterns + ")"))
            entry += " (" + qPatterns + ")";
        filters << entry;
    }
    dialog.setNameFilters(filters);
}

void SetDialogFileName(QFileDialog& dialog, const std::string& name) {
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(name)));
}

bool RunFileDialog(QFileDialog& dialog, std::string& chosenPath) {
    chosenPath.clear();
    if (g_hook) return g_hook(dialog, chosenPath);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    chosenPath = QFile::encodeName(files.front()).toStdString();
    return true;
}

void SetFileDialogHook(TFileDialogHook hook) { g_hook = std::move(hook); }
