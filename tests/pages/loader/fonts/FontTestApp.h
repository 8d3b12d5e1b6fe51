#pragma once
// The one application object of a font test program (the font dialogs need one), made before
// the first test.
#include "tests/support/TestApplication.h"

namespace fonttest {

inline const bool kApplicationBeforeTests = testsupport::TestApplicationBeforeTests("font_test");

}  // namespace fonttest
