#include "exception.h"

namespace platform {

// what_ is encoded once here, so what() can return a pointer that lives as long as the exception.
exception::exception(QString description, std::vector<namedValue> values)
    : description_(std::move(description)), values_(std::move(values)),
      what_(description_.toUtf8()) {}

// With duplicate names, the first pair in the list answers.
QString exception::value(const QString& name) const {
    for (const auto& [n, v] : values_)
        if (n == name)
            return v;
    return {};
}

bool exception::has(const QString& name) const {
    for (const auto& nv : values_)
        if (nv.first == name)
            return true;
    return false;
}

// For example, description "x" with values (code, 42) gives "x\ncode = 42".
QString exception::fullText() const {
    QString text = description_;
    for (const auto& [n, v] : values_)
        text += QStringLiteral("\n%1 = %2").arg(n, v);
    return text;
}

} // namespace platform
