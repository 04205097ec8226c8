// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the graph library window on the 100 000-graph file, beside opening it on an empty file:
// the list reads only the rows it paints, so the two should differ little.
#include "bench/BenchLibrary.h"

#include "app/library/LibraryModel.h"
#include "app/library/LibraryWindow.h"
#include "app/library/ThumbnailMaker.h"
#include "bench/BenchScene.h"
#include "db/sqlite/GraphDatabase.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// The window's questions and messages go nowhere: the benchmarks ask none.
UiSeams& libraryWindowSeams() {
    static ScriptedSeams seams;
    return seams;
}

// From the command to the first paint of the list, in milliseconds; thumbnails follow on their
// own thread. Closing is not timed: it waits for the thumbnail being drawn.
double openWindow(GraphStore& store, int* rows) {
    QElapsedTimer timer;
    timer.start();
    auto w = std::make_unique<LibraryWindow>(store, libraryWindowSeams(), nullptr);
    w->applyFilter();
    w->show();
    const QPixmap painted = w->grab();
    benchmark::DoNotOptimize(painted.cacheKey());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *rows = w->model()->rowCount();
    return ms;
}
} // namespace

// On the 100 000-graph file, on one of a screenful of graphs and on an empty one in turns, so
// that a slow spell of the machine weighs on all alike; each figure is the median of its series.
static void BM_LibraryWindowOpen(benchmark::State& state) {
    QTemporaryDir dir;
    constexpr int kScreenful = 20;
    const QString fewPath =
        makeLibraryFile(kScreenful, kScreenful * 100, dir.filePath(QStringLiteral("few.mdb")));
    GraphDatabase full(QStringLiteral("bench library window")), few(QStringLiteral("bench few graphs")),
        empty(QStringLiteral("bench empty library"));
    full.open(libraryFile().path);
    few.open(fewPath);
    empty.open(dir.filePath(GraphDatabase::fileName()), true);
    std::vector<double> fullMs, fewMs, emptyMs;
    for (auto _ : state) {
        int fullRows = 0, fewRows = 0, emptyRows = 0;
        fullMs.push_back(openWindow(full, &fullRows));
        fewMs.push_back(openWindow(few, &fewRows));
        emptyMs.push_back(openWindow(empty, &emptyRows));
        if (fullRows == 0 || fewRows != kScreenful || emptyRows != 0) {
            state.SkipWithError("the library files are not what they should be");
            return;
        }
        state.SetIterationTime((fullMs.back() + fewMs.back() + emptyMs.back()) / 1000);
    }
    for (const auto& [name, series] :
         {std::pair{"full_ms", &fullMs}, {"few_ms", &fewMs}, {"empty_ms", &emptyMs}}) {
        const Spread s = spread(*series);
        state.counters[name] = s.median;
        state.counters[std::string(name) + "_min"] = s.min;
        state.counters[std::string(name) + "_max"] = s.max;
    }
}

BENCHMARK(BM_LibraryWindowOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// While the thumbnails of the first 100 rows are made on their thread and come back one by one, the
// longest time the window's event loop is busy with one turn: what a user could feel as a stall.
static void BM_LibraryThumbnailStall(benchmark::State& state) {
    GraphDatabase db(QStringLiteral("bench library thumbnails"));
    db.open(libraryFile().path);
    constexpr int kShown = 100;
    std::vector<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        // None cached, so every one is read, drawn and stored.
        QSqlQuery(QSqlDatabase::database(db.connectionName(), false))
            .exec(QStringLiteral("DELETE FROM Tab_Miniatyury"));
        auto w = std::make_unique<LibraryWindow>(db, libraryWindowSeams(), nullptr);
        w->applyFilter();
        w->resize(1280, 1024);
        w->show();
        settle();
        int made = 0;
        QObject::connect(w->findChild<ThumbnailMaker*>(), &ThumbnailMaker::made, w.get(), [&] { ++made; });
        state.ResumeTiming();
        LibraryModel* model = w->model();
        for (int row = 0; row < kShown; ++row)
            model->data(model->index(row, LibraryModel::Name), Qt::DecorationRole);
        QElapsedTimer all;
        all.start();
        qint64 longest = 0;
        while (made < kShown && all.elapsed() < 60'000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, turn.nsecsElapsed());
        }
        state.PauseTiming();
        if (made < kShown) state.SkipWithError("not every thumbnail came back");
        stalls.push_back(double(longest) / 1e6);
        w.reset();
        state.ResumeTiming();
    }
    const Spread s = spread(stalls);
    state.counters["stall_ms"] = s.median;
    state.counters["stall_ms_min"] = s.min;
    state.counters["stall_ms_max"] = s.max;
}

// One replot of the chart with nothing on it, at full size.
static void BM_ReplotEmptyChart(benchmark::State& state) {
    TForm_Glavn form;
    showAtFullSize(form);
    for (auto _ : state) {
        ui::find<GrafikChart>(form, "Chart1")->replot(QCustomPlot::rpImmediateRefresh);
        benchmark::DoNotOptimize(ui::find<GrafikChart>(form, "Chart1"));
    }
}

BENCHMARK(BM_LibraryThumbnailStall)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplotEmptyChart)->Unit(benchmark::kMillisecond)->MinTime(1.0);
