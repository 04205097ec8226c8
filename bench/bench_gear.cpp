// SPDX-License-Identifier: GPL-3.0-or-later
// Gear wheels: a wheel of 400 teeth with 200 points per flank built with the page's button, beside
// putting the same points, made beforehand, into graph 1 as one step and drawing them.
#include "BenchScene.h"
#include "chart/GrafikChart.h"
#include "generators/GearWheel.h"
#include "model/DocumentHistory.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
gear::GearRecipe bigWheel() {
    gear::GearRecipe r;
    r.wheel.z = 400;
    r.wheel.perFlank = 200;
    return r;
}

// A window at full size with an empty graph 1, as after connecting the database, the gear page in
// front.
struct GearScene {
    GearScene() {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        showAtFullSize(*form);
        form->RedrawGrafik1();
        ui::find<QTabWidget>(*form, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(*form, "ЗубчатоеКолесо"));
        settle();
        ui::find<GrafikChart>(*form, "Chart1")->installEventFilter(&counter);
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
    PaintCounter counter;
};

std::unique_ptr<GearScene> g_scene;
GearScene& scene() {
    if (!g_scene) g_scene = std::make_unique<GearScene>();
    return *g_scene;
}

// What the build button does, timed as the user waits for it: the outline, the table, the step,
// the drawing. The build is taken back between runs, untimed.
void BM_BuildGearWheel(benchmark::State& state) {
    GearScene& s = scene();
    const gear::GearRecipe r = bigWheel();
    ui::setNumber(*s.form, "ЧислоЗубьев", r.wheel.z);
    ui::setNumber(*s.form, "ТочекНаБоковину", r.wheel.perFlank);
    const auto expected = std::get<gear::Gear>(gear::buildGear(r)).wheel.points.size();
    const int before = s.counter.paints;
    for (auto _ : state) {
        ui::click(*s.form, "ПостроитьКолесо");
        settle();
        state.PauseTiming();
        if (std::size_t(s.form->List_Grafiki_1.count()) != expected)
            state.SkipWithError("graph 1 does not hold the wheel");
        ui::click(*s.form, "Отменить");
        settle();
        state.ResumeTiming();
    }
    if (s.counter.paints - before < state.iterations()) state.SkipWithError("the chart was not repainted");
}

void BM_ShowGearWheel(benchmark::State& state) {
    GearScene& s = scene();
    const auto built = gear::buildGear(bigWheel());
    std::vector<StoredPoint> points;
    for (const QPointF& p : std::get<gear::Gear>(built).wheel.points)
        points.push_back({p.x(), p.y(), qint32(0xFFDC143Cu)});
    const int before = s.counter.paints;
    for (auto _ : state) {
        s.form->history().replaceShared(GraphSlot::Formula, points, PointTexts(), DocumentHistory::Build::Gear, 0);
        settle();
        state.PauseTiming();
        ui::click(*s.form, "Отменить");
        settle();
        state.ResumeTiming();
    }
    if (s.counter.paints - before < state.iterations()) state.SkipWithError("the chart was not repainted");
}
} // namespace

void releaseGearScenes() {
    g_scene.reset();
}

BENCHMARK(BM_BuildGearWheel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowGearWheel)->Unit(benchmark::kMillisecond);
