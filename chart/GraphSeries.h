// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/PaintsPart.h"
#include "chart/SeriesBlocks.h"
#include "model/PointList.h"

#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// A line series that keeps the order its values were given in (never sorts by X) and draws
// every point, and the segment leading to it, in the point's own colour.
class GraphSeries : public QCPCurve, public PaintsPart {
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

    // The smallest and largest X and Y of the values, breaks left out; empty (min > max) when there
    // are none.
    struct Bounds {
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
        double minY = minX, maxY = -minX;
        void add(double x, double y) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        void merge(const Bounds& o) {
            minX = std::min(minX, o.minX);
            maxX = std::max(maxX, o.maxX);
            minY = std::min(minY, o.minY);
            maxY = std::max(maxY, o.maxY);
        }
    };
    Bounds bounds() const;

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
    void setRibbonDepth(const QPointF& depth) { m_depth = depth; }
    // The frame colour of the value marks.
    void setMarkFrameColor(const QColor& c) { m_markFrame = c; }
    QPointF valueToPixel(double x, double y) const;
    QPointF pixelToValue(const QPointF& pixel) const;
    // The value index under a pixel: a point within a few pixels, else the nearer end of a
    // segment under the pixel; -1 when there is none.
    int indexAt(const QPointF& pixel) const;
    // The point nearest to the pixel within radius pixels (of several as near, the last, which is
    // drawn on top); -1 when there is none.
    int nearestIndex(const QPointF& pixel, double radius) const;

    // The pixels whose drawing depends on where value i is: its segments and all the points that
    // share a pixel column with it or its neighbours, with all that is drawn around them; null
    // when a change of it may show anywhere (the value marks make way for each other along the
    // whole series) or the columns are too long to walk.
    QRect valueExtent(int i) const;
    void paintPart(QCPPainter* painter) override;

    // The chart picks points itself (indexAt); QCustomPlot's own test would measure the distance to
    // every point of the series on each press and wheel turn.
    double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }

    // The text a value mark shows for a Y value: up to three decimals, or below the smallest
    // and from the largest of these sizes a mantissa and an exponent (1,2e-08).
    static QString markText(double y);
    static constexpr double kSmallestFixedMark = 0.01;
    static constexpr double kLargestFixedMark = 1e7;

signals:
    void changed();

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // Consecutive segments of one colour, in drawing order: one polyline as it is drawn.
    struct ColourStroke {
        QRgb color;
        QPolygonF points;
    };
    // A circle to draw: at a pixel on a raster, at a point elsewhere.
    struct Circle {
        QPointF at;
        QRgb color;
    };
    // One pass over the blocks of values that gathers what a paint draws (GraphSeries.cpp).
    class Walk;
    const QCPCurveData* values() const;
    QRectF visibleArea(const QCPPainter* painter, double margin) const;
    QImage circleSprite(QRgb color) const;
    // Pictures of 1 to kStack circles of a colour, each a pixel under the previous one.
    static constexpr int kStack = 16;
    static constexpr int kGap = 2;
    using Stacks = std::array<QImage, kStack + 1>;
    const Stacks& circleStacks(QRgb color) const;
    void drawLines(QCPPainter* painter, const std::vector<ColourStroke>& strokes) const;
    void drawRibbon(QCPPainter* painter, const std::vector<ColourStroke>& strokes) const;
    void drawCircles(QCPPainter* painter, const std::vector<Circle>& circles, bool raster) const;
    void drawMarks(QCPPainter* painter, const std::vector<std::pair<QPointF, int>>& marks) const;

    std::vector<QRgb> m_colors;
    SeriesBlocks m_blocks;
    double m_lineWidth = 1.0;
    bool m_pointerVisible = true;
    bool m_marksVisible = false;
    QColor m_seriesColor;
    QPointF m_shift;
    QPointF m_depth;
    // While part of the layer is painted again: the pixel columns of that part (left, right).
    std::optional<std::pair<double, double>> m_partColumns;
    QColor m_markFrame{0x80, 0x80, 0x80};

    // What drawing the circles keeps between paints: one picture per colour, and which group of
    // circles of one colour last put a circle on each pixel of the plot.
    static constexpr int kSpriteCentre = 4;
    mutable QHash<QRgb, QImage> m_sprites;
    mutable std::vector<Circle> m_circles;
    mutable QHash<QRgb, Stacks> m_stacks;
    mutable std::vector<quint32> m_stamps;
    mutable quint32 m_nextGroup = 1;
};
