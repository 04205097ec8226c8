// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Thumbnail.h"

#include "model/CurveBreak.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kMargin = 4;

struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool empty() const { return !(minX <= maxX); }
};

bool drawable(const StoredPoint& p) {
    return std::isfinite(p.Koordin_X) && std::isfinite(p.Koordin_Y);
}

// Draws one stretch of points of one colour between breaks. Points that fall in one pixel column
// one after another change the picture only by their first, lowest, highest and last, so a
// million-point curve hands the painter a few points per column.
class Stroke {
public:
    explicit Stroke(QPainter& painter) : m_painter(painter) {}

    void add(QPointF p, QRgb colour) {
        const int column = int(std::floor(p.x()));
        if (colour != m_colour) {
            // The next colour starts where the last one stopped, so the line stays joined.
            const bool joined = m_open;
            const QPointF last = m_lastPoint;
            flush();
            m_colour = colour;
            if (joined) start(last, int(std::floor(last.x())));
        }
        if (!m_open) return start(p, column);
        if (column == m_column) {
            ++m_inColumn;
            if (p.y() < m_low.y()) m_low = p, m_lowAt = m_inColumn;
            if (p.y() > m_high.y()) m_high = p, m_highAt = m_inColumn;
            m_lastPoint = p;
            return;
        }
        closeColumn();
        m_column = column;
        m_first = m_low = m_high = m_lastPoint = p;
        m_inColumn = 1;
        m_lowAt = m_highAt = 1;
    }

    // A break: the line stops here and starts again at the next point.
    void cut() { flush(); }

    void flush() {
        if (!m_open) return;
        closeColumn();
        m_painter.setPen(QPen(QColor::fromRgba(m_colour), 1.2));
        if (m_line.size() == 1)
            m_painter.drawPoint(m_line.front());
        else
            m_painter.drawPolyline(m_line);
        m_line.clear();
        m_open = false;
    }

private:
    void start(QPointF p, int column) {
        m_open = true;
        m_column = column;
        m_first = m_low = m_high = m_lastPoint = p;
        m_inColumn = 1;
        m_lowAt = m_highAt = 1;
    }
    void closeColumn() {
        const auto push = [this](QPointF p) {
            if (m_line.isEmpty() || m_line.back() != p) m_line << p;
        };
        push(m_first);
        if (m_inColumn > 1) {
            // In the order they came, so the line goes where the curve went.
            push(m_lowAt < m_highAt ? m_low : m_high);
            push(m_lowAt < m_highAt ? m_high : m_low);
            push(m_lastPoint);
        }
    }

    QPainter& m_painter;
    QPolygonF m_line;
    bool m_open = false;
    QRgb m_colour = 0;
    int m_column = 0;
    QPointF m_first, m_low, m_high, m_lastPoint;
    int m_inColumn = 0;
    int m_lowAt = 0, m_highAt = 0;
};
} // namespace

QRgb thumbnailBackground() {
    return qRgb(255, 255, 255);
}

QRgb thumbnailFrame() {
    return qRgb(176, 184, 196);
}

QImage drawThumbnail(std::span<const StoredPoint> points, QSize size) {
    QImage image(size.expandedTo(QSize(2 * kMargin + 2, 2 * kMargin + 2)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(thumbnailBackground());
    QPainter painter(&image);
    painter.setPen(QColor(thumbnailFrame()));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));

    Bounds b;
    for (const StoredPoint& p : points) {
        if (!drawable(p)) continue;
        b.minX = std::min(b.minX, p.Koordin_X);
        b.maxX = std::max(b.maxX, p.Koordin_X);
        b.minY = std::min(b.minY, p.Koordin_Y);
        b.maxY = std::max(b.maxY, p.Koordin_Y);
    }
    if (b.empty()) return image;

    const QRectF area = QRectF(image.rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A flat or single-point curve sits in the middle rather than on an edge.
    const double spanX = b.maxX - b.minX, spanY = b.maxY - b.minY;
    const double sx = spanX > 0 ? (area.width() - 1) / spanX : 0;
    const double sy = spanY > 0 ? (area.height() - 1) / spanY : 0;
    const double ox = spanX > 0 ? area.left() : area.center().x();
    const double oy = spanY > 0 ? area.bottom() - 1 : area.center().y();
    const auto map = [&](const StoredPoint& p) {
        return QPointF(ox + (p.Koordin_X - b.minX) * sx, oy - (p.Koordin_Y - b.minY) * sy);
    };

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    Stroke stroke(painter);
    for (const StoredPoint& p : points) {
        if (isBreak(p) || !drawable(p)) {
            stroke.cut();
            continue;
        }
        stroke.add(map(p), static_cast<QRgb>(p.Cvet));
    }
    stroke.flush();
    return image;
}
