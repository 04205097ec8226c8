// SPDX-License-Identifier: GPL-3.0-or-later
// The graph library over real SQLite files: search, order, edits, the schema upgrade of a file made
// by the earlier program (tests/data/library-v0.mdb) and restoring from a backup copy.
#include "db/sqlite/GraphDatabase.h"
#include "db/sqlite/GraphLibrary.h"
#include "model/CurveBreak.h"
#include "base/GrafikiError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// GRAFIKI_TEST_DATA has to expand to a string literal, because the compiler joins it with the file
// name. Tests work on a copy of this file: opening it with GraphDatabase upgrades it in place, and
// the next run would then have nothing to upgrade.
const QString kFixture = QStringLiteral(GRAFIKI_TEST_DATA "/library-v0.mdb");

QString dbPath(const QTemporaryDir& dir) {
    return dir.filePath(GraphDatabase::fileName());
}

// A file that can't be opened gives an empty array, so a file absent both before and after an
// action compares as unchanged. The "missing" row of restoreFromCopy relies on this.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs the action and turns a GrafikiError into its message; an empty string means nothing was
// thrown. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const GrafikiError& e) {
        return e.message();
    }
    return {};
}

// SQL on a connection of its own, as another program on the same file.
qint64 scalarIn(const QString& path, const QString& sql) {
    // Stays -1 when the file can't be opened or the statement gives no row, so a failed query
    // can't pass for a count of 0.
    qint64 out = -1;
    {
        // The inner block destroys the query and the connection handle before removeDatabase runs.
        // Qt requires that order: removing a connection that is still in use leaves its queries
        // invalid and prints a warning. Both helpers can share the name "other" because each
        // removes it before returning.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(sql) && q.next()) out = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return out;
}

// The connection closes on return, and SQLite then rolls back a transaction left open. Running
// BEGIN EXCLUSIVE here is therefore a probe: true means no other connection held a lock on the
// file, and the probe leaves no lock behind.
bool execIn(const QString& path, const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        d.setDatabaseName(path);
        ok = d.open() && QSqlQuery(d).exec(sql);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return ok;
}

// Fields not set here keep the defaults of MasterRow. The kind decides which point table the graph
// uses and which list GraphDatabase::names returns it in.
MasterRow row(const QString& name, int kind, const QString& date, const QString& description) {
    MasterRow r;
    r.Name_Grafika = name;
    r.Dat = date;
    r.Opisanie = description;
    r.НомерГрафика = kind;
    return r;
}

// The points are (i, i/2), so ramp(3) gives (0, 0), (1, 0.5), (2, 1), all of one colour. The tests
// mostly use n as a recognisable point count.
std::vector<StoredPoint> ramp(int n) {
    std::vector<StoredPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({double(i), double(i) / 2, qint32(0xFF0000FF)});
    return out;
}

// Keeps the order of the entries, so comparing the result with a list checks the sorting as well
// as the contents.
QStringList names(const QList<LibraryEntry>& entries) {
    QStringList out;
    for (const LibraryEntry& e : entries)
        out << e.name;
    return out;
}

// Five graphs whose words and keys differ so every search and order below has one answer.
void fill(GraphDatabase& db) {
    // The point counts 50, 3, 41, 7 and 1 are all different, so sorting by points has no ties.
    // Kinds 2 and 3 hold two graphs each, which lets the sort by kind show how ties are settled.
    db.saveGraph(row("Эвольвента R10", 3, "04.09.2026 13:30:00", "Профиль зуба шестерни"), ramp(50));
    // The second line of this description can be found only by searching the whole text, since a
    // list entry carries just the first line.
    db.saveGraph(row("Ёлка на уроке", 1, "01.09.2026 10:15:00", "Первая строка\nвторая"), ramp(3));
    db.saveGraph(row("y = sin(x)", 3, "05.09.2026 14:45:00", "Синус"), ramp(41));
    db.saveGraph(row("Nearest point", 2, "02.09.2026 11:00:00", "OR gate"), ramp(7));
    // The earliest date of the five although it is saved last, with a day number that falls among
    // the others. Sorting by the text of the date would put it in the wrong place.
    db.saveGraph(row("Скорость ветра", 2, "03.12.2025 09:00:00", "Замеры на крыше"), ramp(1));
}

// Reads the whole result the way a scrolling list would: the count first, then the pages it calls
// for. A count that is too small shows up as lost rows.
QStringList all(const GraphLibrary& library, const LibraryQuery& query) {
    const qint64 n = library.count(query);
    // Pages of two, so the order holds across page boundaries.
    QList<LibraryEntry> out;
    // Five rows are read at offsets 0, 2 and 4, the last page holding one row. A count of 0 reads
    // no page and gives an empty list.
    for (qint64 offset = 0; offset < n; offset += 2)
        out += library.page(query, offset, 2);
    return names(out);
}
} // namespace

