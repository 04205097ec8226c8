// SPDX-License-Identifier: GPL-3.0-or-later
// The chart saved as a bitmap through the window's command.
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QtTest>

namespace {
// Presses the window's save command and checks the file, the messages and the dialog request that
// follow. The fixture stands in for the user: a path put into saveFiles is the dialog's answer,
// none means cancel, and saveRequests, messages and errors record what the window asked and said.
// An answer must therefore be queued before the click. entries() lists the fixture's folder,
// hidden files included, so that a leftover beside the picture is noticed as well.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Two graphs and a title, so that the picture has something of its own to show.
void drawSomething(TForm_Glavn& f) {
    std::vector<TPointG> one(5), two(5);
    for (int i = 0; i < 5; ++i) {
        one[std::size_t(i)].Koordin_X = i;
        one[std::size_t(i)].Koordin_Y = i * i;
        two[std::size_t(i)].Koordin_X = i;
        two[std::size_t(i)].Koordin_Y = 10 - i;
    }
    // The document gets its points first; the redraws then bring them into the chart, which is
    // what the command saves.
    f.history().document().replacePoints(GraphSlot::Graph1, one);
    f.history().document().replacePoints(GraphSlot::Graph2, two);
    f.RedrawGrafik1();
    f.RedrawGrafik2();
    ui::find<GrafikChart>(f, "Chart1")->setTitleLines({QStringLiteral("Проверка")});
}
} // namespace

// Each test builds its own fixture, so the folder and the recorded messages start empty and no
// test sees the files of another.
class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void cancelWritesNothing() {
        WindowFixture fx(true);
        fx.revealPanel();
        ui::click(*fx.form, "СохрВBMP");
        // Exactly one dialog is expected, offering a default name without extension, a bitmap
        // filter and a folder that exists. Cancelling is silent: neither a message nor an error.
        QCOMPARE(fx.seams->saveRequests.size(), 1);
        QCOMPARE(fx.seams->saveRequests[0].fileName, QStringLiteral("График"));
        QVERIFY(fx.seams->saveRequests[0].filter.contains(QStringLiteral("*.bmp")));
        QVERIFY(QFileInfo(fx.seams->saveRequests[0].folder).isDir());
        QVERIFY(fx.seams->messages.isEmpty());
        QVERIFY(fx.seams->errors.isEmpty());
        QVERIFY(entries(fx.dir.path()).isEmpty());
    }

    // The ending is added unless the name already ends in ".bmp" in any letter case, and what was
    // typed is otherwise kept. A "bmp" in the middle, or one without its dot, does not count:
    // chart.bmp.txt becomes chart.bmp.txt.bmp.
    void savesTheChartAsShown_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("initial name") << QStringLiteral("График") << QStringLiteral("График.bmp");
        QTest::newRow("already .bmp") << QStringLiteral("chart.bmp") << QStringLiteral("chart.bmp");
        QTest::newRow("upper case") << QStringLiteral("chart.BMP") << QStringLiteral("chart.BMP");
        QTest::newRow("mixed case") << QStringLiteral("chart.bMp") << QStringLiteral("chart.bMp");
        QTest::newRow("bmp not at the end")
            << QStringLiteral("chart.bmp.txt") << QStringLiteral("chart.bmp.txt.bmp");
        QTest::newRow("bmp without a dot") << QStringLiteral("chartbmp") << QStringLiteral("chartbmp.bmp");
    }
    void savesTheChartAsShown() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        WindowFixture fx(true);
        fx.revealPanel();
        drawSomething(*fx.form);
        // The dialog answers with the typed name, while the message, the folder and the picture
        // are checked against the written one.
        const QString path = fx.dir.filePath(written);
        fx.seams->saveFiles << fx.dir.filePath(typed);
        ui::click(*fx.form, "СохрВBMP");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages,
                 QStringList{QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(path))});
        // The exact list also shows that no second file was left, such as one under the name
        // without its ending.
        QCOMPARE(entries(fx.dir.path()), QStringList{written});

        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // A widget's size is in logical units and the picture's in pixels: at a ratio of 2, a
        // chart of 400 by 300 gives 800 by 600.
        const qreal ratio = ui::find<GrafikChart>(*fx.form, "Chart1")->devicePixelRatioF();
        QCOMPARE(image.size(), ui::find<GrafikChart>(*fx.form, "Chart1")->size() * ratio);
        // The picture is the chart as it stands on the screen: border, title, both series.
        const QImage shown = ui::find<GrafikChart>(*fx.form, "Chart1")->grab().toImage().convertToFormat(image.format());
        // The grabbed picture was converted to the file's pixel format because images of different
        // formats do not compare equal. The chart must stay unchanged between the save and the
        // grab.
        QCOMPARE(image, shown);
    }

    void replacesAnExistingFile() {
        WindowFixture fx(true);
        fx.revealPanel();
        const QString path = fx.dir.filePath("chart.bmp");
        {
            // The inner block closes the file, so its old contents are on disk before the command
            // replaces them.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        fx.seams->saveFiles << path;
        ui::click(*fx.form, "СохрВBMP");
        QVERIFY(fx.seams->errors.isEmpty());
        // Reading back a picture of the chart's full size proves that the old text is gone, as it
        // could not be decoded as an image.
        QCOMPARE(QImageReader(path).read().size(),
                 ui::find<GrafikChart>(*fx.form, "Chart1")->size() * ui::find<GrafikChart>(*fx.form, "Chart1")->devicePixelRatioF());
    }

    // Root may write anywhere, so the target is made impossible: a folder that is missing, or a
    // path that runs through a regular file.
    void unwritableTarget_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("missing folder") << QStringLiteral("нет такой папки/chart");
        QTest::newRow("under a regular file") << QStringLiteral("blocker/chart.bmp");
    }
    void unwritableTarget() {
        QFETCH(QString, typed);
        WindowFixture fx(true);
        fx.revealPanel();
        {
            // An empty regular file, present in both rows. In the second the path treats it as a
            // folder, which fails whatever the user's rights are.
            QFile blocker(fx.dir.filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        fx.seams->saveFiles << fx.dir.filePath(typed);
        ui::click(*fx.form, "СохрВBMP");
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].startsWith(QStringLiteral("Не удалось сохранить файл")),
                 qPrintable(fx.seams->errors[0]));
        // The first row types just "chart", so the error has to name the file with its ending
        // added.
        QVERIFY(fx.seams->errors[0].contains(QStringLiteral("chart.bmp")));
        // A failed save leaves the folder as it was: the missing folder is not created, no partial
        // file remains and the blocker is still empty.
        QCOMPARE(entries(fx.dir.path()), QStringList{"blocker"});
        QCOMPARE(QFileInfo(fx.dir.filePath("blocker")).size(), 0);
    }
};

// The chart is a widget and is grabbed as a picture, so this test needs the full application,
// unlike one that only computes.
QTEST_MAIN(ExportTest)
#include "tst_export.moc"
