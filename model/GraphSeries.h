#pragma once

#include "model/PointList.h"

#include <qcustomplot.h>

#include <vector>

// A line series that keeps the order its values were given in (never sorts by X) and draws
// every point, and the segment leading to it, in the point's own colour.
class GraphSeries : public QCPCurve {
    Q_OBJECT
public:
    GraphSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Makes the series show exactly the entries of the list: value i is entry i.
    void setPoints(const PointList& list);
    void clearValues();

    int count() const { return static_cast<int>(m_colors.size()); }
    double xValue(int i) const;
    double yValue(int i) const;
    QRgb valueColor(int i) const { return m_colors[static_cast<std::size_t>(i)]; }
    // Moves one value in place; the series is not rebuilt.
    void setValue(int i, double x, double y);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    bool pointerVisible() const { return m_pointerVisible; }
    void setPointerVisible(bool on);
    bool marksVisible() const { return m_marksVisible; }
    void setMarksVisible(bool on);
    QColor seriesColor() const { return m_seriesColor; }
    void setSeriesColor(const QColor& color);

    // Shift of the drawn series against its axes (the depth of a three-dimensional look), in pixels.
    QPointF pixelShift() const { return m_shift; }
    void setPixelShift(const QPointF& shift) { m_shift = shift; }
    // The depth of the ribbon the series is drawn as in a three-dimensional look; none when flat.
    QPointF ribbonDepth() const { return m_depth; }
    void setRibbonDepth(const QPointF& depth) { m_depth = depth; }
    // The frame colour of the value marks.
    void setMarkFrameColor(const QColor& c) { m_markFrame = c; }
    QPointF valueToPixel(double x, double y) const;
    QPointF pixelToValue(const QPointF& pixel) const;
    // The value index under a pixel: a point within a few pixels, else the nearer end of a
    // segment under the pixel; -1 when there is none.
    int indexAt(const QPointF& pixel) const;

    // The text a value mark shows for a Y value.
    static QString markText(double y);

signals:
    void changed();

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void drawLines(QCPPainter* painter, const std::vector<QPointF>& px) const;
    void drawRibbon(QCPPainter* painter, const std::vector<QPointF>& px) const;
    void drawCircles(QCPPainter* painter, const std::vector<QPointF>& px) const;
    void drawMarks(QCPPainter* painter, const std::vector<QPointF>& px) const;

    std::vector<QRgb> m_colors;
    double m_lineWidth = 1.0;
    bool m_pointerVisible = true;
    bool m_marksVisible = false;
    QColor m_seriesColor;
    QPointF m_shift;
    QPointF m_depth;
    QColor m_markFrame{0x80, 0x80, 0x80};
};
