// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/AnalysisPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Far beyond any screen, yet safe for the painter's integer paths.
constexpr double kFarPixel = 1e6;

// Flat caps end a stroke exactly at its end, so dashes and dots keep their length and do not close
// their gaps. Round joins keep sharp turns from growing long mitred spikes.
QPen curvePen(const AnalysisCurve& curve) {
    QPen pen(curve.colour, 1.5, curve.style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Projects p onto the line through a and b and clamps the foot to the segment. With a = (0, 0), b
// = (10, 0) and p = (13, 4), t is 1.3, held to 1, and the distance is that to b: 5. A segment of
// no length gives the distance to a, which distanceTo() uses for a run of one point.
double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}
} // namespace

AnalysisPlot::AnalysisPlot(QCPAxis* keyAxis, QCPAxis* valueAxis, const AnalysisCurve& curve)
    : QCPAbstractPlottable(keyAxis, valueAxis), m_id(curve.id), m_shape(curve.shape) {
    setName(curve.label);
    setPen(curvePen(curve));
    QColor band = curve.colour;
    // Only this copy is made translucent; the pen keeps the curve's own colour.
    band.setAlpha(50);
    setBrush(band);
    setAntialiasedFill(true);
}

// The shift is added before the clamp, so a shifted point is held within the same limit. x and y
// are held separately, so a segment to a far point may change its slope.
QPointF AnalysisPlot::toPixel(double x, double y) const {
    const QPointF p = coordsToPixels(x, y) + m_shift;
    return {std::clamp(p.x(), -kFarPixel, kFarPixel), std::clamp(p.y(), -kFarPixel, kFarPixel)};
}

// Both draw() and distanceTo() use these runs, so a distance is measured to the line as painted,
// after its points have been thinned out.
QList<QPolygonF> AnalysisPlot::lineRuns() const {
    // Points that fall in one pixel column are drawn as that column's entry, lowest, highest and
    // exit, held to a little beyond the plot: a dense curve costs the painter the pixels it
    // covers, not its points, and a dashed pen is not stroked along miles of unseen line.
    const bool columns = keyAxis() && keyAxis()->orientation() == Qt::Horizontal;
    double top = -kFarPixel, bottom = kFarPixel;
    if (valueAxis()) {
        const QRect plot = valueAxis()->axisRect()->rect();
        // A plot from 20 to 419 is 400 high, so the margin is 416 and, with no shift, y is held to
        // -396..835.
        const double margin = plot.height() + 16.0;
        top = plot.top() + m_shift.y() - margin;
        bottom = plot.bottom() + m_shift.y() + margin;
    }
    // There is always a last run for flush() to append to; one left empty is removed at the end.
    QList<QPolygonF> runs(1);
    // low and high are the smallest and largest pixel y, so low is the upper one on the screen.
    // Their indices count from the column's first point and tell which came first.
    struct Column {
        double at = 0;
        QPointF first, low, high, last;
        qsizetype lowIndex = 0, highIndex = 0, count = 0;
    } column;
    // A single point passes as it is; more become exactly four, in the order the curve met them.
    // Pixel heights 5, 6, 9, 3, 2, 7 give 5, 9, 2, 7: entry, high, low, exit.
    auto flush = [&] {
        QPolygonF& run = runs.back();
        if (column.count == 1) {
            run << column.first;
        } else if (column.count > 1) {
            auto held = [&](QPointF p) { return QPointF(p.x(), std::clamp(p.y(), top, bottom)); };
            const bool lowFirst = column.lowIndex <= column.highIndex;
            run << held(column.first) << held(lowFirst ? column.low : column.high)
                << held(lowFirst ? column.high : column.low) << held(column.last);
        }
        // Clearing the count is enough: the next point sets the other fields anew.
        column.count = 0;
    };
    const std::size_t n = std::min(m_shape.x.size(), m_shape.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A value that is not finite breaks the line. The pending column must go into the old run
        // before a new one is opened, and several gaps in a row open only one.
        if (!std::isfinite(m_shape.x[i]) || !std::isfinite(m_shape.y[i])) {
            flush();
            if (!runs.back().isEmpty()) runs.append(QPolygonF());
            continue;
        }
        const QPointF p = toPixel(m_shape.x[i], m_shape.y[i]);
        // floor rather than a cast: -0.5 belongs to column -1 and 0.5 to column 0, where a cast
        // would merge them.
        const double at = std::floor(p.x());
        // Without a horizontal key axis every point is flushed alone, so nothing is thinned out.
        if (column.count > 0 && (!columns || at != column.at)) flush();
        if (column.count == 0) {
            column.at = at;
            column.first = column.low = column.high = p;
            column.lowIndex = column.highIndex = 0;
        }
        if (p.y() < column.low.y()) column.low = p, column.lowIndex = column.count;
        if (p.y() > column.high.y()) column.high = p, column.highIndex = column.count;
        column.last = p;
        ++column.count;
    }
    flush();
    if (runs.back().isEmpty()) runs.removeLast();
    return runs;
}

