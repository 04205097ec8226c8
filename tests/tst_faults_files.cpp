// SPDX-License-Identifier: GPL-3.0-or-later
// Files failing under the window's file commands: the backup copy that cannot be written whole,
// and the back-wall picture that cannot be read. The user gets a message and the earlier backup
// and picture stay as they were.
#include "export/BackupCopy.h"
#include "export/BarSteps.h"
#include "export/BitmapExport.h"
#include "export/ChartReport.h"
#include "base/GrafikiError.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyMount.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
const QString kCopied = QStringLiteral("Копия файла базы\nскопирована в папку Backup copies.");

QByteArray pattern(qint64 size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + i / 251);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

enum class BackupFault { FolderWithTheCopysName, FileSizeLimit, ReadOnlyMount };
} // namespace

Q_DECLARE_METATYPE(BackupFault)

class FaultsFilesTest : public QObject {
    Q_OBJECT
private slots:
    // The database file is not connected here, so that nothing but the fault stops the copy.
    void backupThatCannotBeWrittenKeepsTheEarlierOne_data() {
        QTest::addColumn<BackupFault>("fault");
        QTest::addColumn<QString>("reason");
        // Root may write anywhere, but no file can take a name a folder holds.
        QTest::newRow("a folder holds the copy's name")
            << BackupFault::FolderWithTheCopysName << QStringLiteral("DB_Grafiki.mdb");
        // A full disk: the process may not grow any file past two blocks.
        QTest::newRow("disk full part-way") << BackupFault::FileSizeLimit << QStringLiteral("Ошибка записи");
        // The backup folder on a read-only mount, where the machine allows one.
        QTest::newRow("read-only folder") << BackupFault::ReadOnlyMount << QStringLiteral("Backup copies");
    }
    void backupThatCannotBeWrittenKeepsTheEarlierOne() {
        QFETCH(BackupFault, fault);
        QFETCH(QString, reason);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        const QString source = fx.dir.filePath(QStringLiteral("DB_Grafiki.mdb"));
        const QString folder = fx.dir.filePath(QStringLiteral("Backup copies"));
        const QString backup = QDir(folder).filePath(QStringLiteral("DB_Grafiki.mdb"));
        QVERIFY(writeFile(source, pattern(3 * kBackupBlockSize, 1)));
        ui::click(f, "СохрКопиюБазы");
        QCOMPARE(fx.seams->messages, QStringList{kCopied});
        QVERIFY(writeFile(source, pattern(6 * kBackupBlockSize, 9)));
        fx.seams->messages.clear();

        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<ReadOnlyMount> mount;
        if (fault == BackupFault::FolderWithTheCopysName) {
            QVERIFY(QFile::remove(backup));
            QVERIFY(QDir(folder).mkpath(QStringLiteral("DB_Grafiki.mdb")));
            QVERIFY(writeFile(QDir(backup).filePath(QStringLiteral("inside")), "kept"));
        } else if (fault == BackupFault::FileSizeLimit) {
            limit = std::make_unique<FileSizeLimit>(2 * kBackupBlockSize);
            QVERIFY(limit->set());
        } else {
            mount = std::make_unique<ReadOnlyMount>(folder);
            if (!mount->readOnly()) QSKIP("this machine does not allow a read-only bind mount");
        }
        const QStringList before = entries(folder);

        ui::click(f, "СохрКопиюБазы");
        limit.reset();

        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(fx.seams->errors.size(), 1);
        const QString error = fx.seams->errors.first();
        QVERIFY2(error.contains(QStringLiteral("прежняя копия сохранена")) && error.contains(reason),
                 qPrintable(error));
        QCOMPARE(entries(folder), before); // no part-written copy left beside it
        if (fault == BackupFault::FolderWithTheCopysName)
            QCOMPARE(readFile(QDir(backup).filePath(QStringLiteral("inside"))), QByteArray("kept"));
        else
            QCOMPARE(readFile(backup), pattern(3 * kBackupBlockSize, 1));
        QCOMPARE(readFile(source), pattern(6 * kBackupBlockSize, 9));
        QVERIFY(!ui::find<QProgressBar>(f, "ProgressBar1")->isVisible());
        QVERIFY(ui::find<QMenuBar>(f, "MainMenu1")->isEnabled());
    }

