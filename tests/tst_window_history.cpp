// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo through the window's commands, the list of steps, the title's mark of unsaved
// graphs and the question asked ahead of throwing them away.
#include "support/DatabaseScenes.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoView>
#include <QtTest>

namespace {
// Changes the graphs through the window's own buttons, menus, keys and mouse, and checks that undo
// and redo bring back exactly what was there. A Scene supplies a connected window with four points
// in each graph and one point picked; a test takes a snapshot, acts, and compares later snapshots
// with it as it moves through the history. The snapshot turns lists and selection into text, so
// one comparison covers values, order, colours and names together. Several tests rely on the
// number and order of the steps a Scene makes, so adding a step there shifts the rows and counts
// they expect. The saved state is part of the same history and drives the title's asterisk and the
// question on closing.
const QString kTitle = QStringLiteral("Построение графиков");
const QString kCloseQuestion = QStringLiteral("Графики изменены и не сохранены. Закрыть программу?");

// Goes through the number boxes and the add button, so it makes one undo step the way a user does.
// Both boxes are set before the click that reads them. A graph number other than 1 means graph 2.
void add(TForm_Glavn& f, int graph, float x, float y) {
    (graph == 1 ? ui::find<NumberBox>(f, "NumberBox2") : ui::find<NumberBox>(f, "NE_X2"))->setValue(x);
    (graph == 1 ? ui::find<NumberBox>(f, "NumberBox3") : ui::find<NumberBox>(f, "NE_Y2"))->setValue(y);
    QTest::mouseClick(graph == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
}

// Everything undo must restore: each list's points in order with their values, colours and
// texts, and the selection.
QStringList snapshot(const TForm_Glavn& f) {
    // Kept as text lines so that a failed comparison shows which point or field differs.
    QStringList out;
    for (const PointList* list : {&f.List_Grafiki_1, &f.List_Grafiki_2}) {
        for (int i = 0; i < list->count(); ++i) {
            const TPointG p = list->at(i).value();
            // Seventeen significant digits tell any two different doubles apart, so a tiny drift
            // after undo is not rounded away. The six texts go into one arg call, which fills
            // their places in a single pass: a '%' inside a name or formula is not taken for a
            // placeholder.
            out << QStringLiteral("%1 %2 %3 %4|%5|%6|%7|%8|%9")
                       .arg(p.Koordin_X, 0, 'g', 17)
                       .arg(p.Koordin_Y, 0, 'g', 17)
                       .arg(p.Cvet)
                       .arg(p.Dat, p.Name_Grafika, p.Opisanie, p.X, p.Y, p.Формула);
        }
        // Closes a list, so a point moved from the end of one graph to the start of the other
        // changes the snapshot.
        out << QStringLiteral("--");
    }
    const GraphDocument::SelectionState s = f.document().selectionState();
    // The selection counts as part of the state: a step that restores the points but loses the
    // picked one fails the comparison.
    out << QStringLiteral("selected %1:%2").arg(s.list).arg(s.index);
    return out;
}

// A connected window on screen with both graphs made by hand, a point of graph 1 picked.
struct Scene : WindowFixture {
    // Order matters: the window gets its size and its points before the replot, and the replot
    // comes before the click, since a pixel position is right just for the axes as last laid out.
    // Graph 1 gets (1,1) to (4,4), graph 2 gets (1,11) to (4,14), and the click picks index 1 of
    // graph 1, the point (2,2). The eight additions are the eight steps at the bottom of the
    // history.
    Scene() : WindowFixture(true) {
        connectDb(*this);
        revealPanel();
        form->SpeedButton2Click();
        form->resize(1200, 900);
        for (int i = 1; i <= 4; ++i)
            add(*form, 1, i, i);
        for (int i = 1; i <= 4; ++i)
            add(*form, 2, i, 10 + i);
        ui::find<GrafikChart>(*form, "Chart1")->replot(); // lays the axes out, so values map to pixels
        QTest::mouseClick(ui::find<GrafikChart>(*form, "Chart1"), Qt::LeftButton, {}, pixelOf(ui::find<GrafikChart>(*form, "Chart1")->series1(), 1));
    }
    // The index counts from 0. The answer holds for the present ranges and plot size; after a
    // change of scale it has to be asked for again.
    QPoint pixelOf(GraphSeries* s, int i) const {
        return s->valueToPixel(s->xValue(i), s->yValue(i)).toPoint();
    }
    void drag(GraphSeries* s, int i, QPoint by) {
        // Read once, before the press, because the point moves with the mouse and a later reading
        // would add the shift twice.
        const QPoint start = pixelOf(s, i);
        QTest::mousePress(ui::find<GrafikChart>(*form, "Chart1"), Qt::LeftButton, {}, start);
        // Two moves, half way and the full distance, so the drag passes through an intermediate
        // place and still has to end up as one step. The offset is in pixels, where a negative y
        // means upwards.
        QTest::mouseMove(ui::find<GrafikChart>(*form, "Chart1"), start + by / 2);
        QTest::mouseMove(ui::find<GrafikChart>(*form, "Chart1"), start + by);
        QTest::mouseRelease(ui::find<GrafikChart>(*form, "Chart1"), Qt::LeftButton, {}, start + by);
    }
    // Shared preparation for the two builders, the formula and the involute: it opens their page
    // and names the graph, and the caller then fills the numbers particular to its page.
    void formulaTab(QWidget* page) {
        TForm_Glavn& f = *form;
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        ui::choose(f, "ComboBoxFun", 0);
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(page);
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
    }
};

// The kinds of change a user can make to the graphs, one per row of the test data below.
enum class Step { AddPoint1, AddPoint2, DeletePoint, Clear, Drag, Formula, Involute, Load, Import, Paste };

// Carries out a single change and expects the caller to have prepared for it: a deletion needs a
// picked point and a load needs a saved graph. The calls are returned to leave the switch; they
// yield nothing.
void perform(Scene& fx, Step step) {
    TForm_Glavn& f = *fx.form;
    switch (step) {
    case Step::AddPoint1:
        return add(f, 1, 2.5f, 7.0f);
    case Step::AddPoint2:
        return add(f, 2, 0.5f, 7.0f);
    case Step::DeletePoint:
        // The deletion asks for confirmation, and this makes the answer yes. Without it the graph
        // would stay as it was.
        fx.seams->defaultAnswer = true;
        return QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton11"), Qt::LeftButton);
    case Step::Clear:
        return QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton4"), Qt::LeftButton);
    case Step::Drag:
        // Point 1 of graph 2, (2,12), is moved 25 pixels right and 30 up.
        return fx.drag(ui::find<GrafikChart>(f, "Chart1")->series2(), 1, {25, -30});
    case Step::Formula:
        fx.formulaTab(ui::find<QWidget>(f, "Формулы"));
        ui::setNumber(f, "NE_X", 0.5f);
        ui::setNumber(f, "NE_Колич", 5.0f);
        ui::setNumber(f, "NE_Приращение", 1.0f);
        return QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
    case Step::Involute:
        fx.formulaTab(ui::find<QWidget>(f, "Эвольвента"));
        ui::setNumber(f, "NE_РадОснОкр", 2.0f);
        ui::setNumber(f, "NE_количТочЭв", 6.0f);
        ui::setNumber(f, "NE_ШагУгла", 10.0f);
        return QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьЭвольвенту"), Qt::LeftButton);
    case Step::Load:
        return ui::choose(f, "ComboBoxГр2", 0);
    // The braces give path and file a scope of their own; without them the jump to the next case
    // would cross their initialisation, which C++ does not allow.
    case Step::Import: {
        const QString path = QDir(fx.dir.path()).filePath(QStringLiteral("точки.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A heading line, semicolons between columns, a decimal comma in "2,5" and x values out of
        // order (2.5, 0, 9), as a spreadsheet might write them. The file is closed before the
        // import so that the text is on disk when the window opens it.
        file.write("X;Y\r\n2,5;20\r\n0;5\r\n9;1\r\n");
        file.close();
        fx.seams->openFiles << path;
        return ui::click(f, "ИмпортCSV1");
    }
    case Step::Paste:
        // The same kind of data as it comes from a copied table: tabs between columns, a heading
        // and a decimal comma. The clipboard has to be filled before the command runs.
        QApplication::clipboard()->setText(QStringLiteral("X\tY\n3,5\t7\n0\t1\n"));
        return ui::click(f, "ВставитьТочки");
    }
}
} // namespace

// Allows Step as a column of test data, and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class WindowHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void eachChangeIsOneStep_data() {
        // The text is the name of the step as the undo and redo commands show it after their own
        // word and a colon, for example "Отменить: вставка точек".
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("add to graph 1") << Step::AddPoint1 << QStringLiteral("добавление точки");
        QTest::newRow("add to graph 2") << Step::AddPoint2 << QStringLiteral("добавление точки");
        QTest::newRow("delete") << Step::DeletePoint << QStringLiteral("удаление точки");
        QTest::newRow("clear") << Step::Clear << QStringLiteral("очистка графика");
        QTest::newRow("drag") << Step::Drag << QStringLiteral("перетаскивание точки");
        QTest::newRow("formula") << Step::Formula << QStringLiteral("построение по формуле");
        QTest::newRow("involute") << Step::Involute << QStringLiteral("построение эвольвенты");
        QTest::newRow("load") << Step::Load << QStringLiteral("загрузка графика");
        QTest::newRow("import") << Step::Import << QStringLiteral("импорт точек");
        QTest::newRow("paste") << Step::Paste << QStringLiteral("вставка точек");
    }
    void eachChangeIsOneStep() {
        QFETCH(Step, step);
        QFETCH(QString, text);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // Loading what is already on screen would change nothing, so a point is added after the
        // save to give the load something to replace.
        if (step == Step::Load) {
            // A saved graph 2, then more points on screen, which the load replaces.
            ui::click(f, "MenuItem_save_2_v_bd");
            add(f, 2, 7.0f, 7.0f);
        }
        // Picks index 2 of graph 2 for the deletion. This comes before the snapshot, as the
        // selection is part of it and undo must return to this very choice.
        if (step == Step::DeletePoint)
            QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series2(), 2));
        fx.seams->messages.clear();
        const QStringList before = snapshot(f);
        const int steps = f.history().stack().count();
        perform(fx, step);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        const QStringList after = snapshot(f);
        // Makes sure the action did something; a change without effect would otherwise pass the
        // undo comparison.
        QVERIFY(after != before);
        QCOMPARE(f.history().stack().count(), steps + 1);
        QCOMPARE(ui::find<QAction>(f, "Отменить")->text(), QStringLiteral("Отменить: ") + text);
        // A new step discards whatever could be redone, so the redo command must be disabled until
        // the undo below.
        QVERIFY(!ui::find<QAction>(f, "Повторить")->isEnabled());

