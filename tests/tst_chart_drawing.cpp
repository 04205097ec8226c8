// What the chart draws when many points share a pixel, the bounds the axes fit to after values
// move in place, and the picture after a drag step, which repaints only the dragged series.
#include "chart/GrafikChart.h"
#include "support/WindowFixture.h"

#include <QtTest>

namespace {
constexpr qint32 kRed = qint32(0xFFFF0000u);
constexpr qint32 kBlue = qint32(0xFF0000FFu);
const QSize kSize(400, 300);

std::vector<TPointG> records(const QList<QPointF>& points, qint32 colour = kRed) {
    std::vector<TPointG> out;
    for (const QPointF& p : points) {
        TPointG point;
        point.Koordin_X = p.x();
        point.Koordin_Y = p.y();
        point.Cvet = colour;
        out.push_back(point);
    }
    return out;
}

void fill(PointList& list, const QList<QPointF>& points, qint32 colour = kRed) {
    for (const TPointG& p : records(points, colour))
        list.append(p);
}

QImage render(GrafikChart& chart) {
    chart.resize(kSize);
    chart.fitAxesToData();
    return chart.toPixmap(kSize.width(), kSize.height()).toImage();
}

// Red clearly outweighs green and blue: a pixel of a red line or circle, not of the white plot.
bool reddish(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120;
}
bool bluish(QRgb c) {
    return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120;
}
} // namespace

