#pragma once
// The text stored for one column value, and the removal of its trailing blanks.

#include "platform/odbc/value.h"

#include <QString>

namespace treeFormCore {

// The text of a column value, by kind:
//   localTimeValue  "yyyy-MM-dd HH:mm"; seconds and fractions are cut off, never rounded up
//   string          unchanged
//   string8         decoded by the locale's character set (UTF-8 on Linux)
//   integer, integer64  decimal
//   real            4 significant digits, fixed or exponential notation whichever is shorter
//                   (C's "%.4g"): 12.5 -> "12.5", 3.14159 -> "3.142", 1234567 -> "1.235e+06"
//   char            that one character
//   binary          empty; the bytes are not shown
//   none            empty (an SQL NULL)
//   anything else   the value's generic text
QString valueStr(const platform::value& v);

// The text without its trailing U+0020 characters; every other character stays.
QString uprobelo(const QString& text);
// Whether the last character of a text is dropped by uprobelo: only a blank is.
bool lastCheck(QChar last);

} // namespace treeFormCore
