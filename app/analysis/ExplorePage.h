// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis panel's page of questions a graph answers: its zeros, extremes, intersections with
// the other graph and areas, listed in a table and marked on the chart; its derivative, running
// integral and tangent drawn as analysis curves through the history. Where the graph's points are
// what its typed formula builds, the answers are refined on the formula.

#include "app/window/Room.h"

#include "analysis/Explore.h"

#include <optional>
#include <vector>

class ResultMarkers;

class ExplorePage : public Room {
public:
    // Builds the page into the analysis panel's tabs, and the markers onto the chart.
    explicit ExplorePage(House& house);

    void findZeros();
    void findExtremes();
    void findIntersections();
    void computeAreas();
    void drawDerivative();
    void drawAntiderivative();
    void drawTangent();
    // The chart's X range into the range's boxes.
    void takeVisibleRange();
    // Empties the table and takes the markers away.
    void clearResults();
    // The table as tab-separated text on the clipboard.
    void copy();

    // At most this many results are listed and marked.
    static constexpr int kMaxShown = 10000;

private:
    GraphSlot source() const;
    // The graph's formula when its points are still what it builds, with the formula's text.
    struct Source {
        GraphSlot slot;
        std::span<const StoredPoint> points;
        std::optional<explore::Formula> formula;
        QString formulaText;
        explore::Curve curve() const { return {points, formula ? &*formula : nullptr}; }
    };
    Source sourceOf(GraphSlot slot) const;
    std::optional<explore::Range> range();
    // Lists and marks the findings, or shows the message.
    // total: how many were found, when the outcome keeps only the first of them.
    void show(const explore::Outcome& outcome, std::size_t total = 0);
    void rowChosen(int row);
    void addCurve(const QString& label, const std::shared_ptr<const AnalysisRecipe>& recipe, GraphSlot slot);

    ResultMarkers* m_markers = nullptr;
    std::vector<explore::Finding> m_shown;
};
