#pragma once
// The guard around one printer exchange of a page. It switches the page's buttons and the
// main menus off while the exchange runs and, on every way out (a normal end, an early
// return, a conversion error or any other exception), closes the port and switches them on
// again. A page keeps one busy flag: while an exchange runs, the reads pump the event loop,
// so a second click can arrive; a guard made while the flag is set does nothing and
// Acquired() tells the handler to return at once. While the guard holds, the application
// knows an exchange is under way (plug-in notices wait for its end), and the user can leave
// it by closing the window: the port's waits let the window handle its events, and a close
// request sets the port's stop request, so the exchange ends at once and sends nothing more.
#include "printer/VorlaPrinter.h"
#include "gui/Application.h"

#include <functional>
#include <optional>
#include <utility>

class ExchangeGuard {
public:
    // enableControls(false) is called now, enableControls(true) when the guard ends.
    ExchangeGuard(bool& busy, VorlaPrinter& printer, std::function<void(bool)> enableControls)
        : busy_(busy), printer_(printer), enable_(std::move(enableControls)) {
        if (busy_) return;
        busy_ = true;
        acquired_ = true;
        scope_.emplace();
        savedStop_ = printer_.Port.StopRequest;
        savedPump_ = printer_.Port.PumpWhileWaiting;
        if (!printer_.Port.StopRequest) printer_.Port.StopRequest = &ExchangeLeaveRequest();
        printer_.Port.PumpWhileWaiting = true;
        if (enable_) enable_(false);
    }

    ~ExchangeGuard() {
        if (!acquired_) return;
        // Nothing here may throw out of a destructor that runs while an error unwinds.
        try {
            printer_.ClosePort();
        } catch (...) {
        }
        printer_.Port.StopRequest = savedStop_;
        printer_.Port.PumpWhileWaiting = savedPump_;
        try {
            if (enable_) enable_(true);
        } catch (...) {
        }
        busy_ = false;
        scope_.reset();
    }

    ExchangeGuard(const ExchangeGuard&) = delete;
    ExchangeGuard& operator=(const ExchangeGuard&) = delete;

    // False when another exchange of the same page is still running.
    bool Acquired() const { return acquired_; }

private:
    bool& busy_;
    VorlaPrinter& printer_;
    std::function<void(bool)> enable_;
    bool acquired_ = false;
    const std::atomic<bool>* savedStop_ = nullptr;
    bool savedPump_ = false;
    std::optional<TExchangeScope> scope_;
};
