// SPDX-License-Identifier: GPL-3.0-or-later
// The database backup: the block copy on its own, and the command as the user chooses it.
#include "export/BackupCopy.h"
#include "export/BarSteps.h"
#include "export/BarSteps.h"
#include "export/BarSteps.h"
#include "base/GrafikiError.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {
// Exercises the block copy, the scaling of its progress to a bar's int range, and the backup
// command in a real window. The direct tests pass a callback that records the reported progress
// and, in one case, damages the source between blocks. The window tests click the command and then
// look at the scripted seams, the backup folder and the bar. Two of them listen to the bar's
// valueChanged: the slot runs inside the bar's update, which lets a test act in the middle of a
// copy.
const QString kNoFile = QStringLiteral("Не найден файл: DB_Grafiki.mdb");
const QString kCopied = QStringLiteral("Копия файла базы\nскопирована в папку Backup copies.");

// Content that exposes lost, repeated or swapped blocks. i * 7 alone would repeat every 256 bytes,
// so i / 251 shifts it slowly; a byte one block (8194) further on is higher by 46 or 47 modulo
// 256. With seed 3 the bytes start 3, 10, 17.
QByteArray pattern(qint64 size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + i / 251);
    return bytes;
}

// Opening for writing empties an existing file, and a short write counts as failure. The data
// reaches the disk when f is destroyed on return.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty one, so tests for which
// this matters also check existence, size or the folder's entries.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names come sorted, so results compare directly with a literal list. Hidden entries are included
// so that a leftover temporary file shows up. A missing folder also gives an empty list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
// During a copy the menu, the panel and the chart take no input; the bar is not greyed.
bool commandsIdle(const TForm_Glavn& f) {
    return ui::find<QProgressBar>(f, "ProgressBar1")->isVisible() && ui::find<QProgressBar>(f, "ProgressBar1")->isEnabled() && !ui::find<QMenuBar>(f, "MainMenu1")->isEnabled() &&
           !ui::find<QTabWidget>(f, "Закладки")->isEnabled() && !ui::find<GrafikChart>(f, "Chart1")->isEnabled() && !ui::find<QStatusBar>(f, "StatusBar1")->isEnabled();
}

// Not the negation of commandsIdle: a window with the menu enabled again but the chart still
// disabled fails both.
bool commandsAvailable(const TForm_Glavn& f) {
    return ui::find<QMenuBar>(f, "MainMenu1")->isEnabled() && ui::find<QTabWidget>(f, "Закладки")->isEnabled() && ui::find<GrafikChart>(f, "Chart1")->isEnabled() &&
           ui::find<QStatusBar>(f, "StatusBar1")->isEnabled();
}
} // namespace

