// SPDX-License-Identifier: GPL-3.0-or-later
// The point lists: the insertion position by X, identities, shared texts and shared coordinates.
#include "model/PointList.h"
#include "support/PointRecords.h"

#include <QtTest>

// Exercises PointList together with the StoredPoints that hold its coordinates, without a window
// or a database. PointRef is the thread through the tests: it is taken when a record goes in, and
// must still find that record, or find nothing, after inserts, removals, clears and copies of the
// coordinates. Sharing is observed by comparing data() addresses, so equal addresses mean that no
// copy was made. The tests build their own lists and selection variables, so they don't depend on
// the order they run in; two of them take their rows from a _data slot of the same name.
Q_DECLARE_METATYPE(QList<double>)

class ModelTest : public QObject {
    Q_OBJECT
private slots:
    // The expected index is one past the last entry whose X is not greater than x, or 0 when there
    // is no such entry. For {1, 2, 2, 3} and 2 that entry is at index 2, so the answer is 3.
    void insertIndex_data() {
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty list") << QList<double>{} << 5.0 << 0;
        QTest::newRow("sorted, equal X goes after all equals") << QList<double>{1, 2, 2, 3} << 2.0 << 3;
        QTest::newRow("sorted, before all") << QList<double>{1, 2, 2, 3} << 0.5 << 0;
        QTest::newRow("sorted, equal to last") << QList<double>{1, 2, 2, 3} << 3.0 << 4;
        QTest::newRow("sorted, past the end") << QList<double>{1, 2, 2, 3} << 10.0 << 4;
        // The rule holds for lists that are not sorted too. Here the 2 at index 3 is the last
        // entry not above 3, which gives 4; a search that stopped at the first larger entry would
        // meet the 5 at once and answer 0.
        QTest::newRow("unsorted, last qualifying entry decides") << QList<double>{5, 1, 7, 2} << 3.0 << 4;
        QTest::newRow("unsorted, x=1") << QList<double>{5, 1, 7, 2} << 1.0 << 2;
        QTest::newRow("unsorted, below all") << QList<double>{5, 1, 7, 2} << 0.0 << 0;
        QTest::newRow("unsorted, qualifying only at the front") << QList<double>{1, 9, 8} << 2.0 << 1;
    }
    void insertIndex() {
        QFETCH(QList<double>, xs);
        QFETCH(double, x);
        QFETCH(int, expected);
        PointList list;
        // Appending keeps the order of the row; placing the points through findInsertIndex would
        // change the unsorted rows before they are tested.
        for (double v : xs)
            list.append(point(v));
        QCOMPARE(findInsertIndex(list, x), expected);
    }

    void insertKeepsOrderOfEqualX() {
        PointList list;
        // The first point goes to index 0 of the empty list and the second, equal one to index 1.
        // The later point with X 1 goes in front of both, so the references must then find them at
        // 1 and 2.
        const PointRef first = list.insert(findInsertIndex(list, 2.0), point(2.0, 1));
        const PointRef second = list.insert(findInsertIndex(list, 2.0), point(2.0, 2));
        list.insert(findInsertIndex(list, 1.0), point(1.0));
        QCOMPARE(list.indexOf(first), 1);
        QCOMPARE(list.indexOf(second), 2);
    }

    void removingTheSelectedRecordDropsTheSelection() {
        PointRef selected;
        // The list is given the address of the caller's selection and resets it when the selected
        // record leaves. The test keeps b as a separate reference, because selected is already
        // null when the second removal is tried.
        PointList list(&selected);
        list.append(point(1));
        const PointRef b = list.append(point(2));
        selected = b;
        QVERIFY(list.remove(b));
        QCOMPARE(list.count(), 1);
        QVERIFY(selected == nullptr);
        QVERIFY(!list.remove(b)); // already gone: nothing to remove
    }

    void removingAnotherRecordKeepsTheSelection() {
        PointRef selected;
        PointList list(&selected);
        const PointRef a = list.append(point(1));
        selected = list.append(point(2));
        const PointRef keep = selected;
        // The selected record moves from index 1 to 0 here. The selection must stay equal to the
        // copy taken before, so it stands for the record and not for its position.
        list.remove(a);
        QCOMPARE(selected, keep);
    }

    void clearingDropsASelectionOnlyWhenItWasInTheList() {
        PointRef selected;
        // Both lists share one selection variable, so a list that is cleared has to find out
        // whether the selected record is its own before it resets the variable.
        PointList one(&selected), two(&selected);
        selected = one.append(point(1));
        two.append(point(2));
        two.clear();
        QVERIFY(selected != nullptr);
        one.clear();
        QVERIFY(selected == nullptr);
        QCOMPARE(one.count(), 0);
    }

    void aRecordKeepsItsIdentityThroughInsertsAndRemovals() {
        PointList list;
        const PointRef a = list.append(point(1));
        const PointRef b = list.append(point(2));
        // b goes from index 1 to 2 with this insert, and back to 1 once a, then at index 1, is
        // removed.
        list.insert(0, point(0));
        QCOMPARE(list.indexOf(b), 2);
        QCOMPARE(b->Koordin_X, 2.0);
        list.remove(a);
        QCOMPARE(list.indexOf(b), 1);
        QVERIFY(b == list.at(1));
        QVERIFY(!(a == list.at(0)));
        QCOMPARE(list.indexOf(a), -1);
        // A record gone reads as none; a cleared list never gives its identities back.
        QCOMPARE(a->Koordin_X, 0.0);
        list.clear();
        // The new record takes index 0 of the emptied list but must get a new identity. If
        // identities started over after clear(), the old reference b could match a record it was
        // never taken from.
        const PointRef c = list.append(point(5));
        QCOMPARE(list.indexOf(b), -1);
        QVERIFY(!(c == b));
        PointList other;
        QCOMPARE(other.indexOf(c), -1);
    }

