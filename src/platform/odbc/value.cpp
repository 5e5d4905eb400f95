/*
 * Builds a value's generic text. kindName gives the kind's platform name from its position in the
 * enum, and payloadText turns the variant's alternative into text, quoting texts and listing bytes
 * in hex.
 */
#include "value.h"

#include <QStringList>
#include <type_traits>

namespace platform {
namespace {

QString quoted(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled in turn. For example the text a\b"c gives "a\\b\"c".
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString hexBytes(const QByteArray& bytes) {
    QStringList parts;
    parts.reserve(bytes.size());
    // Each byte becomes two uppercase hex digits: bytes 0x0A and 0xFF give $[0A,FF], and no bytes
    // give $[].
    for (char b : bytes)
        parts << QStringLiteral("%1")
                     .arg(static_cast<unsigned char>(b), 2, 16, QChar(u'0'))
                     .toUpper();
    return QStringLiteral("$[") + parts.join(u',') + u']';
}

QString payloadText(const value::storage& v) {
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            // Doubles get seventeen significant digits so that the text gives back the same
            // double. Narrow text is shown byte for byte as Latin-1, and time values use ISO
            // format with milliseconds.
            if constexpr (std::is_same_v<T, valueKinds::none>)
                return {};
            else if constexpr (std::is_same_v<T, bool>)
                return x ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(x, 'g', 17);
            else if constexpr (std::is_integral_v<T>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, QChar>)
                return quoted(QString(x));
            else if constexpr (std::is_same_v<T, QString>)
                return quoted(x);
            else if constexpr (std::is_same_v<T, QByteArray>)
                return quoted(QString::fromLatin1(x));
            else if constexpr (std::is_same_v<T, valueKinds::binary> ||
                               std::is_same_v<T, valueKinds::binaryNonAtomic>)
                return hexBytes(x.bytes);
            else if constexpr (std::is_same_v<T, valueKinds::object>)
                return quoted(x.text);
            else if constexpr (std::is_same_v<T, valueKinds::gmtTimeValue>)
                return x.utc.toString(Qt::ISODateWithMs);
            else if constexpr (std::is_same_v<T, valueKinds::localTimeValue>)
                return x.local.toString(Qt::ISODateWithMs);
            else if constexpr (std::is_same_v<T, valueKinds::pointer>)
                return QStringLiteral("0x") +
                       QString::number(reinterpret_cast<quintptr>(x.address), 16);
            else
                return QString::number(x.id);
        },
        v);
}

} // namespace

QString kindName(value::kind k) {
    static const char* const names[] = {
        "none",   "boolean",      "unsigned64",     "integer64", "unsigned", "integer",
        "real",   "char",         "string",         "string8",   "binary",   "binaryNonAtomic",
        "object", "gmtTimeValue", "localTimeValue", "pointer",   "handle"};
    // The table is indexed by the enum's value, so it must follow the enum's order. unsigned32 and
    // character are spelled unsigned and char.
    return QString::fromLatin1(names[static_cast<int>(k)]);
}

QString value::genericText() const {
    // For example an integer 42 gives integer(42), and none gives none().
    return kindName(which()) + u'(' + payloadText(v_) + u')';
}

} // namespace platform
