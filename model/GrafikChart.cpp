/*
 * Shows two graph series on one pair of axes, with a block of title lines above and one of foot
 * lines below, and turns mouse presses on points into signals. The setters and any change in a
 * series queue a replot, so several changes in a row end in one redraw. Axis ranges follow the
 * data through refresh(), not through a series change. A press is offered to the series first and
 * goes on to QCustomPlot's own range dragging when it hits no point.
 */
#include "model/GrafikChart.h"

#include <cmath>
#include <limits>

GrafikChart::GrafikChart(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // every movement of the pointer is reported, as a drag needs
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setBackground(Qt::white);

    // The default axis rect sits in row 0; the new empty row pushes it down to row 1 and leaves
    // row 0 for the title.
    plotLayout()->insertRow(0);
    m_title = new QCPTextElement(this, QString(), QFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold));
    m_title->setTextColor(Qt::black);
    plotLayout()->addElement(0, 0, m_title);

    // A row index equal to the row count appends a row: with title and axis rect in rows 0 and 1,
    // the foot goes into row 2.
    plotLayout()->addElement(plotLayout()->rowCount(), 0, m_foot = new QCPTextElement(this));
    QFont footFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
    footFont.setItalic(true);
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

    QFont axisFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
    axisFont.setItalic(true);
    axisFont.setUnderline(true);
    xAxis->setLabelFont(axisFont);
    axisFont.setItalic(false);
    yAxis->setLabelFont(axisFont);
    xAxis->setRange(0, 10);
    yAxis->setRange(0, 10);

    setTitleLines({QStringLiteral("График....")});
    setFootLines({QStringLiteral("Пояснения под графиком....")});
    setBottomAxisTitle(QStringLiteral("Ось X"));
    setLeftAxisTitle(QStringLiteral("Ось Y"));

    for (GraphSeries* s : {m_series1, m_series2})
        connect(s, &GraphSeries::changed, this, [this] { replot(rpQueuedReplot); });
}

void GrafikChart::setTitleLines(const QStringList& lines)
{
    m_titleLines = lines;
    m_title->setText(lines.join(u'\n'));
    replot(rpQueuedReplot);
}

void GrafikChart::setFootLines(const QStringList& lines)
{
    m_footLines = lines;
    m_foot->setText(lines.join(u'\n'));
    replot(rpQueuedReplot);
}

void GrafikChart::setBottomAxisTitle(const QString& text)
{
    xAxis->setLabel(text);
    replot(rpQueuedReplot);
}

void GrafikChart::setLeftAxisTitle(const QString& text)
{
    yAxis->setLabel(text);
    replot(rpQueuedReplot);
}

void GrafikChart::fitAxesToData()
{
    // Starting from inverted infinities lets the first point set both ends, and leaves minX
    // infinite when both series are empty.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (const GraphSeries* s : {m_series1, m_series2}) {
        for (auto it = s->data()->constBegin(); it != s->data()->constEnd(); ++it) {
            minX = std::min(minX, it->key);
            maxX = std::max(maxX, it->key);
            minY = std::min(minY, it->value);
            maxY = std::max(maxY, it->value);
        }
    }
    if (!std::isfinite(minX)) return; // nothing drawn: keep the axes as they are
    auto fit = [](QCPAxis* axis, double lo, double hi) {
        // Data from 2 to 12 gets a margin of 0.5 and shows 1.5 to 12.5.
        double pad = (hi - lo) * 0.05;
        // Equal ends would give a range of no width: a lone 50 shows 45 to 55, a lone 0 shows -1
        // to 1.
        if (pad == 0) pad = std::max(1.0, std::abs(lo) * 0.1);
        axis->setRange(lo - pad, hi + pad);
    };
    fit(xAxis, minX, maxX);
    fit(yAxis, minY, maxY);
}

void GrafikChart::refresh()
{
    fitAxesToData();
    replot(rpQueuedReplot);
}

void GrafikChart::mousePressEvent(QMouseEvent* event)
{
    // Graph 1 is drawn over graph 2, so it is the one under the pointer where both are.
    for (GraphSeries* s : {m_series1, m_series2}) {
        const int index = s->indexAt(event->position());
        if (index >= 0) {
            event->accept();
            emit seriesPressed(s, index);
            // Returning before the base class keeps the axes from being dragged along with the
            // point.
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void GrafikChart::mouseMoveEvent(QMouseEvent* event)
{
    // Sent with or without a button held, in widget pixels rather than axis values.
    emit pointerMoved(event->position());
    QCustomPlot::mouseMoveEvent(event);
}

void GrafikChart::mouseReleaseEvent(QMouseEvent* event)
{
    // Sent for every release, even when the press hit no point, so a receiver must know itself
    // whether a drag is under way.
    emit mouseReleased();
    QCustomPlot::mouseReleaseEvent(event);
}
