// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/GrafikChart.h"

#include "chart/AnalysisPlot.h"
#include "chart/ChartLegend.h"
#include "chart/SelectionRing.h"
#include "chart/TextFit.h"
#include "model/CurveBreak.h"
#include "model/RussianLocale.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

GrafikChart::GrafikChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("Chart1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // every movement of the pointer is reported, as a drag needs
    // The axes label their ticks by the widget's locale.
    setLocale(russianLocale());
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    QRadialGradient panel(QPointF(-0.2, 0.5), 1.6);
    panel.setCoordinateMode(QGradient::ObjectMode);
    panel.setColorAt(0.0, Qt::white);
    panel.setColorAt(0.5, Qt::white);
    panel.setColorAt(1.0, QColor(0xC0, 0xC0, 0xC0));
    setBackground(QBrush(panel));
    // The chart paints every pixel of itself, so nothing under it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    plotLayout()->insertRow(0);
    QFont titleFont(QStringLiteral("DejaVu Sans"));
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_title = new QCPTextElement(this, QString(), titleFont);
    m_title->setMargins(QMargins(12, 14, 13, 4));
    m_title->setTextColor(Qt::black);
    plotLayout()->addElement(0, 0, m_title);

    plotLayout()->addElement(plotLayout()->rowCount(), 0, m_foot = new QCPTextElement(this));
    QFont footFont(QStringLiteral("DejaVu Sans"));
    footFont.setPixelSize(14);
    footFont.setBold(true);
    footFont.setItalic(true);
    m_foot->setMargins(QMargins(12, 9, 12, 9));
    m_foot->setFont(footFont);
    m_foot->setTextColor(QColor(0x45, 0x10, 0xC5));
    m_foot->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);

    // Graph 2 stands first in the chart's list of series, graph 1 second.
    m_series2 = new GraphSeries(xAxis, yAxis);
    m_series2->setObjectName(QStringLiteral("График2"));
    m_series2->setName(QString());
    m_series1 = new GraphSeries(xAxis, yAxis);
    m_series1->setObjectName(QStringLiteral("График1"));
    m_series1->setName(QStringLiteral("График1"));
    // Graph 1 is drawn over graph 2, which in a three-dimensional look stands behind it. Each
    // series and the list of values have a picture of their own, so a drag repaints only those;
    // everything else, the axes too, shares the picture under them.
    addLayer(QStringLiteral("graph2"), layer(QStringLiteral("overlay")), limAbove);
    addLayer(QStringLiteral("front"), layer(QStringLiteral("graph2")), limAbove);
    // The analysis curves and the legend stand over the graphs, under the list of values.
    addLayer(QStringLiteral("analysis"), layer(QStringLiteral("front")), limAbove);
    addLayer(QStringLiteral("values"), layer(QStringLiteral("analysis")), limAbove);
    for (const char* name : {"graph2", "front", "analysis", "values"})
        layer(QLatin1String(name))->setMode(QCPLayer::lmBuffered);
    // QCustomPlot's overlay holds nothing of ours (the zoom rectangle goes with the values); without
    // a picture of its own it costs no blending on every paint.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    m_series2->setLayer(QStringLiteral("graph2"));
    m_series1->setLayer(QStringLiteral("front"));

    QFont axisFont(QStringLiteral("DejaVu Sans"));
    axisFont.setPixelSize(14);
    axisFont.setBold(true);
    axisFont.setItalic(true);
    axisFont.setUnderline(true);
    xAxis->setLabelFont(axisFont);
    axisFont.setPixelSize(15);
    axisFont.setItalic(false);
    yAxis->setLabelFont(axisFont);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->grid()->setPen(QPen(QColor(0, 0, 0, 150), 1.5, Qt::DotLine));
        axis->grid()->setZeroLinePen(axis->grid()->pen());
    }
    axisRect()->setBackground(Qt::NoBrush);
    axisRect()->setMinimumMargins(QMargins(0, 0, 0, 29));
    m_series2->setMarkFrameColor(QColor(0x08, 0x08, 0x09));

    new ChartWalls(this);
    m_ring = new SelectionRing(this);
    m_navigation = new ChartNavigation(this);
    m_values = new ValuesLegend(this);
    m_values->setLayer(QStringLiteral("values"));
    plotLayout()->addElement(1, 1, m_values);
    plotLayout()->setColumnStretchFactor(1, 0.01);
    xAxis->setRange(0, 10);
    yAxis->setRange(0, 10);

    // The legend lists entries of its own, not the plottables QCustomPlot would add.
    setAutoAddPlottableToLegend(false);
    legend->clearItems();
    legend->setLayer(QStringLiteral("analysis"));
    legend->setVisible(false);
    QFont legendFont(QStringLiteral("DejaVu Sans"));
    legendFont.setPixelSize(13);
    legend->setFont(legendFont);
    legend->setBrush(QColor(255, 255, 255, 230));
    legend->setIconSize(32, 14);
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    setTitleLines({QStringLiteral("График....")});
    setFootLines({QStringLiteral("Пояснения под графиком....")});
    setBottomAxisTitle(QStringLiteral("Ось X"));
    setLeftAxisTitle(QStringLiteral("Ось Y"));

    for (GraphSeries* s : {m_series1, m_series2})
        connect(s, &GraphSeries::changed, this, [this] { replot(rpQueuedReplot); });
}

