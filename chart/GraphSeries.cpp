// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/GraphSeries.h"

#include "chart/ChartPicture.h"
#include "model/CurveBreak.h"
#include "model/RussianLocale.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
constexpr double kPixelLimit = 1e7;

// Keeps the rasteriser away from coordinates far outside any screen.
QPointF clampPixel(double x, double y) {
    return {std::clamp(x, -kPixelLimit, kPixelLimit), std::clamp(y, -kPixelLimit, kPixelLimit)};
}

// A raster of one device pixel per chart pixel, where a circle is drawn as a small picture.
bool plainRaster(const QCPPainter* painter) {
    const QPaintDevice* device = painter->device();
    return device && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap) &&
           device->devicePixelRatioF() == 1.0 && painter->transform().type() <= QTransform::TxTranslate;
}

// std::lround for pixels within kPixelLimit, without the library call it costs on every circle.
int roundPixel(double v) {
    return v >= 0 ? int(v + 0.5) : -int(0.5 - v);
}

// Pixels of coordinates on the series' axes. On linear axes a coordinate maps to a pixel by one
// multiply and add, worked out once.
class PixelMap {
public:
    PixelMap(const QCPAxis* keyAxis, const QCPAxis* valueAxis, const QPointF& shift)
        : m_x(keyAxis, shift.x()), m_y(valueAxis, shift.y()) {}
    double x(double v) const { return m_x(v); }
    double y(double v) const { return m_y(v); }
    QPointF operator()(const QCPCurveData& d) const { return {m_x(d.key), m_y(d.value)}; }

private:
    struct Axis {
        Axis(const QCPAxis* axis, double shift) : axis(axis), shift(shift) {
            const QCPRange r = axis->range();
            linear = axis->scaleType() == QCPAxis::stLinear && r.size() != 0;
            if (!linear) return;
            const double a = axis->coordToPixel(r.lower), b = axis->coordToPixel(r.upper);
            origin = r.lower;
            atOrigin = a + shift;
            scale = (b - a) / (r.upper - r.lower);
        }
        double operator()(double v) const {
            return linear ? atOrigin + (v - origin) * scale : axis->coordToPixel(v) + shift;
        }
        const QCPAxis* axis;
        double shift;
        bool linear = false;
        double origin = 0, atOrigin = 0, scale = 0;
    };
    Axis m_x, m_y;
};

// What a block covers in pixels, kept within the limit of clampPixel.
struct Box {
    double left, right, top, bottom;
    bool empty; // a block of breaks only: nothing of it is drawn or found
    Box(const SeriesBlocks::Block& b, const PixelMap& map) : empty(!b.hasPoints()) {
        const QPointF a = clampPixel(map.x(b.minX), map.y(b.minY));
        const QPointF c = clampPixel(map.x(b.maxX), map.y(b.maxY));
        left = std::min(a.x(), c.x());
        right = std::max(a.x(), c.x());
        top = std::min(a.y(), c.y());
        bottom = std::max(a.y(), c.y());
    }
    void add(const QPointF& p) {
        const QPointF q = clampPixel(p.x(), p.y());
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    bool meets(const QRectF& r) const {
        return !empty && right >= r.left() && left <= r.right() && bottom >= r.top() && top <= r.bottom();
    }
    double distance2(const QPointF& p) const {
        if (empty) return std::numeric_limits<double>::infinity();
        const double dx = std::max({left - p.x(), 0.0, p.x() - right});
        const double dy = std::max({top - p.y(), 0.0, p.y() - bottom});
        return dx * dx + dy * dy;
    }
};

// Cuts the segment from a to b to its part inside r (Liang and Barsky); false when none is.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    const QPointF from = a, d = b - a;
    double t0 = 0, t1 = 1;
    const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[4] = {from.x() - r.left(), r.right() - from.x(), from.y() - r.top(),
                         r.bottom() - from.y()};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    if (t0 > 0) a = from + t0 * d;
    if (t1 < 1) b = from + t1 * d;
    return true;
}
} // namespace

// One pass over the blocks of values, from the top, that gathers what a paint draws: the lines
// as strokes of one colour, the circles and the marks. A block wholly off the visible area adds
// only its first and last point, which keep the segments into and out of it. A block of one
// colour inside one pixel column adds the points that change the line there (its first, lowest,
// highest and last) and its circles by the bands of Y it holds; every other block is walked down
// to its points.
class GraphSeries::Walk {
public:
    Walk(const GraphSeries& series, const QCPPainter* painter);
    void gather();

