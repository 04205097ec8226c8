// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QTabWidget>
#include <QtTest>

// Runs a main window inside a temporary working directory and compares what its charts hold with
// its point lists. The directory is switched before the form is created, so relative paths used
// from then on resolve in that folder.
WindowFixture::WindowFixture(bool show) {
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    form = std::make_unique<TForm_Glavn>(seams);
    if (show) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    }
}

WindowFixture::~WindowFixture() {
    // The form is destroyed while the temporary folder is still current; dir, a member, is removed
    // after this body.
    form.reset();
    QDir::setCurrent(previousDir);
}

void WindowFixture::revealPanel() {
    ui::find<QTabWidget>(*form, "Закладки")->show();
    ui::find<GrafikChart>(*form, "Chart1")->show();
}

QList<double> listXs(const PointList& list) {
    QList<double> out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i)->Koordin_X;
    return out;
}

void verifySeriesMatchLists(const TForm_Glavn& f) {
    const std::pair<const PointList*, GraphSeries*> pairs[] = {{&f.List_Grafiki_1, ui::find<GrafikChart>(f, "Chart1")->series1()},
                                                               {&f.List_Grafiki_2, ui::find<GrafikChart>(f, "Chart1")->series2()}};
    for (auto [list, series] : pairs) {
        // A failed QCOMPARE returns from here, so the indices below fit both sides.
        QCOMPARE(series->count(), list->count());
        for (int i = 0; i < list->count(); ++i) {
            QCOMPARE(series->xValue(i), list->at(i)->Koordin_X);
            QCOMPARE(series->yValue(i), list->at(i)->Koordin_Y);
        }
    }
}
