// SPDX-License-Identifier: GPL-3.0-or-later
// The graph stores behind one interface: the same cases run on the database file and on a
// PostgreSQL server that the test run starts for itself (scripts/pg-server.sh, a CTest fixture).
#include "db/sqlite/GraphDatabase.h"
#include "db/sqlite/GraphLibrary.h"
#include "db/LibraryTransfer.h"
#include "db/postgres/PostgresStore.h"
#include "model/CurveBreak.h"
#include "support/TestServer.h"

#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <thread>

// Checks graph stores by running one shared set of cases against two implementations, then cases
// that need a real server, then a run of many clients at once. A shared base class holds the cases
// and reaches its store through two virtual functions: one makes an empty library, the other opens
// a connection to it, and each case works on the connection opened just before it. Expected
// content comes from small generator functions that give the same points again on every call, so a
// case compares what it reads with a fresh copy. The program's entry point either runs the suites
// in turn and adds up their failures or, when started with a client argument, acts as one more
// client process for the concurrent run.
Q_DECLARE_METATYPE(std::vector<StoredPoint>)

namespace {
// Fills the captions and the formula whatever the kind, although a stored graph keeps only one of
// the two. The round trip relies on this to see that the store drops what does not belong to the
// kind. Uid stays empty, so the store has to make one unless the case sets it.
MasterRow header(const QString& name, int kind) {
    MasterRow r;
    r.Name_Grafika = name;
    r.Dat = QStringLiteral("01.02.2024 10:11:12");
    r.Opisanie = QStringLiteral("строка 1\nстрока 2");
    r.Название_X = QStringLiteral("Время, с");
    r.Название_Y = QStringLiteral("Путь, м");
    r.Formula = QStringLiteral("Эвольвента");
    r.НомерГрафика = kind;
    return r;
}

// The points depend on n and kind alone, so calling it again with the same arguments gives the
// expected result bit for bit. Point 2 of kind 1 is X = 2 * 0.5 + 1 = 2.0, Y = sin(0.02) * 1000,
// about 19.9987, with 15838 (0x3DDE) or-ed into an opaque black, giving 0xFF003DDE. The product i
// * 7919 is an int and fits up to i = 271181; the longest ramp here has 250000 points.
std::vector<StoredPoint> ramp(int n, int kind = 1) {
    std::vector<StoredPoint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back({i * 0.5 + kind, std::sin(i * 0.01) * 1e3, qint32(0xFF000000u | unsigned(i * 7919))});
    return out;
}

// Bit for bit, so -0.0, a break's NaN and the last digit of a double all count.
bool samePoints(const std::vector<StoredPoint>& a, const std::vector<StoredPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Comparing the bytes tells 0.0 from -0.0, which == would call equal. X is compared this
        // way at a break too, so a break has to keep its place on the axis.
        if (std::memcmp(&a[i].Koordin_X, &b[i].Koordin_X, sizeof(double)) != 0) return false;
        // A break has to stand at the same index in both lists, but its Y is not compared further:
        // a store may bring it back with other bits as long as isBreak still knows it. The colour
        // of a break is compared like the rest.
        if (isBreak(a[i]) != isBreak(b[i])) return false;
        if (!isBreak(a[i]) && std::memcmp(&a[i].Koordin_Y, &b[i].Koordin_Y, sizeof(double)) != 0)
            return false;
        if (a[i].Cvet != b[i].Cvet) return false;
    }
    return true;
}

QStringList namesOf(const QList<NameEntry>& list) {
    QStringList out;
    for (const NameEntry& e : list)
        out << e.name;
    return out;
}

// Turns a thrown store error into its text, and a call that went through into an empty string, so
// a case can compare either with QCOMPARE. The flag is reset on each call and tells a conflict
// from other errors. An exception of another type passes through to the caller.
QString errorOf(const std::function<void()>& f, bool* conflict = nullptr) {
    if (conflict) *conflict = false;
    try {
        f();
    } catch (const GraphConflictError& e) {
        if (conflict) *conflict = true;
        return e.message();
    } catch (const GrafikiError& e) {
        return e.message();
    }
    return {};
}
} // namespace

// The cases every store passes. A subclass makes a fresh, empty library for each case and opens
// connections to it.
class StoreCases : public QObject {
    Q_OBJECT

protected:
    // Runs before each case and each data row, and has to leave a library without graphs: many
    // cases count the rows or expect an exact list of names. It reports trouble through a failed
    // check, not a return value, so init asks for that afterwards.
    virtual void makeLibrary() = 0;
    // Gives back an open store on the library that makeLibrary made last, owned by the caller, and
    // throws GrafikiError when it cannot. A case may hold several at once to play a second user,
    // and gives each its own connection name.
    virtual std::unique_ptr<GraphStore> connectStore(const QString& connectionName) = 0;

