/*
 * The record and its mutex live here. GetLastConnection copies the record, and SetLastConnection
 * replaces it, both through WithLastConnection.
 */
#include "printer/VorlaPrinter.h"

namespace {
std::mutex g_lastConnectionMutex;
LastConnectionRecord g_lastConnection;
}  // namespace

std::mutex& LastConnectionMutex() { return g_lastConnectionMutex; }
LastConnectionRecord& LastConnectionUnlocked() { return g_lastConnection; }

LastConnectionRecord GetLastConnection() {
    return WithLastConnection([](LastConnectionRecord& r) { return r; });
}

void SetLastConnection(const LastConnectionRecord& record) {
    WithLastConnection([&](LastConnectionRecord& r) { r = record; });
}
