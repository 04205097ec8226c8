// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the chart says and how it looks: the graphs' names and descriptions shown as its title and
// foot, the axis captions, line widths, colour, 2D or 3D, the circles and marks, and the picture
// behind it.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

#include <initializer_list>

class QLineEdit;

class ChartLook : public Room {
public:
    // Edits report when the user finishes editing them, memos when they lose the focus; either
    // only when the text differs from the last one reported.
    explicit ChartLook(House& house);
    void nameEdited(GraphSlot slot);
    void descriptionEdited(GraphSlot slot);
    void axisXEdited();
    void axisYEdited();
    // The panel of graphs 1 and 2 and the formula panel each have their own width, 3D switch and
    // box for circles and marks; the switches and boxes serve both panels' graphs.
    void arbitraryWidthChanged();
    void formulaWidthChanged();
    void arbitraryView3DSwitched();
    void formulaView3DSwitched();
    void arbitraryPointsClicked();
    void formulaPointsClicked();
    void colourChosen();
    void choosePicture();
    void removePicture();
    // Sets an edit's text from the program; when the text differs, the edit reports the change
    // as if the user had finished editing it.
    void setEditText(QLineEdit* edit, const QString& text);
    // The text of an edit or memo as it stands, reported if it differs from the last report.
    void reportTextIfChanged(QObject* control, const QString& text);

private:
    void setLineWidth(std::initializer_list<GraphSlot> targets, double width);
    void showPointsAndMarks(bool on);
};