void AnalysisPlot::draw(QCPPainter* painter) {
    if (m_shape.hasBand()) {
        // Each run where the band is known is a shape of its own: upper edge there, lower back.
        QPolygonF band;
        auto fill = [&] {
            // One known point alone gives two corners, which enclose nothing.
            if (band.size() > 2) {
                applyFillAntialiasingHint(painter);
                painter->setPen(Qt::NoPen);
                painter->setBrush(brush());
                painter->drawPolygon(band);
            }
            band.clear();
        };
        QList<QPointF> lower;
        // lower and upper are read at every index of x, so both must be at least as long as x.
        for (std::size_t i = 0; i < m_shape.x.size(); ++i) {
            const double x = m_shape.x[i], lo = m_shape.lower[i], hi = m_shape.upper[i];
            if (std::isfinite(x) && std::isfinite(lo) && std::isfinite(hi)) {
                band << toPixel(x, hi);
                // Prepending turns the lower edge round: the outline goes through x = 1, 2, 3
                // above and 3, 2, 1 below, without crossing itself.
                lower.prepend(toPixel(x, lo));
            } else {
                band << lower;
                lower.clear();
                fill();
            }
        }
        // The last run has no gap after it to close it.
        band << lower;
        fill();
    }
    applyDefaultAntialiasingHint(painter);
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    // A line that crosses the plot many times over (noise, column by column) is stroked in short
    // pieces: as one path every scan line of the fill would meet all its edges.
    const QRect plot = keyAxis() ? keyAxis()->axisRect()->rect() : QRect();
    // For a plot of 800 by 400 the limit is 19200 pixels of path, summed as horizontal plus
    // vertical steps. The sum stops once it is passed.
    const double crowded = 16.0 * (plot.width() + plot.height());
    constexpr qsizetype kPiece = 32;
    for (const QPolygonF& run : lineRuns()) {
        double length = 0;
        for (qsizetype i = 1; i < run.size() && length <= crowded; ++i)
            length += std::fabs(run[i].x() - run[i - 1].x()) + std::fabs(run[i].y() - run[i - 1].y());
        if (!plot.isValid() || length <= crowded) {
            painter->drawPolyline(run);
            continue;
        }
        // Neighbouring pieces share a point, so the line has no breaks: 70 points are drawn as
        // 0–32, 32–64 and 64–69. The dash pattern starts afresh with each piece.
        for (qsizetype start = 0; start + 1 < run.size(); start += kPiece)
            painter->drawPolyline(run.constData() + start, int(std::min(kPiece + 1, run.size() - start)));
    }
}

void AnalysisPlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    if (m_shape.hasBand())
        painter->fillRect(rect.adjusted(0, rect.height() / 4, 0, -rect.height() / 4), brush());
    painter->setPen(pen());
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

// Works through every segment of every run, without regard to the pen's width or the band.
double AnalysisPlot::distanceTo(const QPointF& pixel) const {
    double nearest = std::numeric_limits<double>::infinity();
    for (const QPolygonF& run : lineRuns()) {
        if (run.size() == 1) nearest = std::min(nearest, segmentDistance(pixel, run[0], run[0]));
        for (qsizetype i = 1; i < run.size(); ++i)
            nearest = std::min(nearest, segmentDistance(pixel, run[i - 1], run[i]));
    }
    return nearest;
}

// With foundRange false, QCustomPlot's rescaling passes over this curve; the returned range means
// nothing.
QCPRange AnalysisPlot::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = false;
    return {};
}

QCPRange AnalysisPlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    foundRange = false;
    return {};
}