    // A backup of the connected database that fails part-way gives back the file: the read lock
    // taken for the copy is released, and the next save goes through.
    void failedBackupReleasesTheConnectedDatabase() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.seams->answers << true;
        ui::click(f, "Соединить");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        auto fill = [&](const QString& name, int n) {
            std::vector<TPointG> points(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                points[std::size_t(i)].Koordin_X = i;
                points[std::size_t(i)].Koordin_Y = -i;
                points[std::size_t(i)].Name_Grafika = name;
            }
            f.history().document().replacePoints(GraphSlot::Graph1, points);
            f.RedrawGrafik1();
        };
        fill(QStringLiteral("до копии"), 3000);
        ui::click(f, "MenuItem_save_1_v_bd");
        const QString source = fx.dir.filePath(QStringLiteral("DB_Grafiki.mdb"));
        QVERIFY(QFileInfo(source).size() > 2 * kBackupBlockSize);
        const QByteArray database = readFile(source);
        fx.seams->messages.clear();
        {
            // A full disk, as above.
            FileSizeLimit limit(kBackupBlockSize);
            QVERIFY(limit.set());
            ui::click(f, "СохрКопиюБазы");
        }
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(QStringLiteral("Копия файла базы не сделана")),
                 qPrintable(fx.seams->errors.first()));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(entries(fx.dir.filePath(QStringLiteral("Backup copies"))), QStringList{});
        QCOMPARE(readFile(source), database);

        fx.seams->errors.clear();
        fill(QStringLiteral("после"), 5);
        ui::click(f, "MenuItem_save_1_v_bd");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{QStringLiteral("Сохранено!")});
        QCOMPARE(f.database().names(1).size(), 2);
    }

    // A small file stays in the write buffer until the commit: a disk that fills up then must not
    // put the cut-short file in place of the existing one.
    void aWriteCutShortAtItsLastBytesKeepsTheEarlierFile_data() {
        QTest::addColumn<int>("writer");
        QTest::newRow("bitmap") << 0;
        QTest::newRow("report") << 1;
    }
    void aWriteCutShortAtItsLastBytesKeepsTheEarlierFile() {
        QFETCH(int, writer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("файл"));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        }
        QPixmap picture(40, 30);
        picture.fill(Qt::red);
        bool failed = false;
        {
            FileSizeLimit limit(100);
            QVERIFY(limit.set());
            try {
                if (writer == 0)
                    saveBitmap(picture, path);
                else
                    saveChartReport(QByteArray(5000, 'x'), path);
            } catch (const GrafikiError&) {
                failed = true;
            }
        }
        QVERIFY(failed);
        QCOMPARE(readFile(path), QByteArray("earlier"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("файл")});
    }

    // Pictures that are not files at all; the bytes of a bad picture are covered with the
    // picture buttons themselves.
    void pictureThatIsNotAFile_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder chosen") << true;
        QTest::newRow("gone after it was chosen") << false;
    }
    void pictureThatIsNotAFile() {
        QFETCH(bool, folder);
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        QImage good(4, 3, QImage::Format_RGB32);
        good.fill(Qt::green);
        const QString goodPath = fx.dir.filePath(QStringLiteral("good.bmp"));
        QVERIFY(good.save(goodPath, "BMP"));
        const QString bad = fx.dir.filePath(QStringLiteral("bad.bmp"));
        if (folder) QVERIFY(QDir(fx.dir.path()).mkdir(QStringLiteral("bad.bmp")));
        fx.seams->openFiles = {goodPath, bad};
        ui::click(f, "Button7");
        ui::click(f, "Button7");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(QStringLiteral("bad.bmp")),
                 qPrintable(fx.seams->errors.first()));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().size(), QSize(4, 3));
    }
};

QTEST_MAIN(FaultsFilesTest)
#include "tst_faults_files.moc"
