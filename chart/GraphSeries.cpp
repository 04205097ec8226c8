#include "chart/GraphSeries.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
// Keeps the rasteriser away from coordinates far outside any screen.
QPointF clampPixel(double x, double y) {
    constexpr double limit = 1e7;
    return {std::clamp(x, -limit, limit), std::clamp(y, -limit, limit)};
}
} // namespace

GraphSeries::GraphSeries(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis) {
    setLineStyle(QCPCurve::lsLine);
    setScatterSkip(0);
}

void GraphSeries::setPoints(const PointList& list) {
    const std::span<const StoredPoint> points = list.coordinates();
    const int n = int(points.size());
    QVector<QCPCurveData> data(n);
    m_colors.resize(static_cast<std::size_t>(n));
    QCPCurveData* out = data.data();
    Bounds b;
    for (int i = 0; i < n; ++i) {
        const StoredPoint& p = points[std::size_t(i)];
        out[i] = QCPCurveData(i, p.Koordin_X, p.Koordin_Y);
        m_colors[static_cast<std::size_t>(i)] = static_cast<QRgb>(p.Cvet);
        b.add(p.Koordin_X, p.Koordin_Y);
    }
    mDataContainer->set(data, true);
    m_bounds = b;
    m_boundsKnown = true;
    emit changed();
}

void GraphSeries::clearValues() {
    mDataContainer->clear();
    m_colors.clear();
    m_bounds = Bounds();
    m_boundsKnown = true;
    emit changed();
}

double GraphSeries::xValue(int i) const {
    return (mDataContainer->constBegin() + i)->key;
}

double GraphSeries::yValue(int i) const {
    return (mDataContainer->constBegin() + i)->value;
}

void GraphSeries::setValue(int i, double x, double y) {
    if (i < 0 || i >= count()) return;
    auto it = mDataContainer->begin() + i;
    // A value that stood on the edge of the bounds may have taken the edge with it.
    if (it->key == m_bounds.minX || it->key == m_bounds.maxX || it->value == m_bounds.minY ||
        it->value == m_bounds.maxY)
        m_boundsKnown = false;
    it->key = x;
    it->value = y;
    if (m_boundsKnown) m_bounds.add(x, y);
}

GraphSeries::Bounds GraphSeries::bounds() const {
    if (!m_boundsKnown) {
        Bounds b;
        for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it)
            b.add(it->key, it->value);
        m_bounds = b;
        m_boundsKnown = true;
    }
    return m_bounds;
}

void GraphSeries::setLineWidth(double width) {
    m_lineWidth = width;
    emit changed();
}

void GraphSeries::setPointerVisible(bool on) {
    m_pointerVisible = on;
    emit changed();
}

void GraphSeries::setMarksVisible(bool on) {
    m_marksVisible = on;
    emit changed();
}

void GraphSeries::setSeriesColor(const QColor& color) {
    m_seriesColor = color;
    setPen(QPen(color));
    emit changed();
}

QPointF GraphSeries::valueToPixel(double x, double y) const {
    return QPointF(keyAxis()->coordToPixel(x), valueAxis()->coordToPixel(y)) + m_shift;
}

QPointF GraphSeries::pixelToValue(const QPointF& pixel) const {
    const QPointF p = pixel - m_shift;
    return {keyAxis()->pixelToCoord(p.x()), valueAxis()->pixelToCoord(p.y())};
}