        // Undo and redo are started from the window's commands, and the chart's series are checked
        // against the lists after both, since the lists alone could be right while the drawing
        // lags behind.
        ui::click(f, "Отменить");
        QCOMPARE(snapshot(f), before);
        verifySeriesMatchLists(f);
        QCOMPARE(ui::find<QAction>(f, "Повторить")->text(), QStringLiteral("Повторить: ") + text);
        ui::click(f, "Повторить");
        QCOMPARE(snapshot(f), after);
        verifySeriesMatchLists(f);
    }

    // The keys work from the chart; in an edit, Ctrl+Z undoes the typing, not the graphs.
    void keysUndoAndRedo() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        f.activateWindow();
        // Key shortcuts reach a window just when it is active, and activation may come with a
        // delay, hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QStringList before = snapshot(f);
        add(f, 1, 9.0f, 9.0f);
        const QStringList after = snapshot(f);
        ui::find<GrafikChart>(f, "Chart1")->setFocus();
        QTest::keyClick(ui::find<GrafikChart>(f, "Chart1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(snapshot(f), before);
        QTest::keyClick(ui::find<GrafikChart>(f, "Chart1"), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(snapshot(f), after);
        // Undo followed by Ctrl+Shift+Z lands where it began, which shows the second redo key
        // works as well as Ctrl+Y.
        QTest::keyClick(ui::find<GrafikChart>(f, "Chart1"), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(ui::find<GrafikChart>(f, "Chart1"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(snapshot(f), after);

        // In a number box the keys undo the graphs: typing one number is not worth a step.
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(0);
        // The tab with this box was brought forward first, because a widget on a hidden page does
        // not receive the focus.
        ui::find<NumberBox>(f, "NumberBox2")->setFocus();
        QTest::keyClick(ui::find<NumberBox>(f, "NumberBox2"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(snapshot(f), before);
        QTest::keyClick(ui::find<NumberBox>(f, "NumberBox2"), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(snapshot(f), after);

        ui::find<QLineEdit>(f, "НазвГраф1")->setFocus();
        QTest::keyClicks(ui::find<QLineEdit>(f, "НазвГраф1"), "abc");
        QTest::keyClick(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_Z, Qt::ControlModifier);
        // The name loses the typed letters while the snapshot stays at its state after the added
        // point: the line edit used the key for its own undo and did not pass it on.
        QVERIFY(!ui::find<QLineEdit>(f, "НазвГраф1")->text().endsWith(QStringLiteral("abc")));
        QCOMPARE(snapshot(f), after);
    }

    // The button still held: the drag ends where it is, and that is what is undone.
    void undoDuringADragEndsTheDragFirst() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        const QStringList before = snapshot(f);
        const QPoint start = fx.pixelOf(s, 2);
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), start + QPoint(30, -40));
        // Index 2 of graph 1 was made as (3,3), so 3.0 is its place before the drag. The moved x
        // is kept for the redo at the end.
        const double movedX = f.List_Grafiki_1.x(2);
        QVERIFY(movedX != 3.0);
        // The mouse button has not been released yet. The command has to finish the drag as a step
        // first and then undo that step; undoing earlier would take back an older one and leave
        // the drag running.
        ui::click(f, "Отменить");
        QVERIFY(!f.Drag_Active);
        QCOMPARE(f.List_Grafiki_1.x(2), 3.0);
        QCOMPARE(f.List_Grafiki_1.y(2), 3.0);
        QCOMPARE(snapshot(f), before); // the selection too, as it stood ahead of the press
        // Later moves of the same press move nothing.
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), start + QPoint(60, -60));
        // The late release must not record a step of its own: a new step would empty the redo
        // side, and the redo text checked below would be gone.
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start + QPoint(60, -60));
        QCOMPARE(f.List_Grafiki_1.x(2), 3.0);
        verifySeriesMatchLists(f);
        QCOMPARE(ui::find<QAction>(f, "Повторить")->text(), QStringLiteral("Повторить: перетаскивание точки"));
        ui::click(f, "Повторить");
        QCOMPARE(f.List_Grafiki_1.x(2), movedX);
        verifySeriesMatchLists(f);
    }

    // Loading replaces a graph that earlier steps refer to; undo still goes back in order.
    void undoAcrossALoad() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        ui::click(f, "MenuItem_save_1_v_bd");
        // The state two steps before the load: a drag and an added point follow, then the load
        // itself makes the third step.
        const QStringList saved = snapshot(f);
        fx.drag(ui::find<GrafikChart>(f, "Chart1")->series1(), 0, {20, -20});
        add(f, 1, 3.5f, 1.0f);
        const QStringList edited = snapshot(f);
        ui::choose(f, "ComboBoxГр1", 0);
        // The load brings back the graph as saved, without the drag and the extra point, so the
        // screen must differ from the edited state.
        QVERIFY(snapshot(f) != edited);
        ui::click(f, "Отменить");
        // The first undo takes back the load and returns the edited points. The next two take back
        // the addition and the drag, which refer to points by place and fit again because the
        // replaced graph came back in full.
        QCOMPARE(snapshot(f), edited);
        ui::click(f, "Отменить");
        ui::click(f, "Отменить");
        QCOMPARE(snapshot(f), saved);
        verifySeriesMatchLists(f);
    }

    void titleMarksUnsavedGraphs() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // A fresh scene already counts as unsaved, as its points were added by hand.
        QCOMPARE(f.windowTitle(), QLatin1Char('*') + kTitle);
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(f.windowTitle(), QLatin1Char('*') + kTitle); // graph 2 is not saved yet
        ui::click(f, "MenuItem_save_2_v_bd");
        QCOMPARE(f.windowTitle(), kTitle);
        add(f, 2, 5.0f, 5.0f);
        QCOMPARE(f.windowTitle(), QLatin1Char('*') + kTitle);
        ui::click(f, "Отменить");
        // The saved state is a place in the history: undoing back to it removes the asterisk, and
        // redoing away from it brings it back, without another save.
        QCOMPARE(f.windowTitle(), kTitle);
        ui::click(f, "Повторить");
        QCOMPARE(f.windowTitle(), QLatin1Char('*') + kTitle);

        // A save the database refuses leaves the graphs unsaved.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
        const qint64 pages = q.value(0).toLongLong();
        // SQLite then refuses to let the database grow past the pages it has now. The limit
        // belongs to a connection and not to the file, so it is set on the named connection that
        // is already open; the false above keeps the lookup from opening it.
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        // Three hundred more points, x from 10 to 309, need more room than the free space left in
        // the existing pages, so the save runs into the limit.
        for (int i = 0; i < 300; ++i)
            f.history().addPoint(GraphSlot::Graph2, {10.0 + i, 1.0, -1}, {});
        fx.seams->errors.clear();
        ui::click(f, "MenuItem_save_2_v_bd");
        // The failure is reported once, and neither the title nor the history may take the attempt
        // for a save.
        QCOMPARE(fx.seams->errors.size(), 1);
        QCOMPARE(f.windowTitle(), QLatin1Char('*') + kTitle);
        QVERIFY(!f.history().isSaved());
    }

    void closeAsksOnlyWhenGraphsAreUnsaved_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("answer");
        // In the saved case the queued answer is no, so the window closing shows that the answer
        // was not used.
        QTest::newRow("saved") << false << false;
        QTest::newRow("changed, yes") << true << true;
        QTest::newRow("changed, no") << true << false;
    }
    void closeAsksOnlyWhenGraphsAreUnsaved() {
        QFETCH(bool, changed);
        QFETCH(bool, answer);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        ui::click(f, "MenuItem_save_1_v_bd");
        ui::click(f, "MenuItem_save_2_v_bd");
        if (changed) add(f, 1, 0.5f, 0.5f);
        fx.seams->questions.clear();
        // The answer is queued before closing, because close() asks its question while it runs.
        // The questions of the scene's own set-up were cleared, so the list holds just those of
        // the closing.
        fx.seams->answers << answer;
        const bool closed = f.close();
        QCOMPARE(fx.seams->questions, changed ? QStringList{kCloseQuestion} : QStringList{});
        // The window closes when nothing changed or the answer is yes: saved gives true, changed
        // with yes gives true, changed with no gives false and the window stays on screen.
        QCOMPARE(closed, !changed || answer);
        QCOMPARE(f.isVisible(), !closed);
        // Closing or staying, the points are still there: four from the scene, five with the added
        // one.
        QCOMPARE(f.List_Grafiki_1.count(), changed ? 5 : 4);
    }

    // Choosing a line of the list goes to the state after that step.
    void theHistoryListMovesThroughTheSteps() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        // Clears as the ninth step, after the scene's eight additions. That is why row 9 carries
        // its name below.
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton12"), Qt::LeftButton);
        const QStringList cleared = snapshot(f);
        ui::click(f, "ПоказатьИсторию");
        auto* window = f.findChild<QWidget*>(QStringLiteral("ИсторияДействий"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* view = window->findChild<QUndoView*>();
        QVERIFY(view);
        // The list has a row more than there are steps: row 0 is the state before the first one,
        // so row n is the state after step n.
        QCOMPARE(view->model()->rowCount(), f.history().stack().count() + 1);
        QCOMPARE(view->model()->index(9, 0).data().toString(), QStringLiteral("очистка графика"));

        // visualRect gives coordinates in the viewport, so the click goes to the viewport and not
        // to the view. The row has to be scrolled into sight beforehand, or its centre would lie
        // outside; that is the reason for the scrolling around the calls.
        auto click = [&](int row) {
            const QRect r = view->visualRect(view->model()->index(row, 0));
            QVERIFY(r.isValid());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        view->scrollToTop();
        click(4); // after the four points of graph 1
        QCOMPARE(f.List_Grafiki_1.count(), 4);
        QCOMPARE(f.List_Grafiki_2.count(), 0);
        verifySeriesMatchLists(f);
        // Goes back past all the steps, to the state before the first point was added.
        click(0);
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        view->scrollToBottom();
        // From the very beginning to the end in one click: nine steps are redone and the result
        // must equal the snapshot taken right after the clearing.
        click(9);
        QCOMPARE(snapshot(f), cleared);
    }
};

QTEST_MAIN(WindowHistoryTest)
#include "tst_window_history.moc"
