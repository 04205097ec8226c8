// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FitRecipe.h"

#include <algorithm>

namespace fit {

namespace {

// Enough samples that a curve looks smooth at any width of the chart.
constexpr int kSamples = 1000;
constexpr int kRefitIterations = 500;

class FitRecipe final : public AnalysisRecipe {
public:
    FitRecipe(Model model, std::vector<double> start, std::optional<std::pair<double, double>> range, bool band)
        : m_model(std::move(model)), m_start(std::move(start)), m_range(range), m_band(band) {}

    std::variant<AnalysisShape, QString> compute(std::span<const StoredPoint> source) const override {
        const Data data = dataOf(source, m_range);
        if (data.count() == 0) return QStringLiteral("у графика не осталось точек для подбора");
        // From the last answer a changed graph's fit takes a few steps; the limit keeps a graph
        // that no longer suits the model from holding the window long.
        Options options;
        options.maxIterations = kRefitIterations;
        options.retry = false;
        auto fitted = fitModel(m_model, data, m_start, options);
        if (auto* failed = std::get_if<Failure>(&fitted)) return failed->message;
        const auto [lo, hi] = std::minmax_element(data.x.begin(), data.x.end());
        return curveShape(m_model, std::get<Result>(fitted), *lo, *hi, m_band);
    }

private:
    Model m_model;
    std::vector<double> m_start;
    std::optional<std::pair<double, double>> m_range;
    bool m_band;
};

} // namespace

AnalysisShape curveShape(const Model& model, const Result& result, double xFrom, double xTo, bool band) {
    AnalysisShape shape;
    const int samples = xTo > xFrom ? kSamples : 1;
    shape.x.resize(std::size_t(samples));
    for (int i = 0; i < samples; ++i)
        shape.x[std::size_t(i)] = samples == 1 ? xFrom : xFrom + (xTo - xFrom) * i / (samples - 1);
    shape.y.resize(shape.x.size());
    model.evaluate(shape.x, result.values, shape.y);
    if (band && result.degreesOfFreedom > 0) {
        shape.lower.resize(shape.x.size());
        shape.upper.resize(shape.x.size());
        confidenceBand(model, result, shape.x, shape.lower, shape.upper);
    }
    return shape;
}

std::shared_ptr<const AnalysisRecipe> makeRecipe(const Model& model, std::vector<double> start,
                                                 std::optional<std::pair<double, double>> xRange, bool band) {
    return std::make_shared<FitRecipe>(model, std::move(start), xRange, band);
}

} // namespace fit
