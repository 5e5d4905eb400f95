/*
 * Converts dialog units to pixels from a font's base units, rounding each coordinate to the
 * nearest pixel.
 */
#include "dialogUnits.h"

#include <QFontMetrics>

namespace platform {
namespace {

// Windows' MulDiv: a * b / c rounded to the nearest integer.
int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    // Halves round away from zero on both signs: 6/4 gives 2 and -6/4 gives -2.
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

} // namespace

dialogUnits dialogUnits::of(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = metrics.horizontalAdvance(letters);
    // Average over 52 letters, rounded half up.
    const int baseX = (total / 26 + 1) / 2;
    // E.g. 546 pixels for the 52 letters: 546/26 = 21, (21+1)/2 = 11, the 10.5 average rounded up;
    // neither base is ever below 1.
    return {baseX > 0 ? baseX : 1, metrics.height() > 0 ? metrics.height() : 1};
}

int dialogUnits::xToPixels(int x) const {
    return mulDiv(x, baseX_, 4);
}
int dialogUnits::yToPixels(int y) const {
    return mulDiv(y, baseY_, 8);
}

QRect dialogUnits::toPixels(const rct& r) const {
    const int left = xToPixels(r.left);
    const int top = yToPixels(r.top);
    return QRect(left, top, xToPixels(r.right) - left, yToPixels(r.bottom) - top);
}

QFont fontCreateByName(const QString& face, int points) {
    QFont font(face);
    font.setPointSize(points);
    return font;
}

} // namespace platform