int GraphSeries::indexAt(const QPointF& pixel) const {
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

QString GraphSeries::markText(double y) {
    QString text = QLocale().toString(y, 'f', 3);
    const QChar point = QLocale().decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

std::vector<QPointF> GraphSeries::pixels() const {
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPAxis* valueAxis = mValueAxis.data();
    std::vector<QPointF> px;
    px.reserve(static_cast<std::size_t>(mDataContainer->size()));
    // On linear axes a coordinate maps to a pixel by one multiply and add, worked out once.
    struct Linear {
        double origin, pixelAtOrigin, scale;
        bool valid;
    };
    auto linear = [](const QCPAxis* axis) {
        const QCPRange r = axis->range();
        if (axis->scaleType() != QCPAxis::stLinear || r.size() == 0) return Linear{0, 0, 0, false};
        const double a = axis->coordToPixel(r.lower), b = axis->coordToPixel(r.upper);
        return Linear{r.lower, a, (b - a) / (r.upper - r.lower), true};
    };
    const Linear kx = linear(keyAxis), vy = linear(valueAxis);
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        const double x =
            kx.valid ? kx.pixelAtOrigin + (it->key - kx.origin) * kx.scale : keyAxis->coordToPixel(it->key);
        const double y = vy.valid ? vy.pixelAtOrigin + (it->value - vy.origin) * vy.scale
                                  : valueAxis->coordToPixel(it->value);
        px.push_back(clampPixel(x + m_shift.x(), y + m_shift.y()));
    }
    return px;
}

std::vector<GraphSeries::Run> GraphSeries::visibleRuns(const std::vector<QPointF>& px) const {
    // Segment i, from point i-1 to point i, takes the colour of point i; consecutive segments of
    // one colour make one run. Within a run, the points that fall in one pixel column are drawn
    // as the first, the lowest, the highest and the last of them, in their order: the line
    // covers the same pixels as through all of them.
    std::vector<Run> runs;
    if (px.size() < 2) return runs;
    Run* run = nullptr;
    bool open = false;
    double column = 0;
    std::size_t first = 0, low = 0, high = 0, last = 0;
    auto closeColumn = [&] {
        if (!open) return;
        std::size_t a = std::min(low, high), b = std::max(low, high);
        for (std::size_t i : {a, b, last})
            if (i != first && !(run->points.size() > 1 && run->points.last() == px[i])) run->points << px[i];
        open = false;
    };
    auto add = [&](std::size_t i) {
        const double c = std::floor(px[i].x());
        if (open && c == column) {
            if (px[i].y() < px[low].y()) low = i;
            if (px[i].y() > px[high].y()) high = i;
            last = i;
            return;
        }
        closeColumn();
        run->points << px[i];
        open = true;
        column = c;
        first = low = high = last = i;
    };
    for (std::size_t i = 1; i < px.size(); ++i) {
        const QRgb c = m_colors[i];
        if (!run || c != run->color) {
            closeColumn();
            run = &runs.emplace_back(Run{c, {}});
            add(i - 1);
        }
        add(i);
    }
    closeColumn();
    return runs;
}

void GraphSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || mDataContainer->isEmpty()) return;
    const std::vector<QPointF> px = pixels();
    const std::vector<Run> runs = visibleRuns(px);
    if (!m_depth.isNull()) drawRibbon(painter, runs);
    drawLines(painter, runs);
    if (m_pointerVisible) drawCircles(painter, px);
    if (m_marksVisible) drawMarks(painter, px);
}