void GrafikChart::follow(const GraphDocument* document) {
    m_document = document;
    connect(document, &GraphDocument::changed, this, &GrafikChart::documentChanged);
}

void GrafikChart::redraw(GraphSlot slot) {
    series(slot)->setPoints(m_document->list(slot));
    refresh();
}

void GrafikChart::documentChanged(GraphSlot slot, GraphDocument::Changes what, int index) {
    GraphSeries* s = series(slot);
    const PointList& list = m_document->list(slot);
    if (what & GraphDocument::Points) redraw(slot);
    if (what & GraphDocument::PointMoved) {
        // A drag step repaints only where the point and its segments stood and where they stand after it.
        const QRect before = s->valueExtent(index);
        s->setValue(index, list.x(index), list.y(index));
        const QRect after = s->valueExtent(index);
        if (before.isNull() || after.isNull()) {
            refreshValues(s);
        } else {
            replotLayerPart(s->layer(), before.united(after));
            replotSelection();
        }
    }
    if (what & GraphDocument::Look) {
        const GraphLook& look = m_document->look(slot);
        s->setLineWidth(look.lineWidth);
        s->setPointerVisible(look.circles);
        s->setMarksVisible(look.marks);
        if (look.color) s->setSeriesColor(QColor::fromRgba(static_cast<QRgb>(*look.color)));
    }
    if (what & GraphDocument::Analysis) showAnalysisCurves();
    if (what & (GraphDocument::Points | GraphDocument::Look | GraphDocument::Analysis) && legendShown()) {
        fillLegend();
        replot(rpQueuedReplot);
    }
    if (what & GraphDocument::Selection) replotSelection();
    if (what & GraphDocument::ViewOrPicture) {
        if (m_document->view3D() != m_view3D) setView3D(m_document->view3D());
        if (m_document->picture().cacheKey() != m_picture.cacheKey())
            setBackWallPicture(m_document->picture());
    }
}

void GrafikChart::showAnalysisCurves() {
    for (AnalysisPlot* p : std::exchange(m_analysisPlots, {}))
        removePlottable(p);
    for (const AnalysisCurve& c : m_document->analysisCurves()) {
        const AnalysisShape& shape = c.shape;
        if (!c.failure.isEmpty() || shape.x.empty() || shape.x.size() != shape.y.size()) continue;
        auto* p = new AnalysisPlot(xAxis, yAxis, c);
        p->setLayer(QStringLiteral("analysis"));
        // In a three-dimensional look a curve stands with its graph.
        if (listIndex(c.source) == listIndex(GraphSlot::Graph2)) p->setPixelShift(m_series2->pixelShift());
        m_analysisPlots.append(p);
    }
    replot(rpQueuedReplot);
}

