// Creating the main window and painting it for the first time, beside an empty main window
// that holds one empty chart, both at 1280×1024.
#include "app/Unit_Glavn.h"
#include "support/ScriptedSeams.h"

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcustomplot.h>

namespace {
// Shows the window at full size and paints it now, as the first frame on the screen.
void firstPaint(QWidget& w) {
    w.show();
    w.resize(1280, 1024);
    w.repaint();
}

void BM_WindowMain(benchmark::State& state) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (auto _ : state) {
        auto* form = new TForm_Glavn(std::make_shared<ScriptedSeams>());
        firstPaint(*form);
        state.PauseTiming();
        delete form;
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
}

void BM_WindowEmpty(benchmark::State& state) {
    for (auto _ : state) {
        auto* window = new QMainWindow;
        window->setCentralWidget(new QCustomPlot);
        firstPaint(*window);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_WindowMain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowEmpty)->Unit(benchmark::kMillisecond);
