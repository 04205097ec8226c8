#include "chart/ChartPicture.h"

#include "chart/GrafikChart.h"
#include "model/GrafikiError.h"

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
    chart.toPainter(&painter, size.width(), size.height());
    // The frame the chart draws round itself on the screen (GrafikChart::paintEvent).
    painter.setPen(QPen(QColor(0xBC, 0x38, 0x38), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(), size).adjusted(1, 1, -1, -1));
    painter.end();
    // The axes must be where the screen shows them again before the pointer is read against them.
    if (laidOutElsewhere) chart.replot(QCustomPlot::rpImmediateRefresh);
}
