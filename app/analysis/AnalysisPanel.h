// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis dock: a page per kind of analysis of a graph's points, at the right beside the table
// of points, with which it shares its dock area as tabs.

#include "app/window/Room.h"

class QDockWidget;

class AnalysisPanel : public Room {
public:
    // Makes the dock, hidden, with its pages' tabs, and adds its command to the view menu.
    explicit AnalysisPanel(House& house);
    // Shows and hides the dock; a dock open behind another tab comes forward.
    void toggle();

private:
    // Both shown in one dock area, yet not tabs of it.
    bool sideBySide(QDockWidget* open, QDockWidget* other) const;

    // Shown and not behind another tab of its dock area.
    bool m_inFront = false;
};