// Qt Test runs each private slot as a test and, where a slot with the suffix _data exists, repeats
// the test for each of its rows. Tests that need a file make their own in a temporary directory
// declared before the database. Destruction goes in reverse, so the connection closes before the
// directory is deleted.
class TestLibrary : public QObject {
    Q_OBJECT
private slots:
    // The rows fix one rule: the text is split into words, each word must match the start of some
    // word in the name or description, and case and the difference between е and ё don't count.
    // Characters and keywords with a meaning in SQLite full-text queries must neither act as
    // operators nor cause an error.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // In the order the test asks for: most points first.
        const QStringList everything = {"Эвольвента R10", "y = sin(x)", "Nearest point", "Ёлка на уроке",
                                        "Скорость ветра"};
        QTest::newRow("word prefix") << "эвол" << QStringList{"Эвольвента R10"};
        QTest::newRow("upper case and a prefix of the second word")
            << "ЭВОЛЬВЕНТА r1" << QStringList{"Эвольвента R10"};
        // Together with the next two rows this covers both directions: е typed for a stored ё, and
        // ё typed in either case. Folding only the stored text or only the typed text would break
        // one of them.
        QTest::newRow("е finds ё") << "елка" << QStringList{"Ёлка на уроке"};
        QTest::newRow("capital Ё") << "ЁЛКА" << QStringList{"Ёлка на уроке"};
        QTest::newRow("ё in the search") << "ёлк" << QStringList{"Ёлка на уроке"};
        QTest::newRow("description, second line") << "втор" << QStringList{"Ёлка на уроке"};
        QTest::newRow("words anywhere, all of them") << "крыше скорость" << QStringList{"Скорость ветра"};
        // Each word alone matches a graph, "синус" the description of y = sin(x) and "ветра" the
        // name of another. No graph holds both, so the result is empty.
        QTest::newRow("a word of one graph and one of another") << "синус ветра" << QStringList{};
        QTest::newRow("brackets") << "sin(" << QStringList{"y = sin(x)"};
        QTest::newRow("an open bracket first") << "(эвол" << QStringList{"Эвольвента R10"};
        QTest::newRow("star") << "эвол*" << QStringList{"Эвольвента R10"};
        // Nothing is left to search for once the quote is dropped, so the text counts as empty and
        // lists all graphs instead of none.
        QTest::newRow("quote alone") << "\"" << everything;
        QTest::newRow("star alone") << "*" << everything;
        QTest::newRow("unbalanced quotes") << "\"эвол" << QStringList{"Эвольвента R10"};
        // Matches as an ordinary prefix of "Nearest", in any case.
        QTest::newRow("NEAR is a word") << "NEAR" << QStringList{"Nearest point"};
        QTest::newRow("NEAR() syntax") << "NEAR(sin ветра)" << QStringList{};
        // As an operator OR would return two graphs. As a word it does occur, in the description
        // "OR gate", but that graph has neither "sin" nor "эвол".
        QTest::newRow("OR is a word, not a union") << "sin OR эвол" << QStringList{};
        QTest::newRow("NOT is a word") << "Эвольвента NOT R10" << QStringList{};
        // "Imya" is one more word that has to match, and no graph contains it.
        QTest::newRow("column filter syntax") << "Imya:эвол" << QStringList{};
        QTest::newRow("caret") << "^эвол" << QStringList{"Эвольвента R10"};
        QTest::newRow("10 000 characters") << QString(10000, u'ж') << QStringList{};
        // Repeating a word must not change the answer or exceed a limit of the query: the result
        // is the same as for a single "эвол".
        QTest::newRow("5 000 words") << QStringLiteral("эвол ").repeated(5000)
                                     << QStringList{"Эвольвента R10"};
        QTest::newRow("empty") << "" << everything;
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QTemporaryDir dir;
        GraphDatabase db;
        // The second argument is true where the file doesn't exist yet and has to be created;
        // tests that reopen an existing file leave it out.
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        LibraryQuery query;
        query.search = text;
        // Sorting by points, largest first, gives 50, 41, 7, 3, 1, so the expected lists don't
        // depend on the default order.
        query.sort = LibrarySort::Points;
        query.descending = true;
        QStringList got;
        const QString error = errorOf([&] { got = all(library, query); });
        // The error is checked before the result. A search that threw would leave the list empty
        // and could pass in the rows that expect no graphs.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(got, found);
        // A count above the real number would only add empty pages in all(), so it needs a check
        // of its own.
        QCOMPARE(library.count(query), qint64(found.size()));
    }

    // The sort travels as int and order() casts it back, so the enum needs no registration with
    // Qt's meta-type system. Kind 0 means graphs of every kind.
    void order_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name") << int(LibrarySort::Name) << false << 0
                              << QStringList{"Nearest point", "y = sin(x)", "Ёлка на уроке", "Скорость ветра",
                                             "Эвольвента R10"};
        // The order follows the calendar. Comparing the text would put 03.12.2025 between
        // 02.09.2026 and 04.09.2026, while here it comes last as the oldest.
        QTest::newRow("date, newest first") << int(LibrarySort::Date) << true << 0
                                            << QStringList{"y = sin(x)", "Эвольвента R10", "Nearest point",
                                                           "Ёлка на уроке", "Скорость ветра"};
        // Graphs of the same kind stay in the order fill() saved them: within kind 2 "Nearest
        // point" comes before "Скорость ветра", within kind 3 "Эвольвента R10" before "y =
        // sin(x)".
        QTest::newRow("kind, then as saved") << int(LibrarySort::Kind) << false << 0
                                             << QStringList{"Ёлка на уроке", "Nearest point",
                                                            "Скорость ветра", "Эвольвента R10", "y = sin(x)"};
        // The descriptions begin "OR", "Замеры", "Первая", "Профиль", "Синус": Latin letters come
        // before Cyrillic, and "Пе" before "Пр".
        QTest::newRow("description") << int(LibrarySort::Description) << false << 0
                                     << QStringList{"Nearest point", "Скорость ветра", "Ёлка на уроке",
                                                    "Эвольвента R10", "y = sin(x)"};
        QTest::newRow("points") << int(LibrarySort::Points) << false << 0
                                << QStringList{"Скорость ветра", "Ёлка на уроке", "Nearest point",
                                               "y = sin(x)", "Эвольвента R10"};
        QTest::newRow("formulas by name, descending")
            << int(LibrarySort::Name) << true << 3 << QStringList{"Эвольвента R10", "y = sin(x)"};
        QTest::newRow("graph 2 only")
            << int(LibrarySort::Date) << false << 2 << QStringList{"Скорость ветра", "Nearest point"};
    }
    void order() {
        QFETCH(int, sort);
        QFETCH(bool, descending);
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        LibraryQuery query;
        query.sort = LibrarySort(sort);
        query.descending = descending;
        query.kind = kind;
        QCOMPARE(all(library, query), expected);
    }

    void entryShowsWhatWasSaved() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        const qint64 id =
            db.saveGraph(row("Ёлка", 2, "01.09.2026 10:15:00", "\n  Первая строка  \r\nвторая"), ramp(12));
        GraphLibrary library(db);
        LibraryEntry e;
        QVERIFY(library.entry(id, &e));
        QCOMPARE(e.kind, 2);
        QCOMPARE(e.name, QStringLiteral("Ёлка"));
        QCOMPARE(e.date, QStringLiteral("01.09.2026 10:15:00"));
        QCOMPARE(e.points, qint64(12));
        // The first line with text, without the spaces around it.
        QCOMPARE(e.firstLine, QStringLiteral("Первая строка"));
        // The file holds a single graph, so the next id is free. An unknown id is reported by
        // returning false, not by an exception.
        QVERIFY(!library.entry(id + 1, &e));
        QCOMPARE(libraryRules::firstLine(QStringLiteral("раз\nдва")), QStringLiteral("раз"));
        // Text made only of blank lines has no first line and gives an empty string.
        QCOMPARE(libraryRules::firstLine(QStringLiteral(" \n\r\n")), QString());
        // A long line is cut to 200 characters, which bounds what a list row has to carry.
        QCOMPARE(libraryRules::firstLine(QString(500, u'ш')).size(), 200);
    }

    // Another program holds the file: the page is refused with the library's reason, not read as
    // an empty list, and reads whole once the file is free.
    void pageOfALockedFileIsRefused() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        // A connection name of its own makes this a separate SQLite connection. A lock taken on
        // the library's own connection would not keep the library out.
        GraphDatabase other(QStringLiteral("other program"));
        other.open(dbPath(dir));
        // Passing false gets the connection as it is, without trying to open it. The same query
        // object later sends ROLLBACK, since only the connection that holds the transaction can
        // end it.
        QSqlQuery lock(QSqlDatabase::database(other.connectionName(), false));
        // With SQLite's rollback journal an exclusive transaction keeps out readers as well as
        // writers, so even a plain page read has to fail.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const QString error = errorOf([&] { library.page({}, 0, 10); });
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось прочитать библиотеку графиков: ")) &&
                     error.contains(QStringLiteral("занят другой программой")),
                 qPrintable(error));
        const QString countError = errorOf([&] { library.count({}); });
        QVERIFY2(countError.contains(QStringLiteral("занят другой программой")), qPrintable(countError));
        const QString startError = errorOf([&] { library.start({}, 10); });
        QVERIFY2(startError.contains(QStringLiteral("занят другой программой")), qPrintable(startError));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(library.page({}, 0, 10).size(), 5);
        QCOMPARE(library.count({}), 5);
        // The refused start ended its transaction: the next one lets the file go after its read.
        const LibraryStart start = library.start({}, 3);
        QCOMPARE(start.count, 5);
        // start() returns the full count, 5, together with the first 3 rows, and those rows must
        // be the ones page() gives at offset 0.
        QCOMPARE(names(start.firstRows), names(library.page({}, 0, 3)));
        // Succeeds only if neither connection still holds even a read lock, which a transaction
        // left open by start() would keep.
        QVERIFY(execIn(dbPath(dir), QStringLiteral("BEGIN EXCLUSIVE")));
    }

    // The list's statements stay prepared between reads. None of them keeps a lock on the file
    // after its read, and none outlives the file: the same connection opened on another file
    // reads that file.
    void keptStatementsLetTheFileGo() {
        QTemporaryDir dir, second;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        LibraryQuery byName;
        byName.sort = LibrarySort::Name;
        // The three reads, count, page and start, each run once so that their statements exist
        // before the lock is probed and the file is changed.
        QCOMPARE(library.count(byName), 5);
        QCOMPARE(library.page(byName, 0, 10).size(), 5);
        QCOMPARE(library.start(byName, 10).firstRows.size(), 5);
        QVERIFY(execIn(dbPath(dir), QStringLiteral("BEGIN EXCLUSIVE")));
        // The library keeps its reference to the same database object while the file beneath it
        // changes. A statement still tied to the first file would fail or count 5 graphs instead
        // of 1.
        db.open(dbPath(second), true);
        db.saveGraph(row("Единственный", 1, "06.09.2026 10:00:00", "Другой файл"), ramp(2));
        QCOMPARE(library.count(byName), 1);
        QCOMPARE(names(library.page(byName, 0, 10)), QStringList{QStringLiteral("Единственный")});
    }

    // The key is written year first with fixed widths, so plain text comparison puts dates in time
    // order. Text that isn't a date gives an empty key and no error.
    void dateKey_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("Russian, seconds") << "16.12.2026 19:30:05"
                                          << "2026-12-16T19:30:05";
        // The year 26 is read as 2026 and the hour 9 is padded to 09; without the padding 9:30
        // would sort after 19:30.
        QTest::newRow("Russian, two-digit year") << "16.12.26 9:30:05"
                                                 << "2026-12-16T09:30:05";
        // The day comes first, so 01.02 is the first of February, and a date without a time counts
        // as midnight.
        QTest::newRow("date only") << "01.02.2024"
                                   << "2024-02-01T00:00:00";
        QTest::newRow("ISO") << "2024-02-01 10:11:12"
                             << "2024-02-01T10:11:12";
        QTest::newRow("not a date") << "вчера"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dateKey() {
        QFETCH(QString, date);
        QFETCH(QString, key);
        QCOMPARE(libraryRules::dateKey(date), key);
    }

    void renameAndDescribe() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        // fill() saves one graph of kind 1, "Ёлка на уроке", so front() is that graph.
        const qint64 id = db.names(1).front().ID;
        library.rename(id, QStringLiteral("Берёза"));
        library.setDescription(id, QStringLiteral("Новое описание\nещё строка"));
        QCOMPARE(db.names(1).front().name, QStringLiteral("Берёза"));
        MasterRow m;
        QVERIFY(db.master(id, &m));
        QCOMPARE(m.Opisanie, QStringLiteral("Новое описание\nещё строка"));
        LibraryQuery q;
        // The index has to follow both edits: words of the new name and of the second description
        // line are found, while "елка" and "урок" from the old name no longer are.
        q.search = QStringLiteral("береза");
        QCOMPARE(all(library, q), QStringList{"Берёза"});
        q.search = QStringLiteral("елка");
        QCOMPARE(all(library, q), QStringList{});
        q.search = QStringLiteral("еще");
        QCOMPARE(all(library, q), QStringList{"Берёза"});
        q.search = QStringLiteral("урок");
        QCOMPARE(all(library, q), QStringList{});
        LibraryEntry e;
        QVERIFY(library.entry(id, &e));
        QCOMPARE(e.firstLine, QStringLiteral("Новое описание"));
        q.search.clear();
        q.sort = LibrarySort::Name;
        // The order is now "Nearest point", "y = sin(x)", "Берёза", "Скорость ветра", "Эвольвента
        // R10", so the new name sits at index 2. A sort key left from the old name could not be
        // told apart by the search checks above.
        QCOMPARE(all(library, q).indexOf(QStringLiteral("Берёза")), 2);
    }

    void renameRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deletedElsewhere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "" << false << "пуст";
        QTest::newRow("spaces only") << "   " << false << "пуст";
        QTest::newRow("100 000 characters") << QString(100000, u'я') << false << "длиннее 1000";
        QTest::newRow("deleted by another connection") << "Новое" << true << "уже нет в базе";
    }
    void renameRefusals() {
        QFETCH(QString, name);
        QFETCH(bool, deletedElsewhere);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        const qint64 id = db.names(3).front().ID;
        if (deletedElsewhere)
            QVERIFY(
                execIn(dbPath(dir), QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = %1").arg(id)));
        // Taken after the other connection's delete, so the comparison covers only what the
        // refused rename might write.
        const QByteArray before = fileHash(dbPath(dir));
        const QString error = errorOf([&] { library.rename(id, name); });
        QVERIFY2(error.startsWith(QStringLiteral("График не переименован")) && error.contains(reason),
                 qPrintable(error));
        QCOMPARE(fileHash(dbPath(dir)), before);
        if (deletedElsewhere) {
            // The other edits must notice the deleted graph as well, rather than silently changing
            // no rows.
            QVERIFY(
                errorOf([&] { library.setDescription(id, "x"); }).contains(QStringLiteral("уже нет в базе")));
            QVERIFY(errorOf([&] { library.duplicate(id); }).contains(QStringLiteral("уже нет в базе")));
        }
        // Exactly at the limit is a name.
        if (name.size() > libraryRules::kMaxNameLength) {
            // Only the row with 100 000 characters gets here. Its name cut to the limit must be
            // accepted and stored without losing a character.
            library.rename(id, name.left(libraryRules::kMaxNameLength));
            QCOMPARE(db.names(3).front().name.size(), libraryRules::kMaxNameLength);
        }
    }

    void duplicateCopiesEverything() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        MasterRow r = row("Кривая", 2, "01.09.2026 10:15:00", "С разрывом");
        r.Название_X = QStringLiteral("t");
        r.Название_Y = QStringLiteral("v");
        std::vector<StoredPoint> points = ramp(5);
        // Point 2 becomes a break in the curve and point 3 gets another colour, so a copy that
        // rebuilt the points from plain coordinates would be caught.
        points[2].Koordin_Y = kBreakY;
        points[3].Cvet = qint32(0xFF00FF00);
        const qint64 id = db.saveGraph(r, points);
        GraphLibrary library(db);
        // The bytes aren't a real image: thumbnails are stored and returned as they are, without
        // decoding.
        library.storeThumbnail(id, QByteArray("png bytes"));
        const qint64 copy = library.duplicate(id);
        QVERIFY(copy != id);
        MasterRow m;
        QVERIFY(db.master(copy, &m));
        QCOMPARE(m.Name_Grafika, QStringLiteral("Кривая (копия)"));
        QCOMPARE(m.Dat, r.Dat);
        QCOMPARE(m.Opisanie, r.Opisanie);
        QCOMPARE(m.Название_X, QStringLiteral("t"));
        QCOMPARE(m.НомерГрафика, 2);
        const std::vector<StoredPoint> got = db.loadPoints(2, copy);
        // QCOMPARE leaves the test on a mismatch, so the loop below never indexes past the end of
        // the saved points.
        QCOMPARE(got.size(), points.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].Koordin_X, points[i].Koordin_X);
            QCOMPARE(isBreak(got[i]), isBreak(points[i]));
            QCOMPARE(got[i].Cvet, points[i].Cvet);
        }
        QCOMPARE(library.thumbnail(copy), QByteArray("png bytes"));
        LibraryQuery q;
        q.search = QStringLiteral("кривая");
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(all(library, q), (QStringList{"Кривая", "Кривая (копия)"}));
    }

    void removeIsAllOrNothing() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        fill(db);
        GraphLibrary library(db);
        const qint64 a = db.names(2).at(0).ID;
        const qint64 b = db.names(2).at(1).ID;
        library.storeThumbnail(a, QByteArray("a"));
        // Another program's rule refuses the second delete: the first one is undone with it.
        QVERIFY(
            execIn(dbPath(dir), QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Tab_Glav_Grafiki "
                                               "WHEN old.ID = %1 BEGIN SELECT RAISE(ABORT, 'нельзя'); END")
                                    .arg(b)));
        // Taken once the trigger and the thumbnail are in the file, so any difference afterwards
        // comes from remove().
        const QByteArray before = fileHash(dbPath(dir));
        // Graph a can be deleted and b is refused by the trigger. Without one transaction around
        // both, a would be gone when the error arrives.
        const QString error = errorOf([&] { library.remove({a, b}); });
        QVERIFY2(error.startsWith(QStringLiteral("Графики не удалены")), qPrintable(error));
        QCOMPARE(fileHash(dbPath(dir)), before);
        QCOMPARE(db.names(2).size(), 2);

        QVERIFY(execIn(dbPath(dir), QStringLiteral("DROP TRIGGER refuse")));
        // Id 999 belongs to no graph; it is skipped and left out of the returned count.
        QCOMPARE(library.remove({a, b, 999}), 2);
        QCOMPARE(db.names(2).size(), 0);
        // Points, library rows, search entries and thumbnails go with the graphs.
        const QString path = dbPath(dir);
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT count(*) FROM Tab_DB_Grafiki_2")), 0);
        // Five graphs less the two removed leave three rows here and in the search table. The
        // thumbnail table is empty because only graph a had a thumbnail.
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT count(*) FROM Tab_Biblioteka")), 3);
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT count(*) FROM Tab_Poisk")), 3);
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT count(*) FROM Tab_Miniatyury")), 0);
        LibraryQuery q;
        q.search = QStringLiteral("ветра");
        QCOMPARE(library.count(q), 0);
    }

    void indexFollowsSaveAndDelete() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        GraphLibrary library(db);
        // The graph is saved and deleted through GraphDatabase, not the library, and the search
        // must still keep up with both.
        const qint64 id = db.saveGraph(row("Парабола", 3, "01.09.2026 10:15:00", ""), ramp(4));
        LibraryQuery q;
        q.search = QStringLiteral("параб");
        QCOMPARE(library.count(q), 1);
        QVERIFY(db.deleteGraph(id));
        QCOMPARE(library.count(q), 0);
        // Counts the index rows themselves: a leftover entry could stay hidden from
        // library.count() and still take up space in the file.
        QCOMPARE(scalarIn(dbPath(dir), QStringLiteral("SELECT count(*) FROM Tab_Poisk")), 0);
    }

    void thumbnails() {
        QTemporaryDir dir;
        GraphDatabase db;
        db.open(dbPath(dir), true);
        // A graph without points, date or description is valid and is listed with 0 points.
        const qint64 id = db.saveGraph(row("Пустой", 1, "", ""), {});
        GraphLibrary library(db);
        QVERIFY(library.thumbnail(id).isEmpty());
        library.storeThumbnail(id, QByteArray("first"));
        // Storing again replaces the earlier thumbnail.
        library.storeThumbnail(id, QByteArray("second"));
        QCOMPARE(library.thumbnail(id), QByteArray("second"));
        LibraryEntry e;
        QVERIFY(library.entry(id, &e));
        QCOMPARE(e.points, 0);
        // No thumbnail outlives its graph, nor is one stored for a graph already gone.
        QVERIFY(db.deleteGraph(id));
        QVERIFY(library.thumbnail(id).isEmpty());
        QVERIFY(!errorOf([&] { library.storeThumbnail(id, QByteArray("late")); }).isEmpty());
    }

    void upgradesFileOfEarlierProgram() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        QVERIFY(QFile::copy(kFixture, path));
        // QFile::copy carries the permissions over, so a fixture in a read-only source tree would
        // give a copy that can't be upgraded.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // Confirms that the fixture really has the old schema; otherwise the upgrade would have
        // nothing to do and the test would prove nothing.
        QCOMPARE(scalarIn(path, QStringLiteral("PRAGMA user_version")), 0);
        const qint64 pointsBefore =
            scalarIn(path, QStringLiteral("SELECT (SELECT count(*) FROM Tab_DB_Grafiki_1) + "
                                          "(SELECT count(*) FROM Tab_DB_Grafiki_2) + "
                                          "(SELECT count(*) FROM Tab_DB_Grafiki_Formula)"));
        {
            // The block closes the database before other connections inspect and change the file.
            GraphDatabase db;
            db.open(path);
            QCOMPARE(db.schemaVersion(), GraphDatabase::kSchemaVersion);
            GraphLibrary library(db);
            LibraryQuery q;
            q.sort = LibrarySort::Date;
            QList<LibraryEntry> rows = library.page(q, 0, 100);
            QCOMPARE(names(rows), (QStringList{"Ёлка на уроке", "Скорость ветра", "Пустое описание",
                                               "Эвольвента R10", "y = sin(x)", "С разрывом"}));
            QList<qint64> counts;
            for (const LibraryEntry& e : rows)
                counts << e.points;
            // Point counts in the row order above. They had to be worked out during the upgrade
            // from points already in the file.
            QCOMPARE(counts, (QList<qint64>{3, 2, 1, 50, 41, 3}));
            QCOMPARE(rows.front().firstLine, QStringLiteral("Первая строка описания"));
            q.search = QStringLiteral("эвол");
            QCOMPARE(all(library, q), QStringList{"Эвольвента R10"});
            q.search = QStringLiteral("елка");
            QCOMPARE(all(library, q), QStringList{"Ёлка на уроке"});
            // What the earlier program wrote reads as it did.
            const std::vector<StoredPoint> broken = db.loadPoints(2, db.names(2).at(1).ID);
            QCOMPARE(broken.size(), std::size_t(3));
            QVERIFY(isBreak(broken[1]));
            MasterRow m;
            QVERIFY(db.master(db.names(3).front().ID, &m));
            QCOMPARE(m.Formula, QStringLiteral("Эвольвента окружности"));
            QCOMPARE(m.Versiya, qint64(1));
            QCOMPARE(db.findByUid(m.Uid), m.ID);
        }
        QCOMPARE(scalarIn(path, QStringLiteral("PRAGMA user_version")), GraphDatabase::kSchemaVersion);
        // Every graph the earlier program saved has an identifier of its own after the upgrade.
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT count(DISTINCT Uid) FROM Tab_Glav_Grafiki")), 6);
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT (SELECT count(*) FROM Tab_DB_Grafiki_1) + "
                                               "(SELECT count(*) FROM Tab_DB_Grafiki_2) + "
                                               "(SELECT count(*) FROM Tab_DB_Grafiki_Formula)")),
                 pointsBefore);

        // The earlier program saves into the upgraded file: the next open lists that graph too.
        QVERIFY(execIn(path, QStringLiteral("INSERT INTO Tab_Glav_Grafiki (Name_Grafika, НомерГрафика) "
                                            "VALUES ('Сохранён прежней версией', 1)")));
        // The file already has the current schema version here, so the version number alone can't
        // tell open() that work remains. It still has to find the row that was inserted without an
        // identifier or search entry and complete it.
        GraphDatabase db;
        db.open(path);
        GraphLibrary library(db);
        LibraryQuery q;
        q.search = QStringLiteral("прежней");
        QCOMPARE(all(library, q), QStringList{"Сохранён прежней версией"});
        QCOMPARE(scalarIn(path, QStringLiteral("SELECT count(*) FROM Tab_Glav_Grafiki WHERE Uid IS NULL")),
                 0);
    }

    // The upgrade fails part way (a table of the new version is already there, made by someone
    // else): the file keeps its version and every byte.
    void failedUpgradeLeavesFileWhole() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        QVERIFY(QFile::copy(kFixture, path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // Takes a name the upgrade needs for its own table, so the upgrade fails after it has
        // begun.
        QVERIFY(execIn(path, QStringLiteral("CREATE TABLE Tab_Miniatyury (x)")));
        const QByteArray before = fileHash(path);
        GraphDatabase db;
        const QString error = errorOf([&] { db.open(path); });
        QVERIFY2(error.contains(QStringLiteral("оставлен как был")), qPrintable(error));
        // A failed open must not leave a usable connection to a file the program can't work with.
        QVERIFY(!db.isOpen());
        QCOMPARE(fileHash(path), before);
        QCOMPARE(scalarIn(path, QStringLiteral("PRAGMA user_version")), 0);
        // No table of the new schema may remain from the steps done before the failure.
        QCOMPARE(scalarIn(path,
                          QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Tab_Biblioteka'")),
                 0);
    }

    void newerFileIsRefusedUntouched() {
        QTemporaryDir dir;
        const QString path = dbPath(dir);
        {
            GraphDatabase db;
            db.open(path, true);
            fill(db);
        }
        // Counting from kSchemaVersion keeps the file newer than the program whenever that
        // constant is raised.
        QVERIFY(
            execIn(path, QStringLiteral("PRAGMA user_version = %1").arg(GraphDatabase::kSchemaVersion + 1)));
        const QByteArray before = fileHash(path);
        GraphDatabase db;
        const QString error = errorOf([&] { db.open(path); });
        QVERIFY2(error.contains(QStringLiteral("более новой версией программы")), qPrintable(error));
        QVERIFY(!db.isOpen());
        QCOMPARE(fileHash(path), before);
    }

    // The damage names the branch that spoils the copy, and the reason is a part of the expected
    // message. An empty reason marks the row where restoring must succeed.
    void restoreFromCopy_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a good copy") << ""
                                     << "";
        QTest::newRow("missing") << "missing"
                                 << "не найден";
        // The start of the file and its length stay intact, so looking at the header alone would
        // not reveal this damage.
        QTest::newRow("bytes overwritten in the middle") << "overwrite"
                                                         << "повреждён";
        QTest::newRow("cut short") << "cut"
                                   << "повреждён";
        QTest::newRow("not a database") << "text"
                                        << "повреждён";
        QTest::newRow("a database of another program") << "foreign"
                                                       << "нет таблицы";
        QTest::newRow("newer version") << "newer"
                                       << "более новой версией";
    }
    void restoreFromCopy() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dbPath(dir);
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        // Where a successful restore puts the file it replaces.
        const QString kept = dir.filePath(QStringLiteral("DB_Grafiki.до-восстановления.mdb"));
        {
            GraphDatabase db;
            db.open(copy, true);
            fill(db);
            // Enough pages that damage in the middle lands in a table.
            for (int i = 0; i < 2; ++i)
                db.saveGraph(row(QStringLiteral("Большой %1").arg(i), 1, "", ""), ramp(5000));
        }
        {
            GraphDatabase db;
            // The target holds one graph found nowhere in the copy, so the hashes show which of
            // the two files is in place.
            db.open(target, true);
            db.saveGraph(row("Текущий", 1, "", ""), ramp(3));
        }
        if (damage == "missing") QVERIFY(QFile::remove(copy));
        if (damage == "overwrite") {
            // The file object closes at the end of the block, which writes its data out before the
            // hashes are taken.
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            f.write(QByteArray(8192, '\x5a'));
        }
        if (damage == "cut") QVERIFY(QFile::resize(copy, QFileInfo(copy).size() / 2));
        if (damage == "text") {
            QVERIFY(QFile::remove(copy));
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Это не база данных, а просто текст.\n");
        }
        if (damage == "foreign") {
            QVERIFY(QFile::remove(copy));
            // SQLite creates the file on opening, giving a sound database that lacks the program's
            // tables.
            QVERIFY(execIn(copy, QStringLiteral("CREATE TABLE t (a)")));
        }
        if (damage == "newer") QVERIFY(execIn(copy, QStringLiteral("PRAGMA user_version = 99")));
        const QByteArray copyBefore = fileHash(copy);
        const QByteArray targetBefore = fileHash(target);

        const QString error = errorOf([&] { GraphDatabase::restoreFromCopy(copy, target, kept); });
        // Checked for every row: the copy stays as it was whether it is accepted or refused.
        QCOMPARE(fileHash(copy), copyBefore);
        if (reason.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(fileHash(target), copyBefore);
            QCOMPARE(fileHash(kept), targetBefore);
            GraphDatabase db;
            db.open(target);
            // Kind 1 in the copy has "Ёлка на уроке" from fill() and the two large graphs, three
            // in all.
            QCOMPARE(db.names(1).size(), 3);
        } else {
            QVERIFY2(error.contains(reason), qPrintable(error));
            QCOMPARE(fileHash(target), targetBefore);
            // A refusal comes without side effects: the target keeps its bytes and no kept file
            // appears beside it.
            QVERIFY(!QFileInfo::exists(kept));
        }
    }

    void restoreRefusesBesideUnfinishedWrite() {
        QTemporaryDir dir;
        const QString target = dbPath(dir);
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        // Both databases are valid, so the journal made below is the only reason left to refuse.
        for (const QString& path : {target, copy}) {
            GraphDatabase db;
            db.open(path, true);
        }
        // SQLite keeps the rollback journal under this name while a write is unfinished. If the
        // target were replaced beside it, the next open could apply pages of the old file to the
        // new one.
        QFile journal(target + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("journal");
        journal.close();
        const QByteArray before = fileHash(target);
        const QString error = errorOf(
            [&] { GraphDatabase::restoreFromCopy(copy, target, dir.filePath(QStringLiteral("kept.mdb"))); });
        QVERIFY2(error.contains(QStringLiteral("незавершённая запись")), qPrintable(error));
        QCOMPARE(fileHash(target), before);
    }
};

// Sets up a QCoreApplication without a GUI, so the tests also run on a machine with no display.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
