// SPDX-License-Identifier: GPL-3.0-or-later
// The report with the chart and its points through the window: chosen from the menu, written to
// the temporary folder and opened, or saved where the user chooses when it cannot be opened.
#include "export/ChartReport.h"
#include "support/DatabaseScenes.h"
#include "support/OdtText.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// Compared with the window's message character for character, so a change of wording in the
// program has to be made here as well.
const QString kNothing = QStringLiteral("На графике нет точек: отчёт составлять не из чего.");

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing two
// results therefore proves something only when one of the files is already known to have content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Chooses the command with a click on its item in the "Сохранения" menu, opened under its title.
void chooseReport(TForm_Glavn& f) {
    QMenuBar* bar = ui::find<QMenuBar>(f, "MainMenu1");
    // A failed QVERIFY in a helper returns from the helper, not from the test that called it. The
    // test then goes on, and its own checks of messages and documents run without a report having
    // been asked for.
    QVERIFY(ui::find<QMenu>(f, "MenuItem_Save")->menuAction()->isEnabled());
    // The item's rectangle is in the menu bar's coordinates while popup() takes screen
    // coordinates, hence mapToGlobal. popup() returns at once, unlike exec(), which would block
    // here before the click could be sent.
    ui::find<QMenu>(f, "MenuItem_Save")->popup(bar->mapToGlobal(bar->actionGeometry(ui::find<QMenu>(f, "MenuItem_Save")->menuAction()).bottomLeft()));
    QTRY_VERIFY(ui::find<QMenu>(f, "MenuItem_Save")->isVisible());
    // actionGeometry() is in the menu's own coordinates, the ones mouseClick expects for that
    // widget. The wait above lets the menu be laid out before the rectangle is asked for.
    QTest::mouseClick(ui::find<QMenu>(f, "MenuItem_Save"), Qt::LeftButton, {},
                      ui::find<QMenu>(f, "MenuItem_Save")->actionGeometry(ui::find<QAction>(f, "ОтчётСГрафиком")).center());
    // The menu has to be closed again before the caller goes on, because a test may choose the
    // command a second time.
    QTRY_VERIFY(!ui::find<QMenu>(f, "MenuItem_Save")->isVisible());
}

// Fails unless the runs stand in the lines in this order.
void verifyRuns(const QStringList& lines, const QList<QStringList>& runs) {
    // First line not yet used up by a run already found. Each search starts there, so the runs
    // cannot overlap or swap places, while other lines may stand between them.
    qsizetype from = 0;
    for (const QStringList& run : runs) {
        const qsizetype at = indexOfRun(lines.mid(from), run);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("not found in order: %1\n--- document:\n%2")
                                         .arg(run.join(QStringLiteral(" | ")), lines.mid(0, 40).join('\n'))));
        from += at + run.size();
    }
}

// When the entry cannot be read, the error text is returned as the sole paragraph. A check of the
// lines then fails and prints the reason in its "document" part instead of showing an empty list.
QStringList paragraphs(const QString& path) {
    QString error;
    const QStringList out = odtParagraphs(zipEntry(path, QStringLiteral("content.xml"), &error));
    return error.isEmpty() ? out : QStringList{error};
}

// Point i is (i, 2i), so the cells of any table row can be worked out: row 3 holds 3, 2 and 4. The
// rows for the cut table rely on this.
QList<QPointF> rising(int n) {
    QList<QPointF> out;
    for (int i = 0; i < n; ++i)
        out << QPointF(i, 2 * i);
    return out;
}

} // namespace

