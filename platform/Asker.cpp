/*
 * Forwards questions and messages to the installed asker, held in an atomic pointer; with none,
 * AskYesNo answers No and Tell drops the text.
 */
#include "platform/Asker.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<Asker*> g_asker{nullptr};
}

void SetAsker(Asker* asker) { g_asker.store(asker); }

bool AskYesNo(const std::string& caption, const std::string& text) {
    Asker* a = g_asker.load();
    return a ? a->AskYesNo(caption, text) : false;
}

void Tell(const std::string& text) {
    if (Asker* a = g_asker.load()) a->Tell(text);
}

}  // namespace platform
