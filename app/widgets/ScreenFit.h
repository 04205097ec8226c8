// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QWidget;

// Where a top-level window of the given frame goes inside the free area of a screen: as large as
// it asked where that fits, shrunk to the area where it does not, and moved inside it.
QRect fitIntoArea(const QRect& frame, const QRect& area);

// Fits a top-level window, frame and all, into the available geometry of its screen (its
// parent's, while it has none of its own). It cannot shrink below its layout's minimum size,
// which must therefore fit a small screen at a large scale.
void fitIntoScreen(QWidget* window);

// Fits the window into its screen each time it is shown as a window of its own.
void keepOnScreen(QWidget* window);
