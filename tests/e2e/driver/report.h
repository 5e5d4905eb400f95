#pragma once
// The driver's report: one JSON object per line, flushed at once, so that a run that ends badly
// still leaves everything seen up to that point.

#include <QJsonObject>
#include <QString>

#include <cstdio>

namespace e2eDriver {

class report {
public:
    explicit report(const QString& path);
    ~report();
    report(const report&) = delete;
    report& operator=(const report&) = delete;

    void write(const QJsonObject& line);

private:
    std::FILE* file_ = nullptr;
};

} // namespace e2eDriver
