#pragma once
// The hook through which long reads on the main thread let the window process its
// pending events. The GUI installs Qt's event processing; without a hook it does nothing.
#include <functional>

namespace platform {

void SetEventPump(std::function<void()> pump);
// Runs the installed pump once (no-op when none is installed or off the installing thread).
void ProcessEvents();

}  // namespace platform
