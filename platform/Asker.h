#pragma once
// Questions the logic must put to the user (a stalled write's "Continue ?"). The GUI
// installs an asker that is safe to call from any thread; tests install scripted answers.
#include <string>

namespace platform {

class Asker {
public:
    virtual ~Asker() = default;
    // A warning with Yes and No buttons; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
};

// Installs the asker (not owned); nullptr restores the default, which answers No.
void SetAsker(Asker* asker);
bool AskYesNo(const std::string& caption, const std::string& text);

}  // namespace platform
