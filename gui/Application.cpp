#include "gui/Application.h"

#include "platform/Asker.h"
#include "platform/EventPump.h"
#include "printer/ConversionError.h"
#include "gui/CaptionStyle.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"

#include <QThread>
#include <exception>

namespace {

int g_exchangeDepth = 0;  // main thread only

// Questions from the logic; from a worker they are put to the user on the main thread
// while the worker waits for the answer.
class TGuiAsker : public platform::Asker {
public:
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return false;
        auto ask = [&] {
            TExchangeScope busy;
            return ShowBox(TBoxKind::WarningYesNo, caption, text);
        };
        if (QThread::currentThread() == app->thread()) return ask();
        bool answer = false;
        QMetaObject::invokeMethod(app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
        return answer;
    }
};

TGuiAsker g_asker;

}  // namespace

bool InsideExchange() { return g_exchangeDepth > 0; }
TExchangeScope::TExchangeScope() { ++g_exchangeDepth; }
TExchangeScope::~TExchangeScope() { --g_exchangeDepth; }

TApplication::TApplication(int& argc, char** argv, const std::string& title)
    : QApplication(argc, argv) {
    setApplicationName(ToQ(title));
    setStyle(new TCaptionStyle);
    platform::SetEventPump([] {
        TExchangeScope busy;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    platform::SetAsker(&g_asker);
}

TApplication::~TApplication() {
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
    return false;
}

void TApplication::ShowException(const std::string& message) {
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    ShowBox(TBoxKind::Error, ApplicationTitle(), text);
}
