// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The three lists of saved graphs' names on the panel, one per graph: graph 1's, graph 2's and the
// formula graph's. Each entry keeps the graph's ID and the version it is read at.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

class NameLists : public Room {
public:
    using Room::Room;
    // Reads the slot's graphs into its list; a failed read leaves the list untouched. With
    // keepChoice a graph chosen stays chosen while it is still there, else none is chosen.
    // Filling is no choice of the user and starts no load.
    void refill(GraphSlot slot, bool keepChoice);
    void refillAll(bool keepChoice);
    // 0 when none is chosen.
    qint64 chosenId(GraphSlot slot) const;
    // The version the chosen graph had when the list is read.
    qint64 chosenVersion(GraphSlot slot) const;
    // Chooses the graph in the slot's list, or none, without a load.
    void choose(GraphSlot slot, qint64 id);
};
