// Opening the graph library window on the 100 000-graph file, beside opening it on an empty file:
// the list reads only the rows it paints, so the two should differ little.
#include "bench/BenchLibrary.h"

#include "app/LibraryWindow.h"
#include "db/GraphDatabase.h"

#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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
