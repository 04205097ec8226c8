// SPDX-License-Identifier: GPL-3.0-or-later
// The graph database on real SQLite files in temporary folders.
#include "db/sqlite/GraphDatabase.h"
#include "model/CurveBreak.h"
#include "base/GrafikiError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {
// The tests build the path with the program's own file name, so a message that quotes the file can
// be checked against GraphDatabase::fileName().
QString dbPath(const QTemporaryDir& dir) {
    return dir.filePath(GraphDatabase::fileName());
}

// A file that cannot be opened gives an empty array, which differs from a 32-byte SHA-256 digest.
// A file that vanishes between two calls therefore shows up as a change.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// On failure QVERIFY and QCOMPARE execute a bare return, so this helper has to stay void. The
// return leaves the helper and not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs SQL on the database's own connection, as another part of the program would.
qint64 scalar(const GraphDatabase& db, const QString& sql) {
    // The false argument stops QSqlDatabase::database from opening a closed connection by itself,
    // so a query cannot quietly revive a database that the test expects to be closed.
    QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
    // A failed statement and a result without rows both give -1. COUNT(*) cannot return that, so
    // the caller's comparison fails instead of taking the error for zero rows.
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

// QFAIL records the driver's text and returns without a value, so this helper must be void as
// well.
void exec(const GraphDatabase& db, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
    if (!q.exec(sql)) QFAIL(qPrintable(q.lastError().text()));
}

// The rows of the three point tables are added up without asking which graph owns them, so points
// left behind by a deleted or half-saved graph are counted too. A table that cannot be read adds
// -1 and spoils the sum.
qint64 pointRows(const GraphDatabase& db) {
    qint64 n = 0;
    for (int kind = 1; kind <= 3; ++kind)
        n += scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(GraphDatabase::pointTable(kind)));
    return n;
}

// Both captions and the formula are filled in whatever the kind, so a test can see which of them a
// save keeps. The description has a line break to show that text of several lines survives.
MasterRow header(const QString& name, int kind) {
    MasterRow r;
    r.Name_Grafika = name;
    r.Dat = QStringLiteral("01.02.2024 10:11:12");
    r.Opisanie = QStringLiteral("строка 1\nстрока 2");
    r.Название_X = QStringLiteral("Время, с");
    r.Название_Y = QStringLiteral("Путь, м");
    r.Formula = QStringLiteral("Эвольвента");
    // saveGraph takes no kind of its own: this field tells it which kind the graph is, and with
    // that which table the points belong in.
    r.НомерГрафика = kind;
    return r;
}

// X falls while the index rises, so a load that sorted by X would be noticed. With n = 3 the
// points are (1.5, -3.25), (1.0, -2.25) and (0.5, 0.75), all exact in binary. The colour has its
// top bit set and so is negative as a qint32: -16777216 for i = 0.
std::vector<StoredPoint> somePoints(int n) {
    std::vector<StoredPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({double(n - i) * 0.5, double(i * i) - 3.25, qint32(0xFF000000u | quint32(i))});
    return out;
}

// Order and repeated names are kept, because the tests check both.
QStringList names(const QList<NameEntry>& entries) {
    QStringList out;
    for (const NameEntry& e : entries)
        out << e.name;
    return out;
}

// The message of the error that the call throws, or an empty text when it does not throw.
template <class F> QString errorOf(F&& call) {
    try {
        call();
    } catch (const GrafikiError& e) {
        // Just GrafikiError is turned into text. An exception of another type passes through to
        // the test, so it cannot be mistaken for a reported error.
        return e.message();
    }
    return {};
}
} // namespace

