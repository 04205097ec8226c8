// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCPPainter;

// A layerable of the chart that can be painted again within part of its layer: as its layer draws
// it (with its own clip and antialiasing), into a painter the chart has clipped to that part.
// QCustomPlot keeps a layerable's drawing to itself and its layer, which repaints only whole.
class PaintsPart {
public:
    virtual void paintPart(QCPPainter* painter) = 0;

protected:
    ~PaintsPart() = default;
};
