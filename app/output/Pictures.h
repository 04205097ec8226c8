// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart as a picture elsewhere: bitmap, SVG and PDF files, the clipboard and the printer.

#include "app/window/Room.h"

class Pictures : public Room {
public:
    // Adds the vector files and printing after the bitmap in the save menu, and copying the
    // chart to the edit menu.
    explicit Pictures(House& house);
    void saveBitmap();
    void saveSvg();
    void savePdf();
    void copyChart();
    void print();
};
