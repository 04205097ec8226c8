// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/SelectionRing.h"

#include "chart/GrafikChart.h"

#include <cmath>

SelectionRing::SelectionRing(GrafikChart* chart)
    : QCPLayerable(chart, QStringLiteral("values")), m_chart(chart) {}

std::optional<QPointF> SelectionRing::centre() const {
    const GraphDocument* document = m_chart->document();
    if (!document || !document->selectedPoint()) return std::nullopt;
    const int i = document->selectedPoint().index();
    const GraphSeries* series = m_chart->series(document->selectionSlot());
    // A break is drawn as nothing, so nothing marks it either.
    if (i < 0 || i >= series->count() || std::isnan(series->yValue(i))) return std::nullopt;
    return series->valueToPixel(series->xValue(i), series->yValue(i));
}

void SelectionRing::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(true);
}

QRect SelectionRing::clipRect() const {
    // As far as the series reach: in a three-dimensional look graph 2 stands back by the depth.
    const QRect plot = m_chart->axisRect()->rect();
    const QPoint depth = m_chart->depth().toPoint();
    return plot.united(plot.translated(depth)).adjusted(-1, -1, 1, 1);
}

QRect SelectionRing::extent() const {
    const std::optional<QPointF> at = centre();
    if (!at) return {};
    const double reach = kRadius + 3; // the rim's half width and a pixel of antialiasing
    return QRectF(*at - QPointF(reach, reach), *at + QPointF(reach, reach)).toAlignedRect();
}

void SelectionRing::draw(QCPPainter* painter) {
    m_drawn = extent();
    const std::optional<QPointF> at = centre();
    if (!at) return;
    painter->setBrush(Qt::NoBrush);
    // A light rim keeps the ring apart from a line or circles of a like colour.
    painter->setPen(QPen(Qt::white, 4));
    painter->drawEllipse(*at, kRadius, kRadius);
    painter->setPen(QPen(kColor, 2));
    painter->drawEllipse(*at, kRadius, kRadius);
}