    std::vector<ColourStroke> strokes;
    // Kept by the series between paints: a dense graph gathers tens of thousands of circles, and
    // memory taken anew for them on every paint costs more than gathering them.
    std::vector<Circle>& circles;
    std::vector<std::pair<QPointF, int>> marks;
    bool rasterCircles = false;

private:
    void block(int level, int index);
    void point(int i, bool shown);
    void denseBlock(int level, int index, const SeriesBlocks::Block& k, int begin, int end);
    void denseCircles(int level, int index);
    void feed(const QPointF& p, QRgb color);
    // A break: the line stops here and starts again at the next point.
    void cut();
    void clipStrokes();
    void add(const QPointF& p);
    void closeColumn();
    void circle(const QPointF& p, QRgb color);
    void startCircleGroup(QRgb color);

    const GraphSeries& s;
    const QCPCurveData* d;
    const QRgb* colors;
    PixelMap map;
    QRectF area;       // what reaches into the picture from a point further out than this adds nothing
    QRectF circleArea; // circles further out than this are not seen
    bool withCircles = false;
    bool withMarks = false;
    bool dense = false; // whether a block inside one pixel column is added as a whole

    // Lines: within a stroke, the points that fall in one pixel column are drawn as the first, the
    // lowest, the highest and the last of them, in their order; the line covers the same pixels.
    struct Ordered {
        QPointF p;
        qint64 order;
    };
    ColourStroke* current = nullptr;
    bool started = false;
    bool open = false;
    double column = 0;
    qint64 order = 0;
    QPointF previous;
    Ordered first{}, low{}, high{}, last{};

    // Circles on a raster: which group of consecutive circles of one colour last put a circle on
    // each pixel (see m_stamps).
    QPoint origin;
    int width = 0, height = 0;
    quint32 groupId = 0;
    QRgb groupColor = 0;
    // Rows of one pixel column that blocks inside it put circles on, gathered ahead of being
    // stamped: many blocks of a dense column hold the same rows.
    std::vector<quint64> columnRows;
    int columnX = 0;
    int columnLow = std::numeric_limits<int>::max(), columnHigh = -1;
    quint32 columnGroup = 0;
    QRgb columnColor = 0;
    // Starts gathering the rows of column x for the current group; false when it is off the picture.
    bool startColumn(int x);
    // From and to are rows of the picture, from its top.
    void addRows(int from, int to);
    bool rowsGathered(int from, int to) const;
    void flushColumn();
    // Circles elsewhere: the last one drawn.
    QPointF lastCircle{-1e9, -1e9};
    QRgb lastCircleColor = 0;
};

GraphSeries::Walk::Walk(const GraphSeries& series, const QCPPainter* painter)
    : circles(series.m_circles), s(series), d(series.values()), colors(series.m_colors.data()),
      map(series.keyAxis(), series.valueAxis(), series.m_shift) {
    circles.clear();
    // Where a chart pixel is a pixel of the picture, or the picture keeps every shape.
    const bool byPixel = plainRaster(painter) || keepsShapes(painter);
    withMarks = s.m_marksVisible;
    withCircles = s.m_pointerVisible;
    // How far from its point a line end, a circle, a mark or a ribbon reaches.
    double reach = std::max(s.m_lineWidth / 2 + 2, 6.0) + std::abs(s.m_depth.x()) + std::abs(s.m_depth.y());
    if (withMarks) reach = std::max(reach, 200.0);
    area = s.visibleArea(painter, reach);
    circleArea = s.visibleArea(painter, 4);
    if (circleArea.isEmpty()) withCircles = false;
    // A block is added as a whole only where circles go through the stamps and marks are off,
    // which need every point.
    rasterCircles = byPixel && withCircles;
    dense = byPixel && !withMarks;
    if (!rasterCircles) return;
    origin = QPoint(int(std::floor(circleArea.left())), int(std::floor(circleArea.top())));
    width = int(std::ceil(circleArea.right())) - origin.x() + 1;
    height = int(std::ceil(circleArea.bottom())) - origin.y() + 1;
    const std::size_t cells = std::size_t(width) * std::size_t(height);
    // Group numbers only grow, so stamps left by earlier paints never match; the map is cleared
    // only when its size changes or the numbers wrap.
    if (s.m_stamps.size() != cells || s.m_nextGroup > 0xFFFF0000u) {
        s.m_stamps.assign(cells, 0);
        s.m_nextGroup = 1;
    }
    columnRows.assign(std::size_t(height + 63) / 64, 0);
}

