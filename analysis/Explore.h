// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The questions a graph answers: its zeros, extremes, intersections with another graph, areas,
// derivative, running integral and tangent. On the points as drawn (straight segments in list
// order, a NaN Y a gap that nothing crosses), and refined on the formula y = f(x) itself where the
// points are exactly what a typed formula builds. Free of widgets.

#include "generators/TypedCurve.h"
#include "model/AnalysisCurve.h"
#include "model/StoredGraph.h"

#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace expr {
class Expression;
}

namespace explore {

// The table's column "Что", in this order.
enum class What { Zero, Minimum, Maximum, Greatest, Least, Intersection, Area, AbsArea, AreaBetween, Tangent };
QString whatText(What what);

struct Finding {
    What what = What::Zero;
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
    // An area or a slope; NaN for a point.
    double value = std::numeric_limits<double>::quiet_NaN();
    bool byFormula = false;
};

// A typed y = f(x), shared and immutable once made; evaluating it from two threads at once is
// not allowed (the expression keeps its variable inside).
class Formula {
public:
    // The formula whose text the graph keeps, when its points are exactly what it builds: made
    // by it and unchanged by hand since. Nothing for any other text or any changed point.
    static std::optional<Formula> of(std::span<const StoredPoint> points, const QString& formulaText);
    // y = f(x) typed; nothing when the text has a mistake.
    static std::optional<Formula> compile(const QString& y);

    double at(double x) const;
    // f'(x) by Ridders' extrapolation of central differences, starting from step h; NaN where it
    // cannot be made.
    double slope(double x, double h) const;

private:
    explicit Formula(std::shared_ptr<const expr::Expression> e) : m_e(std::move(e)) {}
    std::shared_ptr<const expr::Expression> m_e;
};

// What a question is asked of: the graph's points, with its formula when it has one.
struct Curve {
    std::span<const StoredPoint> points;
    const Formula* formula = nullptr;
};

// The range of X asked about; an open end is the graph's own.
struct Range {
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
};
// The two boxes' texts, each empty for the graph's own end; a message for a text that is no
// number or a start not below the end.
std::variant<Range, QString> readRange(const QString& from, const QString& to);

// The findings, or a Russian message for the user when the question cannot be answered.
using Outcome = std::variant<std::vector<Finding>, QString>;

// Every zero in the range, by X: the first keep of them, with how many there are in total.
Outcome zeros(const Curve& curve, Range range, std::size_t keep = std::numeric_limits<std::size_t>::max(),
              std::size_t* total = nullptr);
// Every local minimum and maximum inside the range, then the greatest and the least value on it:
// the first keep of the local ones and those two, with how many there are in total.
Outcome extremes(const Curve& curve, Range range, std::size_t keep = std::numeric_limits<std::size_t>::max(),
                 std::size_t* total = nullptr);
// Every point where the two graphs meet in the range.
Outcome intersections(const Curve& a, const Curve& b, Range range);
// The signed area and the area of the absolute value; with other (a graph with points), also the
// area between the two.
Outcome areas(const Curve& curve, Range range, const Curve* other = nullptr);
// The tangent at x: the point, and the slope as its value.
std::variant<Finding, QString> tangent(const Curve& curve, double x);

// The derivative (by differences correct on unequal spacing, or on the formula) at the graph's
// points in the range; NaN Y where the graph breaks.
AnalysisShape derivativeShape(const Curve& curve, Range range);
// The running integral from the start of the range, at the same points.
AnalysisShape antiderivativeShape(const Curve& curve, Range range);

// The derivative and the running integral as analysis curves that follow their graph: on the
// formula while the points stay what it builds, else on the points.
enum class Derived { Derivative, Antiderivative };
std::shared_ptr<const AnalysisRecipe> derivedRecipe(Derived kind, const QString& formulaText, Range range);
// The tangent at x as a straight line from xFrom to xTo.
std::shared_ptr<const AnalysisRecipe> tangentRecipe(const QString& formulaText, double x, double xFrom, double xTo);
// "y = 1·x − 0,25"
QString lineText(double slope, double intercept);

} // namespace explore
