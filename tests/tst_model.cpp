// The point lists, the insertion position by X and the rebuild of a series from its list.
#include "model/GrafikChart.h"
#include "model/PointList.h"

#include <QtTest>

namespace {
std::unique_ptr<TPointG> point(double x, double y = 0.0, qint32 colour = 0) {
    auto p = std::make_unique<TPointG>();
    p->Koordin_X = x;
    p->Koordin_Y = y;
    p->Cvet = colour;
    return p;
}
} // namespace

Q_DECLARE_METATYPE(QList<double>)

class ModelTest : public QObject {
    Q_OBJECT
private slots:
    void insertIndex_data() {
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty list") << QList<double>{} << 5.0 << 0;
        QTest::newRow("sorted, equal X goes after all equals") << QList<double>{1, 2, 2, 3} << 2.0 << 3;
        QTest::newRow("sorted, before all") << QList<double>{1, 2, 2, 3} << 0.5 << 0;
        QTest::newRow("sorted, equal to last") << QList<double>{1, 2, 2, 3} << 3.0 << 4;
        QTest::newRow("sorted, past the end") << QList<double>{1, 2, 2, 3} << 10.0 << 4;
        QTest::newRow("unsorted, last qualifying entry decides") << QList<double>{5, 1, 7, 2} << 3.0 << 4;
        QTest::newRow("unsorted, x=1") << QList<double>{5, 1, 7, 2} << 1.0 << 2;
        QTest::newRow("unsorted, below all") << QList<double>{5, 1, 7, 2} << 0.0 << 0;
        QTest::newRow("unsorted, qualifying only at the front") << QList<double>{1, 9, 8} << 2.0 << 1;
    }
    void insertIndex() {
        QFETCH(QList<double>, xs);
        QFETCH(double, x);
        QFETCH(int, expected);
        PointList list;
        for (double v : xs)
            list.append(point(v));
        QCOMPARE(findInsertIndex(list, x), expected);
    }

    void insertKeepsOrderOfEqualX() {
        PointList list;
        TPointG* first = list.insert(findInsertIndex(list, 2.0), point(2.0, 1));
        TPointG* second = list.insert(findInsertIndex(list, 2.0), point(2.0, 2));
        list.insert(findInsertIndex(list, 1.0), point(1.0));
        QCOMPARE(list.indexOf(first), 1);
        QCOMPARE(list.indexOf(second), 2);
    }

    void removingTheSelectedRecordDropsTheSelection() {
        TPointG* selected = nullptr;
        PointList list(&selected);
        list.append(point(1));
        TPointG* b = list.append(point(2));
        selected = b;
        QVERIFY(list.remove(b));
        QCOMPARE(list.count(), 1);
        QVERIFY(selected == nullptr);
        QVERIFY(!list.remove(b)); // already gone: nothing to remove
    }

    void removingAnotherRecordKeepsTheSelection() {
        TPointG* selected = nullptr;
        PointList list(&selected);
        TPointG* a = list.append(point(1));
        selected = list.append(point(2));
        TPointG* keep = selected;
        list.remove(a);
        QCOMPARE(selected, keep);
    }

    void clearingDropsASelectionOnlyWhenItWasInTheList() {
        TPointG* selected = nullptr;
        PointList one(&selected), two(&selected);
        selected = one.append(point(1));
        two.append(point(2));
        two.clear();
        QVERIFY(selected != nullptr);
        one.clear();
        QVERIFY(selected == nullptr);
        QCOMPARE(one.count(), 0);
    }

    void redrawShowsExactlyTheList() {
        GrafikChart chart;
        PointList list;
        list.append(point(3.5, -1.25, static_cast<qint32>(0xFFDC143C)));
        list.append(point(1.0, 2.0, static_cast<qint32>(0xFF00FFFF)));
        list.append(point(2.0, 7.0, 0x11223344));
        GraphSeries* s = chart.series1();
        s->setPoints(list);
        QCOMPARE(s->count(), 3);
        for (int i = 0; i < list.count(); ++i) {
            QCOMPARE(s->xValue(i), list.at(i)->Koordin_X); // never sorted by X
            QCOMPARE(s->yValue(i), list.at(i)->Koordin_Y);
            QCOMPARE(static_cast<qint32>(s->valueColor(i)), list.at(i)->Cvet);
        }
        list.clear();
        s->setPoints(list);
        QCOMPARE(s->count(), 0);
        QVERIFY(s->data()->isEmpty());
    }

    void redrawKeepsTheSeriesLook() {
        GrafikChart chart;
        GraphSeries* s = chart.series2();
        s->setLineWidth(4.5);
        s->setMarksVisible(true);
        PointList list;
        list.append(point(1, 1));
        s->setPoints(list);
        QCOMPARE(s->lineWidth(), 4.5);
        QVERIFY(s->marksVisible());
        QVERIFY(s->pointerVisible());
    }

    void movingOneValueLeavesTheOthers() {
        GrafikChart chart;
        PointList list;
        for (int i = 0; i < 5; ++i)
            list.append(point(i, i * 10));
        GraphSeries* s = chart.series1();
        s->setPoints(list);
        s->setValue(2, -4.0, 99.0);
        QCOMPARE(s->xValue(2), -4.0);
        QCOMPARE(s->yValue(2), 99.0);
        QCOMPARE(s->xValue(1), 1.0); // keeps its place although its X passed the neighbours
        QCOMPARE(s->xValue(3), 3.0);
    }

    void seriesOrderAndNames() {
        GrafikChart chart;
        QCOMPARE(chart.plottable(0)->objectName(), QStringLiteral("График2"));
        QCOMPARE(chart.plottable(1)->objectName(), QStringLiteral("График1"));
        QCOMPARE(chart.series1()->name(), QStringLiteral("График1"));
        QVERIFY(chart.series2()->name().isEmpty());
    }

    void chartStartsWithItsOwnCaptions() {
        GrafikChart chart;
        QCOMPARE(chart.titleLines(), QStringList{QStringLiteral("График....")});
        QCOMPARE(chart.footLines(), QStringList{QStringLiteral("Пояснения под графиком....")});
        QCOMPARE(chart.bottomAxisTitle(), QStringLiteral("Ось X"));
        QCOMPARE(chart.leftAxisTitle(), QStringLiteral("Ось Y"));
    }

    void paintingEveryLookDoesNotFail() {
        // Draws each series with circles, marks, wide lines and coordinates far off the screen.
        GrafikChart chart;
        chart.resize(640, 480);
        PointList list;
        for (int i = 0; i < 200; ++i)
            list.append(point(i, (i % 7) * 1e9, static_cast<qint32>(0xFF000000u | (i * 997u))));
        list.append(point(1e300, -1e300));
        chart.series1()->setPoints(list);
        chart.series1()->setMarksVisible(true);
        chart.series1()->setLineWidth(10);
        chart.xAxis->setRange(0, 100);
        chart.yAxis->setRange(0, 10);
        const QPixmap shot = chart.toPixmap(640, 480);
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), QSize(640, 480));
    }
};

QTEST_MAIN(ModelTest)
#include "tst_model.moc"
