#pragma once
// The one exception type of the platform: a description and an ordered list of named values.
// The error dialog shows both; the native ODBC exception is one of these.

#include <QString>
#include <exception>
#include <utility>
#include <vector>

namespace platform {

class exception : public std::exception {
public:
    using namedValue = std::pair<QString, QString>;

    explicit exception(QString description, std::vector<namedValue> values = {});

    const QString& description() const { return description_; }
    const std::vector<namedValue>& values() const { return values_; }
    // The value under a name, or a null QString when the exception carries none.
    QString value(const QString& name) const;
    bool has(const QString& name) const;

    // Description, then one "name = value" line per named value.
    QString fullText() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString description_;
    std::vector<namedValue> values_;
    QByteArray what_;
};

} // namespace platform