    // The connection of the running case. It is opened in init after the library exists and closed
    // in cleanup, before the next makeLibrary puts another library in its place.
    std::unique_ptr<GraphStore> m_store;

private slots:
    void init() {
        makeLibrary();
        // A failed QVERIFY inside makeLibrary returns from that function only. Without this
        // question init would go on and connect to a library that was not made.
        if (QTest::currentTestFailed()) return;
        try {
            m_store = connectStore(QStringLiteral("StoreA"));
        } catch (const GrafikiError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(m_store && m_store->isOpen());
    }
    // Closing here matters most for the file store: its next makeLibrary removes the old temporary
    // directory, and by then the connection to the file in it is gone.
    void cleanup() { m_store.reset(); }

    void roundTrip_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::vector<StoredPoint>>("points");
        // The largest finite double, in spite of the variable's name. A true infinity would not do
        // here, since the store refuses it as a coordinate.
        const double inf = std::numeric_limits<double>::max();
        QTest::newRow("graph 1 with a break")
            << 1 << QStringLiteral("Разгон")
            << std::vector<StoredPoint>{{0, 1, -16777216}, {1, kBreakY, 0}, {2, 3, 0x7fffffff}};
        QTest::newRow("graph 2 without points")
            << 2 << QStringLiteral("Пустой") << std::vector<StoredPoint>{};
        // These values catch a store that sends numbers as shortened text. -2.5e-310 and 4.9e-324
        // are subnormal, the second being the smallest positive double, and 0.1 + 0.2 is
        // 0.30000000000000004, which needs 17 significant digits to come back unchanged.
        QTest::newRow("formula, extreme values")
            << 3 << QStringLiteral("Эвольвента")
            << std::vector<StoredPoint>{{-2.5e-310, 4.9e-324, 1}, {inf, -inf, -1}, {1e-300, 0.1 + 0.2, 0}};
        // The name has to come back with its leading blanks and its trailing tab: a store that
        // trims names fails this row.
        QTest::newRow("blanks around the name")
            << 2 << QStringLiteral("  с пробелами \t") << std::vector<StoredPoint>{{1, 2, 3}};
        // The name holds a closing quote, a statement, a comment mark, a backslash and a
        // placeholder. It comes back unchanged only if the store passes it as data and does not
        // paste it into the command.
        QTest::newRow("quotes and SQL in the name")
            << 1 << QStringLiteral("x'); DROP TABLE Tab_Glav_Grafiki; -- \"ё\" \\ $1")
            << std::vector<StoredPoint>{{1, 2, 3}};
    }
    void roundTrip() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(std::vector<StoredPoint>, points);
        const qint64 id = m_store->saveGraph(header(name, kind), points);
        MasterRow row;
        QVERIFY(m_store->master(id, &row));
        QCOMPARE(row.Name_Grafika, name);
        QCOMPARE(row.Dat, header(name, kind).Dat);
        QCOMPARE(row.Opisanie, header(name, kind).Opisanie);
        QCOMPARE(row.НомерГрафика, kind);
        // The arbitrary graphs keep their captions, the formula graph its formula.
        QCOMPARE(row.Formula, kind == 3 ? QStringLiteral("Эвольвента") : QString());
        QCOMPARE(row.Название_X, kind == 3 ? QString() : QStringLiteral("Время, с"));
        QVERIFY(row.Versiya >= 1);
        QVERIFY(!row.Uid.isEmpty());
        QVERIFY(samePoints(m_store->loadPoints(kind, id), points));
        // The library was empty, so the list of this kind holds the one name and nothing else.
        QCOMPARE(namesOf(m_store->names(kind)), QStringList{name});
    }

    void manyPointsTravelWhole() {
        // Several blocks of the server's COPY and more than one page of anything buffered.
        auto points = ramp(250000);
        // A break deep inside the data shows that its mark survives in the middle of a long
        // transfer and not only in a handful of points.
        points[123456].Koordin_Y = kBreakY;
        const qint64 id = m_store->saveGraph(header(QStringLiteral("Много"), 2), points);
        QVERIFY(samePoints(m_store->loadPoints(2, id), points));
    }

    // A progress function hears of every kProgressStep points, from 0 to the total; one that
    // asks to stop leaves nothing written, and the store serves the next command.
    void progressAndStop_data() {
        QTest::addColumn<qint64>("stopAt"); // -1: never
        const qint64 step = GraphStore::kProgressStep;
        QTest::newRow("not stopped") << qint64(-1);
        QTest::newRow("stopped before the first point") << qint64(0);
        // Has to stay below the 100000 points of the case, or the row would no longer stop in the
        // middle.
        QTest::newRow("stopped part-way") << 3 * step;
        QTest::newRow("stopped after the last point") << qint64(100000);
    }
    void progressAndStop() {
        QFETCH(qint64, stopAt);
        const qint64 total = 100000;
        const std::vector<StoredPoint> points = ramp(int(total));
        // A small graph saved beforehand. It shows that a stopped save leaves its neighbours
        // alone, and later gives the connection something short to read after a stopped load.
        const qint64 kept = m_store->saveGraph(header(QStringLiteral("был"), 1), ramp(5));
        QList<qint64> heard;
        const GraphStore::Progress progress = [&](qint64 done, qint64 all) {
            // A wrong total ends the transfer at once and is not noted in the list, so the
            // comparison with the expected calls fails.
            if (all != total) return false;
            heard << done;
            // The call that says stop has been noted already. With stopAt at three steps the list
            // reads 0, 1, 2 and 3 steps, and only the last of these returns false.
            return stopAt < 0 || done < stopAt;
        };
        QList<qint64> expected;
        // The bound on stopAt is inclusive because the stopping call is heard too: stopAt = 0
        // gives the single entry 0. The bound on the total is strict, so the total never enters
        // here, even if it were a multiple of the step.
        for (qint64 done = 0; done < total && (stopAt < 0 || done <= stopAt);
             done += GraphStore::kProgressStep)
            expected << done;
        // The total is announced once at the very end, so it is expected only when nothing stopped
        // the transfer before it. Stopping at exactly 100000 still counts as a stop: the points
        // have all gone over, yet the save must be taken back.
        if (stopAt < 0 || stopAt == total) expected << total;

        bool cancelled = false;
        qint64 id = 0;
        try {
            id = m_store->saveGraph(header(QStringLiteral("большой"), 1), points, progress);
        } catch (const GraphCancelled&) {
            cancelled = true;
        }
        QCOMPARE(cancelled, stopAt >= 0);
        QCOMPARE(heard, expected);
        // The graph saved first is there either way. The large one adds a second row only if its
        // save was allowed to finish.
        QCOMPARE(m_store->libraryCount({}), cancelled ? 1 : 2);
        if (cancelled) {
            QCOMPARE(namesOf(m_store->names(1)), QStringList{QStringLiteral("был")});
            // The half on loading needs a large graph in the library, so after a stopped save it
            // is saved once more without a progress function.
            id = m_store->saveGraph(header(QStringLiteral("большой"), 1), points);
        }
        // Adding up both rows makes the check independent of their order: 5 points of the small
        // graph and 100000 of the large one.
        QCOMPARE(m_store->libraryPage({}, 0, 10).value(0).points +
                     m_store->libraryPage({}, 0, 10).value(1).points,
                 total + 5);

        // The load has to make the same calls as the save, so the expected list is used again and
        // only what was heard is cleared.
        heard.clear();
        cancelled = false;
        std::vector<StoredPoint> loaded;
        try {
            // When the load is stopped the exception leaves before the assignment, so the caller's
            // list stays empty and no partial graph reaches it.
            loaded = m_store->loadPoints(1, id, progress);
        } catch (const GraphCancelled&) {
            cancelled = true;
        }
        QCOMPARE(cancelled, stopAt >= 0);
        QCOMPARE(heard, expected);
        QVERIFY(samePoints(loaded, cancelled ? std::vector<StoredPoint>{} : points));
        // The connection is ready for the next command.
        QVERIFY(samePoints(m_store->loadPoints(1, kept), ramp(5)));
        QVERIFY(samePoints(m_store->loadPoints(1, id), points));
    }

    void namesKeepTheirKindAndOrder() {
        m_store->saveGraph(header(QStringLiteral("б"), 1), ramp(3));
        m_store->saveGraph(header(QStringLiteral("формула"), 3), ramp(3));
        m_store->saveGraph(header(QStringLiteral("а"), 1), ramp(3));
        m_store->saveGraph(header(QStringLiteral("второй"), 2), ramp(3));
        // The names come in the order of saving, not of the alphabet: б was saved before а. Graphs
        // of other kinds saved in between do not show up.
        QCOMPARE(namesOf(m_store->names(1)), (QStringList{QStringLiteral("б"), QStringLiteral("а")}));
        QCOMPARE(namesOf(m_store->names(2)), QStringList{QStringLiteral("второй")});
        QCOMPARE(namesOf(m_store->names(3)), QStringList{QStringLiteral("формула")});
    }

    void deleteTakesThePointsAlong() {
        const qint64 gone = m_store->saveGraph(header(QStringLiteral("уйдёт"), 1), ramp(100));
        const qint64 kept = m_store->saveGraph(header(QStringLiteral("останется"), 1), ramp(50));
        QVERIFY(m_store->deleteGraph(gone));
        // Deleting what is no longer there is answered with false and not with an exception, so a
        // caller can tell whether it was the one who deleted it.
        QVERIFY(!m_store->deleteGraph(gone));
        MasterRow row;
        QVERIFY(!m_store->master(gone, &row));
        QVERIFY(m_store->loadPoints(1, gone).empty());
        // The second graph has points of the same kind, so a delete that took more than the points
        // of its own graph would be noticed here.
        QVERIFY(samePoints(m_store->loadPoints(1, kept), ramp(50)));
    }

    void refusedSaveWritesNothing_data() {
        QTest::addColumn<bool>("sameUid");
        QTest::newRow("a point without a number") << false;
        // Fails after the master row is written: the transaction takes it back.
        QTest::newRow("an identifier already there") << true;
    }
    void refusedSaveWritesNothing() {
        QFETCH(bool, sameUid);
        MasterRow first = header(QStringLiteral("первый"), 1);
        // A fixed identifier lets the second save collide with it on purpose.
        first.Uid = QStringLiteral("5d0c8f0e-1111-4222-8333-944445555666");
        const qint64 id = m_store->saveGraph(first, ramp(10));
        MasterRow second = header(QStringLiteral("второй"), 1);
        auto points = ramp(10);
        if (sameUid)
            second.Uid = first.Uid;
        else
            points[5].Koordin_X = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!errorOf([&] { m_store->saveGraph(second, points); }).isEmpty());
        QCOMPARE(namesOf(m_store->names(1)), QStringList{QStringLiteral("первый")});
        QCOMPARE(m_store->findByUid(first.Uid), id);
        // The failed save's points went with it: a new graph's points are its own only.
        const qint64 next = m_store->saveGraph(header(QStringLiteral("третий"), 1), ramp(4));
        // Had the ten points of the refused save stayed behind under a number that is then used
        // again, this graph would show 14 points instead of 4.
        QCOMPARE(m_store->loadPoints(1, next).size(), std::size_t(4));
    }

    // An identifier that comes with the graph is kept, which is how a copied graph is known again
    // in another library. A graph without one gets a new one, and two graphs of the same name and
    // content still get different ones.
    void identifiersAreStableAndUnique() {
        MasterRow copied = header(QStringLiteral("перенесён"), 2);
        copied.Uid = QStringLiteral("0b6f7a52-6a1e-4d57-9f0e-3c1d2b3a4f5e");
        const qint64 a = m_store->saveGraph(copied, ramp(2));
        const qint64 b = m_store->saveGraph(header(QStringLiteral("новый"), 2), ramp(2));
        const qint64 c = m_store->saveGraph(header(QStringLiteral("новый"), 2), ramp(2));
        MasterRow rb, rc;
        QVERIFY(m_store->master(b, &rb) && m_store->master(c, &rc));
        QCOMPARE(m_store->findByUid(copied.Uid), a);
        QVERIFY(rb.Uid != rc.Uid);
        QCOMPARE(m_store->findByUid(rb.Uid), b);
        // Zero stands for not found, so callers test the returned number before using it.
        QCOMPARE(m_store->findByUid(QStringLiteral("нет такого")), qint64(0));
    }

    // Two connections to one library: an edit made from an older reading never overwrites.
    void staleEditsAreRefused_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("rename") << QStringLiteral("rename");
        QTest::newRow("description") << QStringLiteral("describe");
        QTest::newRow("delete") << QStringLiteral("delete");
        QTest::newRow("replace") << QStringLiteral("replace");
    }
    void staleEditsAreRefused() {
        QFETCH(QString, edit);
        const qint64 id = m_store->saveGraph(header(QStringLiteral("общий"), 1), ramp(5));
        MasterRow read;
        QVERIFY(m_store->master(id, &read));
        auto other = connectStore(QStringLiteral("StoreB"));
        // The second connection edits with the version that was just read, so it goes through and
        // raises the version. What the first connection still holds in read is outdated from here
        // on.
        other->rename(id, QStringLiteral("изменён другим"), read.Versiya);

        // Makes the edit of this data row with the given version. The case calls it twice, once
        // with the outdated version and once with the current one, so the refusal can come from
        // the version alone.
        const auto apply = [&](qint64 version) {
            if (edit == QLatin1String("rename"))
                m_store->rename(id, QStringLiteral("моё название"), version);
            else if (edit == QLatin1String("describe"))
                m_store->setDescription(id, QStringLiteral("моё описание"), version);
            else if (edit == QLatin1String("replace"))
                m_store->replaceGraph(id, header(QStringLiteral("моё название"), 1), ramp(2), version);
            else
                m_store->deleteGraph(id, version);
        };
        bool conflict = false;
        // The text is compared as a whole and the flag separately: a window shows the text, while
        // code decides by the type of the exception.
        QCOMPARE(errorOf([&] { apply(read.Versiya); }, &conflict), graphChangedText());
        QVERIFY(conflict);
        MasterRow now;
        QVERIFY(m_store->master(id, &now));
        // None of the four edits may have left a trace: the name is the other user's, and the
        // description and the five points are the first ones.
        QCOMPARE(now.Name_Grafika, QStringLiteral("изменён другим"));
        QCOMPARE(now.Opisanie, header(QString(), 1).Opisanie);
        QVERIFY(samePoints(m_store->loadPoints(1, id), ramp(5)));
        QVERIFY(now.Versiya > read.Versiya);
        // Read again, the same edit goes through.
        QCOMPARE(errorOf([&] { apply(now.Versiya); }), QString());
        // After an accepted delete the graph can no longer be read; after the other three edits it
        // can.
        QCOMPARE(m_store->master(id, &now), edit != QLatin1String("delete"));
    }

    void editOfAGoneGraphSaysItIsGone() {
        const qint64 id = m_store->saveGraph(header(QStringLiteral("удалят"), 1), ramp(5));
        MasterRow read;
        QVERIFY(m_store->master(id, &read));
        connectStore(QStringLiteral("StoreB"))->deleteGraph(id);
        // Starts as true, so the check below shows that a graph that is gone is not reported as a
        // conflict, rather than passing on a value that was false to begin with.
        bool conflict = true;
        const QString error =
            errorOf([&] { m_store->rename(id, QStringLiteral("поздно"), read.Versiya); }, &conflict);
        QVERIFY2(error.contains(QStringLiteral("этого графика уже нет")), qPrintable(error));
        QVERIFY(!conflict);
        // A delete with a version given also answers false for a missing graph. Both users wanted
        // it gone, so there is nothing to refuse.
        QVERIFY(!m_store->deleteGraph(id, read.Versiya));
        // Whatever version is given, a replace brings nothing back.
        for (qint64 version : {read.Versiya, qint64(0)}) {
            const QString replaced = errorOf(
                [&] { m_store->replaceGraph(id, header(QStringLiteral("поздно"), 1), ramp(3), version); },
                &conflict);
            QVERIFY2(replaced.contains(QStringLiteral("этого графика уже нет")), qPrintable(replaced));
            QVERIFY(!conflict);
        }
        MasterRow row;
        QVERIFY(!m_store->master(id, &row));
        // A replace that wrote its points before it found the graph missing would leave them
        // behind without an owner.
        QVERIFY(m_store->loadPoints(1, id).empty());
        QCOMPARE(m_store->libraryCount({}), qint64(0));
    }

    // A graph saved again into itself: the same graph with new content, nothing of the old left.
    void replaceKeepsTheGraphAndPutsTheNewContent_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::vector<StoredPoint>>("before");
        QTest::addColumn<std::vector<StoredPoint>>("after");
        std::vector<StoredPoint> broken = ramp(7, 1);
        broken[3].Koordin_Y = kBreakY;
        QTest::newRow("graph 1, fewer points with a break") << 1 << ramp(40) << broken;
        // The graph starts without points, so the replace has to write new ones where there are
        // none to take out first.
        QTest::newRow("graph 2, from none to several blocks")
            << 2 << std::vector<StoredPoint>{} << ramp(150000, 2);
        QTest::newRow("formula, down to none") << 3 << ramp(12, 3) << std::vector<StoredPoint>{};
        QTest::newRow("formula, exact doubles")
            << 3 << ramp(5, 3)
            << std::vector<StoredPoint>{{0.1, -3.5, -16777216}, {-2.5e-310, 4.9e-324, 0}, {1e15, kBreakY, 1}};
    }
    void replaceKeepsTheGraphAndPutsTheNewContent() {
        QFETCH(int, kind);
        QFETCH(std::vector<StoredPoint>, before);
        QFETCH(std::vector<StoredPoint>, after);
        // Text in the form 2023-12-31T23:59:59, which sorts as text in the order of time. That is
        // why the comparisons further down may use >= and <= on strings.
        const QString startedAt = changedNow();
        MasterRow old = header(QStringLiteral("Старое имя"), kind);
        const qint64 id = m_store->saveGraph(old, before);
        // A neighbour of the same kind keeps its points.
        const qint64 neighbour = m_store->saveGraph(header(QStringLiteral("Сосед"), kind), ramp(9, kind));
        // Stored so that the case can see it vanish: a replace has to drop the picture along with
        // the points it was drawn from.
        m_store->storeThumbnail(id, QByteArray("old picture"));
        MasterRow read;
        // Read after the picture is stored, so the exact step of one in the version below counts
        // the replace and nothing else.
        QVERIFY(m_store->master(id, &read));

        MasterRow row;
        row.Name_Grafika = QStringLiteral("Новое название");
        row.Opisanie = QStringLiteral("новое описание\nвторая строка");
        if (kind == 3) {
            row.Formula = QStringLiteral("sin(x)/x");
        } else {
            row.Название_X = QStringLiteral("Сила, Н");
            row.Название_Y = QStringLiteral("Длина, мм");
        }
        // What the row says of the date, identifier and kind is not taken: the graph keeps its own.
        row.Dat = QStringLiteral("31.12.2030 23:59:59");
        row.Uid = newGraphUid();
        // Names a kind that is not the graph's own. If the store believed the row, the points
        // would land with the other kind, and the two loads below look in both places.
        row.НомерГрафика = kind == 3 ? 1 : 3;
        const qint64 version = m_store->replaceGraph(id, row, after, read.Versiya);

        MasterRow now;
        QVERIFY(m_store->master(id, &now));
        QCOMPARE(now.ID, id);
        QCOMPARE(now.Uid, read.Uid);
        QCOMPARE(now.НомерГрафика, kind);
        QCOMPARE(now.Dat, old.Dat);
        QCOMPARE(now.Versiya, read.Versiya + 1);
        // The returned version is the one now stored, so a caller can go on editing without
        // reading the graph again.
        QCOMPARE(version, now.Versiya);
        QCOMPARE(now.Name_Grafika, row.Name_Grafika);
        QCOMPARE(now.Opisanie, row.Opisanie);
        QCOMPARE(now.Название_X, row.Название_X);
        QCOMPARE(now.Название_Y, row.Название_Y);
        QCOMPARE(now.Formula, row.Formula);
        QVERIFY(samePoints(m_store->loadPoints(kind, id), after));
        // This is the kind the row falsely named; nothing may have been written there.
        QVERIFY(m_store->loadPoints(kind == 3 ? 1 : 3, id).empty());
        QVERIFY(samePoints(m_store->loadPoints(kind, neighbour), ramp(9, kind)));
        QCOMPARE(m_store->findByUid(read.Uid), id);
        QCOMPARE(m_store->findByUid(row.Uid), qint64(0));
        // The replaced graph keeps its place before the neighbour. Deleting it and saving it anew
        // would have put it last.
        QCOMPARE(namesOf(m_store->names(kind)), (QStringList{row.Name_Grafika, QStringLiteral("Сосед")}));
        // The old picture shows the old points.
        QVERIFY(m_store->thumbnail(id).isEmpty());

        // The library finds it by what it currently holds, and nothing by what it held.
        LibraryQuery q;
        // The word stood only in the old name, so a hit would mean that the search words were not
        // renewed together with the graph.
        q.search = QStringLiteral("старое");
        QCOMPARE(m_store->libraryCount(q), qint64(0));
        // The first word is in the new name and the second in the second line of the new
        // description, so both texts have to be in the search words for this to match.
        q.search = QStringLiteral("новое вторая");
        const QList<LibraryEntry> found = m_store->libraryPage(q, 0, 10);
        QCOMPARE(found.size(), 1);
        const LibraryEntry& e = found.front();
        QCOMPARE(e.ID, id);
        QCOMPARE(e.kind, kind);
        QCOMPARE(e.name, row.Name_Grafika);
        QCOMPARE(e.date, old.Dat);
        QCOMPARE(e.firstLine, QStringLiteral("новое описание"));
        QCOMPARE(e.points, qint64(after.size()));
        QVERIFY2(e.changed >= startedAt && e.changed <= changedNow(), qPrintable(e.changed));
        // The date's sort key stays the saved date's.
        LibraryQuery byDate;
        byDate.sort = LibrarySort::Date;
        // Both graphs were saved with the same date, and the one saved first comes first on a tie.
        // Had the replace taken the 2030 date from the row, the neighbour would stand here.
        QCOMPARE(m_store->libraryPage(byDate, 0, 10).value(0).ID, id);
    }

    void refusedReplaceChangesNothing() {
        const qint64 id = m_store->saveGraph(header(QStringLiteral("целый"), 2), ramp(20, 2));
        MasterRow read;
        QVERIFY(m_store->master(id, &read));
        auto points = ramp(30, 2);
        // An infinite X is refused just as one that is not a number. The bad point is the 18th of
        // 30, with good ones before it, so a replace that writes as it goes has something to take
        // back.
        points[17].Koordin_X = std::numeric_limits<double>::infinity();
        const QString error = errorOf([&] {
            m_store->replaceGraph(id, header(QStringLiteral("испорченный"), 2), points, read.Versiya);
        });
        QVERIFY2(error.contains(QStringLiteral("нет числового значения")), qPrintable(error));
        MasterRow now;
        QVERIFY(m_store->master(id, &now));
        QCOMPARE(now.Name_Grafika, read.Name_Grafika);
        QCOMPARE(now.Versiya, read.Versiya);
        QVERIFY(samePoints(m_store->loadPoints(2, id), ramp(20, 2)));
        LibraryQuery q;
        q.search = QStringLiteral("испорченный");
        // The search words are part of the same all-or-nothing step: the refused name must not be
        // findable either.
        QCOMPARE(m_store->libraryCount(q), qint64(0));
    }

    // The library's "changed" column: a save, every edit and a copy make a graph the newest.
    void changedOrderFollowsTheLastChange_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("rename") << QStringLiteral("rename") << false << QStringList{"А", "В", "Б2"};
        QTest::newRow("description") << QStringLiteral("describe") << false << QStringList{"А", "В", "Б"};
        QTest::newRow("replace") << QStringLiteral("replace") << false << QStringList{"А", "В", "Б3"};
        // Descending order turns ties round as well. А and В may have been saved within the same
        // second, and В still comes before А here.
        QTest::newRow("replace, newest first")
            << QStringLiteral("replace") << true << QStringList{"Б3", "В", "А"};
        // The copy is a row of its own and the newest, while the graph it was taken from keeps its
        // earlier time and its place between the others.
        QTest::newRow("copy") << QStringLiteral("duplicate") << false
                              << QStringList{"А", "Б", "В", "Б (копия)"};
    }
    void changedOrderFollowsTheLastChange() {
        QFETCH(QString, edit);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        const QString startedAt = changedNow();
        qint64 b = 0;
        for (const char* name : {"А", "Б", "В"}) {
            const qint64 id = m_store->saveGraph(header(QString::fromUtf8(name), 1), ramp(3));
            // The middle graph is the one edited: moving to the end is then visible, which it
            // would not be for the last one.
            if (qstrcmp(name, "Б") == 0) b = id;
        }
        LibraryQuery q;
        q.sort = LibrarySort::Changed;
        // Taken after the three saves, it is the upper limit for their times and the mark that the
        // later edit has to pass.
        const QString savedBy = changedNow();
        for (const LibraryEntry& e : m_store->libraryPage(q, 0, 10))
            QVERIFY2(e.changed >= startedAt && e.changed <= savedBy, qPrintable(e.changed));
        // The key has whole seconds.
        QTest::qWait(1100);
        if (edit == QLatin1String("rename"))
            m_store->rename(b, QStringLiteral("Б2"));
        else if (edit == QLatin1String("describe"))
            m_store->setDescription(b, QStringLiteral("другое"));
        else if (edit == QLatin1String("replace"))
            m_store->replaceGraph(b, header(QStringLiteral("Б3"), 1), ramp(4));
        else
            m_store->duplicate(b);
        q.descending = descending;
        QStringList names;
        // Read in pages of two rows, offsets 0 and 2, which is enough for the four rows of the
        // copy case. A row lost or shown twice where pages meet would change the list.
        for (qint64 offset = 0; offset < 4; offset += 2)
            for (const LibraryEntry& e : m_store->libraryPage(q, offset, 2))
                names << e.name;
        QCOMPARE(names, order);
        const QList<LibraryEntry> rows = m_store->libraryPage(q, 0, 10);
        // The edited graph is at the front when the newest come first and at the back otherwise.
        const LibraryEntry& newest = descending ? rows.front() : rows.back();
        QVERIFY2(newest.changed > savedBy, qPrintable(newest.changed + QLatin1Char(' ') + savedBy));
    }

    // The library window's reads: search, kind and order, the same on every store.
    void librarySearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("found");
        const QStringList all = {QStringLiteral("Эвольвента R10"), QStringLiteral("Ёлка"),
                                 QStringLiteral("Зубчатое колесо"), QStringLiteral("Разгон")};
        QTest::newRow("nothing typed") << QString() << 0 << all;
        QTest::newRow("a word's start, any case") << QStringLiteral("ЭВОЛ") << 0 << QStringList{all[0]};
        QTest::newRow("ё and е") << QStringLiteral("елк") << 0 << QStringList{all[1]};
        QTest::newRow("the description too") << QStringLiteral("шестерня") << 0 << QStringList{all[2]};
        // Each typed word has to begin some word of the graph: зуб begins Зубчатое and колес
        // begins колесо. Эвольвента R10 has зуба in its description but nothing that begins with
        // колес, so it is left out.
        QTest::newRow("every word must match") << QStringLiteral("зуб колес") << 0 << QStringList{all[2]};
        // The letters do occur inside Эвольвента, but not at the start of a word.
        QTest::newRow("a word's middle is no match") << QStringLiteral("воль") << 0 << QStringList{};
        QTest::newRow("only one kind") << QString() << 3 << QStringList{all[0], all[3]};
        // The words OR and NEAR are looked for like other words. Эвольвента R10 has the word r10
        // but not OR, and Разгон has or and near in its description but r and 10 as separate
        // words. No graph has all of them, while a store that read OR as an operator could find
        // one.
        QTest::newRow("search syntax is plain text")
            << QStringLiteral("\"r10\" OR (NEAR* ^ %_ \\") << 0 << QStringList{};
        // Signs alone hold no word to look for, so the search behaves as if nothing had been typed
        // and finds all four graphs.
        QTest::newRow("a wildcard character alone") << QStringLiteral("% _") << 0 << all;
    }
    void librarySearch() {
        QFETCH(QString, search);
        QFETCH(int, kind);
        QFETCH(QStringList, found);
        const auto save = [&](const QString& name, const QString& description, int k) {
            MasterRow r = header(name, k);
            r.Opisanie = description;
            m_store->saveGraph(r, ramp(3, k));
        };
        save(QStringLiteral("Эвольвента R10"), QStringLiteral("профиль зуба"), 3);
        save(QStringLiteral("Ёлка"), QString(), 1);
        save(QStringLiteral("Зубчатое колесо"), QStringLiteral("Шестерня, модуль 2"), 2);
        save(QStringLiteral("Разгон"), QStringLiteral("r 10 OR near"), 3);
        LibraryQuery q;
        q.search = search;
        q.kind = kind;
        q.sort = LibrarySort::Name;
        QStringList names;
        for (const LibraryEntry& e : m_store->libraryPage(q, 0, 100))
            names << e.name;
        // Both lists are sorted because this case is about what is found; the order itself is
        // checked by another case.
        found.sort();
        names.sort();
        QCOMPARE(names, found);
        QCOMPARE(m_store->libraryCount(q), qint64(found.size()));
        // A new list's start: the same count, and the first rows of the same order.
        const LibraryStart start = m_store->libraryStart(q, 1);
        QCOMPARE(start.count, qint64(found.size()));
        QCOMPARE(start.firstRows.size(), found.isEmpty() ? 0 : 1);
        if (!found.isEmpty()) QCOMPARE(start.firstRows.first().ID, m_store->libraryPage(q, 0, 1).first().ID);
    }

    void libraryPagesFollowTheOrder_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("name") << int(LibrarySort::Name) << false
                              << QStringList{"Альфа", "альфа", "Бета", "Гамма", "ёж"};
        QTest::newRow("points, most first")
            << int(LibrarySort::Points) << true << QStringList{"Гамма", "ёж", "Бета", "альфа", "Альфа"};
        // Sorted by time and not by the stored text. As text, 01.01.2025 would come first and
        // 31.12.2023 last; here it is the other way round.
        QTest::newRow("date") << int(LibrarySort::Date) << false
                              << QStringList{"Бета", "Альфа", "альфа", "ёж", "Гамма"};
    }
    void libraryPagesFollowTheOrder() {
        QFETCH(int, sort);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        // Equal keys (the two Альфа by name, by points) keep the order they were saved in.
        const struct {
            const char* name;
            const char* date;
            int points;
        } graphs[] = {{"Альфа", "02.01.2024 10:00:00", 1},
                      {"альфа", "02.01.2024 10:00:00", 1},
                      {"Гамма", "01.01.2025 09:00:00", 9},
                      {"Бета", "31.12.2023 23:59:59", 4},
                      {"ёж", "03.01.2024 08:00:00", 6}};
        for (const auto& g : graphs) {
            MasterRow r = header(QString::fromUtf8(g.name), 1);
            r.Dat = QString::fromUtf8(g.date);
            m_store->saveGraph(r, ramp(g.points));
        }
        LibraryQuery q;
        q.sort = LibrarySort(sort);
        q.descending = descending;
        QStringList names;
        // Offsets 0, 2 and 4 cover the five graphs, and the last page holds one row, so a page
        // that runs past the end is tried as well.
        for (qint64 offset = 0; offset < 6; offset += 2)
            for (const LibraryEntry& e : m_store->libraryPage(q, offset, 2))
                names << e.name;
        QCOMPARE(names, order);
        const LibraryEntry first = m_store->libraryPage(q, 0, 1).value(0);
        QCOMPARE(first.kind, 1);
        QCOMPARE(first.firstLine, QStringLiteral("строка 1"));
    }

    void duplicateAndRemove() {
        std::vector<StoredPoint> points = ramp(50, 2);
        points[10].Koordin_Y = kBreakY;
        const qint64 id = m_store->saveGraph(header(QStringLiteral("Кулачок"), 2), points);
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end. The same byte shows that the store keeps pictures as bytes and not as text.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\xff", 10);
        m_store->storeThumbnail(id, png);
        const qint64 copy = m_store->duplicate(id);
        MasterRow a, b;
        QVERIFY(m_store->master(id, &a) && m_store->master(copy, &b));
        QCOMPARE(b.Name_Grafika, QStringLiteral("Кулачок (копия)"));
        QCOMPARE(b.Opisanie, a.Opisanie);
        // The copy is a graph in its own right. With the same identifier, a transfer between
        // libraries would take the two for one.
        QVERIFY(b.Uid != a.Uid);
        QVERIFY(samePoints(m_store->loadPoints(2, copy), points));
        QCOMPARE(m_store->thumbnail(copy), png);
        LibraryQuery q;
        q.search = QStringLiteral("копия");
        // The word is only in the name given to the copy, so the copy has search words of its own
        // and not those of its source.
        QCOMPARE(m_store->libraryCount(q), qint64(1));

        // A graph another connection deleted meanwhile is counted out, the rest go.
        const qint64 gone = m_store->saveGraph(header(QStringLiteral("чужой"), 1), ramp(2));
        connectStore(QStringLiteral("StoreB"))->deleteGraph(gone);
        // The result counts the graphs this call really removed: two of the three numbers, as the
        // middle one is gone already. A missing graph does not stop the others from going.
        QCOMPARE(m_store->removeGraphs({id, gone, copy}), 2);
        QCOMPARE(m_store->libraryCount({}), qint64(0));
        QVERIFY(m_store->thumbnail(copy).isEmpty());
        QVERIFY(m_store->loadPoints(2, copy).empty());
        // Here a missing source is an error and not a quiet false, because the caller expects the
        // number of a new graph.
        const QString error = errorOf([&] { m_store->duplicate(id); });
        QVERIFY2(error.contains(QStringLiteral("этого графика уже нет")), qPrintable(error));
    }

    void thumbnailsAreReplacedAndSurviveAnotherConnection() {
        const qint64 id = m_store->saveGraph(header(QStringLiteral("эскиз"), 1), ramp(2));
        QVERIFY(m_store->thumbnail(id).isEmpty());
        // The first picture is much longer than the second, so an overwrite that kept the old tail
        // would be seen in the comparison.
        m_store->storeThumbnail(id, QByteArray(3000, '\x01'));
        const QByteArray second = QByteArray::fromHex("00ff5c78272c7b7d22");
        m_store->storeThumbnail(id, second);
        // The opener is a function that makes another store on the same library from a connection
        // name alone. The picture is read through it to show that it is in the library and not
        // merely held by the first store.
        auto other = m_store->opener()(QStringLiteral("StoreC"));
        QCOMPARE(other->thumbnail(id), second);
    }
};

