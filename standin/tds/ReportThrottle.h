#pragma once
// Keeps reports that any client can cause without logging in (connections, refusals, drops)
// from growing the log without bound: in each period the first reports of a kind pass, the
// rest are only counted, and the count is told with the next report of that kind that passes,
// or when the server stops. The first report of every kind always passes.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin::tds {

class ReportThrottle {
public:
    using Clock = std::chrono::steady_clock;

    ReportThrottle(std::size_t burst, Clock::duration period) : burst_(burst), period_(period) {}

    struct Verdict {
        bool pass = false;
        std::uint64_t leftOut = 0; // reports of this kind left out before this one, to tell now
    };
    Verdict admit(std::string_view kind, Clock::time_point now);

    // The kinds with reports left out and not told yet, with their counts; they count as told.
    std::vector<std::pair<std::string, std::uint64_t>> takeLeftOut();

    static constexpr std::size_t defaultBurst = 10;
    static constexpr std::chrono::minutes defaultPeriod{1};

private:
    struct Kind {
        Clock::time_point periodStart;
        std::size_t passed = 0;
        std::uint64_t leftOut = 0;
    };

    std::size_t burst_;
    Clock::duration period_;
    std::map<std::string, Kind, std::less<>> kinds_;
};

} // namespace standin::tds
