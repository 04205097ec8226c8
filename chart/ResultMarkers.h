// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <QString>

#include <vector>

// The answers of the analysis page on the chart: a small diamond at each point with its label.
// Drawn over the graphs; no part of the axes' fit nor of picking points.
class ResultMarkers : public QCPLayerable {
    Q_OBJECT
public:
    struct Marker {
        double x = 0, y = 0;
        QString label;
    };
    explicit ResultMarkers(QCustomPlot* plot);

    // Takes the place of the markers shown, and draws them.
    void setMarkers(std::vector<Marker> markers);
    const std::vector<Marker>& markers() const { return m_markers; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    std::vector<Marker> m_markers;
};
