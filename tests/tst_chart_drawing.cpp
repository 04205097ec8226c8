// SPDX-License-Identifier: GPL-3.0-or-later
// What the chart draws when many points share a pixel, the bounds the axes fit to after values
// move in place, the picture after a drag step, which repaints only the dragged series, and breaks
// in a curve: a gap in every picture, left out of the fitting and never picked.
#include "chart/ChartPicture.h"
#include "chart/ChartReadout.h"
#include "chart/GrafikChart.h"
#include "export/VectorExport.h"
#include "model/CurveBreak.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QSvgRenderer>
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

// The ways a chart leaves the program: the screen's layers (the bitmap export grabs them), a
// picture painted anew (the report's and the printer's), and an SVG file, read back by Qt's own renderer.
enum class Picture { Screen, Painted, Svg };

// fit: the axes fitted to the points, else left as they are.
QImage picture(GrafikChart& chart, Picture kind, bool fit = true) {
    chart.resize(kSize);
    if (fit) chart.fitAxesToData();
    chart.replot(QCustomPlot::rpImmediateRefresh);
    switch (kind) {
    case Picture::Screen:
        return chart.grab().toImage();
    case Picture::Painted: {
        QImage image(kSize, QImage::Format_ARGB32);
        image.fill(Qt::white);
        paintChart(chart, image, QRectF(QPointF(), kSize));
        return image;
    }
    case Picture::Svg: {
        const QByteArray svg =
            svgPicture([&](QPaintDevice& device, const QRectF& target) { paintChart(chart, device, target); },
                       kSize, QStringLiteral("разрыв"));
        QSvgRenderer renderer(svg);
        QImage image(kSize, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        renderer.render(&p, QRectF(QPointF(), kSize));
        return image;
    }
    }
    return {};
}

// Whether any pixel within a pixel of the point is reddish.
bool reddishAround(const QImage& image, const QPointF& at) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (reddish(image.pixel(int(at.x()) + dx, int(at.y()) + dy))) return true;
    return false;
}
} // namespace

