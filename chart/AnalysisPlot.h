// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AnalysisCurve.h"

#include <qcustomplot.h>

// An analysis curve on the chart: a line in its colour and pen style, over a shaded band when it
// has one. It takes no part in the axes' fit nor in picking points.
class AnalysisPlot : public QCPAbstractPlottable {
    Q_OBJECT
public:
    AnalysisPlot(QCPAxis* keyAxis, QCPAxis* valueAxis, const AnalysisCurve& curve);

    quint64 curveId() const { return m_id; }
    const AnalysisShape& shape() const { return m_shape; }
    QPen linePen() const { return pen(); }
    // The band's fill; none without a band.
    QBrush bandBrush() const { return m_shape.hasBand() ? brush() : QBrush(); }
    void setPixelShift(const QPointF& shift) { m_shift = shift; }
    // How far the pixel lies from the drawn line, in pixels; infinity when nothing is drawn.
    double distanceTo(const QPointF& pixel) const;

    double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    QPointF toPixel(double x, double y) const;
    // The line's runs of finite values, in pixels.
    QList<QPolygonF> lineRuns() const;

    quint64 m_id;
    AnalysisShape m_shape;
    QPointF m_shift;
};
