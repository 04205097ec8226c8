// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words the window's texts name each graph by, in the cases the texts need them.

#include "model/GraphSlot.h"

#include <QString>

namespace graphwords {

// "1-й график": a heading of the report, what points are loaded into.
QString nominative(GraphSlot slot);
// "1-го графика": whose points are saved or left out.
QString genitive(GraphSlot slot);
// "графика 1": whose derivative or tangent an analysis curve's label names; the formula graph is
// graph 1's points.
QString numberedGenitive(GraphSlot slot);
// "1-м графике": where there are no points.
QString prepositional(GraphSlot slot);
// "График 1": the name the point table gives the graph when the tab is hovered.
QString title(GraphSlot slot);
// "По формуле": the same, short enough for the point table's three tabs to fit.
QString tabTitle(GraphSlot slot);
// "Формула": the kind of saved graphs in the library; a kind the program does not know is its
// number.
QString kindTitle(int kind);

} // namespace graphwords
