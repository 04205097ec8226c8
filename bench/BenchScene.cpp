#include "BenchScene.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <cmath>
#include <random>

std::vector<QPointF> recordedPoints(int n) {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> noise(-4.0, 4.0);
    std::vector<QPointF> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.01;
        out.emplace_back(x, 100.0 * std::sin(x * 0.0005) + noise(random));
    }
    return out;
}

void fillList(PointList& list, const std::vector<QPointF>& points, qint32 colour) {
    list.reserve(list.count() + int(points.size()));
    for (const QPointF& p : points) {
        auto point = std::make_unique<TPointG>();
        point->Koordin_X = p.x();
        point->Koordin_Y = p.y();
        point->Cvet = colour;
        list.append(std::move(point));
    }
}

void showAtFullSize(TForm_Glavn& form) {
    form.resize(1280, 1024);
    form.Закладки->show();
    form.Chart1->show();
    form.show();
    settle();
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