void GraphSeries::Walk::gather() {
    if (!d || s.m_blocks.isEmpty()) return;
    block(s.m_blocks.levelCount() - 1, 0);
    closeColumn();
    if (rasterCircles) flushColumn();
    clipStrokes();
}

void GraphSeries::Walk::clipStrokes() {
    // A segment to a point far off the plot runs up to kPixelLimit pixels out, and the raster
    // engine strokes a wide line and fills a ribbon's band to its very end: one such point made
    // every replot in 3D take seconds. Each stroke is cut to the area it can be seen from, and a
    // stroke that leaves the area and comes back becomes two.
    const auto inside = [this](const QPointF& p) { return area.contains(p); };
    std::vector<ColourStroke> out;
    out.reserve(strokes.size());
    for (ColourStroke& stroke : strokes) {
        if (std::all_of(stroke.points.cbegin(), stroke.points.cend(), inside)) {
            out.push_back(std::move(stroke));
            continue;
        }
        bool open = false;
        for (qsizetype i = 1; i < stroke.points.size(); ++i) {
            QPointF a = stroke.points[i - 1], b = stroke.points[i];
            if (!clipSegment(a, b, area)) {
                open = false;
                continue;
            }
            if (!open || out.back().points.last() != a)
                out.push_back(ColourStroke{stroke.color, QPolygonF{a}});
            out.back().points << b;
            open = b == stroke.points[i];
        }
    }
    strokes = std::move(out);
    current = nullptr;
}

void GraphSeries::Walk::block(int level, int index) {
    const SeriesBlocks::Block& k = s.m_blocks.level(level)[std::size_t(index)];
    const auto [begin, end] = s.m_blocks.range(level, index);
    const Box box(k, map);
    if (box.empty) return cut();
    if (!box.meets(area)) {
        point(begin, false);
        if (end - 1 > begin) point(end - 1, false);
        return;
    }
    if (dense && k.oneColor && !k.breaks && std::floor(box.left) == std::floor(box.right))
        return denseBlock(level, index, k, begin, end);
    if (level == 0) {
        for (int i = begin; i < end; ++i)
            point(i, true);
        return;
    }
    const auto [from, to] = s.m_blocks.children(level, index);
    for (int c = from; c < to; ++c)
        block(level - 1, c);
}

void GraphSeries::Walk::point(int i, bool shown) {
    if (isBreakY(d[i].value)) return cut();
    const QPointF p = map(d[i]);
    const QPointF px = clampPixel(p.x(), p.y());
    feed(px, colors[i]);
    if (!shown) return;
    if (withCircles) circle(px, colors[i]);
    if (withMarks) marks.emplace_back(px, i);
}

void GraphSeries::Walk::denseBlock(int level, int index, const SeriesBlocks::Block& k, int begin, int end) {
    const int picks[4] = {begin, std::min(k.lowest, k.highest), std::max(k.lowest, k.highest), end - 1};
    int previousPick = -1;
    for (int i : picks) {
        if (i == previousPick) continue;
        previousPick = i;
        const QPointF p = map(d[i]);
        feed(clampPixel(p.x(), p.y()), k.color);
    }
    if (withCircles) denseCircles(level, index);
}

