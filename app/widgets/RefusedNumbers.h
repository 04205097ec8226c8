// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A command whose number boxes hold a refused text is not run: the first such box is named,
// by its label among the window's, with what it takes.

#include <initializer_list>

class NumberBox;
class QWidget;
class UiSeams;

// True when one of the boxes holds a refused text, which has then been shown.
bool numbersRefused(UiSeams& seams, QWidget* window, std::initializer_list<NumberBox*> boxes);
