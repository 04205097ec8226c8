// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Points to and from spreadsheets: CSV files and the clipboard.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

class PointExchange : public Room {
public:
    // Adds the CSV commands to the save menu and copying and pasting points to the edit menu.
    explicit PointExchange(House& house);
    void exportCsv(GraphSlot slot);
    void importCsv(GraphSlot slot);
    // The graph the user works in: graph 2 from its boxes, else graph 1.
    void copyPoints();
    void pastePoints();

private:
    GraphSlot pointsTarget() const;
};
