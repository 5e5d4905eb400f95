/*
 * Writes log lines with a UTC time stamp in milliseconds, turning control characters into spaces.
 * Output goes through one function-static mutex, so lines from many threads stay whole. report
 * asks the throttle first under its own lock, and any count of reports left out is written before
 * the line itself.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace standin::tds {

void Log::write(int level, std::string_view line) const {
    if (!enabled(level))
        return;
    // Being static, the mutex is shared by every Log object.
    static std::mutex mutex;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    // Adding 1000 and dropping the first digit pads to three digits: 7 ms becomes "1007", then
    // "007".
    std::string out = std::string(stamp) + "." + std::to_string(1000 + ms.count()).substr(1) +
                      " tessaly-standin: ";
    // names and SQL come from clients: one event stays one line
    for (char c : line)
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    out += '\n';
    std::lock_guard lock(mutex);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void Log::report(int level, std::string_view kind, std::string_view line) const {
    if (!enabled(level))
        return;
    ReportThrottle::Verdict verdict;
    {
        // The throttle lock is released before writing, so it never nests with the output mutex.
        std::lock_guard lock(throttleMutex_);
        verdict = throttle_.admit(kind, ReportThrottle::Clock::now());
    }
    if (verdict.leftOut > 0)
        tell(level, kind, verdict.leftOut);
    if (verdict.pass)
        write(level, line);
}

void Log::tellLeftOut() const {
    std::vector<std::pair<std::string, std::uint64_t>> leftOut;
    {
        std::lock_guard lock(throttleMutex_);
        leftOut = throttle_.takeLeftOut();
    }
    for (const auto& [kind, count] : leftOut)
        tell(0, kind, count);
}

void Log::tell(int level, std::string_view kind, std::uint64_t count) const {
    write(level, "left out " + std::to_string(count) + " more report" + (count == 1 ? "" : "s") +
                     " of the kind '" + std::string(kind) + "' (too many lately)");
}

} // namespace standin::tds
