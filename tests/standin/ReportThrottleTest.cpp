// Reports any client can cause before logging in: how many pass, and that nothing is lost
// without being counted.

#include <gtest/gtest.h>

#include "ReportThrottle.h"

using namespace standin::tds;
using namespace std::chrono_literals;

namespace {

TEST(ReportThrottle, FirstReportsOfEachKindPassAndTheRestAreCountedThenTold) {
    ReportThrottle throttle(3, 1min);
    const auto t0 = ReportThrottle::Clock::now();
    std::vector<int> passed;
    for (int k = 0; k < 1000; ++k) {
        auto v = throttle.admit("connection", t0 + k * 10ms);
        if (v.pass)
            passed.push_back(k);
        EXPECT_EQ(v.leftOut, 0u);
    }
    EXPECT_EQ(passed, (std::vector<int>{0, 1, 2})) << "the first reports pass, no others";
    EXPECT_TRUE(throttle.admit("login failed", t0 + 20s).pass) << "each kind has its own count";

    // the next period: the first report passes and tells how many were left out before it
    auto next = throttle.admit("connection", t0 + 61s);
    EXPECT_TRUE(next.pass);
    EXPECT_EQ(next.leftOut, 997u);
    EXPECT_TRUE(throttle.takeLeftOut().empty()) << "told once only";

    for (int k = 0; k < 5; ++k)
        throttle.admit("connection", t0 + 62s);
    auto atStop = throttle.takeLeftOut();
    ASSERT_EQ(atStop.size(), 1u);
    EXPECT_EQ(atStop[0].first, "connection");
    EXPECT_EQ(atStop[0].second, 3u); // two more passed in this period, then three left out
    EXPECT_EQ(throttle.admit("connection", t0 + 2min + 2s).leftOut, 0u) << "already told";
}

} // namespace
