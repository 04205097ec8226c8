// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: Ctrl+Enter in a point's boxes, Delete on a picked point, F10 and Alt for the
// menus, the shortcuts shown in the menus, and Tab through the panel in reading order.
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

// A window on screen and active, so its shortcuts answer, with the panel shown.
struct ActiveWindow : WindowFixture {
    // Activation comes last because Qt gives a window's shortcuts their keys only while that
    // window is active. If the wait times out, the constructor only warns and the test goes on
    // with an inactive window.
    ActiveWindow() : WindowFixture(true) {
        revealPanel();
        form->SpeedButton2Click();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
    }
    // Focuses the box and types a number over its text, without committing it.
    void typeInto(NumberBox* box, const QString& text) {
        box->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects the old text so that the typed characters replace it instead of being
        // added to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // Goes the way a user would: fills the graph's X and Y boxes, then clicks its plus button. Any
    // graph number other than 1 means the second graph, and the boxes keep the last values
    // afterwards.
    void add(int graph, float x, float y) {
        (graph == 1 ? ui::find<NumberBox>(*form, "NumberBox2") : ui::find<NumberBox>(*form, "NE_X2"))->setValue(x);
        (graph == 1 ? ui::find<NumberBox>(*form, "NumberBox3") : ui::find<NumberBox>(*form, "NE_Y2"))->setValue(y);
        (graph == 1 ? ui::find<QToolButton>(*form, "SpeedButton3") : ui::find<QToolButton>(*form, "SpeedButton10"))->click();
    }
};

// Text instead of a pointer makes a failed comparison readable, and a null widget turns into a
// name that can be compared instead of a crash.
QString nameOf(const QWidget* w) {
    return w ? w->objectName() : QStringLiteral("(none)");
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table of rows for the
// slot of the same name. Each test builds its own window, so no state passes from one row to the
// next.
class WindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    // One row for each coordinate box. typedIsX says which coordinate the test types, since the
    // other one keeps whatever its own box holds.
    void ctrlEnterAddsEnterDoesNot_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("graph");
        QTest::addColumn<bool>("typedIsX");
        QTest::newRow("graph 1, X box") << QStringLiteral("NumberBox2") << 1 << true;
        QTest::newRow("graph 1, Y box") << QStringLiteral("NumberBox3") << 1 << false;
        QTest::newRow("graph 2, X box") << QStringLiteral("NE_X2") << 2 << true;
        QTest::newRow("graph 2, Y box") << QStringLiteral("NE_Y2") << 2 << false;
    }
    void ctrlEnterAddsEnterDoesNot() {
        QFETCH(QString, box);
        QFETCH(int, graph);
        QFETCH(bool, typedIsX);
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        auto* nb = f.findChild<NumberBox*>(box);
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        // The graph that is not being typed into; it has to stay empty, which shows that the key
        // went to the right list.
        const PointList& other = graph == 1 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        auto* plus = graph == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10");
        // The typed coordinate of every point, in ascending order.
        auto typed = [&] {
            QList<double> out;
            for (int i = 0; i < list.count(); ++i)
                out << (typedIsX ? list.at(i)->Koordin_X : list.at(i)->Koordin_Y);
            // Sorting makes the comparison independent of the order in which the list keeps its
            // points: 7 typed before 3 still reads as 3, 7.
            std::sort(out.begin(), out.end());
            return out;
        };

        // Enter commits the number and adds nothing; the plus button then adds it once.
        fx.typeInto(nb, QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), nb);
        QTest::keyClick(nb, Qt::Key_Return);
        QCOMPARE(nb->value(), 7.0f);
        QCOMPARE(list.count(), 0);
        // A single 7 afterwards proves both halves: had Enter added a point too, there would be
        // two of them.
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(typed(), QList<double>{7});

