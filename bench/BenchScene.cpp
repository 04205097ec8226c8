// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchScene.h"
#include "support/WindowDriver.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <random>

std::vector<QPointF> recordedPoints(int n) {
    // The fixed seed repeats the same noise on every run, so timings from different runs measure
    // the same graph.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> noise(-4.0, 4.0);
    std::vector<QPointF> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.01;
        // A full wave takes 2π / 0.0005, about 12 566 in X or 1.26 million points; a million
        // points end near X = 10 000, about four fifths of a wave.
        out.emplace_back(x, 100.0 * std::sin(x * 0.0005) + noise(random));
    }
    return out;
}

void fillList(PointList& list, const std::vector<QPointF>& points, qint32 colour) {
    list.reserve(list.count() + int(points.size()));
    // One span of empty texts, added ahead of the loop, serves all the points.
    const int span = list.addTextSpan(PointTexts());
    for (const QPointF& p : points)
        list.insert(list.count(), {p.x(), p.y(), colour}, span);
}

void fillGraph1(TForm_Glavn& form, const std::vector<QPointF>& points, qint32 colour) {
    std::vector<StoredPoint> stored;
    stored.reserve(points.size());
    for (const QPointF& p : points)
        stored.push_back({p.x(), p.y(), colour});
    form.history().document().insertCopiesByX(GraphSlot::Graph1, stored, PointTexts());
}

void showAtFullSize(TForm_Glavn& form) {
    form.resize(1280, 1024);
    ui::find<QTabWidget>(form, "Закладки")->show();
    ui::find<GrafikChart>(form, "Chart1")->show();
    form.show();
    settle();
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Takes the times by value, so sorting leaves the caller's order alone. Needs at least one time;
// 4, 1, 3, 2 gives median 2.5, min 1, max 4.
Spread spread(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.front(), ms.back()};
}
