// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/Artwork.h"

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace artwork {

namespace {
// Shared by the icons and the larger pictures below, so a change of blue or green shows in both.
const QColor kBlue(0x2B, 0x57, 0x9A);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kRed(0xC8, 0x2A, 0x2A);

// Paints an icon on a 32×32 square.
void paintIcon(QPainter& p, Icon kind) {
    // The coordinates below assume a square of 32 units; the icon engine scales the painter to the
    // real size beforehand.
    p.setRenderHint(QPainter::Antialiasing);
    // The pen for the kinds that set none before their first stroke, such as the arrows. A kind
    // that needs another width or colour replaces it.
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
        // Without an outline the dot keeps its radius of 4; the red pen, 5 wide, would swallow it.
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        break;
    case Icon::ClearGraph:
        p.drawPolyline(QPolygonF({{4, 26}, {11, 14}, {18, 20}, {28, 6}}));
        // The cross comes after the curve so that it lies on top.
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
        // One period of the sine takes 3.7 × 6.283, about 23 units, which is the distance from 5
        // to 28. The wave stays between 7 and 25 and so inside the axes.
        for (int x = 5; x <= 28; ++x)
            wave.lineTo(x, 16 - 9 * std::sin((x - 5) / 3.7));
        p.setPen(QPen(kGreen, 3));
        p.drawPath(wave);
        break;
    }
    case Icon::DeleteGraph:
        // The brush fills only the rounded body. The lid and the bars are plain lines, which
        // ignore it.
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
        // The ellipse is drawn over the rectangle and its filling hides the straight top edge,
        // which makes the box look like a drum.
        p.drawEllipse(QRectF(7, 4, 18, 8));
        // Arc angles are in sixteenths of a degree, counted counterclockwise from the right.
        // Starting at 180 and running another 180 gives the lower half.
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
        // With a round cap a single point is painted as a disc as wide as the pen, here 3.5.
        p.drawPoint(16, 9);
        break;
    case Icon::Undo:
    case Icon::Redo: {
        // A hook turning back; redo is its mirror image.
        if (kind == Icon::Redo) p.setTransform(QTransform(-1, 0, 0, 1, 32, 0), true);
        // Both kinds use these coordinates. For redo the mirroring sends x to 32 - x and is
        // combined with the engine's scaling instead of replacing it, so the arrow's tip at 7
        // lands on 25.
        QPainterPath hook;
        hook.moveTo(8, 13);
        hook.lineTo(20, 13);
        hook.cubicTo(30, 13, 30, 27, 20, 27);
        hook.lineTo(12, 27);
        p.drawPath(hook);
        p.drawPolyline(QPolygonF({{14, 6}, {7, 13}, {14, 20}}));
        break;
    }
    case Icon::Report:
        p.setBrush(Qt::white);
        p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The upper right corner is cut off from (21, 3) to (27, 9), and the next polyline draws
        // the fold there.
        p.drawPolygon(QPolygonF({{6, 3}, {21, 3}, {27, 9}, {27, 29}, {6, 29}}));
        p.drawPolyline(QPolygonF({{21, 3}, {21, 9}, {27, 9}}));
        p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{9, 17}, {13, 11}, {17, 14}, {23, 8}}));
        p.setPen(QPen(kBlue, 1.5));
        // Three rules and the upright line after them form a small table below the curve.
        for (int y : {21, 24, 27})
            p.drawLine(9, y, 24, y);
        p.drawLine(14, 20, 14, 27);
        break;
    case Icon::VectorPicture: {
        // A sheet with a curve and its nodes: the picture keeps its lines, not its pixels.
        p.setBrush(Qt::white);
        p.setPen(QPen(kBlue, 2));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        QPainterPath curve;
        curve.moveTo(8, 23);
        curve.cubicTo(12, 6, 20, 26, 24, 9);
        p.setPen(QPen(kGreen, 2.5));
        // The brush is still white from the sheet, and a path is filled as well as stroked, so
        // without this the area under the curve would be painted over.
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(Qt::white);
        // The squares are centred on the ends of the curve, (8, 23) and (24, 9), and are drawn
        // last to cover its tips.
        p.drawRect(QRectF(6, 21, 4, 4));
        p.drawRect(QRectF(22, 7, 4, 4));
        break;
    }
    case Icon::CopyPicture:
        p.setPen(QPen(kBlue, 2));
        p.setBrush(QColor(0xCF, 0xE0, 0xF7));
        p.drawRoundedRect(QRectF(4, 4, 17, 19), 2, 2);
        // The second sheet is filled, so it hides the part of the first that lies behind it.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(11, 10, 17, 19), 2, 2);
        p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{14, 25}, {18, 18}, {21, 22}, {25, 14}}));
        break;
    case Icon::Print:
        p.setPen(QPen(kBlue, 2));
        p.setBrush(Qt::white);
        // Drawn from back to front: the upper sheet, the body over its lower edge, then the
        // printed sheet over the body.
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(0xCF, 0xE0, 0xF7));
        p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 9));
        p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(12, 23, 20, 23);
        break;
    }
}

