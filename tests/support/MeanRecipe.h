// SPDX-License-Identifier: GPL-3.0-or-later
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
// Equal but for the last digits, against the curve's own size: a fit made again from its own
// answer may move by a few rounding steps, and more along a direction the data does not determine.
inline bool sameShape(const AnalysisShape& a, const AnalysisShape& b) {
    auto same = [](const std::vector<double>& u, const std::vector<double>& v) {
        if (u.size() != v.size()) return false;
        double size = 0;
        for (double e : u)
            if (std::isfinite(e)) size = std::max(size, std::fabs(e));
        for (std::size_t i = 0; i < u.size(); ++i)
            if (!(u[i] == v[i] || std::fabs(u[i] - v[i]) <= 1e-7 * size || (std::isnan(u[i]) && std::isnan(v[i]))))
                return false;
        return true;
    };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.lower, b.lower) && same(a.upper, b.upper);
}
