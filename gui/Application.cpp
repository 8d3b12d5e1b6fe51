/*
 * Wires the shared services into Qt. The constructor installs the Arial substitutions, the caption
 * style, an event pump and a question asker for the platform layer, and Qt's translations; the
 * destructor clears the pump and asker. Every event passes through notify, which turns an escaping
 * exception into an error box. A depth counter, raised by TExchangeScope around pumps and boxes,
 * lets InsideExchange report a nested exchange. While the window system starts, WatchStart holds
 * Qt's messages back and turns a fatal one into a short stderr message and exit status 1; Passed
 * restores the earlier handler and prints what was held.
 */
#include "gui/Application.h"

#include "platform/Asker.h"
#include "platform/EventPump.h"
#include "printer/ConversionError.h"
#include "gui/CaptionStyle.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <vector>

namespace {

int g_exchangeDepth = 0;  // main thread only

// Questions from the logic; from a worker they are put to the user on the main thread
// while the worker waits for the answer.
class TGuiAsker : public platform::Asker {
public:
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        QCoreApplication* app = QCoreApplication::instance();
        // A question of an exchange the user is leaving counts as answered No, without a box.
        if (!app || ExchangeGuard::LeaveRequested()) return false;
        auto ask = [&] {
            // The box runs a nested event loop, so it counts as an exchange for InsideExchange.
            TExchangeScope busy;
            return ShowBox(TBoxKind::WarningYesNo, caption, text);
        };
        if (QThread::currentThread() == app->thread()) return ask();
        bool answer = false;
        // The blocking connection runs the box on the main thread and holds the worker until it
        // returns, so the by-reference captures of caption, text and answer stay valid.
        QMetaObject::invokeMethod(app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    void Tell(const std::string& text) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // Text is captured by value because from a worker the call is only queued and returns at
        // once, so the box may run after the argument is gone.
        auto tell = [text] {
            TExchangeScope busy;
            ShowBox(TBoxKind::Plain, ApplicationTitle(), text);
        };
        if (QThread::currentThread() == app->thread())
            tell();
        else
            QMetaObject::invokeMethod(app, tell, Qt::QueuedConnection);
    }
};

TGuiAsker g_asker;

// The window system's start, watched by TWindowSystemStartGuard.
struct TStartWatch {
    std::mutex mutex;
    std::string failure;
    std::vector<QString> held;   // Qt's messages while the start goes on, formatted
    QString reason;              // the first warning: why the start failed, if it does
    QtMessageHandler before = nullptr;
};
TStartWatch g_start;

void WatchStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard<std::mutex> lock(g_start.mutex);
    if (type == QtFatalMsg) {
        // Qt could not start a platform and would abort next.
        std::string lines = g_start.failure + "\n";
        // Only the first line of the reason is written.
        if (!g_start.reason.isEmpty()) lines += g_start.reason.section('\n', 0, 0).toStdString() + "\n";
        std::fputs(lines.c_str(), stderr);
        std::fflush(stderr);
        // _Exit ends the process without running exit handlers, before Qt's abort can happen.
        std::_Exit(1);
    }
    if (g_start.reason.isEmpty() && (type == QtWarningMsg || type == QtCriticalMsg)) g_start.reason = text;
    g_start.held.push_back(qFormatLogMessage(type, context, text));
}

}  // namespace

TWindowSystemStartGuard::TWindowSystemStartGuard(const std::string& failure) : on_(true) {
    std::lock_guard<std::mutex> lock(g_start.mutex);
    g_start.failure = failure;
    g_start.held.clear();
    g_start.reason.clear();
    // The previous handler is kept so Passed can put it back.
    g_start.before = qInstallMessageHandler(WatchStart);
}

TWindowSystemStartGuard::~TWindowSystemStartGuard() { Passed(); }

void TWindowSystemStartGuard::Passed() {
    // on_ makes the restore run once, whether Passed is called directly or from the destructor.
    if (!on_) return;
    on_ = false;
    std::vector<QString> held;
    {
        std::lock_guard<std::mutex> lock(g_start.mutex);
        qInstallMessageHandler(g_start.before);
        held.swap(g_start.held);
    }
    for (const QString& message : held) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

QTranslator* LoadQtTranslations(const QLocale& locale) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the dialogs' and buttons' texts; "qt" is the catalogue that includes it.
    for (const char* catalogue : {"qtbase", "qt"}) {
        // Parented to the application, which then owns a translator that is kept; one that fails
        // to load or install is deleted at once.
        auto* translator = new QTranslator(app);
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return translator;
        delete translator;
    }
    return nullptr;
}

bool InsideExchange() { return g_exchangeDepth > 0; }
TExchangeScope::TExchangeScope() { ++g_exchangeDepth; }
TExchangeScope::~TExchangeScope() { --g_exchangeDepth; }

void UseLatinFacesForArial() {
    const struct {
        const char* family;
        QStringList faces;
    } substitutions[] = {
        {"Arial", {"Nimbus Sans", "Liberation Sans", "Arimo", "DejaVu Sans"}},
        {"Arial Narrow", {"Nimbus Sans Narrow", "Liberation Sans Narrow", "DejaVu Sans Condensed", "DejaVu Sans"}},
    };
    for (const auto& s : substitutions) {
        // Old substitutions are removed first, since inserting only adds to any list already
        // there.
        QFont::removeSubstitutions(QString::fromLatin1(s.family));
        QFont::insertSubstitutions(QString::fromLatin1(s.family), s.faces);
    }
}

TApplication::TApplication(int& argc, char** argv, const std::string& title)
    : QApplication(argc, argv) {
    UseLatinFacesForArial();
    setApplicationName(ToQ(title));
    setStyle(new TCaptionStyle);
    platform::SetEventPump([] {
        TExchangeScope busy;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    platform::SetAsker(&g_asker);
    LoadQtTranslations(QLocale::system());
}

TApplication::~TApplication() {
    // Cleared so the platform layer keeps no asker or pump that would reach a destroyed
    // application.
    platform::SetAsker(nullptr);
    platform::SetEventPump({});
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ConversionError& e) {
        ShowException(e.what());
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}

void TApplication::ShowException(const std::string& message) {
    std::string text = message;
    // The cast makes bytes of UTF-8 letters count as above '.'. For example, "Bad value" becomes
    // "Bad value.", while "Done!" stays as it is because '!' is below '.'. An empty message stays
    // empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    ShowBox(TBoxKind::Error, ApplicationTitle(), text);
}