// Each test builds a window of its own and reads what the program did from the fixture's seams:
// errors, messages, questions, opened documents and save requests. The temporary folder, TMPDIR
// and the default locale are shared by the whole run, so a test that changes them has to put them
// back.
class WindowOdtTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_temp; // the user's temporary folder for these tests

    // Hidden files are listed too, so a leftover under a dotted name would also break the exact
    // comparisons made with this list.
    QStringList tempFiles() const {
        return QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        // QDir::tempPath() reads TMPDIR on Unix. The next line checks that the change took effect,
        // since otherwise the tests would look for reports in one folder while the program wrote
        // them to another. Canonical paths are compared because a temporary folder may be reached
        // through a symbolic link.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp.path()).canonicalPath());
        // Runs before the data functions, which format the expected numbers with a plain
        // QLocale().
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    // Qt Test calls this after each data row, also after a failed one. The tests compare the
    // folder's whole contents, so a report left by one row would make the next fail.
    void cleanup() {
        QDir temp(m_temp.path());
        for (const QString& f : tempFiles())
            temp.remove(f);
    }

    void writesAndOpensTheReport_data() {
        QTest::addColumn<QList<int>>("kinds"); // graphs made: 1, 2, 3
        QTest::addColumn<int>("points");       // in graph 1 when more than two
        QTest::addColumn<bool>("formulaTab");
        QTest::addColumn<QList<QStringList>>("runs");
        // Matched against whole paragraphs, not parts of them: a heading listed here may still
        // occur inside a longer line.
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("messages");
        // Each table cell is a paragraph of its own, read row by row. After the three column
        // heads, "1", "1,5", "2" is the first point (1.5, 2) and "2", "0,1", "-3" the second,
        // (0.1, -3).
        QTest::newRow("graph 1 and graph 2")
            << QList<int>{1, 2} << 2 << false
            << QList<QStringList>{{"Отчёт о графиках"},
                                  {"1-й график", "Название: Первый", "Дата: 03.04.2024 05:06:07",
                                   "Описание: описание Первый"},
                                  {"№", "X", "Y", "1", "1,5", "2", "2", "0,1", "-3"},
                                  {"2-й график", "Название: Второй"},
                                  {"№", "X", "Y", "1", "5", "6,25"}}
            << QStringList{"График по формуле"} << QStringList{};
        QTest::newRow("formula graph on its tab")
            << QList<int>{3} << 2 << true
            << QList<QStringList>{{"График по формуле", "Название: Синус", "Дата: 03.04.2024 05:06:07",
                                   "Описание: описание Синус", "Формула: Синус"},
                                  {"№", "X", "Y", "1", "1,5", "2", "2", "0,1", "-3"}}
            << QStringList{"1-й график", "2-й график"} << QStringList{};
        // Past both limits: the table is cut, the picture drawn at the resolution of the screen.
        const int many = int(std::max<std::size_t>(kChartReportTableRows, kChartReportPrintPoints)) + 1;
        // Sentences show numbers in the form of the locale, with its digit grouping, while the
        // table cells below are expected as plain QString::number() digits.
        const QString limit = QLocale().toString(kChartReportTableRows);
        // The last row kept is the one numbered with the limit, holding the point at index limit -
        // 1. With a limit of 1000 it would read 1000, 999, 1998, and 1001 must not appear. That
        // last check needs an even limit: the Y values are even numbers, so an even 1002 after a
        // limit of 1001 would turn up among them.
        QTest::newRow("graph 1 longer than the table")
            << QList<int>{1} << many << false
            << QList<QStringList>{{QStringLiteral("Точек: %1").arg(QLocale().toString(many)),
                                   QStringLiteral(
                                       "В таблице первые %1 точек из %2; все точки графика можно сохранить в "
                                       "файл CSV.")
                                       .arg(limit, QLocale().toString(many))},
                                  {QString::number(kChartReportTableRows),
                                   QString::number(kChartReportTableRows - 1),
                                   QString::number(2 * (kChartReportTableRows - 1))}}
            << QStringList{QString::number(kChartReportTableRows + 1)}
            << QStringList{QStringLiteral("В таблицу отчёта вошли не все точки (1-го графика — первые %1 из "
                                          "%2): таблица длиннее составлялась бы минутами. Все точки можно "
                                          "сохранить в файл CSV из меню «Сохранения».")
                               .arg(limit, QLocale().toString(many))};
    }
    void writesAndOpensTheReport() {
        QFETCH(QList<int>, kinds);
        QFETCH(int, points);
        QFETCH(bool, formulaTab);
        QFETCH(QList<QStringList>, runs);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, messages);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // Beside the two other report commands.
        const QList<QAction*> items = ui::find<QMenu>(f, "MenuItem_Save")->actions();
        // actions() also lists separators, so a separator or another command between the two items
        // would fail this.
        QCOMPARE(items.indexOf(ui::find<QAction>(f, "ОтчётСГрафиком")), items.indexOf(ui::find<QAction>(f, "СохрВWordФормула")) + 1);
        for (int kind : kinds) {
            if (kind == 2) {
                makeGraph(f, 2, QStringLiteral("Второй"), {{5, 6.25}});
            } else {
                const QString name = kind == 1 ? QStringLiteral("Первый") : QStringLiteral("Синус");
                // The second point has the smaller X on purpose: the table is expected to list the
                // points in the order given here, not sorted by X.
                makeGraph(f, kind, name, points > 2 ? rising(points) : QList<QPointF>{{1.5, 2}, {0.1, -3}});
            }
        }
        if (formulaTab) ui::find<QTabWidget>(f, "Закладки")->setCurrentWidget(ui::find<QWidget>(f, "TabItem_grafik_formula"));

        chooseReport(f);

        // Checked first and with the texts, so that when a report fails the log shows the cause
        // rather than a wrong count of documents.
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, messages);
        QCOMPARE(fx.seams->questions, QStringList{});
        // Stops the test before first() is called on an empty list.
        QCOMPARE(fx.seams->documents.size(), 1);
        const QString path = fx.seams->documents.first();
        QCOMPARE(QFileInfo(path).canonicalPath(), QDir(m_temp.path()).canonicalPath());
        QVERIFY(path.endsWith(QStringLiteral(".odt")));
        // The report must be the one file there: nothing used on the way to making it may stay
        // behind.
        QCOMPARE(tempFiles(), QStringList{QFileInfo(path).fileName()});
        const QStringList lines = paragraphs(path);
        verifyRuns(lines, runs);
        for (const QString& a : absent)
            QVERIFY2(!lines.contains(a), qPrintable(a));
        // The chart drawn anew, at print resolution unless its graphs are too large for that.
        QString error;
        const QImage picture = odtPicture(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The picture follows the number of points, not the table. Above the print limit it has
        // the size of the chart widget on screen; up to the limit it has a fixed width.
        if (std::size_t(points) > kChartReportPrintPoints) {
            QCOMPARE(picture.size(), ui::find<GrafikChart>(f, "Chart1")->size());
        } else {
            QCOMPARE(picture.width(), kChartReportPicturePixels);
            // The height keeps the proportions of the chart on screen. If the fixed width were
            // 2000 and the chart 800 by 500, it would be 2000 * 500 / 800 = 1250.
            QCOMPARE(picture.height(),
                     qRound(double(kChartReportPicturePixels) * ui::find<GrafikChart>(f, "Chart1")->height() / ui::find<GrafikChart>(f, "Chart1")->width()));
        }

        // A second report while the first may still be open is a file of its own.
        chooseReport(f);
        QCOMPARE(fx.seams->documents.size(), 2);
        QVERIFY(fx.seams->documents[0] != fx.seams->documents[1]);
        // Writing the second report must leave the first in place, as another program may be
        // reading it.
        QCOMPARE(tempFiles().size(), 2);
    }

    void russianWhateverTheSystemLocale() {
        // Under the C locale too: the month by its Russian name, the decimal comma.
        QLocale::setDefault(QLocale::c());
        // A failed check returns from the test early, so the locale is put back by a guard. It
        // holds for the whole process, and the expected texts of later tests are built with it.
        const auto restore =
            qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); });
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        makeGraph(f, 1, QStringLiteral("Первый"), {{1.5, 2}, {0.1, -3}});

        chooseReport(f);

        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->documents.size(), 1);
        const QStringList lines = paragraphs(fx.seams->documents.first());
        // The moment of making is not known to the test, so the form is checked and not the value:
        // a day of one or two digits, the month in the genitive, the year and the time.
        const QRegularExpression made(QStringLiteral(
            "^Составлен \\d{1,2} (января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|"
            "декабря) \\d{4} г\\., \\d\\d:\\d\\d$"));
        QVERIFY2(lines.indexOf(made) >= 0, qPrintable(lines.mid(0, 6).join('\n')));
        // The date the points were made on, as the program wrote it.
        QVERIFY2(lines.indexOf(QRegularExpression(QStringLiteral("^Дата: \\d\\d\\.\\d\\d\\.\\d{4} "
                                                                 "\\d\\d:\\d\\d:\\d\\d$"))) >= 0,
                 qPrintable(lines.mid(0, 10).join('\n')));
        verifyRuns(lines, {{"№", "X", "Y", "1", "1,5", "2", "2", "0,1", "-3"}});
    }

    void nothingToReport_data() {
        QTest::addColumn<bool>("graph2");
        QTest::newRow("no points at all") << false;
        // What counts is the points on screen, not what a graph once held.
        QTest::newRow("graph 2 cleared") << true;
    }
    void nothingToReport() {
        QFETCH(bool, graph2);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        if (graph2) {
            makeGraph(f, 2, QStringLiteral("Второй"), {{5, 6}});
            f.history().document().clear(GraphSlot::Graph2);
        }
        // The menu has to be enabled even with nothing to report; the refusal comes as a message
        // after the command is chosen.
        chooseReport(f);
        QCOMPARE(fx.seams->messages, QStringList{kNothing});
        QCOMPARE(fx.seams->errors, QStringList{});
        QCOMPARE(fx.seams->documents, QStringList{});
        QCOMPARE(tempFiles(), QStringList{});
    }

    void openerFails_data() {
        QTest::addColumn<bool>("noProgram"); // else the opener starts and fails
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("chosen"); // in the fixture's folder; empty: the dialog is cancelled
        // The file expected in that folder afterwards; empty when none may appear.
        QTest::addColumn<QString>("saved");
        QTest::newRow("no program, not saved") << true << false << QString() << QString();
        // A name without an extension gets ".odt".
        QTest::newRow("no program, saved where chosen") << true << true << "отчёт"
                                                        << "отчёт.odt";
        QTest::newRow("no program, dialog cancelled") << true << true << QString() << QString();
        QTest::newRow("opener failed, not saved") << false << false << QString() << QString();
        // An extension already there counts in any case of letters, so the name stays as typed and
        // does not become "копия.ODT.odt".
        QTest::newRow("opener failed, saved where chosen") << false << true << "копия.ODT"
                                                           << "копия.ODT";
    }
    void openerFails() {
        QFETCH(bool, noProgram);
        QFETCH(bool, answer);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        makeGraph(f, 1, QStringLiteral("Первый"), {{1.5, 2}, {0.1, -3}});
        // The two flags pick different failures. With noProgram the document does not open at all;
        // otherwise the opener starts and then fails.
        fx.seams->documentOpens = !noProgram;
        fx.seams->documentOpenerFails = !noProgram;
        // The reply and the file name are queued before the command, since the question and the
        // dialog come up while chooseReport is still running. A cancelled dialog is an empty
        // queue.
        fx.seams->answers << answer;
        if (!chosen.isEmpty()) fx.seams->saveFiles << fx.dir.filePath(chosen);

        chooseReport(f);

        QCOMPARE(fx.seams->errors, QStringList{});
        // The seam records the attempt even when opening fails, so the path is known in both
        // cases.
        QCOMPARE(fx.seams->documents.size(), 1);
        const QString opened = fx.seams->documents.first();
        QCOMPARE(fx.seams->questions.size(), 1);
        const QString question = fx.seams->questions.first();
        if (noProgram) {
            QCOMPARE(question,
                     QStringLiteral("Отчёт не открыт: нет программы для документов\nСохранить отчёт в "
                                    "файл, чтобы открыть его позже?"));
            // Nobody could see it in the temporary folder.
            QCOMPARE(tempFiles(), QStringList{});
        } else {
            QCOMPARE(question,
                     QStringLiteral("Отчёт не удалось открыть (программа открытия завершилась с кодом "
                                    "4). Он сохранён во временной папке в файле %1.\nСохранить его в "
                                    "выбранном месте?")
                         .arg(QDir::toNativeSeparators(opened)));
            // Whole, to be opened by hand.
            QCOMPARE(tempFiles(), QStringList{QFileInfo(opened).fileName()});
            verifyRuns(paragraphs(opened), {{"1-й график", "Название: Первый"}});
        }
        // The save dialog follows a yes and must not appear after a no.
        QCOMPARE(fx.seams->saveRequests.size(), answer ? 1 : 0);
        if (answer) QVERIFY(fx.seams->saveRequests.first().filter.contains(QStringLiteral("*.odt")));
        // QDir matches name filters without regard to case unless told otherwise, so this also
        // finds "копия.ODT".
        const QStringList inFolder = QDir(fx.dir.path()).entryList({QStringLiteral("*.odt")}, QDir::Files);
        // Refusing and cancelling end alike: no file in the folder and no message about one saved.
        if (saved.isEmpty()) {
            QCOMPARE(inFolder, QStringList{});
            QCOMPARE(fx.seams->messages, QStringList{});
            return;
        }
        QCOMPARE(inFolder, QStringList{saved});
        const QString path = fx.dir.filePath(saved);
        QCOMPARE(fx.seams->messages,
                 QStringList{QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(path))});
        verifyRuns(paragraphs(path), {{"Отчёт о графиках"},
                                      {"1-й график", "Название: Первый"},
                                      {"№", "X", "Y", "1", "1,5", "2", "2", "0,1", "-3"}});
        // The saved file must be a byte for byte copy of the temporary one. With no program the
        // temporary file has already been removed, so there is nothing to compare with.
        if (!noProgram) QCOMPARE(readAll(path), readAll(opened));
    }

    void unwritableTargetLeavesNothing_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("folderThere"); // a folder stands at the target itself
        QTest::newRow("missing folder") << QStringLiteral("нет такой папки/отчёт.odt") << false;
        QTest::newRow("a folder where the file must be") << QStringLiteral("отчёт.odt") << true;
    }
    void unwritableTargetLeavesNothing() {
        QFETCH(QString, target);
        QFETCH(bool, folderThere);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        makeGraph(f, 2, QStringLiteral("Второй"), {{5, 6}});
        const QString path = fx.dir.filePath(target);
        if (folderThere) QVERIFY(QDir().mkpath(path));
        // Called before and after the command. Folders and hidden files are included, so a missing
        // folder created on the way or a half-written file would show as a difference.
        const auto entries = [&] {
            return QDir(fx.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        // Taken after mkpath, so that the folder standing at the target is in both lists.
        const QStringList before = entries();
        fx.seams->documentOpens = false;
        fx.seams->answers << true;
        fx.seams->saveFiles << path;

        chooseReport(f);

        QCOMPARE(fx.seams->errors.size(), 1);
        QCOMPARE(
            fx.seams->errors.first(),
            QStringLiteral("Не удалось сохранить отчёт в файл \"%1\": папка не существует, недоступна для "
                           "записи или диск переполнен.")
                .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(entries(), before);
        // In the first row nothing may stand at the path, and in the second the folder must still
        // be a folder, not replaced by the report.
        QCOMPARE(QFileInfo(path).isDir(), folderThere);
        QCOMPARE(fx.seams->messages, QStringList{});
        // The temporary report goes away even though saving it elsewhere failed.
        QCOMPARE(tempFiles(), QStringList{});
        // The graph is untouched.
        QCOMPARE(listXs(f.List_Grafiki_2), QList<double>{5});
    }
};

QTEST_MAIN(WindowOdtTest)
#include "tst_window_odt.moc"