// Icons are painted when first shown, at the size shown: most stand on pages not yet opened.
class ArtworkIconEngine : public QIconEngine {
public:
    explicit ArtworkIconEngine(Icon kind) : m_kind(kind) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // On a screen with a ratio of 2 a 24×24 place gets a 48×48 pixmap, which is drawn back
        // into the same place and stays sharp.
        const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap pm(size);
        // A new pixmap has undefined contents, and the icon does not cover its whole square.
        pm.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the style or
            // returned.
            QPainter p(&pm);
            // The axes are scaled separately, so a size that is not square stretches the icon.
            p.scale(size.width() / 32.0, size.height() / 32.0);
            paintIcon(p, m_kind);
        }
        // Greyed or highlighted as the style does it for any other icon.
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        return pm;
    }
    // The copy needs only the kind, as no painted pixmap is kept in the engine. The caller owns
    // it.
    QIconEngine* clone() const override { return new ArtworkIconEngine(m_kind); }

private:
    Icon m_kind;
};
} // namespace

QIcon icon(Icon kind) {
    // The QIcon takes ownership of the engine.
    return QIcon(new ArtworkIconEngine(kind));
}

QPixmap splash(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, size.height());
    bg.setColorAt(0, QColor(0xF4, 0xF8, 0xFE));
    bg.setColorAt(1, QColor(0xB7, 0xCD, 0xE8));
    // The gradient covers the whole pixmap, which is why no fill precedes it.
    p.fillRect(pm.rect(), bg);

    // Leaves 40 at each side, 150 above and 110 below: a 600×400 picture gets a plot of 520×140. A
    // size of 80×260 or less leaves no plot at all.
    const QRectF plot(40, 150, size.width() - 80, size.height() - 260);
    // Straight dotted lines on whole pixels look the same without smoothing, which costs much more.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x9F, 0xB4, 0xD6), 1, Qt::DotLine));
    // Eleven lines each way, since both edges of the plot are counted.
    for (int i = 0; i <= 10; ++i) {
        const int x = qRound(plot.left() + plot.width() * i / 10);
        const int y = qRound(plot.top() + plot.height() * i / 10);
        p.drawLine(x, int(plot.top()), x, int(plot.bottom()));
        p.drawLine(int(plot.left()), y, int(plot.right()), y);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 2.5));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // f maps t from 0 to 1 to a point of the unit square with y pointing up; the lambda stretches
    // that to the plot and turns y over, because painter coordinates grow downwards.
    auto curve = [&](const QColor& color, auto f) {
        QPainterPath path;
        // 80 steps draw these curves as smoothly as more would, at a fraction of the stroking.
        for (int i = 0; i <= 80; ++i) {
            const double t = i / 80.0;
            const QPointF v = f(t);
            const QPointF pt(plot.left() + v.x() * plot.width(), plot.bottom() - v.y() * plot.height());
            i == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // 12.566 is about 4π, so two full waves cross the plot, between 0.15 and 0.85 of its height.
    curve(QColor(0xDC, 0x14, 0x3C), [](double t) { return QPointF(t, 0.5 + 0.35 * std::sin(t * 12.566)); });
    curve(QColor(0x00, 0xB8, 0xC8), [](double t) { return QPointF(t, 0.1 + 0.8 * t * t); });
    curve(kGreen, [](double t) {
        // Up to 2.2 radians the curve stays within the unit square: it starts near (0.28, 0.35)
        // and ends near (0.32, 0.77), reaching furthest right at about 0.39.
        const double th = t * 2.2; // an involute of a circle
        return QPointF(0.08 + 0.22 * (std::cos(th) + th * std::sin(th)) * 0.9,
                       0.15 + 0.22 * (std::sin(th) - th * std::cos(th)) * 0.9 + 0.2);
    });
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    // The frame is moved in by 1, half its pen's width, so that its outer edge is not cut off by
    // the pixmap.
    p.drawRoundedRect(QRectF(pm.rect()).adjusted(1, 1, -1, -1), 12, 12);
    return pm;
}

QPixmap infoBackground(const QSize& size, InfoBackground kind) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // The gradient runs from corner to corner, and only its end colour depends on the kind.
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    bg.setColorAt(1, kind == InfoBackground::About ? QColor(0xD6, 0xE6, 0xF8) : QColor(0xDD, 0xF0, 0xE4));
    p.fillRect(pm.rect(), bg);

    p.setPen(QPen(QColor(0xC9, 0xD8, 0xEC), 1, Qt::DotLine));
    for (double x = 0; x < w; x += 40)
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = 0; y < h; y += 40)
        p.drawLine(QPointF(0, y), QPointF(w, y));

    p.setBrush(Qt::NoBrush);
    if (kind == InfoBackground::About) {
        // Faint waves along the bottom, below the few lines of text.
        const QColor colors[] = {QColor(0xA9, 0xC6, 0xEC), QColor(0xB9, 0xE0, 0xC6),
                                 QColor(0xF0, 0xC4, 0xC4)};
        // k shifts each wave down by 0.05 of the height, gives it k + 1 periods across the width
        // and moves its phase. The three together stay between 0.71 and 0.95 of the height.
        for (int k = 0; k < 3; ++k) {
            QPainterPath wave;
            // Steps of 4 pixels can end short of the right edge: at a width of 450 the last point
            // is at 448.
            for (int x = 0; x <= size.width(); x += 4) {
                const QPointF pt(x, h * (0.78 + 0.05 * k) - h * 0.07 * std::sin(x / w * 6.283 * (k + 1) + k));
                x == 0 ? wave.moveTo(pt) : wave.lineTo(pt);
            }
            p.setPen(QPen(colors[k], 5, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(wave);
        }
    } else {
        // A rising line through five marks, one per release, below the text.
        QPolygonF marks;
        // The marks climb from (0.5, 0.92) to (0.9, 0.56) of the picture's width and height.
        for (int i = 0; i < 5; ++i)
            marks << QPointF(w * (0.5 + 0.1 * i), h * (0.92 - 0.09 * i));
        p.setPen(QPen(QColor(0xA9, 0xD6, 0xB8), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(marks);
        p.setPen(QPen(QColor(0x8F, 0xB3, 0xE0), 3));
        p.setBrush(QColor(0xEE, 0xF5, 0xFD));
        // Drawn after the line, so that the filled circles cover it where it passes through them.
        for (const QPointF& m : marks)
            p.drawEllipse(m, 11, 11);
    }
    p.setPen(QPen(kBlue, 3));
    p.setBrush(Qt::NoBrush);
    // Half of the 3 pixel pen lies outside the rectangle, hence the inset of 1.5.
    p.drawRect(QRectF(pm.rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    return pm;
}

} // namespace artwork
