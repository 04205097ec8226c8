// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table of points: a dock with a tab per graph, whose rows are the graph's points. A number
// typed into a cell moves the point, a row picked selects it, and the selection on the chart is
// shown in the table.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

class PointTable : public Room {
public:
    // Makes the dock, hidden, and adds its command to the view menu.
    explicit PointTable(House& house);
    // Shows and hides the dock; a dock open behind another tab comes forward.
    void toggle();
    // A number typed into X (column 1) or Y (column 2) of a row of the slot's tab: one undo step.
    void edit(GraphSlot slot, int row, int column, double value);
    // A row picked in the slot's tab selects its point, as a press on the chart does, but no drag.
    void select(GraphSlot slot);

private:
    // Selects the document's selected point in the tabs; picked on the chart, it is shown.
    void follow(GraphDocument::Changes what);

    bool m_following = false;
    // Shown and not behind another tab of its dock area.
    bool m_inFront = false;
};
