// Opening the graph library window on the 100 000-graph file, beside opening it on an empty file:
// the list reads only the rows it paints, so the two should differ little.
#include "bench/BenchLibrary.h"

#include "app/LibraryModel.h"
#include "app/LibraryWindow.h"
#include "app/ThumbnailMaker.h"
#include "bench/BenchScene.h"
#include "db/GraphDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// From the command to the first paint of the list; thumbnails follow on their own thread.
void openWindow(benchmark::State& state, const QString& path) {
    GraphDatabase db(QStringLiteral("bench library window"));
    db.open(path);
    for (auto _ : state) {
        auto w = std::make_unique<LibraryWindow>(db, nullptr);
        w->applyFilter();
        w->show();
        const QPixmap painted = w->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        // Closing waits for the thumbnail being drawn; that is not opening.
        state.PauseTiming();
        if (w->findChild<QTableView*>()->model()->rowCount() == 0 && path == libraryFile().path)
            state.SkipWithError("the library file is empty");
        w.reset();
        state.ResumeTiming();
    }
}
} // namespace

static void BM_LibraryWindowOpen(benchmark::State& state) {
    openWindow(state, libraryFile().path);
}

static void BM_LibraryWindowOpenEmpty(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(GraphDatabase::fileName());
    {
        GraphDatabase db(QStringLiteral("bench empty library"));
        db.open(path, true);
    }
    openWindow(state, path);
}

BENCHMARK(BM_LibraryWindowOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LibraryWindowOpenEmpty)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
        auto w = std::make_unique<LibraryWindow>(db, nullptr);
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
    std::sort(stalls.begin(), stalls.end());
    state.counters["stall_ms"] = stalls[stalls.size() / 2];
    state.counters["stall_ms_min"] = stalls.front();
    state.counters["stall_ms_max"] = stalls.back();
}

// One replot of the chart with nothing on it, at full size.
static void BM_ReplotEmptyChart(benchmark::State& state) {
    TForm_Glavn form;
    showAtFullSize(form);
    for (auto _ : state) {
        form.Chart1->replot(QCustomPlot::rpImmediateRefresh);
        benchmark::DoNotOptimize(form.Chart1);
    }
}

BENCHMARK(BM_LibraryThumbnailStall)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplotEmptyChart)->Unit(benchmark::kMillisecond)->MinTime(1.0);
