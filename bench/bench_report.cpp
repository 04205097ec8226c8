// SPDX-License-Identifier: GPL-3.0-or-later
// The report with the chart and its points: the whole command on a million-point graph, and the
// table alone at the limit and at ten times it, which is why there is a limit.
#include "BenchScene.h"
#include "export/ChartReport.h"
#include "support/ScriptedSeams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMillion = 1'000'000;

struct ReportScene {
    ReportScene() {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        fillGraph1(*form, recordedPoints(kMillion));
        showAtFullSize(*form);
        form->RedrawGrafik1();
        settle();
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
};

void BM_ChartReportMillion(benchmark::State& state) {
    ReportScene s;
    for (auto _ : state) {
        s.form->ОтчётСГрафикомClick();
        state.PauseTiming();
        for (const QString& path : s.seams->documents)
            QFile::remove(path);
        s.seams->documents.clear();
        state.ResumeTiming();
    }
    if (!s.seams->errors.isEmpty()) state.SkipWithError("the report was not written");
}

// The document alone, written as ODF, with a table of n rows and no picture.
void tableOf(benchmark::State& state, int n) {
    std::vector<StoredPoint> points;
    for (const QPointF& p : recordedPoints(n))
        points.push_back({p.x(), p.y(), 0});
    ChartReportInput input;
    input.made = QDateTime::currentDateTime();
    input.tableRows = n;
    ChartReportGraph g;
    g.title = QStringLiteral("1-й график");
    g.points = points;
    input.graphs = {g};
    for (auto _ : state)
        benchmark::DoNotOptimize(chartReportOdf(input).size());
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ChartReportTableLimit(benchmark::State& state) {
    tableOf(state, kChartReportTableRows);
}

void BM_ChartReportTableTenfold(benchmark::State& state) {
    tableOf(state, 10 * kChartReportTableRows);
}

} // namespace

BENCHMARK(BM_ChartReportMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChartReportTableLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChartReportTableTenfold)->Unit(benchmark::kMillisecond)->Iterations(1);
