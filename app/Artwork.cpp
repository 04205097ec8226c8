/*
 * Paints the toolbar-sized icons and the splash picture with QPainter, so no image files are
 * needed. Each icon starts from a cleared 32 by 32 pixmap and a blue pen, and its case then
 * changes pen and brush as it draws. The splash builds up in layers: background, grid, axes, three
 * curves and a frame, where later layers cover earlier ones. Both functions create a QPixmap, so a
 * QGuiApplication must exist before they are called.
 */
#include "app/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace artwork {

namespace {
const QColor kBlue(0x2B, 0x57, 0x9A);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kRed(0xC8, 0x2A, 0x2A);

// A new QPixmap has undefined contents, so it is cleared, and this must happen before the painter
// opens on it. The painter is left active: the caller draws, then calls end().
void canvas(QPainter& p, QPixmap& pm)
{
    pm.fill(Qt::transparent);
    p.begin(&pm);
    p.setRenderHint(QPainter::Antialiasing);
}
} // namespace

// There is no default case, so an Icon value without a case of its own gives a fully transparent
// picture.
QIcon icon(Icon kind)
{
    QPixmap pm(32, 32);
    QPainter p;
    canvas(p, pm);
    QPen pen(kBlue, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (kind) {
    case Icon::AddPoint:
        p.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(16, 6, 16, 26);
        p.drawLine(6, 16, 26, 16);
        break;
    case Icon::DeletePoint:
        p.setPen(QPen(kRed, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(6, 16, 26, 16);
        // Without a pen the dot is only its fill, so the red stroke gets no outline on top.
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        break;
    case Icon::ClearGraph:
        p.drawPolyline(QPolygonF({{4, 26}, {11, 14}, {18, 20}, {28, 6}}));
        p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
        break;
    case Icon::BuildGraph: {
        p.setPen(QPen(Qt::darkGray, 2));
        p.drawLine(4, 28, 28, 28);
        p.drawLine(4, 28, 4, 4);
        QPainterPath wave;
        wave.moveTo(5, 16);
        // One sine wave takes 2 * pi * 3.7 = 23.2 pixels, which is about the 23 from x = 5 to 28.
        // The minus sign makes it rise first, as y grows downwards.
        for (int x = 5; x <= 28; ++x) wave.lineTo(x, 16 - 9 * std::sin((x - 5) / 3.7));
        p.setPen(QPen(kGreen, 3));
        p.drawPath(wave);
        break;
    }
    case Icon::DeleteGraph:
        p.setBrush(QColor(0xEE, 0xF4, 0xFC));
        p.drawRoundedRect(QRectF(7, 8, 18, 20), 2, 2);
        p.drawLine(5, 7, 27, 7);
        p.drawLine(13, 4, 19, 4);
        p.setPen(QPen(kRed, 2.5));
        p.drawLine(12, 13, 12, 24);
        p.drawLine(16, 13, 16, 24);
        p.drawLine(20, 13, 20, 24);
        break;
    case Icon::Forward:
        p.drawLine(5, 16, 26, 16);
        p.drawPolyline(QPolygonF({{17, 7}, {26, 16}, {17, 25}}));
        break;
    case Icon::Back:
        p.drawLine(6, 16, 27, 16);
        p.drawPolyline(QPolygonF({{15, 7}, {6, 16}, {15, 25}}));
        break;
    case Icon::Widen:
        p.setPen(QPen(kGreen, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(16, 5, 16, 27);
        p.drawLine(5, 16, 27, 16);
        break;
    case Icon::Database:
        p.setBrush(QColor(0xCF, 0xE0, 0xF7));
        p.setPen(QPen(kBlue, 2));
        p.drawRect(QRectF(7, 8, 18, 17));
        p.drawEllipse(QRectF(7, 4, 18, 8));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Half a turn from 180 degrees is the lower half of the ellipse, the rounded bottom of the
        // drum.
        p.drawArc(QRectF(7, 20, 18, 8), 180 * 16, 180 * 16);
        break;
    case Icon::Save:
        p.setBrush(QColor(0xCF, 0xE0, 0xF7));
        p.setPen(QPen(kBlue, 2));
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 5, 12, 8));
        break;
    case Icon::Info:
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(16, 14, 16, 22);
        // The round cap turns this single point into a dot as wide as the pen.
        p.drawPoint(16, 9);
        break;
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pm);
}

QPixmap splash(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, size.height());
    bg.setColorAt(0, QColor(0xF4, 0xF8, 0xFE));
    bg.setColorAt(1, QColor(0xB7, 0xCD, 0xE8));
    p.fillRect(pm.rect(), bg);

    // Leaves 40 pixels at each side, 150 above and 110 below, so the size must exceed 80 by 260
    // for the plot to have an area. At 600 by 400 the plot is 520 by 140.
    const QRectF plot(40, 150, size.width() - 80, size.height() - 260);
    p.setPen(QPen(QColor(0x9F, 0xB4, 0xD6), 1, Qt::DotLine));
    for (int i = 0; i <= 10; ++i) {
        const double x = plot.left() + plot.width() * i / 10;
        const double y = plot.top() + plot.height() * i / 10;
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    p.setPen(QPen(kBlue, 2.5));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // f maps t from 0 to 1 to fractions of the plot, with y upwards; the subtraction from bottom()
    // flips it for the screen. In a 520 by 140 plot at (40, 150), the fractions (0.5, 0.25) land
    // on (300, 255).
    auto curve = [&](const QColor& color, auto f) {
        QPainterPath path;
        for (int i = 0; i <= 200; ++i) {
            const double t = i / 200.0;
            const QPointF v = f(t);
            const QPointF pt(plot.left() + v.x() * plot.width(), plot.bottom() - v.y() * plot.height());
            i == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // 12.566 is about 4 * pi, which gives two full waves between the heights 0.15 and 0.85.
    curve(QColor(0xDC, 0x14, 0x3C), [](double t) { return QPointF(t, 0.5 + 0.35 * std::sin(t * 12.566)); });
    curve(QColor(0x00, 0xB8, 0xC8), [](double t) { return QPointF(t, 0.1 + 0.8 * t * t); });
    curve(kGreen, [](double t) {
        const double th = t * 2.2; // an involute of a circle
        // The factors keep the spiral inside the plot: it runs from (0.278, 0.35) at t = 0 to
        // about (0.316, 0.766) at t = 1.
        return QPointF(0.08 + 0.22 * (std::cos(th) + th * std::sin(th)) * 0.9,
                       0.15 + 0.22 * (std::sin(th) - th * std::cos(th)) * 0.9 + 0.2);
    });
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    // Moved in by one pixel so that the pen, 2 wide, is not cut off at the edge.
    p.drawRoundedRect(QRectF(pm.rect()).adjusted(1, 1, -1, -1), 12, 12);
    return pm;
}

} // namespace artwork
