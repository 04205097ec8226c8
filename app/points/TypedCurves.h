// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A curve from a formula the user types: y(x), parametric or polar, built into the formula graph
// or graph 2.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

class QLineEdit;
class QString;
class QWidget;
class UiSeams;
namespace expr {
enum class CurveKind;
struct CurveError;
struct CurveRecipe;
} // namespace expr

// Shows a mistake in a typed text as one message and selects the faulty part in its field, ready
// to be typed over: position is 1-based in characters; a length of 0 selects the whole text.
void showTypedError(UiSeams& seams, QWidget* parent, QLineEdit* field, const QString& message, int position,
                    int length);

class TypedCurves : public Room {
public:
    // Shows the fields of the kind of curve chosen.
    explicit TypedCurves(House& house);
    void build();
    void kindChosen();
    void exampleChosen();
    // Fills the tab from the text a saved typed formula keeps; false for any other text.
    bool showTypedFormula(const QString& formula);

private:
    void showCurveRecipe(const expr::CurveRecipe& recipe);
    GraphSlot target() const;
    // Shows what is wrong and selects it in its field.
    void showCurveError(const expr::CurveError& error);
    expr::CurveKind curveKind() const;
};
