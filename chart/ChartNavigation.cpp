// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartNavigation.h"

#include "chart/GrafikChart.h"

#include <algorithm>
#include <cmath>

namespace {
// The oldest view is dropped when leave() takes the history past this.
constexpr std::size_t kHistory = 100;
// Counted from the latest wheel step, not the first, so a long steady roll stays one entry.
constexpr qint64 kWheelPauseMs = 700;
constexpr double kSmallestBand = 3; // pixels; a smaller rectangle is taken for a click
} // namespace

// The rectangle drawn while the zoom drag lasts, over the graphs.
class ZoomBand : public QCPLayerable, public PaintsPart {
public:
    void paintPart(QCPPainter* painter) override {
        painter->setClipRect(clipRect().translated(0, -1), Qt::IntersectClip);
        applyDefaultAntialiasingHint(painter);
        draw(painter);
    }
    // Hidden until a zoom drag moves; band() takes its visibility as the sign that a rectangle is
    // being drawn. move() and release() replot the layer it is put on here.
    explicit ZoomBand(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("values")) { setVisible(false); }
    QRectF rect;

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter* painter) override {
        painter->setPen(QPen(QColor(0x2B, 0x57, 0x9A), 1, Qt::DashLine));
        painter->setBrush(QColor(0x2B, 0x57, 0x9A, 40));
        painter->drawRect(rect);
    }
};

// The plot's proportions are known only after a layout, so the equal scale is restored after each
// one. Of the ways to change the view, those that take the axes away from the fit pass through
// leave(), and those that set a whole view through apply().
ChartNavigation::ChartNavigation(GrafikChart* chart)
    : QObject(chart), m_chart(chart), m_band(new ZoomBand(chart)) {
    connect(chart, &QCustomPlot::afterLayout, this, &ChartNavigation::keepEqualScale);
}

ChartNavigation::View ChartNavigation::view() const {
    return {m_chart->xAxis->range(), m_chart->yAxis->range(), m_fits, equalScale()};
}

// Takes the view as it was before the change, so callers must save it before they move the axes. A
// new step makes the views ahead unreachable, hence the cleared forward list.
void ChartNavigation::leave(const View& before) {
    m_back.push_back(before);
    if (m_back.size() > kHistory) m_back.erase(m_back.begin());
    m_forward.clear();
    m_fits = false;
    emit changed();
}

// Does not touch the history: callers record the old view first. It also ends a series of wheel
// steps, so the next one gets an entry of its own.
void ChartNavigation::apply(const View& v) {
    m_wheeling = false;
    m_fits = v.fitted;
    m_equal = v.fitted && v.equalScale;
    // A fitted view fits the graphs as they currently are, which may have changed since.
    if (m_fits) {
        m_chart->fitAxesToData();
        if (m_equal) equalize();
    } else {
        m_chart->xAxis->setRange(v.x);
        m_chart->yAxis->setRange(v.y);
    }
    m_chart->replot(QCustomPlot::rpQueuedReplot);
    emit changed();
}

void ChartNavigation::showAll() {
    // Everything: the values next to a pole too.
    for (GraphSlot slot : kListSlots)
        m_chart->setPolesLeftOut(slot, false);
    // Already showing everything at its own scales: the fit is repeated, for the poles may have
    // come in, but no history entry is added.
    if (m_fits && !m_equal) {
        apply(view());
        return;
    }
    m_back.push_back(view());
    m_forward.clear();
    // The empty ranges are not used, as a fitted view takes its ranges from the graphs.
    apply({{}, {}, true});
}

void ChartNavigation::showAllEqualScale() {
    for (GraphSlot slot : kListSlots)
        m_chart->setPolesLeftOut(slot, false);
    // Asking again while the scale is already equal adds no entry.
    if (!equalScale()) {
        m_back.push_back(view());
        if (m_back.size() > kHistory) m_back.erase(m_back.begin());
        m_forward.clear();
    }
    apply({{}, {}, true, true});
}

// Does not look at fitsData() itself, and drops the equal scale, so keepEqualScale() does nothing
// afterwards.
void ChartNavigation::refit() {
    m_equal = false;
    m_chart->fitAxesToData();
}