// Adds no cases of its own: the test runner finds the inherited slots through the meta-object and
// runs them on a database file in a temporary directory.
class FileStore : public StoreCases {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

protected:
    // Replacing the directory object deletes the directory of the case before, so each case starts
    // with a new file. The store that makes the file is local and is closed again when the
    // function ends, before a case connects.
    void makeLibrary() override {
        m_dir = std::make_unique<QTemporaryDir>();
        GraphDatabase made(QStringLiteral("StoreMake"));
        made.open(m_dir->filePath(GraphDatabase::fileName()), true);
    }
    std::unique_ptr<GraphStore> connectStore(const QString& name) override {
        auto db = std::make_unique<GraphDatabase>(name);
        // Opens without the flag that makeLibrary passes to create the file. The file has to exist
        // by now, and a second connection within a case finds the same one.
        db->open(m_dir->filePath(GraphDatabase::fileName()));
        return db;
    }
};

// The same inherited cases on a server. What makeLibrary gets is only an address; the cases'
// connections share it, and the tables are made by the store when it opens.
class ServerStore : public StoreCases {
    Q_OBJECT
    QString m_uri;

protected:
    void makeLibrary() override {
        m_uri = testserver::freshLibrary();
        // An empty address means that there is no server to talk to. The check fails the case
        // instead of skipping it, so a run without a server cannot pass for a good one.
        QVERIFY2(!m_uri.isEmpty(), "no test server: run through ctest, which starts one");
    }
    std::unique_ptr<GraphStore> connectStore(const QString& name) override {
        auto store = std::make_unique<PostgresStore>(name);
        store->open(m_uri);
        return store;
    }
};

