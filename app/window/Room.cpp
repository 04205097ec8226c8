// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Room.h"

#include "app/window/OpenLibrary.h"

// Asks again at each call, so a change of library takes effect.
GraphStore& Room::store() const {
    return m_house.libraries.store();
}
