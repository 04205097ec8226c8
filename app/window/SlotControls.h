// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controls that belong to each graph: its name list, its name and description, its colour.

#include "model/GraphDocument.h"

class ColorComboBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
struct FormWidgets;

struct SlotControls {
    QComboBox* names;
    QLineEdit* name;
    QPlainTextEdit* description;
    ColorComboBox* colour;
    // The panel's page they are on.
    QWidget* page;
};

SlotControls slotControls(const FormWidgets& w, GraphSlot slot);
// The graph of the list whose page is in front of the panel; the list's first graph when none of
// its pages is.
GraphSlot slotInFront(const FormWidgets& w, int list);
