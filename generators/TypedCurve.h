// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>
#include <vector>

// Curves built from typed formulas: y(x), x(t) with y(t), or r(φ) in polar coordinates.
namespace expr {

enum class CurveKind { Function, Parametric, Polar };

// Function uses y over x; Parametric x and y over t; Polar r over φ. count samples run evenly
// from `from` to `to`, both included.
struct CurveRecipe {
    CurveKind kind = CurveKind::Function;
    QString y, x, r;
    double from = 0;
    double to = 0;
    qint64 count = 0;
    bool operator==(const CurveRecipe&) const = default;
};

constexpr qint64 kMinCount = 2;
constexpr qint64 kMaxCount = 10'000'000;

// Samples where the formula is undefined or overflows are left out. Where the curve is broken
// (left-out samples between two valid points, or a pole between two samples) the list holds one
// point whose y is NaN: for Function at the x where the break is, so the list stays ordered by
// x; for the other kinds at the x of the point ahead of it.
// poles counts where the curve runs off to infinity: a pole found between two samples, or a run
// of left-out samples where the formula overflowed.
struct Curve {
    std::vector<QPointF> points;
    qint64 leftOut = 0;
    qint64 poles = 0;
};

enum class CurveField { Y, X, R, From, To, Count };

// position and length select the faulty part of the field's text (1-based, in characters);
// errors of a whole field (range, count, undefined everywhere) select all of it and their
// message has no "Позиция" prefix.
struct CurveError {
    CurveField field = CurveField::Y;
    int position = 0;
    int length = 0;
    QString message;
};

std::variant<Curve, CurveError> buildCurve(const CurveRecipe& recipe);

// A number as the user types it: the decimal comma or the point, spaces grouping thousands, the
// minus sign "−". NaN when the text is no number.
double readTypedNumber(const QString& text);
// An end of the range as typed: a number, or an expression of constants ("2*pi", "sqrt(2)"). An
// error names the field and selects the faulty part of its text; a value that is not finite is
// left for buildCurve to refuse.
std::variant<double, CurveError> readRangeEnd(const QString& text, CurveField field);

// The text the database keeps for a typed formula, e.g. "y=sin(x)*x | x=0…100 | 1000", and back.
// Numbers are written with the decimal comma in the shortest form that reads back to the same
// double. Anything else, the fixed formulas' texts included, gives nothing.
QString formulaText(const CurveRecipe& recipe);
std::optional<CurveRecipe> parseFormulaText(const QString& text);

struct CurveExample {
    QString name;
    CurveRecipe recipe;
};
const std::vector<CurveExample>& curveExamples();

} // namespace expr
