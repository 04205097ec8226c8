// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The about and versions windows: each slides in from the right edge of the screen and stops at or
// just left of the centre, 10 pixels a tick of its timer.

#include "app/window/Room.h"

class InfoSlides : public Room {
public:
    explicit InfoSlides(House& house);
    void showAbout();
    void showVersions();
    void stepAbout();
    void stepVersions();
};
