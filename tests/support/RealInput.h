#pragma once
// The user's input as the window system delivers it: each event enters through the widget's
// platform window and goes the whole way a real one goes (the application's dispatch and
// event filters, the widget under the pointer or with the focus, shortcuts), unlike
// QAbstractButton::click() or QAction::trigger(), which call the handler directly.
// The widget's window must be shown. A test program that includes this header links QtTest.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace testsupport {

// Left click at `local` (the widget's centre when not given), in the widget's own coordinates.
// The widget must be on screen there, or the click would prove nothing about it.
inline void ClickAt(QWidget* widget, QPoint local = QPoint(-1, -1)) {
    if (local == QPoint(-1, -1)) local = widget->rect().center();
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, local);
    QWidget* hit = top->childAt(at);
    if (!widget->isVisible() || (hit != widget && !widget->isAncestorOf(hit) && widget != top))
        ADD_FAILURE() << widget->objectName().toStdString() << " is not on screen where it is clicked";
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// A key pressed and released in the widget's window; it goes to the window's focus widget.
inline void PressKey(QWidget* inWindow, Qt::Key key, const QString& text = QString()) {
    QWindow* window = inWindow->window()->windowHandle();
    QTest::sendKeyEvent(QTest::Press, window, key, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window, key, text, Qt::NoModifier);
}

// Characters typed on the keyboard into the widget's window.
inline void TypeText(QWidget* inWindow, const QString& text) {
    for (QChar c : text) PressKey(inWindow, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
}

// A menu command chosen with the mouse: the menu bar entry, then the item in the menu it opens.
// False when the menu did not open (the click on the bar did nothing).
inline bool ChooseMenuItem(QMenuBar* bar, QAction* menu, QAction* item) {
    ClickAt(bar, bar->actionGeometry(menu).center());
    QMenu* popup = menu->menu();
    if (!popup || !popup->isVisible()) return false;
    ClickAt(popup, popup->actionGeometry(item).center());
    return true;
}

// Runs `input` the next time the application handles its events: from inside an exchange's
// own event pump, as input the user gives in the middle of the exchange arrives.
inline void AtNextPump(std::function<void()> input) {
    QTimer::singleShot(0, qApp, std::move(input));
}

}  // namespace testsupport
