// SPDX-License-Identifier: GPL-3.0-or-later
// SVG and PDF export of a million-point graph, beside the bitmap export of the same graph
// (BM_ExportBitmap in bench_chart.cpp) in the same run.
#include "BenchScene.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kMillion = 1'000'000;

// The window as after loading the points into graph 1, at the bitmap benchmark's size.
struct VectorScene {
    VectorScene() {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        showAtFullSize(*form);
        fillGraph1(*form, recordedPoints(kMillion));
        settle();
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
};
std::unique_ptr<VectorScene> g_scene;

void exportPicture(benchmark::State& state, QAction* (*command)(TForm_Glavn&), const char* fileName) {
    if (!g_scene) g_scene = std::make_unique<VectorScene>();
    VectorScene& s = *g_scene;
    const QString file = QDir(s.dir.path()).filePath(QString::fromLatin1(fileName));
    for (auto _ : state) {
        s.seams->saveFiles << file;
        command(*s.form)->trigger();
    }
    if (!QFileInfo::exists(file) || !s.seams->errors.isEmpty())
        return state.SkipWithError("no picture was written");
    state.counters["file_kb"] = double(QFileInfo(file).size()) / 1024;
}

void BM_ExportSvgMillion(benchmark::State& state) {
    exportPicture(
        state, [](TForm_Glavn& f) { return ui::find<QAction>(f, "СохрВSVG"); }, "chart.svg");
}

void BM_ExportPdfMillion(benchmark::State& state) {
    exportPicture(
        state, [](TForm_Glavn& f) { return ui::find<QAction>(f, "СохрВPDF"); }, "chart.pdf");
}
} // namespace

void releaseVectorScenes() {
    g_scene.reset();
}

BENCHMARK(BM_ExportSvgMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdfMillion)->Unit(benchmark::kMillisecond);