// What only the server does: schema versions, connecting, news of others' changes, faults.
class ServerOnly : public QObject {
    Q_OBJECT
    QString m_uri;

private slots:
    void init() {
        m_uri = testserver::freshLibrary();
        QVERIFY2(!m_uri.isEmpty(), "no test server: run through ctest, which starts one");
    }

    void schemaIsMadeOnceAndAStatusNamesTheServer() {
        {
            // The second store opens a library whose tables the first has just made, and has to
            // accept them as they are.
            PostgresStore a(QStringLiteral("A")), b(QStringLiteral("B"));
            a.open(m_uri);
            b.open(m_uri);
            QCOMPARE(a.schemaVersion(), PostgresStore::kSchemaVersion);
            QCOMPARE(b.schemaVersion(), PostgresStore::kSchemaVersion);
            QVERIFY2(a.where().startsWith(QStringLiteral("Сервер: /tmp/grafiki-pg.")), qPrintable(a.where()));
            QVERIFY(a.where().endsWith(m_uri.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0)));
        }
        // Expects one row in the version table although two stores were opened. psql puts a bar
        // between columns, hence the form 1|version.
        QCOMPARE(
            testserver::psql(m_uri, QStringLiteral("SELECT count(*), max(Versiya) FROM Grafiki_Versiya")),
            QStringLiteral("1|%1").arg(PostgresStore::kSchemaVersion));
    }

    void aNewerServerIsRefusedAndLeftAlone() {
        { PostgresStore(QStringLiteral("A")).open(m_uri); }
        testserver::psql(m_uri, QStringLiteral("UPDATE Grafiki_Versiya SET Versiya = 99"));
        // The list of tables before the refused open. It is compared with the list afterwards, to
        // see that the store neither added nor removed a table in a library it does not
        // understand.
        const QString tables =
            testserver::psql(m_uri, QStringLiteral("SELECT string_agg(tablename, ',' ORDER BY tablename) "
                                                   "FROM pg_tables WHERE schemaname = 'public'"));
        PostgresStore store;
        const QString error = errorOf([&] { store.open(m_uri); });
        QVERIFY2(error.contains(QStringLiteral("более новой версией программы (версия базы 99")),
                 qPrintable(error));
        QVERIFY(!store.isOpen());
        QCOMPARE(testserver::psql(m_uri, QStringLiteral("SELECT Versiya FROM Grafiki_Versiya")),
                 QStringLiteral("99"));
        QCOMPARE(
            testserver::psql(m_uri, QStringLiteral("SELECT string_agg(tablename, ',' ORDER BY tablename) "
                                                   "FROM pg_tables WHERE schemaname = 'public'")),
            tables);
    }

    // A library from a server version without search words finds its graphs after the upgrade.
    void anOlderLibraryGetsItsSearchWords() {
        {
            PostgresStore store(QStringLiteral("A"));
            store.open(m_uri);
            MasterRow r = header(QStringLiteral("Эвольвента R10"), 3);
            // The marks around the words are there for the upgrade, which has to build the search
            // words from stored text. Below, both зуба and модул must be found in spite of the
            // quotes and braces.
            r.Opisanie = QStringLiteral("профиль \"зуба\", {модуль}");
            store.saveGraph(r, ramp(3));
            store.saveGraph(header(QStringLiteral("Ёлка"), 1), ramp(3));
        }
        // Turns the library back into an older one by taking out both columns and lowering the
        // version. The first store is closed by then, so the second meets the old state when it
        // opens and has to bring it up to date.
        testserver::psql(m_uri, QStringLiteral("ALTER TABLE Tab_Biblioteka DROP COLUMN Poisk, DROP COLUMN "
                                               "Izmenen; UPDATE Grafiki_Versiya SET Versiya = 2"));
        PostgresStore store(QStringLiteral("B"));
        store.open(m_uri);
        QCOMPARE(store.schemaVersion(), PostgresStore::kSchemaVersion);
        // Each search tries another side of the rebuilt words: the start of a word from the
        // description, capitals and е for ё, and two words in another order than in the graph, one
        // from the description and one from the name.
        for (const auto& [search, name] : {std::pair{"модул", "Эвольвента R10"}, std::pair{"ЕЛК", "Ёлка"},
                                           std::pair{"зуба эвол", "Эвольвента R10"}}) {
            LibraryQuery q;
            q.search = QString::fromUtf8(search);
            const QList<LibraryEntry> found = store.libraryPage(q, 0, 10);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.front().name, QString::fromUtf8(name));
        }
    }

    // A library from a server version that kept no change times takes its saved date.
    void anOlderLibraryTakesChangedFromTheDate() {
        {
            PostgresStore store(QStringLiteral("A"));
            store.open(m_uri);
            for (const auto& [name, date] :
                 {std::pair{"поздний", "05.03.2025 08:07:06"}, std::pair{"ранний", "31.12.2023 23:59:59"},
                  std::pair{"без даты", "когда-то"}}) {
                // The third date is no date at all. The upgrade has to get past it and leave that
                // graph without a change time.
                MasterRow r = header(QString::fromUtf8(name), 1);
                r.Dat = QString::fromUtf8(date);
                store.saveGraph(r, ramp(2));
            }
        }
        bool ok = false;
        testserver::psql(m_uri,
                         QStringLiteral("DROP INDEX Tab_Biblioteka_Izmenen; ALTER TABLE Tab_Biblioteka DROP "
                                        "COLUMN Izmenen; UPDATE Grafiki_Versiya SET Versiya = 3"),
                         &ok);
        // If these statements failed, the library would still be current, and the rest would say
        // nothing about the upgrade.
        QVERIFY(ok);
        PostgresStore store(QStringLiteral("B"));
        store.open(m_uri);
        QCOMPARE(store.schemaVersion(), PostgresStore::kSchemaVersion);
        LibraryQuery q;
        q.sort = LibrarySort::Changed;
        QStringList rows;
        for (const LibraryEntry& e : store.libraryPage(q, 0, 10))
            rows << e.name + QLatin1Char('=') + e.changed;
        // A date such as 31.12.2023 23:59:59 becomes 2023-12-31T23:59:59, which sorts correctly as
        // text. The graph without a readable date gets an empty value and so comes first.
        QCOMPARE(rows, (QStringList{QStringLiteral("без даты="), QStringLiteral("ранний=2023-12-31T23:59:59"),
                                    QStringLiteral("поздний=2025-03-05T08:07:06")}));
        // The index was dropped above, so finding it shows that the upgrade made it again. The
        // name is in lower case because PostgreSQL folds unquoted names.
        QCOMPARE(testserver::psql(m_uri, QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                                        "'tab_biblioteka_izmenen'")),
                 QStringLiteral("CREATE INDEX tab_biblioteka_izmenen ON public.tab_biblioteka USING btree "
                                "(izmenen, id)"));
    }

    // File to server and back: every graph whole with its identifier and picture, each once.
    void aLibraryMovesBothWaysOnce() {
        QTemporaryDir dir;
        GraphDatabase file(QStringLiteral("Откуда"));
        file.open(dir.filePath(QStringLiteral("from.mdb")), true);
        std::vector<StoredPoint> broken = ramp(1000);
        broken[500].Koordin_Y = kBreakY;
        const qint64 withPicture = file.saveGraph(header(QStringLiteral("с разрывом"), 1), broken);
        file.storeThumbnail(withPicture, QByteArray("png bytes"));
        file.saveGraph(header(QStringLiteral("второй"), 2), ramp(3, 2));
        file.saveGraph(header(QStringLiteral("формула"), 3), ramp(7, 3));

        PostgresStore server(QStringLiteral("Куда"));
        server.open(m_uri);
        // Cancelled after the first graph: the server holds that one, whole.
        TransferResult r = copyLibrary(file, server, [](int done, int) { return done < 1; });
        QVERIFY(r.cancelled);
        QCOMPARE(r.copied, 1);
        QCOMPARE(server.libraryCount({}), qint64(1));
        QList<int> seen;
        r = copyLibrary(file, server, [&](int done, int total) {
            seen << done;
            // A wrong total would stop the copy and so leave the list of calls short.
            return total == 3;
        });
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(r.copied, 2);
        // The graph from the cancelled run is known by its identifier and left out, which makes it
        // possible to continue a copy by starting it again.
        QCOMPARE(r.skipped, 1);
        r = copyLibrary(file, server);
        QCOMPARE(r.copied, 0);
        QCOMPARE(r.skipped, 3);

        GraphDatabase back(QStringLiteral("Обратно"));
        back.open(dir.filePath(QStringLiteral("back.mdb")), true);
        QCOMPARE(copyLibrary(server, back).copied, 3);
        for (int kind = 1; kind <= GraphStore::kKinds; ++kind) {
            const QList<NameEntry> a = file.names(kind), b = back.names(kind);
            // The lists are compared in order, and the loop below relies on it: entry i of one
            // library is the same graph as entry i of the other, though their numbers may differ.
            QCOMPARE(namesOf(b), namesOf(a));
            for (int i = 0; i < a.size(); ++i) {
                MasterRow ra, rb;
                QVERIFY(file.master(a[i].ID, &ra) && back.master(b[i].ID, &rb));
                QCOMPARE(rb.Uid, ra.Uid);
                QCOMPARE(rb.Opisanie, ra.Opisanie);
                QVERIFY(samePoints(back.loadPoints(kind, rb.ID), file.loadPoints(kind, ra.ID)));
            }
        }
        // The first graph of kind 1 is the one with the picture, so the picture has gone to the
        // server and back with its graph.
        QCOMPARE(back.thumbnail(back.names(1).front().ID), QByteArray("png bytes"));
    }

    void refusedConnections_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        const QString tcp = testserver::file(QStringLiteral("uri-tcp"));
        QTest::newRow("wrong password") << tcp << QStringLiteral("не-тот-пароль-42")
                                        << QStringLiteral("неверное имя пользователя или пароль");
        // Puts a password into the address itself. It takes another way to the server than the
        // separate argument, and has to stay out of the error text just the same.
        QTest::newRow("wrong password in the URI")
            << QString(tcp).replace(QStringLiteral("grafiki@"), QStringLiteral("grafiki:tajna-99@"))
            << QString() << QStringLiteral("неверное имя пользователя или пароль");
        // Port 1 on the own machine, where no server is expected to listen, so the attempt ends
        // quickly without a network.
        QTest::newRow("no server there")
            << QStringLiteral("postgresql://grafiki@127.0.0.1:1/grafiki?sslmode=disable")
            << QStringLiteral("x") << QStringLiteral("сервер не отвечает");
        // The client switches encryption off while this server address insists on it. The message
        // has to name that cause and not blame the password.
        QTest::newRow("TLS required by the server")
            << testserver::withOption(testserver::file(QStringLiteral("uri-tls")),
                                      QStringLiteral("sslmode=disable"))
            << QString() << QStringLiteral("только по защищённому соединению");
        QTest::newRow("no such database")
            << testserver::onDatabase(testserver::file(QStringLiteral("uri")), QStringLiteral("nety"))
            << QString() << QStringLiteral("нет такой базы данных");
        QTest::newRow("not a connection text") << QStringLiteral("postgresql://[") << QString()
                                               << QStringLiteral("строка соединения не разобрана");
    }
    void refusedConnections() {
        QFETCH(QString, connection);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        PostgresStore store;
        const QString error = errorOf([&] { store.open(connection, password); });
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось соединиться с сервером")), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A failed open leaves the store closed and not half connected.
        QVERIFY(!store.isOpen());
        // A password never shows, whichever way it came.
        QVERIFY(!error.contains(QStringLiteral("не-тот-пароль")));
        QVERIFY(!error.contains(QStringLiteral("tajna")));
    }

    void tlsConnectsWhenAsked() {
        PostgresStore store;
        store.open(testserver::withOption(testserver::file(QStringLiteral("uri-tls")),
                                          QStringLiteral("sslmode=require")));
        const qint64 id = store.saveGraph(header(QStringLiteral("защищённый"), 1), ramp(1000));
        QVERIFY(samePoints(store.loadPoints(1, id), ramp(1000)));
        // This library is not the fresh one made by init, so the case takes its graph out again.
        QVERIFY(store.deleteGraph(id));
    }

    void othersChangesAreAnnounced() {
        PostgresStore mine(QStringLiteral("Mine")), theirs(QStringLiteral("Theirs"));
        mine.open(m_uri);
        theirs.open(m_uri);
        int heard = 0;
        // The listener is called while events are processed, so the case has to wait with qWait or
        // QTRY_VERIFY for the news to arrive. A plain sleep would not let it through.
        mine.setChangeListener([&] { ++heard; });
        // One's own saves are not news.
        const qint64 own = mine.saveGraph(header(QStringLiteral("мой"), 1), ramp(3));
        // That nothing comes can only be shown by waiting a while. Without the pause the count
        // would be 0 in any case, as no event had been processed yet.
        QTest::qWait(200);
        QCOMPARE(heard, 0);
        theirs.saveGraph(header(QStringLiteral("их"), 2), ramp(3));
        QTRY_VERIFY(heard > 0);
        // Set back before each further change, so that news of an earlier one cannot satisfy the
        // next wait.
        heard = 0;
        theirs.rename(own, QStringLiteral("переименовали"));
        QTRY_VERIFY(heard > 0);
        heard = 0;
        theirs.replaceGraph(own, header(QStringLiteral("заменили"), 1), ramp(5));
        QTRY_VERIFY(heard > 0);
        heard = 0;
        theirs.deleteGraph(own);
        QTRY_VERIFY(heard > 0);
        // The first store sees the delete when it reads, so the announcement came for a change
        // that is already visible.
        QCOMPARE(namesOf(mine.names(1)), QStringList());
    }

    // The server stops at once while a save is under way: the save reports it, nothing half
    // written is left, and once the server is back the same store works again.
    void serverStoppedInTheMiddleOfASave() {
        PostgresStore store;
        store.open(m_uri);
        const qint64 kept = store.saveGraph(header(QStringLiteral("был"), 1), ramp(10));
        // Another client holds the point table, so the save waits there after its master row.
        QProcess holder;
        // A process of its own takes the lock, and holds it by sleeping inside the open
        // transaction for up to 60 seconds, long enough for the save to start and the server to be
        // stopped.
        holder.start(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), m_uri,
                      QStringLiteral("-c"),
                      QStringLiteral("BEGIN; LOCK TABLE Tab_DB_Grafiki_1 IN ACCESS EXCLUSIVE MODE; "
                                     "SELECT pg_sleep(60);")});
        // Starting the process says nothing about when the lock is held. If the save came first it
        // would finish undisturbed, so the case asks the server until the lock is granted.
        QTRY_COMPARE_WITH_TIMEOUT(
            testserver::psql(m_uri, QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_class c ON "
                                                   "c.oid = l.relation WHERE c.relname = "
                                                   "'tab_db_grafiki_1' AND l.mode = "
                                                   "'AccessExclusiveLock' AND l.granted")),
            QStringLiteral("1"), 20000);
        QString error;
        // The save blocks on the lock, so it runs in a thread of its own with its own store, while
        // this thread stops the server. The error text is read here only after wait, when the
        // thread no longer writes it.
        QThread* saver = QThread::create([&] {
            PostgresStore own(QStringLiteral("Saver"));
            error = errorOf([&] {
                own.open(m_uri);
                own.saveGraph(header(QStringLiteral("половина"), 1), ramp(50000));
            });
        });
        saver->start();
        // One session of the program waiting for a lock means the save has arrived at the point
        // table. The store opened first is idle at this time and so is not counted.
        QTRY_COMPARE_WITH_TIMEOUT(
            testserver::psql(m_uri, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                   "application_name = 'Grafiki' AND wait_event_type = "
                                                   "'Lock'")),
            QStringLiteral("1"), 20000);
        QVERIFY(testserver::command(QStringLiteral("kill")));
        QVERIFY(saver->wait(60000));
        delete saver;
        // The lock holder loses its server as well and ends by itself; it needs no signal from
        // here.
        holder.waitForFinished(20000);
        QVERIFY2(error.startsWith(QStringLiteral("График не сохранён")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("соединение с сервером потеряно")), qPrintable(error));

        // While the server is down the store says so and keeps nothing half done.
        const QString down = errorOf([&] { store.names(1); });
        QVERIFY2(down.contains(QStringLiteral("сервер не отвечает")), qPrintable(down));
        QVERIFY(testserver::command(QStringLiteral("restart")));
        // No open is called after the restart: the store connects again by itself as part of the
        // command.
        QCOMPARE(namesOf(store.names(1)), QStringList{QStringLiteral("был")});
        QVERIFY(samePoints(store.loadPoints(1, kept), ramp(10)));
        // Counts points whose graph does not exist. Looked at from outside the store, this is
        // where an interrupted save would show.
        QCOMPARE(
            testserver::psql(m_uri, QStringLiteral("SELECT count(*) FROM Tab_DB_Grafiki_1 p WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM Tab_Glav_Grafiki m WHERE m.ID = p.IDD)")),
            QStringLiteral("0"));
        QVERIFY(store.saveGraph(header(QStringLiteral("после"), 1), ramp(3)) > 0);
    }

    // Both the stop and the restart happen while the store is idle. A command that finds its
    // connection dead has to make a new one and carry on, for reading as well as for writing,
    // without an error reaching the caller.
    void aRestartBetweenCommandsIsNotNoticed() {
        PostgresStore store;
        store.open(m_uri);
        const qint64 id = store.saveGraph(header(QStringLiteral("до"), 2), ramp(7));
        QVERIFY(testserver::command(QStringLiteral("kill")));
        QVERIFY(testserver::command(QStringLiteral("restart")));
        QCOMPARE(namesOf(store.names(2)), QStringList{QStringLiteral("до")});
        store.rename(id, QStringLiteral("после"));
        MasterRow row;
        QVERIFY(store.master(id, &row));
        QCOMPARE(row.Name_Grafika, QStringLiteral("после"));
    }
};

