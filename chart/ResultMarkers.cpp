// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ResultMarkers.h"

namespace {
// More labels than this in view would cover the graph: only the markers are drawn then.
constexpr int kMaxLabels = 200;
// Half a diamond's width and height in pixels.
constexpr double kSize = 4.5;
} // namespace

ResultMarkers::ResultMarkers(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("values")) {}

void ResultMarkers::setMarkers(std::vector<Marker> markers) {
    m_markers = std::move(markers);
    // A queued replot waits for the event loop, so several calls in a row end in one repaint.
    parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

void ResultMarkers::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    applyAntialiasingHint(painter, true, QCP::aeItems);
}

QRect ResultMarkers::clipRect() const {
    return parentPlot()->axisRect()->rect();
}

void ResultMarkers::draw(QCPPainter* painter) {
    if (m_markers.empty()) return;
    QCPAxis* xAxis = parentPlot()->xAxis;
    QCPAxis* yAxis = parentPlot()->yAxis;
    const QRectF area = clipRect();
    std::vector<std::pair<QPointF, const QString*>> shown;
    for (const Marker& m : m_markers) {
        const QPointF at(xAxis->coordToPixel(m.x), yAxis->coordToPixel(m.y));
        // The margin keeps a diamond whose centre is just outside: at 4 pixels left of the plot,
        // its right corner still reaches half a pixel in. The label is kept as a pointer into
        // m_markers, which must not change while this method runs.
        if (area.adjusted(-kSize, -kSize, kSize, kSize).contains(at)) shown.push_back({at, &m.label});
    }
    const QColor ink(0x20, 0x20, 0x20);
    painter->setPen(QPen(ink, 1));
    painter->setBrush(QColor(0xff, 0xd7, 0x00));
    for (const auto& [at, label] : shown) {
        const QPointF diamond[4] = {at + QPointF(0, -kSize), at + QPointF(kSize, 0), at + QPointF(0, kSize),
                                    at + QPointF(-kSize, 0)};
        painter->drawPolygon(diamond, 4);
    }
    // Only markers in view count, so zooming in until 200 or fewer remain brings the labels back.
    if (int(shown.size()) > kMaxLabels) return;
    QFont font = parentPlot()->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    // A second pass, so that no diamond covers a label.
    for (const auto& [at, label] : shown)
        painter->drawText(at + QPointF(kSize + 2, -kSize - 2), *label);
}
