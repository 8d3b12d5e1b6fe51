/*
 * Holds the process-wide adapter choice, starting as kDefaultAdapter; both accessors take one
 * mutex, so a read returns a whole copy.
 */
#include "printer/SelectedAdapter.h"

#include <mutex>

const char* const kDefaultAdapter = "Default Adapter";

namespace {
std::mutex g_adapterMutex;
std::string g_adapter = kDefaultAdapter;
}  // namespace

std::string GetSelectedAdapter() {
    std::lock_guard<std::mutex> lock(g_adapterMutex);
    return g_adapter;
}

void SetSelectedAdapter(const std::string& adapter) {
    std::lock_guard<std::mutex> lock(g_adapterMutex);
    g_adapter = adapter;
}
