#include "gui/ExchangeGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// One running exchange as the gate sees it; the innermost is last. Main thread only.
struct TFrame {
    std::atomic<bool>* stop;
    std::vector<QPointer<QWidget>> usable;
    QPointer<QWidget> escapeIn;
    // Windows shown since the exchange began: its boxes and dialogs.
    std::vector<QPointer<QWidget>> opened;
};

std::vector<TFrame> g_frames;
// Running exchanges whose stop request is set; read from workers (questions, boxes).
std::atomic<int> g_leaving{0};

void Leave(TFrame& frame) {
    if (frame.stop->exchange(true)) return;
    ++g_leaving;
}

bool Holds(const std::vector<QPointer<QWidget>>& list, const QWidget* widget) {
    return std::any_of(list.begin(), list.end(), [widget](const QPointer<QWidget>& w) { return w == widget; });
}

// The user's input, as opposed to painting, timers, focus changes and the window system's
// notices. A mouse move counts only while a button is held (a drag).
bool IsUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
        return true;
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
        return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

bool IsEscape(const QEvent* event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// The widget an input event acts on: the receiver itself, a shortcut's widget, or the first
// widget that shows an action. Null when none (the event is then the window's own, which
// hands it on to a widget, or an action of no widget).
QWidget* WidgetOf(QObject* receiver) {
    if (auto* w = qobject_cast<QWidget*>(receiver)) return w;
    if (auto* s = qobject_cast<QShortcut*>(receiver)) return qobject_cast<QWidget*>(s->parent());
    if (auto* a = qobject_cast<QAction*>(receiver)) {
        for (QObject* o : a->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o)) return w;
    }
    return nullptr;
}

bool Lets(const TFrame& frame, const QWidget* widget, const QEvent* event) {
    const QWidget* top = widget->window();
    if (Holds(frame.opened, top)) return true;   // a box or dialog the exchange opened
    for (const QPointer<QWidget>& usable : frame.usable)
        if (usable && (usable == widget || usable->isAncestorOf(widget))) return true;
    return frame.escapeIn && top == frame.escapeIn && IsEscape(event);
}

class TInputGate : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (g_frames.empty()) return false;
        auto* window = qobject_cast<QWidget*>(receiver);
        if (window && !window->isWindow()) window = nullptr;
        // A window the program shows; the window system's own show events (a window restored
        // from its icon) open nothing.
        if (window && event->type() == QEvent::Show && !event->spontaneous()) {
            for (TFrame& frame : g_frames)
                if (!Holds(frame.opened, window)) frame.opened.emplace_back(window);
            return false;
        }
        if (window && event->type() == QEvent::Close) {
            // Closing a window that the exchange did not open leaves it, and every exchange
            // begun inside it; closing one of its own boxes or dialogs leaves nothing.
            for (size_t i = 0; i < g_frames.size(); ++i) {
                if (Holds(g_frames[i].opened, window)) continue;
                for (size_t j = i; j < g_frames.size(); ++j) Leave(g_frames[j]);
                break;
            }
            return false;
        }
        if (!IsUserInput(event)) return false;
        QWidget* widget = WidgetOf(receiver);
        if (!widget) return qobject_cast<QWindow*>(receiver) == nullptr;
        for (const TFrame& frame : g_frames)
            if (!Lets(frame, widget, event)) return true;
        return false;
    }
};

TInputGate* Gate() {
    static TInputGate* gate = new TInputGate;
    return gate;
}

}  // namespace

ExchangeGuard::ExchangeGuard(bool& busy, VorlaPrinter& printer, std::function<void(bool)> enableControls,
                             TExchangeUsable usable)
    : busy_(busy), printer_(&printer), enable_(std::move(enableControls)) {
    Begin(std::move(usable));
}

ExchangeGuard::ExchangeGuard(bool& busy, std::function<void(bool)> enableControls, TExchangeUsable usable)
    : busy_(busy), enable_(std::move(enableControls)) {
    Begin(std::move(usable));
}

void ExchangeGuard::Begin(TExchangeUsable usable) {
    if (busy_) return;
    if (enable_) enable_(false);   // first: should it throw, nothing is held yet
    busy_ = true;
    acquired_ = true;
    scope_.emplace();

    TFrame frame{&stop_, {}, usable.EscapeIn, {}};
    for (QWidget* w : usable.Controls) frame.usable.emplace_back(w);
    // An exchange begun inside one the user is leaving is left too.
    const bool leaving = !g_frames.empty() && g_frames.back().stop->load();
    if (g_frames.empty())
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(Gate());
    g_frames.push_back(std::move(frame));
    if (leaving) Leave(g_frames.back());

    if (printer_) {
        savedStop_ = printer_->Port.StopRequest;
        savedPump_ = printer_->Port.PumpWhileWaiting;
        printer_->Port.StopRequest = &stop_;
        printer_->Port.PumpWhileWaiting = true;
    }
}

ExchangeGuard::~ExchangeGuard() {
    if (!acquired_) return;
    // Nothing here may throw out of a destructor that runs while an error unwinds.
    if (printer_) {
        try {
            printer_->ClosePort();
        } catch (...) {
        }
        printer_->Port.StopRequest = savedStop_;
        printer_->Port.PumpWhileWaiting = savedPump_;
    }
    const auto mine = std::find_if(g_frames.begin(), g_frames.end(), [this](const TFrame& f) { return f.stop == &stop_; });
    if (mine != g_frames.end()) {
        if (stop_.load()) --g_leaving;
        g_frames.erase(mine);
    }
    if (g_frames.empty())
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(Gate());
    try {
        if (enable_) enable_(true);
    } catch (...) {
    }
    busy_ = false;
    scope_.reset();
}

void ExchangeGuard::RequestLeave() {
    for (TFrame& frame : g_frames) Leave(frame);
}

bool ExchangeGuard::LeaveRequested() { return g_leaving.load() > 0; }

bool ExchangeGuard::Running() { return !g_frames.empty(); }