// A slot ending in _data supplies the rows; the slot of the same name without the suffix runs once
// per row.
class BackupTest : public QObject {
    Q_OBJECT
private slots:
    // Progress is expected as 0 at the start, then the running total after each block of 8194
    // bytes. The sizes sit at the block's edges: 8195 needs a second block of one byte, and 24587
    // ends with one of five.
    void copiesInBlocks_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<qint64>>("reported");
        QTest::newRow("empty") << 0 << QList<qint64>{0};
        QTest::newRow("one block") << 8194 << QList<qint64>{0, 8194};
        QTest::newRow("one block and one byte") << 8195 << QList<qint64>{0, 8194, 8195};
        QTest::newRow("three blocks and a bit")
            << 3 * 8194 + 5 << QList<qint64>{0, 8194, 16388, 24582, 24587};
    }
    void copiesInBlocks() {
        QFETCH(int, size);
        QFETCH(QList<qint64>, reported);
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        const QString target = dir.filePath("target");
        const QByteArray bytes = pattern(size, 3);
        QVERIFY(writeFile(source, bytes));
        QList<qint64> done;
        copyFileWithProgress(source, target, [&](qint64 d, qint64 total) {
            // On failure this leaves just the lambda; the copy goes on, but the test is already
            // marked as failed.
            QCOMPARE(total, qint64(size));
            done << d;
        });
        QCOMPARE(done, reported);
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(QFileInfo(target).size(), qint64(size));
        // Nothing but the two files may remain, such as a temporary file beside the target.
        QCOMPARE(entries(dir.path()), (QStringList{"source", "target"}));
    }

    void replacesPreviousCopy() {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        // The previous copy is longer: nothing of its tail may survive.
        QVERIFY(writeFile(target, pattern(30000, 9)));
        QVERIFY(writeFile(dir.filePath("source"), pattern(9000, 1)));
        // Run without a progress callback. The 9000 bytes span two blocks, the second one partial.
        copyFileWithProgress(dir.filePath("source"), target, {});
        QCOMPARE(readFile(target), pattern(9000, 1));
        QCOMPARE(entries(dir.path()), (QStringList{"source", "target"}));
    }

    // The source is cut short after the first block, as another program might do.
    void shrinkingSourceKeepsPreviousCopy_data() {
        QTest::addColumn<bool>("hadPrevious");
        QTest::newRow("previous copy kept") << true;
        QTest::newRow("no copy left behind") << false;
    }
    void shrinkingSourceKeepsPreviousCopy() {
        QFETCH(bool, hadPrevious);
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        const QString target = dir.filePath("target");
        // Five blocks make 40970 bytes, so after the cut to 8294 most of the announced total is
        // gone.
        QVERIFY(writeFile(source, pattern(5 * 8194, 2)));
        const QByteArray previous = pattern(1234, 5);
        if (hadPrevious) QVERIFY(writeFile(target, previous));
        int calls = 0;
        QString message;
        try {
            copyFileWithProgress(source, target, [&](qint64 done, qint64) {
                ++calls;
                // Cut while the first block is being reported: the next read finds 100 bytes,
                // fewer than a block but not zero, and the one after that finds none.
                if (done == 8194) QVERIFY(QFile::resize(source, 8194 + 100));
                // Keeps a copy that goes on reporting from hanging the run: the eleventh call
                // throws a type the handler below does not catch.
                if (calls > 10) throw std::runtime_error("the copy does not stop");
            });
        } catch (const GrafikiError& e) {
            message = e.message();
        }
        // Without an exception the message stays empty, so a copy that wrongly succeeds fails
        // here.
        QVERIFY2(message.contains(QStringLiteral("стал короче")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("прежняя копия сохранена")));
        QCOMPARE(calls, 3); // start, first block, the 100 bytes left
        QCOMPARE(QFile::exists(target), hadPrevious);
        if (hadPrevious) QCOMPARE(readFile(target), previous);
        // With no earlier copy, the failed one may not leave a partial target either.
        const QStringList expected = hadPrevious ? QStringList{"source", "target"} : QStringList{"source"};
        QCOMPARE(entries(dir.path()), expected);
    }

    void unusablePathsKeepPreviousCopy_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("source missing") << "missing"
                                        << "target" << QStringLiteral("для чтения");
        // A folder exists but cannot be opened as a file, so a mere check for existence would let
        // it through.
        QTest::newRow("source is a folder") << "folder"
                                            << "target" << QStringLiteral("для чтения");
        // Root may write anywhere, but no file can be created under a regular file.
        QTest::newRow("target under a regular file") << "source"
                                                     << "blocker/target" << QStringLiteral("создать файл");
    }
    void unusablePathsKeepPreviousCopy() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("source"), pattern(100, 1)));
        // The destination of the first two rows. In the third row it is a bystander, as the copy
        // goes to blocker/target.
        QVERIFY(writeFile(dir.filePath("target"), pattern(50, 4)));
        QVERIFY(writeFile(dir.filePath("blocker"), "x"));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QString message;
        try {
            copyFileWithProgress(dir.filePath(source), dir.filePath(target), {});
        } catch (const GrafikiError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(readFile(dir.filePath("target")), pattern(50, 4));
        // The same four entries as before: neither a partial file nor an empty "missing" was
        // created.
        QCOMPARE(entries(dir.path()), (QStringList{"blocker", "folder", "source", "target"}));
    }

    // Expected values are both numbers shifted right equally, by the smallest count that fits the
    // total into an int. 5,000,000,123 halved is 2,500,000,061, still above 2,147,483,647; halved
    // again it is 1,250,000,030. 2^40 needs ten halvings, which turn 2^38 into 2^28 and keep the
    // quarter.
    void barSteps_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        const qint64 intMax = std::numeric_limits<int>::max();
        QTest::newRow("empty") << qint64(0) << qint64(0) << 0 << 0;
        QTest::newRow("bytes as they are") << qint64(8194) << qint64(8195) << 8195 << 8194;
        QTest::newRow("largest int") << intMax << intMax << int(intMax) << int(intMax);
        QTest::newRow("2^31 halved") << (qint64(1) << 30) << (qint64(1) << 31) << (1 << 30) << (1 << 29);
        QTest::newRow("2^31 full") << (qint64(1) << 31) << (qint64(1) << 31) << (1 << 30) << (1 << 30);
        QTest::newRow("5 GB full") << qint64(5'000'000'123) << qint64(5'000'000'123)
                                   << int(5'000'000'123 >> 2) << int(5'000'000'123 >> 2);
        QTest::newRow("1 TB at a quarter")
            << (qint64(1) << 38) << (qint64(1) << 40) << (1 << 30) << (1 << 28);
    }
    void barSteps() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, maximum);
        QFETCH(int, value);
        // The leading :: is required: inside this class the plain name means the test slot itself.
        const BarSteps steps = ::barSteps(done, total);
        QCOMPARE(steps.maximum, maximum);
        QCOMPARE(steps.value, value);
    }

    void noDatabaseFile() {
        WindowFixture fx(true);
        // A folder that does not exist yet with its parents: the backup folder still appears.
        fx.form->App_Dir = fx.dir.filePath(QStringLiteral("нет/и этой"));
        ui::click(*fx.form, "СохрКопиюБазы");
        QCOMPARE(fx.seams->messages, QStringList{kNoFile});
        QVERIFY(fx.seams->errors.isEmpty());
        const QString folder = fx.dir.filePath(QStringLiteral("нет/и этой/Backup copies"));
        QVERIFY(QFileInfo(folder).isDir());
        // An empty list proves something only because the folder was just seen to exist; no empty
        // copy may stand in for the missing file.
        QVERIFY(entries(folder).isEmpty());
        QVERIFY(!ui::find<QProgressBar>(*fx.form, "ProgressBar1")->isVisible());
    }

    // A database file that is not connected, so that the test may cut it short mid-copy.
    void failureMidCopyAtTheWindow() {
        WindowFixture fx(true);
        const QString source = fx.dir.filePath("DB_Grafiki.mdb");
        QVERIFY(writeFile(source, pattern(6 * 8194, 1)));
        const QString backup = fx.dir.filePath("Backup copies/DB_Grafiki.mdb");
        ui::click(*fx.form, "СохрКопиюБазы");
        QCOMPARE(fx.seams->messages, QStringList{kCopied});
        QCOMPARE(readFile(backup), pattern(6 * 8194, 1));

        fx.seams->messages.clear();
        // Same size but another seed, so the last comparison with seed 1 can tell the earlier
        // backup from a new one.
        QVERIFY(writeFile(source, pattern(6 * 8194, 7)));
        bool sawIdle = false;
        // Connected after the first backup, which it would otherwise have cut short too.
        connect(ui::find<QProgressBar>(*fx.form, "ProgressBar1"), &QProgressBar::valueChanged, this, [&](int value) {
            // The file has 49164 bytes, well within an int, so the bar counts plain bytes and
            // shows 8194 after the first block.
            if (value != 8194) return;
            sawIdle = commandsIdle(*fx.form);
            // Cut exactly at the block's end, so the next read finds nothing at all, unlike the
            // 100 bytes in shrinkingSourceKeepsPreviousCopy.
            QFile::resize(source, 8194);
        });
        ui::click(*fx.form, "СохрКопиюБазы");
        QVERIFY(sawIdle);
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("стал короче")),
                 qPrintable(fx.seams->errors[0]));
        QCOMPARE(readFile(backup), pattern(6 * 8194, 1));
        QCOMPARE(entries(fx.dir.filePath("Backup copies")), QStringList{"DB_Grafiki.mdb"});
        QVERIFY(!ui::find<QProgressBar>(*fx.form, "ProgressBar1")->isVisible());
        // The controls disabled for the copy must come back after a failure as well as after a
        // success.
        QVERIFY(commandsAvailable(*fx.form));
    }

    // Root may create folders anywhere, but not where a regular file already stands.
    void fileWhereTheFolderMustBe() {
        WindowFixture fx(true);
        QVERIFY(writeFile(fx.dir.filePath("DB_Grafiki.mdb"), pattern(100, 1)));
        QVERIFY(writeFile(fx.dir.filePath("Backup copies"), "not a folder"));
        ui::click(*fx.form, "СохрКопиюБазы");
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("Backup copies")),
                 qPrintable(fx.seams->errors[0]));
        // The file in the way must keep its content; the command may not replace it to make room
        // for the folder.
        QCOMPARE(readFile(fx.dir.filePath("Backup copies")), QByteArray("not a folder"));
        QVERIFY(!ui::find<QProgressBar>(*fx.form, "ProgressBar1")->isVisible());
    }

    // The connected database is copied whole; no write of another connection commits mid-copy.
    void copyOfTheOpenDatabase() {
        WindowFixture fx(true);
        fx.seams->answers << true;
        ui::click(*fx.form, "Соединить");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        // Drops what connecting reported, so the later comparison sees the backup's message alone.
        fx.seams->messages.clear();
        const QString source = fx.dir.filePath("DB_Grafiki.mdb");
        {
            // Fill the file past a few blocks through a second connection.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(source);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("CREATE TABLE filler (b BLOB)"));
            QVERIFY(q.prepare("INSERT INTO filler VALUES (?)"));
            // This blob alone exceeds three blocks (24582 bytes), so the report of 8194 falls well
            // before the end of the copy.
            q.addBindValue(pattern(60000, 3));
            QVERIFY(q.exec());
            // Connect options take effect on opening, hence the close and reopen. With no timeout
            // a blocked write fails at once; waiting would be pointless, since the copy cannot go
            // on until the slot returns.
            other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            other.close();
            QVERIFY(other.open());
        }
        const qint64 size = QFileInfo(source).size();
        QVERIFY(size > 3 * 8194);

        // If the slot does not run, this text reaches the check for "locked" and shows why it
        // failed.
        QString midCopyWrite = QStringLiteral("not tried");
        bool sawIdle = false;
        connect(ui::find<QProgressBar>(*fx.form, "ProgressBar1"), &QProgressBar::valueChanged, this, [&](int value) {
            if (value != 8194) return;
            sawIdle = commandsIdle(*fx.form);
            QSqlQuery q(QSqlDatabase::database("other"));
            // Outside a transaction SQLite commits each statement by itself, so success here would
            // mean that the file changed during the copy.
            midCopyWrite = q.exec("INSERT INTO filler VALUES (x'00')") ? QStringLiteral("committed")
                                                                       : q.lastError().text();
        });
        ui::click(*fx.form, "СохрКопиюБазы");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{kCopied});
        QVERIFY2(midCopyWrite.contains(QStringLiteral("locked")), qPrintable(midCopyWrite));
        const QString backup = fx.dir.filePath("Backup copies/DB_Grafiki.mdb");
        // Must precede the insert below, which changes the source. The blocked insert left no
        // trace, so the files are equal byte for byte.
        QCOMPARE(readFile(backup), readFile(source));
        // The size fits an int, so the bar's range is the byte count unscaled; both numbers remain
        // readable after the bar is hidden.
        QCOMPARE(ui::find<QProgressBar>(*fx.form, "ProgressBar1")->maximum(), int(size));
        QCOMPARE(ui::find<QProgressBar>(*fx.form, "ProgressBar1")->value(), int(size));
        QVERIFY(sawIdle);
        QVERIFY(!ui::find<QProgressBar>(*fx.form, "ProgressBar1")->isVisible());
        QVERIFY(commandsAvailable(*fx.form));

        // The read lock is gone: writes commit again, and the window's own connection still reads.
        {
            QSqlQuery q(QSqlDatabase::database("other"));
            // Succeeds only if the copy has released its lock, as this connection still does not
            // wait.
            QVERIFY2(q.exec("INSERT INTO filler VALUES (x'01')"), qPrintable(q.lastError().text()));
        }
        QVERIFY(fx.form->database().names(1).isEmpty());
        QSqlDatabase::database("other").close();
        // Qt wants no handle or query of a connection left when it is removed; those above ended
        // with their blocks and the slot.
        QSqlDatabase::removeDatabase("other");
    }
};

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
