// The input gate of an exchange on its own, with input given as the window system gives it:
// while the exchange runs only the controls it keeps usable, the windows it opens and the
// window's close take input; an exchange inside another narrows what gets through; closing the
// window leaves the exchange, closing one of its own boxes does not.
#include "gui/ExchangeGuard.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/RealInput.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

using testsupport::ClickAt;

struct Window : QWidget {
    Window() {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(usable), static_cast<QWidget*>(other), static_cast<QWidget*>(edit)})
            layout->addWidget(w);
        connect(usable, &QPushButton::clicked, [this] { ++usableClicks; });
        connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        addAction(shortcut);
        shortcut->setShortcut(Qt::Key_F5);
        connect(shortcut, &QAction::triggered, [this] { ++shortcuts; });
        resize(300, 200);
        show();
    }
    QPushButton* usable = new QPushButton("Stop", this);
    QPushButton* other = new QPushButton("Search", this);
    QLineEdit* edit = new QLineEdit(this);
    QAction* shortcut = new QAction(this);
    int usableClicks = 0;
    int otherClicks = 0;
    int shortcuts = 0;
};

TEST(InputGate, LetsThroughOnlyWhatTheExchangeKeepsUsable) {
    Window window;
    ClickAt(window.edit);
    testsupport::TypeText(&window, "a");
    ASSERT_EQ(window.edit->text(), "a");   // the keys reach the field before the exchange
    bool busy = false;
    {
        ExchangeGuard guard(busy, nullptr, {{window.usable}});
        // The window system shows the window again (restored from its icon): still gated.
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        qApp->notify(&window, &restored);   // as the window system delivers it: spontaneous
        ClickAt(window.other);
        ClickAt(window.usable);
        testsupport::TypeText(&window, "b");
        testsupport::PressKey(&window, Qt::Key_F5);
        EXPECT_EQ(window.otherClicks, 0);
        EXPECT_EQ(window.usableClicks, 1);
        EXPECT_EQ(window.edit->text(), "a");
        EXPECT_EQ(window.shortcuts, 0);

        // A box the exchange opens takes input, and closing it leaves nothing.
        QDialog box(&window);
        auto* ok = new QPushButton("OK", &box);
        int oks = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
        box.resize(120, 60);
        box.show();
        ClickAt(ok);
        EXPECT_EQ(oks, 1);
        box.close();
        EXPECT_FALSE(guard.Leaving());

        // An exchange begun inside this one keeps what it does not name shut, also what the
        // outer one lets through, until it ends.
        {
            bool innerBusy = false;
            ExchangeGuard inner(innerBusy, nullptr);
            ClickAt(window.usable);
            EXPECT_EQ(window.usableClicks, 1);
        }
        ClickAt(window.usable);
        EXPECT_EQ(window.usableClicks, 2);

        // Closing the window the exchange runs in leaves it.
        window.close();
        EXPECT_TRUE(guard.Leaving());
        EXPECT_TRUE(ExchangeGuard::LeaveRequested());
    }
    EXPECT_FALSE(ExchangeGuard::LeaveRequested());
    EXPECT_FALSE(ExchangeGuard::Running());

    // Afterwards everything takes input again.
    window.show();
    ClickAt(window.other);
    ClickAt(window.edit);
    testsupport::TypeText(&window, "c");
    testsupport::PressKey(&window, Qt::Key_F5);
    EXPECT_EQ(window.otherClicks, 1);
    EXPECT_EQ(window.edit->text(), "ac");
    EXPECT_EQ(window.shortcuts, 1);
}

}  // namespace
