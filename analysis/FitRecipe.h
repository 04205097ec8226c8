// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fitted model as an analysis curve: its shape over an X range, and the recipe that fits it
// again when the source graph's points change.

#include "analysis/Fit.h"
#include "model/AnalysisCurve.h"

#include <memory>
#include <optional>
#include <utility>

namespace fit {

// The curve sampled evenly over [xFrom, xTo] (enough samples to look smooth), with the 95 % band
// when asked.
AnalysisShape curveShape(const Model& model, const Result& result, double xFrom, double xTo, bool band);

// Fits the model again from start over the source's points (those within xRange when given);
// the shape spans the data's X range. The failure's message when the fit fails.
std::shared_ptr<const AnalysisRecipe> makeRecipe(const Model& model, std::vector<double> start,
                                                 std::optional<std::pair<double, double>> xRange, bool band);

} // namespace fit
