// The chart without the window: a series shows exactly the list it was given, keeps its look
// and order, and every look paints.
#include "chart/GrafikChart.h"
#include "chart/TextFit.h"
#include "support/PointRecords.h"

#include <QSet>
#include <QtTest>

class ChartTest : public QObject {
    Q_OBJECT
private slots:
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
        const QImage shot = chart.toPixmap(640, 480).toImage();
        QCOMPARE(shot.size(), QSize(640, 480));
        // The segments leading to the points on the X axis are drawn in those points' colours,
        // though their neighbours lie a billion times off the plot.
        QSet<QRgb> onAxis;
        for (int i = 0; i <= 100; i += 7)
            onAxis.insert(0xFF000000u | (i * 997u));
        int drawn = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                drawn += onAxis.contains(shot.pixel(x, y));
        QVERIFY2(drawn > 100, qPrintable(QString::number(drawn)));
    }

    void captionsFitTheWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short stays as it is") << QStringLiteral("Давление") << 1 << false;
        QTest::newRow("long wraps at words")
            << QStringLiteral("очень длинное название графика ").repeated(3) << 3 << false;
        QTest::newRow("too long ends in an ellipsis")
            << QStringLiteral("очень длинное название графика ").repeated(12) << 3 << true;
        QTest::newRow("one endless word is elided") << QStringLiteral("Ж").repeated(300) << 1 << true;
        QTest::newRow("its own lines are kept") << QStringLiteral("первая\nвторая") << 2 << false;
    }
    void captionsFitTheWidth() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        const QFont font(QStringLiteral("DejaVu Sans"), 12);
        const int width = 300;
        const QString fitted = fitText(text, font, width, 3);
        const QStringList out = fitted.split(u'\n');
        QCOMPARE(out.size(), lines);
        const QFontMetrics fm(font);
        for (const QString& line : out)
            QVERIFY2(fm.horizontalAdvance(line) <= width, qPrintable(line));
        QCOMPARE(fitted.contains(u'…'), elided);
        if (!elided)
            QCOMPARE(QString(fitted).replace(u'\n', u' ').simplified(),
                     QString(text).replace(u'\n', u' ').simplified());
    }

    void aLongTitleKeepsThePlotWhole() {
        GrafikChart chart;
        chart.resize(600, 500);
        const QStringList lines = {QStringLiteral("очень длинное название графика ").repeated(10)};
        chart.setTitleLines(lines);
        chart.replot();
        const QString axis = QStringLiteral("время от начала наблюдения, часы ").repeated(4);
        chart.setBottomAxisTitle(axis);
        chart.replot();
        QCOMPARE(chart.bottomAxisTitle(), axis);
        // Drawn, the caption stays within the plot's width, clear of the list of values.
        const QFontMetrics fm(chart.xAxis->labelFont());
        for (const QString& line : chart.xAxis->label().split(u'\n'))
            QVERIFY2(fm.horizontalAdvance(line) <= chart.axisRect()->width(), qPrintable(line));
        QCOMPARE(chart.titleLines(), lines); // what the chart holds is the whole text
        QVERIFY(chart.axisRect()->width() > 200);
        for (const QCPLayoutElement* e :
             {static_cast<QCPLayoutElement*>(chart.axisRect()), chart.plotLayout()->element(0, 0)})
            QVERIFY2(QRect(QPoint(), chart.size()).contains(e->outerRect()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(e->outerRect().x())
                                    .arg(e->outerRect().y())
                                    .arg(e->outerRect().width())
                                    .arg(e->outerRect().height())));
    }
};

QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
