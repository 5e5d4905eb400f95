/*
 * Applies the throttle per kind: admit counts each report against its kind's current period, and
 * takeLeftOut drains the counts that no passing report has told yet.
 */
#include "ReportThrottle.h"

namespace standin::tds {

ReportThrottle::Verdict ReportThrottle::admit(std::string_view kind, Clock::time_point now) {
    auto found = kinds_.find(kind);
    if (found == kinds_.end())
        found = kinds_.emplace(std::string(kind), Kind{now}).first;
    Kind& k = found->second;
    // From period_ after its start on, the period restarts at this report with no passes counted.
    if (now - k.periodStart >= period_) {
        k.periodStart = now;
        k.passed = 0;
    }
    if (k.passed >= burst_) {
        ++k.leftOut;
        return {};
    }
    ++k.passed;
    return {true, std::exchange(k.leftOut, 0)};
}

std::vector<std::pair<std::string, std::uint64_t>> ReportThrottle::takeLeftOut() {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (auto& [name, k] : kinds_)
        if (k.leftOut > 0)
            out.emplace_back(name, std::exchange(k.leftOut, 0));
    return out;
}

} // namespace standin::tds
