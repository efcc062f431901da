// Writes the program's icon as a PNG file, for the desktop entry: rodozez-icon SIZE FILE.
#include <QGuiApplication>
#include <QString>

#include <cstdio>

#include "main_icon.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rodozez-icon SIZE FILE.png\n");
        return 2;
    }
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    if (!ok || size < 16 || size > 1024) {
        std::fprintf(stderr, "rodozez-icon: bad size '%s'\n", argv[1]);
        return 2;
    }
    if (!rodozez::PaintMainIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "rodozez-icon: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
