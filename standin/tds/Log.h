#pragma once
// The server's log on standard error: one line per event, whole lines even from many threads.
// Levels: 0 problems only, 1 connections and logins, 2 every request, 3 packet traffic.

#include <mutex>
#include <string_view>

#include "ReportThrottle.h"

namespace standin::tds {

class Log {
public:
    explicit Log(int verbosity = 1) : verbosity_(verbosity) {}
    bool enabled(int level) const { return level <= verbosity_; }
    void write(int level, std::string_view line) const;

    // A report any client can cause before logging in, of the kind named: written as write()
    // does, unless reports of that kind have come too often lately (ReportThrottle); then it
    // is counted, and the count written with the next one that passes.
    void report(int level, std::string_view kind, std::string_view line) const;
    // Writes the counts of reports left out and not told yet (when the server stops).
    void tellLeftOut() const;

private:
    void tell(int level, std::string_view kind, std::uint64_t count) const;

    int verbosity_;
    mutable std::mutex throttleMutex_;
    mutable ReportThrottle throttle_{ReportThrottle::defaultBurst, ReportThrottle::defaultPeriod};
};

} // namespace standin::tds
