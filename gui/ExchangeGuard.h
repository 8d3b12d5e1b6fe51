#pragma once
// The guard around one printer exchange that the user starts from a window: a page's
// exchange, an update run or search, the port dialog's search and OK identification, the
// identification of a printer plugged in. It is the one place that decides what the user can
// do while the exchange runs, and how he leaves it.
//
// - Controls: enableControls(false) is called now, enableControls(true) when the guard ends,
//   on every way out (a normal end, an early return, a conversion error, any exception).
// - Input: while the exchange runs its reads pump the window's events, so clicks and keys
//   arrive in the middle of it. The user's input (mouse, keys, wheel, shortcuts, menus, drag
//   and drop) then reaches only the controls the exchange names as usable, the boxes and
//   dialogs shown since it began, and the window's close; everything else is dropped, not
//   queued. Painting, timers and the window system's other events go on. Guards nest: an inner
//   one narrows what an outer one lets through and never widens it, and the main menus stay
//   off until the outermost ends.
// - Leaving: each exchange has a stop request of its own. Closing a window that the exchange
//   did not open itself leaves it and every exchange begun inside it: the port's reads and waits end,
//   nothing more is opened or sent, questions count as answered No, boxes that only report
//   stay unshown, and the window closes once the exchange is over.
// - Re-entry: a page keeps one busy flag; a guard made while it is set does nothing and
//   Acquired() tells the handler to return at once.
#include "printer/VorlaPrinter.h"
#include "gui/Application.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// What stays usable during an exchange besides the boxes it opens and the window's close.
struct TExchangeUsable {
    // These controls and everything inside them.
    std::vector<QWidget*> Controls;
    // Escape pressed in this dialog (it cancels the exchange, as the dialog's Cancel does).
    QWidget* EscapeIn = nullptr;
};

class ExchangeGuard {
public:
    // An exchange on `printer`: its port's waits let the window handle its events and end at
    // the exchange's stop request; the port is closed when the guard ends.
    ExchangeGuard(bool& busy, VorlaPrinter& printer, std::function<void(bool)> enableControls,
                  TExchangeUsable usable = {});
    // An exchange whose ports are not a page printer's (the port dialog's search, which has
    // ports of its own, and runs whose workers hold theirs).
    ExchangeGuard(bool& busy, std::function<void(bool)> enableControls, TExchangeUsable usable = {});
    ~ExchangeGuard();

    ExchangeGuard(const ExchangeGuard&) = delete;
    ExchangeGuard& operator=(const ExchangeGuard&) = delete;

    // False when another exchange of the same page is still running.
    bool Acquired() const { return acquired_; }
    // The exchange's stop request, set once the user leaves it.
    const std::atomic<bool>& StopRequest() const { return stop_; }
    bool Leaving() const { return stop_.load(); }

    // Every running exchange is left (the user closed its window, or cancelled it).
    static void RequestLeave();
    // True from a leave request until the last running exchange has ended; safe from any thread.
    static bool LeaveRequested();
    // True while any guard holds.
    static bool Running();

private:
    void Begin(TExchangeUsable usable);

    bool& busy_;
    VorlaPrinter* printer_ = nullptr;
    std::function<void(bool)> enable_;
    bool acquired_ = false;
    std::atomic<bool> stop_{false};
    const std::atomic<bool>* savedStop_ = nullptr;
    bool savedPump_ = false;
    std::optional<TExchangeScope> scope_;
};
