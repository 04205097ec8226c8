#pragma once

#include <qcustomplot.h>

#include <QImage>

class GrafikChart;

// The walls behind the series: the back wall with its tiled picture and, in a three-dimensional
// look, the left wall and the floor in oblique projection with the grid on the back wall.
class ChartWalls : public QCPLayerable {
    Q_OBJECT
public:
    explicit ChartWalls(GrafikChart* chart);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    GrafikChart* m_chart;
};

// A panel beside the plot that lists the points' Y values in the colours of their series.
class ValuesLegend : public QCPLayoutElement {
    Q_OBJECT
public:
    explicit ValuesLegend(GrafikChart* chart);
    QSize minimumOuterSizeHint() const override { return {150, 50}; }
    QSize maximumOuterSizeHint() const override { return {150, QWIDGETSIZE_MAX}; }

protected:
    void draw(QCPPainter* painter) override;

private:
    GrafikChart* m_chart;
};
