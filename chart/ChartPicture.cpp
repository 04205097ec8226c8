// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartPicture.h"

#include "chart/GrafikChart.h"
#include "base/GrafikiError.h"

#include <array>

namespace {
// A PDF (and a printer, which gets one) keeps a translucent dotted line only as a filled shape for
// every dot: thousands of them, slow to write and to open. On the flat chart the grid lies on the
// plain white plot, so there its dots take the grey they show and stay dotted lines.
class OpaqueGridOnWhite {
public:
    OpaqueGridOnWhite(GrafikChart& chart, const QPainter& painter) : m_chart(chart) {
        const QPaintEngine* engine = painter.paintEngine();
        if (!engine || (engine->type() != QPaintEngine::Pdf && engine->type() != QPaintEngine::Picture))
            return;
        if (!chart.depth().isNull() || !chart.backWallPicture().isNull()) return;
        m_active = true;
        for (int i = 0; i < 2; ++i) {
            QCPGrid* grid = axis(i)->grid();
            m_pens[i] = {grid->pen(), grid->zeroLinePen()};
            grid->setPen(onWhite(grid->pen()));
            grid->setZeroLinePen(onWhite(grid->zeroLinePen()));
        }
    }
    ~OpaqueGridOnWhite() {
        if (!m_active) return;
        for (int i = 0; i < 2; ++i) {
            axis(i)->grid()->setPen(m_pens[i].first);
            axis(i)->grid()->setZeroLinePen(m_pens[i].second);
        }
    }
    OpaqueGridOnWhite(const OpaqueGridOnWhite&) = delete;
    OpaqueGridOnWhite& operator=(const OpaqueGridOnWhite&) = delete;

private:
    QCPAxis* axis(int i) const { return i == 0 ? m_chart.xAxis : m_chart.yAxis; }
    static QPen onWhite(QPen pen) {
        const QColor c = pen.color();
        const auto blend = [a = c.alpha()](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
        pen.setColor(QColor(blend(c.red()), blend(c.green()), blend(c.blue())));
        return pen;
    }

    GrafikChart& m_chart;
    bool m_active = false;
    std::array<std::pair<QPen, QPen>, 2> m_pens;
};
} // namespace

void paintChart(GrafikChart& chart, QPaintDevice& device, const QRectF& target) {
    paintChartAtSize(chart, device, target, chart.size());
}

void paintChartAtSize(GrafikChart& chart, QPaintDevice& device, const QRectF& target, const QSize& size) {
    if (size.isEmpty()) return;
    QCPPainter painter;
    if (!painter.begin(&device))
        throw GrafikiError(
            QStringLiteral("Не удалось начать рисование графика: устройство вывода недоступно."));
    // No cached pictures of the tick labels, and pens without a width keep one chart pixel rather
    // than the thinnest line of a printer. Not pmVectorized: the lines keep the half-pixel places
    // they have on the screen.
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    const bool laidOutElsewhere = size != chart.size();
    {
        const OpaqueGridOnWhite grid(chart, painter);
        chart.toPainter(&painter, size.width(), size.height());
    }
    // The frame the chart draws round itself on the screen (GrafikChart::paintEvent).
    painter.setPen(QPen(QColor(0xBC, 0x38, 0x38), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(), size).adjusted(1, 1, -1, -1));
    painter.end();
    // The axes must be where the screen shows them again first; the pointer is read against them after that.
    if (laidOutElsewhere) chart.replot(QCustomPlot::rpImmediateRefresh);
}
