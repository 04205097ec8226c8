// SPDX-License-Identifier: GPL-3.0-or-later
// Adding, deleting and clearing points by hand, and picking and dragging them with the mouse.
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// The point goes in through the number boxes and the button, so the window's own code decides
// where it stands in the list. Any graph number other than 1 means graph 2.
void add(TForm_Glavn& f, int graph, double x, double y) {
    if (graph == 1) {
        ui::setNumber(f, "NumberBox2", x);
        ui::setNumber(f, "NumberBox3", y);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton3"), Qt::LeftButton);
    } else {
        ui::setNumber(f, "NE_X2", x);
        ui::setNumber(f, "NE_Y2", y);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
    }
}

// A window on screen with both graphs: graph 1 at x 1..4, graph 2 at x 1..4 higher up.
struct Scene : WindowFixture {
    Scene() : WindowFixture(true) {
        revealPanel();
        form->SpeedButton2Click();
        // A fixed size keeps the points many pixels apart, so a press aimed at one does not land
        // on its neighbour.
        form->resize(1200, 900);
        // Graph 1 gets (1, 1) to (4, 4) and graph 2 gets (1, 11) to (4, 14). In both, the point at
        // index i has X = i + 1, and the tests count on it.
        for (int i = 1; i <= 4; ++i)
            add(*form, 1, i, i);
        for (int i = 1; i <= 4; ++i)
            add(*form, 2, i, 10 + i);
        ui::find<GrafikChart>(*form, "Chart1")->replot(); // lays the axes out, so values map to pixels
    }
    // Rounded to a whole pixel, so a press here may miss the exact place of the point by up to
    // half a pixel each way. The answer holds for the axes as they are now; ask again after they
    // change.
    QPoint pixelOf(GraphSeries* s, int i) const {
        return s->valueToPixel(s->xValue(i), s->yValue(i)).toPoint();
    }
};
} // namespace

