// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history's figures: undoing and redoing the clear of a million-point graph in the window,
// each beside a full redraw of that graph (BM_FullRedrawMillion), and the memory a thousand drag
// steps hold.
#include "BenchScene.h"
#include "model/DocumentHistory.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <memory>

namespace {
constexpr int kMillion = 1'000'000;

// A window whose graph 1 holds a million points, and a history over its document.
struct UndoScene {
    UndoScene() {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        fillGraph1(*form, recordedPoints(kMillion));
        showAtFullSize(*form);
        ui::find<GrafikChart>(*form, "Chart1")->installEventFilter(&counter);
        history = std::make_unique<DocumentHistory>(form->history().document());
        history->clear(GraphSlot::Graph1);
        history->undo();
        settle();
    }
    bool full() const { return form->List_Grafiki_1.count() == kMillion; }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
    std::unique_ptr<DocumentHistory> history;
    PaintCounter counter;
};

std::unique_ptr<UndoScene> g_scene;
UndoScene& undoScene() {
    if (!g_scene) g_scene = std::make_unique<UndoScene>();
    return *g_scene;
}

// Times one way of the clear, the other way done untimed ahead of each; each timed way is painted.
void timeClear(benchmark::State& state, bool undo) {
    UndoScene& s = undoScene();
    const int before = s.counter.paints;
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        undo ? s.history->redo() : s.history->undo();
        settle();
        state.ResumeTiming();
        undo ? s.history->undo() : s.history->redo();
        settle();
        right = right && s.full() == undo;
    }
    if (!s.full()) s.history->undo();
    settle();
    if (!right) state.SkipWithError("the graph did not come back or go");
    if (s.counter.paints - before < 2 * state.iterations())
        state.SkipWithError("the chart was not repainted every step");
}

void BM_UndoClearMillion(benchmark::State& state) {
    timeClear(state, true);
}

void BM_RedoClearMillion(benchmark::State& state) {
    timeClear(state, false);
}

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::size_t residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// The document alone: what the window draws has nothing to do with what the history holds.
void BM_DragStepsMemory(benchmark::State& state) {
    constexpr int kSteps = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        GraphDocument doc;
        {
            std::vector<StoredPoint> points;
            points.reserve(kMillion);
            for (const QPointF& p : recordedPoints(kMillion))
                points.push_back({p.x(), p.y(), qint32(0xFFDC143Cu)});
            doc.insertCopiesByX(GraphSlot::Graph1, points, PointTexts());
        }
        DocumentHistory history(doc);
        auto dragOnce = [&](int i) {
            const int at = int((qint64(i) * 7919) % kMillion);
            history.pick(GraphSlot::Graph1, at);
            const PointList& l = doc.list(GraphSlot::Graph1);
            history.dragTo(l.x(at) + 0.5, l.y(at) - 2.0);
            history.dragTo(l.x(at) + 1.0, l.y(at) + 3.0);
            history.endDrag();
        };
        dragOnce(0); // whatever a first step makes once is not the steps' cost
        malloc_trim(0);
        const std::size_t used = history.memoryUsed(), heap = heapInUse(), resident = residentBytes();
        state.ResumeTiming();
        for (int i = 1; i <= kSteps; ++i)
            dragOnce(i);
        state.PauseTiming();
        if (history.stack().count() != kSteps + 1) state.SkipWithError("not every drag became a step");
        state.counters["history_bytes"] = double(history.memoryUsed() - used);
        state.counters["heap_bytes"] = double(heapInUse()) - double(heap);
        state.counters["rss_bytes"] = double(residentBytes()) - double(resident);
        state.ResumeTiming();
    }
}
} // namespace

void releaseHistoryScenes() {
    g_scene.reset();
}

BENCHMARK(BM_UndoClearMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoClearMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