// Each slot makes its own temporary folder, so the tests share no file and can run alone or in any
// order. The folder is declared before the database objects, which are therefore destroyed before
// it is removed. A slot whose name ends in _data supplies the rows for the test of the same name.
class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsCreatedOnlyWhenAsked() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        {
            // The inner scope destroys this object before the second one opens the file. Both use
            // the default connection name, and the second must find what was really written to
            // disk.
            GraphDatabase db;
            // SQLite creates a missing file when it is simply opened, so a refusal has to come
            // before that. Hence the check that no file has appeared as well as the check of the
            // message.
            const QString error = errorOf([&] { db.open(path); });
            QVERIFY(error.contains(QStringLiteral("не найден")));
            QVERIFY(!QFile::exists(path));
            QVERIFY(!db.isOpen());
            // The same object is used again, so a failed open must leave it able to try once more.
            db.open(path, true);
            QVERIFY(db.isOpen());
            QCOMPARE(db.connectionName(), QStringLiteral("ADOConnection1"));
            for (int kind = 1; kind <= 3; ++kind)
                QVERIFY(db.names(kind).isEmpty());
        }
        GraphDatabase again;
        // Without the create flag, this succeeds only if the first object left a complete set of
        // tables in the file.
        again.open(path);
        QVERIFY(again.names(1).isEmpty());
    }

    void unusableFileIsReportedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The bytes follow a fixed formula, so each run tests the same garbage. The first three
        // are 13, 151 and 38, the remainders of 13, 7932 and 15851 divided by 251.
        QByteArray random(4096, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("garbage") << random << QStringLiteral("повреждён или не является базой данных");
        QTest::newRow("text of another program") << QByteArray("Standard Jet DB\r\nnot sqlite at all\r\n")
                                                 << QStringLiteral("повреждён или не является базой данных");
        // The length is given because the text contains zero bytes: without it QByteArray would
        // stop after 15 characters. The 20 bytes start like an SQLite file but end well before its
        // 100-byte header is complete.
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0\x10\0\x01\x01", 20)
                                          << QStringLiteral("повреждён или не является базой данных");
        // SQLite accepts a file of zero length as a database without tables, so this one gets past
        // the opening and is caught by the check of the tables. That is why its reason differs
        // from the other rows.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("нет таблицы Tab_Glav_Grafiki");
    }
    void unusableFileIsReportedAndLeftAlone() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        writeFile(path, bytes);
        const QByteArray before = fileHash(path);
        GraphDatabase db;
        // The create flag is set on purpose: it may make a file that is missing, but must not fill
        // in or replace one that exists, not even an empty one.
        const QString error = errorOf([&] { db.open(path, true); });
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(GraphDatabase::fileName()), qPrintable(error));
        QVERIFY(!db.isOpen());
        // Equal hashes show that the failed open wrote nothing, neither a header nor tables.
        QCOMPARE(fileHash(path), before);
    }

    void missingTableOrColumnIsNamed_data() {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("reason");
        // Each row removes one part of a complete database and expects the message to name that
        // very part.
        QTest::newRow("no formula points") << QStringLiteral("DROP TABLE Tab_DB_Grafiki_Formula")
                                           << QStringLiteral("нет таблицы Tab_DB_Grafiki_Formula");
        QTest::newRow("no kind column")
            << QStringLiteral("ALTER TABLE Tab_Glav_Grafiki DROP COLUMN НомерГрафика")
            << QStringLiteral("нет столбца НомерГрафика");
    }
    void missingTableOrColumnIsNamed() {
        QFETCH(QString, sabotage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        {
            // A complete database is made first and then damaged through its own connection. The
            // scope closes it, so the hash below is taken of the finished file.
            GraphDatabase db;
            db.open(path, true);
            // SQLite refuses to drop a column that an index uses, so this index goes before the
            // sabotage runs. IF EXISTS lets the step pass when there is no such index.
            exec(db, QStringLiteral("DROP INDEX IF EXISTS Tab_Glav_Grafiki_Kind"));
            exec(db, sabotage);
        }
        const QByteArray before = fileHash(path);
        GraphDatabase db;
        // Opening with the create flag must not repair the file: the missing table or column is
        // reported, and the hash stays the same.
        const QString error = errorOf([&] { db.open(path, true); });
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(fileHash(path), before);
    }

    void savedGraphComesBackInStoredOrder_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        // With a count of 1 the single point is the one replaced by extreme values below, so this
        // row tests the limits alone.
        QTest::newRow("kind 1, one point") << 1 << 1;
        QTest::newRow("kind 2, unsorted X") << 2 << 40;
        QTest::newRow("kind 3") << 3 << 7;
    }
    void savedGraphComesBackInStoredOrder() {
        QFETCH(int, kind);
        QFETCH(int, count);
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        // A graph of another kind in between, so rows of several graphs interleave by key.
        db.saveGraph(header(QStringLiteral("другой"), kind == 1 ? 2 : 1), somePoints(3));
        // somePoints gives falling X, so the order that comes back has to be the order of saving,
        // whatever the coordinates are.
        std::vector<StoredPoint> points = somePoints(count);
        // The largest double, the negative value closest to zero and the smallest qint32 would
        // expose a column or a conversion that rounds, overflows or narrows.
        points.front() = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<qint32>::min()};
        // The returned ID is the one key to both halves of the graph: loadPoints finds its points
        // by it and master finds its header.
        const qint64 id = db.saveGraph(header(QStringLiteral("График"), kind), points);

        const std::vector<StoredPoint> loaded = db.loadPoints(kind, id);
        QCOMPARE(loaded.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            QCOMPARE(loaded[i].Koordin_X, points[i].Koordin_X);
            QCOMPARE(loaded[i].Koordin_Y, points[i].Koordin_Y);
            QCOMPARE(loaded[i].Cvet, points[i].Cvet);
        }
        MasterRow row;
        QVERIFY(db.master(id, &row));
        QCOMPARE(row.Name_Grafika, QStringLiteral("График"));
        QCOMPARE(row.Opisanie, QStringLiteral("строка 1\nстрока 2"));
        QCOMPARE(row.Dat, QStringLiteral("01.02.2024 10:11:12"));
        QCOMPARE(row.НомерГрафика, kind);
        // Kind 3 keeps the formula and not the captions; kinds 1 and 2 the other way round.
        QCOMPARE(row.Formula, kind == 3 ? QStringLiteral("Эвольвента") : QString(""));
        QCOMPARE(row.Название_X, kind == 3 ? QString("") : QStringLiteral("Время, с"));
        QCOMPARE(row.Название_Y, kind == 3 ? QString("") : QStringLiteral("Путь, м"));
        // The points of a graph sit in its own kind's table only.
        for (int other = 1; other <= 3; ++other)
            if (other != kind) QVERIFY(db.loadPoints(other, id).empty());
    }

    void emptyTextsAreStoredAsEmpty() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        MasterRow reloaded; // a reloaded graph's points carry no texts
        reloaded.НомерГрафика = 1;
        // The texts of a default MasterRow are null strings, which Qt tells apart from empty ones.
        // isEmpty() is true for both, so the checks below hold for either form.
        const qint64 id = db.saveGraph(reloaded, somePoints(2));
        MasterRow row;
        QVERIFY(db.master(id, &row));
        QVERIFY(row.Name_Grafika.isEmpty() && row.Dat.isEmpty() && row.Opisanie.isEmpty());
        // A graph without a name still gets its entry in the list; otherwise the user could not
        // reach it by its ID.
        QCOMPARE(names(db.names(1)), QStringList{QString()});
    }

    void nameListsKeepEveryGraphOfTheirKind() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        // The three graphs whose IDs are kept have 2, 3 and 4 points, so the two that share the
        // name "Test" can be told apart by size.
        const qint64 a = db.saveGraph(header(QStringLiteral("Test 2"), 1), somePoints(2));
        const qint64 b = db.saveGraph(header(QStringLiteral("Test"), 1), somePoints(3));
        const qint64 c = db.saveGraph(header(QStringLiteral("Test"), 1), somePoints(4));
        // The same name under kind 3 must stay out of the list of kind 1. "ABC" and "abc" check
        // that names differing in case alone are not merged.
        db.saveGraph(header(QStringLiteral("Test"), 3), somePoints(1));
        db.saveGraph(header(QStringLiteral("ABC"), 1), somePoints(1));
        db.saveGraph(header(QStringLiteral("abc"), 1), somePoints(1));

        const QList<NameEntry> kind1 = db.names(1);
        // The list follows the order of saving and not the alphabet: "Test 2" comes before "Test".
        // The parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(names(kind1), (QStringList{"Test 2", "Test", "Test", "ABC", "abc"}));
        QCOMPARE(kind1[0].ID, a);
        QCOMPARE(kind1[1].ID, b);
        QCOMPARE(kind1[2].ID, c);
        QVERIFY(db.names(2).isEmpty());
        QCOMPARE(names(db.names(3)), QStringList{"Test"});
        // Each entry's ID reaches exactly its own points.
        QCOMPARE(db.loadPoints(1, kind1[1].ID).size(), std::size_t(3));
        QCOMPARE(db.loadPoints(1, kind1[2].ID).size(), std::size_t(4));
    }

    void deletingRemovesTheGraphAndItsPoints() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        const qint64 keep = db.saveGraph(header(QStringLiteral("остаётся"), 2), somePoints(5));
        // This graph has the largest ID when it is deleted, the case in which a plain INTEGER
        // PRIMARY KEY would give the number out again: with 1 kept and 2 deleted, the largest plus
        // one is 2. The last check of the test rules that out.
        const qint64 gone = db.saveGraph(header(QStringLiteral("удаляется"), 2), somePoints(6));
        QVERIFY(db.deleteGraph(gone));
        // Deleting a graph that is already gone is no error: the call returns false and changes
        // nothing.
        QVERIFY(!db.deleteGraph(gone));
        QCOMPARE(names(db.names(2)), QStringList{"остаётся"});
        // Of 5 + 6 points 5 must be left over all three tables, so points that outlive their graph
        // would be seen here.
        QCOMPARE(pointRows(db), qint64(5));
        QCOMPARE(db.loadPoints(2, keep).size(), std::size_t(5));
        MasterRow row;
        QVERIFY(!db.master(gone, &row));
        // A new graph never takes the ID of a deleted one.
        QVERIFY(db.saveGraph(header(QStringLiteral("новый"), 2), somePoints(1)) > gone);
    }

    void failedSaveLeavesNothingBehind() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        // The small graph saved first must come through the failure with its header and its ten
        // points.
        db.saveGraph(header(QStringLiteral("был"), 1), somePoints(10));
        const QByteArray before = fileHash(dbPath(dir));
        // Disk full in the middle: the file may grow by a few pages only.
        const qint64 pages = scalar(db, QStringLiteral("PRAGMA page_count"));
        // The limit belongs to this connection, so it must be set through the connection that
        // saves. Twenty thousand points need far more than three extra pages, so the save starts
        // and runs out of room on the way.
        exec(db, QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 3));
        const QString error =
            errorOf([&] { db.saveGraph(header(QStringLiteral("большой"), 1), somePoints(20000)); });
        QVERIFY2(error.contains(QStringLiteral("нет места")), qPrintable(error));
        QCOMPARE(names(db.names(1)), QStringList{"был"});
        // Both the points and the header row of the failed graph have to go, so the whole save
        // must be undone as one unit.
        QCOMPARE(pointRows(db), qint64(10));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(1));
        // The file is the same byte for byte, so the rollback also took back the pages that the
        // save had added.
        QCOMPARE(fileHash(dbPath(dir)), before);
    }

    void readOnlyFileConnectsButRefusesWrites() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        {
            // The graph is saved while the file can still be written. The scope then closes the
            // file, since a handle that is already open keeps its right to write after the
            // permissions change.
            GraphDatabase db;
            db.open(path, true);
            db.saveGraph(header(QStringLiteral("старый"), 3), somePoints(4));
        }
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        GraphDatabase db;
        db.open(path);
        // File permissions do not stop root; SQLite's query_only makes the refusal real there too.
        if (QFileInfo(path).isWritable()) exec(db, QStringLiteral("PRAGMA query_only = ON"));
        const QByteArray before = fileHash(path);
        // Reading must go on working: a file that cannot be written is still good for looking at
        // stored graphs.
        QCOMPARE(names(db.names(3)), QStringList{"старый"});
        QString error = errorOf([&] { db.saveGraph(header(QStringLiteral("новый"), 3), somePoints(3)); });
        QVERIFY2(error.contains(QStringLiteral("только для чтения")), qPrintable(error));
        // The lambda first reads the list, which succeeds, so the error comes from the deletion.
        error = errorOf([&] { db.deleteGraph(db.names(3).front().ID); });
        QVERIFY2(error.contains(QStringLiteral("только для чтения")), qPrintable(error));
        QCOMPARE(names(db.names(3)), QStringList{"старый"});
        QCOMPARE(fileHash(path), before);
    }

    void fileLockedByAnotherProgram() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        GraphDatabase db;
        db.open(path, true);
        // Qt identifies connections by name, and a second one under the default name would replace
        // the first. The separate name gives two independent connections to one file, as two
        // programs would have.
        GraphDatabase other(QStringLiteral("other program"));
        other.open(path);
        QSqlQuery lock(QSqlDatabase::database(other.connectionName(), false));
        // An exclusive transaction holds the file until the ROLLBACK below, so the save meets a
        // lock that does not go away while it runs.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const QString error = errorOf([&] { db.saveGraph(header(QStringLiteral("x"), 1), somePoints(2)); });
        QVERIFY2(error.contains(QStringLiteral("занят другой программой")), qPrintable(error));
        // Once the lock is gone the same object must work again. A transaction left open by the
        // failed save would make the next one fail.
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(db.names(1).isEmpty());
        db.saveGraph(header(QStringLiteral("x"), 1), somePoints(2));
        QCOMPARE(names(db.names(1)), QStringList{"x"});
    }

    void fileDeletedWhileOpen() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        // On Unix a removed file lives on for those who have it open, so SQLite alone could report
        // success for a graph that nobody can find again. The save has to notice that the path is
        // gone.
        QVERIFY(QFile::remove(dbPath(dir)));
        const QString error = errorOf([&] { db.saveGraph(header(QStringLiteral("x"), 1), somePoints(2)); });
        QVERIFY2(error.contains(QStringLiteral("удалён или перемещён")), qPrintable(error));
        // Nor may the save make a new file in place of the lost one.
        QVERIFY(!QFile::exists(dbPath(dir)));
    }

    // A NaN Y is a break and is kept (breaksComeBackInPlace); any other coordinate that is no
    // number is refused.
    void pointWithoutNumberIsRefused_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("NaN X") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        // A break excuses its Y and not its X: it still needs a place on the axis.
        QTest::newRow("NaN X of a break") << std::numeric_limits<double>::quiet_NaN() << kBreakY;
        QTest::newRow("infinite Y") << 1.0 << std::numeric_limits<double>::infinity();
        QTest::newRow("infinite X") << -std::numeric_limits<double>::infinity() << 1.0;
    }
    void pointWithoutNumberIsRefused() {
        QFETCH(double, x);
        QFETCH(double, y);
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        std::vector<StoredPoint> points = somePoints(3);
        // The bad point is the last of three, so the two good ones before it must not remain in
        // the table either.
        points[2].Koordin_X = x;
        points[2].Koordin_Y = y;
        QVERIFY(!errorOf([&] { db.saveGraph(header(QStringLiteral("x"), 1), points); }).isEmpty());
        QVERIFY(db.names(1).isEmpty());
        QCOMPARE(pointRows(db), qint64(0));
    }

    void breaksComeBackInPlace_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("breaks");
        // The indices refer to the ten points made below, so 0 and 9 are the two ends.
        QTest::newRow("kind 1, one in the middle") << 1 << QList<int>{3};
        QTest::newRow("kind 2, first and last") << 2 << QList<int>{0, 9};
        QTest::newRow("kind 3, two side by side") << 3 << QList<int>{4, 5};
        QTest::newRow("kind 1, breaks only") << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    void breaksComeBackInPlace() {
        QFETCH(int, kind);
        QFETCH(QList<int>, breaks);
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        std::vector<StoredPoint> points = somePoints(10);
        for (int i : breaks)
            points[std::size_t(i)].Koordin_Y = kBreakY;
        qint64 id = 0;
        {
            // The scope closes the file after the save, so the breaks are read back by another
            // object from disk and not from anything kept in memory.
            GraphDatabase db;
            db.open(path, true);
            id = db.saveGraph(header(QStringLiteral("с разрывами"), kind), points);
        }
        GraphDatabase db;
        db.open(path);
        const std::vector<StoredPoint> loaded = db.loadPoints(kind, id);
        QCOMPARE(loaded.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            QCOMPARE(loaded[i].Koordin_X, points[i].Koordin_X);
            // A break is recognised by isBreak and its Y is not compared, while its X and colour
            // must come back like those of other points.
            QCOMPARE(isBreak(loaded[i]), breaks.contains(int(i)));
            if (!isBreak(loaded[i])) QCOMPARE(loaded[i].Koordin_Y, points[i].Koordin_Y);
            QCOMPARE(loaded[i].Cvet, points[i].Cvet);
        }
    }

    // A file from a version that kept no breaks holds Koordin_Y NOT NULL: saving breaks there still
    // works, and the graphs already in it stay as they were.
    void fileWithoutRoomForBreaksTakesThem() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        qint64 oldId = 0;
        {
            GraphDatabase db;
            db.open(path, true);
            // The graph is saved normally to get a valid header row. Its points go with the
            // dropped table and are then put back by hand under the same ID.
            oldId = db.saveGraph(header(QStringLiteral("старый"), 2), somePoints(5));
            const QString t = GraphDatabase::pointTable(2);
            exec(db, QStringLiteral("DROP TABLE %1").arg(t));
            exec(db,
                 QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, IDD INTEGER NOT NULL REFERENCES "
                                "Tab_Glav_Grafiki (ID) ON DELETE CASCADE, Koordin_X REAL NOT NULL, "
                                "Koordin_Y REAL NOT NULL, Cvet INTEGER NOT NULL)")
                     .arg(t));
            // Dropping the table took its indexes along, so the index on IDD has to be made again.
            exec(db, QStringLiteral("CREATE INDEX %1_IDD ON %1 (IDD)").arg(t));
            // Seventeen significant digits are enough to bring a double back exactly from text, so
            // the old points equal somePoints(5) when they are compared below.
            for (const StoredPoint& p : somePoints(5))
                exec(db, QStringLiteral(
                             "INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) VALUES (%2, %3, %4, %5)")
                             .arg(t)
                             .arg(oldId)
                             .arg(p.Koordin_X, 0, 'g', 17)
                             .arg(p.Koordin_Y, 0, 'g', 17)
                             .arg(p.Cvet));
        }
        GraphDatabase db;
        db.open(path);
        std::vector<StoredPoint> points = somePoints(6);
        points[2].Koordin_Y = kBreakY;
        // Point 2 has no Y that the NOT NULL column could take, so this save has to make room in
        // the table before the graph fits in.
        const qint64 id = db.saveGraph(header(QStringLiteral("новый"), 2), points);
        const std::vector<StoredPoint> loaded = db.loadPoints(2, id);
        QCOMPARE(loaded.size(), std::size_t(6));
        // The neighbours are checked too, so that the break stands at index 2 and has not spread
        // or shifted.
        QVERIFY(isBreak(loaded[2]) && !isBreak(loaded[1]) && !isBreak(loaded[3]));
        QCOMPARE(loaded[3].Koordin_Y, points[3].Koordin_Y);
        const std::vector<StoredPoint> old = db.loadPoints(2, oldId);
        const std::vector<StoredPoint> expected = somePoints(5);
        QCOMPARE(old.size(), expected.size());
        for (std::size_t i = 0; i < old.size(); ++i) {
            QCOMPARE(old[i].Koordin_X, expected[i].Koordin_X);
            QCOMPARE(old[i].Koordin_Y, expected[i].Koordin_Y);
            QCOMPARE(old[i].Cvet, expected[i].Cvet);
        }
        // Deleting still takes the points along: the table kept its reference to the graphs.
        QVERIFY(db.deleteGraph(oldId));
        // Counting by IDD finds points whose graph is gone, which a lookup through the list of
        // graphs would miss.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDD = %2")
                                .arg(GraphDatabase::pointTable(2))
                                .arg(oldId)),
                 qint64(0));
        // Reopened, the file passes the check of its tables.
        db.close();
        // The first object is closed before this one opens, because both use the default
        // connection name.
        GraphDatabase again;
        again.open(path);
        QCOMPARE(again.loadPoints(2, id).size(), std::size_t(6));
    }
};

// These tests need no window system, so the variant with a plain QCoreApplication is enough. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
