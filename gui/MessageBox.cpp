/*
 * Routes every message box through one place: if a test hook is set, the hook gets the box,
 * otherwise a modal QMessageBox is shown in plain-text format over the active window. ShowBox and
 * ShowTextBox first check ExchangeGuard for a leave in progress and return false then.
 * ShowKeptDataBox skips that check. The hook sits behind a mutex, and each call copies it before
 * use, so a hook may replace itself while it runs.
 */
#include "gui/MessageBox.h"

#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"

#include <QApplication>
#include <QMessageBox>
#include <mutex>

namespace {
// Guards g_hook only; the boxes themselves are not serialised by it.
std::mutex g_hookMutex;
TBoxHook g_hook;
}  // namespace

void SetBoxHook(TBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

std::string ApplicationTitle() { return FromQ(QCoreApplication::applicationName()); }

namespace {

// Returns a copy taken under the lock, so the hook runs with the mutex released and may call
// SetBoxHook without deadlocking.
TBoxHook CurrentHook() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hook;
}

bool RunBox(TBoxKind kind, const std::string& caption, const QString& text) {
    // Parented to whichever window is active, so the box stays in front of it; with no active
    // window it is top-level.
    QMessageBox box(QApplication::activeWindow());
    // Plain text, so a file or printer name holding markup-like characters shows literally.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(ToQ(caption));
    box.setText(text);
    switch (kind) {
    case TBoxKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case TBoxKind::Information: box.setIcon(QMessageBox::Information); break;
    case TBoxKind::Error: box.setIcon(QMessageBox::Critical); break;
    case TBoxKind::WarningYesNo: box.setIcon(QMessageBox::Warning); break;
    }
    // Only this kind can answer false from the box itself; closing or escaping it is not Yes, so
    // it counts as No.
    if (kind == TBoxKind::WarningYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

}  // namespace

// A window the user is closing during an exchange shows no further box: the exchange ends
// at once, and a question counts as answered No.
bool ShowBox(TBoxKind kind, const std::string& caption, const std::string& text) {
    if (ExchangeGuard::LeaveRequested()) return false;
    return ShowKeptDataBox(kind, caption, text);
}

bool ShowKeptDataBox(TBoxKind kind, const std::string& caption, const std::string& text) {
    if (TBoxHook hook = CurrentHook()) return hook(kind, caption, text);
    return RunBox(kind, caption, ToQ(text));
}

// The real box gets the QString unconverted, keeping characters the code page lacks; only the hook
// gets the converted copy.
bool ShowTextBox(TBoxKind kind, const std::string& caption, const QString& text) {
    if (ExchangeGuard::LeaveRequested()) return false;
    if (TBoxHook hook = CurrentHook()) return hook(kind, caption, FromQ(text));
    return RunBox(kind, caption, text);
}
