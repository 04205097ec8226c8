// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Curves the program derives from a graph (a fit, and the like): drawn over the graphs with a
// label, never saved, computed again from their recipe whenever the source graph's points change.

#include "model/GraphSlot.h"
#include "model/StoredGraph.h"

#include <QColor>
#include <QString>

#include <memory>
#include <span>
#include <variant>
#include <vector>

// What is drawn: the curve, and a band around it when lower and upper are as long as x.
struct AnalysisShape {
    std::vector<double> x, y;
    std::vector<double> lower, upper;
    bool hasBand() const { return !x.empty() && lower.size() == x.size() && upper.size() == x.size(); }
};

// How a curve is made from its source's points; immutable, shared by the document and the undo
// history. A Russian message when it cannot be made from these points.
class AnalysisRecipe {
public:
    virtual ~AnalysisRecipe() = default;
    virtual std::variant<AnalysisShape, QString> compute(std::span<const StoredPoint> source) const = 0;
};

struct AnalysisCurve {
    quint64 id = 0; // given by the document, unique while it lives
    GraphSlot source = GraphSlot::Graph1;
    QString label;
    QColor colour;
    Qt::PenStyle style = Qt::DashLine;
    AnalysisShape shape;
    std::shared_ptr<const AnalysisRecipe> recipe;
    // Why the last computation failed; such a curve is not drawn until its source changes again.
    QString failure;
};
