#pragma once

// The controls that belong to each graph: its name list, its name and description, its colour.

#include "model/GraphDocument.h"

class ColorComboBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
struct FormWidgets;

struct SlotControls {
    QComboBox* names;
    QLineEdit* name;
    QPlainTextEdit* description;
    ColorComboBox* colour;
};

SlotControls slotControls(const FormWidgets& w, GraphSlot slot);