    void textsAreKeptPerSpanAndReadPerPoint() {
        PointList list;
        TPointG p = point(1);
        p.Name_Grafika = QStringLiteral("первый");
        p.Dat = QStringLiteral("01.02.2024 10:00:00");
        list.append(p);
        p.Koordin_X = 2;
        list.append(p); // same texts: the same span
        p.Name_Grafika = QStringLiteral("второй");
        // The point with the other name goes between the two that share their texts, so equal
        // spans at 0 and 2 show that sharing does not need neighbours.
        list.insert(1, p);
        QCOMPARE(list.at(0)->Name_Grafika, QStringLiteral("первый"));
        QCOMPARE(list.at(1)->Name_Grafika, QStringLiteral("второй"));
        QCOMPARE(list.at(2)->Name_Grafika, QStringLiteral("первый"));
        QCOMPARE(list.at(2)->Dat, QStringLiteral("01.02.2024 10:00:00"));
        QCOMPARE(list.textSpanAt(0), list.textSpanAt(2));
        QVERIFY(list.textSpanAt(0) != list.textSpanAt(1));
        list.removeAt(1);
        // The removed point and the one that moves into its place both have X 2, so it is the name
        // that tells which of them is left.
        QCOMPARE(list.at(1)->Name_Grafika, QStringLiteral("первый"));
        QCOMPARE(list.at(1)->Koordin_X, 2.0);
    }

    void assignedPointsAreSharedUntilTheFirstChange() {
        const StoredPoints stored(std::vector<StoredPoint>{{1, 2, 3}, {4, 5, 6}});
        PointList list;
        list.assign(stored, PointTexts());
        QCOMPARE(list.coordinates().data(), stored.span().data());
        QCOMPARE(list.count(), 2);
        const PointRef second = list.at(1);
        // This first change makes the list copy the coordinates. The reference taken before it
        // must read the new X, 40, while the colour 6, which setValue is not given, has to come
        // over unchanged.
        list.setValue(1, 40, 50);
        // The list has its own copy at this point; the stored value is untouched.
        QVERIFY(list.coordinates().data() != stored.span().data());
        QCOMPARE(stored[1].Koordin_X, 4.0);
        QCOMPARE(second->Koordin_X, 40.0);
        QCOMPARE(second->Cvet, 6);
        list.insert(0, point(0));
        QCOMPARE(list.indexOf(second), 2);
        QCOMPARE(stored.size(), std::size_t(2));
    }

    // A list changes the coordinates it made where they are, and copies them first while anyone
    // else holds them.
    void aListCopiesItsCoordinatesOnlyWhileShared() {
        PointList list;
        list.adopt(std::vector<StoredPoint>{{1, 2, 3}, {4, 5, 6}}, list.addTextSpan(PointTexts()));
        const StoredPoint* made = list.coordinates().data();
        list.setValue(0, 10, 20);
        QCOMPARE(list.coordinates().data(), made);
        {
            const StoredPoints held = list.sharedCoordinates();
            list.setValue(1, 40, 50);
            QVERIFY(list.coordinates().data() != held.span().data());
            QCOMPARE(held[0].Koordin_X, 10.0);
            QCOMPARE(held[1].Koordin_X, 4.0);
        }
        // The block above has ended and released held, so the list is the sole holder again and
        // the next change must leave this address as it is. The y of 20 checked last was set
        // before the copy and carried over by it.
        const StoredPoint* copy = list.coordinates().data();
        list.setValue(1, 7, 8);
        QCOMPARE(list.coordinates().data(), copy);
        QCOMPARE(list.x(1), 7.0);
        QCOMPARE(list.y(0), 20.0);
    }

    // Only points handed over as a vector may be changed where they are, and only by their sole
    // holder: points shared out of a list stay read-only even once nobody else holds them.
    void storedPointsAreWritableOnlyWhenMadeHereAndHeldOnce_data() {
        QTest::addColumn<bool>("fromVector");
        QTest::addColumn<bool>("heldTwice");
        QTest::addColumn<bool>("writable");
        QTest::newRow("a vector held once") << true << false << true;
        QTest::newRow("a vector held twice") << true << true << false;
        QTest::newRow("a list's coordinates, the list gone") << false << false << false;
    }
    void storedPointsAreWritableOnlyWhenMadeHereAndHeldOnce() {
        QFETCH(bool, fromVector);
        QFETCH(bool, heldTwice);
        QFETCH(bool, writable);
        StoredPoints points;
        if (fromVector) {
            points = StoredPoints(std::vector<StoredPoint>{{1, 2, 3}});
        } else {
            // The list lives only in this block. After it points is the one holder left, yet it
            // must still refuse to be written, because its coordinates came out of a list.
            PointList list;
            list.append(point(1));
            points = list.sharedCoordinates();
        }
        // Declared outside the condition so that the second holder is still alive when
        // writableIfSole() is asked.
        StoredPoints other;
        if (heldTwice) other = points;
        std::vector<StoredPoint>* sole = points.writableIfSole();
        QCOMPARE(sole != nullptr, writable);
        if (!sole) return;
        QCOMPARE(sole->data(), points.span().data());
        (*sole)[0].Koordin_Y = 9;
        QCOMPARE(points[0].Koordin_Y, 9.0);
    }
};

QTEST_MAIN(ModelTest)
#include "tst_model.moc"