namespace {
// One client of the concurrency run: 500 random saves, loads, renames and deletes on the shared
// library, each edit with the version it read. What it did is written as lines: S uid (saved),
// D uid (deleted), E uid (an edit that went through), C (refused as changed by another user),
// B text (a graph read that is not whole), then DONE; after a line on its input, L names.
constexpr int kClientSteps = 500;

// Each point carries n in its Y and its colour, so a graph is checked from n alone. For n = 2 the
// points are (0, 2000, 2) and (1, 2001, 2). A missing point or one from another graph does not
// fit.
std::vector<StoredPoint> clientPoints(int n) {
    std::vector<StoredPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({double(i), double(n) * 1000 + i, n});
    return out;
}

// The same steps serve a thread and a separate process; only the two functions differ, one passing
// on a line of the report and the other blocking until the other clients are finished. An error
// that is neither a conflict nor a missing graph leaves the function and counts as a failed
// client.
void runClient(const QString& uri, int client, const std::function<void(const QString&)>& say,
               const std::function<void()>& waitForOthers) {
    PostgresStore store(QStringLiteral("Client%1").arg(client));
    store.open(uri);
    // A fixed seed for each client gives it its own sequence of random numbers, the same in every
    // run. Which graphs they hit still depends on how the clients overlap.
    QRandomGenerator rng(quint32(1000 + client));
    for (int step = 0; step < kClientSteps; ++step) {
        // One number from 0 to 99 picks the action: below 35 a save, to 59 a load, to 74 a rename,
        // to 84 a description, and from 85 on a delete. With an empty library a save is the only
        // thing possible, so it is made whatever the number.
        const int r = int(rng.bounded(100));
        const QList<NameEntry> names = store.names(1);
        if (r < 35 || names.isEmpty()) {
            const int n = 1 + int(rng.bounded(300));
            MasterRow row;
            row.Name_Grafika = QStringLiteral("к%1-%2").arg(client).arg(step);
            // The number of points goes into a caption, as no edit in this run changes it. A
            // reader can then work out the whole expected graph from the row alone.
            row.Название_X = QString::number(n);
            row.НомерГрафика = 1;
            row.Uid = newGraphUid();
            store.saveGraph(row, clientPoints(n));
            say(QStringLiteral("S ") + row.Uid);
            continue;
        }
        // The list may be outdated already, since another client can change or delete the graph at
        // any time between here and the edit. That is intended: it makes the clients collide.
        const NameEntry e = names.at(int(rng.bounded(qsizetype(names.size()))));
        MasterRow m;
        if (!store.master(e.ID, &m)) continue; // deleted meanwhile
        try {
            if (r < 60) {
                const std::vector<StoredPoint> points = store.loadPoints(1, m.ID);
                // Deleted between the two reads leaves no points; anything else must be whole.
                if (!points.empty() && points != clientPoints(m.Название_X.toInt()))
                    say(QStringLiteral("B ") + m.Uid);
            } else if (r < 85) {
                if (r < 75)
                    store.rename(
                        m.ID, QStringLiteral("%1 к%2-%3").arg(m.Name_Grafika.left(20)).arg(client).arg(step),
                        m.Versiya);
                else
                    store.setDescription(m.ID, QStringLiteral("описал %1").arg(client), m.Versiya);
                // Reported only after the call has returned. The count of these lines is later
                // compared with the stored version, so a refused edit must not leave one.
                say(QStringLiteral("E ") + m.Uid);
            } else if (store.deleteGraph(m.ID, m.Versiya)) {
                say(QStringLiteral("D ") + m.Uid);
            }
        } catch (const GraphConflictError&) {
            say(QStringLiteral("C"));
        } catch (const GrafikiError& error) {
            // A graph deleted by another client between reading and editing it.
            if (!error.message().contains(libraryRules::goneText())) throw;
        }
    }
    // The list is taken only after every client has finished its steps, or the lists would differ
    // merely because someone was still writing.
    say(QStringLiteral("DONE"));
    waitForOthers();
    QStringList list;
    for (const NameEntry& e : store.names(1))
        list << QString::number(e.ID) + QLatin1Char(':') + e.name;
    say(QStringLiteral("L ") + list.join(QLatin1Char('|')));
}
} // namespace

