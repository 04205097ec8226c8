// SPDX-License-Identifier: GPL-3.0-or-later
// The graph document alone, without a widget: each operation, what it announces, the selection
// it keeps or drops, and what saving a graph loaded from the database writes again.
#include "db/sqlite/GraphDatabase.h"
#include "model/DocumentHistory.h"
#include "model/GraphDocument.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <type_traits>

// Both types travel inside QVariant, in the arguments the signal spy records and in the test data
// tables, and value<>() and QFETCH need them declared as metatypes before their first use.
Q_DECLARE_METATYPE(GraphSlot)
Q_DECLARE_METATYPE(GraphDocument::Changes)

// Only the undo history can open the operations that replay its steps: no key is made elsewhere.
static_assert(!std::is_default_constructible_v<HistoryKey>);
// A concept is false when its expression does not compile, so a forbidden call becomes something
// that static_assert can check. The document type has to be a template parameter: with a fixed
// type the bad call would be a plain compile error.
template <class D>
concept RestoresSelection = requires(D& d) {
    // The empty braces stand for a key made on the spot. The call compiles only if the key type
    // can be built that way from here.
    d.restoreSelection({}, GraphDocument::SelectionState{});
};
template <class D>
concept RemovesPoints = requires(D& d) {
    d.removePointAt({}, GraphSlot::Graph1, 0);
};
// The contents are taken as an lvalue reference, as the operation itself needs one; a temporary
// would fail for a reason that has nothing to do with the key.
template <class D>
concept SwapsLists = requires(D& d, GraphDocument::SlotContents& c) {
    d.exchange({}, GraphSlot::Graph1, c, false);
};
// What the checks find where any key would do.
struct OpenDoor {
    // Here the key is an int, which empty braces can make, so the three calls compile.
    void restoreSelection(int, const GraphDocument::SelectionState&);
    void removePointAt(int, GraphSlot, int);
    void exchange(int, GraphSlot, GraphDocument::SlotContents&, bool);
};
// This is the counter-check: the concepts do hold for a type with an open key. Without it, a
// renamed method or a changed parameter would make them false and the assertion below would pass
// for the wrong reason.
static_assert(RestoresSelection<OpenDoor> && RemovesPoints<OpenDoor> && SwapsLists<OpenDoor>);
static_assert(!RestoresSelection<GraphDocument> && !RemovesPoints<GraphDocument> &&
              !SwapsLists<GraphDocument>);

namespace {
// One changed signal with its three arguments as typed values. The index tells which point moved
// when the change is PointMoved.
struct Announced {
    GraphSlot slot;
    GraphDocument::Changes what;
    int index;
};

// The spy keeps the arguments as QVariants in the order of the signal's parameters: slot, changes,
// index. A new order there has to be followed here.
QList<Announced> announced(const QSignalSpy& spy) {
    QList<Announced> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(
            {args.at(0).value<GraphSlot>(), args.at(1).value<GraphDocument::Changes>(), args.at(2).toInt()});
    return out;
}

// The values come in list order and are not sorted, so a comparison checks the order as well.
QList<double> xs(const PointList& list) {
    QList<double> out;
    for (const StoredPoint& p : list.coordinates())
        out << p.Koordin_X;
    return out;
}

// The name goes into the description too, so a test can tell whose texts it is looking at. The
// formula is set for each caller, which lets a test see where saving keeps it and where not.
PointTexts texts(const QString& name) {
    PointTexts t;
    t.Name_Grafika = name;
    t.Dat = QStringLiteral("05.06.2024 07:08:09");
    t.Opisanie = QStringLiteral("описание ") + name;
    t.Формула = QStringLiteral("Синус");
    return t;
}
} // namespace

