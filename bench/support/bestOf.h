#pragma once
// The best of several timed runs, in milliseconds; `prepare` runs untimed before each one.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace bench {

inline double bestOf(int runs, const std::function<void()>& prepare,
                     const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

inline double bestOf(int runs, const std::function<void()>& work) {
    return bestOf(
        runs, [] {}, work);
}

} // namespace bench