void GraphSeries::Walk::denseCircles(int level, int index) {
    const SeriesBlocks::Block& k = s.m_blocks.level(level)[std::size_t(index)];
    const Box box(k, map);
    if (!box.meets(circleArea)) return;
    const int x = roundPixel(box.left), top = roundPixel(box.top), bottom = roundPixel(box.bottom);
    if (x == roundPixel(box.right) && bottom - top < SeriesBlocks::kBands) {
        // Each band is at most a pixel high: its circles go on the one or two rows it touches,
        // between the rows of the lowest and the highest point.
        startCircleGroup(k.color);
        if (!startColumn(x)) return;
        const int from = std::max(top - origin.y(), 0), to = std::min(bottom - origin.y(), height - 1);
        // Often the blocks ahead of it in the column have put circles on all its rows already.
        if (from > to || rowsGathered(from, to)) return;
        const double atMin = map.y(k.minY), step = (map.y(k.maxY) - atMin) / SeriesBlocks::kBands;
        auto add = [&](int first, int last) {
            const double a = atMin + first * step, b = atMin + (last + 1) * step;
            const int lo = std::max(top, roundPixel(std::min(a, b))) - origin.y();
            const int hi = std::min(bottom, roundPixel(std::max(a, b))) - origin.y();
            if (std::max(lo, 0) <= std::min(hi, height - 1))
                addRows(std::max(lo, 0), std::min(hi, height - 1));
        };
        // Consecutive marked bands make one stretch of rows.
        int first = -1, last = -2;
        k.bands.forEach([&](int j) {
            if (j != last + 1) {
                if (first >= 0) add(first, last);
                first = j;
            }
            last = j;
        });
        if (first >= 0) add(first, last);
        return;
    }
    if (level == 0) {
        const auto [begin, end] = s.m_blocks.range(level, index);
        for (int i = begin; i < end; ++i) {
            const QPointF p = map(d[i]);
            circle(clampPixel(p.x(), p.y()), k.color);
        }
        return;
    }
    const auto [from, to] = s.m_blocks.children(level, index);
    for (int c = from; c < to; ++c)
        denseCircles(level - 1, c);
}

void GraphSeries::Walk::feed(const QPointF& p, QRgb color) {
    // Segment i, from point i-1 to point i, takes the colour of point i; consecutive segments of
    // one colour make one stroke.
    if (!started) {
        started = true;
        previous = p;
        return;
    }
    if (!current || color != current->color) {
        closeColumn();
        current = &strokes.emplace_back(ColourStroke{color, {}});
        add(previous);
    }
    add(p);
    previous = p;
}

void GraphSeries::Walk::cut() {
    closeColumn();
    current = nullptr;
    started = false;
}

void GraphSeries::Walk::add(const QPointF& p) {
    const double c = std::floor(p.x());
    const Ordered o{p, ++order};
    if (open && c == column) {
        if (p.y() < low.p.y()) low = o;
        if (p.y() > high.p.y()) high = o;
        last = o;
        return;
    }
    closeColumn();
    current->points << p;
    open = true;
    column = c;
    first = low = high = last = o;
}

void GraphSeries::Walk::closeColumn() {
    if (!open) return;
    const Ordered& a = low.order < high.order ? low : high;
    const Ordered& b = low.order < high.order ? high : low;
    const Ordered* ends[] = {&a, &b, &last};
    for (const Ordered* o : ends)
        if (o->order != first.order && !(current->points.size() > 1 && current->points.last() == o->p))
            current->points << o->p;
    open = false;
}

void GraphSeries::Walk::circle(const QPointF& p, QRgb color) {
    if (rasterCircles) {
        // Gathered with the column's other circles of the group: in a dense graph consecutive points
        // share columns, and the column is drawn as one.
        startCircleGroup(color);
        const int y = roundPixel(p.y()) - origin.y();
        if (startColumn(roundPixel(p.x())) && y >= 0 && y < height) addRows(y, y);
        return;
    }
    // Elsewhere every circle is drawn, but one on the pixel of the one just drawn adds nothing.
    const QPointF step = p - lastCircle;
    if (!circleArea.contains(p) ||
        (color == lastCircleColor && std::abs(step.x()) < 0.5 && std::abs(step.y()) < 0.5))
        return;
    circles.push_back({p, color});
    lastCircle = p;
    lastCircleColor = color;
}

void GraphSeries::Walk::startCircleGroup(QRgb color) {
    // On a plain raster every circle of a colour is the same small picture, drawn at the point's
    // pixel; a circle on a pixel that already shows one of the same group adds nothing.
    if (groupId != 0 && color == groupColor) return;
    groupColor = color;
    groupId = s.m_nextGroup++;
}

bool GraphSeries::Walk::startColumn(int x) {
    if (x != columnX || groupId != columnGroup) {
        flushColumn();
        columnX = x;
        columnGroup = groupId;
        columnColor = groupColor;
    }
    return x >= origin.x() && x < origin.x() + width;
}

