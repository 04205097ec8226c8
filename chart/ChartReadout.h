// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>

class GrafikChart;

// What the status bar tells of the pointer over the plot: its coordinates on the chart's axes
// and, within kReach pixels of a point, that point's graph, number and values. Numbers are written
// in the user's locale. Empty when the pointer is not over the plot.
QString chartReadout(const GrafikChart& chart, const QPointF& pixel);

inline constexpr double kReadoutReach = 10.0;
