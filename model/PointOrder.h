// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StoredGraph.h"

#include <vector>

// Sorts the points by X, equal ones (-0 and +0 alike) in the order given: where the insertion rule
// puts them, one after another, into an empty list. A radix sort, linear in the points, with one
// spare array; the points move whole, so nothing gathers them afterwards. No X may be NaN.
void sortByX(std::vector<StoredPoint>& points);
