// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/PaintsPart.h"

#include <qcustomplot.h>

#include <QImage>

#include <utility>
#include <vector>

class GrafikChart;

// A panel beside the plot that lists the points' Y values in the colours of their series.
class ValuesLegend : public QCPLayoutElement, public PaintsPart {
    Q_OBJECT
public:
    explicit ValuesLegend(GrafikChart* chart);
    QSize minimumOuterSizeHint() const override { return {150, 50}; }
    QSize maximumOuterSizeHint() const override { return {150, QWIDGETSIZE_MAX}; }
    // Whether drawing it at this point would show other values than it showed last.
    bool showsOtherValues() const { return m_picture.size() != rect().size() || !(shown() == m_shown); }
    void paintPart(QCPPainter* painter) override {
        painter->setClipRect(clipRect().translated(0, -1), Qt::IntersectClip);
        applyDefaultAntialiasingHint(painter);
        draw(painter);
    }

protected:
    void draw(QCPPainter* painter) override;

private:
    void paint(QPainter* painter, const QRectF& r) const;

    GrafikChart* m_chart;
    // A drag step repaints the layer of the panel, which mostly shows the same values: the picture
    // is kept with what it shows and drawn again while that stays the same.
    struct Shown {
        QSize size;
        QString locale;
        int total = -1;
        std::vector<std::pair<double, QRgb>> rows;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    Shown m_shown;
    QImage m_picture;
};
