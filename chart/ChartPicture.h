// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QSize>

class GrafikChart;
class QPaintDevice;

// Paints the chart as the screen shows it into any paint device, scaled to fill target. It goes
// through QCustomPlot's own drawing, not through the pictures the screen is painted from, so in an
// SVG or PDF the lines and the text stay shapes. Throws GrafikiError when the device cannot be
// painted on.
void paintChart(GrafikChart& chart, QPaintDevice& device, const QRectF& target);
// The same, laid out at size (in the chart's pixels) for the picture: a page of another shape
// than the screen's chart is filled by a chart of the page's shape.
void paintChartAtSize(GrafikChart& chart, QPaintDevice& device, const QRectF& target, const QSize& size);

// Whether the painter's output keeps every shape it is given (SVG, PDF, a printer, the print
// preview's recording) rather than pixels: there a dense graph is reduced to what the chart's
// pixels show, as on the screen, or a million points would make a file no viewer opens.
inline bool keepsShapes(const QPainter* painter) {
    const QPaintEngine* engine = painter->paintEngine();
    if (!engine) return false;
    const QPaintEngine::Type type = engine->type();
    return type == QPaintEngine::SVG || type == QPaintEngine::Pdf || type == QPaintEngine::Picture;
}