// Each test builds its own document, so nothing carries over. The signal spies are mostly attached
// after the preparation, so that they record just the operation under test.
class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void insertPutsEachPointAfterItsEqualsAndAnnouncesOnce_data() {
        QTest::addColumn<GraphSlot>("slot");
        QTest::addColumn<int>("list");
        QTest::newRow("graph 1") << GraphSlot::Graph1 << 0;
        QTest::newRow("graph 2") << GraphSlot::Graph2 << 1;
        QTest::newRow("formula graph, in graph 1's list") << GraphSlot::Formula << 0;
    }
    void insertPutsEachPointAfterItsEqualsAndAnnouncesOnce() {
        QFETCH(GraphSlot, slot);
        QFETCH(int, list);
        GraphDocument doc;
        QSignalSpy spy(&doc, &GraphDocument::changed);
        // This point comes first and has X = 2, so the build below brings an equal X that must go
        // behind it.
        doc.insertPointByX(slot, {2, 20, 1}, texts("a"));
        // The build is unsorted. Starting from {2}, the 3 goes to the end, the 1 to the front and
        // the second 2 behind the first, which gives 1, 2, 2, 3 with Y values 10, 20, 21, 30.
        const StoredPoint build[] = {{3, 30, 2}, {1, 10, 2}, {2, 21, 2}};
        doc.insertCopiesByX(slot, build, texts("b"));
        const PointList& l = doc.list(slot);
        QCOMPARE(xs(l), (QList<double>{1, 2, 2, 3}));
        QCOMPARE(l.y(2), 21.0); // after the equal X already there
        // Texts stay with their points: index 0 came with the build "b" and index 1 with the
        // single point "a".
        QCOMPARE(l.at(0)->Name_Grafika, QStringLiteral("b"));
        QCOMPARE(l.at(1)->Name_Grafika, QStringLiteral("a"));
        // The addresses are compared and not the contents: the formula graph has no list of its
        // own but uses the very object of graph 1.
        QCOMPARE(&doc.list(list == 0 ? GraphSlot::Graph1 : GraphSlot::Graph2), &l);
        QCOMPARE(doc.list(list == 0 ? GraphSlot::Graph2 : GraphSlot::Graph1).count(), 0);
        const QList<Announced> a = announced(spy);
        QCOMPARE(a.size(), 2); // one for the point, one for the whole build
        for (const Announced& e : a) {
            // The signal names the slot that the caller used, so the formula graph is announced as
            // itself although its points lie in graph 1's list.
            QCOMPARE(e.slot, slot);
            QCOMPARE(e.what, GraphDocument::Changes(GraphDocument::Points));
        }
    }

    // Many points placed at once land exactly where placing them one by one puts them.
    void manyPointsLandAsOneByOne_data() {
        QTest::addColumn<QList<double>>("list");
        QTest::addColumn<QList<double>>("added");
        // Two 1s and two 2s show that equal points keep the order in which they were given.
        QTest::newRow("into an empty list") << QList<double>{} << QList<double>{3, 1, 2, 2, 0, 5, 1};
        QTest::newRow("rising list, points in any order")
            << QList<double>{0, 1, 2, 3, 4} << QList<double>{2.5, -1, 4, 0, 9, 2, 2};
        // In an unsorted list there may be several gaps a point could fit into, and the batch has
        // to pick the same one as findInsertIndex.
        QTest::newRow("unsorted list with equals")
            << QList<double>{5, 1, 7, 3, 3, 9, 2, 8} << QList<double>{3, 0, 8, 2, 10, 1, 7, 3, 6, 4};
        QTest::newRow("falling points") << QList<double>{4, 2, 6} << QList<double>{9, 8, 7, 5, 3, 1, -1};
        QTest::newRow("all equal") << QList<double>{1, 1, 1} << QList<double>{1, 1, 1, 1};
        QTest::newRow("all smaller than the list") << QList<double>{7, 8, 6} << QList<double>{3, 1, 2};
        const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
        // A NaN is neither smaller nor larger than any number, so a search that counts on ordered
        // values could go astray here.
        QTest::newRow("infinities and NaN in the list")
            << QList<double>{nan, 2, inf, -inf, 4, nan} << QList<double>{3, -inf, inf, 1, 5, 4};
        QTest::newRow("a NaN among the points") << QList<double>{1, 3} << QList<double>{2, nan, 0, 4};
        // A long random case: unsorted lists hold long runs a point may go between.
        QList<double> list, added;
        // The seed is fixed, so a failure can be repeated.
        quint32 seed = 12345;
        // Each step lets the 32-bit value wrap around and returns its top eight bits, 0 to 255.
        // The low bits of such a generator repeat too quickly to be of use.
        auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
        // Three hundred draws from 60 whole numbers must contain many equal values.
        for (int i = 0; i < 300; ++i)
            list << double(next() % 60);
        // These run from -5 to 64, so they fall below, among and above the list's values of 0 to
        // 59.
        for (int i = 0; i < 400; ++i)
            added << double(next() % 70) - 5;
        QTest::newRow("random") << list << added;
        // Every order of magnitude and both signs, zeros of both signs and equal values, into an
        // empty list and into one with runs.
        QList<double> wide;
        for (int i = 0; i < 2000; ++i) {
            // A factor from 1 to 97 is scaled by a power of two from -100 to 99, which gives very
            // small and very large values side by side.
            const double magnitude = std::ldexp(double(next() % 97) + 1, int(next() % 200) - 100);
            wide << (next() % 2 ? -magnitude : magnitude);
            // Every fiftieth step adds five more values, the last of them a repeat of one already
            // in the list. Forty such steps bring the 2000 values to 2200.
            if (i % 50 == 0) wide << 0.0 << -0.0 << -inf << inf << wide.value(int(next()) % wide.size());
        }
        QTest::newRow("wide, into nothing") << QList<double>{} << wide;
        QTest::newRow("wide, into a list") << list << wide;
    }
    void manyPointsLandAsOneByOne() {
        QFETCH(QList<double>, list);
        QFETCH(QList<double>, added);
        GraphDocument doc;
        // The reference is built the slow way, one findInsertIndex and one insert for each point,
        // and so defines the right result for the batch.
        PointList reference;
        // Texts are added once as a span, and each inserted point refers to that span by its
        // number, so points added together share one set of texts.
        const int oldSpan = reference.addTextSpan(texts("old"));
        for (int i = 0; i < list.size(); ++i) {
            // Y serves as a serial number. Old points have 0 to 299 at most and new ones start at
            // 1000, so each point can be recognised even when X values are equal or NaN.
            doc.insertPointByX(GraphSlot::Graph2, {list[i], double(i), 1}, texts("old"));
            reference.insert(findInsertIndex(reference, list[i]), StoredPoint{list[i], double(i), 1},
                             oldSpan);
        }
        // The picked point stays picked, as the same record.
        if (!list.isEmpty()) doc.pick(GraphSlot::Graph2, doc.list(GraphSlot::Graph2).count() / 2);
        // The record is copied before the insertion, because its place in the list may change. For
        // an empty list there is nothing to pick and the default value is not used.
        const TPointG picked = doc.selectedPoint() ? doc.selectedPoint().value() : TPointG();
        // Picking also starts a drag. Ending it leaves the point selected, and that is what the
        // last check relies on.
        doc.endDrag();
        std::vector<StoredPoint> points;
        const int newSpan = reference.addTextSpan(texts("new"));
        for (int i = 0; i < added.size(); ++i) {
            points.push_back({added[i], 1000.0 + i, 2});
            // Each search sees the points added before it. The batch must give the same result
            // although it receives all the points in one call.
            reference.insert(findInsertIndex(reference, added[i]), points.back(), newSpan);
        }
        doc.insertCopiesByX(GraphSlot::Graph2, points, texts("new"));
        const PointList& l = doc.list(GraphSlot::Graph2);
        QCOMPARE(l.count(), reference.count());
        for (int i = 0; i < l.count(); ++i) {
            // Y tells the points apart, NaN X and all.
            QVERIFY2(l.y(i) == reference.y(i), qPrintable(QStringLiteral("at %1").arg(i)));
            QCOMPARE(l.texts(i).Name_Grafika, reference.texts(i).Name_Grafika);
        }
        // The Y values are unique, so an equal Y means the same record and not just one with the
        // same X.
        if (!list.isEmpty()) QCOMPARE(doc.selectedPoint()->Koordin_Y, picked.Koordin_Y);
    }

    // The same three points go into both lists, so a removal in the wrong list would be visible.
    void removeActsOnlyOnTheSelectionsOwnList() {
        GraphDocument doc;
        const StoredPoint pts[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
        doc.insertCopiesByX(GraphSlot::Graph1, pts, {});
        doc.insertCopiesByX(GraphSlot::Graph2, pts, {});
        doc.pick(GraphSlot::Graph2, 1);
        QVERIFY(doc.selectedPoint() == doc.list(GraphSlot::Graph2).at(1));
        // One press does two things: it selects the point and readies it for dragging.
        QVERIFY(doc.dragActive());
        QSignalSpy spy(&doc, &GraphDocument::changed);
        // The selection belongs to graph 2, so a request for graph 1 returns false and sends no
        // signal.
        QVERIFY(!doc.removeSelectedPoint(GraphSlot::Graph1));
        QVERIFY(spy.isEmpty());
        QVERIFY(doc.removeSelectedPoint(GraphSlot::Graph2));
        QCOMPARE(xs(doc.list(GraphSlot::Graph2)), (QList<double>{1, 3}));
        QVERIFY(doc.selectedPoint() == nullptr);
        // Removing the selected point changes the list and drops the selection, and both are
        // reported in one signal.
        QCOMPARE(announced(spy).first().what, GraphDocument::Points | GraphDocument::Selection);
    }

    void clearDropsAnySelection() {
        GraphDocument doc;
        const StoredPoint pts[] = {{1, 1, 0}, {2, 2, 0}};
        doc.insertCopiesByX(GraphSlot::Graph1, pts, {});
        doc.insertCopiesByX(GraphSlot::Graph2, pts, {});
        // The selection is in the list that is not cleared. It is dropped all the same, while both
        // points of graph 1 stay.
        doc.pick(GraphSlot::Graph1, 0);
        QSignalSpy spy(&doc, &GraphDocument::changed);
        doc.clear(GraphSlot::Graph2);
        QCOMPARE(doc.list(GraphSlot::Graph2).count(), 0);
        QCOMPARE(doc.list(GraphSlot::Graph1).count(), 2);
        QVERIFY(doc.selectedPoint() == nullptr);
        QCOMPARE(announced(spy).first().slot, GraphSlot::Graph2);
    }

    void aDragMovesThePickedRecordWhereverItNowStands() {
        GraphDocument doc;
        const StoredPoint pts[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
        doc.insertCopiesByX(GraphSlot::Graph2, pts, {});
        // The picked record has X = 2 and stands at index 1. The point inserted next pushes it to
        // index 2.
        doc.pick(GraphSlot::Graph2, 1);
        doc.insertPointByX(GraphSlot::Graph2, {0, 0, 0}, {}); // in front of it, while the button is held
        QSignalSpy spy(&doc, &GraphDocument::changed);
        QVERIFY(doc.dragTo(7, -7));
        // The press index follows the record. Had it stayed at 1, the drag would have moved the
        // point with X = 1, which the check of l.x(1) would show.
        QCOMPARE(doc.pressIndex(), 2);
        const PointList& l = doc.list(GraphSlot::Graph2);
        // The dragged point now has X = 7 but stays before the point with X = 3: a drag changes
        // the values and does not sort the list again.
        QCOMPARE(l.x(2), 7.0);
        QCOMPARE(l.y(2), -7.0);
        QCOMPARE(l.x(1), 1.0);
        const Announced a = announced(spy).first();
        QCOMPARE(a.slot, GraphSlot::Graph2);
        QCOMPARE(a.what, GraphDocument::Changes(GraphDocument::PointMoved));
        QCOMPARE(a.index, 2);
        doc.endDrag();
        // Without a held button dragTo returns false and leaves the point where it was.
        QVERIFY(!doc.dragTo(8, 8));
        QCOMPARE(l.x(2), 7.0);
        // A press beside every point picks nothing, and nothing moves.
        doc.pick(GraphSlot::Graph2, -1);
        QVERIFY(!doc.dragTo(9, 9));
    }

    void headerLookAndSceneAnnounceOnlyRealChanges() {
        GraphDocument doc;
        QSignalSpy spy(&doc, &GraphDocument::changed);
        GraphHeader h;
        h.name = QStringLiteral("Давление");
        doc.setHeader(GraphSlot::Formula, h);
        // Setting an equal header again must be silent. The six calls in this test give three
        // signals: one for the header, one for the look and one for the 3D view.
        doc.setHeader(GraphSlot::Formula, h);
        GraphLook look;
        look.lineWidth = 4.5;
        doc.setLook(GraphSlot::Formula, look);
        doc.setLook(GraphSlot::Graph1, look); // the same series: nothing new
        doc.setView3D(true);
        doc.setView3D(true);
        QCOMPARE(spy.size(), 3);
        QCOMPARE(doc.header(GraphSlot::Formula).name, QStringLiteral("Давление"));
        // The formula graph and graph 1 share their look and their points, but each has its own
        // header.
        QVERIFY(doc.header(GraphSlot::Graph1).name.isEmpty());
        QCOMPARE(doc.look(GraphSlot::Graph1).lineWidth, 4.5);
        // Graph 2 keeps the default line width, since its look is separate.
        QCOMPARE(doc.look(GraphSlot::Graph2).lineWidth, 1.0);
        QVERIFY(doc.view3D());
    }

    void aLoadedGraphIsSavedAgainUnderItsOwnHeader_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    void aLoadedGraphIsSavedAgainUnderItsOwnHeader() {
        QFETCH(int, kind);
        const GraphSlot slot = slotOfKind(kind);
        QTemporaryDir dir;
        // The connection has its own name, so that it does not collide with one opened under the
        // default name.
        GraphDatabase db(QStringLiteral("document test"));
        db.open(dir.filePath(GraphDatabase::fileName()), true);
        GraphDocument doc;
        const StoredPoint pts[] = {{1, 1, 11}, {2, 4, 12}, {3, 9, 13}};
        doc.insertCopiesByX(slot, pts, texts(QStringLiteral("Кривая")));
        // No header has been loaded yet, so the name to save comes from the texts of the first
        // point.
        MasterRow first = doc.masterToSave(slot);
        QCOMPARE(first.Name_Grafika, QStringLiteral("Кривая"));
        const qint64 id = db.saveGraph(first, doc.list(slot).coordinates());

        StoredGraph stored;
        // Header and points are read separately by the same ID and put together into the value
        // that loadStored expects.
        QVERIFY(db.master(id, &stored.master));
        stored.points = db.loadPoints(kind, id);
        doc.clear(slot);
        // The spy starts after the clearing, so its first entry is the load.
        QSignalSpy spy(&doc, &GraphDocument::changed);
        doc.loadStored(slot, stored);
        // Loading replaces the points and the header and drops the selection. A single signal
        // carries all three, so a listener does not see a state halfway between.
        QCOMPARE(announced(spy).first().what,
                 GraphDocument::Points | GraphDocument::Header | GraphDocument::Selection);
        // The points themselves carry no texts, and share the stored value until changed.
        QVERIFY(doc.list(slot).at(0)->Name_Grafika.isEmpty());
        // Equal data pointers prove that loading copied no coordinates.
        QCOMPARE(doc.list(slot).coordinates().data(), stored.points.span().data());
        QCOMPARE(doc.header(slot).name, QStringLiteral("Кривая"));

        // The loaded points have no texts, so the name, date and description can only come from
        // the header that was remembered on loading.
        const qint64 again = db.saveGraph(doc.masterToSave(slot), doc.list(slot).coordinates());
        MasterRow row;
        QVERIFY(db.master(again, &row));
        QCOMPARE(row.Name_Grafika, QStringLiteral("Кривая"));
        QCOMPARE(row.Dat, QStringLiteral("05.06.2024 07:08:09"));
        QCOMPARE(row.Opisanie, QStringLiteral("описание Кривая"));
        // Formula is kept for kind 3 alone. For the other kinds an empty text comes back, although
        // the points had a formula.
        QCOMPARE(row.Formula, kind == 3 ? QStringLiteral("Синус") : QString());
        QCOMPARE(db.loadPoints(kind, again).size(), std::size_t(3));

        // A point added in front becomes the graph's first: its texts are what is saved.
        doc.insertPointByX(slot, {0, 0, 0}, texts(QStringLiteral("новая")));
        QCOMPARE(doc.masterToSave(slot).Name_Grafika, QStringLiteral("новая"));
        // Dragging a loaded point leaves the stored copy untouched.
        doc.movePoint(slot, 1, 50, 50);
        // After the insertion in front, index 1 is the loaded point with X = 1. It has moved to 50
        // while the stored value still says 1, so the list made its own copy before changing it.
        QCOMPARE(stored.points[0].Koordin_X, 1.0);
        // Cleared, the list forgets where it came from.
        doc.clear(slot);
        const StoredPoint plain[] = {{5, 5, 0}};
        // The new point has empty texts. If the header of the cleared graph were still remembered,
        // its name would turn up in the next check.
        doc.insertCopiesByX(slot, plain, PointTexts());
        QVERIFY(doc.masterToSave(slot).Name_Grafika.isEmpty());
    }

    // Each graph is saved under its own kind, into its own point table, and shows its list: the
    // formula graph graph 1's, which a selection names by graph 1. Of a saved row a graph takes
    // back the axis captions or the formula, whichever it keeps.
    void eachGraphKeepsItsKindListAndFields_data() {
        QTest::addColumn<GraphSlot>("slot");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<GraphSlot>("listNamedBy");
        QTest::addColumn<bool>("axisCaptions");
        QTest::addColumn<bool>("formula");
        // The last two columns are opposites: a graph takes back either the axis captions or the
        // formula.
        QTest::newRow("graph 1") << GraphSlot::Graph1 << 1 << QStringLiteral("Tab_DB_Grafiki_1")
                                 << GraphSlot::Graph1 << true << false;
        QTest::newRow("graph 2") << GraphSlot::Graph2 << 2 << QStringLiteral("Tab_DB_Grafiki_2")
                                 << GraphSlot::Graph2 << true << false;
        QTest::newRow("formula graph") << GraphSlot::Formula << 3 << QStringLiteral("Tab_DB_Grafiki_Formula")
                                       << GraphSlot::Graph1 << false << true;
    }
    void eachGraphKeepsItsKindListAndFields() {
        QFETCH(GraphSlot, slot);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(GraphSlot, listNamedBy);
        QFETCH(bool, axisCaptions);
        QFETCH(bool, formula);
        // Slot and kind must translate into each other both ways, or a graph would be saved under
        // one kind and loaded into another graph.
        QCOMPARE(databaseKind(slot), kind);
        QCOMPARE(slotOfKind(kind), slot);
        QCOMPARE(GraphDatabase::pointTable(kind), table);

        GraphDocument doc;
        StoredGraph stored;
        // The row has all three fields filled, so an empty result below means that the graph left
        // the field out and not that it was missing.
        stored.master.Название_X = QStringLiteral("время");
        stored.master.Название_Y = QStringLiteral("путь");
        stored.master.Formula = QStringLiteral("Синус");
        stored.points = StoredPoints(std::vector<StoredPoint>{{1, 1, 0}, {2, 4, 0}});
        doc.loadStored(slot, stored);
        QCOMPARE(&doc.list(listNamedBy), &doc.list(slot));
        QCOMPARE(doc.header(slot).axisX, axisCaptions ? QStringLiteral("время") : QString());
        QCOMPARE(doc.header(slot).axisY, axisCaptions ? QStringLiteral("путь") : QString());
        QCOMPARE(doc.masterToSave(slot).Formula, formula ? QStringLiteral("Синус") : QString());

        doc.pick(slot, 1);
        // A selection made through the formula graph is reported as graph 1's, because it is tied
        // to the list and not to the graph that shows it.
        QCOMPARE(doc.selectionSlot(), listNamedBy);
        // A selection put back (the history's select) is announced for that list's graph.
        DocumentHistory history(doc);
        // The history is created before the spy, so the spy hears just what select causes.
        QSignalSpy spy(&doc, &GraphDocument::changed);
        history.select(slot, 1);
        QVERIFY(!spy.isEmpty());
        QCOMPARE(announced(spy).first().slot, listNamedBy);
    }

    // A kind no graph is saved under has no point table, and is read as graph 1's.
    void aKindOfNoGraphHasNoPointTable_data() {
        // The values lie on both sides of the valid range of 1 to 3, with 0 as the value of a kind
        // that was not set.
        QTest::addColumn<int>("kind");
        QTest::newRow("none") << 0;
        QTest::newRow("after the last") << 4;
        QTest::newRow("negative") << -1;
    }
    void aKindOfNoGraphHasNoPointTable() {
        QFETCH(int, kind);
        QVERIFY(!knownKind(kind));
        // The two functions treat an unknown kind differently: slotOfKind falls back to graph 1,
        // while pointTable throws, so no SQL is built with a table name that does not exist.
        QCOMPARE(slotOfKind(kind), GraphSlot::Graph1);
        QVERIFY_THROWS_EXCEPTION(GrafikiError, GraphDatabase::pointTable(kind));
    }

    void replaceKeepsTheOrderGiven() {
        GraphDocument doc;
        std::vector<TPointG> records(3);
        // X runs 5, 1, 3. Inserting by X would give 1, 3, 5, so the check shows that replacePoints
        // does not sort.
        records[0].Koordin_X = 5;
        records[1].Koordin_X = 1;
        records[2].Koordin_X = 3;
        // Just the middle record has a name, so texts that slipped to a neighbour or spread over
        // the whole list would be noticed.
        records[1].Name_Grafika = QStringLiteral("второй");
        doc.pick(GraphSlot::Graph1, -1);
        doc.replacePoints(GraphSlot::Graph1, records);
        QCOMPARE(xs(doc.list(GraphSlot::Graph1)), (QList<double>{5, 1, 3}));
        QCOMPARE(doc.list(GraphSlot::Graph1).at(1)->Name_Grafika, QStringLiteral("второй"));
        QVERIFY(doc.list(GraphSlot::Graph1).at(2)->Name_Grafika.isEmpty());
    }
};

// QTEST_MAIN supplies the application object that fits the Qt modules this test is built with. The
// moc file below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
