#pragma once
// Questions the logic must put to the user (a stalled write's "Continue ?"), and messages it
// owes him (a file it refused). The GUI installs an asker that is safe to call from any thread;
// tests install scripted answers.
#include <string>

namespace platform {

class Asker {
public:
    virtual ~Asker() = default;
    // A warning with Yes and No buttons; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
    // A plain message; the caller does not wait for it to be read.
    virtual void Tell(const std::string& text) {}
};

// Installs the asker (not owned); nullptr restores the default, which answers No.
void SetAsker(Asker* asker);
bool AskYesNo(const std::string& caption, const std::string& text);
// Without an asker the message goes nowhere.
void Tell(const std::string& text);

}  // namespace platform
