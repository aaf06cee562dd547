// AppImages: placeholder pictures drawn with QPainter.
#include "views/AppImages.h"

#include <QPainter>

QIcon ActionIcon(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(QColor::fromHsv((index * 36) % 360, 160, 200));
    p.drawEllipse(2, 2, 12, 12);
    return QIcon(pm);
}

QPixmap GutterGlyph(int index, qreal dpr)
{
    QPixmap pm(int(11 * dpr), int(14 * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor red(220, 40, 40), blue(30, 80, 220);
    switch (index) {
    case 0: p.setBrush(blue); p.drawEllipse(QRectF(4, 5.5, 3, 3)); break;
    case 1: p.setBrush(blue); p.drawPolygon(QPolygonF({{1, 3}, {10, 7}, {1, 11}})); break;
    case 2: p.setBrush(red); p.drawEllipse(QRectF(0.5, 2, 10, 10));
            p.setBrush(blue); p.drawPolygon(QPolygonF({{1, 3}, {10, 7}, {1, 11}})); break;
    case 3: p.setBrush(red); p.drawEllipse(QRectF(0.5, 2, 10, 10));
            p.setPen(QPen(QColor(40, 200, 40), 1.5)); p.drawLine(QPointF(3, 7), QPointF(5, 9));
            p.drawLine(QPointF(5, 9), QPointF(8.5, 4.5)); break;
    case 4: p.setBrush(red); p.drawEllipse(QRectF(0.5, 2, 10, 10));
            p.setPen(QPen(QColor(250, 220, 40), 1.5)); p.drawLine(QPointF(3.5, 4.5), QPointF(7.5, 9.5));
            p.drawLine(QPointF(7.5, 4.5), QPointF(3.5, 9.5)); break;
    default: p.setBrush(Qt::gray); p.drawEllipse(QRectF(0.5, 2, 10, 10)); break;
    }
    return pm;
}

QIcon AppIcon()
{
    return ActionIcon(2);
}
