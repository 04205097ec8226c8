// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartWalls.h"

#include "chart/ChartPicture.h"
#include "chart/GrafikChart.h"

// Paints the chart's backdrop on its background layer. Every draw reads the axis rect, depth,
// picture and ticks from the chart again and keeps nothing between calls, so a change to any of
// them shows at the next replot of that layer. The order of painting matters: back wall and
// picture first, then, when there is depth, the left wall, floor, grid and frame over them.
ChartWalls::ChartWalls(GrafikChart* chart)
    : QCPLayerable(chart, QStringLiteral("background")), m_chart(chart) {}

void ChartWalls::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(true);
}

void ChartWalls::draw(QCPPainter* painter) {
    const QRectF front = m_chart->axisRect()->rect();
    const QPointF depth = m_chart->depth();
    // The depth of (34, -22) moves the back wall right and up: a front corner at (50, 40) lands at
    // (84, 18). In the flat look the depth is zero and both rectangles coincide.
    const QRectF back = front.translated(depth);

    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRect(back);
    if (!m_chart->backWallPicture().isNull()) {
        painter->save();
        painter->setClipRect(back, Qt::IntersectClip);
        if (keepsShapes(painter)) {
            // A PDF would tile it through a pattern and an SVG repeat it once per tile: the tiled wall
            // is made one picture, so the file holds it once and a reader finds it as one.
            QImage wall(back.size().toSize(), QImage::Format_RGB32);
            // A new QImage holds undefined pixels, and white shows through where the picture is
            // transparent.
            wall.fill(Qt::white);
            QPainter p(&wall);
            p.drawTiledPixmap(wall.rect(), QPixmap::fromImage(m_chart->backWallPicture()));
            p.end();
            painter->drawImage(back.topLeft(), wall);
        } else {
            painter->drawTiledPixmap(back, QPixmap::fromImage(m_chart->backWallPicture()),
                                     back.topLeft() * 0);
        }
        painter->restore();
    }
    // In the flat look the axes draw their own grid, which setView3D() hides once there is depth.
    if (depth.isNull()) return;

    const QPointF leftWall[4] = {front.bottomLeft(), front.topLeft(), back.topLeft(), back.bottomLeft()};
    QLinearGradient wall(front.topLeft(), back.topLeft());
    wall.setColorAt(0, QColor(0x10, 0x10, 0x10));
    wall.setColorAt(1, QColor(0x38, 0x38, 0x38));
    painter->setBrush(wall);
    painter->drawPolygon(leftWall, 4);
    const QPointF floor[4] = {front.bottomLeft(), front.bottomRight(), back.bottomRight(), back.bottomLeft()};
    QLinearGradient floorShade(front.bottomLeft(), back.bottomLeft());
    floorShade.setColorAt(0, QColor(0xC8, 0xC8, 0xC8));
    floorShade.setColorAt(1, QColor(0xEE, 0xEE, 0xEE));
    painter->setBrush(floorShade);
    painter->drawPolygon(floor, 4);

    // The grid lies on the back wall and runs forward along the floor and the left wall.
    QPen grid(QColor(0, 0, 0, 150), 1.2, Qt::DotLine);
    painter->setPen(grid);
    for (double t : m_chart->xAxis->tickVector()) {
        const double x = m_chart->xAxis->coordToPixel(t);
        // The tick vector can hold ticks outside the visible range, whose lines would run past the
        // walls.
        if (x < front.left() || x > front.right()) continue;
        painter->drawLine(QPointF(x, front.bottom()) + depth, QPointF(x, front.top()) + depth);
        painter->drawLine(QPointF(x, front.bottom()), QPointF(x, front.bottom()) + depth);
    }
    painter->setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1.0, Qt::DotLine));
    for (double t : m_chart->yAxis->tickVector()) {
        const double y = m_chart->yAxis->coordToPixel(t);
        if (y < front.top() || y > front.bottom()) continue;
        painter->drawLine(QPointF(front.left(), y), QPointF(front.left(), y) + depth);
        // The left wall is dark and takes the light pen, the back wall the dark one; the light pen
        // is set again for the next tick.
        painter->setPen(grid);
        painter->drawLine(QPointF(front.left(), y) + depth, QPointF(front.right(), y) + depth);
        painter->setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1.0, Qt::DotLine));
    }
    painter->setPen(QPen(QColor(0x64, 0x95, 0xED), 1));
    // Without this the floor's gradient would fill the frame and cover the picture and grid.
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(back);
}