// Most of the tests start from Scene and compare three things: the records in the form's lists,
// the series drawn on the chart and the current selection. Records are kept as references across a
// command, so a test can tell a moved record from another with equal values.
class WindowPointsTest : public QObject {
    Q_OBJECT
private slots:
    void addingKeepsXOrder() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        for (float x : {1.0f, 2.0f, 3.0f})
            add(f, 1, x, 0);
        // The Y of 9 marks this point among the others, which have 0, so the checks can tell which
        // of the two points at X = 2 is the new one.
        add(f, 1, 2.0f, 9.0f);
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1, 2, 2, 3}));
        QCOMPARE(f.List_Grafiki_1.at(2)->Koordin_Y, 9.0); // after the existing 2, ahead of 3
        QCOMPARE(f.List_Grafiki_2.count(), 0);
        verifySeriesMatchLists(f);
    }

    // Graph 2 takes its own name and description, and the shared axis captions and colour.
    void graph2TakesItsOwnTextsAndTheSharedControls() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        // Added before the texts and the colour are changed, so that this point can show at the
        // end that later settings do not reach points already made.
        add(f, 1, 5, 5);
        ui::find<QLineEdit>(f, "НазвГраф1")->setText(QStringLiteral("Температура"));
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф1")->setPlainText(QStringLiteral("ночь"));
        ui::find<QLineEdit>(f, "НазвГраф2")->setText(QStringLiteral("Давление"));
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")->setPlainText(QStringLiteral("утро\nвечер"));
        ui::find<QLineEdit>(f, "ОсьХ")->setText(QStringLiteral("t, ч"));
        ui::find<QLineEdit>(f, "ОсьY")->setText(QStringLiteral("P, кПа"));
        ui::find<ColorComboBox>(f, "ColorComboBox1")->setColorName(QStringLiteral("navy"));
        add(f, 2, 0.1, 3);
        QCOMPARE(f.List_Grafiki_1.count(), 1);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->count(), 1);
        const PointRef p = f.List_Grafiki_2.at(0);
        // Compared with == because QCOMPARE allows doubles a small difference. The value must be
        // the double 0.1 itself; one passed through a float would be about 0.1000000015.
        QVERIFY(p->Koordin_X == 0.1);
        QCOMPARE(p->Name_Grafika, QStringLiteral("Давление"));
        QCOMPARE(p->Opisanie, QStringLiteral("утро\nвечер"));
        QCOMPARE(p->X, QStringLiteral("t, ч"));
        QCOMPARE(p->Y, QStringLiteral("P, кПа"));
        // The colour is kept as a signed 32-bit number with the opaque alpha in the top byte,
        // hence the cast: navy, 0xFF000080, is stored as -16777088.
        QCOMPARE(p->Cvet, static_cast<qint32>(0xFF000080));
        // A point entered by hand has no formula, but it does get a date.
        QVERIFY(p->Формула.isEmpty());
        QVERIFY(!p->Dat.isEmpty());
        // the colour picker's change leaves drawn points alone
        QCOMPARE(f.List_Grafiki_1.at(0)->Cvet, static_cast<qint32>(0xFFDC143C));
    }

    // Three buttons on different tabs must do the same to graph 1.
    void deleteAsksAndRemoves_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("graph 1 button") << QStringLiteral("SpeedButton6");
        QTest::newRow("formula tab button") << QStringLiteral("SpeedButton9");
        QTest::newRow("involute tab button") << QStringLiteral("SpeedButton16");
    }
    void deleteAsksAndRemoves() {
        QFETCH(QString, button);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // Pressed with click() and not with the mouse, because a button on a tab that is not
        // showing cannot take a real mouse click, while click() works on a hidden button.
        auto* b = f.findChild<QToolButton*>(button);
        b->click(); // nothing selected: nothing asked
        QVERIFY(fx.seams->questions.isEmpty());

        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series1(), 1));
        const PointRef picked = f.List_Grafiki_1.at(1);
        QCOMPARE(f.Selected_Point, picked);
        // A refusal must leave both the point and the selection, so the same point can be deleted
        // by the next press without picking it again.
        fx.seams->answers = {false};
        b->click();
        QCOMPARE(fx.seams->questions, QStringList{QStringLiteral("Удалить точку?")});
        QCOMPARE(f.List_Grafiki_1.count(), 4);
        QCOMPARE(f.Selected_Point, picked);

        fx.seams->answers = {true};
        b->click();
        // The point picked was index 1, so X = 2 goes from 1, 2, 3, 4.
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1, 3, 4}));
        QVERIFY(f.Selected_Point == nullptr);
        verifySeriesMatchLists(f);
        b->click(); // selection gone: nothing more
        // Still two questions, one refused and one accepted: the last press asked nothing.
        QCOMPARE(fx.seams->questions.size(), 2);
    }

    void deleteActsOnlyOnItsOwnGraph() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series2(), 2));
        QCOMPARE(f.Selected_Point, f.List_Grafiki_2.at(2));
        QCOMPARE(f.Selected_Index, 2);
        // The selected point belongs to graph 2, and this button serves graph 1. It must neither
        // ask nor delete, although graph 1 also has a point at index 2.
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton6"), Qt::LeftButton);
        QVERIFY(fx.seams->questions.isEmpty());
        QCOMPARE(f.List_Grafiki_1.count(), 4);
        QCOMPARE(f.List_Grafiki_2.count(), 4);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton11"), Qt::LeftButton);
        // Index 2 was the point at X = 3.
        QCOMPARE(listXs(f.List_Grafiki_2), (QList<double>{1, 2, 4}));
        verifySeriesMatchLists(f);
    }

    void clearing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("graph");
        QTest::newRow("graph 2") << QStringLiteral("SpeedButton12") << 2;
        QTest::newRow("graph 1") << QStringLiteral("SpeedButton4") << 1;
        QTest::newRow("graph 1 from the formula tab") << QStringLiteral("SpeedButton8") << 1;
        QTest::newRow("graph 1 from the involute tab") << QStringLiteral("SpeedButton17") << 1;
    }
    void clearing() {
        QFETCH(QString, button);
        QFETCH(int, graph);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // a point of the other graph is selected: the clear drops the selection all the same
        GraphSeries* other = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series2() : ui::find<GrafikChart>(f, "Chart1")->series1();
        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, fx.pixelOf(other, 0));
        QVERIFY(f.Selected_Point != nullptr);
        f.findChild<QToolButton*>(button)->click();
        // Unlike deleting one point, clearing a graph asks for no confirmation.
        QVERIFY(fx.seams->questions.isEmpty());
        const PointList& cleared = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        const PointList& kept = graph == 1 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        QCOMPARE(cleared.count(), 0);
        QCOMPARE(kept.count(), 4);
        // The title and the foot are emptied although the other graph keeps its four points.
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->titleLines().isEmpty());
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->footLines().isEmpty());
        QVERIFY(f.Selected_Point == nullptr);
        verifySeriesMatchLists(f);
    }

    void pickAndDrag_data() {
        QTest::addColumn<int>("graph");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
    }
    void pickAndDrag() {
        QFETCH(int, graph);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        GraphSeries* s = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        GraphSeries* other = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series2() : ui::find<GrafikChart>(f, "Chart1")->series1();
        // A reference to the form's own list, so the checks after the drag see its current
        // contents and not a copy from before.
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        // The point at X = 3, with Y = 3 on graph 1 and 13 on graph 2. It is held as a record so
        // that it can be recognised after its coordinates change.
        const PointRef record = list.at(2);
        const QCPRange xRange = ui::find<GrafikChart>(f, "Chart1")->xAxis->range();
        const QList<double> otherBefore = {other->xValue(0), other->yValue(0), other->xValue(3)};

        const QPoint start = fx.pixelOf(s, 2);
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start);
        // The press alone selects the point and begins the drag; no movement is needed.
        QCOMPARE(f.Selected_Point, record);
        QCOMPARE(f.Selected_Index, 2);
        QVERIFY(f.Drag_Active);
        // to the left of its left neighbour and below zero
        const QPoint target = s->valueToPixel(0.5, -2).toPoint();
        // A short move in another direction comes first. The result must depend on the way from
        // the press to the release, not on the path between them.
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), start + QPoint(-7, 5));
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), target);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, target);
        QVERIFY(!f.Drag_Active);
        QCOMPARE(f.Selected_Point, record); // the selection stays for a later delete

        // moved by the pointer's way, not to the pointer's pixel
        const QPointF expected =
            QPointF(3, graph == 1 ? 3 : 13) + (s->pixelToValue(target) - s->pixelToValue(start));
        QCOMPARE(record->Koordin_X, expected.x());
        QCOMPARE(record->Koordin_Y, expected.y());
        // Coordinates are not held at zero: the point may be dragged below the axis.
        QVERIFY(record->Koordin_Y < 0);
        // X is now near 0.5, yet the list is not sorted again. It reads about 1, 2, 0.5, 4, with
        // the dragged record still third.
        QCOMPARE(list.indexOf(record), 2); // keeps its list position
        QCOMPARE(s->xValue(2), record->Koordin_X);
        QCOMPARE(s->yValue(2), record->Koordin_Y);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->xAxis->range(), xRange); // the press did not pan the chart
        // The series that was not pressed keeps the values sampled before the drag.
        QCOMPARE((QList<double>{other->xValue(0), other->yValue(0), other->xValue(3)}), otherBefore);

        // the next redraw shows it at its dragged coordinates, still in list order
        add(f, graph, 9, 9);
        // 9 is greater than the other X values, so the new point goes to the end. Index 2 would
        // change only if adding had sorted the list again.
        QCOMPARE(list.indexOf(record), 2);
        verifySeriesMatchLists(f);
    }

    void dragAfterACommandMovedTheHeldPoint() {
        // The button stays down on point 2 while a point is added in front of it (a key still
        // reaches a focused button); the drag must move that record, wherever it stands after that.
        Scene fx;
        TForm_Glavn& f = *fx.form;
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        const QPoint start = fx.pixelOf(s, 2);
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start);
        const PointRef record = f.List_Grafiki_1.at(2);
        QCOMPARE(f.Selected_Point, record);
        // 0.5 is less than the first X, so the new point goes to the front and moves the held
        // record from index 2 to 3.
        ui::setNumber(f, "NumberBox2", 0.5f);
        ui::setNumber(f, "NumberBox3", 1);
        ui::click(f, "SpeedButton3"); // as the space bar does
        QCOMPARE(f.List_Grafiki_1.indexOf(record), 3);
        const QPoint target = start + QPoint(15, -20);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), target);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, target);
        // Worked out from X = 3, where the record stood at the press. Adding a point during the
        // drag must not shift that starting value.
        QCOMPARE(record->Koordin_X, 3 + (s->pixelToValue(target).x() - s->pixelToValue(start).x()));
        // The list is now 0.5, 1, 2, the dragged record, 4. A drag that remembered the index 2
        // would have moved the point at X = 2 instead.
        QCOMPARE(s->xValue(3), record->Koordin_X);
        QCOMPARE(s->xValue(2), 2.0); // the point taking its old place stays put
        verifySeriesMatchLists(f);
    }

    // A drag moves the point by the pointer's way since the press: a straight vertical way keeps
    // X to the last bit and a horizontal one Y, wherever on the point the press fell.
    void aStraightDragKeepsTheOtherCoordinate_data() {
        QTest::addColumn<int>("graph");
        // The whole way of the pointer in pixels. One part is zero in each row, and that is the
        // coordinate which must not change.
        QTest::addColumn<QPoint>("way");
        QTest::addColumn<QPoint>("offCentre");
        QTest::newRow("graph 1 down") << 1 << QPoint(0, 37) << QPoint(0, 0);
        QTest::newRow("graph 1 up, pressed off the centre") << 1 << QPoint(0, -53) << QPoint(2, -1);
        QTest::newRow("graph 2 down, pressed off the centre") << 2 << QPoint(0, 41) << QPoint(-2, 2);
        QTest::newRow("graph 1 right") << 1 << QPoint(61, 0) << QPoint(1, 2);
        QTest::newRow("graph 2 left") << 2 << QPoint(-45, 0) << QPoint(0, 0);
    }
    void aStraightDragKeepsTheOtherCoordinate() {
        QFETCH(int, graph);
        QFETCH(QPoint, way);
        QFETCH(QPoint, offCentre);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        GraphSeries* s = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        // A value that falls between pixels, as a typed one does.
        f.history().document().movePoint(graph == 1 ? GraphSlot::Graph1 : GraphSlot::Graph2, 3, 4.0001,
                               3.7 + 10 * (graph - 1));
        // The last point now stands at X = 4.0001 with Y = 3.7 on graph 1 or 3.7 + 10 = 13.7 on
        // graph 2. The chart is drawn again before its pixels are asked for.
        ui::find<GrafikChart>(f, "Chart1")->replot();
        const PointRef record = list.at(3);
        // Copied before the press, because the drag changes the record itself.
        const double x = record->Koordin_X, y = record->Koordin_Y;
        const QPoint start = fx.pixelOf(s, 3) + offCentre;
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start);
        QCOMPARE(f.Selected_Point, record);
        // QPoint rounds each division to whole pixels, but the last step is the full way: 37
        // pixels down gives 9, 19, 28 and 37.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), start + way * step / 4);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start + way);
        const double expected = way.x() == 0
                                    ? y + (s->pixelToValue(start + way).y() - s->pixelToValue(start).y())
                                    : x + (s->pixelToValue(start + way).x() - s->pixelToValue(start).x());
        if (way.x() == 0) {
            // Compared with == because QCOMPARE would let a tiny shift pass. Taking X from the
            // pointer's pixel would fail here, as 4.0001 does not lie on a whole pixel.
            QVERIFY2(record->Koordin_X == x, qPrintable(QString::number(record->Koordin_X, 'g', 17)));
            QVERIFY(record->Koordin_Y != y);
            QCOMPARE(record->Koordin_Y, expected);
        } else {
            QVERIFY2(record->Koordin_Y == y, qPrintable(QString::number(record->Koordin_Y, 'g', 17)));
            QVERIFY(record->Koordin_X != x);
            QCOMPARE(record->Koordin_X, expected);
        }
        // One step takes it back to the bit.
        f.history().undo();
        // The four moves of the drag count as one step for undo, and undo stops there: going back
        // past the earlier movePoint would give X = 4. It also restores this same record, as the
        // reference taken before the drag shows the old values.
        QVERIFY(record->Koordin_X == x && record->Koordin_Y == y);
        verifySeriesMatchLists(f);
    }

    void pressAndReleaseWithoutMoving() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        // The pixel is rounded, so the pointer may stand for a value slightly off (2, 2). A click
        // without movement must not write that value into the point.
        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, fx.pixelOf(s, 1));
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(1));
        QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_X, 2.0);
        QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_Y, 2.0);
        QVERIFY(!f.Drag_Active);
    }

    void pressOnTheLinePicksTheNearerEnd() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        const QPointF a = s->valueToPixel(1, 1), b = s->valueToPixel(2, 2);
        // Seven tenths of the way from (1, 1) to (2, 2) is nearer to the second end, so index 1 is
        // picked even though the press is on the line and not on a point.
        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, (a + (b - a) * 0.7).toPoint());
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(1));
    }

    void movingWithoutAPickChangesNothing() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // At X = 3.5 graph 1 passes through Y = 3.5 and graph 2 through 13.5, so a press at Y = 8
        // is well away from both lines.
        const QPoint empty = ui::find<GrafikChart>(f, "Chart1")->series1()->valueToPixel(3.5, 8).toPoint();
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, empty);
        QVERIFY(f.Selected_Point == nullptr);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), empty + QPoint(30, 30));
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, empty + QPoint(30, 30));
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1, 2, 3, 4}));
        verifySeriesMatchLists(f);
        // after a clear, a move over the chart finds nothing to drag
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series1(), 0));
        // Clears graph 1 while the mouse button is still down on its first point. The record being
        // dragged is no longer in the list when the next move arrives.
        ui::click(f, "SpeedButton4");
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), empty);
        // The move must not fall on graph 2 in place of the point that has gone.
        QCOMPARE(f.List_Grafiki_2.count(), 4);
        verifySeriesMatchLists(f);
    }
};

QTEST_MAIN(WindowPointsTest)
#include "tst_window_points.moc"