// Only widens, so nothing fitted is cut off. In a plot of 800 by 400 with both ranges 10 long, x
// has 80 pixels a unit and y 40; x is widened to 20, and both have 40. An empty plot or range is
// left alone, as it would divide by zero.
void ChartNavigation::equalize() {
    const QRect plot = m_chart->axisRect()->rect();
    QCPAxis* xAxis = m_chart->xAxis;
    QCPAxis* yAxis = m_chart->yAxis;
    const QCPRange x = xAxis->range(), y = yAxis->range();
    if (plot.width() <= 0 || plot.height() <= 0 || x.size() <= 0 || y.size() <= 0) return;
    const double perX = plot.width() / x.size(), perY = plot.height() / y.size();
    if (perX > perY) {
        const double half = plot.width() / perY / 2;
        xAxis->setRange(x.center() - half, x.center() + half);
    } else if (perY > perX) {
        const double half = plot.height() / perX / 2;
        yAxis->setRange(y.center() - half, y.center() + half);
    }
}

void ChartNavigation::keepEqualScale() {
    if (!equalScale()) return;
    // Wider tick labels of a widened range take room from the plot, so a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const QRect before = m_chart->axisRect()->rect();
        // Each round starts from the fitted ranges: since equalize() only widens, starting from
        // its last result would keep needless width.
        m_chart->fitAxesToData();
        equalize();
        QCPLayout* layout = m_chart->plotLayout();
        // The layout is updated directly, in the order of QCustomPlot's own phases, because a
        // layout by the plot would emit afterLayout and come back here.
        layout->update(QCPLayoutElement::upPreparation);
        layout->update(QCPLayoutElement::upMargins);
        layout->update(QCPLayoutElement::upLayout);
        if (m_chart->axisRect()->rect() == before) break;
    }
}

void ChartNavigation::back() {
    if (m_back.empty()) return;
    // The view being left must be saved before apply() replaces it. With A, B behind and C shown,
    // B is shown, A stays behind and C is ahead.
    m_forward.push_back(view());
    const View v = m_back.back();
    m_back.pop_back();
    apply(v);
}

void ChartNavigation::forward() {
    if (m_forward.empty()) return;
    m_back.push_back(view());
    const View v = m_forward.back();
    m_forward.pop_back();
    apply(v);
}

void ChartNavigation::zoomTo(const QPointF& from, const QPointF& to) {
    const QRectF plot = m_chart->axisRect()->rect();
    // A drag that ends outside the plot zooms up to its edge.
    const double left = std::clamp(std::min(from.x(), to.x()), plot.left(), plot.right());
    const double right = std::clamp(std::max(from.x(), to.x()), plot.left(), plot.right());
    const double top = std::clamp(std::min(from.y(), to.y()), plot.top(), plot.bottom());
    const double bottom = std::clamp(std::max(from.y(), to.y()), plot.top(), plot.bottom());
    if (right - left < kSmallestBand || bottom - top < kSmallestBand) return;
    const View before = view();
    // Pixel y grows downwards, so the bottom edge gives the lower value.
    const QCPRange x(m_chart->xAxis->pixelToCoord(left), m_chart->xAxis->pixelToCoord(right));
    const QCPRange y(m_chart->yAxis->pixelToCoord(bottom), m_chart->yAxis->pixelToCoord(top));
    // Deeper than a double can tell apart the axes would not move: nothing to record then.
    if (!QCPRange::validRange(x) || !QCPRange::validRange(y)) return;
    m_wheeling = false;
    leave(before);
    apply({x.bounded(-QCPRange::maxRange, QCPRange::maxRange),
           y.bounded(-QCPRange::maxRange, QCPRange::maxRange), false});
}

// Shifts both ranges without resizing them: x = 7 in a range 0–10 moves it by 2, to 2–12. An
// invalid result changes neither the axes nor the history.
void ChartNavigation::centreOn(double x, double y) {
    const View before = view();
    QCPRange xs = before.x, ys = before.y;
    xs += x - xs.center();
    if (std::isfinite(y)) ys += y - ys.center();
    if (!QCPRange::validRange(xs) || !QCPRange::validRange(ys)) return;
    leave(before);
    apply({xs, ys, false});
}

void ChartNavigation::setMagnifier(bool on) {
    m_magnifier = on;
    if (on)
        m_chart->setCursor(Qt::CrossCursor);
    else
        m_chart->unsetCursor();
}

