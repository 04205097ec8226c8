// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Zoom, pan and the pointer's readout over the chart: the view menu and the strip of the status bar.

#include "app/window/Room.h"

#include <QPointF>

class ChartView : public Room {
public:
    // Adds the view menu ahead of the application menu and the readout strip to the status bar.
    explicit ChartView(House& house);
    void showAll();
    void back();
    void forward();
    void magnifierToggled();
    void pointerMoved(const QPointF& pixel);
    void pointerLeft();
};