        // Ctrl+Enter adds what is typed, committed or not; the keypad's Enter as well.
        fx.typeInto(nb, QStringLiteral("3"));
        // No plain Enter came before this, so the 3 is still only text in the box. Adding the last
        // committed value instead would give 7, 7.
        QTest::keyClick(nb, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(typed(), (QList<double>{3, 7}));
        fx.typeInto(nb, QStringLiteral("9"));
        // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so a shortcut
        // on one does not cover the other and each needs its own check.
        QTest::keyClick(nb, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(typed(), (QList<double>{3, 7, 9}));
        QCOMPARE(QApplication::focusWidget(), nb); // the user goes on typing
        QTest::keyClick(nb, Qt::Key_Enter, Qt::KeypadModifier);
        // Still three: the keypad's Enter without Ctrl behaves like the main Enter and adds
        // nothing.
        QCOMPARE(list.count(), 3);
        QCOMPARE(other.count(), 0);
        QVERIFY(fx.seams->messages.isEmpty() && fx.seams->errors.isEmpty());
        verifySeriesMatchLists(f);
    }

    // The add command has Ctrl+Enter as its menu shortcut, so this checks that focus in a name
    // edit, a list or a colour list keeps it from adding a point. The lists are checked once after
    // the loop, as a point added from any of the three would still be there.
    void ctrlEnterOutsideThePointBoxesAddsNothing() {
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        for (QWidget* w : std::initializer_list<QWidget*>{ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QComboBox>(f, "ComboBoxГр1"), ui::find<ColorComboBox>(f, "ColorComboBox1")}) {
            w->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
        }
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        QCOMPARE(f.List_Grafiki_2.count(), 0);
    }

    // The focused control and the graph are deliberately mixed: one row picks a point of graph 1
    // while the plus button of graph 2 has the focus. The picked point must decide what is
    // deleted, not the focus.
    void deleteKey_data() {
        QTest::addColumn<int>("graph");
        QTest::addColumn<QString>("focus");
        QTest::newRow("graph 1, chart focused") << 1 << QStringLiteral("Chart1");
        QTest::newRow("graph 2, chart focused") << 2 << QStringLiteral("Chart1");
        QTest::newRow("graph 2, a list focused") << 2 << QStringLiteral("ComboBoxГр1");
        QTest::newRow("graph 1, a button focused") << 1 << QStringLiteral("SpeedButton10");
    }
    void deleteKey() {
        QFETCH(int, graph);
        QFETCH(QString, focus);
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        f.resize(1200, 900);
        // Graph 1 gets (1,1) to (4,4) and graph 2 gets (1,11) to (4,14). The gap of ten in Y keeps
        // the two sets apart, so a click on one point cannot land on a point of the other graph.
        for (int i = 1; i <= 4; ++i) {
            fx.add(1, i, i);
            fx.add(2, i, 10 + i);
        }
        // Redrawn before any pixel position is asked for, so that the click lands where the point
        // is now shown.
        ui::find<GrafikChart>(f, "Chart1")->replot();
        GraphSeries* s = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        const PointList& other = graph == 1 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        auto* target = f.findChild<QWidget*>(focus);

        // Nothing picked: Delete asks nothing.
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key_Delete);
        QVERIFY(fx.seams->questions.isEmpty());

        // Index 1 is the second point: (2,2) on graph 1, (2,12) on graph 2. The comparison that
        // follows also confirms that the series and the list agree on that index.
        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {},
                          s->valueToPixel(s->xValue(1), s->yValue(1)).toPoint());
        QCOMPARE(f.Selected_Point, list.at(1));
        // The click may have moved the focus to the chart, so it goes back to the control this row
        // is about.
        target->setFocus(Qt::OtherFocusReason);
        // The fixture answers the confirmation from this list; the first answer refuses, and all
        // four points must survive.
        fx.seams->answers = {false};
        QTest::keyClick(target, Qt::Key_Delete);
        QCOMPARE(fx.seams->questions, QStringList{QStringLiteral("Удалить точку?")});
        QCOMPARE(list.count(), 4);