Q_DECLARE_METATYPE(Picture)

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
    // it currently is, for either graph.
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
        f.history().document().replacePoints(graph == 1 ? GraphSlot::Graph1 : GraphSlot::Graph2,
                                   records({QPointF(0, 0), QPointF(5, 5), QPointF(10, 0)}));
        graph == 1 ? f.RedrawGrafik1() : f.RedrawGrafik2();
        GraphSeries* series = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        f.Chart1ClickSeries(series, 1);
        QCoreApplication::processEvents(); // nothing queued earlier may repaint the step
        // Down to the level of the outer points, where no line ran ahead of the step.
        const QPointF target = series->valueToPixel(5, 0);
        QVERIFY(!reddish(ui::find<GrafikChart>(f, "Chart1")->grab().toImage().pixel(target.toPoint())));
        f.Chart1MouseMove(target);
        QCoreApplication::processEvents();
        QVERIFY(reddish(ui::find<GrafikChart>(f, "Chart1")->grab().toImage().pixel(target.toPoint())));
        QCOMPARE(list.at(1)->Koordin_Y, series->yValue(1));
        QVERIFY(qAbs(list.at(1)->Koordin_Y) < 0.2);
        verifySeriesMatchLists(f);
    }

    // Nothing joins the points on either side of a break, neither the line nor, in the 3D look,
    // the ribbon behind it; the segments up to the break on both sides are drawn. Dense: thousands
    // of points share each pixel column, and the break sits in one of them between a curve going
    // off to one side and coming back from the other, as tan x does at pi/2.
    void breakLeavesAGap_data() {
        QTest::addColumn<bool>("view3D");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<Picture>("kind");
        for (Picture kind : {Picture::Screen, Picture::Painted, Picture::Svg}) {
            const char* name = kind == Picture::Screen    ? "screen"
                               : kind == Picture::Painted ? "painted"
                                                          : "SVG";
            for (bool view3D : {false, true})
                for (bool dense : {false, true})
                    QTest::addRow("%s, %s, %s", name, view3D ? "3D" : "2D", dense ? "dense" : "few points")
                        << view3D << dense << kind;
        }
    }
    void breakLeavesAGap() {
        QFETCH(bool, view3D);
        QFETCH(bool, dense);
        QFETCH(Picture, kind);
        PointList list;
        // Where the gap is, and two points on the segments on either side of it.
        QPointF gap, left, right;
        if (dense) {
            for (int i = 0; i < 20'000; ++i)
                fill(list, {QPointF(i / 20'000.0, i == 10'000 ? kBreakY : i < 10'000 ? 1.0 : -1.0)});
            gap = QPointF(0.5, 0);
            left = QPointF(0.25, 1);
            right = QPointF(0.75, -1);
        } else {
            fill(list, {{0, 5}, {2, 5}, {4, 5}, {5, kBreakY}, {6, 5}, {8, 5}, {10, 5}});
            gap = QPointF(5, 5);
            left = QPointF(3, 5);
            right = QPointF(7, 5);
        }
        GrafikChart chart;
        chart.setView3D(view3D);
        chart.series1()->setLineWidth(4);
        chart.series1()->setPoints(list);
        const QImage image = picture(chart, kind);
        GraphSeries* s = chart.series1();
        // The ribbon runs back by the series' depth: halfway into it as well as on the line.
        const QPointF depth = view3D ? GrafikChart::kDepth / 4 : QPointF();
        for (const QPointF& shift : {QPointF(), depth}) {
            const QPointF g = s->valueToPixel(gap.x(), gap.y()) + shift;
            QVERIFY2(!reddishAround(image, g),
                     qPrintable(QStringLiteral("drawn across the gap at %1,%2").arg(g.x()).arg(g.y())));
            for (const QPointF& side : {left, right}) {
                const QPointF at = s->valueToPixel(side.x(), side.y()) + shift;
                QVERIFY2(reddishAround(image, at),
                         qPrintable(QStringLiteral("nothing drawn at %1,%2").arg(at.x()).arg(at.y())));
            }
        }
    }

    // A point dragged a million axis heights above the view: the segments to it are drawn, line
    // and ribbon, as far as they are seen, and the rest of the picture is the one without it.
    void farPointLeavesTheViewAsItWas_data() {
        QTest::addColumn<bool>("view3D");
        QTest::addColumn<Picture>("kind");
        for (Picture kind : {Picture::Screen, Picture::Painted, Picture::Svg})
            for (bool view3D : {true, false})
                QTest::addRow("%s, %s",
                              kind == Picture::Screen    ? "screen"
                              : kind == Picture::Painted ? "painted"
                                                         : "SVG",
                              view3D ? "3D" : "2D")
                    << view3D << kind;
    }
    void farPointLeavesTheViewAsItWas() {
        QFETCH(bool, view3D);
        QFETCH(Picture, kind);
        const double far = 10 + 1e6 * 10;
        auto draw = [&](bool withFar, GrafikChart& chart) {
            PointList list;
            fill(list, {{0, 5}, {2, 5}, {4, 5}});
            if (withFar) fill(list, {{5, far}});
            fill(list, {{6, 5}, {8, 5}, {10, 5}});
            chart.setView3D(view3D);
            chart.series1()->setLineWidth(4);
            chart.series1()->setPoints(list);
            chart.resize(kSize);
            chart.xAxis->setRange(-1, 11);
            chart.yAxis->setRange(0, 10);
            return picture(chart, kind, false);
        };
        GrafikChart with, without;
        const QImage image = draw(true, with);
        const QImage plain = draw(false, without);
        GraphSeries* s = with.series1();
        // The steep segments where they cross the upper half of the plot, and the level ones.
        const double rise = 3 / (far - 5);
        const QPointF depth = view3D ? GrafikChart::kDepth / 4 : QPointF();
        for (const QPointF& shift : {QPointF(), depth})
            for (const QPointF& at :
                 {QPointF(4 + rise, 8), QPointF(6 - rise, 8), QPointF(1, 5), QPointF(9, 5)}) {
                const QPointF px = s->valueToPixel(at.x(), at.y()) + shift;
                QVERIFY2(reddishAround(image, px),
                         qPrintable(QStringLiteral("nothing drawn at %1,%2").arg(px.x()).arg(px.y())));
            }
        // Over the plot (the list of values beside it shows the far value), left of the steep
        // segments and right of the level one that stands in for them with its ribbon, the two
        // pictures are one.
        const QRect plot =
            with.axisRect()->rect().united(with.axisRect()->rect().translated(GrafikChart::kDepth.toPoint()));
        const int left = int(s->valueToPixel(4, 5).x()) - 6;
        const int right = int(s->valueToPixel(6, 5).x() + GrafikChart::kDepth.x()) + 6;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                if (x >= left && x <= right) continue;
                if (image.pixel(x, y) != plain.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("the pictures differ at %1,%2").arg(x).arg(y)));
            }
    }

    // The axes fit to the points as if the breaks were not there, whatever their X; a list of
    // breaks only leaves the axes as an empty one does.
    void fittingLeavesBreaksOut_data() {
        QTest::addColumn<QList<QPointF>>("withBreaks");
        QTest::addColumn<QList<QPointF>>("without");
        QTest::newRow("a break far to the right")
            << QList<QPointF>{{0, 0}, {100, kBreakY}, {2, 4}} << QList<QPointF>{{0, 0}, {2, 4}};
        QTest::newRow("a break first, far to the left")
            << QList<QPointF>{{-50, kBreakY}, {0, 1}, {1, 3}} << QList<QPointF>{{0, 1}, {1, 3}};
        QTest::newRow("breaks only") << QList<QPointF>{{1, kBreakY}, {2, kBreakY}} << QList<QPointF>{};
        QList<QPointF> many{{0, 2}}, ends{{0, 2}, {1, -3}};
        for (int i = 0; i < 300; ++i)
            many << QPointF(1000.0 + i, kBreakY);
        many << QPointF(1, -3);
        QTest::newRow("whole blocks of breaks between two points") << many << ends;
    }
    void fittingLeavesBreaksOut() {
        QFETCH(QList<QPointF>, withBreaks);
        QFETCH(QList<QPointF>, without);
        PointList a, b;
        fill(a, withBreaks);
        fill(b, without);
        GrafikChart gappy, plain;
        gappy.series1()->setPoints(a);
        plain.series1()->setPoints(b);
        // Graph 2 stays empty in both; a series of breaks only counts as empty as well.
        gappy.series2()->setPoints(b);
        plain.series2()->setPoints(b);
        gappy.fitAxesToData();
        plain.fitAxesToData();
        QCOMPARE(gappy.xAxis->range().lower, plain.xAxis->range().lower);
        QCOMPARE(gappy.xAxis->range().upper, plain.xAxis->range().upper);
        QCOMPARE(gappy.yAxis->range().lower, plain.yAxis->range().lower);
        QCOMPARE(gappy.yAxis->range().upper, plain.yAxis->range().upper);
    }

    // A press at a break's X picks its neighbour when on it, and nothing where only the missing
    // segments would run; the readout names no break either.
    void aPressAtABreakNeverPicksIt_data() {
        QTest::addColumn<QPointF>("pressAt");
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("onPoint"); // the readout names the picked point
        QTest::newRow("the break's X at its neighbours' height") << QPointF(2, 1) << -1 << false;
        QTest::newRow("the break's X, lower down") << QPointF(2, 0.5) << -1 << false;
        QTest::newRow("the break's X at the bottom") << QPointF(2, 0) << -1 << false;
        QTest::newRow("its left neighbour") << QPointF(1, 1) << 1 << true;
        QTest::newRow("its right neighbour") << QPointF(3, 1) << 3 << true;
        QTest::newRow("the segment into the gap, near the neighbour") << QPointF(0.8, 0.8) << 1 << false;
    }
    void aPressAtABreakNeverPicksIt() {
        QFETCH(QPointF, pressAt);
        QFETCH(int, picked);
        QFETCH(bool, onPoint);
        WindowFixture fx(true);
        fx.revealPanel();
        TForm_Glavn& f = *fx.form;
        f.history().document().replacePoints(
            GraphSlot::Graph1,
            records({QPointF(0, 0), QPointF(1, 1), QPointF(2, kBreakY), QPointF(3, 1), QPointF(4, 0)}));
        f.RedrawGrafik1();
        ui::find<GrafikChart>(f, "Chart1")->replot(QCustomPlot::rpImmediateRefresh);
        const QPoint at = ui::find<GrafikChart>(f, "Chart1")->series1()->valueToPixel(pressAt.x(), pressAt.y()).toPoint();
        const QString readout = chartReadout(*ui::find<GrafikChart>(f, "Chart1"), at);
        QVERIFY2(!readout.contains(QStringLiteral("точка 3")), qPrintable(readout));
        QVERIFY2(readout.contains(QStringLiteral("точка")) == onPoint, qPrintable(readout));
        if (onPoint)
            QVERIFY2(readout.contains(QStringLiteral("точка %1").arg(picked + 1)), qPrintable(readout));
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        QCOMPARE(f.document().selectedPoint().index(), picked);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        QVERIFY(isBreakY(f.List_Grafiki_1.y(2)));
        QVERIFY(fx.seams->errors.isEmpty());
    }

    // A neighbour dragged past the break's X stays a neighbour: it moves in place, and the gap
    // stays between it and the point beyond the break.
    void aNeighbourDraggedOverABreak() {
        WindowFixture fx(true);
        fx.revealPanel();
        TForm_Glavn& f = *fx.form;
        f.history().document().replacePoints(
            GraphSlot::Graph1,
            records({QPointF(0, 0), QPointF(1, 1), QPointF(2, kBreakY), QPointF(3, 1), QPointF(4, 0)}));
        f.RedrawGrafik1();
        ui::find<GrafikChart>(f, "Chart1")->replot(QCustomPlot::rpImmediateRefresh);
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        const QPoint from = s->valueToPixel(1, 1).toPoint();
        const QPoint to = s->valueToPixel(2.5, 1).toPoint();
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, from);
        QCOMPARE(f.document().selectedPoint().index(), 1);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), (from + to) / 2);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), to);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, to);
        QCOMPARE(listXs(f.List_Grafiki_1).size(), 5);
        QVERIFY(qAbs(f.List_Grafiki_1.x(1) - 2.5) < 0.1);
        QVERIFY(isBreakY(f.List_Grafiki_1.y(2)));
        verifySeriesMatchLists(f);
        QCoreApplication::processEvents();
        const QImage shown = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        QVERIFY(reddishAround(shown, s->valueToPixel(1.25, (0 + f.List_Grafiki_1.y(1)) / 2)));
        QVERIFY(!reddishAround(shown, s->valueToPixel(2.75, 1)));
        QCOMPARE(f.history().undoText(), QStringLiteral("перетаскивание точки"));
    }
};

QTEST_MAIN(ChartDrawingTest)
#include "tst_chart_drawing.moc"
