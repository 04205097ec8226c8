// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Points of graphs 1 and 2 entered by hand, deleting the selected point and clearing a graph, and
// picking and dragging points on the chart.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

#include <QPointF>

#include <optional>

class GraphSeries;

class ManualPoints : public Room {
    Q_OBJECT
public:
    using Room::Room;
    // Adds the point in the slot's boxes.
    void addFromBoxes(GraphSlot slot);
    // Deletes the selected point when it belongs to the slot and the user agrees.
    void deleteSelected(GraphSlot slot);
    void clear(GraphSlot slot);
    // pressPixel is where the button went down; without it, the point's own pixel.
    void pick(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel);
    void drag(const QPointF& pixel);
    void release();

signals:
    // The slot's graph has been emptied; what is put in next is a new graph.
    void cleared(GraphSlot slot);

private:
    // Where the button went down on the picked point, and the point's coordinates then.
    struct DragPress {
        QPointF pixel;
        double x = 0.0, y = 0.0;
    };
    std::optional<DragPress> m_dragPress;
};