quint64 GrafikChart::analysisCurveAt(const QPointF& pixel) const {
    constexpr double kReach = 5.0;
    for (auto it = m_analysisPlots.rbegin(); it != m_analysisPlots.rend(); ++it)
        if ((*it)->distanceTo(pixel) <= kReach) return (*it)->curveId();
    return 0;
}

bool GrafikChart::legendShown() const {
    return m_legendShown;
}

void GrafikChart::setLegendShown(bool on) {
    m_legendShown = on;
    fillLegend();
    replot(rpQueuedReplot);
}

void GrafikChart::setLegendNames(const std::array<QString, kGraphLists>& names) {
    if (m_legendNames == names) return;
    m_legendNames = names;
    if (!legendShown()) return;
    fillLegend();
    replot(rpQueuedReplot);
}

QList<LegendEntry*> GrafikChart::legendEntries() const {
    QList<LegendEntry*> entries;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (auto* e = qobject_cast<LegendEntry*>(legend->item(i))) entries.append(e);
    return entries;
}

void GrafikChart::fillLegend() {
    legend->clearItems();
    for (GraphSlot slot : kListSlots) {
        const GraphSeries* s = series(slot);
        if (s->count() == 0) continue;
        // A graph without a colour of its own shows its points' colours; the first stands for it.
        const QColor colour =
            s->seriesColor().isValid() ? s->seriesColor() : QColor::fromRgba(s->valueColor(0));
        legend->addItem(new LegendEntry(legend, m_legendNames[std::size_t(listIndex(slot))],
                                        QPen(colour, std::max(1.5, s->lineWidth())), QBrush(), 0));
    }
    for (const AnalysisPlot* p : m_analysisPlots)
        legend->addItem(new LegendEntry(legend, p->name(), p->linePen(), p->bandBrush(), p->curveId()));
    // An empty box says nothing.
    legend->setVisible(m_legendShown && legend->itemCount() > 0);
}

quint64 GrafikChart::curveMenuAt(const QPointF& pixel) const {
    if (legendShown())
        for (const LegendEntry* e : legendEntries())
            if (e->outerRect().contains(pixel.toPoint())) return e->curveId();
    return 0;
}

void GrafikChart::setTitleLines(const QStringList& lines) {
    m_titleLines = lines;
    fitCaptions();
    replot(rpQueuedReplot);
}

void GrafikChart::setFootLines(const QStringList& lines) {
    m_footLines = lines;
    fitCaptions();
    replot(rpQueuedReplot);
}

void GrafikChart::fitCaptions() {
    // A caption wider than the chart would widen the layout and lose both its ends: it wraps,
    // and what still does not fit is elided, the whole text shown as a tooltip.
    // Both share the plot's column; the list of values stands beside them.
    const int room = std::max(60, width() - 190);
    m_title->setText(fitText(m_titleLines.join(u'\n'), m_title->font(), room, 3));
    m_foot->setText(fitText(m_footLines.join(u'\n'), m_foot->font(), room, 4));
    // Axis captions stay within the plot's sides, clear of the list of values beside it.
    const int plot = std::max(60, width() - 230);
    xAxis->setLabel(fitText(m_bottomTitle, xAxis->labelFont(), plot, 2));
    yAxis->setLabel(fitText(m_leftTitle, yAxis->labelFont(), std::max(60, height() - 160), 2));
}

void GrafikChart::resizeEvent(QResizeEvent* event) {
    fitCaptions();
    QCustomPlot::resizeEvent(event);
}

