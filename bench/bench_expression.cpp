// SPDX-License-Identifier: GPL-3.0-or-later
// Typed formulas: evaluating an expression at a million points beside the same formula compiled
// into the program, on a quiet machine and with another process keeping one core busy, and building a
// million-point curve into graph 1 with the tab's button beside putting the same points, made beforehand,
// into graph 1 and drawing them.
#include "BenchScene.h"
#include "generators/Expression.h"
#include "generators/TypedCurve.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kMillion = 1'000'000;
const QString kFormula = QStringLiteral("sin(x)*exp(-x/10)+x^2");

std::vector<double> arguments() {
    std::vector<double> in(kMillion);
    for (int i = 0; i < kMillion; ++i)
        in[std::size_t(i)] = i * 1e-4;
    return in;
}

// Another process spinning on one core for as long as this lives. It dies with the benchmark
// program, also when that crashes.
class BusyCore {
public:
    BusyCore() {
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(0);
            volatile unsigned long spins = 0;
            for (;;)
                spins = spins + 1;
        }
        // Give it time to be scheduled and take its core.
        if (pid > 0) usleep(20'000);
    }
    ~BusyCore() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;
    bool running() const { return pid > 0; }

private:
    pid_t pid = -1;
};

void evaluateTyped(benchmark::State& state) {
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

void evaluateCompiled(benchmark::State& state) {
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

void BM_ExpressionBulk(benchmark::State& state) {
    evaluateTyped(state);
}

void BM_ExpressionCompiledLoop(benchmark::State& state) {
    evaluateCompiled(state);
}

void BM_ExpressionBulkBusy(benchmark::State& state) {
    const BusyCore busy;
    if (!busy.running()) return state.SkipWithError("no process to keep a core busy");
    evaluateTyped(state);
}

void BM_ExpressionCompiledLoopBusy(benchmark::State& state) {
    const BusyCore busy;
    if (!busy.running()) return state.SkipWithError("no process to keep a core busy");
    evaluateCompiled(state);
}

// A window at full size with an empty graph 1, as after connecting the database.
struct CurveScene {
    CurveScene() {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        showAtFullSize(*form);
        form->RedrawGrafik1();
        settle();
        ui::find<GrafikChart>(*form, "Chart1")->installEventFilter(&counter);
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

// The tab as a user fills it for the curve.
void fillTab(TForm_Glavn& form) {
    ui::find<QLineEdit>(form, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
    ui::choose(form, "ВидКривой", 0);
    ui::find<QLineEdit>(form, "ВыражениеY")->setText(kFormula);
    ui::find<QLineEdit>(form, "НачалоДиапазона")->setText(QStringLiteral("0"));
    ui::find<QLineEdit>(form, "КонецДиапазона")->setText(QStringLiteral("100"));
    ui::find<QLineEdit>(form, "ЧислоТочек")->setText(QString::number(kMillion));
}

// What the build button does, timed as the user waits for it: evaluate, insert, draw. The build
// is taken back between runs, untimed.
void BM_BuildCurveMillion(benchmark::State& state) {
    CurveScene& s = scene();
    fillTab(*s.form);
    const int before = s.counter.paints;
    for (auto _ : state) {
        ui::click(*s.form, "ПостроитьВыражение");
        settle();
        state.PauseTiming();
        if (s.form->List_Grafiki_1.count() != kMillion)
            state.SkipWithError("graph 1 does not hold the curve");
        ui::click(*s.form, "Отменить");
        settle();
        state.ResumeTiming();
    }
    if (s.counter.paints - before < state.iterations()) state.SkipWithError("the chart was not repainted");
}

// The same points, made beforehand, put into graph 1 as one step and drawn: all of the build
// but the formula.
void BM_ShowCurveMillion(benchmark::State& state) {
    CurveScene& s = scene();
    const auto built = expr::buildCurve({expr::CurveKind::Function, kFormula, {}, {}, 0, 100, kMillion});
    std::vector<StoredPoint> points;
    for (const QPointF& p : std::get<expr::Curve>(built).points)
        points.push_back({p.x(), p.y(), qint32(0xFFDC143Cu)});
    const int before = s.counter.paints;
    for (auto _ : state) {
        s.form->history().insertPoints(GraphSlot::Formula, points, PointTexts(),
                                       DocumentHistory::Build::Expression);
        settle();
        state.PauseTiming();
        ui::click(*s.form, "Отменить");
        settle();
        state.ResumeTiming();
    }
    if (s.counter.paints - before < state.iterations()) state.SkipWithError("the chart was not repainted");
}
} // namespace

void releaseExpressionScenes() {
    g_scene.reset();
}

BENCHMARK(BM_ExpressionBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionCompiledLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionBulkBusy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionCompiledLoopBusy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCurveMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCurveMillion)->Unit(benchmark::kMillisecond);
