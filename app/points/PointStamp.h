// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a new point carries besides its place: the clock's date and its graph's texts.

#include "model/GraphDocument.h"

#include <QString>

struct FormWidgets;

// The date and time a new point carries, in the user's locale.
QString nowText();
// The texts a point of an arbitrary graph carries, from the graph's own edits and the clock.
PointTexts arbitraryPointTexts(const FormWidgets& w, GraphSlot slot);
