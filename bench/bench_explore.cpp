// SPDX-License-Identifier: GPL-3.0-or-later
// The questions a graph answers: zeros, extremes and areas of a million points beside one plain
// pass over them; the derivative of a million-point graph drawn as a curve beside a full redraw of
// the graph; the zeros of sin(x) on 0…1000π refined on the formula beside evaluating it at
// 100 000 points.
#include "analysis/Explore.h"
#include "BenchScene.h"
#include "chart/GrafikChart.h"
#include "generators/Expression.h"
#include "generators/TypedCurve.h"
#include "model/DocumentHistory.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kMillion = 1'000'000;

const std::vector<StoredPoint>& recordedMillion() {
    static const std::vector<StoredPoint> points = [] {
        std::vector<StoredPoint> out;
        for (const QPointF& p : recordedPoints(kMillion)) out.push_back({p.x(), p.y() - 0.5, 0});
        return out;
    }();
    return points;
}

// The page's three questions of a whole graph, as it asks them: the rows it can show, and how
// many there are.
void askZerosExtremesAreas(benchmark::State& state, const explore::Curve& c) {
    constexpr std::size_t kShown = 10'000;
    std::size_t found = 0;
    for (auto _ : state) {
        std::size_t zeros = 0, extremes = 0;
        const explore::Outcome outcomes[] = {explore::zeros(c, {}, kShown, &zeros),
                                             explore::extremes(c, {}, kShown, &extremes), explore::areas(c, {})};
        found += zeros + extremes + std::get<std::vector<explore::Finding>>(outcomes[2]).size();
    }
    benchmark::DoNotOptimize(found);
    state.counters["zeros_extremes_areas"] = double(found) / double(state.iterations());
}

void BM_ExploreMillion(benchmark::State& state) {
    askZerosExtremesAreas(state, explore::Curve{recordedMillion(), nullptr});
}

// The same questions of a smooth graph: sin(x) densely sampled, a thousand answers of each kind.
void BM_ExploreMillionSmooth(benchmark::State& state) {
    static const std::vector<StoredPoint> points = [] {
        std::vector<StoredPoint> out;
        for (int i = 0; i < kMillion; ++i) {
            const double x = i * (1000 * std::numbers::pi / (kMillion - 1));
            out.push_back({x, std::sin(x), 0});
        }
        return out;
    }();
    askZerosExtremesAreas(state, explore::Curve{points, nullptr});
}

void BM_ExplorePlainPass(benchmark::State& state) {
    const auto& points = recordedMillion();
    for (auto _ : state) {
        double sum = 0;
        for (const StoredPoint& p : points) sum += p.Koordin_Y;
        benchmark::DoNotOptimize(sum);
    }
}

// A window whose graph 1 holds a million recorded points, laid out at full size and painted once.
struct WindowScene {
    explicit WindowScene(int n) {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        fillGraph1(*form, recordedPoints(n));
        showAtFullSize(*form);
        form->RedrawGrafik1();
        settle();
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
};

std::unique_ptr<WindowScene> g_derivativeScene;

// The derivative through the page, as the user asks for it: computed, put on the chart through
// the history and drawn; taken away again outside the timing.
void BM_DerivativeCurveMillion(benchmark::State& state) {
    if (!g_derivativeScene) g_derivativeScene = std::make_unique<WindowScene>(kMillion);
    TForm_Glavn& form = *g_derivativeScene->form;
    for (auto _ : state) {
        ui::click(form, "ПостроитьПроизводную");
        settle();
        state.PauseTiming();
        form.history().undo();
        settle();
        state.ResumeTiming();
    }
    if (!form.history().document().analysisCurves().empty()) state.SkipWithError("the curve was not taken away");
}

void BM_DerivativeFullRedraw(benchmark::State& state) {
    if (!g_derivativeScene) g_derivativeScene = std::make_unique<WindowScene>(kMillion);
    TForm_Glavn& form = *g_derivativeScene->form;
    for (auto _ : state) {
        form.RedrawGrafik1();
        settle();
    }
    g_derivativeScene.reset();
}

struct SineScene {
    SineScene() {
        const expr::CurveRecipe recipe{expr::CurveKind::Function, QStringLiteral("sin(x)"), {}, {}, 0,
                                       1000 * std::numbers::pi, 10'001};
        const auto built = expr::buildCurve(recipe);
        for (const QPointF& p : std::get<expr::Curve>(built).points) points.push_back({p.x(), p.y(), 0});
        formula = explore::Formula::of(points, expr::formulaText(recipe));
    }
    std::vector<StoredPoint> points;
    std::optional<explore::Formula> formula;
};

void BM_RefineSineZeros(benchmark::State& state) {
    static const SineScene scene;
    if (!scene.formula) return state.SkipWithError("the points are not the formula's");
    std::size_t zeros = 0;
    for (auto _ : state) {
        const explore::Outcome found = explore::zeros({scene.points, &*scene.formula}, {});
        zeros = std::get<std::vector<explore::Finding>>(found).size();
    }
    state.counters["zeros"] = double(zeros);
    if (zeros < 1000) state.SkipWithError("fewer than 1 000 zeros");
}

void BM_SineHundredThousand(benchmark::State& state) {
    const auto formula = explore::Formula::compile(QStringLiteral("sin(x)"));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 100'000; ++i) sum += formula->at(i * (1000 * std::numbers::pi / 99'999));
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_ExploreMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExploreMillionSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorePlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DerivativeCurveMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DerivativeFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefineSineZeros)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SineHundredThousand)->Unit(benchmark::kMillisecond);