void GraphSeries::drawLines(QCPPainter* painter, const std::vector<Run>& runs) const {
    QPen pen;
    pen.setWidthF(m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setBrush(Qt::NoBrush);
    for (const Run& run : runs) {
        if (run.points.size() < 2) continue;
        pen.setColor(QColor::fromRgba(run.color));
        painter->setPen(pen);
        painter->drawPolyline(run.points);
    }
}

void GraphSeries::drawRibbon(QCPPainter* painter, const std::vector<Run>& runs) const {
    // Each segment becomes a band running back into the depth, lit a little lighter than its point.
    for (const Run& run : runs) {
        const QColor c = QColor::fromRgba(run.color);
        const QPen pen(c.darker(130), 1);
        const QBrush rising(c.lighter(125)), falling(c.darker(115));
        painter->setPen(pen);
        for (qsizetype i = 1; i < run.points.size(); ++i) {
            const QPointF a = run.points[i - 1], b = run.points[i];
            const QPointF d = b - a;
            if (std::abs(d.x()) < 0.5 && std::abs(d.y()) < 0.5) continue;
            const QPointF band[4] = {a, b, b + m_depth, a + m_depth};
            painter->setBrush(d.y() <= 0 ? rising : falling);
            painter->drawPolygon(band, 4);
        }
    }
}

QRectF GraphSeries::visibleArea(const QCPPainter* painter, double margin) const {
    QRectF area = clipRect();
    if (painter->hasClipping()) area = area.intersected(painter->clipBoundingRect());
    return area.adjusted(-margin, -margin, margin, margin);
}

void GraphSeries::drawCircles(QCPPainter* painter, const std::vector<QPointF>& px) const {
    const QRectF area = visibleArea(painter, 4);
    // On a plain raster device every circle of a colour is the same small picture, drawn at the
    // point's pixel; a circle on a pixel that already shows one of the same run adds nothing.
    const QPaintDevice* device = painter->device();
    const bool raster =
        device && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap) &&
        device->devicePixelRatioF() == 1.0 && painter->transform().type() <= QTransform::TxTranslate;
    if (!raster || area.isEmpty()) {
        QPointF last(-1e9, -1e9);
        QRgb lastColor = 0;
        for (std::size_t i = 0; i < px.size(); ++i) {
            const QRgb c = m_colors[i];
            const QPointF d = px[i] - last;
            if (!area.contains(px[i]) || (c == lastColor && std::abs(d.x()) < 0.5 && std::abs(d.y()) < 0.5))
                continue;
            const QColor fill = QColor::fromRgba(c);
            painter->setPen(QPen(fill.darker(160), 1));
            painter->setBrush(fill);
            painter->drawEllipse(px[i], 2.5, 2.5);
            last = px[i];
            lastColor = c;
        }
        return;
    }

    const QPoint origin(int(std::floor(area.left())), int(std::floor(area.top())));
    const int width = int(std::ceil(area.right())) - origin.x() + 1;
    const int height = int(std::ceil(area.bottom())) - origin.y() + 1;
    const std::size_t cells = std::size_t(width) * std::size_t(height);
    // Run numbers only grow, so stamps left by earlier paints never match; the map is cleared
    // only when its size changes or the numbers wrap.
    if (m_stamps.size() != cells || m_nextRun > 0xFFFF0000u) {
        m_stamps.assign(cells, 0);
        m_nextRun = 1;
    }
    QRgb spriteColor = 0;
    QImage sprite;
    quint32 run = 0;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const QRgb c = m_colors[i];
        if (run == 0 || c != spriteColor) {
            spriteColor = c;
            sprite = circleSprite(c);
            run = m_nextRun++;
        }
        const int x = int(std::lround(px[i].x())), y = int(std::lround(px[i].y()));
        const int cx = x - origin.x(), cy = y - origin.y();
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
        quint32& stamp = m_stamps[std::size_t(cy) * std::size_t(width) + std::size_t(cx)];
        if (stamp == run) continue;
        stamp = run;
        painter->drawImage(QPoint(x - kSpriteCentre, y - kSpriteCentre), sprite);
    }
}

QImage GraphSeries::circleSprite(QRgb color) const {
    if (const auto it = m_sprites.constFind(color); it != m_sprites.constEnd()) return *it;
    if (m_sprites.size() > 256) m_sprites.clear();
    QImage sprite(2 * kSpriteCentre, 2 * kSpriteCentre, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = QColor::fromRgba(color);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawEllipse(QPointF(kSpriteCentre, kSpriteCentre), 2.5, 2.5);
    p.end();
    m_sprites.insert(color, sprite);
    return sprite;
}

void GraphSeries::drawMarks(QCPPainter* painter, const std::vector<QPointF>& px) const {
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    const QFontMetricsF fm(font);
    const double boxHeight = fm.height() + 2;
    const double narrowest = fm.horizontalAdvance(QStringLiteral("0")) + 6;
    const QRectF area = visibleArea(painter, 200);
    QRectF previous;
    auto it = mDataContainer->constBegin();
    for (std::size_t i = 0; i < px.size(); ++i, ++it) {
        if (!area.contains(px[i])) continue;
        // A mark hidden under the one drawn just before it would add nothing; most such marks
        // are known to be hidden before their text is made.
        const QPointF centre = px[i] - QPointF(0, 14 + boxHeight / 2);
        if (!previous.isNull() &&
            std::abs(centre.x() - previous.center().x()) < (previous.width() + narrowest) / 2 &&
            std::abs(centre.y() - previous.center().y()) < boxHeight)
            continue;
        const QString text = markText(it->value);
        QRectF box(0, 0, fm.horizontalAdvance(text) + 6, boxHeight);
        box.moveCenter(centre);
        if (box.intersects(previous)) continue;
        painter->setPen(QPen(m_markFrame, 1));
        painter->drawLine(px[i], QPointF(px[i].x(), box.bottom()));
        painter->setBrush(QColor(0xFF, 0xFF, 0xE1));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, text);
        previous = box;
    }
}

void GraphSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    QColor c = m_seriesColor.isValid()
                   ? m_seriesColor
                   : (m_colors.empty() ? QColor(Qt::gray) : QColor::fromRgba(m_colors.front()));
    painter->setPen(QPen(c, 2));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
    painter->setBrush(c);
    painter->drawEllipse(rect.center(), 2.5, 2.5);
}
