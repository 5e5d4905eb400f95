/*
 * Turns column texts of plain decimal digits into 32-bit node ids. parseUnsigned32 gives nothing
 * for a bad text, and toUnsigned32 raises an exception instead.
 */
#include "unsignedId.h"

#include "platform/core/exception.h"

namespace treeFormCore {

std::optional<std::uint32_t> parseUnsigned32(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // The sum is kept in 64 bits so that a value too large for 32 bits is seen before it can wrap.
    std::uint64_t n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
        // The check runs after each digit, so n never exceeds ten times UINT32_MAX plus 9. For
        // example, "4294967296" is refused at its last digit.
        if (n > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

std::uint32_t toUnsigned32(const QString& text) {
    if (auto n = parseUnsigned32(text))
        return *n;
    throw platform::exception(QStringLiteral("Not an unsigned 32-bit number"),
                              {{QStringLiteral("text"), text}});
}

} // namespace treeFormCore
