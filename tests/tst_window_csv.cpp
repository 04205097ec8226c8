// SPDX-License-Identifier: GPL-3.0-or-later
// Points to and from CSV files and the clipboard through the window's commands: what is written,
// where read points land, and bad files refused with the graph left untouched.
#include "export/CsvPoints.h"
#include "support/DatabaseScenes.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QtTest>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file. The callers
// expect a header or a fixed number of rows, so a file that was never written still fails their
// checks.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opened without the text flag, so CR LF pairs and zero bytes reach the disk as given. The file
// closes when f goes out of scope, before the window reads it. A failed check marks the test
// failed but returns only from this helper.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Copies the coordinates into a vector of its own, so a snapshot taken before a command does not
// change with the list.
std::vector<StoredPoint> pointsOf(const PointList& list) {
    return {list.coordinates().begin(), list.coordinates().end()};
}

// The four-iterator form of std::equal makes lists of different lengths unequal instead of reading
// past the shorter one. Numbers are compared with plain ==, without a tolerance, and the colour
// counts as well.
bool samePoints(const std::vector<StoredPoint>& a, const std::vector<StoredPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const StoredPoint& p, const StoredPoint& q) {
        return p.Koordin_X == q.Koordin_X && p.Koordin_Y == q.Koordin_Y && p.Cvet == q.Cvet;
    });
}

// Kinds 1 and 2 are the two arbitrary graphs; any other number gives the formula graph's command.
QAction* exportCommand(TForm_Glavn& f, int kind) {
    return kind == 1 ? ui::find<QAction>(f, "ЭкспортCSV1") : kind == 2 ? ui::find<QAction>(f, "ЭкспортCSV2") : ui::find<QAction>(f, "ЭкспортCSVФормулы");
}

} // namespace

