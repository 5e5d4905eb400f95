#pragma once
// Dialog units: positions and sizes of windows and controls, derived from the window's font
// as Windows derives them for dialog templates. One horizontal unit is a quarter of the font's
// average character width (over the 52 letters A-Z, a-z), one vertical unit an eighth of its
// height.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// A rectangle given by its edges, as windows are placed: right and bottom are exclusive, so
// the width is right - left.
struct rct {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const rct&) const = default;
};

class dialogUnits {
public:
    // Base units of a font, in pixels: average character width and character height.
    static dialogUnits of(const QFont& font);
    dialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }

    int xToPixels(int x) const;
    int yToPixels(int y) const;
    QPoint toPixels(QPoint p) const { return {xToPixels(p.x()), yToPixels(p.y())}; }
    QSize toPixels(QSize s) const { return {xToPixels(s.width()), yToPixels(s.height())}; }
    QRect toPixels(const rct& r) const;

private:
    int baseX_;
    int baseY_;
};

// A font of the face and size in points. A face that is not installed is matched by
// fontconfig ("Times New Roman" gives Liberation Serif).
QFont fontCreateByName(const QString& face, int points);

} // namespace platform
