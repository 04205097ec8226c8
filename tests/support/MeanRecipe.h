#pragma once

// A small recipe for the tests: the source's mean Y as a level line over its X range, with a
// band of one standard deviation when asked; it cannot be made from fewer than minPoints points.

#include "model/AnalysisCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>

class MeanRecipe : public AnalysisRecipe {
public:
    explicit MeanRecipe(int minPoints = 1, bool band = false) : m_minPoints(minPoints), m_band(band) {}

    std::variant<AnalysisShape, QString> compute(std::span<const StoredPoint> source) const override {
        double sum = 0, squares = 0, lo = HUGE_VAL, hi = -HUGE_VAL;
        int n = 0;
        for (const StoredPoint& p : source) {
            if (!std::isfinite(p.Koordin_X) || !std::isfinite(p.Koordin_Y)) continue;
            sum += p.Koordin_Y;
            squares += p.Koordin_Y * p.Koordin_Y;
            lo = std::min(lo, p.Koordin_X);
            hi = std::max(hi, p.Koordin_X);
            ++n;
        }
        if (n < m_minPoints || n == 0)
            return QStringLiteral("нужно не меньше %1 точек").arg(std::max(1, m_minPoints));
        const double mean = sum / n;
        AnalysisShape s;
        s.x = {lo, hi};
        s.y = {mean, mean};
        if (m_band) {
            const double sd = std::sqrt(std::max(0.0, squares / n - mean * mean));
            s.lower = {mean - sd, mean - sd};
            s.upper = {mean + sd, mean + sd};
        }
        return s;
    }

    static AnalysisCurve curve(GraphSlot source, const QString& label, int minPoints = 1, bool band = false) {
        AnalysisCurve c;
        c.source = source;
        c.label = label;
        c.recipe = std::make_shared<MeanRecipe>(minPoints, band);
        return c;
    }

private:
    int m_minPoints;
    bool m_band;
};

// Whether two shapes are the same to the last bit.
inline bool sameShape(const AnalysisShape& a, const AnalysisShape& b) {
    return a.x == b.x && a.y == b.y && a.lower == b.lower && a.upper == b.upper;
}