class WindowCsvTest : public QObject {
    Q_OBJECT
private slots:
    // The tests type and expect a decimal comma, such as "1,5" in the clipboard text, so the
    // default locale must be Russian before the first window is built, whatever the machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void exportWritesTheGraphsPoints_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("filter"); // 0: Russian, 1: international
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("graph 1, Russian") << 1 << 0 << QStringLiteral("out") << QByteArray("X;Y;");
        QTest::newRow("graph 2, international") << 2 << 1 << QStringLiteral("out.csv") << QByteArray("X,Y,");
        // The extension is recognised in any letter case: OUT.CSV must be written under that very
        // name and not as OUT.CSV.csv.
        QTest::newRow("formula graph, extension in capitals")
            << 3 << 0 << QStringLiteral("OUT.CSV") << QByteArray("X;Y;");
    }
    void exportWritesTheGraphsPoints() {
        QFETCH(int, kind);
        QFETCH(int, filter);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, header);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // The values are chosen to be hard on number formatting: 0.1 has no exact binary form, and
        // 1e-300 is lost by any output with a fixed number of decimals.
        makeGraph(f, kind, QStringLiteral("Опыт"), {{1.5, 2}, {0.1, -3}, {4, 1e-300}});
        const QString path = QDir(fx.dir.path()).filePath(chosen);
        // Both answers are queued before the command runs, because the file dialog is answered
        // from these lists while trigger() is still executing.
        fx.seams->saveFiles << path;
        fx.seams->saveFilterChoices << filter;
        exportCommand(f, kind)->trigger();
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        // Works out the expected name the way the command should: "out" becomes "out.csv", while a
        // name already ending in .csv stays as it is.
        const QString written =
            path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? path : path + ".csv";
        QCOMPARE(fx.seams->messages.last(),
                 QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(written)));
        // The dialog offered both dialects; the one chosen decides the file.
        QVERIFY(fx.seams->saveRequests.last().filter.contains(QStringLiteral(";;")));
        const QByteArray bytes = readAll(written);
        // The byte order mark and the header are checked against literals. The comparison below
        // uses the same writer as the program and would not notice if both changed together.
        QVERIFY(bytes.startsWith(QByteArray("\xEF\xBB\xBF") + header));
        QCOMPARE(bytes, writePointsCsv(f.document().list(slotOfKind(kind)).coordinates(),
                                       filter == 0 ? kCsvRussian : kCsvInternational));
    }

    // Numbers typed into the point boxes are written as typed, negative ones included.
    void typedNumbersAreExportedAsTyped_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
    }
    // Drives the boxes by keyboard and the plus button by mouse, so the numbers pass through the
    // real text parsing before they are exported.
    void typedNumbersAreExportedAsTyped() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        NumberBox* x = kind == 1 ? ui::find<NumberBox>(f, "NumberBox2") : ui::find<NumberBox>(f, "NE_X2");
        NumberBox* y = kind == 1 ? ui::find<NumberBox>(f, "NumberBox3") : ui::find<NumberBox>(f, "NE_Y2");
        // The first pair is typed with a decimal comma, the second with a point. Both must be
        // understood, and both must come out with a comma in the Russian file.
        for (const auto& [tx, ty] : {std::pair{"0,1", "-3,5"}, std::pair{"-3.5", "0.0628"}}) {
            for (auto [box, text] : {std::pair{x, tx}, std::pair{y, ty}}) {
                // Ctrl+A selects the old text, so the typed characters replace it instead of being
                // added to it. Return completes the entry before the next box or the button is
                // used.
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QString::fromLatin1(text));
                QTest::keyClick(box, Qt::Key_Return);
            }
            QTest::mouseClick(kind == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
        }
        const QString path = QDir(fx.dir.path()).filePath(QStringLiteral("typed.csv"));
        fx.seams->saveFiles << path;
        fx.seams->saveFilterChoices << 0;
        exportCommand(f, kind)->trigger();
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        // Four pieces are expected: the header, two points and the empty piece after the last line
        // break.
        const QList<QByteArray> rows = readAll(path).split('\n');
        QCOMPARE(rows.size(), 4);
        // The point typed second comes first, because the plus button inserts by X: -3.5 goes
        // before 0.1.
        QVERIFY2(rows[1].startsWith("-3,5;0,0628;"), rows[1].constData());
        QVERIFY2(rows[2].startsWith("0,1;-3,5;"), rows[2].constData());
    }

    void exportRefusals() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // An empty graph: nothing to ask for.
        ui::click(f, "ЭкспортCSV2");
        // An empty request list means that the refusal came before the dialog, so the user is not
        // asked for a file name in vain.
        QVERIFY(fx.seams->saveRequests.isEmpty());
        QCOMPARE(fx.seams->messages.last(), QStringLiteral("В 2-м графике нет точек: сохранять нечего."));
        // A folder that is not there: an error, and no file.
        makeGraph(f, 1, QStringLiteral("Опыт"), {{1, 2}});
        const QString path = QDir(fx.dir.path()).filePath(QStringLiteral("нет такой папки/out.csv"));
        fx.seams->saveFiles << path;
        ui::click(f, "ЭкспортCSV1");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY(fx.seams->errors.first().startsWith(QStringLiteral("Не удалось сохранить файл")));
        QVERIFY(!QFile::exists(path));
    }

    // Each command names its own graph: where there is nothing to save, whose points the dialog
    // saves and under what file name, and into which graph points are loaded.
    void theDialogsAndRefusalsNameTheGraph_data() {
        // The same graph is named in three grammatical cases, since the refusal, the save dialog
        // and the load dialog each put it into a different sentence.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("whose");
        QTest::addColumn<QString>("into"); // empty: no command loads into it
        QTest::newRow("graph 1") << 1 << QStringLiteral("1-м графике") << QStringLiteral("1-го графика")
                                 << QStringLiteral("1-й график");
        QTest::newRow("graph 2") << 2 << QStringLiteral("2-м графике") << QStringLiteral("2-го графика")
                                 << QStringLiteral("2-й график");
        QTest::newRow("formula graph")
            << 3 << QStringLiteral("графике по формуле") << QStringLiteral("графика по формуле") << QString();
    }
    void theDialogsAndRefusalsNameTheGraph() {
        QFETCH(int, kind);
        QFETCH(QString, where);
        QFETCH(QString, whose);
        QFETCH(QString, into);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // Triggered first while the graph is still empty, to get the refusal; the same command
        // after makeGraph gets as far as the dialog.
        exportCommand(f, kind)->trigger();
        QVERIFY(fx.seams->saveRequests.isEmpty());
        QCOMPARE(fx.seams->messages.last(), QStringLiteral("В %1 нет точек: сохранять нечего.").arg(where));

        makeGraph(f, kind, QStringLiteral("Опыт"), {{1, 2}});
        exportCommand(f, kind)->trigger(); // no file chosen: nothing is written
        QVERIFY(!fx.seams->saveRequests.isEmpty());
        QCOMPARE(fx.seams->saveRequests.last().title,
                 QStringLiteral("Сохранить точки %1 в файл CSV").arg(whose));
        QCOMPARE(fx.seams->saveRequests.last().fileName, QStringLiteral("Точки %1.csv").arg(whose));

        // The formula graph has no load command, so its row ends here.
        if (into.isEmpty()) return;
        (kind == 1 ? ui::find<QAction>(f, "ИмпортCSV1") : ui::find<QAction>(f, "ИмпортCSV2"))->trigger(); // no file chosen: nothing is read
        QVERIFY(!fx.seams->openRequests.isEmpty());
        QCOMPARE(fx.seams->openRequests.last().title,
                 QStringLiteral("Загрузить точки в %1 из файла CSV").arg(into));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
    }

    void importPlacesThePointsAndKeepsTheirColours() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        makeGraph(f, 2, QStringLiteral("Опыт"), {{1, 10}, {3, 30}});
        const QString path = QDir(fx.dir.path()).filePath(QStringLiteral("точки.csv"));
        // The four rows cover the forms a colour may take: opaque, an empty third field, no third
        // field at all, and one with an alpha of 80. The X values are out of order and 3 is
        // already in the graph.
        write(path,
              QStringLiteral("X;Y;Цвет\r\n2;20;#FF00FF00\r\n0;5;\r\n4,5;1\r\n3;31;#80112233\r\n").toUtf8());
        fx.seams->openFiles << path;
        ui::click(f, "ИмпортCSV2");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages.last(), QStringLiteral("Загружено точек: 4."));
        const PointList& l = f.List_Grafiki_2;
        // Each where the plus button would have put it: after the last point not larger in X.
        QCOMPARE(listXs(l), (QList<double>{0, 1, 2, 3, 3, 4.5}));
        // The loaded 3;31 stands after the stored 3;30: with equal X the new point goes behind the
        // old one, here to index 4.
        QCOMPARE(l.y(4), 31.0);
        QCOMPARE(l.color(2), qint32(0xFF00FF00u));
        QCOMPARE(l.color(4), qint32(0x80112233u));
        // No colour in the file: the colour chosen for input.
        QCOMPARE(l.color(0), ui::find<ColorComboBox>(f, "ColorComboBox1")->color());
        QCOMPARE(l.color(5), ui::find<ColorComboBox>(f, "ColorComboBox1")->color());
        // The command of graph 2 must not touch graph 1.
        QVERIFY(f.List_Grafiki_1.isEmpty());
        verifySeriesMatchLists(f);
    }

    void importRefusesWhole_data() {
        QTest::addColumn<QByteArray>("content"); // none: the file is gone when it is read
        QTest::addColumn<QString>("error");
        QTest::newRow("a word among numbers")
            << QByteArray("X;Y\n5;6\n7;abc\n")
            << QStringLiteral("Строка 3, столбец 2: ожидалось число, найдено «abc»");
        // QByteArray("") is empty but not null, so a file of zero length is written. The last
        // row's QByteArray() is null, and then no file is made at all.
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("Файл пуст");
        // The length is given because the data contains zero bytes; without it the array would end
        // at the first of them.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                                << QStringLiteral("двоичные данные");
        QTest::newRow("gone after it was chosen") << QByteArray() << QStringLiteral("его больше нет");
    }
    void importRefusesWhole() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        makeGraph(f, 1, QStringLiteral("Опыт"), {{1, 10}, {3, 30}});
        // Taken before the import, so that a partly applied file shows up as a difference in
        // points, order or colours.
        const std::vector<StoredPoint> before = pointsOf(f.List_Grafiki_1);
        const QString path = QDir(fx.dir.path()).filePath(QStringLiteral("точки.csv"));
        if (!content.isNull()) write(path, content);
        fx.seams->openFiles << path;
        ui::click(f, "ИмпортCSV1");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(error), qPrintable(fx.seams->errors.first()));
        QVERIFY(samePoints(pointsOf(f.List_Grafiki_1), before));
        verifySeriesMatchLists(f);
    }

    void copyAndPaste() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        makeGraph(f, 1, QStringLiteral("Опыт"), {{1.5, 2}, {-0.25, 3}});
        // Focus decides which graph the copy and paste commands serve, and a widget gets keyboard
        // focus only in an active window.
        f.activateWindow();
        ui::find<QTabWidget>(f, "Закладки")->setFocus();
        ui::click(f, "КопироватьТочки");
        // What a spreadsheet takes: a tab between X and Y and the locale's decimal comma.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,5\t2\n-0,25\t3\n"));
        // From graph 2's boxes the command serves graph 2.
        ui::find<NumberBox>(f, "NE_X2")->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("X\tY\n2,5\t7\n0\t1\n"));
        ui::click(f, "ВставитьТочки");
        // The pasted header is skipped and the points are placed by X: 2.5 was first in the text
        // but ends up after 0.
        QCOMPARE(listXs(f.List_Grafiki_2), (QList<double>{0, 2.5}));
        // Ctrl+V on the panel itself pastes into graph 1.
        ui::find<QTabWidget>(f, "Закладки")->setFocus();
        // Focus may arrive only after some events are processed, so the test waits for it before
        // sending the key.
        QTRY_VERIFY(ui::find<QTabWidget>(f, "Закладки")->hasFocus());
        QTest::keyClick(ui::find<QTabWidget>(f, "Закладки"), Qt::Key_V, Qt::ControlModifier);
        // Graph 1 holds 1.5, -0.25 in that order. 2.5 goes to the end; 0 goes after -0.25, the
        // last point not larger than it. The clipboard still holds the text pasted into graph 2.
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1.5, -0.25, 0, 2.5}));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        // Text that is no table of points: refused, the graph untouched.
        const std::vector<StoredPoint> before = pointsOf(f.List_Grafiki_1);
        QApplication::clipboard()->setText(QStringLiteral("1;2\nсорок;3\n"));
        ui::click(f, "ВставитьТочки");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY(fx.seams->errors.first().contains(QStringLiteral("Строка 2, столбец 1")));
        QVERIFY(samePoints(pointsOf(f.List_Grafiki_1), before));
        verifySeriesMatchLists(f);
    }
};

// QTEST_MAIN supplies main() with the application object. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowCsvTest)
#include "tst_window_csv.moc"
