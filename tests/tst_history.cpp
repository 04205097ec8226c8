// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history over the graph document: every kind of step undone and redone gives back the
// lists exactly (order, values, colours, texts), the headers, what a save would write and the
// selection; a drag is one step and undo ends it; steps replay in order across loads; a new change
// drops what could be redone; the memory limit drops the oldest steps; a clear moves its list.
// Analysis curves come and go as steps, back at their place with their id and shape.
#include "model/CurveBreak.h"
#include "model/DocumentHistory.h"
#include "support/MeanRecipe.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <iterator>
#include <set>

Q_DECLARE_METATYPE(GraphSlot)

using Action = std::function<void(DocumentHistory&)>;
// Lets a data row carry code: the tables below store the setup and the step themselves as columns.
Q_DECLARE_METATYPE(Action)

namespace {
// The date is a constant, so two snapshots taken at different moments can be compared as text. The
// name is repeated in the description, which tells the points of one build from those of another.
PointTexts texts(const QString& name, const QString& formula = QString()) {
    PointTexts t;
    t.Name_Grafika = name;
    t.Dat = QStringLiteral("16.12.2026 10:00:00");
    t.Opisanie = QStringLiteral("пояснение к ") + name;
    t.X = QStringLiteral("время");
    t.Y = QStringLiteral("напряжение");
    t.Формула = formula;
    return t;
}

// The name goes into the description and both axis titles, so a header left over from another
// graph shows up in a snapshot.
StoredGraph storedGraph(const QString& name, std::vector<StoredPoint> points) {
    StoredGraph g;
    g.master.ID = 7;
    g.master.Name_Grafika = name;
    g.master.Dat = QStringLiteral("01.02.2025 03:04:05");
    g.master.Opisanie = QStringLiteral("из базы: ") + name;
    g.master.Название_X = QStringLiteral("ось X ") + name;
    g.master.Название_Y = QStringLiteral("ось Y ") + name;
    g.master.Formula = QStringLiteral("Парабола");
    g.points = StoredPoints(std::move(points));
    return g;
}

// Points on a parabola at even X: line(6, 0, 2, c) gives X 0, 2, 4, 6, 8, 10 and Y -3, -2.5, -1,
// 1.5, 5, 9.5. The Y term starts with 0.5, so i is multiplied in double; i * i in int would
// overflow in the test with a million points.
std::vector<StoredPoint> line(int n, double x0, double step, qint32 colour) {
    std::vector<StoredPoint> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back({x0 + step * i, 0.5 * i * i - 3.0, colour});
    return out;
}

QString describe(const PointTexts& t) {
    return QStringList{t.Dat, t.Opisanie, t.X, t.Y, t.Name_Grafika, t.Формула}.join(u'|');
}

// The row's ID is not part of the text, so snapshots do not compare it.
QString describe(const MasterRow& m) {
    return QStringList{m.Name_Grafika, m.Dat, m.Opisanie, m.Formula, QString::number(m.НомерГрафика)}.join(
        u'|');
}

// Everything a step may touch, one line per item, so a comparison names the first difference.
QStringList snapshot(const GraphDocument& doc) {
    QStringList out;
    // Two lists cover three slots: the formula graph keeps its points in the list of graph 1.
    // Seventeen significant digits tell any two different finite doubles apart, and a break prints
    // as text, so it compares equal to itself although NaN does not.
    for (GraphSlot slot : {GraphSlot::Graph1, GraphSlot::Graph2}) {
        const PointList& l = doc.list(slot);
        for (int i = 0; i < l.count(); ++i)
            out << QStringLiteral("list %1 point %2: %3 %4 %5 %6")
                       .arg(listIndex(slot))
                       .arg(i)
                       .arg(l.x(i), 0, 'g', 17)
                       .arg(l.y(i), 0, 'g', 17)
                       .arg(l.color(i))
                       .arg(describe(l.texts(i)));
        out << QStringLiteral("list %1: %2 points").arg(listIndex(slot)).arg(l.count());
    }
    // Headers are walked by slot and not by list, because the formula graph and graph 1 have a
    // header each while sharing their points.
    for (GraphSlot slot : kGraphSlots) {
        const GraphHeader& h = doc.header(slot);
        out << QStringLiteral("header %1: ").arg(int(slot)) +
                   QStringList{h.name, h.date, h.description, h.axisX, h.axisY, h.formula}.join(u'|');
        // What a save would write also depends on the points, the first one above all, so it can
        // change in a step that leaves the headers alone.
        out << QStringLiteral("saved as %1: ").arg(int(slot)) + describe(doc.masterToSave(slot));
    }
    const GraphDocument::SelectionState s = doc.selectionState();
    out << QStringLiteral("selection: list %1 point %2 pressed %3 value %4 %5")
               .arg(s.list)
               .arg(s.index)
               .arg(s.pressIndex)
               .arg(doc.selectedPoint()->Koordin_X)
               .arg(doc.selectedPoint()->Koordin_Y);
    return out;
}

// Graph 1: a stored graph with a build and a single point among its points (three text spans
// interleaved); graph 2: single points of their own texts; a point of graph 2 selected.
void prepare(GraphDocument& doc) {
    // The steps here go straight to the document, before a history exists, so none of them can be
    // undone. Graph 1 ends with X 0, 1, 2, 4, 4, 5, 6, 8, 9, 10: six stored points, the build at
    // 1, 5 and 9, and the single point at one of the two 4s. The indexes used in the rows below
    // count in this order.
    doc.loadStored(GraphSlot::Graph1, storedGraph(QStringLiteral("опорный"), line(6, 0.0, 2.0, -65536)));
    const StoredPoint build[] = {{5.0, 1.0, -16776961}, {1.0, 2.0, -16776961}, {9.0, 3.0, -16776961}};
    doc.insertCopiesByX(GraphSlot::Formula, build, texts(QStringLiteral("синус"), QStringLiteral("Синус")));
    doc.insertPointByX(GraphSlot::Graph1, {4.0, -7.5, -16711936}, texts(QStringLiteral("одна")));
    // Graph 2 gets X 0, 10, 20, 30 with a separate text for each point.
    for (int i = 0; i < 4; ++i)
        doc.insertPointByX(GraphSlot::Graph2, {10.0 * i, 1.0 + i, -256 - i},
                           texts(QStringLiteral("точка %1").arg(i)));
    // A pick both selects the point and starts a drag, so the drag is ended at once; the point at
    // X 20 stays selected.
    doc.pick(GraphSlot::Graph2, 2);
    doc.endDrag();
}

// Press, moves and release as the mouse would send them. A dragged point keeps its index even when
// its X passes a neighbour, unlike setPoint(), which takes the point to the place its new X asks
// for.
void drag(DocumentHistory& h, GraphSlot slot, int index, std::initializer_list<QPointF> moves) {
    h.pick(slot, index);
    for (QPointF p : moves)
        QVERIFY(h.dragTo(p.x(), p.y()));
    h.endDrag();
}

// The X values fall, 2, 1.91, 1.65, 1.24, 0.72, so a replacement that should keep or restore this
// order cannot pass by being sorted already.
std::vector<TPointG> involute() {
    std::vector<TPointG> out;
    for (int i = 0; i < 5; ++i) {
        TPointG p;
        // The cast assigns only the text part of the record; coordinates and colour are set on
        // their own below.
        static_cast<PointTexts&>(p) = texts(QStringLiteral("эвольвента"), QStringLiteral("Эвольвента"));
        p.Koordin_X = std::cos(i * 0.3) * 2;
        p.Koordin_Y = std::sin(i * 0.3) * 2;
        p.Cvet = -8355712;
        out.push_back(p);
    }
    return out;
}
} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void eachStepUndoneAndRedoneGivesTheDocumentBackExactly_data() {
        QTest::addColumn<Action>("setup");
        QTest::addColumn<Action>("step");
        QTest::addColumn<QString>("text");
        // Typed as Action because a row must stream exactly the type of its column; a bare lambda
        // has a type of its own. The wrapped lambdas below have the same reason.
        const Action none = [](DocumentHistory&) {};
        // Out of order on purpose: -1 belongs before all of graph 1, the two equal X of 3 fall
        // between 2 and 4, and 100 goes to the end.
        const StoredPoint build[] = {{3.0, 30.0, -1}, {-1.0, 10.0, -1}, {3.0, 31.0, -1}, {100.0, 0.0, -1}};
        const std::vector<StoredPoint> formula(std::begin(build), std::end(build));
        // Selects a point for a setup without leaving a step, as a press and release with no move
        // records nothing. The captures are copies because the rows run after this function has
        // returned.
        auto pickPoint = [](GraphSlot slot, int index) {
            return [=](DocumentHistory& h) {
                h.pick(slot, index);
                h.endDrag();
            };
        };
        // Graph 1 already has two points at X 4, so the new one must find its place among equals
        // and leave it again on undo.
        QTest::newRow("adding a point to graph 1 among equal X") << none << Action([](DocumentHistory& h) {
            h.addPoint(GraphSlot::Graph1, {4.0, 1.0, -5}, texts("н"));
        }) << "добавление точки";
        QTest::newRow("adding a point to graph 2 before all") << none << Action([](DocumentHistory& h) {
            h.addPoint(GraphSlot::Graph2, {-9.0, 1.0, -5}, texts("н"));
        }) << "добавление точки";
        QTest::newRow("adding a point to the formula graph") << none << Action([](DocumentHistory& h) {
            h.addPoint(GraphSlot::Formula, {99.0, 1.0, -5}, texts("н"));
        }) << "добавление точки";
        QTest::newRow("deleting the selected point of graph 2")
            << none << Action([](DocumentHistory& h) { QVERIFY(h.removeSelectedPoint(GraphSlot::Graph2)); })
            << "удаление точки";
        // The pick names graph 1 and the removal the formula graph; both reach the same list.
        // Index 1 is the point at X 1, which came from the build.
        QTest::newRow("deleting a point of a build")
            << Action(pickPoint(GraphSlot::Graph1, 1))
            << Action([](DocumentHistory& h) { QVERIFY(h.removeSelectedPoint(GraphSlot::Formula)); })
            << "удаление точки";
        QTest::newRow("deleting the first point of a loaded graph, which decides what a save writes")
            << Action(pickPoint(GraphSlot::Graph1, 0))
            << Action([](DocumentHistory& h) { QVERIFY(h.removeSelectedPoint(GraphSlot::Graph1)); })
            << "удаление точки";
        QTest::newRow("clearing graph 1")
            << none << Action([](DocumentHistory& h) { h.clear(GraphSlot::Graph1); }) << "очистка графика";
        QTest::newRow("clearing graph 2, its point selected")
            << none << Action([](DocumentHistory& h) { h.clear(GraphSlot::Graph2); }) << "очистка графика";
        // The selected point is in graph 2, whose points stay, yet the selection goes; undo has to
        // bring it back although that list was not touched.
        QTest::newRow("clearing the formula graph drops a selection in graph 2 too")
            << none << Action([](DocumentHistory& h) { h.clear(GraphSlot::Formula); }) << "очистка графика";
        // With two slots given, both lists are emptied by one call and must return with one undo.
        QTest::newRow("clearing the formula graph and graph 2 in one step")
            << none << Action([](DocumentHistory& h) { h.clear(GraphSlot::Formula, GraphSlot::Graph2); })
            << "очистка графика";
        // Four moves must make one step. The last X, -3, lies before the whole list, which puts
        // the point out of order without moving its index.
        QTest::newRow("a whole drag of many moves") << none << Action([](DocumentHistory& h) {
            drag(h, GraphSlot::Graph1, 3, {{1, 1}, {2.5, -4}, {6.25, 8}, {-3, 0.125}});
        }) << "перетаскивание точки";
        // The drag changes the selection from graph 1 to graph 2, so undo must give back both the
        // coordinates and the earlier selection.
        QTest::newRow("a drag in graph 2 from another selection")
            << Action(pickPoint(GraphSlot::Graph1, 5)) << Action([](DocumentHistory& h) {
                   drag(h, GraphSlot::Graph2, 0, {{7, 7}, {8, 9}});
               })
            << "перетаскивание точки";
        QTest::newRow("a formula build among the points") << none << Action([=](DocumentHistory& h) {
            h.insertPoints(GraphSlot::Formula, formula, texts("ф", "Косинус"),
                           DocumentHistory::Build::Formula);
        }) << "построение по формуле";
        QTest::newRow("an involute build added") << none << Action([=](DocumentHistory& h) {
            h.insertPoints(GraphSlot::Formula, formula, texts("э"), DocumentHistory::Build::Involute);
        }) << "построение эвольвенты";
        // The last argument puts the points in as one block, where the builds above spread them
        // among the points by X.
        QTest::newRow("a curve as one block inside the list") << none << Action([=](DocumentHistory& h) {
            h.insertPoints(GraphSlot::Formula, formula, texts("э"), DocumentHistory::Build::Expression, 2);
        }) << "построение по своей формуле";
        QTest::newRow("an involute build replacing the list") << none << Action([](DocumentHistory& h) {
            h.replacePoints(GraphSlot::Formula, involute(), DocumentHistory::Build::Involute);
        }) << "построение эвольвенты";
        QTest::newRow("a curve taking the place of a loaded graph 1")
            << none << Action([=](DocumentHistory& h) {
                   h.replaceShared(GraphSlot::Formula, formula, texts("к", "y=x"),
                                   DocumentHistory::Build::Expression);
               })
            << "построение по своей формуле";
        // The 0 keeps the curve in its own order, X 3, -1, 3, 100; the row before leaves the
        // argument out.
        QTest::newRow("a curve in its own order taking the place of graph 2, its point selected")
            << Action(pickPoint(GraphSlot::Graph2, 1)) << Action([=](DocumentHistory& h) {
                   h.replaceShared(GraphSlot::Graph2, formula, texts("к"), DocumentHistory::Build::Expression,
                                   0);
               })
            << "построение по своей формуле";
        // X 0 becomes 25 and the order 10, 20, 25, 30. The selected point at X 20 slips from index
        // 2 to 1, and the selection has to follow it there and back.
        QTest::newRow("a new X takes a point of graph 2 past the selected one")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph2, 0, 25.0, 5.0); })
            << "изменение точки";
        // -5 lies before the smallest X, 0, so the selected point goes from index 2 to index 0 and
        // takes the selection with it.
        QTest::newRow("a new X takes the selected point of a build to the front")
            << Action(pickPoint(GraphSlot::Graph1, 2))
            << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Formula, 2, -5.0, 0.25); })
            << "изменение точки";
        // With X 7 the stored point is no longer first; the build's point at X 1 is, and its texts
        // are different.
        QTest::newRow("a new X for the first point of a loaded graph, which decides what a save writes")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph1, 0, 7.0, 0.0); })
            << "изменение точки";
        // 12.5 still lies between 10 and 20, so only the values change and the order does not.
        QTest::newRow("a new X that keeps the place")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph2, 1, 12.5, 2.0); })
            << "изменение точки";
        QTest::newRow("a new Y only")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph2, 3, 30.0, -0.1); })
            << "изменение точки";
        QTest::newRow("loading a saved graph into graph 2") << none << Action([](DocumentHistory& h) {
            h.loadStored(GraphSlot::Graph2, storedGraph("второй", line(3, 1.0, 1.0, -2)));
        }) << "загрузка графика";
        QTest::newRow("loading over a loaded graph 1") << none << Action([](DocumentHistory& h) {
            h.loadStored(GraphSlot::Graph1, storedGraph("новый", line(4, -1.0, 0.5, -3)));
        }) << "загрузка графика";
        // Each part names its list, points and texts. The second curve is the first one reversed,
        // so swapped parts would show, and both lists must return with a single undo.
        QTest::newRow("two curves taking the place of both lists at once, a point selected")
            << Action(pickPoint(GraphSlot::Graph2, 1)) << Action([=](DocumentHistory& h) {
                   std::vector<DocumentHistory::Replacement> parts;
                   parts.push_back({GraphSlot::Formula, formula, texts("к", "Колесо"), 0});
                   parts.push_back({GraphSlot::Graph2, std::vector<StoredPoint>(formula.rbegin(), formula.rend()),
                                    texts("в"), 0});
                   h.replaceSharedTogether(std::move(parts), DocumentHistory::Build::Gear);
               })
            << "построение зубчатого колеса";
        // An empty part is skipped, not taken as a request to empty the list: graph 2 keeps its
        // points while the formula graph gets the new ones.
        QTest::newRow("a part without points leaves its list as it is")
            << none << Action([=](DocumentHistory& h) {
                   std::vector<DocumentHistory::Replacement> parts;
                   parts.push_back({GraphSlot::Graph2, std::vector<StoredPoint>(), texts("в"), 0});
                   parts.push_back({GraphSlot::Formula, formula, texts("к", "Колесо"), {}});
                   h.replaceSharedTogether(std::move(parts), DocumentHistory::Build::Gear);
               })
            << "построение зубчатого колеса";
        // The extra slot names a list to empty in the same step, so undo has to restore the points
        // of both graphs.
        QTest::newRow("loading into the formula graph, which empties graph 2")
            << none << Action([](DocumentHistory& h) {
                   h.loadStored(GraphSlot::Formula, storedGraph("формула", line(5, 0.0, 0.1, -4)),
                                GraphSlot::Graph2);
               })
            << "загрузка графика";
    }
    void eachStepUndoneAndRedoneGivesTheDocumentBackExactly() {
        QFETCH(Action, setup);
        QFETCH(Action, step);
        QFETCH(QString, text);
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        // Runs before the first snapshot, so what the setup selects belongs to the state that undo
        // must give back.
        setup(h);
        const QStringList before = snapshot(doc);
        step(h);
        const QStringList after = snapshot(doc);
        // Without this check a step that did nothing would pass, since undo and redo would then
        // have nothing to get wrong.
        QVERIFY(after != before);
        // One step in all: the setup recorded none, and the call under test did not split into
        // several.
        QCOMPARE(h.stack().count(), 1);
        QCOMPARE(h.undoText(), text);
        // The second round starts from what redo rebuilt. A step that hands its lists to the
        // document and takes them back must still hold the right ones then.
        for (int round = 0; round < 2; ++round) {
            h.undo();
            QCOMPARE(snapshot(doc), before);
            QVERIFY(!h.canUndo());
            QCOMPARE(h.redoText(), text);
            h.redo();
            QCOMPARE(snapshot(doc), after);
        }
    }

    // Lists holding breaks (a NaN Y, which equals nothing, itself included): each step over them
    // undone and redone gives them back exactly, breaks in their places.
    void stepsOverBreaksGiveThemBackExactly_data() {
        QTest::addColumn<Action>("setup");
        QTest::addColumn<Action>("step");
        QTest::addColumn<QString>("text");
        const Action none = [](DocumentHistory&) {};
        // X rises and the breaks stand at 1.5 and 2.75; the colour changes at the second one, so a
        // break that lost its own colour would be seen.
        const std::vector<StoredPoint> gappy = {
            {0.5, 1.0, -1}, {1.5, kBreakY, -1}, {2.5, -1.0, -1}, {2.75, kBreakY, -2}, {3.0, 8.0, -2}};
        // replacePoints() takes whole records with texts where insertPoints() takes bare points,
        // so the same data is built a second time in that form.
        std::vector<TPointG> gappyRecords;
        for (const StoredPoint& p : gappy) {
            TPointG r;
            static_cast<PointTexts&>(r) = texts(QStringLiteral("тангенс"), QStringLiteral("tg(x)"));
            r.Koordin_X = p.Koordin_X;
            r.Koordin_Y = p.Koordin_Y;
            r.Cvet = p.Cvet;
            gappyRecords.push_back(r);
        }
        QTest::newRow("a build with breaks among the points") << none << Action([=](DocumentHistory& h) {
            h.insertPoints(GraphSlot::Formula, gappy, texts("т", "tg(x)"), DocumentHistory::Build::Formula);
        }) << "построение по формуле";
        QTest::newRow("a build with breaks replacing the list") << none << Action([=](DocumentHistory& h) {
            h.replacePoints(GraphSlot::Formula, gappyRecords, DocumentHistory::Build::Formula);
        }) << "построение по формуле";
        // In these rows index 2 of graph 2 is the break at X 15, which the test function adds
        // after prepare().
        QTest::newRow("a number for a break's Y")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph2, 2, 15.0, 4.0); })
            << "изменение точки";
        // The break at X 15 moves past 20 and 30 to the end of the list, from index 2 to 4, and
        // undo must bring it back to index 2.
        QTest::newRow("a new X takes a break past two points")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph2, 2, 35.0, kBreakY); })
            << "изменение точки";
        QTest::newRow("a break made of a point")
            << none << Action([](DocumentHistory& h) { h.setPoint(GraphSlot::Graph2, 1, 10.0, kBreakY); })
            << "изменение точки";
        QTest::newRow("deleting a selected break") << Action([](DocumentHistory& h) {
            h.pick(GraphSlot::Graph2, 2);
            h.endDrag();
        }) << Action([](DocumentHistory& h) { QVERIFY(h.removeSelectedPoint(GraphSlot::Graph2)); })
                                                   << "удаление точки";
        // The point at X 10 ends at 17.5, beyond the break at 15, but keeps index 1: dragging does
        // not reorder the list.
        QTest::newRow("a drag of its neighbour over a break") << none << Action([](DocumentHistory& h) {
            drag(h, GraphSlot::Graph2, 1, {{14, 2}, {17.5, 3}});
        }) << "перетаскивание точки";
        QTest::newRow("clearing a list with a break")
            << none << Action([](DocumentHistory& h) { h.clear(GraphSlot::Graph2); }) << "очистка графика";
        QTest::newRow("loading a graph with breaks over one") << none << Action([=](DocumentHistory& h) {
            h.loadStored(GraphSlot::Graph2, storedGraph("разрывы", gappy));
        }) << "загрузка графика";
    }
    void stepsOverBreaksGiveThemBackExactly() {
        QFETCH(Action, setup);
        QFETCH(Action, step);
        QFETCH(QString, text);
        GraphDocument doc;
        prepare(doc);
        // Graph 2 at X 0, 10, 15 (the break), 20, 30.
        doc.insertPointByX(GraphSlot::Graph2, {15.0, kBreakY, -9}, texts(QStringLiteral("разрыв")));
        DocumentHistory h(doc);
        setup(h);
        const QStringList before = snapshot(doc);
        // Makes sure the break really shows in the text, as the comparisons below would otherwise
        // say nothing about it.
        QVERIFY(before.join(u'\n').contains(QStringLiteral("nan")));
        step(h);
        const QStringList after = snapshot(doc);
        QVERIFY(after != before);
        QCOMPARE(h.stack().count(), 1);
        QCOMPARE(h.undoText(), text);
        for (int round = 0; round < 2; ++round) {
            h.undo();
            QCOMPARE(snapshot(doc), before);
            // Asks the list itself as well, so the check does not rest on how a NaN is printed.
            QVERIFY(isBreakY(doc.list(GraphSlot::Graph2).y(2)));
            h.redo();
            QCOMPARE(snapshot(doc), after);
        }
    }

    // A break given a break again changes nothing, though NaN equals no NaN: no step.
    // An import hands its points over whole: into an empty graph they are sorted where they are and
    // the list shares them with the step. The list is what the rule gives point by point, and undo
    // and redo bring back exactly the lists ahead of the step and after it, again and again.
    void anImportUndoneAndRedoneGivesTheListsBackExactly_data() {
        // The list column is what graph 1 holds before the import, in the order the points are
        // added; the added column is the import in the order it arrives.
        QTest::addColumn<QList<double>>("list");
        QTest::addColumn<QList<double>>("added");
        const double nan = std::nan("");
        QTest::newRow("rising, into nothing") << QList<double>{} << QList<double>{-1, 2, 2, 3};
        // Both zeros compare equal, so a stable order must keep them as they arrived. The test
        // gives each point its own Y, which makes a swap among equal X visible.
        QTest::newRow("any order, equal X and both zeros, into nothing")
            << QList<double>{} << QList<double>{3, -0.0, 1, 0.0, -2, 1, -0.0, 5e300, -1e-300, 3};
        QTest::newRow("any order, into a graph")
            << QList<double>{5, 1, 3} << QList<double>{4, 0, 6, 3, 3, -1};
        QTest::newRow("rising, into a graph") << QList<double>{5, 1, 3} << QList<double>{0, 1, 4, 9};
        // NaN breaks the ordering a sort relies on, since it is neither less than nor equal to any
        // number; the result must still match the insertion point by point.
        QTest::newRow("a NaN X, into nothing") << QList<double>{} << QList<double>{2, nan, 1};
        QList<double> many;
        // A fixed seed and unsigned arithmetic, whose wraparound is well defined, give the same
        // numbers on each run, so a failure can be repeated.
        quint32 seed = 20261216;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The top twelve bits give -2048 to 2047, and the power of two from -20 to 19 spreads
            // them over very different magnitudes.
            many << std::ldexp(double(seed >> 20) - 2048.0, int(seed % 40) - 20);
        }
        QTest::newRow("many in any order, into nothing") << QList<double>{} << many;
        // Runs of equal X far longer than what a sort orders by insertion, both zeros among
        // them, and X that differ in their last bit only.
        const double repeats[] = {-0.0, 0.0, 1.0, std::nextafter(1.0, 2.0), -1.0, 1e-300, -5e300};
        QList<double> repeated;
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The index comes from the higher bits, because the low bits of such a generator
            // repeat after a short period.
            repeated << repeats[(seed >> 16) % std::size(repeats)];
        }
        QTest::newRow("many with equal X in any order, into nothing") << QList<double>{} << repeated;
    }
    void anImportUndoneAndRedoneGivesTheListsBackExactly() {
        QFETCH(QList<double>, list);
        QFETCH(QList<double>, added);
        // The reference document takes the same points one at a time through insertPointByX(),
        // which is the rule the import has to match. It has no history, as only its final state is
        // needed.
        GraphDocument doc, reference;
        DocumentHistory h(doc);
        for (int i = 0; i < list.size(); ++i) {
            h.addPoint(GraphSlot::Graph1, {list[i], double(i), qint32(i)}, texts("до"));
            reference.insertPointByX(GraphSlot::Graph1, {list[i], double(i), qint32(i)}, texts("до"));
        }
        const QStringList before = snapshot(doc);
        std::vector<StoredPoint> points;
        for (int k = 0; k < added.size(); ++k) {
            // Y and colour number the imported points, from 1000 up and from -1 down, so the
            // snapshots also compare the order among points of equal X.
            points.push_back({added[k], 1000.0 + k, -k - 1});
            reference.insertPointByX(GraphSlot::Graph1, points.back(), texts("импорт"));
        }
        // The points are moved into the step, so the vector must not be read after this line.
        h.insertShared(GraphSlot::Graph1, std::move(points), texts("импорт"), DocumentHistory::Build::Import);
        const QStringList after = snapshot(doc);
        QCOMPARE(after, snapshot(reference));
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(h.undoText(), QStringLiteral("импорт точек"));
            h.undo();
            QCOMPARE(snapshot(doc), before);
            h.redo();
            QCOMPARE(snapshot(doc), after);
        }
        // The list shares the step's points until its first change, which leaves the step's alone.
        h.addPoint(GraphSlot::Graph1, {0.5, -7.0, 9}, texts("после"));
        const QStringList changed = snapshot(doc);
        // Had the new point been written into the shared points, this undo or the later redo of
        // the import would show it.
        h.undo();
        QCOMPARE(snapshot(doc), after);
        h.undo();
        QCOMPARE(snapshot(doc), before);
        h.redo();
        QCOMPARE(snapshot(doc), after);
        h.redo();
        QCOMPARE(snapshot(doc), changed);
    }

    void aBreakSetToABreakIsNoStep() {
        GraphDocument doc;
        prepare(doc);
        doc.insertPointByX(GraphSlot::Graph2, {15.0, kBreakY, -9}, texts(QStringLiteral("разрыв")));
        DocumentHistory h(doc);
        // A plain comparison of old and new Y would find NaN different from NaN and record a step
        // that changes nothing.
        h.setPoint(GraphSlot::Graph2, 2, 15.0, kBreakY);
        QCOMPARE(h.stack().count(), 0);
        // The same call with a number does record a step, so the break is compared and not just
        // ignored.
        h.setPoint(GraphSlot::Graph2, 2, 15.0, 1.0);
        QCOMPARE(h.stack().count(), 1);
    }

    void undoBringsBackTheDeletedPointSelected() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        // Copied out before the removal, since afterwards the document has no selected point to
        // compare with.
        const TPointG selected = doc.selectedPoint().value();
        QVERIFY(h.removeSelectedPoint(GraphSlot::Graph2));
        QVERIFY(!doc.selectedPoint());
        h.undo();
        QVERIFY(doc.selectedPoint());
        QCOMPARE(doc.selectedPoint()->Koordin_X, selected.Koordin_X);
        QCOMPARE(doc.selectedPoint()->Name_Grafika, selected.Name_Grafika);
        QCOMPARE(doc.selectionSlot(), GraphSlot::Graph2);
        // The selection returns without the drag that a pick would start; otherwise the next mouse
        // move would carry the point along.
        QVERIFY(!doc.dragActive());
    }

    // A long mixed run: after undoing any number of steps the document is exactly as it stood after
    // that many, twice over, also where a load replaced the list earlier steps refer to.
    void stepsReplayInOrderAcrossLoadsAndBuilds() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        // Captured by reference in the first step, which is fine here because the steps run inside
        // this function.
        const StoredPoint build[] = {{2.0, 5.0, -9}, {0.5, 6.0, -9}, {8.0, 7.0, -9}};
        const QList<Action> steps = {
            [&](DocumentHistory& h) {
                h.insertPoints(GraphSlot::Formula, build, texts("б"), DocumentHistory::Build::Formula);
            },
            [](DocumentHistory& h) { h.setPoint(GraphSlot::Formula, 3, 0.75, 6.5); }, // a point of the build
            [](DocumentHistory& h) {
                drag(h, GraphSlot::Graph1, 1, {{3, 3}, {4, 4}});
            },
            [](DocumentHistory& h) {
                QVERIFY(h.removeSelectedPoint(GraphSlot::Graph1));
            }, // a point of the build
            [](DocumentHistory& h) {
                h.addPoint(GraphSlot::Graph1, {1.5, 2.0, -3}, texts("д"));
            },
            [](DocumentHistory& h) {
                // The steps before this one refer to points by index in the list that the load
                // replaces. Undoing them is right only once the undo of the load has put that list
                // back.
                h.loadStored(GraphSlot::Graph1, storedGraph("з", line(4, 0.0, 1.0, -6)));
            },
            [](DocumentHistory& h) {
                drag(h, GraphSlot::Graph1, 1, {{0.25, 9}});
            },
            [](DocumentHistory& h) {
                h.addPoint(GraphSlot::Graph2, {15.0, 2.0, -3}, texts("е"));
            },
            [](DocumentHistory& h) { h.setPoint(GraphSlot::Graph1, 0, 2.5, 1.0); },
            [](DocumentHistory& h) { h.clear(GraphSlot::Graph1); },
            [](DocumentHistory& h) {
                // The list has just been cleared, so this step starts from an empty graph and its
                // undo must end at one.
                h.addPoint(GraphSlot::Graph1, {1.0, 1.0, -7}, texts("после"));
            },
            [](DocumentHistory& h) {
                h.replacePoints(GraphSlot::Formula, involute(), DocumentHistory::Build::Involute);
            },
            [](DocumentHistory& h) {
                h.loadStored(GraphSlot::Formula, storedGraph("ф", line(3, 0, 1, -8)), GraphSlot::Graph2);
            },
        };
        // states[k] is the document after k steps, with states[0] as the start. Undoing the step
        // at index i therefore lands on states[i], and the i-th redo lands on states[i] again.
        QList<QStringList> states{snapshot(doc)};
        for (const Action& step : steps) {
            step(h);
            states << snapshot(doc);
        }
        // Each action must leave exactly one step, or the indexes into states would no longer
        // match the stack.
        QCOMPARE(h.stack().count(), int(steps.size()));
        for (int round = 0; round < 2; ++round) {
            for (int i = int(steps.size()) - 1; i >= 0; --i) {
                h.undo();
                QCOMPARE(snapshot(doc), states[i]);
            }
            QVERIFY(!h.canUndo());
            for (int i = 1; i <= int(steps.size()); ++i) {
                h.redo();
                QCOMPARE(snapshot(doc), states[i]);
            }
            QVERIFY(!h.canRedo());
        }
    }

    // The selected point goes with its new values; a point selected elsewhere stays selected, and
    // values equal to the old ones are no step.
    void aMovedPointKeepsItsSelectionAndTexts() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        // A reference to the document's own list, so the reads below see the result of each step.
        const PointList& l = doc.list(GraphSlot::Graph2);
        const TPointG selected = doc.selectedPoint().value();
        // X 20 becomes -1 and the point goes from index 2 to 0; the expected state is list 1, with
        // both the selected and the pressed index at 0.
        h.setPoint(GraphSlot::Graph2, 2, -1.0, 8.0);
        QCOMPARE(doc.selectionState(), (GraphDocument::SelectionState{1, 0, 0}));
        QCOMPARE(l.x(0), -1.0);
        QCOMPARE(describe(l.texts(0)), describe(selected));
        QCOMPARE(l.color(0), selected.Cvet);
        // The order -1, 0, 10, 30 becomes -2, -1, 0, 10, which pushes the selected point from
        // index 0 to 1.
        h.setPoint(GraphSlot::Graph2, 3, -2.0, 1.0); // ahead of the selected point, which stays selected
        QCOMPARE(doc.selectionState().index, 1);
        QCOMPARE(doc.selectedPoint()->Koordin_Y, 8.0);
        QCOMPARE(listIndex(doc.selectionSlot()), 1);
        const int steps = h.stack().count();
        h.setPoint(GraphSlot::Graph2, 1, l.x(1), l.y(1));
        QCOMPARE(h.stack().count(), steps);
        h.undo();
        h.undo();
        // The pressed index must come back as well as the selected one, so both return to 2.
        QCOMPARE(doc.selectionState(), (GraphDocument::SelectionState{1, 2, 2}));
        QCOMPARE(doc.selectedPoint()->Koordin_X, selected.Koordin_X);
    }

    void undoDuringADragEndsItAndTakesTheWholeDragBack() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        // A step ahead of the drag shows how far the undo goes: it must take back the drag and
        // leave this point in place. X 50 goes to the end, so index 4 below is unaffected.
        h.addPoint(GraphSlot::Graph1, {50.0, 50.0, -1}, texts("до"));
        const QStringList beforeDrag = snapshot(doc);
        h.pick(GraphSlot::Graph1, 4);
        QVERIFY(h.dragTo(1.0, 2.0));
        QVERIFY(h.dragTo(3.0, 4.0));
        const QStringList moved = snapshot(doc);
        h.undo(); // the button is still held
        QVERIFY(!doc.dragActive());
        QCOMPARE(snapshot(doc), beforeDrag);
        QCOMPARE(h.undoText(), QStringLiteral("добавление точки"));
        // The mouse goes on moving and is released: nothing more happens.
        QVERIFY(!h.dragTo(5.0, 6.0));
        h.endDrag();
        QCOMPARE(snapshot(doc), beforeDrag);
        QCOMPARE(h.redoText(), QStringLiteral("перетаскивание точки"));
        h.redo();
        // X 3 now stands at index 4 behind a point at X 4: the drag returns at its last position,
        // and the list is not sorted again.
        QCOMPARE(doc.list(GraphSlot::Graph1).x(4), 3.0);
        QCOMPARE(snapshot(doc), moved);
    }

    void undoOfTheStackItselfDuringADragTakesTheDragBackFirst() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        const QStringList start = snapshot(doc);
        h.addPoint(GraphSlot::Graph1, {50.0, 50.0, -1}, texts("до"));
        const QStringList added = snapshot(doc);
        h.pick(GraphSlot::Graph1, 4);
        QVERIFY(h.dragTo(1.0, 2.0));
        // Calling the stack directly takes back the open drag and the added point together, so the
        // document is at its start. h.undo() in the test above takes back only the drag.
        h.stack().undo();
        QVERIFY(!doc.dragActive());
        QCOMPARE(snapshot(doc), start);
        h.endDrag();
        h.stack().redo();
        QCOMPARE(snapshot(doc), added);
        // The drag is not offered for redo on this path; only the added point comes back.
        QVERIFY(!h.canRedo());
    }

    void aPressWithoutMovingIsNoStep() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        h.pick(GraphSlot::Graph1, 1);
        h.endDrag();
        h.pick(GraphSlot::Graph1, 2);
        // The move goes to the place where the point already is. It is accepted as a move, yet the
        // release must not record it.
        QVERIFY(h.dragTo(doc.list(GraphSlot::Graph1).x(2), doc.list(GraphSlot::Graph1).y(2)));
        h.endDrag();
        QVERIFY(!h.canUndo());
    }

    void aNewChangeDropsWhatCouldBeRedone() {
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        h.addPoint(GraphSlot::Graph1, {1.0, 1.0, -1}, texts("а"));
        const QStringList afterA = snapshot(doc);
        h.clear(GraphSlot::Graph2);
        h.undo();
        QVERIFY(h.canRedo());
        // The clear has been undone and could still be redone; the drag is a new change and
        // removes that possibility.
        drag(h, GraphSlot::Graph1, 0, {{-2, -2}});
        const QStringList afterDrag = snapshot(doc);
        QVERIFY(!h.canRedo());
        // With nothing left to redo, the call must leave the document as it is, graph 2 with its
        // four points included.
        h.redo();
        QCOMPARE(snapshot(doc), afterDrag);
        QCOMPARE(doc.list(GraphSlot::Graph2).count(), 4);
        h.undo();
        QCOMPARE(snapshot(doc), afterA);
        QCOMPARE(h.undoText(), QStringLiteral("добавление точки"));
    }

    void theSavedMarkFollowsLoadsAndSavesOnly() {
        GraphDocument doc;
        DocumentHistory h(doc);
        int told = 0;
        // The callback only counts its calls; the end of the test asks that it ran at all, not how
        // often.
        h.onSavedChange([&] { ++told; });
        h.addPoint(GraphSlot::Graph1, {1.0, 1.0, -1}, texts("а"));
        QVERIFY(!h.isSaved());
        // Loading graph 2 does not save graph 1's point.
        h.loadStored(GraphSlot::Graph2, storedGraph("б", line(3, 0, 1, -1)));
        QVERIFY(!h.isSaved());
        // Marks graph 1 alone. Graph 2 was just loaded and has no changes, so the whole document
        // now counts as saved.
        h.markSaved(GraphSlot::Graph1);
        QVERIFY(h.isSaved());
        h.addPoint(GraphSlot::Graph2, {1.0, 1.0, -1}, texts("в"));
        QVERIFY(!h.isSaved());
        // A save that failed does not call markSaved(): the state stays unsaved.
        h.undo();
        QVERIFY(h.isSaved());
        h.addPoint(GraphSlot::Graph1, {2.0, 1.0, -1}, texts("г"));
        QVERIFY(!h.isSaved());
        h.undo();
        QVERIFY(h.isSaved());
        h.redo();
        // Saving graph 1 leaves graph 2 untouched, and the other way round.
        h.addPoint(GraphSlot::Graph2, {1.0, 1.0, -1}, texts("в"));
        // The formula graph shares its points with graph 1, so this covers the redone point there;
        // graph 2 still has an unsaved one.
        h.markSaved(GraphSlot::Formula);
        QVERIFY(!h.isSaved());
        h.markSaved(GraphSlot::Graph2);
        QVERIFY(h.isSaved());
        // Back past a save: graph 2 holds what is loaded, not what is saved last.
        h.undo();
        QVERIFY(!h.isSaved());
        QVERIFY(told > 0);
    }

    // An empty graph has nothing to lose, whatever an earlier save wrote.
    void anEmptyGraphCountsAsSaved() {
        GraphDocument doc;
        DocumentHistory h(doc);
        h.loadStored(GraphSlot::Graph1, storedGraph("а", line(3, 0, 1, -1)));
        h.addPoint(GraphSlot::Graph1, {9.0, 1.0, -1}, texts("б"));
        QVERIFY(!h.isSaved());
        // The clear removes the unsaved point along with the loaded ones, and nothing is left that
        // could be lost; undo brings the unsaved state back with the points.
        h.clear(GraphSlot::Graph1);
        QVERIFY(h.isSaved());
        h.undo();
        QVERIFY(!h.isSaved());
    }

    // Clearing a big graph moves its list into the step: the same coordinates come back on undo
    // and go back into the step on redo, and the step reports what it holds.
    void clearingABigGraphMovesItsList() {
        GraphDocument doc;
        const int n = 1'000'000;
        doc.loadStored(GraphSlot::Graph1, storedGraph("большой", line(n, 0.0, 0.001, -1)));
        // Created after the load, so the load is no step and the figures below concern the clear
        // alone.
        DocumentHistory h(doc);
        // Holding the shared pointer lets the test compare addresses and count the owners later.
        const auto coordinates = doc.list(GraphSlot::Graph1).sharedCoordinates().shared();
        const std::size_t empty = h.memoryUsed();
        h.clear(GraphSlot::Graph1);
        QCOMPARE(doc.list(GraphSlot::Graph1).count(), 0);
        // The list moved from the document into the step, so the memory reported must grow by at
        // least its million points.
        QVERIFY(h.memoryUsed() - empty >= n * sizeof(StoredPoint));
        for (int round = 0; round < 2; ++round) {
            h.undo();
            // The same address proves that the list was handed back and not copied; the step then
            // reports less than 4096 bytes above the start.
            QCOMPARE(doc.list(GraphSlot::Graph1).sharedCoordinates().shared().get(), coordinates.get());
            QCOMPARE(doc.list(GraphSlot::Graph1).count(), n);
            QVERIFY(h.memoryUsed() - empty < 4096);
            h.redo();
            QCOMPARE(doc.list(GraphSlot::Graph1).count(), 0);
            // The step and this test hold the coordinates, nobody else.
            QCOMPARE(coordinates.use_count(), 2);
        }
    }

    void theMemoryLimitDropsTheOldestSteps() {
        GraphDocument doc;
        DocumentHistory h(doc);
        const int n = 10'000; // a list of n points costs more than n * sizeof(StoredPoint)
        const std::size_t list = n * sizeof(StoredPoint);
        // Room for three and a half lists: three fit with the extra cost of their texts and steps,
        // and a fourth does not.
        h.setMemoryLimit(3 * list + list / 2);
        QList<QStringList> states{snapshot(doc)};
        // Weak pointers watch the lists without keeping them alive, so expired() tells whether the
        // history has let go of them.
        std::vector<std::weak_ptr<const std::vector<StoredPoint>>> cleared;
        for (int i = 0; i < 5; ++i) {
            h.loadStored(GraphSlot::Graph1, storedGraph(QStringLiteral("г%1").arg(i), line(n, i, 1.0, -i)));
            states << snapshot(doc);
            // Taken before the clear, because afterwards the document no longer has this list.
            cleared.push_back(doc.list(GraphSlot::Graph1).sharedCoordinates().shared());
            h.clear(GraphSlot::Graph1); // the step holds the list from here on
            states << snapshot(doc);
            QVERIFY(h.memoryUsed() <= h.memoryLimit());
        }
        // Three cleared lists fit, so the last three clears and the steps after the oldest kept
        // one can be undone, in order; the lists of the first two are gone from memory.
        QVERIFY(cleared[0].expired());
        QVERIFY(cleared[1].expired());
        QVERIFY(!cleared[2].expired());
        // Ten steps were made, a load and a clear in each round. The first four are gone, which
        // leaves the loads and clears of the last three rounds.
        QCOMPARE(h.stack().count(), 6);
        int at = int(states.size()) - 1;
        // at starts at 10, the last of eleven states, and drops before each comparison; six undos
        // bring it to 4, the state after the second clear.
        while (h.canUndo()) {
            h.undo();
            QCOMPARE(snapshot(doc), states[--at]);
        }
        QCOMPARE(at, 4);
        // An undone load holds the list it took away, so the three lists still fit while
        // everything is undone, and redo can go back to the last state.
        while (h.canRedo()) {
            h.redo();
            QCOMPARE(snapshot(doc), states[++at]);
        }
        QCOMPARE(at, int(states.size()) - 1);
    }

    // An undone load holds the list it took away; over the limit, the steps go, the document stays.
    void anUndoThatLeavesTooMuchHeldDropsSteps_data() {
        QTest::addColumn<bool>("throughTheStack");
        QTest::newRow("undo of the history") << false;
        QTest::newRow("undo of the stack itself, as a history list does") << true;
    }
    void anUndoThatLeavesTooMuchHeldDropsSteps() {
        QFETCH(bool, throughTheStack);
        GraphDocument doc;
        DocumentHistory h(doc);
        // Half of what the loaded graph needs. While the graph is in the document the step does
        // not count it, so both steps are still there after the load.
        h.setMemoryLimit(5'000 * sizeof(StoredPoint));
        h.addPoint(GraphSlot::Graph1, {1.0, 1.0, -1}, texts("а"));
        const QStringList beforeLoad = snapshot(doc);
        h.loadStored(GraphSlot::Graph1, storedGraph("б", line(10'000, 0, 1, -1)));
        QCOMPARE(h.stack().count(), 2);
        if (throughTheStack) {
            h.stack().undo();
            // On this path the trimming may come only after the call has returned, so the check is
            // repeated while events are processed; h.undo() has finished it on return.
            QTRY_VERIFY(h.memoryUsed() <= h.memoryLimit());
        } else {
            h.undo();
            QVERIFY(h.memoryUsed() <= h.memoryLimit());
        }
        QCOMPARE(snapshot(doc), beforeLoad);
        // The undone load is over the limit and goes, and the step before it goes too; the
        // document keeps the state that the undo reached.
        QVERIFY(!h.canUndo() && !h.canRedo());
    }

    void droppingStepsKeepsTheSavedMarkWhereItWas() {
        GraphDocument doc;
        DocumentHistory h(doc);
        for (int i = 0; i < 4; ++i)
            h.addPoint(GraphSlot::Graph1, {double(i), 1.0, -1}, texts("а"));
        // The mark is set after three of four steps, without a slot, so it holds for the whole
        // document.
        h.undo();
        h.markSaved();
        h.redo();
        // One byte below the present use forces out exactly one step. The mark then stands two
        // steps from the start and not three, and a position that was not adjusted would point to
        // the wrong state.
        h.setMemoryLimit(h.memoryUsed() - 1); // the oldest step goes
        QCOMPARE(h.stack().count(), 3);
        QVERIFY(!h.isSaved());
        h.undo();
        QVERIFY(h.isSaved());
        QCOMPARE(doc.list(GraphSlot::Graph1).count(), 3);
        // With no steps left the mark must still describe the present state, which is the saved
        // one.
        h.setMemoryLimit(0); // everything goes, the state stays
        QVERIFY(!h.canUndo() && !h.canRedo());
        QCOMPARE(doc.list(GraphSlot::Graph1).count(), 3);
        QVERIFY(h.isSaved());
        QCOMPARE(h.memoryUsed(), std::size_t(0));
    }

    // Three curves; one is removed, and the steps go back and forth: each undo and redo gives
    // back the very list of curves it had, place, id, colour and shape.
    void aCurveRemovedComesBackAtItsPlace_data() {
        QTest::addColumn<int>("removed");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }
    void aCurveRemovedComesBackAtItsPlace() {
        QFETCH(int, removed);
        GraphDocument doc;
        prepare(doc);
        DocumentHistory h(doc);
        // The points from prepare() are marked as saved, so the later checks of isSaved() concern
        // the curves alone.
        h.markSaved();
        // One line per curve in document order, so a wrong place shows as well as a wrong value.
        // An empty shape is shown as -1.
        const auto curves = [&doc] {
            QStringList out;
            for (const AnalysisCurve& c : doc.analysisCurves())
                out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(c.id)
                           .arg(c.label, c.colour.name())
                           .arg(int(c.source))
                           .arg(c.shape.y.empty() ? -1.0 : c.shape.y[0], 0, 'g', 17)
                           .arg(c.failure);
            return out;
        };
        std::vector<QStringList> states{curves()};
        const GraphSlot sources[] = {GraphSlot::Graph1, GraphSlot::Graph2, GraphSlot::Formula};
        std::vector<quint64> ids;
        for (int i = 0; i < 3; ++i) {
            AnalysisCurve c = MeanRecipe::curve(sources[i], QStringLiteral("кривая %1").arg(i));
            // std::get throws when compute() returns the other alternative, so a curve that could
            // not be computed stops the test here.
            c.shape = std::get<AnalysisShape>(c.recipe->compute(doc.list(c.source).coordinates()));
            ids.push_back(h.addAnalysisCurve(c));
            QCOMPARE(h.undoText(), QStringLiteral("Добавить кривую «кривая %1»").arg(i));
            if (i == removed) {
                // A shape computed again while the curve is in the document goes with it.
                AnalysisShape moved;
                moved.x = {1, 2};
                moved.y = {42.5, 42.5};
                // The new shape is set after the step was recorded and before the state is noted,
                // so 42.5 is the value expected later. An undo of the addition followed by a redo
                // must bring it back and not the shape first given.
                h.updateAnalysisCurve(ids.back(), moved);
            }
            states.push_back(curves());
        }
        // A set keeps one copy of each value, so three entries mean three different ids.
        QCOMPARE(std::set<quint64>(ids.begin(), ids.end()).size(), std::size_t(3));
        h.removeAnalysisCurve(ids[std::size_t(removed)]);
        QCOMPARE(h.undoText(), QStringLiteral("Убрать кривую «кривая %1»").arg(removed));
        states.push_back(curves());
        QCOMPARE(doc.analysisCurves().size(), std::size_t(2));
        QVERIFY(!doc.analysisCurve(ids[std::size_t(removed)]));
        // Curves are never saved: no step of theirs touches the saved mark.
        QVERIFY(h.isSaved());
        for (int round = 0; round < 2; ++round) {
            // Four steps and five states: undoing step k must give states[k - 1], down to the
            // document without curves, and the redo loop climbs back.
            for (std::size_t k = states.size() - 1; k > 0; --k) {
                h.undo();
                QCOMPARE(curves(), states[k - 1]);
            }
            for (std::size_t k = 1; k < states.size(); ++k) {
                h.redo();
                QCOMPARE(curves(), states[k]);
            }
        }
        QVERIFY(h.isSaved());
    }

    void curvesAnnounceTheirSourceAndTakeThePalettesColours() {
        GraphDocument doc;
        DocumentHistory h(doc);
        QList<std::pair<GraphSlot, GraphDocument::Changes>> seen;
        // Records each announcement with its slot and kind, so the order of the three additions
        // can be checked as well as their number.
        QObject::connect(&doc, &GraphDocument::changed, &doc,
                         [&](GraphSlot slot, GraphDocument::Changes what, int) {
                             seen.append({slot, what});
                         });
        AnalysisCurve own = MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("своя"));
        // A valid colour set beforehand must be kept; the other two curves come without one and
        // must get different colours.
        own.colour = QColor(1, 2, 3);
        const quint64 a = h.addAnalysisCurve(MeanRecipe::curve(GraphSlot::Formula, QStringLiteral("а")));
        const quint64 b = h.addAnalysisCurve(own);
        const quint64 c = h.addAnalysisCurve(MeanRecipe::curve(GraphSlot::Graph1, QStringLiteral("в")));
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].first, GraphSlot::Formula);
        QCOMPARE(seen[1].first, GraphSlot::Graph2);
        for (const auto& [slot, what] : seen)
            QCOMPARE(what, GraphDocument::Changes(GraphDocument::Analysis));
        QCOMPARE(doc.analysisCurve(b)->colour, QColor(1, 2, 3));
        QVERIFY(doc.analysisCurve(a)->colour.isValid());
        QVERIFY(doc.analysisCurve(c)->colour.isValid());
        QVERIFY(doc.analysisCurve(a)->colour != doc.analysisCurve(c)->colour);
        // Undone and redone, a curve keeps the colour it is given.
        const QColor given = doc.analysisCurve(c)->colour;
        h.undo();
        h.redo();
        QCOMPARE(doc.analysisCurve(c)->colour, given);
        // Emptied so that the next check sees the removal alone: one announcement, for the graph
        // the curve was computed from.
        seen.clear();
        h.removeAnalysisCurve(b);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].first, GraphSlot::Graph2);
        QCOMPARE(seen[0].second, GraphDocument::Changes(GraphDocument::Analysis));
    }

    void aCurveUpdatedIsNoStep() {
        GraphDocument doc;
        DocumentHistory h(doc);
        const quint64 id = h.addAnalysisCurve(MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("а")));
        const int steps = h.stack().count();
        int announced = 0;
        // Connected after the curve was added, so only the updates are counted.
        QObject::connect(&doc, &GraphDocument::changed, &doc,
                         [&](GraphSlot slot, GraphDocument::Changes what, int) {
                             // A failed comparison returns from the lambda only and skips the
                             // counter, so the total checked below would be wrong as well.
                             QCOMPARE(slot, GraphSlot::Graph2);
                             QCOMPARE(what, GraphDocument::Changes(GraphDocument::Analysis));
                             ++announced;
                         });
        AnalysisShape s;
        s.x = {0, 1, 2};
        s.y = {3, 4, 5};
        s.lower = s.y;
        s.upper = s.y;
        h.updateAnalysisCurve(id, s);
        QVERIFY(sameShape(doc.analysisCurve(id)->shape, s));
        QVERIFY(doc.analysisCurve(id)->failure.isEmpty());
        // A failure arrives with an empty shape and a text, and the text is kept with the curve.
        h.updateAnalysisCurve(id, {}, QStringLiteral("не вышло"));
        QCOMPARE(doc.analysisCurve(id)->failure, QStringLiteral("не вышло"));
        // No curve has this id: the call must change nothing and announce nothing, which is why
        // the count below stays at two.
        h.updateAnalysisCurve(id + 100, s);
        QCOMPARE(announced, 2);
        QCOMPARE(h.stack().count(), steps);
        QCOMPARE(h.undoText(), QStringLiteral("Добавить кривую «а»"));
    }

    // A step that holds a removed curve counts its shape, so the memory limit sees it.
    void aRemovedCurvesShapeCountsInTheMemoryHeld() {
        GraphDocument doc;
        DocumentHistory h(doc);
        AnalysisCurve c = MeanRecipe::curve(GraphSlot::Graph1, QStringLiteral("большая"));
        constexpr std::size_t n = 100000;
        c.shape.x.assign(n, 1.0);
        c.shape.y.assign(n, 2.0);
        c.shape.lower.assign(n, 1.5);
        c.shape.upper.assign(n, 2.5);
        const quint64 id = h.addAnalysisCurve(c);
        // The curve is still in the document here, so this figure is the base against which the
        // removal is measured.
        const std::size_t held = h.memoryUsed();
        h.removeAnalysisCurve(id);
        // Four arrays of 100,000 doubles make 3,200,000 bytes, which the removal step must add to
        // what is held.
        QVERIFY2(h.memoryUsed() >= held + 4 * n * sizeof(double),
                 qPrintable(QStringLiteral("%1 -> %2").arg(held).arg(h.memoryUsed())));
        // The oldest step goes; the removal stays and still puts the curve back whole.
        h.setMemoryLimit(h.memoryUsed() - 1);
        QCOMPARE(h.stack().count(), 1);
        h.undo();
        QCOMPARE(doc.analysisCurve(id)->shape.x.size(), n);
    }
};

// The tests run without windows, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