        // No new click on the chart: a refused deletion has to leave the point picked, so the same
        // key asks again. The question count is 2 because the earlier one is still recorded.
        fx.seams->answers = {true};
        QTest::keyClick(target, Qt::Key_Delete);
        QCOMPARE(fx.seams->questions.size(), 2);
        QCOMPARE(listXs(list), (QList<double>{1, 3, 4}));
        QCOMPARE(other.count(), 4);
        // The selection must not outlive the point it refers to.
        QVERIFY(f.Selected_Point == nullptr);
        verifySeriesMatchLists(f);
    }

    void deleteWhileTypingEditsTheText_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("number box") << QStringLiteral("NumberBox2");
        QTest::newRow("name edit") << QStringLiteral("НазвГраф1");
        QTest::newRow("description memo") << QStringLiteral("ПояснениеГраф1");
    }
    void deleteWhileTypingEditsTheText() {
        QFETCH(QString, focus);
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        f.resize(1200, 900);
        for (int i = 1; i <= 3; ++i)
            fx.add(1, i, i);
        ui::find<GrafikChart>(f, "Chart1")->replot();
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        // Picking a point first is what gives the test its meaning: with nothing picked, Delete
        // would ask nothing anyway.
        QTest::mouseClick(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, s->valueToPixel(2, 2).toPoint());
        QCOMPARE(f.Selected_Point, f.List_Grafiki_1.at(1));

        auto* w = f.findChild<QWidget*>(focus);
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QVERIFY(fx.seams->questions.isEmpty());
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        // A plain text memo exposes its content as the property plainText, the single-line boxes
        // as text.
        const QString left = w->property(qobject_cast<QPlainTextEdit*>(w) ? "plainText" : "text").toString();
        QCOMPARE(left, QString());
    }

    // Walks every action under the window that has a shortcut and requires it to sit in a menu of
    // the menu bar, so that a user can discover the key.
    void everyShortcutIsShownInItsMenu() {
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        QStringList withShortcut;
        for (QAction* a : f.findChildren<QAction*>()) {
            if (a->shortcut().isEmpty()) continue;
            withShortcut << a->objectName();
            bool inMenu = false;
            // An action lists the objects that show it. Only a menu placed directly in the menu
            // bar counts; a toolbar button or a context menu is not enough.
            for (QObject* o : a->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(o))
                    inMenu = inMenu || ui::find<QMenuBar>(f, "MainMenu1")->actions().contains(menu->menuAction());
            QVERIFY2(inMenu, qPrintable(a->objectName()));
        }
        // Without this the loop above would also pass if no action had a shortcut at all.
        for (const char* name : {"ДобавитьТочку1", "ДобавитьТочку2", "УдалитьТочку"})
            QVERIFY2(withShortcut.contains(QString::fromUtf8(name)), name);
        QCOMPARE(ui::find<QAction>(f, "ДобавитьТочку1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        QCOMPARE(ui::find<QAction>(f, "УдалитьТочку")->shortcut(), QKeySequence(Qt::Key_Delete));
        QCOMPARE(ui::find<QMenu>(f, "MenuItem_Pravka")->title(), QStringLiteral("Правка"));
    }

    void editMenuFollowsThePanel() {
        // The plain fixture, not ActiveWindow, because the panel must still be hidden for the
        // first two checks.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        QVERIFY(!ui::find<QMenu>(f, "MenuItem_Pravka")->menuAction()->isEnabled());
        QVERIFY(!ui::find<QAction>(f, "ДобавитьТочку1")->isEnabled());
        // Queued before the click, since the answer has to be there when connecting asks its
        // question.
        fx.seams->answers << true;
        ui::click(f, "Соединить");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QVERIFY(ui::find<QMenu>(f, "MenuItem_Pravka")->menuAction()->isEnabled());
        QVERIFY(ui::find<QAction>(f, "ДобавитьТочку1")->isEnabled() && ui::find<QAction>(f, "ДобавитьТочку2")->isEnabled());
        QVERIFY(!ui::find<QAction>(f, "УдалитьТочку")->isEnabled()); // nothing picked yet
        ui::click(f, "ДобавитьТочку2");           // from the menu: the boxes' values
        QCOMPARE(f.List_Grafiki_2.count(), 1);
    }

    void menusOpenFromTheKeyboard_data() {
        QTest::addColumn<bool>("alt");
        QTest::newRow("F10") << false;
        QTest::newRow("Alt alone") << true;
    }
    void menusOpenFromTheKeyboard() {
        QFETCH(bool, alt);
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        ui::find<QLineEdit>(f, "НазвГраф1")->setFocus(Qt::TabFocusReason);
        if (alt) {
            QTest::keyPress(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_Alt, Qt::AltModifier);
            // The menu bar reacts when Alt is released with no other key in between, so the press
            // and the release are sent separately.
            QTest::keyRelease(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_Alt);
            // The menu bar takes the keyboard with its first menu highlighted; Down opens it.
            QTRY_COMPARE(ui::find<QMenuBar>(f, "MainMenu1")->activeAction(), ui::find<QMenu>(f, "MenuItem_DB")->menuAction());
            QTest::keyClick(ui::find<QMenuBar>(f, "MainMenu1"), Qt::Key_Down);
        } else {
            QTest::keyClick(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_F10);
        }
        QTRY_VERIFY(ui::find<QMenu>(f, "MenuItem_DB")->isVisible());
        // The connect command is already highlighted when the menu opens, so Return alone is
        // enough to run it.
        QCOMPARE(ui::find<QMenu>(f, "MenuItem_DB")->activeAction(), ui::find<QAction>(f, "Соединить"));
        // Enter chooses the connect command.
        fx.seams->answers << true;
        QTest::keyClick(ui::find<QMenu>(f, "MenuItem_DB"), Qt::Key_Return);
        QTRY_VERIFY(!ui::find<QMenu>(f, "MenuItem_DB")->isVisible());
        QTRY_VERIFY(f.database().isOpen());
    }

    // The wheel over a box the user is not working in scrolls the panel and leaves the box as it
    // is; once the box has the focus, the wheel is the box's again.
    void theWheelScrollsThePanelPastAnUnfocusedBox_data() {
        // page is the tab that holds the box. The box has to be a combo box or a NumberBox, as the
        // test knows how to set and read only these two.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::newRow("colour of the arbitrary graphs") << 0 << QStringLiteral("ColorComboBox1");
        QTest::newRow("list of formulas") << 1 << QStringLiteral("ComboBoxFun");
        QTest::newRow("number box") << 0 << QStringLiteral("NE_Y2");
        QTest::newRow("colour of the formula graph") << 1 << QStringLiteral("ColorComboBox2");
    }
    void theWheelScrollsThePanelPastAnUnfocusedBox() {
        QFETCH(int, page);
        QFETCH(QString, box);
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        // A maximized window would not keep the size set next, and the panel has to be too tall
        // for the window to have something to scroll.
        f.setWindowState(Qt::WindowNoState);
        f.resize(1024, 600);
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(page);
        QScrollBar* bar = ui::find<QScrollArea>(f, "ПрокруткаПанели")->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        auto* w = f.findChild<QWidget*>(box);
        QVERIFY(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        auto* number = qobject_cast<NumberBox*>(w);
        if (combo) {
            // Not the first or an edge value: the wheel needs room to change the box, or the last
            // part of the test could not tell a working wheel from an ignored one.
            combo->setCurrentIndex(1);
        } else {
            number->setValue(50);
        }
        const auto state = [&] { return combo ? QString::number(combo->currentIndex()) : number->text(); };
        const QString before = state();
        // Starting at the top makes any downward scroll show up as a value above 0.
        bar->setValue(0);
        const auto turn = [&] {
            const QPointF at = QRectF(w->rect()).center();
            // One notch towards the user: Qt counts 120 units a notch, and a negative Y scrolls
            // down. The event is sent synchronously, so the results can be read straight after it.
            QWheelEvent down(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &down);
        };
        ui::find<GrafikChart>(f, "Chart1")->setFocus(Qt::OtherFocusReason);
        QVERIFY(!w->hasFocus());
        turn();
        QCOMPARE(state(), before);
        QVERIFY(bar->value() > 0);
        // Scrolling past must not hand the focus to the box either, or the next notch would change
        // its value.
        QVERIFY(!w->hasFocus());

        // Read before the focus moves, so the final comparison also fails if merely focusing the
        // box scrolls the panel.
        const int scrolled = bar->value();
        w->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w->hasFocus());
        turn();
        QVERIFY2(state() != before, qPrintable(state()));
        QCOMPARE(bar->value(), scrolled);
    }

    void tabFollowsReadingOrder_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("formulaPage");
        QTest::newRow("arbitrary graph") << 0 << QStringLiteral("НазвГраф1") << 0;
        QTest::newRow("formula graph, formulas") << 1 << QStringLiteral("EditНазГрафФор") << 0;
        QTest::newRow("formula graph, involute") << 1 << QStringLiteral("EditНазГрафФор") << 1;
    }
    void tabFollowsReadingOrder() {
        QFETCH(int, page);
        QFETCH(QString, first);
        QFETCH(int, formulaPage);
        ActiveWindow fx;
        TForm_Glavn& f = *fx.form;
        f.resize(1300, 1000);
        // Set before the controls are collected, because disabled ones are left out of the
        // expected list.
        f.history().document().setPicture(QStringLiteral("p.bmp"), QImage(4, 4, QImage::Format_RGB32)); // removable
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(page);
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(formulaPage);
        QWidget* pageWidget = ui::find<QTabWidget>(f, "Закладки")->currentWidget();

        // Every control of the page that takes Tab, and the order Tab visits them in.
        QList<QWidget*> expected;
        // A widget with a focus proxy passes the focus on to another one, so counting both would
        // expect one stop too many. The order found here is not the Tab order, so only the number
        // of controls is compared.
        for (QWidget* w : pageWidget->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                expected << w;
        auto* start = pageWidget->findChild<QWidget*>(first);
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited{start};
        // Stops when the focus leaves the page or returns to a visited control. The five spare
        // steps let unexpected extra stops show up as a wrong count, while the limit still ends
        // the loop.
        for (int i = 0; i < expected.size() + 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || !pageWidget->isAncestorOf(now) || visited.contains(now)) break;
            visited << now;
        }
        QStringList names;
        for (QWidget* w : visited)
            names << nameOf(w);
        QCOMPARE(visited.size(), expected.size());

        // Reading order: the next control stands right of the last on its row, or lower down.
        for (int i = 1; i < visited.size(); ++i) {
            const QRect a(visited[i - 1]->mapTo(&f, QPoint()), visited[i - 1]->size());
            const QRect b(visited[i]->mapTo(&f, QPoint()), visited[i]->size());
            // Rows are judged by vertical overlap, as controls on a row may differ in height. With
            // a at top 100 and height 20, its bottom is 119: b at top 110 shares the row, b at top
            // 119 does not.
            const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
            QVERIFY2(sameRow ? b.left() >= a.right() : b.center().y() > a.center().y(),
                     qPrintable(names.join(QStringLiteral(" → "))));
        }
        // Shift+Tab walks back the same way, from the control after the last one.
        for (int i = visited.size() - 1; i >= 0; --i) {
            // Relies on the forward walk having left the focus just past the last control, so the
            // first step back lands on that one and the last step on the starting control.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(nameOf(QApplication::focusWidget()), names[i]);
        }
    }
};

// Supplies main with an application object and runs the class. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(WindowKeysTest)
#include "tst_window_keys.moc"
