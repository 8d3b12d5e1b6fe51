#pragma once
// Start signals of a run: flags that stay set once set, and a bounded wait for a list of
// them. Waits are measured on the platform clock, so tests with a fake clock stay fast.
#include <atomic>
#include <memory>
#include <vector>

class StartSignal {
public:
    void Set();
    bool IsSet() const;

private:
    std::atomic<bool> set_{false};   // written under the signals' shared mutex
};

using StartSignalList = std::vector<std::shared_ptr<StartSignal>>;

// Waits until every signal of the list is set, at most timeoutMs; true when all are set.
// Any number of signals may be waited on at once. A set `stop` ends the wait early (false).
bool WaitForAllSignals(const StartSignalList& all, int timeoutMs, const std::atomic<bool>* stop = nullptr);
