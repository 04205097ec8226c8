// SPDX-License-Identifier: GPL-3.0-or-later
// While the fitting page fits a model to a 1 000 000-point graph on its thread, the longest time
// the window's event loop is busy with one turn, from the click until the curve is on the chart:
// what a user could feel as a stall.
#include "BenchScene.h"
#include "model/DocumentHistory.h"
#include "support/WindowDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <cmath>

static void BM_FitWindowStall(benchmark::State& state) {
    std::vector<QPointF> points;
    points.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        const double x = i * 0.01;
        points.emplace_back(x, 600 * (1 - std::exp(-2e-4 * x)) + std::sin(i * 0.7));
    }
    std::vector<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        TForm_Glavn form;
        showAtFullSize(form);
        fillGraph1(form, points);
        settle();
        ui::click(form, "ПоказатьАнализ");
        ui::choose(form, "МодельАппроксимации", 9);
        auto* expression = ui::find<QLineEdit>(form, "ВыражениеМодели");
        expression->setText(QStringLiteral("b1*(1-exp(-b2*x))"));
        emit expression->editingFinished();
        auto* table = ui::find<QTableWidget>(form, "ПараметрыМодели");
        table->item(0, 1)->setText(QStringLiteral("500"));
        table->item(1, 1)->setText(QStringLiteral("0,0001"));
        settle();
        const std::size_t before = form.document().analysisCurves().size();
        state.ResumeTiming();
        QElapsedTimer all;
        all.start();
        qint64 longest = 0;
        {
            QElapsedTimer turn;
            turn.start();
            ui::click(form, "Аппроксимировать");
            longest = turn.nsecsElapsed();
            state.counters["click_ms"] = double(longest) / 1e6;
        }
        while (form.document().analysisCurves().size() == before && all.elapsed() < 120'000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, turn.nsecsElapsed());
        }
        // The curve's own repaint belongs to the fit too.
        {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, turn.nsecsElapsed());
        }
        state.PauseTiming();
        if (form.document().analysisCurves().size() == before) state.SkipWithError("the fit brought no curve");
        stalls.push_back(double(longest) / 1e6);
        state.ResumeTiming();
    }
    const Spread s = spread(stalls);
    state.counters["stall_ms"] = s.median;
    state.counters["stall_ms_min"] = s.min;
    state.counters["stall_ms_max"] = s.max;
}

BENCHMARK(BM_FitWindowStall)->Unit(benchmark::kMillisecond)->Iterations(3);
