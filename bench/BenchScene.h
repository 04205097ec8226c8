// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window/Unit_Glavn.h"

#include <QEvent>
#include <QObject>
#include <QPointF>

#include <vector>

// What the benchmarks draw: a graph of n points rising in X with a slow wave and some
// measurement noise in Y, the shape of a long recording rather than of a formula.
std::vector<QPointF> recordedPoints(int n);

// Fills a list with the points, each in the given colour, as a load from the database does.
void fillList(PointList& list, const std::vector<QPointF>& points, qint32 colour = qint32(0xFFDC143Cu));
// The same into graph 1 of a window, through its document.
void fillGraph1(TForm_Glavn& form, const std::vector<QPointF>& points, qint32 colour = qint32(0xFFDC143Cu));

// A main window laid out at 1280×1024 with its panel and chart shown, as after connecting the database.
void showAtFullSize(TForm_Glavn& form);

// Lets queued replots and repaints run, as the event loop does between two user actions.
void settle();

// The median of a series of times with its smallest and largest, for figures measured in turns.
struct Spread {
    double median, min, max;
};
Spread spread(std::vector<double> ms);

// Counts the paint events a widget receives, so a benchmark can tell it really repainted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
