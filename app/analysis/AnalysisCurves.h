// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis curves over the graphs: each computed again from its recipe when its source's
// points change (a drag once the button is up), hidden with the reason in the status bar while
// it cannot be made; the chart's legend; the menu that takes a curve away.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

#include <QPoint>

#include <array>

class QMenu;

class AnalysisCurves : public Room {
    Q_OBJECT
public:
    // Adds the legend's item to the view menu.
    explicit AnalysisCurves(House& house);
    void legendToggled();
    // The menu of the curve under a right press on the chart.
    void showMenu(quint64 id, const QPoint& globalPos);
    void removeChosen();

private:
    void documentChanged(GraphSlot slot, GraphDocument::Changes what);
    // Computes each curve of the list again, once no drag holds its points.
    void recompute(int list);
    void settle();
    // The same once control returns to the event loop, for a change the history did not make.
    void settleLater();
    void showLegendNames();

    // Per list: points moved by a drag still held, which the curves have not followed yet.
    std::array<bool, kGraphLists> m_pending{};
    bool m_settleQueued = false;
    quint64 m_menuCurve = 0;
    QMenu* m_menu = nullptr;
};
