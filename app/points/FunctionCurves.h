// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The formula graph built from the eleven functions of x and from the involute of a circle.

#include "app/window/Room.h"

class FunctionCurves : public Room {
public:
    using Room::Room;
    // Adds the chosen function's points from the start X by the increment, the X box moving on.
    void buildFunction();
    // The involute is built on its own page, shown when it is chosen in the list.
    void functionChosen();
    void buildInvolute();
};
