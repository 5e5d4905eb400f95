#pragma once
// QString is UTF-16 and unixODBC's SQLWCHAR is 16-bit: texts pass to the wide functions as
// they are.

#include <QString>
#include <sqltypes.h>

namespace platform::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC functions take UTF-16");

// The text's null-terminated UTF-16, valid while the QString lives unchanged.
inline SQLWCHAR* toWide(const QString& text) {
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
}

// The driver's UTF-16 units exactly as they are: no byte-order-mark detection, so a text that
// begins with U+FEFF or U+FFFE keeps that character and its byte order. A negative length reads
// up to the terminating null.
inline QString fromWide(const SQLWCHAR* text, qsizetype length = -1) {
    return QString(reinterpret_cast<const QChar*>(text), length);
}

} // namespace platform::odbc
