// SPDX-License-Identifier: GPL-3.0-or-later
// The chart without the window: a series shows exactly the list it is given, keeps its look
// and order, and every look paints. In the window: a drag, which repaints only around the dragged
// point, shows what a full replot shows.
#include "chart/GrafikChart.h"
#include "chart/TextFit.h"
#include "support/PointRecords.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QSet>
#include <QtTest>

#include <cmath>

namespace {
// Where two pictures differ: how many pixels, within which rectangle.
QString difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return QStringLiteral("sizes differ");
    int count = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
    return QStringLiteral("%1 pixels differ within (%2, %3) %4x%5")
        .arg(count)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}
} // namespace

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

    // The list of values is drawn from a picture of its own; its dotted frame must be whole in it,
    // right and bottom edges too.
    void theValuesPanelShowsItsWholeFrame() {
        GrafikChart chart;
        chart.resize(800, 600);
        PointList list;
        for (int i = 0; i < 5; ++i)
            list.append(point(i, i * i));
        chart.series1()->setPoints(list);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot(QCustomPlot::rpImmediateRefresh);
        const QImage shot = chart.grab().toImage();
        const QRect r = chart.plotLayout()->element(1, 1)->rect();
        QVERIFY(!r.isEmpty());
        const auto frame = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12 && c.red() > 0x50 &&
                   c.red() < 0xB0;
        };
        int left = 0, right = 0, top = 0, bottom = 0;
        for (int y = r.top() + 8; y < r.bottom() - 8; ++y) {
            left += frame(r.left(), y) || frame(r.left() + 1, y);
            right += frame(r.right(), y) || frame(r.right() - 1, y);
        }
        for (int x = r.left() + 8; x < r.right() - 8; ++x) {
            top += frame(x, r.top()) || frame(x, r.top() + 1);
            bottom += frame(x, r.bottom()) || frame(x, r.bottom() - 1);
        }
        // A dotted line: about every other pixel along each edge.
        QVERIFY2(left > r.height() / 4 && right > r.height() / 4,
                 qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
        QVERIFY2(top > r.width() / 4 && bottom > r.width() / 4,
                 qPrintable(QStringLiteral("top %1, bottom %2").arg(top).arg(bottom)));
    }

    // A drag step repaints only where the point and its segments were and are; after a few steps
    // the chart must show exactly what a full replot of the same graphs shows.
    void dragShowsWhatAFullReplotShows_data() {
        QTest::addColumn<int>("graph");
        QTest::addColumn<bool>("circles");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<bool>("view3D");
        QTest::addColumn<double>("lineWidth");
        QTest::newRow("plain line") << 1 << false << false << false << 1.0;
        QTest::newRow("circles") << 1 << true << false << false << 1.0;
        QTest::newRow("circles and value marks") << 1 << true << true << false << 1.0;
        QTest::newRow("3D, circles, wide line") << 1 << true << false << true << 6.0;
        QTest::newRow("graph 2 under graph 1, 3D") << 2 << true << false << true << 2.0;
    }
    void dragShowsWhatAFullReplotShows() {
        QFETCH(int, graph);
        QFETCH(bool, circles);
        QFETCH(bool, marks);
        QFETCH(bool, view3D);
        QFETCH(double, lineWidth);
        WindowFixture fx(true);
        fx.revealPanel();
        TForm_Glavn& f = *fx.form;
        f.resize(1200, 900);
        GraphDocument& doc = f.history().document();
        // Dense enough that many points share a pixel column, in runs of colours; graph 2 crosses
        // graph 1. The point dragged stands out above the rest, so the press picks it.
        constexpr int n = 3000, dragged = n / 2;
        for (GraphSlot slot : {GraphSlot::Graph1, GraphSlot::Graph2}) {
            const double shift = slot == GraphSlot::Graph1 ? 0.0 : 0.5;
            std::vector<TPointG> points;
            for (int i = 0; i < n; ++i) {
                const qint32 colour = qint32(0xFF000000u | (0x3F1F7Fu * unsigned(1 + i / 200 % 5)));
                points.push_back(point(i * 0.01, std::sin(i * 0.02 + shift) + (i % 7) * 0.05, colour));
            }
            if (slot == (graph == 1 ? GraphSlot::Graph1 : GraphSlot::Graph2)) points[dragged].Koordin_Y = 4;
            doc.replacePoints(slot, points);
            doc.setLook(slot, GraphLook{lineWidth, std::nullopt, circles, marks});
        }
        doc.setView3D(view3D);
        f.RedrawGrafik1();
        f.RedrawGrafik2();
        ui::find<GrafikChart>(f, "Chart1")->replot(); // lays the axes out, so values map to pixels
        QCoreApplication::processEvents();

        GraphSeries* s = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        const PointRef record = list.at(dragged);
        const QImage before = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        QPoint at = s->valueToPixel(s->xValue(dragged), s->yValue(dragged)).toPoint();
        // The point moves with the pointer from where it is pressed, not to the pointer's pixel.
        const double pressedY = record->Koordin_Y;
        const double pressedAt = s->pixelToValue(at).y();
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        QCOMPARE(f.Selected_Point, record);
        QCoreApplication::processEvents();
        // Down into the graphs, across the other one and back up a little.
        for (const QPoint step : {QPoint(12, 60), QPoint(-40, 90), QPoint(25, 30), QPoint(3, -45)}) {
            at += step;
            QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), at);
            QCoreApplication::processEvents();
        }
        const double y = pressedY + (s->pixelToValue(at).y() - pressedAt);
        QCOMPARE(record->Koordin_Y, y);
        QCOMPARE(s->yValue(dragged), y);
        const QImage dragging = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        QVERIFY(dragging != before);
        ui::find<GrafikChart>(f, "Chart1")->replot(QCustomPlot::rpImmediateRefresh);
        const QImage replotted = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        QVERIFY2(dragging == replotted, qPrintable(difference(dragging, replotted)));

        // And once the button is up.
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        const QImage released = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        ui::find<GrafikChart>(f, "Chart1")->replot(QCustomPlot::rpImmediateRefresh);
        const QImage replottedAfter = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        QVERIFY2(released == replottedAfter, qPrintable(difference(released, replottedAfter)));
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
