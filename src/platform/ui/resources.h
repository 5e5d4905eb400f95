#pragma once
// Pictures by resource id, as the program carries them: in its Qt resource file as
// ":/bitmaps/<id>.<xpm|png>" and ":/icons/<id>.<xpm|png>", or handed over with setBitmap. A
// missing picture gives an empty one, never an error.

#include <QIcon>
#include <QPixmap>

namespace platform::resources {

void setBitmap(int resid, const QPixmap& picture);
QPixmap bitmap(int resid);

QIcon icon(int resid);

} // namespace platform::resources
