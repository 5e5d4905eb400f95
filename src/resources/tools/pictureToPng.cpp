// Build tool: writes one of our pictures as a PNG, enlarged by a whole factor without
// smoothing, for the icon theme of the desktop.
// Usage: pictureToPng <input> <output.png> <factor>

#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s input output.png factor\n", argv[0]);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    const int factor = std::atoi(argv[3]);
    if (picture.isNull() || factor < 1) {
        std::fprintf(stderr, "pictureToPng: cannot read %s or bad factor\n", argv[1]);
        return 1;
    }
    const QImage enlarged =
        picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return enlarged.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