bool GrafikChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (auto [element, lines] : {std::pair{m_title, &m_titleLines}, std::pair{m_foot, &m_footLines}}) {
            if (!element->outerRect().contains(help->pos())) continue;
            const QString whole = lines->join(u'\n');
            if (element->text() != whole) {
                QToolTip::showText(help->globalPos(), whole, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QCustomPlot::event(event);
}

void GrafikChart::setBottomAxisTitle(const QString& text) {
    m_bottomTitle = text;
    fitCaptions();
    replot(rpQueuedReplot);
}

void GrafikChart::setLeftAxisTitle(const QString& text) {
    m_leftTitle = text;
    fitCaptions();
    replot(rpQueuedReplot);
}

void GrafikChart::setView3D(bool on) {
    m_view3D = on;
    const QPointF half = kDepth / 2;
    // Graph 2 stands behind graph 1; the grid moves onto the back wall.
    m_series1->setPixelShift(QPointF());
    m_series2->setPixelShift(on ? half : QPointF());
    m_series1->setRibbonDepth(on ? half : QPointF());
    m_series2->setRibbonDepth(on ? half : QPointF());
    xAxis->grid()->setVisible(!on);
    yAxis->grid()->setVisible(!on);
    axisRect()->setMinimumMargins(on ? QMargins(0, int(-kDepth.y()) + 4, int(kDepth.x()) + 4, 29)
                                     : QMargins(0, 0, 0, 29));
    if (m_document && !m_analysisPlots.isEmpty()) showAnalysisCurves();
    replot(rpQueuedReplot);
}

void GrafikChart::setBackWallPicture(const QImage& picture) {
    m_picture = picture;
    replot(rpQueuedReplot);
}

void GrafikChart::paintEvent(QPaintEvent*) {
    // As QCustomPlot paints itself, except that the panel's gradient is kept as a picture: filling
    // it anew costs more than everything else a drag step repaints.
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    const qreal ratio = devicePixelRatioF();
    if (m_panel.size() != viewport().size() * ratio) {
        m_panel = QPixmap(viewport().size() * ratio);
        m_panel.setDevicePixelRatio(ratio);
        QPainter p(&m_panel);
        p.fillRect(QRect(QPoint(), viewport().size()), mBackgroundBrush);
    }
    painter.drawPixmap(viewport().topLeft(), m_panel);
    drawBackground(&painter);
    // Each picture covers the whole chart; blending one that holds nothing (graph 2's, when it has
    // no points) costs as much as one that holds a graph.
    const QVarLengthArray<bool, 8> blank = blankPaintBuffers();
    for (qsizetype i = 0; i < mPaintBuffers.size(); ++i)
        if (!blank.value(i)) mPaintBuffers[i]->draw(&painter);
    painter.setPen(QPen(QColor(0xBC, 0x38, 0x38), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

QVarLengthArray<int, 16> GrafikChart::layerBuffers() const {
    // QCustomPlot hands the pictures out in the order of the layers: a buffered layer has one of
    // its own, a logical layer draws into the one ahead of it, or starts the next after a buffered one.
    QVarLengthArray<int, 16> buffers;
    int index = 0;
    for (int i = 0; i < layerCount(); ++i) {
        if (layer(i)->mode() == QCPLayer::lmBuffered ||
            (i > 0 && layer(i - 1)->mode() == QCPLayer::lmBuffered))
            ++index;
        buffers.append(index);
    }
    if (index != mPaintBuffers.size() - 1) buffers.clear();
    return buffers;
}

QVarLengthArray<bool, 8> GrafikChart::blankPaintBuffers() const {
    QVarLengthArray<bool, 8> blank(mPaintBuffers.size(), false);
    const QVarLengthArray<int, 16> buffers = layerBuffers();
    if (buffers.isEmpty()) return blank; // every picture is drawn
    std::fill(blank.begin(), blank.end(), true);
    for (int i = 0; i < layerCount(); ++i) {
        const QCPLayer* l = layer(i);
        const QList<QCPLayerable*> children = l->children();
        const bool nothing =
            !l->visible() || std::all_of(children.begin(), children.end(), [](QCPLayerable* c) {
                const auto* series = qobject_cast<const GraphSeries*>(c);
                return !c->realVisibility() || (series && series->count() == 0);
            });
        if (!nothing) blank[buffers[i]] = false;
    }
    return blank;
}

namespace {
// The Y values of a list with breaks between its 1st and 99th percentile, widened by a tenth and
// kept within [lowest, highest]: what is left when the runs off to a pole are left out. Nothing
// for a list without breaks, which has no pole.
std::optional<std::pair<double, double>> valuesAwayFromPoles(const PointList& list, double lowest,
                                                             double highest) {
    const int n = list.count();
    if (!std::any_of(list.coordinates().begin(), list.coordinates().end(),
                     [](const StoredPoint& p) { return isBreak(p); }))
        return std::nullopt;
    // Every value of a long list would cost its copy on every fit; an even sample gives the same
    // percentiles.
    constexpr int kSample = 1 << 20;
    const int stride = std::max(1, n / kSample);
    std::vector<double> ys;
    ys.reserve(std::size_t(n / stride + 1));
    for (int i = 0; i < n; i += stride)
        if (std::isfinite(list.y(i))) ys.push_back(list.y(i));
    if (ys.size() < 2) return std::nullopt;
    const auto percentile = [&ys](double q) {
        const auto at = ys.begin() + std::ptrdiff_t(q * double(ys.size() - 1));
        std::nth_element(ys.begin(), at, ys.end());
        return *at;
    };
    const double lo = percentile(0.01), hi = percentile(0.99);
    const double widen = (hi - lo) * 0.1;
    return std::pair{std::max(lo - widen, lowest), std::min(hi + widen, highest)};
}
} // namespace

void GrafikChart::setPolesLeftOut(GraphSlot slot, bool on) {
    m_polesLeftOut[std::size_t(listIndex(slot))] = on;
}

void GrafikChart::fitAxesToData() {
    GraphSeries::Bounds b;
    for (GraphSlot slot : kListSlots) {
        GraphSeries::Bounds own = series(slot)->bounds();
        if (polesLeftOut(slot) && m_document && own.minY < own.maxY)
            if (const auto away = valuesAwayFromPoles(m_document->list(slot), own.minY, own.maxY))
                std::tie(own.minY, own.maxY) = *away;
        b.merge(own);
    }
    const double minX = b.minX, maxX = b.maxX, minY = b.minY, maxY = b.maxY;
    if (!std::isfinite(minX)) return; // nothing drawn: keep the axes as they are
    auto fit = [](QCPAxis* axis, double lo, double hi) {
        double pad = (hi - lo) * 0.05;
        if (pad == 0) pad = std::max(1.0, std::abs(lo) * 0.1);
        axis->setRange(lo - pad, hi + pad);
    };
    fit(xAxis, minX, maxX);
    fit(yAxis, minY, maxY);
}

void GrafikChart::refresh() {
    if (m_navigation->fitsData()) m_navigation->refit();
    replot(rpQueuedReplot);
}

void GrafikChart::refreshValues(GraphSeries* series) {
    replotLayers({series->layer(), layer(QStringLiteral("values"))});
}

void GrafikChart::replotLayers(std::initializer_list<QCPLayer*> layers) {
    for (QCPLayer* l : layers) {
        const auto it = std::find_if(m_changedLayers.begin(), m_changedLayers.end(),
                                     [l](const LayerChange& c) { return c.layer == l; });
        if (it == m_changedLayers.end())
            m_changedLayers.append({l, QRect(), true});
        else
            it->whole = true;
    }
    queueLayerReplot();
}

void GrafikChart::replotLayerPart(QCPLayer* l, const QRect& part) {
    const auto it = std::find_if(m_changedLayers.begin(), m_changedLayers.end(),
                                 [l](const LayerChange& c) { return c.layer == l; });
    if (it == m_changedLayers.end())
        m_changedLayers.append({l, part, false});
    else
        it->part = it->part.united(part);
    queueLayerReplot();
}

void GrafikChart::replotSelection() {
    m_selectionChanged = true;
    queueLayerReplot();
}

void GrafikChart::queueLayerReplot() {
    if (m_layerReplotQueued) return;
    m_layerReplotQueued = true;
    QMetaObject::invokeMethod(this, &GrafikChart::replotChangedLayers, Qt::QueuedConnection);
}

bool GrafikChart::repaintPart(QCPLayer* l, const QRect& part) {
    const QVarLengthArray<int, 16> buffers = layerBuffers();
    if (l->mode() != QCPLayer::lmBuffered || buffers.isEmpty()) return false;
    const QList<QCPLayerable*> children = l->children();
    QVarLengthArray<PaintsPart*, 8> painted;
    for (QCPLayerable* c : children) {
        auto* p = dynamic_cast<PaintsPart*>(c);
        if (!p) return false;
        if (c->realVisibility()) painted.append(p);
    }
    QCPAbstractPaintBuffer* buffer = mPaintBuffers.value(buffers[l->index()]).data();
    if (!buffer) return false;
    const std::unique_ptr<QCPPainter> painter(buffer->startPainting());
    if (!painter || !painter->isActive()) return false;
    painter->setClipRect(part);
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->fillRect(part, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (PaintsPart* p : painted) {
        painter->save();
        p->paintPart(painter.get());
        painter->restore();
    }
    painter->end();
    buffer->donePainting();
    return true;
}

void GrafikChart::replotChangedLayers() {
    m_layerReplotQueued = false;
    const QList<LayerChange> changes = std::exchange(m_changedLayers, {});
    const bool selection = std::exchange(m_selectionChanged, false);
    if (mReplotQueued) return; // a whole replot is on its way and paints these too
    if (hasInvalidatedPaintBuffers()) return replot();
    // Each layer repaints what changed in its own picture; the screen takes only those parts.
    QRegion screen;
    bool whole = false;
    auto repaint = [&](QCPLayer* l, const QRect& part) {
        if (part.isEmpty()) return;
        if (repaintPart(l, part)) {
            screen += part;
        } else {
            l->replot();
            whole = true;
        }
    };
    for (const LayerChange& c : changes) {
        if (c.whole) {
            c.layer->replot();
            whole = true;
        } else {
            repaint(c.layer, c.part);
        }
    }
    if (selection) {
        QRect part = m_ring->drawnExtent().united(m_ring->extent());
        if (m_values->showsOtherValues()) part = part.united(m_values->outerRect());
        repaint(layer(QStringLiteral("values")), part);
    }
    if (!whole && !screen.isEmpty()) update(screen);
}

void GrafikChart::mousePressEvent(QMouseEvent* event) {
    if (m_navigation->press(event)) return;
    const bool right = event->button() == Qt::RightButton;
    // The legend stands over the graphs: a right press on a curve's entry is the curve's.
    if (right && legend->visible() && legend->outerRect().contains(event->position().toPoint())) {
        event->accept();
        if (const quint64 id = curveMenuAt(event->position()))
            emit analysisCurveMenuRequested(id, event->globalPosition().toPoint());
        return;
    }
    // Graph 1 is drawn over graph 2, so it is the one under the pointer where both are.
    for (GraphSeries* s : {m_series1, m_series2}) {
        const int index = s->indexAt(event->position());
        if (index >= 0) {
            event->accept();
            emit seriesPressed(s, index, event->position());
            return;
        }
    }
    if (right)
        if (const quint64 id = analysisCurveAt(event->position())) {
            event->accept();
            emit analysisCurveMenuRequested(id, event->globalPosition().toPoint());
            return;
        }
    if (m_navigation->pressOnNothing(event)) return;
    QCustomPlot::mousePressEvent(event);
}

void GrafikChart::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(event->position());
    if (m_navigation->move(event)) return;
    QCustomPlot::mouseMoveEvent(event);
}

void GrafikChart::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased();
    if (m_navigation->release(event)) return;
    QCustomPlot::mouseReleaseEvent(event);
}

void GrafikChart::wheelEvent(QWheelEvent* event) {
    // QCustomPlot zooms about the pointer; the navigation records it.
    const ChartNavigation::View before = m_navigation->view();
    QCustomPlot::wheelEvent(event);
    m_navigation->wheeled(before);
}

void GrafikChart::leaveEvent(QEvent* event) {
    QCustomPlot::leaveEvent(event);
    emit pointerLeft();
}
