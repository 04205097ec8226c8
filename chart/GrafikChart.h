// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/ChartNavigation.h"
#include "chart/ChartWalls.h"
#include "chart/GraphSeries.h"
#include "chart/ValuesLegend.h"
#include "model/GraphDocument.h"

#include <qcustomplot.h>

#include <array>

class AnalysisPlot;
class LegendEntry;
class SelectionRing;

// The chart: two line series over QCustomPlot, a title above the plot and a foot under it.
// Title and foot are lists of lines, so "no line" and "one empty line" stay different.
class GrafikChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit GrafikChart(QWidget* parent = nullptr);

    GraphSeries* series1() const { return m_series1; }
    GraphSeries* series2() const { return m_series2; }
    // Series 1 shows graph 1 and the formula graph, which share a list; series 2 graph 2.
    GraphSeries* series(GraphSlot slot) const {
        const std::array<GraphSeries*, kGraphLists> byList{m_series1, m_series2};
        return byList[std::size_t(listIndex(slot))];
    }
    GraphSlot slotOf(const GraphSeries* series) const {
        for (GraphSlot slot : kListSlots)
            if (this->series(slot) == series) return slot;
        return kListSlots[0];
    }

    // From here on the series show the document's lists and looks, and the walls its 3D switch
    // and picture, following each change it announces.
    void follow(const GraphDocument* document);
    const GraphDocument* document() const { return m_document; }
    // Rebuilds the slot's series from its list and refits the axes (unless the user zoomed).
    void redraw(GraphSlot slot);
    // The analysis curves drawn, in the document's order: those with a shape and no failure.
    const QList<AnalysisPlot*>& analysisPlots() const { return m_analysisPlots; }
    // The analysis curve drawn within a few pixels of pixel (the topmost), else 0.
    quint64 analysisCurveAt(const QPointF& pixel) const;

    // The legend in the plot's top right corner: each graph with points by its name, then each
    // analysis curve drawn by its label.
    bool legendShown() const;
    void setLegendShown(bool on);
    // The names of series 1 and 2 as the legend gives them.
    void setLegendNames(const std::array<QString, kGraphLists>& names);
    QList<LegendEntry*> legendEntries() const;

    // Zoom, pan and their history.
    ChartNavigation* navigation() const { return m_navigation; }

    QStringList titleLines() const { return m_titleLines; }
    void setTitleLines(const QStringList& lines);
    QStringList footLines() const { return m_footLines; }
    void setFootLines(const QStringList& lines);

    QString bottomAxisTitle() const { return m_bottomTitle; }
    void setBottomAxisTitle(const QString& text);
    QString leftAxisTitle() const { return m_leftTitle; }
    void setLeftAxisTitle(const QString& text);

    bool view3D() const { return m_view3D; }
    void setView3D(bool on);
    // The depth of the whole three-dimensional look, from the front plane to the back wall.
    QPointF depth() const { return m_view3D ? kDepth : QPointF(); }
    const QImage& backWallPicture() const { return m_picture; }
    void setBackWallPicture(const QImage& picture);
    static constexpr QPointF kDepth{34.0, -22.0};

    // Fits both axes to the values of both series, as the chart's automatic axes do.
    void fitAxesToData();
    // With on, the automatic Y range of the slot's series leaves out the values next to its poles
    // while its list has breaks, so that the shape of a curve such as tg(x) is seen. "Show all"
    // turns it off for both series.
    void setPolesLeftOut(GraphSlot slot, bool on);
    bool polesLeftOut(GraphSlot slot) const { return m_polesLeftOut[std::size_t(listIndex(slot))]; }
    // Fits the axes, unless the user zoomed or panned, and repaints once control returns to the
    // event loop.
    void refresh();
    // After values of a series moved in place: repaints only that series and the list of values,
    // once control returns to the event loop; the axes stay as they are.
    void refreshValues(GraphSeries* series);

signals:
    // A press at pixel on a point or on the line of a series; the chart neither zooms nor pans
    // for it.
    void seriesPressed(GraphSeries* series, int valueIndex, const QPointF& pixel);
    void pointerMoved(const QPointF& pixel);
    void pointerLeft();
    void mouseReleased();
    // A right press on an analysis curve or its legend entry.
    void analysisCurveMenuRequested(quint64 id, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // For each layer, the index of the paint buffer it draws into; empty when QCustomPlot has
    // handed them out otherwise than reckoned.
    QVarLengthArray<int, 16> layerBuffers() const;
    // For each of QCustomPlot's paint buffers, whether it holds nothing to draw.
    QVarLengthArray<bool, 8> blankPaintBuffers() const;
    void replotLayers(std::initializer_list<QCPLayer*> layers);
    // Repaints part of a layer, and of the screen, once control returns to the event loop.
    void replotLayerPart(QCPLayer* layer, const QRect& part);
    // The same for the ring around the picked point and the list of values.
    void replotSelection();
    void queueLayerReplot();
    // Paints the part of a buffered layer again; false when it cannot (it has no picture of its
    // own, or holds a layerable that only its layer can paint).
    bool repaintPart(QCPLayer* layer, const QRect& part);
    void replotChangedLayers();
    void fitCaptions();
    void documentChanged(GraphSlot slot, GraphDocument::Changes what, int index);
    void showAnalysisCurves();
    void fillLegend();
    // The curve whose legend entry or line is under a right press, else 0.
    quint64 curveMenuAt(const QPointF& pixel) const;

    const GraphDocument* m_document = nullptr;
    ChartNavigation* m_navigation = nullptr;
    struct LayerChange {
        QCPLayer* layer;
        QRect part; // the part to repaint, unless whole
        bool whole;
    };
    QList<LayerChange> m_changedLayers;
    bool m_selectionChanged = false;
    SelectionRing* m_ring = nullptr;
    ValuesLegend* m_values = nullptr;
    bool m_layerReplotQueued = false;
    GraphSeries* m_series1 = nullptr;
    GraphSeries* m_series2 = nullptr;
    QList<AnalysisPlot*> m_analysisPlots;
    std::array<QString, kGraphLists> m_legendNames;
    bool m_legendShown = false;
    QCPTextElement* m_title = nullptr;
    QCPTextElement* m_foot = nullptr;
    QStringList m_titleLines;
    QString m_bottomTitle;
    QString m_leftTitle;
    QStringList m_footLines;
    bool m_view3D = false;
    std::array<bool, 2> m_polesLeftOut{};
    QImage m_picture;
    QPixmap m_panel;
};
