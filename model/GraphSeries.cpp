/*
 * Draws a list of points as one curve on a QCustomPlot plot, each segment in the colour of the
 * point it ends at, and finds the point under a pixel. setPoints() copies the values into the
 * curve's data container and the colours into m_colors; the two must stay equally long, as the
 * drawing reads both by the same position. draw() turns the values into shifted pixels once and
 * hands them to the drawing passes, while indexAt() applies the same shift to match a pixel to a
 * list index.
 */
#include "model/GraphSeries.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
// Keeps the rasteriser away from coordinates far outside any screen.
QPointF clampPixel(double x, double y)
{
    constexpr double limit = 1e7;
    return {std::clamp(x, -limit, limit), std::clamp(y, -limit, limit)};
}
} // namespace

GraphSeries::GraphSeries(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis)
{
    setLineStyle(QCPCurve::lsLine);
    setScatterSkip(0);
}

void GraphSeries::setPoints(const PointList& list)
{
    const int n = list.count();
    QVector<QCPCurveData> data;
    data.reserve(n);
    m_colors.clear();
    m_colors.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TPointG* p = list.at(i);
        // The running index is the container's sort key, not X, so a curve that turns back on
        // itself keeps its order. As i only rises, set() can be told that the data is sorted.
        data.append(QCPCurveData(i, p->Koordin_X, p->Koordin_Y));
        m_colors.push_back(static_cast<QRgb>(p->Cvet));
    }
    mDataContainer->set(data, true);
    emit changed();
}

void GraphSeries::clearValues()
{
    mDataContainer->clear();
    m_colors.clear();
    emit changed();
}

double GraphSeries::xValue(int i) const
{
    return (mDataContainer->constBegin() + i)->key;
}

double GraphSeries::yValue(int i) const
{
    return (mDataContainer->constBegin() + i)->value;
}

// Changes X and Y but not the sort key, so no sorting is needed. Unlike setPoints() it emits no
// changed().
void GraphSeries::setValue(int i, double x, double y)
{
    if (i < 0 || i >= count()) return;
    auto it = mDataContainer->begin() + i;
    it->key = x;
    it->value = y;
}

void GraphSeries::setLineWidth(double width)
{
    m_lineWidth = width;
    emit changed();
}

void GraphSeries::setPointerVisible(bool on)
{
    m_pointerVisible = on;
    emit changed();
}

void GraphSeries::setMarksVisible(bool on)
{
    m_marksVisible = on;
    emit changed();
}

void GraphSeries::setSeriesColor(const QColor& color)
{
    m_seriesColor = color;
    setPen(QPen(color));
    emit changed();
}

QPointF GraphSeries::valueToPixel(double x, double y) const
{
    return QPointF(keyAxis()->coordToPixel(x), valueAxis()->coordToPixel(y)) + m_shift;
}

QPointF GraphSeries::pixelToValue(const QPointF& pixel) const
{
    const QPointF p = pixel - m_shift;
    return {keyAxis()->pixelToCoord(p.x()), valueAxis()->pixelToCoord(p.y())};
}

// A point within 5 pixels beats any segment; failing that, the nearer end of the closest segment
// in reach is returned, else -1. Distances are compared as squares, which spares the roots.
int GraphSeries::indexAt(const QPointF& pixel) const
{
    const int n = count();
    if (n == 0 || !keyAxis() || !valueAxis()) return -1;
    constexpr double pointRadius = 5.0;
    const double lineReach = std::max(3.0, m_lineWidth / 2 + 2);
    int best = -1;
    double bestDistance = pointRadius * pointRadius;
    int segment = -1;
    double segmentDistance = lineReach * lineReach;
    QPointF previous;
    auto it = mDataContainer->constBegin();
    for (int i = 0; i < n; ++i, ++it) {
        const QPointF p = valueToPixel(it->key, it->value);
        const QPointF d = p - pixel;
        const double dist = d.x() * d.x() + d.y() * d.y();
        if (dist <= bestDistance) { // the last of several points on one pixel is the one on top
            bestDistance = dist;
            best = i;
        }
        if (i > 0 && best < 0) {
            const QPointF ab = p - previous;
            const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
            // t is where the pixel projects onto the segment, 0 at its start and 1 at its end; a
            // segment of no length takes 0. From (0,0) to (40,0), a pixel at (12,2) has t = 0.3
            // and a squared distance of 4, within 9 for a thin line, so i - 1 is kept.
            double t = len2 > 0 ? QPointF::dotProduct(pixel - previous, ab) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const QPointF q = previous + t * ab - pixel;
            const double sd = q.x() * q.x() + q.y() * q.y();
            if (sd <= segmentDistance) {
                segmentDistance = sd;
                segment = t < 0.5 ? i - 1 : i;
            }
        }
        previous = p;
    }
    return best >= 0 ? best : segment;
}

