#pragma once

#include <qcustomplot.h>

#include <optional>

class GrafikChart;

// A ring around the point the document has picked, wherever it was picked (on the chart or
// elsewhere). It lives on the layer of the list of values, which a drag step repaints, so it
// follows the dragged point.
class SelectionRing : public QCPLayerable {
    Q_OBJECT
public:
    explicit SelectionRing(GrafikChart* chart);

    // The ring's centre in pixels; none when no point is picked.
    std::optional<QPointF> centre() const;
    static constexpr double kRadius = 8.0;
    static inline const QColor kColor{0xFF, 0x8C, 0x00};

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    GrafikChart* m_chart;
};
