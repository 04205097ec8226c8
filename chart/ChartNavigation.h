// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <QElapsedTimer>

#include <vector>

class GrafikChart;
class ZoomBand;

// How the user looks at the chart: a zoom rectangle (a left drag with Shift held, or in the
// magnifier mode), the wheel, panning (a left drag on no point, a middle drag, a drag with Ctrl
// held), and the way back and forth through the views. While the user has zoomed or panned, a
// change of the graphs leaves the axes alone; "show all" fits them to the graphs again.
class ChartNavigation : public QObject {
    Q_OBJECT
public:
    explicit ChartNavigation(GrafikChart* chart);

    // The ranges of both axes, and whether they were fitted to the graphs.
    struct View {
        QCPRange x, y;
        bool fitted = false;
        // Fitted with one scale on both axes.
        bool equalScale = false;
    };
    View view() const;

    bool fitsData() const { return m_fits; }
    void showAll();
    // Everything, with a unit as many pixels across as up, so that a drawing such as a gear wheel
    // keeps its proportions. The plot's size is known once the layout settles: the ranges follow it.
    void showAllEqualScale();
    bool equalScale() const { return m_fits && m_equal; }
    // The graphs changed: a fitted view fits them again, at the scales of "show all".
    void refit();
    // Zooms onto the rectangle between two pixels of the plot; too small a rectangle is a click.
    void zoomTo(const QPointF& from, const QPointF& to);
    // The same size of view moved so that (x, y) is in its middle; a NaN y keeps the height.
    void centreOn(double x, double y);
    bool canGoBack() const { return !m_back.empty(); }
    bool canGoForward() const { return !m_forward.empty(); }
    void back();
    void forward();

    // In the magnifier mode a left drag draws a zoom rectangle, as with Shift held.
    bool magnifier() const { return m_magnifier; }
    void setMagnifier(bool on);
    // The zoom rectangle being drawn, in pixels; empty when none.
    QRectF band() const;

    // The chart's mouse events; each returns whether navigation took it.
    bool press(QMouseEvent* event);
    // A left press that picked no point pans, as the chart always did.
    bool pressOnNothing(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    // After the chart turned a wheel step into a zoom, from the view it replaced.
    void wheeled(const View& before);

signals:
    // The fitting or the history changed.
    void changed();

private:
    enum class Drag { None, Pan, Zoom };
    bool inPlot(const QPointF& pixel) const;
    void startDrag(Drag kind, QMouseEvent* event);
    // The user took the axes away from the previous view: it joins the history, fitting stops.
    void leave(const View& before);
    void apply(const View& view);
    // Widens the narrower of the fitted ranges about its centre to the plot's proportions.
    void equalize();
    void keepEqualScale();

    GrafikChart* m_chart;
    ZoomBand* m_band;
    bool m_fits = true;
    bool m_equal = false;
    bool m_magnifier = false;
    std::vector<View> m_back;
    std::vector<View> m_forward;
    Drag m_drag = Drag::None;
    Qt::MouseButton m_button = Qt::NoButton;
    QPointF m_start;
    View m_startView;
    bool m_left = false; // the drag has taken the axes away from where it started
    // Wheel steps close together make one entry of the history.
    QElapsedTimer m_lastWheel;
    bool m_wheeling = false;
};