QString GraphSeries::markText(double y)
{
    QString text = QLocale().toString(y, 'f', 3);
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros are cut only from a fraction: 2.500 becomes 2.5 and 1200.000 stops at 1200. Text for
    // infinity has no decimal point and stays whole.
    if (text.contains(point)) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    // -0.0001 is rounded to -0.000 and trimmed to -0.
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

void GraphSeries::draw(QCPPainter* painter)
{
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || mDataContainer->isEmpty()) return;

    std::vector<QPointF> px;
    px.reserve(static_cast<std::size_t>(mDataContainer->size()));
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it)
        px.push_back(clampPixel(keyAxis->coordToPixel(it->key) + m_shift.x(),
                                valueAxis->coordToPixel(it->value) + m_shift.y()));

    // Later passes paint over earlier ones, so the ribbon comes first and the marks last.
    if (!m_depth.isNull()) drawRibbon(painter, px);
    drawLines(painter, px);
    if (m_pointerVisible) drawCircles(painter, px);
    if (m_marksVisible) drawMarks(painter, px);
}

void GraphSeries::drawLines(QCPPainter* painter, const std::vector<QPointF>& px) const
{
    if (px.size() < 2) return;
    QPen pen;
    pen.setWidthF(m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setBrush(Qt::NoBrush);

    // Consecutive segments of one colour go to the painter as one polyline; a point on the same
    // pixel as the previous one adds nothing to the picture.
    QPolygonF run;
    QRgb runColor = 0;
    auto flush = [&] {
        if (run.size() >= 2) {
            pen.setColor(QColor::fromRgba(runColor));
            painter->setPen(pen);
            painter->drawPolyline(run);
        }
        run.clear();
    };
    for (std::size_t i = 1; i < px.size(); ++i) {
        const QRgb c = m_colors[i];
        if (run.isEmpty() || c != runColor) {
            flush();
            // A new run starts at the point before, so the line has no gap where the colour
            // changes.
            run << px[i - 1];
            runColor = c;
        }
        const QPointF d = px[i] - run.last();
        // Measured from the last point kept, so small steps add up: at 0.1 pixels each, the third
        // is kept. The final point is exempt, so that the line reaches its end.
        if (std::abs(d.x()) < 0.25 && std::abs(d.y()) < 0.25 && i + 1 < px.size()) continue;
        run << px[i];
    }
    flush();
}

void GraphSeries::drawRibbon(QCPPainter* painter, const std::vector<QPointF>& px) const
{
    // Each segment becomes a band running back into the depth, lit a little lighter than its point.
    if (px.size() < 2) return;
    for (std::size_t i = 1; i < px.size(); ++i) {
        const QPointF d = px[i] - px[i - 1];
        if (std::abs(d.x()) < 0.5 && std::abs(d.y()) < 0.5) continue;
        const QColor c = QColor::fromRgba(m_colors[i]);
        const QPointF band[4] = {px[i - 1], px[i], px[i] + m_depth, px[i - 1] + m_depth};
        painter->setPen(QPen(c.darker(130), 1));
        // Pixel Y grows downwards, so d.y() <= 0 is a rising or level segment.
        painter->setBrush(d.y() <= 0 ? c.lighter(125) : c.darker(115));
        painter->drawPolygon(band, 4);
    }
}

void GraphSeries::drawCircles(QCPPainter* painter, const std::vector<QPointF>& px) const
{
    // Far beyond the 1e7 limit of clampPixel(), so the first point is not skipped as a repeat.
    QPointF last(-1e9, -1e9);
    QRgb lastColor = 0;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const QRgb c = m_colors[i];
        const QPointF d = px[i] - last;
        if (c == lastColor && std::abs(d.x()) < 0.5 && std::abs(d.y()) < 0.5) continue;
        const QColor fill = QColor::fromRgba(c);
        painter->setPen(QPen(fill.darker(160), 1));
        painter->setBrush(fill);
        painter->drawEllipse(px[i], 2.5, 2.5);
        last = px[i];
        lastColor = c;
    }
}

void GraphSeries::drawMarks(QCPPainter* painter, const std::vector<QPointF>& px) const
{
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    const QFontMetrics fm(font);
    QRectF previous;
    auto it = mDataContainer->constBegin();
    for (std::size_t i = 0; i < px.size(); ++i, ++it) {
        const QString text = markText(it->value);
        QRectF box(0, 0, fm.horizontalAdvance(text) + 6, fm.height() + 2);
        // The box ends 14 pixels above its point whatever its height: for a point at y = 100 and a
        // height of 16 the centre is at 78 and the bottom at 86.
        box.moveCenter(px[i] - QPointF(0, 14 + box.height() / 2));
        // A mark hidden under the one drawn just before it would add nothing.
        if (box.intersects(previous)) continue;
        painter->setPen(QPen(m_markFrame, 1));
        painter->drawLine(px[i], QPointF(px[i].x(), box.bottom()));
        painter->setBrush(QColor(0xFF, 0xFF, 0xE1));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, text);
        // Only the last mark drawn is remembered, so on a curve that turns back a mark can still
        // cover an earlier one.
        previous = box;
    }
}

void GraphSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const
{
    // The colour set for the series wins, then the first point's, and gray serves an empty series.
    QColor c = m_seriesColor.isValid() ? m_seriesColor
                                        : (m_colors.empty() ? QColor(Qt::gray) : QColor::fromRgba(m_colors.front()));
    painter->setPen(QPen(c, 2));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
    painter->setBrush(c);
    painter->drawEllipse(rect.center(), 2.5, 2.5);
}
