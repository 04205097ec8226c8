// One drag step on a graph of 100 000 points beside a full rebuild of the same series, each with
// and without repainting the chart, in one run; the ratios are printed.
#include "app/Unit_Glavn.h"
#include "support/ScriptedSeams.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
constexpr int kPoints = 100'000;

struct Scene {
    Scene()
    {
        form.resize(1280, 1024);
        form.Chart1->show();
        form.Chart1->resize(719, 900);
        for (int i = 0; i < kPoints; ++i) {
            auto p = std::make_unique<TPointG>();
            p->Koordin_X = i * 0.01;
            p->Koordin_Y = (i % 1000) * 0.1;
            p->Cvet = static_cast<qint32>(0xFFDC143Cu);
            form.List_Grafiki_1.append(std::move(p));
        }
        form.RedrawGrafik1();
        form.Chart1->replot(QCustomPlot::rpImmediateRefresh);
        form.Chart1ClickSeries(form.Chart1->series1(), kPoints / 2);
    }
    TForm_Glavn form{std::make_shared<ScriptedSeams>()};
};

// Made on first use and released before the application object goes.
std::unique_ptr<Scene> g_scene;
Scene& scene()
{
    if (!g_scene) g_scene = std::make_unique<Scene>();
    return *g_scene;
}

void dragStep(benchmark::State& state, bool repaint)
{
    Scene& s = scene();
    const QPointF a(300, 300), b(320, 280);
    int i = 0;
    for (auto _ : state) {
        s.form.Chart1MouseMove(++i % 2 ? a : b);
        if (repaint) s.form.Chart1->replot(QCustomPlot::rpImmediateRefresh);
    }
}

void fullRedraw(benchmark::State& state, bool repaint)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.form.RedrawGrafik1();
        if (repaint) s.form.Chart1->replot(QCustomPlot::rpImmediateRefresh);
    }
}

BENCHMARK_CAPTURE(dragStep, handler, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fullRedraw, rebuild, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dragStep, with_repaint, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullRedraw, with_repaint, true)->Unit(benchmark::kMillisecond);

// Keeps the real time of each benchmark so that the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.times.find(a), y = reporter.times.find(b);
        if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
            std::printf("%-48s %.3g\n", (std::string(a) + " / " + b).c_str(), x->second / y->second);
    };
    ratio("dragStep/handler", "fullRedraw/rebuild");
    ratio("dragStep/with_repaint", "fullRedraw/with_repaint");
    benchmark::Shutdown();
    g_scene.reset();
    return 0;
}
