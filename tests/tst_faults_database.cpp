// SPDX-License-Identifier: GPL-3.0-or-later
// The database file failing under the window: locked, read-only, full, removed, replaced or
// corrupted. Each case checks the message the user gets and that no saved graph, point row or
// list entry is lost or half-written.
#include "support/DatabaseScenes.h"
#include "support/ReadOnlyMount.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {
const QString kConnection = QStringLiteral("ADOConnection1");
const QString kSaved = QStringLiteral("Сохранено!");
const QString kDeleted = QStringLiteral("График удалён!");
const QString kBusy = QStringLiteral("занят другой программой");
const QString kReadOnly = QStringLiteral("только для чтения");
const QString kCorrupt = QStringLiteral("повреждён");

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// Deterministic noise, so that a failure can be repeated.
QByteArray noise(qint64 size, quint32 seed) {
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

// SQLite trusts its page cache while the change counter in the header stays the same; a real
// program damaging the file would have changed it too.
bool bumpChangeCounter(const QString& path) {
    const QByteArray header = readAll(path).left(28);
    if (header.size() < 28) return false;
    QByteArray counter(4, '\0');
    qToBigEndian<quint32>(qFromBigEndian<quint32>(header.constData() + 24) + 1, counter.data());
    return overwrite(path, 24, counter);
}

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Saves through the window and forgets the message, so that a case sees only its own.
void saveQuietly(WindowFixture& fx, int kind, const QString& name, const QList<QPointF>& xy) {
    save(fx, kind, name, xy);
    fx.seams->messages.clear();
}

// A connected window with graphs of every kind; the large one spreads its points over many pages.
void prepare(WindowFixture& fx) {
    connectDb(fx);
    saveQuietly(fx, 1, QStringLiteral("первый"), ramp(3));
    saveQuietly(fx, 1, QStringLiteral("большой"), ramp(3000, 0.25));
    saveQuietly(fx, 2, QStringLiteral("второй"), ramp(4, 1));
    saveQuietly(fx, 3, QStringLiteral("формула"), ramp(5, 2));
}

// Every saved graph read through a connection of its own, one line each in the order of saving:
// kind, name and all its points; then the number of point rows that belong to no graph.
QStringList savedGraphs(const QString& path) {
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checker"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) return {QStringLiteral("cannot open: ") + db.lastError().text()};
        QSqlQuery master(db);
        if (!master.exec(
                QStringLiteral("SELECT ID, НомерГрафика, Name_Grafika FROM Tab_Glav_Grafiki ORDER BY ID")))
            out << QStringLiteral("cannot read: ") + master.lastError().text();
        while (master.next()) {
            const int kind = master.value(1).toInt();
            const QString table = GraphDatabase::pointTable(kind);
            QString line = QStringLiteral("%1 %2:").arg(kind).arg(master.value(2).toString());
            QSqlQuery points(db);
            points.prepare(
                QStringLiteral("SELECT Koordin_X, Koordin_Y FROM %1 WHERE IDD = ? ORDER BY ID").arg(table));
            points.addBindValue(master.value(0));
            if (!points.exec()) line += QStringLiteral(" cannot read points");
            while (points.next())
                line +=
                    QStringLiteral(" %1,%2").arg(points.value(0).toDouble()).arg(points.value(1).toDouble());
            out << line;
        }
        qint64 orphans = 0;
        for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral(
                           "SELECT COUNT(*) FROM %1 WHERE IDD NOT IN (SELECT ID FROM Tab_Glav_Grafiki)")
                           .arg(GraphDatabase::pointTable(kind))) &&
                q.next())
                orphans += q.value(0).toLongLong();
            else
                orphans = -1000000;
        }
        out << QStringLiteral("orphan point rows: %1").arg(orphans);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("checker"));
    return out;
}

// The window's name lists show exactly the saved graphs of their kind, and each series its list.
void verifyListsMatchFile(TForm_Glavn& f, const QStringList& saved) {
    for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind) {
        QStringList names;
        const QString prefix = QStringLiteral("%1 ").arg(kind);
        for (const QString& line : saved)
            if (line.startsWith(prefix)) names << line.mid(prefix.size()).section(u':', 0, 0);
        QCOMPARE(items(nameList(f, kind)), names);
    }
    verifySeriesMatchLists(f);
}

QSqlDatabase otherProgram(const QString& path, const QString& name = QStringLiteral("other program")) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    db.open();
    return db;
}

} // namespace

class FaultsDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    // A second connection holds a lock; the window waits out its busy timeout and gives up.
    void lockedByAnotherConnection_data() {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("immediate, save") << QStringLiteral("BEGIN IMMEDIATE") << false;
        QTest::newRow("immediate, delete") << QStringLiteral("BEGIN IMMEDIATE") << true;
        QTest::newRow("exclusive, save") << QStringLiteral("BEGIN EXCLUSIVE") << false;
        QTest::newRow("exclusive, delete") << QStringLiteral("BEGIN EXCLUSIVE") << true;
    }
    void lockedByAnotherConnection() {
        QFETCH(QString, lock);
        QFETCH(bool, deleting);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        ui::choose(f, "ComboBoxГр1", 1); // the large graph is on the chart
        const QStringList before = savedGraphs(dbFile(fx));
        {
            QSqlDatabase other = otherProgram(dbFile(fx));
            QSqlQuery q(other);
            QVERIFY2(q.exec(lock), qPrintable(q.lastError().text()));
            if (deleting) {
                fx.seams->answers << true;
                ui::click(f, "SpeedButton7");
            } else {
                makeGraph(f, 2, QStringLiteral("новый"), ramp(50));
                ui::click(f, "MenuItem_save_2_v_bd");
            }
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));

        QCOMPARE(fx.seams->errors.size(), 1);
        const QString error = fx.seams->errors.first();
        QVERIFY2(error.contains(kBusy) && error.contains(QStringLiteral("DB_Grafiki.mdb")),
                 qPrintable(error));
        QVERIFY2(error.startsWith(deleting ? QStringLiteral("График не удалён")
                                           : QStringLiteral("График не сохранён")),
                 qPrintable(error));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(savedGraphs(dbFile(fx)), before);
        verifyListsMatchFile(f, before);
        // The graph the delete is refused for is still on the chart and still reportable.
        QCOMPARE(f.List_Grafiki_1.count(), 3000);
        QVERIFY(f.loadedGraph(1).loaded);
        // With the lock gone the same command goes through.
        fx.seams->errors.clear();
        if (deleting) {
            fx.seams->answers << true;
            ui::click(f, "SpeedButton7");
        } else {
            ui::click(f, "MenuItem_save_2_v_bd");
        }
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{deleting ? kDeleted : kSaved});
        const QStringList after = savedGraphs(dbFile(fx));
        QCOMPARE(after.size(), before.size() + (deleting ? -1 : 1));
        verifyListsMatchFile(f, after);
    }

    // A lock released while the window waits for it is no failure.
    void lockReleasedWhileWaiting() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        std::atomic<int> stage = 0;
        std::thread other([&, path = dbFile(fx)] {
            {
                QSqlDatabase db = otherProgram(path, QStringLiteral("other thread"));
                QSqlQuery q(db);
                stage = q.exec(QStringLiteral("BEGIN EXCLUSIVE")) ? 1 : -1;
                while (stage == 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Well inside the window's wait for the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                q.exec(QStringLiteral("ROLLBACK"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other thread"));
        });
        while (stage == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool locked = stage == 1;
        stage = 2;
        makeGraph(f, 2, QStringLiteral("дождался"), ramp(20));
        ui::click(f, "MenuItem_save_2_v_bd");
        other.join();
        QVERIFY(locked);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QCOMPARE(items(ui::find<QComboBox>(f, "ComboBoxГр2")), (QStringList{"второй", "дождался"}));
        verifyListsMatchFile(f, savedGraphs(dbFile(fx)));
    }

    // Root writes through file permissions, so the refusal is made real by a read-only bind
    // mount of the working folder where the machine allows one, else by SQLite's query_only.
    void readOnlyFile_data() {
        QTest::addColumn<bool>("mount");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("read-only mount, save") << true << false;
        QTest::newRow("read-only mount, delete") << true << true;
        QTest::newRow("query_only, delete") << false << true;
    }
    void readOnlyFile() {
        QFETCH(bool, mount);
        QFETCH(bool, deleting);
        WindowFixture fx(true);
        prepare(fx);
        fx.form.reset();
        const QStringList before = savedGraphs(dbFile(fx));
        const QByteArray hash = fileHash(dbFile(fx));
        std::unique_ptr<ReadOnlyMount> readOnly;
        if (mount) {
            readOnly = std::make_unique<ReadOnlyMount>(fx.dir.path());
            if (!readOnly->readOnly()) QSKIP("this machine does not allow a read-only bind mount");
        }
        fx.form = std::make_unique<TForm_Glavn>(fx.seams);
        TForm_Glavn& f = *fx.form;
        ui::click(f, "Соединить");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        if (!mount)
            QVERIFY(QSqlQuery(QSqlDatabase::database(kConnection, false))
                        .exec(QStringLiteral("PRAGMA query_only = ON")));
        fx.seams->messages.clear();
        ui::choose(f, "ComboBoxГр1", 0); // reading still works
        QCOMPARE(f.List_Grafiki_1.count(), 3);

        if (deleting) {
            fx.seams->answers << true;
            ui::click(f, "SpeedButton7");
        } else {
            makeGraph(f, 1, QStringLiteral("новый"), ramp(40));
            ui::click(f, "MenuItem_save_1_v_bd");
        }
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(kReadOnly), qPrintable(fx.seams->errors.first()));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(f.List_Grafiki_1.count(), deleting ? 3 : 40);
        fx.form.reset();
        readOnly.reset();
        QCOMPARE(fileHash(dbFile(fx)), hash);
        QCOMPARE(savedGraphs(dbFile(fx)), before);
    }

    // The disk fills up for real: a file size limit (SIGXFSZ ignored, so writes past it fail with
    // EFBIG) lets the journal be written but not the pages the new points need.
    void fileSizeLimitDuringSave() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        const QStringList before = savedGraphs(dbFile(fx));
        const QByteArray hash = fileHash(dbFile(fx));
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = rlim_t(QFileInfo(dbFile(fx)).size() + 16 * 1024);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        makeGraph(f, 1, QStringLiteral("не влез"), ramp(20000));
        ui::click(f, "MenuItem_save_1_v_bd");
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(fx.seams->errors.size(), 1);
        const QString error = fx.seams->errors.first();
        QVERIFY2(error.startsWith(QStringLiteral("График не сохранён, в базу ничего не записано")),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("DB_Grafiki.mdb")), qPrintable(error));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(f.List_Grafiki_1.count(), 20000); // the graph is still there to save elsewhere
        QCOMPARE(savedGraphs(dbFile(fx)), before);
        QCOMPARE(fileHash(dbFile(fx)), hash);
        QVERIFY(!QFile::exists(dbFile(fx) + QStringLiteral("-journal")));
        verifyListsMatchFile(f, before);
        // The same window saves once there is room again.
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
    }

    // The file is deleted, or another file is put in its place, while the window is connected.
    void fileGoneWhileConnected_data() {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reason");
        const QString removed = QStringLiteral("не найден: он удалён или перемещён");
        const QString other = QStringLiteral("заменён другим файлом");
        QTest::newRow("removed, save") << false << QStringLiteral("save") << removed;
        QTest::newRow("removed, delete") << false << QStringLiteral("delete") << removed;
        QTest::newRow("removed, load") << false << QStringLiteral("load") << removed;
        QTest::newRow("replaced, save") << true << QStringLiteral("save") << other;
        QTest::newRow("replaced, delete") << true << QStringLiteral("delete") << other;
        QTest::newRow("replaced, load") << true << QStringLiteral("load") << other;
    }
    void fileGoneWhileConnected() {
        QFETCH(bool, replaced);
        QFETCH(QString, command);
        QFETCH(QString, reason);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        ui::choose(f, "ComboBoxГр2", 0);
        const QString path = dbFile(fx);
        // The replacement: another database with one graph of its own, renamed over the file.
        const QString other = fx.dir.filePath(QStringLiteral("other.mdb"));
        {
            GraphDatabase db(QStringLiteral("replacement"));
            db.open(other, true);
            MasterRow row;
            row.Name_Grafika = QStringLiteral("чужой");
            row.НомерГрафика = 1;
            const StoredPoint points[] = {{1, 2, 0}, {3, 4, 0}};
            db.saveGraph(row, points);
        }
        QVERIFY(QFile::remove(path));
        if (replaced) QVERIFY(QFile::rename(other, path));
        const QByteArray replacement = fileHash(path);
        const QStringList onScreen = {items(ui::find<QComboBox>(f, "ComboBoxГр1")).join('|'), items(ui::find<QComboBox>(f, "ComboBoxГр2")).join('|')};

        if (command == QStringLiteral("save")) {
            makeGraph(f, 2, QStringLiteral("новый"), ramp(10));
            ui::click(f, "MenuItem_save_2_v_bd");
        } else if (command == QStringLiteral("delete")) {
            fx.seams->answers << true;
            ui::click(f, "SpeedButton13");
        } else {
            ui::choose(f, "ComboBoxГр1", 0);
        }
        QCOMPARE(fx.seams->errors.size(), 1);
        const QString error = fx.seams->errors.first();
        QVERIFY2(error.contains(reason) && error.contains(QStringLiteral("DB_Grafiki.mdb")),
                 qPrintable(error));
        QVERIFY(fx.seams->messages.isEmpty());
        // Nothing is written to the file currently at the path, and none is made where there is none.
        QCOMPARE(QFile::exists(path), replaced);
        if (replaced) QCOMPARE(fileHash(path), replacement);
        QCOMPARE((QStringList{items(ui::find<QComboBox>(f, "ComboBoxГр1")).join('|'), items(ui::find<QComboBox>(f, "ComboBoxГр2")).join('|')}), onScreen);
        QCOMPARE(f.List_Grafiki_2.count(), command == QStringLiteral("save") ? 10 : 4);
        verifySeriesMatchLists(f);

        // Connecting again opens whatever currently stands at the path.
        fx.seams->errors.clear();
        fx.seams->questions.clear();
        fx.seams->answers << false;
        ui::click(f, "Соединить");
        if (replaced) {
            QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
            QCOMPARE(items(ui::find<QComboBox>(f, "ComboBoxГр1")), QStringList{"чужой"});
            QVERIFY(items(ui::find<QComboBox>(f, "ComboBoxГр2")).isEmpty());
        } else {
            QCOMPARE(fx.seams->questions.size(), 1); // offered to create a new one, refused
            QVERIFY(!QFile::exists(path));
        }
    }

    // A damaged file at connect: the header is whole, what follows is not.
    void corruptFileAtConnect_data() {
        QTest::addColumn<int>("damage");
        QTest::newRow("header kept, pages garbage") << 0;
        QTest::newRow("first page kept, the rest garbage") << 1;
        QTest::newRow("cut in half") << 2;
    }
    void corruptFileAtConnect() {
        QFETCH(int, damage);
        WindowFixture fx(true);
        prepare(fx);
        fx.form.reset();
        const QString path = dbFile(fx);
        const qint64 size = QFileInfo(path).size();
        const qint64 pageSize = qFromBigEndian<quint16>(readAll(path).constData() + 16);
        QVERIFY(size > 8 * pageSize);
        if (damage == 0) QVERIFY(overwrite(path, 100, noise(size - 100, 7)));
        if (damage == 1) QVERIFY(overwrite(path, pageSize, noise(size - pageSize, 11)));
        if (damage == 2) QVERIFY(QFile::resize(path, size / 2));
        const QByteArray hash = fileHash(path);

        fx.form = std::make_unique<TForm_Glavn>(fx.seams);
        TForm_Glavn& f = *fx.form;
        ui::click(f, "Соединить");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(kCorrupt), qPrintable(fx.seams->errors.first()));
        QVERIFY2(!fx.seams->messages.contains(QStringLiteral("Соединение установлено.")),
                 qPrintable(fx.seams->messages.join('\n')));
        QVERIFY(!ui::find<QMenu>(f, "MenuItem_Save")->isEnabled());
        for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind)
            QVERIFY(items(nameList(f, kind)).isEmpty());
        QCOMPARE(fileHash(path), hash);
    }

    // The file goes bad while connected: the load and the save fail with a message, the window
    // keeps what it showed, and the file is not written to.
    void corruptWhileConnected_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("garbage over a point table's root page") << false;
        QTest::newRow("file cut short") << true;
    }
    void corruptWhileConnected() {
        QFETCH(bool, cut);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        ui::choose(f, "ComboBoxГр1", 0);
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        const QString path = dbFile(fx);
        if (cut) {
            QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
        } else {
            QSqlQuery q(QSqlDatabase::database(kConnection, false));
            QVERIFY(q.exec(QStringLiteral(
                        "SELECT rootpage FROM sqlite_master WHERE name = 'Tab_DB_Grafiki_1'")) &&
                    q.next());
            const qint64 root = q.value(0).toLongLong();
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
            const qint64 pageSize = q.value(0).toLongLong();
            QVERIFY(overwrite(path, (root - 1) * pageSize, noise(pageSize, 3)));
        }
        QVERIFY(bumpChangeCounter(path));
        const QByteArray hash = fileHash(path);

        ui::choose(f, "ComboBoxГр1", 1); // the large graph
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().startsWith(QStringLiteral("График не загружен")) &&
                     fx.seams->errors.first().contains(kCorrupt),
                 qPrintable(fx.seams->errors.first()));
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{0, -1, 2}));
        verifySeriesMatchLists(f);

        fx.seams->errors.clear();
        makeGraph(f, 1, QStringLiteral("в плохой файл"), ramp(100));
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().startsWith(QStringLiteral("График не сохранён")) &&
                     fx.seams->errors.first().contains(kCorrupt),
                 qPrintable(fx.seams->errors.first()));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(fileHash(path), hash);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        QCOMPARE(items(ui::find<QComboBox>(f, "ComboBoxГр1")), (QStringList{"первый", "большой"}));
        QCOMPARE(f.List_Grafiki_1.count(), 100);

        // A graph of another kind, in pages that are still whole, loads as usual.
        if (!cut) {
            fx.seams->errors.clear();
            ui::choose(f, "ComboBoxГрафФормул", 0);
            QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
            QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{2, 1, 4, -1, 6}));
        }
    }
};

QTEST_MAIN(FaultsDatabaseTest)
#include "tst_faults_database.moc"