void GraphSeries::Walk::addRows(int from, int to) {
    columnLow = std::min(columnLow, from);
    columnHigh = std::max(columnHigh, to);
    for (int w = from >> 6; w <= to >> 6; ++w) {
        const int lo = std::max(from, w * 64) & 63, hi = std::min(to, w * 64 + 63) & 63;
        columnRows[std::size_t(w)] |= ((quint64(2) << hi) - 1) & ~((quint64(1) << lo) - 1);
    }
}

bool GraphSeries::Walk::rowsGathered(int from, int to) const {
    for (int w = from >> 6; w <= to >> 6; ++w) {
        const int lo = std::max(from, w * 64) & 63, hi = std::min(to, w * 64 + 63) & 63;
        const quint64 want = ((quint64(2) << hi) - 1) & ~((quint64(1) << lo) - 1);
        if ((columnRows[std::size_t(w)] & want) != want) return false;
    }
    return true;
}

void GraphSeries::Walk::flushColumn() {
    if (columnHigh < 0) return;
    const std::size_t cx = std::size_t(columnX - origin.x());
    for (int w = columnLow >> 6; w <= columnHigh >> 6; ++w) {
        for (quint64 bits = std::exchange(columnRows[std::size_t(w)], 0); bits; bits &= bits - 1) {
            const int cy = w * 64 + std::countr_zero(bits);
            quint32& st = s.m_stamps[cx * std::size_t(height) + std::size_t(cy)];
            if (st == columnGroup) continue;
            st = columnGroup;
            circles.push_back({QPointF(columnX, cy + origin.y()), columnColor});
        }
    }
    columnLow = std::numeric_limits<int>::max();
    columnHigh = -1;
}

GraphSeries::GraphSeries(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis) {
    setLineStyle(QCPCurve::lsLine);
    setScatterSkip(0);
}

const QCPCurveData* GraphSeries::values() const {
    return mDataContainer->isEmpty() ? nullptr : &*mDataContainer->constBegin();
}

void GraphSeries::setPoints(const PointList& list) {
    const std::span<const StoredPoint> points = list.coordinates();
    const int n = int(points.size());
    QVector<QCPCurveData> data(n);
    m_colors.resize(static_cast<std::size_t>(n));
    QCPCurveData* out = data.data();
    m_blocks.reset(n);
    // Each block is summed up while its points are still in the cache.
    for (int leaf = 0; leaf < m_blocks.leafCount(); ++leaf) {
        const int end = std::min(n, (leaf + 1) * SeriesBlocks::kLeafSize);
        for (int i = leaf * SeriesBlocks::kLeafSize; i < end; ++i) {
            const StoredPoint& p = points[std::size_t(i)];
            out[i] = QCPCurveData(i, p.Koordin_X, p.Koordin_Y);
            m_colors[static_cast<std::size_t>(i)] = static_cast<QRgb>(p.Cvet);
        }
        m_blocks.fillLeaf(leaf, out, m_colors.data());
    }
    m_blocks.finish();
    mDataContainer->set(data, true);
    emit changed();
}

void GraphSeries::clearValues() {
    mDataContainer->clear();
    m_colors.clear();
    m_blocks.clear();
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
    it->key = x;
    it->value = y;
    m_blocks.update(values(), m_colors.data(), i);
}

