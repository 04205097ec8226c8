// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TPointG.h"

// A point record without texts.
inline TPointG point(double x, double y = 0.0, qint32 colour = 0) {
    TPointG p;
    p.Koordin_X = x;
    p.Koordin_Y = y;
    p.Cvet = colour;
    return p;
}
