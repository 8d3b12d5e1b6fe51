#pragma once
// Sets the GUI edge's code page for one test and puts the one before back afterwards.
#include "platform/CodePage.h"

#include <string>

namespace testsupport {

class GuiCodePageScope {
public:
    explicit GuiCodePageScope(const std::string& codePage) : before_(platform::GuiCodePage()) {
        platform::SetGuiCodePage(codePage);
    }
    ~GuiCodePageScope() { platform::SetGuiCodePage(before_); }
    GuiCodePageScope(const GuiCodePageScope&) = delete;
    GuiCodePageScope& operator=(const GuiCodePageScope&) = delete;

private:
    std::string before_;
};

}  // namespace testsupport
