#include "resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

namespace platform::resources {
namespace {

QHash<int, QPixmap>& bitmaps() {
    static QHash<int, QPixmap> map;
    return map;
}
QHash<int, QIcon>& icons() {
    static QHash<int, QIcon> map;
    return map;
}

bool registered = false;

// Pictures must go before the application object does: the caches are emptied when it ends.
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

// The cached picture of that id, loaded from the resource file the first time it is asked for.
template <typename Picture>
Picture cached(QHash<int, Picture>& cache, const char* folder, int resid) {
    clearWhenApplicationEnds();
    auto it = cache.find(resid);
    if (it == cache.end()) {
        const QString path = resourcePath(folder, resid);
        it = cache.insert(resid, path.isEmpty() ? Picture() : Picture(path));
    }
    return *it;
}

} // namespace

void setBitmap(int resid, const QPixmap& picture) {
    clearWhenApplicationEnds();
    bitmaps().insert(resid, picture);
}

QPixmap bitmap(int resid) {
    return cached(bitmaps(), "bitmaps", resid);
}

QIcon icon(int resid) {
    return cached(icons(), "icons", resid);
}

} // namespace platform::resources
