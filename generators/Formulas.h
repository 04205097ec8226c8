// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

namespace formulas {

// The entries of the function list, by index; the last one is the involute, not a formula.
const QStringList& itemTexts();
constexpr int kHyperbola = 6;
constexpr int kInvolute = 11;

// y of function `index` at the single-precision x. Some functions are evaluated in double
// precision, others in single precision and widened. Index 11 gives 0.
// Throws FloatingPointError (Russian text) when the result is undefined or overflows.
double evaluate(int index, float x, float k);

// The x of the next point: the sum formed in double precision, stored as single and held in 0..100.
float advance(float x, float increment, float low = 0.0f, float high = 100.0f);

// Points of the involute of a circle of radius r at the angles 0, s, 2s, ... degrees (n points).
std::vector<QPointF> involutePoints(double radius, int count, double stepDegrees);

// The whole-number value of a number box's text; throws GrafikiError when it is not one.
int parseWholeNumber(const QString& text);

} // namespace formulas
