// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Undo and redo of the changes of the graphs on screen, the list of steps, the title's mark of
// unsaved graphs, and the question asked ahead of throwing them away.

#include "app/window/Room.h"

class UndoCommands : public Room {
public:
    // Puts undo, redo and the list of steps first in the edit menu.
    explicit UndoCommands(House& house);
    void undo();
    void redo();
    void showSteps();
    // False when graphs are unsaved and the user keeps the program open.
    bool mayClose();

private:
    void showSavedState();
};