QRectF ChartNavigation::band() const {
    return m_band->visible() ? m_band->rect : QRectF();
}

bool ChartNavigation::inPlot(const QPointF& pixel) const {
    const QRectF plot = m_chart->axisRect()->rect();
    // In a three-dimensional look graph 2 stands back by the depth.
    return plot.united(plot.translated(m_chart->depth())).contains(pixel);
}

// Keeps the button, which alone can end the drag, and the starting view. Nothing enters the
// history yet, so a click without movement leaves no trace there.
void ChartNavigation::startDrag(Drag kind, QMouseEvent* event) {
    m_drag = kind;
    m_button = event->button();
    m_start = event->position();
    m_startView = view();
    m_left = false;
    event->accept();
}

// Ctrl is tested before the magnifier and Shift, so a left drag with Ctrl pans in either case. A
// press during a drag, or one outside the plot, is not taken.
bool ChartNavigation::press(QMouseEvent* event) {
    if (m_drag != Drag::None || !inPlot(event->position())) return false;
    const bool left = event->button() == Qt::LeftButton;
    if (event->button() == Qt::MiddleButton || (left && event->modifiers() & Qt::ControlModifier)) {
        startDrag(Drag::Pan, event);
        return true;
    }
    if (left && (m_magnifier || event->modifiers() & Qt::ShiftModifier)) {
        startDrag(Drag::Zoom, event);
        return true;
    }
    return false;
}

bool ChartNavigation::pressOnNothing(QMouseEvent* event) {
    if (m_drag != Drag::None || event->button() != Qt::LeftButton || !inPlot(event->position())) return false;
    startDrag(Drag::Pan, event);
    return true;
}

bool ChartNavigation::move(QMouseEvent* event) {
    if (m_drag == Drag::Zoom) {
        // Normalized, so the drag may go in any direction; zoomTo() later cuts it to the plot.
        m_band->rect = QRectF(m_start, event->position()).normalized();
        m_band->setVisible(true);
        m_chart->layer(QStringLiteral("values"))->replot();
        return true;
    }
    if (m_drag != Drag::Pan) return false;
    // The coordinates under the pointer at the press stay under it.
    QCPAxis* x = m_chart->xAxis;
    QCPAxis* y = m_chart->yAxis;
    // The offset is added to the starting view, not to the current one, so rounding does not build
    // up over many moves. On a linear axis showing 0–10 over 500 pixels, a drag 50 to the right
    // gives -1 and the range -1–9.
    const double dx = x->pixelToCoord(m_start.x()) - x->pixelToCoord(event->position().x());
    const double dy = y->pixelToCoord(m_start.y()) - y->pixelToCoord(event->position().y());
    const QCPRange nx(m_startView.x.lower + dx, m_startView.x.upper + dx);
    const QCPRange ny(m_startView.y.lower + dy, m_startView.y.upper + dy);
    if (nx == x->range() && ny == y->range()) return true;
    // Only the first real movement records the starting view, so a whole pan is one step back.
    if (!m_left) {
        m_left = true;
        m_wheeling = false;
        leave(m_startView);
    }
    x->setRange(nx);
    y->setRange(ny);
    m_chart->replot(QCustomPlot::rpQueuedReplot);
    return true;
}

bool ChartNavigation::release(QMouseEvent* event) {
    if (m_drag == Drag::None || event->button() != m_button) return false;
    // The drag is over before zoomTo() emits changed(), so whoever listens can start from a
    // settled state.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Zoom) {
        m_band->setVisible(false);
        m_chart->layer(QStringLiteral("values"))->replot();
        zoomTo(m_start, event->position());
    }
    event->accept();
    return true;
}

// The axes have already moved, so the old view must come from the caller. A step that changed
// nothing, as at a zoom limit, is not recorded.
void ChartNavigation::wheeled(const View& before) {
    const View now = view();
    if (now.x == before.x && now.y == before.y) return;
    // Steps at 0, 500 and 1000 ms share one entry; one at 1800 ms, 800 after the last, begins
    // another.
    if (m_wheeling && m_lastWheel.isValid() && m_lastWheel.elapsed() < kWheelPauseMs) {
        m_fits = false;
    } else {
        leave(before);
    }
    m_wheeling = true;
    m_lastWheel.start();
}