// Compares by value, unlike samePoints, so a value that is not a number would not equal itself.
// The points of the clients have none.
bool operator==(const StoredPoint& a, const StoredPoint& b) {
    return a.Koordin_X == b.Koordin_X && a.Koordin_Y == b.Koordin_Y && a.Cvet == b.Cvet;
}

// Eight clients on one library at once, two of them separate processes.
class Concurrency : public QObject {
    Q_OBJECT

private slots:
    void eightClientsLeaveAWholeLibrary() {
        const QString uri = testserver::freshLibrary();
        QVERIFY2(!uri.isEmpty(), "no test server: run through ctest, which starts one");
        { PostgresStore(QStringLiteral("Schema")).open(uri); }
        constexpr int kThreads = 6, kProcesses = 2;
        QMutex mutex;
        QStringList lines;
        // One promise releases all threads together: each waits on its own use of the shared
        // future until the value is set below.
        std::promise<void> listNow;
        std::shared_future<void> listing = listNow.get_future().share();
        std::atomic<int> threadsDone = 0, failures = 0;
        // QThreads: the driver watches its socket for news of others' changes with Qt's notifier.
        std::vector<std::unique_ptr<QThread>> threads;
        for (int c = 0; c < kThreads; ++c)
            threads.emplace_back(QThread::create([&, c] {
                try {
                    runClient(
                        uri, c,
                        [&](const QString& line) {
                            if (line == QLatin1String("DONE")) ++threadsDone;
                            // Six threads add to the same list. The main thread reads it without
                            // the lock, but only after it has waited for the threads to end.
                            const QMutexLocker lock(&mutex);
                            lines << line;
                        },
                        [&] { listing.wait(); });
                } catch (const std::exception& e) {
                    ++failures;
                    // A client that failed is counted as done too, or the wait below would go on
                    // to its time limit and hide the real cause. The failures are checked
                    // separately afterwards.
                    ++threadsDone;
                    qWarning("client %d: %s", c, e.what());
                }
            }));
        for (auto& t : threads)
            t->start();
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int c = kThreads; c < kThreads + kProcesses; ++c) {
            auto p = std::make_unique<QProcess>();
            // Starts this same program again. With the two arguments after the switch it takes the
            // client branch in main and runs no test cases.
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--client"), QString::number(c), uri});
            processes.push_back(std::move(p));
        }
        const auto processesDone = [&] {
            for (auto& p : processes) {
                p->waitForReadyRead(50);
                // Peeking leaves the output in place, so it can be read as a whole at the end. The
                // limit of one mebibyte is ample, as a client writes at most one short line for
                // each of its 500 steps before DONE. A process that has ended counts as done; its
                // exit code is looked at later.
                if (!p->peek(1 << 20).contains("DONE\n") && p->state() == QProcess::Running) return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(threadsDone == kThreads && processesDone(), 400000);
        // By now all eight clients have made their last change. Only then may they list the names,
        // or the comparison of the lists would mean nothing.
        listNow.set_value();
        for (auto& t : threads)
            QVERIFY(t->wait(120000));
        for (auto& p : processes) {
            // The line is what the waiting process reads as its sign to go on. It then lists the
            // names and ends.
            p->write("\n");
            p->closeWriteChannel();
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            lines
                << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QCOMPARE(failures.load(), 0);

        QSet<QString> saved, deleted;
        QHash<QString, int> edits;
        QStringList lists, broken;
        int conflicts = 0;
        for (const QString& line : lines) {
            // Takes everything after the first blank, so a list of names that contain blanks stays
            // whole, while for S, D and E lines it is the identifier.
            const QString what = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("S "))) saved << what;
            if (line.startsWith(QLatin1String("D "))) {
                // Two clients may try to delete the same graph, but only one of them may be told
                // that it did.
                QVERIFY2(!deleted.contains(what), "a graph deleted twice");
                deleted << what;
            }
            if (line.startsWith(QLatin1String("E "))) ++edits[what];
            if (line == QLatin1String("C")) ++conflicts;
            if (line.startsWith(QLatin1String("B "))) broken << what;
            if (line.startsWith(QLatin1String("L "))) lists << what;
        }
        QCOMPARE(broken, QStringList());
        // Without a single conflict the clients never got in each other's way, and the checks that
        // follow would prove little.
        QVERIFY2(conflicts > 0, "the run should have made clients collide");
        // Every client's list is the same, and it is what is saved and not deleted.
        QCOMPARE(lists.size(), kThreads + kProcesses);
        for (const QString& list : lists)
            QCOMPARE(list, lists.front());
        PostgresStore check(QStringLiteral("Check"));
        check.open(uri);
        QCOMPARE(qsizetype(check.names(1).size()), qsizetype(saved.size() - deleted.size()));
        for (const QString& uid : saved) {
            const qint64 id = check.findByUid(uid);
            // A saved graph is found exactly when no client reported deleting it: a lost save and
            // a delete without effect both fail here.
            QCOMPARE(id != 0, !deleted.contains(uid));
            if (!id) continue;
            MasterRow m;
            QVERIFY(check.master(id, &m));
            // Each edit reported done raised the version once: none is overwritten.
            QCOMPARE(m.Versiya, qint64(1 + edits.value(uid)));
            QVERIFY(check.loadPoints(1, id) == clientPoints(m.Название_X.toInt()));
        }
        // Points without a graph, plus the difference between the number of graphs and the number
        // of library rows. In a whole library both parts are 0.
        QCOMPARE(testserver::psql(
                     uri, QStringLiteral("SELECT (SELECT count(*) FROM Tab_DB_Grafiki_1 p WHERE NOT EXISTS "
                                         "(SELECT 1 FROM Tab_Glav_Grafiki m WHERE m.ID = p.IDD)) + "
                                         "(SELECT count(*) FROM Tab_Glav_Grafiki) - "
                                         "(SELECT count(*) FROM Tab_Biblioteka)")),
                 QStringLiteral("0"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Has to come before the suites: a client process that fell through would run all the cases
    // itself. The arguments are the switch, the number of the client and the address.
    if (argc == 4 && qstrcmp(argv[1], "--client") == 0) {
        QTextStream out(stdout);
        try {
            runClient(
                QString::fromUtf8(argv[3]), QByteArray(argv[2]).toInt(),
                [&](const QString& line) { out << line << '\n'
                                               << Qt::flush; },
                [] { QTextStream(stdin).readLine(); });
        } catch (const std::exception& e) {
            fprintf(stderr, "client: %s\n", e.what());
            // The parent expects exit code 0, so an error in this process fails the case there,
            // and the text on the error output tells why.
            return 1;
        }
        return 0;
    }
    // Each run returns its number of failures, and the next suite starts whatever that was. The
    // sum becomes the exit code, so it is 0 only if no suite had a failure.
    int failed = 0;
    FileStore file;
    failed += QTest::qExec(&file, argc, argv);
    ServerStore server;
    failed += QTest::qExec(&server, argc, argv);
    ServerOnly only;
    failed += QTest::qExec(&only, argc, argv);
    Concurrency concurrency;
    failed += QTest::qExec(&concurrency, argc, argv);
    return failed;
}

#include "tst_store.moc"
