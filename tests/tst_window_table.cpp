// SPDX-License-Identifier: GPL-3.0-or-later
// The table of points in its dock: cells typed into with the keyboard move points as one undo
// step, refused texts change nothing, rows and the chart's pick select each other, and the chart
// keeps its place beside the dock.
#include "app/table/PointTableModel.h"
#include "chart/SelectionRing.h"
#include "model/CurveBreak.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

#include <cmath>

namespace {
// Edits and picks points through mouse and key events, then compares the point lists, the undo
// stack, the chart's series and the table's models with one another. Scene prepares a shown window
// with two graphs of four points and leaves the dock open, so the first F4 in a test built on it
// acts on a visible table. Scene::type() enters text through a cell's own editor. snapshot() turns
// both lists and the selection into strings, so that "nothing changed" and "undo restored it"
// become one comparison. It has to be taken after the row is picked, because the selection is part
// of it.
void add(TForm_Glavn& f, int graph, float x, float y) {
    // The input boxes and buttons of both graphs stand on the first page, and it must be the
    // current one for the click below to land on a shown button.
    ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(0);
    (graph == 1 ? ui::find<NumberBox>(f, "NumberBox2") : ui::find<NumberBox>(f, "NE_X2"))->setValue(x);
    (graph == 1 ? ui::find<NumberBox>(f, "NumberBox3") : ui::find<NumberBox>(f, "NE_Y2"))->setValue(y);
    // Clicking the button, instead of writing to the list, lets the form give the point its colour
    // and name as it does for a user.
    QTest::mouseClick(graph == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
}

// Everything an edit may touch: values, colours and texts of both lists, and the selection.
QStringList snapshot(const TForm_Glavn& f) {
    QStringList out;
    // The lists are walked by pointer, so neither is copied.
    for (const PointList* l : {&f.List_Grafiki_1, &f.List_Grafiki_2}) {
        for (int i = 0; i < l->count(); ++i) {
            const TPointG p = l->value(i);
            // Seventeen significant digits tell any two doubles apart, so a change in the last bit
            // shows up in the comparison.
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(p.Koordin_X, 0, 'g', 17)
                       .arg(p.Koordin_Y, 0, 'g', 17)
                       .arg(p.Cvet)
                       .arg(p.Name_Grafika, p.Dat);
        }
        // Closes each list, so a point that moved from one graph to the other cannot go unnoticed.
        // With four points per graph, graph 1 fills entries 0 to 4, graph 2 entries 5 to 9, and
        // the selection is entry 10.
        out << QStringLiteral("--");
    }
    out << QStringLiteral("selected %1 at %2").arg(f.Selected_Point.index()).arg(f.Selected_Index);
    return out;
}

// A window on screen, active, with the dock shown by its key: graph 1 at X 1..4 named "первый",
// graph 2 at X 1..4 higher up.
struct Scene : WindowFixture {
    Scene() : WindowFixture(true) {
        revealPanel();
        // Set before the width button's handler runs, which reckons the chart's width from it:
        // 1366 - 561 = 805.
        seams->screen = 1366;
        form->showNormal();
        form->resize(1366, 768);
        form->SpeedButton2Click();
        // The name goes in before the points are added, as they are expected to carry it
        // afterwards.
        ui::find<QLineEdit>(*form, "НазвГраф1")->setText(QStringLiteral("первый"));
        // Y is X plus a half, so graph 1 holds 1.5, 2.5, 3.5 and 4.5. These numbers are exact in
        // binary and tell which point is which once their order changes. Graph 2 gets 11 to 14.
        for (int i = 1; i <= 4; ++i)
            add(*form, 1, float(i), float(i) + 0.5f);
        for (int i = 1; i <= 4; ++i)
            add(*form, 2, float(i), float(10 + i));
        form->activateWindow();
        // The F4 shortcut works only in an active window. A constructor cannot end the test that
        // creates it, so a failure here is merely logged and shows up later as a missing dock.
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
        QTest::keyClick(form.get(), Qt::Key_F4);
        ui::find<GrafikChart>(*form, "Chart1")->replot();
    }
    QTableView* view(const char* name) const { return form->findChild<QTableView*>(QString::fromUtf8(name)); }
    // visualRect() is in the viewport's coordinates, so clicks at this point must be sent to
    // v->viewport() and not to the view.
    static QPoint cell(QTableView* v, int row, int column) {
        return v->visualRect(v->model()->index(row, column)).center();
    }
    // Uses the axes as they are at the moment: a point worked out before a rescale or a resize is
    // stale afterwards.
    QPoint pixelOf(GraphSeries* s, int i) const {
        return s->valueToPixel(s->xValue(i), s->yValue(i)).toPoint();
    }
    // Opens the cell's editor as the user does, types the text over what it holds and presses Enter.
    static void type(QTableView* v, int row, int column, const QString& text, bool byF2) {
        const QPoint at = cell(v, row, column);
        if (byF2) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
            // The click has already picked the row, but F2 edits the current cell, so that is set
            // to the exact column here.
            v->setCurrentIndex(v->model()->index(row, column));
            QTest::keyClick(v, Qt::Key_F2);
        } else {
            // A double click arrives after an ordinary click on the same spot, and the item view
            // opens an editor only when the item was pressed before. Without this click no editor
            // would appear.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
        }
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // This check returns from the helper and not from the calling test. The failure is
        // recorded, but the caller carries on with its own checks.
        QVERIFY2(editor && v->isAncestorOf(editor), "no cell editor opened");
        // Selecting and deleting leaves the editor empty before typing, so the cell receives the
        // given text alone and nothing of its old value.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        // Closing deletes the editor, and QPointer then becomes null. A plain pointer would dangle
        // in the wait below.
        const QPointer<QLineEdit> open = editor;
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor once control is back in the event loop.
        QTRY_VERIFY(!open || !open->isVisible());
    }
};

// Gathers the Y values in list order, the counterpart of listXs(), so that one comparison checks
// both the values and their places.
QList<double> ys(const PointList& l) {
    QList<double> out;
    for (int i = 0; i < l.count(); ++i)
        out << l.y(i);
    return out;
}
} // namespace

class WindowTableTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the other tests, so the windows are all built under a locale with a
    // decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // Runs before each test and each data row. A hint left over from a refused edit could
    // otherwise be taken for one raised by the next.
    void init() { QToolTip::hideText(); }

    void theKeyShowsAndHidesTheDock() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // The dock and its menu action share one object name, and only the type given to
        // findChild() tells them apart.
        auto* dock = f.findChild<QDockWidget*>(QStringLiteral("ТаблицаТочек"));
        auto* action = f.findChild<QAction*>(QStringLiteral("ТаблицаТочек"));
        QVERIFY(dock && action);
        // isHidden() reports the dock's own state, whereas !isVisible() would also hold if merely
        // its window were not shown.
        QVERIFY(dock->isHidden());
        QVERIFY(action->isCheckable() && !action->isChecked());
        QVERIFY(ui::find<QMenu>(f, "MenuItem_vid")->actions().contains(action));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(dock->isVisible());
        QVERIFY(action->isChecked());
        auto* tabs = dock->findChild<QTabWidget*>(QStringLiteral("ЗакладкиТаблицыТочек"));
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("График 1"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("График 2"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("По формуле"));
        QCOMPARE(tabs->tabToolTip(2), QStringLiteral("График по формуле"));
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(dock->isHidden());
    }

    // Open behind another tab of its dock area, the table comes to the front on the key instead of
    // going; in front, the key hides it.
    void theKeyBringsATabbedTableForward() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        auto* dock = f.findChild<QDockWidget*>(QStringLiteral("ТаблицаТочек"));
        auto* action = f.findChild<QAction*>(QStringLiteral("ТаблицаТочек"));
        QTRY_VERIFY(dock->isVisible());
        auto* other = new QDockWidget(QStringLiteral("Другая панель"), &f);
        // The label belongs to the dock and the dock to the window, so both are deleted along with
        // it.
        other->setWidget(new QLabel(QStringLiteral("другая"), other));
        f.addDockWidget(Qt::RightDockWidgetArea, other);
        f.tabifyDockWidget(dock, other);
        // The new tab is laid out first, then it can be brought to the front.
        QApplication::processEvents();
        other->raise();
        // A dock behind another tab stays shown, off the window, with nothing of it to be seen.
        const auto inFront = [](QWidget* w) { return w->isVisible() && !w->visibleRegion().isEmpty(); };
        QTRY_VERIFY(inFront(other) && !inFront(dock));
        // The action stays checked while the table is covered: the mark means "shown", not "in
        // front". The key therefore cannot go by the mark alone, or it would hide the table here.
        QVERIFY(action->isChecked());

        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(inFront(dock));
        QVERIFY(!inFront(other));
        QVERIFY(action->isChecked());
        // Coming forward must leave the table in its tab group beside the other dock, not pull it
        // out.
        QCOMPARE(f.tabifiedDockWidgets(dock), QList<QDockWidget*>{other});

        // The same key now does the opposite, as the table is in front. The press after it shows
        // the table again, in front and not behind the other tab.
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(dock->isHidden());
        QVERIFY(!action->isChecked());
        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(inFront(dock));
        QVERIFY(action->isChecked());
    }

    // Floating, the table goes on the key, pressed in the table's own window too, and comes back
    // floating.
    void theKeyHidesAndShowsAFloatingTable() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        auto* dock = f.findChild<QDockWidget*>(QStringLiteral("ТаблицаТочек"));
        auto* action = f.findChild<QAction*>(QStringLiteral("ТаблицаТочек"));
        QTRY_VERIFY(dock->isVisible());
        // A floating dock becomes a top-level window of its own, so the main window is no longer
        // the active one when the key is pressed in the table.
        dock->setFloating(true);
        QTRY_VERIFY(dock->isVisible());
        dock->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dock));
        QTableView* v = fx.view("ТаблицаТочекГр1");
        v->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(v, Qt::Key_F4);
        QTRY_VERIFY(dock->isHidden());
        QVERIFY(!action->isChecked());

        // Hiding the dock took the active window away. The main window must be active again before
        // its shortcut can respond.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(dock->isVisible());
        // The floating state has to survive hiding: the key only shows the dock and does not put
        // it back into the window.
        QVERIFY(dock->isFloating());
        QVERIFY(action->isChecked());
        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(dock->isHidden());
    }

    void theChartFitsBesideTheDock_data() {
        QTest::addColumn<bool>("panelFolded");
        QTest::newRow("panel shown") << false;
        QTest::newRow("panel folded to a strip") << true;
    }
    void theChartFitsBesideTheDock() {
        QFETCH(bool, panelFolded);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        if (panelFolded)
            f.SpeedButton5Click();
        else
            f.SpeedButton2Click();
        auto* dock = f.findChild<QDockWidget*>(QStringLiteral("ТаблицаТочек"));
        QTRY_VERIFY(dock->isVisible());
        // Gives pending layout requests a chance to be handled, so that the geometry read next is
        // the settled one.
        QApplication::processEvents();
        const QRect area = f.centralWidget()->rect();
        const QRect chart = ui::find<GrafikChart>(f, "Chart1")->geometry();
        QVERIFY2(area.contains(chart), qPrintable(QStringLiteral("chart %1,%2 %3x%4 in %5 wide")
                                                      .arg(chart.x())
                                                      .arg(chart.y())
                                                      .arg(chart.width())
                                                      .arg(chart.height())
                                                      .arg(area.width())));
        QVERIFY(chart.width() >= 300);
        QVERIFY(chart.left() >= ui::find<QScrollArea>(f, "ПрокруткаПанели")->geometry().right());
        // The chart's geometry is relative to its parent and the dock's to the main window. The
        // chart is moved into window coordinates, or the overlap test would compare unrelated
        // numbers.
        const QRect chartOnWindow(ui::find<GrafikChart>(f, "Chart1")->mapTo(&f, QPoint(0, 0)), chart.size());
        QVERIFY(!chartOnWindow.intersects(dock->geometry()));
    }

    void typedXAndYMoveThePointAsOneStep_data() {
        QTest::addColumn<bool>("byF2");
        QTest::addColumn<int>("row");
        // Column 0 holds the row number counted from 1, column 1 X, column 2 Y and column 3 the
        // colour.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("landsAt");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("ys");
        // The point (1; 1.5) passes those at 2 and 3 and lands in row 2. Its Y goes with it, so
        // the Y values read 2.5, 3.5, 1.5, 4.5.
        QTest::newRow("X with a comma past two others")
            << false << 0 << 1 << "3,25" << 2 << QList<double>{2, 3, 3.25, 4}
            << QList<double>{2.5, 3.5, 1.5, 4.5};
        QTest::newRow("X with a point to the front, by F2")
            << true << 3 << 1 << "0.125" << 0 << QList<double>{0.125, 1, 2, 3}
            << QList<double>{4.5, 1.5, 2.5, 3.5};
        // The list stays sorted by X and allows duplicates. The moved point, known by its Y of
        // 1.5, comes after the 3 that was there before.
        QTest::newRow("X equal to another goes after it")
            << false << 0 << 1 << "3" << 2 << QList<double>{2, 3, 3, 4} << QList<double>{2.5, 3.5, 1.5, 4.5};
        QTest::newRow("X that keeps the place") << true << 1 << 1 << "2,9" << 1 << QList<double>{1, 2.9, 3, 4}
                                                << QList<double>{1.5, 2.5, 3.5, 4.5};
        QTest::newRow("Y with a comma") << true << 1 << 2 << "7,0625" << 1 << QList<double>{1, 2, 3, 4}
                                        << QList<double>{1.5, 7.0625, 3.5, 4.5};
        // 0.1 has no exact binary form. A detour through float would give about 0.10000000149, so
        // this row shows that the typed number stays a double.
        QTest::newRow("Y of many digits reads back exactly")
            << false << 2 << 2 << "0,1" << 2 << QList<double>{1, 2, 3, 4}
            << QList<double>{1.5, 2.5, 0.1, 4.5};
        QTest::newRow("a negative Y") << true << 1 << 2 << "-3,5" << 1 << QList<double>{1, 2, 3, 4}
                                      << QList<double>{1.5, -3.5, 3.5, 4.5};
        QTest::newRow("a negative X goes to the front")
            << false << 2 << 1 << "-0,5" << 0 << QList<double>{-0.5, 1, 2, 4}
            << QList<double>{3.5, 1.5, 2.5, 4.5};
        // The input boxes stop at 1e15, but a cell takes any finite double. 2.5e20 is the largest
        // X, so the point goes to the last row, 3.
        QTest::newRow("an X far beyond what the boxes take")
            << false << 0 << 1 << "2,5e+20" << 3 << QList<double>{2, 3, 4, 2.5e20}
            << QList<double>{2.5, 3.5, 4.5, 1.5};
    }
    // Types into one cell of graph 1, then checks the values, the place, what else the point
    // carries, the selection and the undo stack. Undo must bring back the earlier snapshot in
    // full.
    void typedXAndYMoveThePointAsOneStep() {
        QFETCH(bool, byF2);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, landsAt);
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, ys);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        QTableView* v = fx.view("ТаблицаТочекГр1");
        const TPointG edited = f.List_Grafiki_1.value(row);
        // Entries 5 to 9 of the snapshot are graph 2's four points and its closing mark. The edit
        // must leave them as they are.
        const QStringList graph2 = snapshot(f).mid(5, 5);
        const int steps = f.history().stack().count();
        // The row is picked through its number cell, which selects the point without opening an
        // editor. The snapshot below then already holds the selection that undo has to restore.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, Scene::cell(v, row, 0));
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(row));
        const QStringList before = snapshot(f);
        // Each whole-list change rebuilds the series and resets the table: a point that changes
        // places makes one, a point that keeps its place none.
        int rebuilds = 0;
        // The connection lives as long as this object. It is declared after the counter and the
        // scene and so is destroyed first, and no late signal can reach a counter that is gone.
        QObject counting;
        connect(&f.document(), &GraphDocument::changed, &counting,
                [&rebuilds](GraphSlot, GraphDocument::Changes what) {
                    // One signal may report several kinds of change. Only those flagged as a
                    // change of points count, each as one.
                    rebuilds += bool(what & GraphDocument::Points);
                });

        Scene::type(v, row, column, typed, byF2);
        QCOMPARE(rebuilds, landsAt != row ? 1 : 0);
        QCOMPARE(listXs(f.List_Grafiki_1), xs);
        // The fetched variable ys hides the helper of the same name, so the helper is called with
        // its global qualifier.
        QCOMPARE(::ys(f.List_Grafiki_1), ys);
        const TPointG moved = f.List_Grafiki_1.value(landsAt);
        QCOMPARE(moved.Cvet, edited.Cvet);
        QCOMPARE(moved.Name_Grafika, QStringLiteral("первый"));
        QCOMPARE(moved.Dat, edited.Dat);
        QCOMPARE(snapshot(f).mid(5, 5), graph2);
        verifySeriesMatchLists(f);
        // The row shows what the user typed, in the program's own writing, and stays selected.
        QCOMPARE(v->model()->index(landsAt, column).data().toString(), QString(typed).replace(u'.', u','));
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(landsAt));
        QCOMPARE(v->selectionModel()->selectedRows().value(0).row(), landsAt);
        // Changing the value and moving the row make a single step, so one undo reverses both.
        QCOMPARE(f.history().stack().count(), steps + 1);
        QCOMPARE(f.history().undoText(), QStringLiteral("изменение точки"));

        f.history().undo();
        QCOMPARE(snapshot(f), before);
        verifySeriesMatchLists(f);
        // After undo the point is back in its old row, so the cell is looked up at row and no
        // longer at landsAt.
        QCOMPARE(v->model()->index(row, column).data().toString(),
                 pointNumberText(column == 1 ? edited.Koordin_X : edited.Koordin_Y, u','));
        QCOMPARE(v->selectionModel()->selectedRows().value(0).row(), row);
        QVERIFY(fx.seams->errors.isEmpty());
    }

    // A number too long for its cell loses digits of its mantissa, never its exponent or the
    // digits ahead of its decimal comma: 1,0000019983e-08 cut to "1,00000199…" would read as 1.
    void aLongNumberKeepsItsSizeInANarrowCell_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("whole");
        QTest::newRow("small, narrow") << "1,0000019983e-08" << 70 << "e-08" << false;
        QTest::newRow("small, narrower") << "1,0000019983e-08" << 48 << "e-08" << false;
        QTest::newRow("small, wide enough") << "1,0000019983e-08" << 400 << "e-08" << true;
        // Twelve digits stand before the comma, so the exponent form, used when the number does
        // not fit, ends in e+11.
        QTest::newRow("large, narrow") << "-123456789012,25" << 70 << "e+11" << false;
        QTest::newRow("large exponent, wider") << "-9,87654321e+123" << 90 << "e+123" << false;
        // One digit left rounds it up into the next power: still about as large.
        QTest::newRow("large exponent, narrow") << "-9,87654321e+123" << 64 << "e+124" << false;
        QTest::newRow("fractional, narrow") << "98765,4321" << 56 << "" << false;
    }
    // Stores the number, narrows the column and asks the delegate for the text it would paint. The
    // model must still give the full number: shortening belongs to the display and never reaches
    // the data.
    void aLongNumberKeepsItsSizeInANarrowCell() {
        QFETCH(QString, typed);
        QFETCH(int, width);
        QFETCH(QString, tail);
        QFETCH(bool, whole);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        QTableView* v = fx.view("ТаблицаТочекГр1");
        Scene::type(v, 1, 2, typed, true);
        const double value = f.List_Grafiki_1.y(1);
        // Compared with == on purpose: the stored value must be the very double that the reader
        // makes of the typed text.
        QVERIFY(value == *readPointNumber(typed));
        // Comes before visualRect() is taken, because the option's rectangle has to have the new
        // width.
        v->horizontalHeader()->resizeSection(2, width);
        const QModelIndex cell = v->model()->index(1, 2);
        QCOMPARE(cell.data().toString(), typed); // the model holds every digit
        auto* numbers = qobject_cast<PointNumberDelegate*>(v->itemDelegateForIndex(cell));
        QVERIFY2(numbers, "the view paints the cell with another delegate");
        // Built by hand as the view would do it for painting: font and palette from the viewport,
        // then the cell's own rectangle. The delegate measures with this font, so another one
        // would shorten differently.
        QStyleOptionViewItem option;
        option.initFrom(v->viewport());
        option.rect = v->visualRect(cell);
        option.widget = v;
        const QString shown = numbers->shownText(option, cell);
        QVERIFY2(shown.endsWith(tail), qPrintable(shown));
        QVERIFY2(option.fontMetrics.horizontalAdvance(shown) < option.rect.width(), qPrintable(shown));
        if (whole) {
            QCOMPARE(shown, typed);
        } else {
            QVERIFY(shown != typed);
            // Fewer digits of the same number: about as large, of the same sign.
            const std::optional<double> read = readPointNumber(shown);
            // Five per cent covers the coarsest rounding here: -9.87654321e+123 shown as -1e+124
            // is off by about 1.25 %. A lost exponent or a changed sign lies far outside.
            QVERIFY2(read && std::abs(*read - value) <= std::abs(value) * 0.05, qPrintable(shown));
        }
    }

    void refusedTextChangesNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("letters") << 1 << "abc"
                                 << "не число";
        QTest::newRow("nothing") << 2 << ""
                                 << "Введите число";
        // Well formed as a number, but the largest double is about 1.8e308. It is therefore
        // refused for its size and with a different message from the one for letters.
        QTest::newRow("beyond a double") << 1 << "1e400"
                                         << "вне допустимого";
        QTest::newRow("infinity") << 2 << "inf"
                                  << "не число";
        QTest::newRow("not a number") << 1 << "nan"
                                      << "не число";
        QTest::newRow("two commas") << 1 << "1,2,3"
                                    << "не число";
    }
    void refusedTextChangesNothing() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, says);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        QTableView* v = fx.view("ТаблицаТочекГр1");
        // Picks the row beforehand. Otherwise the click inside Scene::type() would change the
        // selection, and the snapshots would differ although the edit was refused.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, Scene::cell(v, 1, 0));
        const QStringList before = snapshot(f);
        const int steps = f.history().stack().count();
        Scene::type(v, 1, column, typed, true);
        QCOMPARE(snapshot(f), before);
        // A refused edit must not leave an empty step behind either, or the user's next undo would
        // seem to do nothing.
        QCOMPARE(f.history().stack().count(), steps);
        verifySeriesMatchLists(f);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(says), qPrintable(QToolTip::text()));
        // Besides the particular reason, the hint always has to tell the user what to enter.
        QVERIFY2(QToolTip::text().contains(QStringLiteral("Введите число")), qPrintable(QToolTip::text()));
        QVERIFY(fx.seams->errors.isEmpty());
    }

    // A break's row shows its X and, for Y, that the curve is broken there; a number typed into
    // that Y makes it a point as one step, and undoing the step gives the break back.
    void aBreakRowTakesANumberAsOneStep_data() {
        QTest::addColumn<bool>("byF2");
        QTest::newRow("double click") << false;
        QTest::newRow("F2") << true;
    }
    void aBreakRowTakesANumberAsOneStep() {
        QFETCH(bool, byF2);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // Inserted by X, the break lands between 2 and 3, which makes it row 2 for the rest of the
        // test.
        f.history().document().insertPointByX(GraphSlot::Graph1, {2.5, kBreakY, qint32(0xFF0000FFu)}, PointTexts());
        QTableView* v = fx.view("ТаблицаТочекГр1");
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1, 2, 2.5, 3, 4}));
        const QModelIndex y = v->model()->index(2, 2);
        QCOMPARE(v->model()->index(2, 1).data().toString(), QStringLiteral("2,5"));
        QCOMPARE(y.data().toString(), QStringLiteral("разрыв"));
        QCOMPARE(y.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Разрыв кривой: здесь она не определена"));
        QCOMPARE(v->model()->index(1, 2).data().toString(), QStringLiteral("2,5")); // its neighbour's Y
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, Scene::cell(v, 2, 0));
        const QStringList before = snapshot(f);
        // Counted after the break went in, so whatever that added to the stack does not enter into
        // the comparison.
        const int steps = f.history().stack().count();

        Scene::type(v, 2, 2, QStringLiteral("7,25"), byF2);
        QCOMPARE(f.List_Grafiki_1.y(2), 7.25);
        QCOMPARE(f.List_Grafiki_1.x(2), 2.5);
        // Only Y was typed, so the X and the colour given to the break must still be there once it
        // has become a point.
        QCOMPARE(f.List_Grafiki_1.color(2), qint32(0xFF0000FFu));
        QCOMPARE(v->model()->index(2, 2).data().toString(), QStringLiteral("7,25"));
        QCOMPARE(f.history().stack().count(), steps + 1);
        QCOMPARE(f.history().undoText(), QStringLiteral("изменение точки"));
        verifySeriesMatchLists(f);

        f.history().undo();
        QCOMPARE(snapshot(f), before);
        QVERIFY(isBreakY(f.List_Grafiki_1.y(2)));
        QCOMPARE(v->model()->index(2, 2).data().toString(), QStringLiteral("разрыв"));
        verifySeriesMatchLists(f);
        QVERIFY(fx.seams->errors.isEmpty());
    }

    // A break picked by its row is selected like any point, but the chart shows no ring where
    // nothing is drawn.
    void aBreakRowPickedPutsNoRingOnTheChart() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        f.history().document().insertPointByX(GraphSlot::Graph1, {2.5, kBreakY, qint32(0xFF0000FFu)}, PointTexts());
        QTableView* v = fx.view("ТаблицаТочекГр1");
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, Scene::cell(v, 2, 0));
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(2));
        auto* ring = ui::find<GrafikChart>(f, "Chart1")->findChild<SelectionRing*>();
        QVERIFY(!ring->centre());
        QVERIFY(ring->extent().isNull());
        // Moves on to row 3, an ordinary point. The ring comes back, which shows that it was
        // missing because of the break and not because the pick came from the table.
        QTest::keyClick(v, Qt::Key_Down);
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(3));
        QVERIFY(ring->centre());
    }

    void aRowPickedSelectsItsPointOnTheChart() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        const int steps = f.history().stack().count();
        auto* tabs = f.findChild<QTabWidget*>(QStringLiteral("ЗакладкиТаблицыТочек"));
        // The view on the second tab must be shown before its cells can be clicked.
        tabs->setCurrentIndex(1);
        QTableView* v = fx.view("ТаблицаТочекГр2");
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, Scene::cell(v, 2, 0));
        QCOMPARE(f.Selected_Point, f.List_Grafiki_2.at(2));
        // A press on the chart both picks a point and starts a drag. A pick from the table must
        // only select, or the next mouse move over the chart would shift the point.
        QVERIFY(!f.Drag_Active);
        const auto ring = ui::find<GrafikChart>(f, "Chart1")->findChild<SelectionRing*>()->centre();
        QVERIFY(ring);
        // pixelOf() rounds to whole pixels and the ring's centre need not, so a distance of up to
        // 2 is accepted.
        QVERIFY((*ring - fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series2(), 2)).manhattanLength() <= 2);
        // Graph 1's table has no row selected; a row of it takes the selection over.
        QVERIFY(!fx.view("ТаблицаТочекГр1")->selectionModel()->hasSelection());
        QTest::keyClick(v, Qt::Key_Down);
        QCOMPARE(f.Selected_Point, f.List_Grafiki_2.at(3));
        QCOMPARE(f.history().stack().count(), steps); // selecting is no step
    }

    void aPointPickedOnTheChartShowsItsRow() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        std::vector<StoredPoint> many;
        // These points run from X 5 to 24.99, behind the four the graph already has, so point i
        // ends up at index i + 4.
        for (int i = 0; i < 2000; ++i)
            many.push_back({5.0 + i * 0.01, 20.0 + (i % 7), -1});
        f.history().insertPoints(GraphSlot::Graph2, many, PointTexts(), DocumentHistory::Build::Formula);
        f.ПоказатьВсёClick();
        ui::find<GrafikChart>(f, "Chart1")->replot();
        auto* tabs = f.findChild<QTabWidget*>(QStringLiteral("ЗакладкиТаблицыТочек"));
        // The table still shows graph 1, so the pick below has to switch the tab by itself.
        QCOMPARE(tabs->currentIndex(), 0);
        QTableView* v = fx.view("ТаблицаТочекГр2");
        QSignalSpy resets(v->model(), &QAbstractItemModel::modelReset);

        // Pressed and held: the table follows without ending the drag.
        const QPoint at = fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series2(), 1500);
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        QVERIFY(f.Drag_Active);
        // The window is 1366 wide and holds over 2000 points, so several share a pixel column and
        // the press may take a neighbour of 1500. The index is therefore read back and only
        // required to be far down the list.
        const int picked = f.Selected_Point.index();
        QVERIFY2(picked > 1000, qPrintable(QString::number(picked)));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(v->selectionModel()->selectedRows().value(0).row(), picked);
        // Selecting the row is not enough: the view must have scrolled to it, since row 1000 and
        // beyond do not fit on the first screen.
        QVERIFY(v->viewport()->rect().contains(v->visualRect(v->model()->index(picked, 1))));
        // A drag moves the value in its row only.
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), at + QPoint(0, -40));
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at + QPoint(0, -40));
        // A model reset would throw away the view's selection and editor state at every mouse
        // move, so a drag may only report changed cells.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(v->model()->index(picked, 2).data().toString(),
                 pointNumberText(f.List_Grafiki_2.y(picked), u','));
        // The first four points are the scene's own, hence the 4 taken off. Index 1500 was made
        // with i = 1496, and 1496 % 7 = 5 gives 25. The drag must have moved Y away from that.
        QVERIFY(f.List_Grafiki_2.y(picked) != 20.0 + ((picked - 4) % 7));
    }

    // Points loaded and picked while the table is closed are all there, the picked one's row
    // selected, when it opens.
    void aTableOpenedLaterShowsWhatChangedWhileClosed() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        auto* dock = f.findChild<QDockWidget*>(QStringLiteral("ТаблицаТочек"));
        // The scene leaves the table open, so this press closes it.
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(dock->isHidden());
        std::vector<StoredPoint> many;
        for (int i = 0; i < 300; ++i)
            many.push_back({10.0 + i * 0.5, 3.0 - i * 0.25, -1});
        f.history().insertPoints(GraphSlot::Graph1, many, PointTexts(), DocumentHistory::Build::Formula);
        // With the four points of the scene in front, index 250 is the point made with i = 246,
        // whose X is 10 + 246 * 0.5 = 133.
        f.history().select(GraphSlot::Graph1, 250);
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(!dock->isHidden());
        QTableView* v = fx.view("ТаблицаТочекГр1");
        QCOMPARE(v->model()->rowCount(), f.List_Grafiki_1.count());
        QCOMPARE(v->selectionModel()->selectedRows().value(0).row(), 250);
        QCOMPARE(v->model()->index(250, 1).data().toString(), pointNumberText(f.List_Grafiki_1.x(250), u','));
        QCOMPARE(fx.view("ТаблицаТочекГр2")->model()->rowCount(), f.List_Grafiki_2.count());
    }

    void theFormulaTabFollowsABuild() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        ui::choose(f, "ComboBoxFun", 0);
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(0);
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
        // 0.5 and 0.25 are exact in binary, so stepping from one by the other gives exactly 0.75.
        // That is what allows the search for this X further down.
        ui::setNumber(f, "NE_X", 0.5f);
        ui::setNumber(f, "NE_Колич", 3.0f);
        ui::setNumber(f, "NE_Приращение", 0.25f);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QVERIFY(fx.seams->messages.isEmpty() && fx.seams->errors.isEmpty());
        QTableView* v = fx.view("ТаблицаТочекФормулы");
        QCOMPARE(v->model()->rowCount(), f.List_Grafiki_1.count());
        // Four rows are graph 1's own points and four come from the build, one more than the 3 in
        // the count box.
        QCOMPARE(v->model()->rowCount(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(v->model()->index(i, 0).data().toInt(), i + 1);
            QCOMPARE(v->model()->index(i, 1).data().toString(), pointNumberText(f.List_Grafiki_1.x(i), u','));
            QCOMPARE(v->model()->index(i, 2).data().toString(), pointNumberText(f.List_Grafiki_1.y(i), u','));
        }
        // sin(0.75) among graph 1's own points, in its shortest exact writing, in the colour picked.
        const int at = int(listXs(f.List_Grafiki_1).indexOf(0.75));
        // The cell's text is read back into a number and compared exactly, so the writing must
        // keep enough digits to give the same double.
        QCOMPARE(readPointNumber(v->model()->index(at, 2).data().toString()),
                 std::optional<double>(std::sin(0.75)));
        QCOMPARE(v->model()->index(at, 3).data(Qt::ToolTipRole).toString(), ui::find<ColorComboBox>(f, "ColorComboBox2")->currentText());
        QCOMPARE(v->model()->index(at, 3).data(Qt::DecorationRole).value<QColor>().rgba(),
                 QRgb(quint32(ui::find<ColorComboBox>(f, "ColorComboBox2")->color())));
        // The formula tab and graph 1's tab show the same list here, so clearing the formula graph
        // must empty both tables, the four points added by hand included.
        f.history().clear(GraphSlot::Formula);
        QCOMPARE(v->model()->rowCount(), 0);
        QCOMPARE(fx.view("ТаблицаТочекГр1")->model()->rowCount(), 0);
    }
};

QTEST_MAIN(WindowTableTest)
#include "tst_window_table.moc"
