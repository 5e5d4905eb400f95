#include "resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

namespace platform::resources {
namespace {

// Pictures must go before the application object does: the caches are emptied when it ends.
void clearCaches();

QHash<int, QPixmap>& bitmaps() {
    static QHash<int, QPixmap> map;
    return map;
}
QHash<int, QIcon>& icons() {
    static QHash<int, QIcon> map;
    return map;
}

bool registered = false;

void clearCaches() {
    bitmaps().clear();
    icons().clear();
    registered = false;
}

void clearWhenApplicationEnds() {
    if (!registered) {
        registered = true;
        qAddPostRoutine(clearCaches);
    }
}

// The picture in the Qt resource file under folder/<id>.xpm or .png, else a null path.
QString resourcePath(const char* folder, int resid) {
    for (const char* suffix : {"xpm", "png"}) {
        const QString path = QStringLiteral(":/%1/%2.%3")
                                 .arg(QLatin1String(folder))
                                 .arg(resid)
                                 .arg(QLatin1String(suffix));
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace

void setBitmap(int resid, const QPixmap& picture) {
    clearWhenApplicationEnds();
    bitmaps().insert(resid, picture);
}

QPixmap bitmap(int resid) {
    clearWhenApplicationEnds();
    auto it = bitmaps().find(resid);
    if (it == bitmaps().end()) {
        const QString path = resourcePath("bitmaps", resid);
        it = bitmaps().insert(resid, path.isEmpty() ? QPixmap() : QPixmap(path));
    }
    return *it;
}

void setIcon(int resid, const QIcon& icon) {
    clearWhenApplicationEnds();
    icons().insert(resid, icon);
}

QIcon icon(int resid) {
    clearWhenApplicationEnds();
    auto it = icons().find(resid);
    if (it == icons().end()) {
        const QString path = resourcePath("icons", resid);
        it = icons().insert(resid, path.isEmpty() ? QIcon() : QIcon(path));
    }
    return *it;
}

} // namespace platform::resources
