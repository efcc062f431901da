/*
 * Paints the program icon on a 64 by 64 grid scaled to any requested size: a rounded gradient
 * tile, a green traffic area, a blue line over it and a white base line. MainIcon paints several
 * sizes into one QIcon, so Qt can pick the pixmap nearest the size it draws.
 */
#include "main_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace rodozez {

QImage PaintMainIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0); // drawn on a 64 by 64 grid

    // A dark blue tile.
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2b, 0x5d, 0x9e));
    tile.setColorAt(1, QColor(0x16, 0x32, 0x5c));
    painter.setPen(QPen(QColor(0x0e, 0x22, 0x40), 2));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);

    // Traffic as MRTG draws it: incoming as a green area, outgoing as a blue line.
    QPainterPath incoming;
    incoming.moveTo(10, 52);
    const double in[] = {40, 34, 38, 26, 30, 20, 28, 24};
    // The eight points run from x 10 (i = 0) to x 54 (i = 7) in steps of 44/7. A smaller y lies
    // higher on the tile.
    for (int i = 0; i < 8; ++i)
        incoming.lineTo(10 + i * 44 / 7.0, in[i]);
    // Dropping to y 52 at x 54, then closing back to (10, 52), makes the area rest on the base
    // line.
    incoming.lineTo(54, 52);
    incoming.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3c, 0xd0, 0x5a));
    painter.drawPath(incoming);

    QPainterPath outgoing;
    const double out[] = {46, 44, 30, 36, 22, 32, 16, 18};
    outgoing.moveTo(10, out[0]);
    for (int i = 1; i < 8; ++i)
        outgoing.lineTo(10 + i * 44 / 7.0, out[i]);
    painter.setPen(QPen(QColor(0x9f, 0xd8, 0xff), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outgoing);

    // The base line, where the totals are summed.
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 53), QPointF(54, 53));
    painter.end();
    return image;
}

QIcon MainIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(PaintMainIcon(size)));
    return icon;
}

} // namespace rodozez
