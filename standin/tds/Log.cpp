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
    static std::mutex mutex;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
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

} // namespace standin::tds
