// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A break in a curve: a point whose Y is NaN (its X is finite) stands where the curve is not
// defined, so nothing joins the points on either side of it. It is kept in the list like any
// point, so the list keeps its places and the break keeps its X.

#include "model/StoredGraph.h"

#include <QString>

#include <cmath>
#include <limits>

inline constexpr double kBreakY = std::numeric_limits<double>::quiet_NaN();

inline bool isBreakY(double y) {
    return std::isnan(y);
}
inline bool isBreak(const StoredPoint& p) {
    return std::isnan(p.Koordin_Y);
}

// Equal as a list keeps them: a break equals a break, though NaN != NaN.
inline bool sameCoordinate(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What a table or a report shows in place of a break's Y.
inline QString breakText() {
    return QStringLiteral("разрыв");
}
