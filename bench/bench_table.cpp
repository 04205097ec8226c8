// SPDX-License-Identifier: GPL-3.0-or-later
// The table of points: a page of scrolling over a million-point graph beside the same over a
// thousand points. The view is the window's own set-up over the document, shown and painted at
// every step; a table that did per-row work would fall behind with the million.
#include "BenchScene.h"
#include "app/table/PointTableModel.h"

#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {
struct TableScene {
    explicit TableScene(int n) {
        model = std::make_unique<PointTableModel>(document, GraphSlot::Graph1);
        std::vector<StoredPoint> points;
        points.reserve(std::size_t(n));
        for (const QPointF& p : recordedPoints(n))
            points.push_back({p.x(), p.y(), qint32(0xFFDC143Cu)});
        document.insertCopiesByX(GraphSlot::Graph1, points, PointTexts());
        setUpPointTableView(&view, model.get());
        view.resize(330, 700);
        view.show();
        view.viewport()->installEventFilter(&counter);
        settle();
    }
    GraphDocument document;
    std::unique_ptr<PointTableModel> model;
    QTableView view;
    PaintCounter counter;
};

std::map<int, std::unique_ptr<TableScene>> g_scenes;
TableScene& tableScene(int n) {
    auto& s = g_scenes[n];
    if (!s) s = std::make_unique<TableScene>(n);
    return *s;
}

// One page down per step, back to the top after the last, each step painted ahead of the next.
void scrollByPages(benchmark::State& state, int n) {
    TableScene& s = tableScene(n);
    QScrollBar* bar = s.view.verticalScrollBar();
    if (s.model->rowCount() != n || bar->maximum() <= bar->pageStep()) {
        state.SkipWithError("the table does not show the graph");
        return;
    }
    const int before = s.counter.paints;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        s.view.viewport()->repaint();
    }
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the table was not painted every step");
}

void BM_TableScrollMillion(benchmark::State& state) {
    scrollByPages(state, 1'000'000);
}

void BM_TableScrollThousand(benchmark::State& state) {
    scrollByPages(state, 1'000);
}
} // namespace

BENCHMARK(BM_TableScrollMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScrollThousand)->Unit(benchmark::kMillisecond);

void releaseTableScenes() {
    g_scenes.clear();
}
