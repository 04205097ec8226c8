// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The graph library window, opened from the database menu, and restoring the database file from
// its backup copy.

#include "app/window/Room.h"

class LibraryWindow;

class LibraryRoom : public Room {
public:
    // Adds the library and the restore commands to their menus.
    explicit LibraryRoom(House& house);
    void openWindow();
    // The window reads the library it is opened on; another library gets a window of its own.
    void closeWindow();
    // Made when first opened; none until then.
    LibraryWindow* libraryWindow() const;
    // Reads the window's list again, when it is open.
    void refreshWindow();
    // The name lists read again, each keeping its chosen graph, and the window's list.
    void refreshAll();
    void restoreFromCopy();
};
