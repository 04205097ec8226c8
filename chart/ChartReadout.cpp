// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartReadout.h"

#include "chart/GrafikChart.h"
#include "model/RussianLocale.h"

#include <QLocale>

#include <cmath>

namespace {
// As many decimals as one pixel of the axis tells apart.
QString coordinate(const QCPAxis* axis, double value) {
    const int pixels =
        axis->orientation() == Qt::Horizontal ? axis->axisRect()->width() : axis->axisRect()->height();
    const double step = axis->range().size() / std::max(1, pixels);
    // A step of exactly 0.01 must give two decimals, whatever its last bit.
    const int decimals = step > 0 ? std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 15) : 2;
    return russianLocale().toString(value, 'f', decimals);
}

// A point's own value, as entered: with the digits a number box keeps.
QString pointValue(double value) {
    return russianLocale().toString(value, 'g', 15);
}
} // namespace

QString chartReadout(const GrafikChart& chart, const QPointF& pixel) {
    const QRectF plot = chart.axisRect()->rect();
    if (!plot.united(plot.translated(chart.depth())).contains(pixel)) return {};
    QString text = QStringLiteral("X = %1; Y = %2")
                       .arg(coordinate(chart.xAxis, chart.xAxis->pixelToCoord(pixel.x())),
                            coordinate(chart.yAxis, chart.yAxis->pixelToCoord(pixel.y())));
    // Graph 1 is drawn over graph 2: where both are as near, it is graph 1's point.
    const GraphSeries* found = nullptr;
    int index = -1;
    double nearest = 0;
    for (const GraphSeries* s : {chart.series1(), chart.series2()}) {
        const int i = s->nearestIndex(pixel, kReadoutReach);
        if (i < 0) continue;
        const QPointF d = s->valueToPixel(s->xValue(i), s->yValue(i)) - pixel;
        const double distance = std::hypot(d.x(), d.y());
        if (!found || distance < nearest) {
            found = s;
            index = i;
            nearest = distance;
        }
    }
    if (found)
        text += QStringLiteral("   График %1, точка %2: X = %3; Y = %4")
                    .arg(found == chart.series1() ? 1 : 2)
                    .arg(index + 1)
                    .arg(pointValue(found->xValue(index)), pointValue(found->yValue(index)));
    return text;
}
