// Typed formulas: evaluating an expression at a million points beside the same formula compiled
// into the program, and building a million-point curve into graph 1 and drawing it beside
// drawing the same points alone.
#include "BenchScene.h"
#include "generators/Expression.h"
#include "generators/TypedCurve.h"
#include "support/ScriptedSeams.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {
constexpr int kMillion = 1'000'000;
const QString kFormula = QStringLiteral("sin(x)*exp(-x/10)+x^2");

std::vector<double> arguments() {
    std::vector<double> in(kMillion);
    for (int i = 0; i < kMillion; ++i)
        in[std::size_t(i)] = i * 1e-4;
    return in;
}

void BM_ExpressionBulk(benchmark::State& state) {
    auto compiled = expr::Expression::compile(kFormula, expr::Variable::X);
    const expr::Expression& e = std::get<expr::Expression>(compiled);
    const std::vector<double> in = arguments();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        e.evaluate(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}

void BM_ExpressionCompiledLoop(benchmark::State& state) {
    const std::vector<double> in = arguments();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            const double x = in[i];
            out[i] = std::sin(x) * std::exp(-x / 10) + x * x;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}

// A window at full size with an empty graph 1, as after connecting the database.
struct CurveScene {
    CurveScene() {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        showAtFullSize(*form);
        form->RedrawGrafik1();
        settle();
        form->Chart1->installEventFilter(&counter);
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
    PaintCounter counter;
};

std::unique_ptr<CurveScene> g_scene;
CurveScene& scene() {
    if (!g_scene) g_scene = std::make_unique<CurveScene>();
    return *g_scene;
}

const expr::CurveSpec kSpec{expr::CurveKind::Function, kFormula, {}, {}, 0, 100, kMillion};

// The curve's points as the document takes them; breaks are left to the graph's own drawing.
void buildIntoGraph1(TForm_Glavn& form) {
    const auto built = expr::buildCurve(kSpec);
    const auto& points = std::get<expr::Curve>(built).points;
    std::vector<StoredPoint> stored;
    stored.reserve(points.size());
    for (const QPointF& p : points)
        if (!std::isnan(p.y())) stored.push_back({p.x(), p.y(), qint32(0xFFDC143Cu)});
    form.document().insertPoints(GraphSlot::Graph1, stored, PointTexts());
}

void BM_BuildCurveMillion(benchmark::State& state) {
    CurveScene& s = scene();
    const int before = s.counter.paints;
    for (auto _ : state) {
        state.PauseTiming();
        s.form->document().clear(GraphSlot::Graph1);
        settle();
        state.ResumeTiming();
        buildIntoGraph1(*s.form);
        settle();
    }
    if (s.counter.paints - before < state.iterations()) state.SkipWithError("the chart was not repainted");
    if (s.form->List_Grafiki_1.count() != kMillion) state.SkipWithError("graph 1 does not hold the curve");
}

void BM_ReplotCurveMillion(benchmark::State& state) {
    CurveScene& s = scene();
    if (s.form->List_Grafiki_1.count() != kMillion) {
        s.form->document().clear(GraphSlot::Graph1);
        buildIntoGraph1(*s.form);
        settle();
    }
    const int before = s.counter.paints;
    for (auto _ : state) {
        s.form->Chart1->replot();
        settle();
    }
    if (s.counter.paints - before < state.iterations()) state.SkipWithError("the chart was not repainted");
}

} // namespace

void releaseExpressionScenes() {
    g_scene.reset();
}

BENCHMARK(BM_ExpressionBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionCompiledLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCurveMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotCurveMillion)->Unit(benchmark::kMillisecond);
