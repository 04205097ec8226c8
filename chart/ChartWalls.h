// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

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