GraphSeries::Bounds GraphSeries::bounds() const {
    if (m_blocks.isEmpty()) return {};
    const SeriesBlocks::Block& top = m_blocks.top();
    return {top.minX, top.maxX, top.minY, top.maxY};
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

int GraphSeries::nearestIndex(const QPointF& pixel, double radius) const {
    if (m_blocks.isEmpty() || !keyAxis() || !valueAxis()) return -1;
    const PixelMap map(keyAxis(), valueAxis(), m_shift);
    const QCPCurveData* d = values();
    double best = radius * radius;
    int found = -1;
    auto visit = [&](auto& self, int level, int index) -> void {
        if (Box(m_blocks.level(level)[std::size_t(index)], map).distance2(pixel) > best) return;
        if (level == 0) {
            const auto [begin, end] = m_blocks.range(level, index);
            for (int i = begin; i < end; ++i) {
                if (isBreakY(d[i].value)) continue;
                const QPointF v = map(d[i]) - pixel;
                const double dist = v.x() * v.x() + v.y() * v.y();
                if (dist <= best) { // the last of several points on one pixel is the one on top
                    best = dist;
                    found = i;
                }
            }
            return;
        }
        const auto [from, to] = m_blocks.children(level, index);
        for (int c = from; c < to; ++c)
            self(self, level - 1, c);
    };
    visit(visit, m_blocks.levelCount() - 1, 0);
    return found;
}

int GraphSeries::indexAt(const QPointF& pixel) const {
    if (m_blocks.isEmpty() || !keyAxis() || !valueAxis()) return -1;
    const int point = nearestIndex(pixel, 5.0);
    if (point >= 0) return point;
    const PixelMap map(keyAxis(), valueAxis(), m_shift);
    const QCPCurveData* d = values();
    const double lineReach = std::max(3.0, m_lineWidth / 2 + 2);
    double best = lineReach * lineReach;
    int segment = -1;
    // The segments of a block lie within its points and the point ahead of it.
    auto visit = [&](auto& self, int level, int index) -> void {
        const auto [begin, end] = m_blocks.range(level, index);
        const SeriesBlocks::Block& block = m_blocks.level(level)[std::size_t(index)];
        // A segment ends at two points, neither a break: a block of breaks holds none.
        if (!block.hasPoints()) return;
        Box box(block, map);
        if (begin > 0 && !isBreakY(d[begin - 1].value)) box.add(map(d[begin - 1]));
        if (box.distance2(pixel) > best) return;
        if (level == 0) {
            QPointF previous = begin > 0 ? map(d[begin - 1]) : QPointF();
            for (int i = begin; i < end; ++i) {
                const QPointF p = map(d[i]);
                if (i > 0 && !isBreakY(d[i].value) && !isBreakY(d[i - 1].value)) {
                    const QPointF ab = p - previous;
                    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
                    double t = len2 > 0 ? QPointF::dotProduct(pixel - previous, ab) / len2 : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    const QPointF q = previous + t * ab - pixel;
                    const double sd = q.x() * q.x() + q.y() * q.y();
                    if (sd <= best) {
                        best = sd;
                        segment = t < 0.5 ? i - 1 : i;
                    }
                }
                previous = p;
            }
            return;
        }
        const auto [from, to] = m_blocks.children(level, index);
        for (int c = from; c < to; ++c)
            self(self, level - 1, c);
    };
    visit(visit, m_blocks.levelCount() - 1, 0);
    return segment;
}

QRect GraphSeries::valueExtent(int i) const {
    if (m_marksVisible || i < 0 || i >= count() || !keyAxis() || !valueAxis()) return {};
    const PixelMap map(keyAxis(), valueAxis(), m_shift);
    const QCPCurveData* d = values();
    auto pixel = [&](int k) {
        const QPointF p = map(d[k]);
        return clampPixel(p.x(), p.y());
    };
    // QRectF::united skips a rectangle of no size, as one point is: the corners are kept instead.
    double left = kPixelLimit, top = kPixelLimit, right = -kPixelLimit, bottom = -kPixelLimit;
    auto take = [&](const QPointF& q) {
        if (std::isnan(q.y())) return; // a break draws nothing
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    };
    const int from = std::max(0, i - 1), to = std::min(count() - 1, i + 1);
    for (int k = from; k <= to; ++k)
        take(pixel(k));
    // The points of a pixel column are drawn as its lowest and highest few and their circles as one
    // picture (Walk::add, drawCircles): moving one changes the drawing of the columns it leaves and
    // joins, over all the points next to it there. The walk goes one point past each column.
    constexpr int kLongest = 1 << 16;
    auto sameColumn = [](const QPointF& a, const QPointF& b) {
        return std::floor(a.x()) == std::floor(b.x()) || roundPixel(a.x()) == roundPixel(b.x());
    };
    const QPointF first = pixel(from), last = pixel(to);
    for (int k = from - 1, walked = 0; k >= 0; --k, ++walked) {
        if (walked > kLongest) return {};
        const QPointF p = pixel(k);
        take(p);
        if (!sameColumn(p, first)) break;
    }
    for (int k = to + 1, walked = 0; k < count(); ++k, ++walked) {
        if (walked > kLongest) return {};
        const QPointF p = pixel(k);
        take(p);
        if (!sameColumn(p, last)) break;
    }
    if (left > right) return {}; // breaks only around it
    // Half the line and its round caps, a circle, and the ribbon running back into the depth.
    const double reach = std::max(m_lineWidth / 2 + 2, 6.0);
    QRectF r(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
    r = r.united(r.translated(m_depth));
    return r.toAlignedRect();
}

void GraphSeries::paintPart(QCPPainter* painter) {
    // The walk passes over what lies off its area in a way that changes how a pixel column
    // partly off it is drawn: it keeps the whole height of the plot, and only the part's columns.
    const QRectF part = painter->clipBoundingRect();
    painter->setClipRect(clipRect().translated(0, -1), Qt::IntersectClip);
    applyDefaultAntialiasingHint(painter);
    m_partColumns = std::pair(part.left(), part.right());
    draw(painter);
    m_partColumns.reset();
}

QString GraphSeries::markText(double y) {
    if (isBreakY(y)) return breakText();
    const QLocale locale = russianLocale();
    const double size = std::abs(y);
    if (size != 0.0 && (size < kSmallestFixedMark || size >= kLargestFixedMark)) {
        // Three decimals would show 1,2e-08 as 0 and 1e15 as sixteen digits: such values keep
        // their size in an exponent, with up to four significant digits.
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::scientific, 3);
        QString text = QString::fromLatin1(buf, ec == std::errc() ? int(end - buf) : 0);
        const qsizetype e = text.indexOf(u'e');
        qsizetype last = e - 1;
        while (last > 0 && text.at(last) == u'0')
            --last;
        if (text.at(last) == u'.') --last;
        text.remove(last + 1, e - last - 1);
        text.replace(u'.', locale.decimalPoint());
        text.replace(u'-', locale.negativeSign());
        return text;
    }
    QString text = locale.toString(y, 'f', 3);
    const QChar point = locale.decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

void GraphSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || mDataContainer->isEmpty()) return;
    Walk walk(*this, painter);
    walk.gather();
    if (!m_depth.isNull()) drawRibbon(painter, walk.strokes);
    drawLines(painter, walk.strokes);
    if (m_pointerVisible) drawCircles(painter, walk.circles, walk.rasterCircles);
    if (m_marksVisible) drawMarks(painter, walk.marks);
}

