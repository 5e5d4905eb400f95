#pragma once
// The server's log on standard error: one line per event, whole lines even from many threads.
// Levels: 0 problems only, 1 connections and logins, 2 every request, 3 packet traffic.

#include <string_view>

namespace standin::tds {

class Log {
public:
    explicit Log(int verbosity = 1) : verbosity_(verbosity) {}
    bool enabled(int level) const { return level <= verbosity_; }
    void write(int level, std::string_view line) const;

private:
    int verbosity_;
};

} // namespace standin::tds
