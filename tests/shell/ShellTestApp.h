#pragma once
// Shared by the shell's test programs: the tool's own application object (with its catcher,
// pump and asker), made before the first test, and the shared box recorder and waits.
#include "gui/Application.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/TestApplication.h"
#include "tests/support/Wait.h"

namespace shelltest {

inline const bool kApplicationBeforeTests =
    testsupport::TestApplicationBeforeTests<TApplication>("shell_test", "MorvinUpdate");

}  // namespace shelltest