void GraphSeries::drawLines(QCPPainter* painter, const std::vector<ColourStroke>& strokes) const {
    QPen pen;
    pen.setWidthF(m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setBrush(Qt::NoBrush);
    for (const ColourStroke& stroke : strokes) {
        if (stroke.points.size() < 2) continue;
        pen.setColor(QColor::fromRgba(stroke.color));
        painter->setPen(pen);
        painter->drawPolyline(stroke.points);
    }
}

void GraphSeries::drawRibbon(QCPPainter* painter, const std::vector<ColourStroke>& strokes) const {
    // Each segment becomes a band running back into the depth, lit a little lighter than its point.
    for (const ColourStroke& stroke : strokes) {
        const QColor c = QColor::fromRgba(stroke.color);
        const QPen pen(c.darker(130), 1);
        const QBrush rising(c.lighter(125)), falling(c.darker(115));
        painter->setPen(pen);
        for (qsizetype i = 1; i < stroke.points.size(); ++i) {
            const QPointF a = stroke.points[i - 1], b = stroke.points[i];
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
    if (m_partColumns) {
        // As a whole paint of the layer clips it (QCPLayer::draw), narrowed to the part's columns.
        area = area.intersected(QRectF(clipRect().translated(0, -1)));
        area.setLeft(std::max(area.left(), m_partColumns->first));
        area.setRight(std::min(area.right(), m_partColumns->second));
    } else if (painter->hasClipping()) {
        area = area.intersected(painter->clipBoundingRect());
    }
    return area.adjusted(-margin, -margin, margin, margin);
}

void GraphSeries::drawCircles(QCPPainter* painter, const std::vector<Circle>& circles, bool raster) const {
    // Circles one under another in a pixel column, as dense graphs put them, are drawn as one. A gap
    // of up to kGap rows between two circles is covered by them anyway, so the column goes on over it.
    auto columnEnd = [&circles](std::size_t i) {
        const Circle& c = circles[i];
        std::size_t j = i + 1;
        while (j < circles.size() && circles[j].color == c.color && circles[j].at.x() == c.at.x() &&
               circles[j].at.y() > circles[j - 1].at.y() &&
               circles[j].at.y() <= circles[j - 1].at.y() + 1 + kGap)
            ++j;
        return j;
    };
    if (raster && !plainRaster(painter)) {
        // In a vector picture a column of circles is one shape of the same outline.
        for (std::size_t i = 0; i < circles.size();) {
            const Circle& c = circles[i];
            const std::size_t j = columnEnd(i);
            const QColor fill = QColor::fromRgba(c.color);
            painter->setPen(QPen(fill.darker(160), 1));
            painter->setBrush(fill);
            const double length = circles[j - 1].at.y() - c.at.y();
            if (length == 0)
                painter->drawEllipse(c.at, 2.5, 2.5);
            else
                painter->drawRoundedRect(QRectF(c.at.x() - 2.5, c.at.y() - 2.5, 5, length + 5), 2.5, 2.5);
            i = j;
        }
        return;
    }
    if (raster) {
        // On a raster the column is a picture: a short column as it is kept, a long one in three
        // parts, as below its first rows and above its last ones every row of it is alike.
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        constexpr int side = 2 * kSpriteCentre;
        QRgb color = 0;
        const Stacks* stacks = nullptr;
        for (std::size_t i = 0; i < circles.size();) {
            const Circle& c = circles[i];
            const std::size_t j = columnEnd(i);
            if (!stacks || c.color != color) {
                color = c.color;
                stacks = &circleStacks(color);
            }
            const int x = int(c.at.x()) - kSpriteCentre, y = int(c.at.y()) - kSpriteCentre;
            const int length = int(circles[j - 1].at.y() - c.at.y()) + 1;
            if (length <= kStack) {
                painter->drawImage(QPoint(x, y), (*stacks)[std::size_t(length)]);
            } else {
                const QImage& stack = (*stacks)[kStack];
                painter->drawImage(QPoint(x, y), stack, QRect(0, 0, side, side - 1));
                painter->drawImage(QRect(x, y + side - 1, side, length - side + 1), stack,
                                   QRect(0, side - 1, side, 1));
                painter->drawImage(QPoint(x, y + length), stack, QRect(0, kStack, side, side - 1));
            }
            i = j;
        }
        painter->restore();
        return;
    }
    for (const Circle& c : circles) {
        const QColor fill = QColor::fromRgba(c.color);
        painter->setPen(QPen(fill.darker(160), 1));
        painter->setBrush(fill);
        painter->drawEllipse(c.at, 2.5, 2.5);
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

const GraphSeries::Stacks& GraphSeries::circleStacks(QRgb color) const {
    if (const auto it = m_stacks.constFind(color); it != m_stacks.constEnd()) return *it;
    if (m_stacks.size() > 256) m_stacks.clear();
    const QImage sprite = circleSprite(color);
    Stacks stacks;
    for (int length = 1; length <= kStack; ++length) {
        QImage& stack = stacks[std::size_t(length)];
        stack = QImage(sprite.width(), sprite.height() + length - 1, QImage::Format_ARGB32_Premultiplied);
        stack.fill(Qt::transparent);
        QPainter p(&stack);
        for (int k = 0; k < length; ++k)
            p.drawImage(0, k, sprite);
    }
    return *m_stacks.insert(color, stacks);
}

void GraphSeries::drawMarks(QCPPainter* painter, const std::vector<std::pair<QPointF, int>>& marks) const {
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    const QFontMetricsF fm(font);
    const double boxHeight = fm.height() + 2;
    const double narrowest = fm.horizontalAdvance(QStringLiteral("0")) + 6;
    const QRectF area = visibleArea(painter, 200);
    const QCPCurveData* d = values();
    QRectF previous;
    for (const auto& [px, i] : marks) {
        if (!area.contains(px)) continue;
        // A mark hidden under the one drawn just ahead of it would add nothing; most such marks
        // are known to be hidden with no text made for them.
        const QPointF centre = px - QPointF(0, 14 + boxHeight / 2);
        if (!previous.isNull() &&
            std::abs(centre.x() - previous.center().x()) < (previous.width() + narrowest) / 2 &&
            std::abs(centre.y() - previous.center().y()) < boxHeight)
            continue;
        const QString text = markText(d[i].value);
        QRectF box(0, 0, fm.horizontalAdvance(text) + 6, boxHeight);
        box.moveCenter(centre);
        if (box.intersects(previous)) continue;
        painter->setPen(QPen(m_markFrame, 1));
        painter->drawLine(px, QPointF(px.x(), box.bottom()));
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
