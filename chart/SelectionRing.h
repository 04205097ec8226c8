// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/PaintsPart.h"

#include <qcustomplot.h>

#include <optional>

class GrafikChart;

// A ring around the point the document has picked, wherever it is picked (on the chart or
// elsewhere). It lives on the layer of the list of values, which a drag step repaints, so it
// follows the dragged point.
class SelectionRing : public QCPLayerable, public PaintsPart {
    Q_OBJECT
public:
    explicit SelectionRing(GrafikChart* chart);

    // The ring's centre in pixels; none when no point is picked.
    std::optional<QPointF> centre() const;
    static constexpr double kRadius = 8.0;
    // The pixels the ring covers where it currently stands, and where it is drawn last; empty when none.
    QRect extent() const;
    QRect drawnExtent() const { return m_drawn; }
    void paintPart(QCPPainter* painter) override {
        painter->setClipRect(clipRect().translated(0, -1), Qt::IntersectClip);
        applyDefaultAntialiasingHint(painter);
        draw(painter);
    }
    static inline const QColor kColor{0xFF, 0x8C, 0x00};

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    GrafikChart* m_chart;
    QRect m_drawn;
};
