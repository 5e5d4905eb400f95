#pragma once
// Pictures by resource id. The resources library registers its pictures here (or places them
// in the Qt resource file as ":/bitmaps/<id>.<xpm|png>" and ":/icons/<id>.<xpm|png>"); a
// missing picture gives an empty one, never an error.

#include <QIcon>
#include <QPixmap>

namespace platform::resources {

void setBitmap(int resid, const QPixmap& picture);
QPixmap bitmap(int resid);

QIcon icon(int resid);

} // namespace platform::resources
