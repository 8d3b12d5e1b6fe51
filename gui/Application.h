#pragma once
// The application object of every tool: the central catcher that keeps exceptions out of
// the Qt event loop, the event pump for reads on the main thread, the asker for questions
// from any thread, and the marker that tells handlers an exchange is waiting in a nested loop.
#include <QApplication>

#include <atomic>
#include <string>

class QLocale;
class QTranslator;

class TApplication : public QApplication {
    Q_OBJECT
public:
    // title: the program's code name, caption of the application's plain and error boxes.
    TApplication(int& argc, char** argv, const std::string& title);
    ~TApplication() override;

    // Every event goes through here: an exception that a handler lets out is shown in the
    // class library's error box and ends that handler only.
    bool notify(QObject* receiver, QEvent* event) override;

    // The class library's error box: the message, with a full stop added when it ends in a
    // character above '.', under the application's title.
    static void ShowException(const std::string& message);
};

// True while an exchange with a printer is under way (it may be pumping events or showing a
// box), so handlers that would open a port or end the window must wait until it is over.
bool InsideExchange();

// Marks an exchange for its lifetime; nests.
class TExchangeScope {
public:
    TExchangeScope();
    ~TExchangeScope();
    TExchangeScope(const TExchangeScope&) = delete;
    TExchangeScope& operator=(const TExchangeScope&) = delete;
};

// Qt's own texts (its file, font and message dialogs, the standard buttons) in the languages
// of `locale`, from Qt's translations folder: the translator installed, owned by the
// application object, or nullptr when Qt has none for them (English stays).
QTranslator* LoadQtTranslations(const QLocale& locale);

// The faces Qt tries, in turn, for the faces the windows are designed in (Arial, Arial Narrow).
// They are not on Linux desktops, and fontconfig's stand-in depends on the desktop's language:
// on a Japanese desktop a Japanese face whose Latin letters are fixed-pitch and whose full stop
// looks like a comma ("G2.005" read "G2,005"). The metric clones of the URW fonts come first,
// then other proportional Latin faces; what a Latin face lacks (kana, kanji) still comes from
// the desktop's own fallback faces. The application object sets them.
void UseLatinFacesForArial();

// Held while the application object is made. When Qt cannot start its window system (a
// display that is named but cannot be reached, a platform that does not start), the program
// writes `failure` and the reason Qt gave, one line each, and ends with exit status 1 instead
// of Qt's abort. What Qt says meanwhile is held back and written once the start has passed.
class TWindowSystemStartGuard {
public:
    explicit TWindowSystemStartGuard(const std::string& failure);
    ~TWindowSystemStartGuard();
    TWindowSystemStartGuard(const TWindowSystemStartGuard&) = delete;
    TWindowSystemStartGuard& operator=(const TWindowSystemStartGuard&) = delete;

    // The application object exists: Qt's messages go their usual way again.
    void Passed();

private:
    bool on_ = false;
};
