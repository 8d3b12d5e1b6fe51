#pragma once
// A page that keeps language texts in members of its own (texts it shows later in dialogs
// and messages) takes them through this interface, so the main window's texts appliers can
// fill them by member name without knowing the page's class.
#include <string>

class TLanguageTextHolder {
public:
    virtual ~TLanguageTextHolder() = default;
    // Stores a text in the member of that name: entry i of a list member such as
    // "LoaderTexts", or the single text member itself when entry is -1. Unknown names are
    // ignored.
    virtual void SetLanguageText(const std::string& member, int entry, const std::string& text) = 0;
    // The current text of such a member; empty for an unknown name.
    virtual std::string LanguageText(const std::string& member, int entry) const = 0;
};
