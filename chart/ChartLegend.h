// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// One line of the chart's legend: a short stroke of the graph's or curve's pen, over the band's
// fill when a curve has one, and its name. curveId is the analysis curve's, 0 for a graph.
class LegendEntry : public QCPAbstractLegendItem {
    Q_OBJECT
public:
    LegendEntry(QCPLegend* legend, const QString& text, const QPen& pen, const QBrush& band, quint64 curveId);
    const QString& text() const { return m_text; }
    quint64 curveId() const { return m_curveId; }

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QString m_text;
    QPen m_pen;
    QBrush m_band;
    quint64 m_curveId;
};
