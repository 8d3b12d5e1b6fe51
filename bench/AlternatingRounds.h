#pragma once
// Runs two timed transfers round after round, alternating which goes first so that neither
// always meets the warmer (or busier) machine, and gives the medians.
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

struct RoundsResult {
    bool ok = false;
    double medianA = 0;       // seconds
    double medianB = 0;       // seconds
    double medianRatio = 0;   // median of B/A per round: A's throughput relative to B's
};

inline double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// a and b return seconds, or a negative number on failure (which ends the rounds).
inline RoundsResult AlternatingRounds(int rounds, const std::function<double()>& a,
                                      const std::function<double()>& b) {
    std::vector<double> ta, tb, ratios;
    for (int r = 0; r < rounds; ++r) {
        double x, y;
        if (r % 2 == 0) {
            x = a();
            y = b();
        } else {
            y = b();
            x = a();
        }
        if (x < 0 || y < 0) return {};
        ta.push_back(x);
        tb.push_back(y);
        ratios.push_back(y / x);
    }
    return {true, Median(ta), Median(tb), Median(ratios)};
}

}  // namespace bench