class ChartDrawingTest : public QObject {
    Q_OBJECT
private slots:
    // Thousands of points on one pixel column are drawn as a few; an outlier among them must
    // still reach its own pixel.
    void outlierAmongDenseColumnsIsDrawn_data() {
        QTest::addColumn<int>("outlier");
        QTest::addColumn<double>("height");
        QTest::newRow("spike in the middle") << 10'000 << 1.0;
        QTest::newRow("dip in the middle") << 10'000 << -1.0;
        QTest::newRow("spike at the start") << 0 << 1.0;
        QTest::newRow("spike at the end") << 19'999 << 1.0;
        QTest::newRow("spike one after the start") << 1 << 1.0;
    }
    void outlierAmongDenseColumnsIsDrawn() {
        QFETCH(int, outlier);
        QFETCH(double, height);
        QList<QPointF> points;
        for (int i = 0; i < 20'000; ++i)
            points << QPointF(i / 20'000.0, i == outlier ? height : 0.0);
        PointList list;
        fill(list, points);
        GrafikChart chart;
        chart.series1()->setPointerVisible(false);
        chart.series1()->setPoints(list);
        const QImage image = render(chart);
        const QPointF tip = chart.series1()->valueToPixel(points[outlier].x(), height);
        const QPointF base = chart.series1()->valueToPixel(points[outlier].x(), 0.0);
        // Two thirds of the way from the base to the tip the line must be there.
        const QPointF probe = base + (tip - base) * 2.0 / 3.0;
        bool found = false;
        for (int dx = -1; dx <= 1; ++dx)
            found = found || reddish(image.pixel(int(probe.x()) + dx, int(probe.y())));
        QVERIFY2(found, qPrintable(QStringLiteral("no line at %1,%2").arg(probe.x()).arg(probe.y())));
    }

    // Points on one pixel in turn of colour: the one drawn last is on top, as when every circle
    // is drawn.
    void lastCircleOnAPixelIsOnTop_data() {
        QTest::addColumn<QList<qint32>>("colours");
        QTest::addColumn<bool>("redOnTop");
        QTest::newRow("red blue red") << QList<qint32>{kRed, kBlue, kRed} << true;
        QTest::newRow("red red blue") << QList<qint32>{kRed, kRed, kBlue} << false;
        QTest::newRow("blue red red") << QList<qint32>{kBlue, kRed, kRed} << true;
    }
    void lastCircleOnAPixelIsOnTop() {
        QFETCH(QList<qint32>, colours);
        QFETCH(bool, redOnTop);
        PointList list;
        fill(list, {QPointF(0, 0)});
        for (qint32 c : colours)
            fill(list, {QPointF(5, 5)}, c);
        fill(list, {QPointF(10, 10)});
        GrafikChart chart;
        chart.series1()->setPoints(list);
        chart.series1()->setLineWidth(0.1);
        const QImage image = render(chart);
        const QPointF at = chart.series1()->valueToPixel(5, 5);
        // Beside the centre, off the line that runs through it diagonally.
        const QRgb c = image.pixel(int(at.x()) + 1, int(at.y()) + 2);
        QVERIFY2(redOnTop ? reddish(c) : bluish(c), qPrintable(QString::number(c, 16)));
    }

    // Values moved in place take the bounds with them: the axes fit as they would to a series
    // built anew from the same values.
    void boundsFollowValuesMovedInPlace_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("to");
        QTest::newRow("highest point moves down") << 2 << QPointF(2, 1);
        QTest::newRow("lowest point moves up") << 0 << QPointF(0, 3);
        QTest::newRow("rightmost point moves left") << 3 << QPointF(1.5, 2);
        QTest::newRow("middle point beyond all") << 1 << QPointF(-7, 40);
        QTest::newRow("edge point moves along its edge") << 2 << QPointF(2.5, 9);
    }
    void boundsFollowValuesMovedInPlace() {
        QFETCH(int, index);
        QFETCH(QPointF, to);
        QList<QPointF> points{{0, -1}, {1, 2}, {2, 9}, {3, 4}};
        PointList list;
        fill(list, points);
        GrafikChart moved;
        moved.series1()->setPoints(list);
        moved.fitAxesToData();
        moved.series1()->setValue(index, to.x(), to.y());
        moved.fitAxesToData();

        points[index] = to;
        PointList fresh;
        fill(fresh, points);
        GrafikChart rebuilt;
        rebuilt.series1()->setPoints(fresh);
        rebuilt.fitAxesToData();
        QCOMPARE(moved.xAxis->range().lower, rebuilt.xAxis->range().lower);
        QCOMPARE(moved.xAxis->range().upper, rebuilt.xAxis->range().upper);
        QCOMPARE(moved.yAxis->range().lower, rebuilt.yAxis->range().lower);
        QCOMPARE(moved.yAxis->range().upper, rebuilt.yAxis->range().upper);
    }

    // A drag step repaints the dragged series on its own; the window must show the point where
    // it now is, for either graph.
    void dragStepShowsThePointWhereItIs_data() {
        QTest::addColumn<int>("graph");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
    }
    void dragStepShowsThePointWhereItIs() {
        QFETCH(int, graph);
        WindowFixture fx(true);
        fx.revealPanel();
        TForm_Glavn& f = *fx.form;
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        f.document().replacePoints(graph == 1 ? GraphSlot::Graph1 : GraphSlot::Graph2,
                                   records({QPointF(0, 0), QPointF(5, 5), QPointF(10, 0)}));
        graph == 1 ? f.RedrawGrafik1() : f.RedrawGrafik2();
        GraphSeries* series = graph == 1 ? f.Chart1->series1() : f.Chart1->series2();
        f.Chart1ClickSeries(series, 1);
        QCoreApplication::processEvents(); // nothing queued from before may repaint the step
        // Down to the level of the outer points, where no line ran before the step.
        const QPointF target = series->valueToPixel(5, 0);
        QVERIFY(!reddish(f.Chart1->grab().toImage().pixel(target.toPoint())));
        f.Chart1MouseMove(target);
        QCoreApplication::processEvents();
        QVERIFY(reddish(f.Chart1->grab().toImage().pixel(target.toPoint())));
        QCOMPARE(list.at(1)->Koordin_Y, series->yValue(1));
        QVERIFY(qAbs(list.at(1)->Koordin_Y) < 0.2);
        verifySeriesMatchLists(f);
    }
};

QTEST_MAIN(ChartDrawingTest)
#include "tst_chart_drawing.moc"
