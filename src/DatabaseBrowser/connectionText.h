#pragma once
// Connection strings as they may be shown: the value of every password key hidden.

#include <QString>

namespace connectionText {

inline const QString hiddenValue = QStringLiteral("***");

// The string with the value of each PWD (or PASSWORD) key replaced by hiddenValue; every
// other character stays as it is. Values in braces may hold ";" and "}}".
QString withoutPasswords(const QString& connectionString);

} // namespace connectionText
