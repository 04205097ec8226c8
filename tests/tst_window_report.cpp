// SPDX-License-Identifier: GPL-3.0-or-later
// The two report commands with graphs saved in and loaded from a real database.
#include "support/RtfText.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Runs the two report commands of the form as a user would and reads back the RTF they produce.
// Each test builds its own WindowFixture, lets prepare() connect it and save three graphs, picks
// graphs in the combo boxes, triggers a command, then compares what the fixture's seams recorded
// (messages, errors, questions, opened documents) with what it expects. Reports land in a
// temporary folder that initTestCase() makes the process-wide one and cleanup() empties after each
// row, so file counts start from zero. The shipped template's paragraphs, read once at the start,
// serve as the expected tail of a report.
const QString kOnlySaved = QStringLiteral("Вывод только сохранённых в базе.");
// Used as a negative check: other failures share the "!Ошибка:\t" start, so tests must rule this
// text out to know that the template or folder was blamed.
const QString kNoWord = QStringLiteral("!Ошибка:\t Word не установлен. ");
// Built from the source directory at compile time, so the tests find it from whatever working
// directory they are run in.
const QString kShippedTemplate = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../Data/Source.doc");
// Two different dates let a test tell whose date heads the report. Graph 1 is saved with this one,
// graph 2 and the formula graph with the next.
const QString kDate1 = QStringLiteral("03.04.2024 05:06:07");
const QString kDate2 = QStringLiteral("10.11.2025 12:13:14");

// A file that can't be opened reads as empty, exactly like an empty file; a caller that must tell
// the two apart needs its own check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves a graph of a kind (1, 2, 3) through the window's save command.
void save(WindowFixture& fx, int kind, const QString& name, const QString& date, const QList<QPointF>& xy) {
    TForm_Glavn& f = *fx.form;
    // Name, date and description are repeated in every point, so an empty xy would carry none of
    // them into the document.
    std::vector<TPointG> points;
    for (const QPointF& xyi : xy) {
        TPointG p;
        p.Koordin_X = xyi.x();
        p.Koordin_Y = xyi.y();
        p.Name_Grafika = name;
        p.Dat = date;
        p.Opisanie = QStringLiteral("сохранённое описание");
        points.push_back(p);
    }
    // The points go straight into the document's slot, past the form's widgets, which is why the
    // name and description edits are filled separately below.
    f.history().document().replacePoints(slotOfKind(kind), points);
    // A save writes what the graph's own edits show.
    QLineEdit* const names[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор")};
    QPlainTextEdit* const memos[] = {ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), ui::find<QPlainTextEdit>(f, "ПояснениеГраф2"), ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")};
    // The kind is 1-based and indexes both arrays, so it must be 1, 2 or 3; kind 3 takes the
    // formula edits at index 2.
    names[kind - 1]->setText(name);
    memos[kind - 1]->setPlainText(QStringLiteral("сохранённое описание"));
    (kind == 1   ? ui::find<QAction>(f, "MenuItem_save_1_v_bd")
     : kind == 2 ? ui::find<QAction>(f, "MenuItem_save_2_v_bd")
                 : ui::find<QAction>(f, "MenuItem_save_formula_v_bd"))
        ->trigger();
    // A failed check returns from this helper alone. The calling test goes on, with the failure
    // already recorded.
    QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
}

// A connected window in its own folder, with the shipped template in place.
void prepare(WindowFixture& fx) {
    // The folder has to exist first, as QFile::copy() creates no directories.
    QVERIFY(QDir(fx.dir.path()).mkdir(QStringLiteral("Data")));
    QVERIFY(QFile::copy(kShippedTemplate, fx.dir.filePath(QStringLiteral("Data/Source.doc"))));
    // The answer is queued before the click, because the seam must have it ready when the command
    // asks. Clearing the list afterwards keeps a leftover answer from serving a later question.
    fx.seams->answers << true;
    ui::click(*fx.form, "Соединить");
    QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
    fx.seams->answers.clear();
    // The order of these points matters: the reports list them last to first, so (1.5, 2), (3, 4)
    // is expected back as X= 3, then X= 1,5.
    save(fx, 1, QStringLiteral("Первый"), kDate1, {{1.5, 2}, {3, 4}});
    save(fx, 2, QStringLiteral("Второй"), kDate2, {{5, 6}});
    save(fx, 3, QStringLiteral("Синус"), kDate2, {{0, 0}, {0.5, 0.479425538604203}});
    // Drops whatever connecting and saving reported, so that a test sees messages from its own
    // steps.
    fx.seams->messages.clear();
}
} // namespace

// Qt Test runs the private slots as tests, feeding each one from the "_data" slot of the same name
// if there is one. State shared between tests is limited to the temporary folder and the template
// text.
class WindowReportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp; // the user's temporary folder for these tests
    // Filled once in initTestCase() and read-only after that. Tests that replace the template
    // can't compare against it.
    QStringList m_templateText;

    // Hidden files count too, so a dot-named leftover would be noticed. Subfolders don't.
    QStringList reportsLeft() const { return QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden); }

    // The one document opened, read back; the template's own content must follow the report.
    QStringList openedReport(const WindowFixture& fx) {
        // QVERIFY can't be used in a function that returns a value, so a problem comes back as a
        // list with its description, and the caller's QCOMPARE fails showing that text.
        if (fx.seams->documents.size() != 1)
            return {QStringLiteral("documents opened: %1").arg(fx.seams->documents.size())};
        QStringList read = rtfParagraphs(readAll(fx.seams->documents.first()));
        // The length is tested first because a shorter document would give mid() a negative start.
        if (read.size() < m_templateText.size() ||
            read.mid(read.size() - m_templateText.size()) != m_templateText)
            return QStringList{QStringLiteral("template content missing")} + read;
        // Returns the report without the template's tail: with 12 paragraphs read and 3 in the
        // template, the first 9.
        return read.mid(0, read.size() - m_templateText.size());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        // Must happen before any report is made. QDir::tempPath() takes its folder from this
        // variable on Unix, and the next check proves that it did.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        // Canonical paths are compared, since the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp.path()).canonicalPath());
        m_templateText = rtfParagraphs(readAll(kShippedTemplate));
        // With an empty list the tail comparison would match any document and prove nothing.
        QVERIFY(!m_templateText.isEmpty());
    }
    void cleanup() {
        // Runs after each row, failed ones included, so a locale set by one row can't reach the
        // next.
        QLocale::setDefault(QLocale::c());
        QDir temp(m_temp.path());
        for (const QString& f : temp.entryList(QDir::Files | QDir::Hidden))
            temp.remove(f);
    }

    void arbitraryReport_data() {
        QTest::addColumn<bool>("graph1");
        QTest::addColumn<bool>("graph2");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("points");
        // The date expected in the heading, which also tells the test whose name and description
        // to expect.
        QTest::addColumn<QString>("date");
        // The decimal comma whatever the system's locale: the report is Russian.
        QTest::newRow("graph 1 only")
            << true << false << "C" << QStringList{"X= 3 ;   Y= 4", "X= 1,5 ;   Y= 2"} << kDate1;
        // Graph 1's points still come first, while the date is that of the graph loaded last. The
        // gap after the semicolon is three spaces for graph 1 and two for graph 2, and is compared
        // exactly.
        QTest::newRow("both graphs, graph 2 loaded last")
            << true << true << "C" << QStringList{"X= 3 ;   Y= 4", "X= 1,5 ;   Y= 2", "X= 5 ;  Y= 6"}
            << kDate2;
        QTest::newRow("graph 2 only") << false << true << "C" << QStringList{"X= 5 ;  Y= 6"} << kDate2;
        // A report is still made here: the heading texts from graph 1's edits, an empty date and
        // no points.
        QTest::newRow("nothing selected") << false << false << "C" << QStringList{} << QString();
        QTest::newRow("Russian locale")
            << true << false << "ru_RU" << QStringList{"X= 3 ;   Y= 4", "X= 1,5 ;   Y= 2"} << kDate1;
        QTest::newRow("English locale")
            << true << false << "en_US" << QStringList{"X= 3 ;   Y= 4", "X= 1,5 ;   Y= 2"} << kDate1;
    }
    void arbitraryReport() {
        QFETCH(bool, graph1);
        QFETCH(bool, graph2);
        QFETCH(QString, locale);
        QFETCH(QStringList, points);
        QFETCH(QString, date);
        WindowFixture fx(true);
        prepare(fx);
        TForm_Glavn& f = *fx.form;
        // The order of these two choices decides the heading, as graph 2 must be the one loaded
        // last when both are picked.
        if (graph1) ui::choose(f, "ComboBoxГр1", 0);
        if (graph2) ui::choose(f, "ComboBoxГр2", 0);
        // Typed after loading, so the report has to use the form's current texts and not the saved
        // name "Первый". Braces and backslashes are RTF syntax and must come through as plain
        // characters.
        ui::find<QLineEdit>(f, "НазвГраф1")->setText(QStringLiteral("Отчёт {1} \\ C:\\путь"));
        // The line break must become a paragraph of its own and the tab must survive, giving
        // "строка 1" and "\tстрока 2" in the expected list.
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф1")->setPlainText(QStringLiteral("строка 1\n\tстрока 2"));
        ui::find<QLineEdit>(f, "НазвГраф2")->setText(QStringLiteral("Второй {2}"));
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")->setPlainText(QStringLiteral("строка 3"));
        ui::find<QLineEdit>(f, "ОсьХ")->setText(QStringLiteral("Время, с"));
        ui::find<QLineEdit>(f, "ОсьY")->setText(QStringLiteral("Путь, м"));
        // Set after the graphs are saved and loaded, so that it bears on the report alone.
        QLocale::setDefault(QLocale(locale));
        fx.seams->messages.clear();

        ui::click(f, "СохрВWordПроизв");

        QCOMPARE(fx.seams->messages, QStringList{});
        QCOMPARE(fx.seams->errors, QStringList{});
        // The graph whose date heads the report gives its name and description.
        const bool headedBy2 = graph2 && date == kDate2;
        // The report starts with an empty paragraph. With both graphs that makes 1 + 2 heading + 3
        // fixed + 3 point lines = 9 paragraphs; with nothing selected, 1 + 3 + 3 + 0 = 7.
        const QStringList expected = QStringList{""} +
                                     (headedBy2 ? QStringList{"Второй {2}", "строка 3"}
                                                : QStringList{"Отчёт {1} \\ C:\\путь", "строка 1", "\tстрока 2"}) +
                                     QStringList{"Дата: " + date,
                                                 "Координаты:",
                                                 "Ось Х: Время, с ; Ось Y: Путь, м ; "} +
                                     points;
        QCOMPARE(openedReport(fx), expected);
        // Exactly one file: the opened report stays for its reader, and no working file is left
        // beside it.
        QCOMPARE(reportsLeft().size(), 1);
    }

    void formulaReport() {
        WindowFixture fx(true);
        prepare(fx);
        TForm_Glavn& f = *fx.form;
        ui::choose(f, "ComboBoxГрафФормул", 0);
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Синус «малый»"));
        ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")->setPlainText(QStringLiteral("sin(x)"));
        // Kept to prove below that the command reads the template without changing it.
        const QByteArray templateBefore = readAll(fx.dir.filePath(QStringLiteral("Data/Source.doc")));
        fx.seams->messages.clear();

        ui::click(f, "СохрВWordФормула");

        QCOMPARE(fx.seams->messages, QStringList{});
        // Unlike the arbitrary report, this one has no axis line. The sine value must keep all its
        // 15 decimals. The extra parentheses stop the macro from splitting the list at its commas.
        QCOMPARE(openedReport(fx),
                 (QStringList{"", "Синус «малый»", "sin(x)", "Дата: " + kDate2,
                              "Координаты:", "X= 0,5 ;  Y= 0,479425538604203", "X= 0 ;  Y= 0"}));
        QCOMPARE(readAll(fx.dir.filePath(QStringLiteral("Data/Source.doc"))), templateBefore);

        // A second report is a new document; the first stays untouched.
        ui::click(f, "СохрВWordФормула");
        QCOMPARE(fx.seams->documents.size(), 2);
        QVERIFY(fx.seams->documents[0] != fx.seams->documents[1]);
        QCOMPARE(reportsLeft().size(), 2);
    }

    // The formula command refuses without a selection, whereas the arbitrary report is made even
    // with nothing selected. The refusal must leave neither an opened document nor a file.
    void formulaReportNeedsASelectedGraph() {
        WindowFixture fx(true);
        prepare(fx);
        // Graph 1 is selected but the formula list is not.
        ui::choose(*fx.form, "ComboBoxГр1", 0);
        fx.seams->messages.clear();
        ui::click(*fx.form, "СохрВWordФормула");
        QCOMPARE(fx.seams->messages, QStringList{kOnlySaved});
        QCOMPARE(fx.seams->documents, QStringList{});
        QCOMPARE(reportsLeft(), QStringList{});
    }

    // With nothing to open it, the report is offered to be saved where the user chooses; when
    // declined, nothing of it is left anywhere.
    void noWordProcessor_data() {
        QTest::addColumn<bool>("formula");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("chosen"); // in the fixture's folder; empty: the dialog is cancelled
        QTest::addColumn<QString>("saved");
        // A name typed without a suffix gets ".rtf"; the next row shows that an upper-case suffix
        // is accepted as it is and not doubled.
        QTest::newRow("arbitrary report, saved where chosen") << false << true << "отчёт"
                                                              << "отчёт.rtf";
        QTest::newRow("formula report, saved where chosen") << true << true << "Синус.RTF"
                                                            << "Синус.RTF";
        // Here the question itself is answered no, so no file dialog may appear. In the next row
        // the dialog appears and is cancelled.
        QTest::newRow("arbitrary report, declined") << false << false << QString() << QString();
        QTest::newRow("formula report, dialog cancelled") << true << true << QString() << QString();
    }
    void noWordProcessor() {
        QFETCH(bool, formula);
        QFETCH(bool, answer);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        WindowFixture fx(true);
        prepare(fx);
        ui::choose(*fx.form, "ComboBoxГр1", 0);
        ui::choose(*fx.form, "ComboBoxГрафФормул", 0);
        fx.seams->messages.clear();
        fx.seams->questions.clear();
        // The seam now reports that opening failed, yet still records the path, which the file
        // name check below relies on.
        fx.seams->documentOpens = false;
        fx.seams->answers << answer;
        // With no file queued, the seam acts as a cancelled dialog.
        if (!chosen.isEmpty()) fx.seams->saveFiles << fx.dir.filePath(chosen);

        (formula ? ui::find<QAction>(*fx.form, "СохрВWordФормула") : ui::find<QAction>(*fx.form, "СохрВWordПроизв"))->trigger();

        QCOMPARE(fx.seams->errors, QStringList{});
        QCOMPARE(fx.seams->questions,
                 QStringList{QStringLiteral("Отчёт не открыт: нет программы для документов\nСохранить "
                                            "отчёт в файл, чтобы открыть его позже?")});
        QCOMPARE(fx.seams->saveRequests.size(), answer ? 1 : 0);
        if (answer) {
            const FileDialogRequest& request = fx.seams->saveRequests.first();
            QVERIFY2(request.filter.contains(QStringLiteral("*.rtf")), qPrintable(request.filter));
            // The dialog must suggest the temporary report's own name. The name is taken from the
            // path text, so it doesn't matter that the file is gone by now.
            QCOMPARE(request.fileName, QFileInfo(fx.seams->documents.first()).fileName());
        }
        // Nobody could see it in the temporary folder.
        QCOMPARE(reportsLeft(), QStringList{});
        const QStringList inFolder =
            QDir(fx.dir.path()).entryList({QStringLiteral("*.rtf"), QStringLiteral("*.RTF")}, QDir::Files);
        // Declining and cancelling both end quietly, with no file and no message.
        if (saved.isEmpty()) {
            QCOMPARE(inFolder, QStringList{});
            QCOMPARE(fx.seams->messages, QStringList{});
            return;
        }
        QCOMPARE(inFolder, QStringList{saved});
        const QString path = fx.dir.filePath(saved);
        QCOMPARE(fx.seams->messages,
                 QStringList{QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(path))});
        // The whole report, the template's own text after it.
        const QStringList read = rtfParagraphs(readAll(path));
        QVERIFY(read.size() > m_templateText.size());
        QCOMPARE(read.mid(read.size() - m_templateText.size()), m_templateText);
        // The edits were not retyped in this test, so the names are those saved by prepare().
        QVERIFY2(read.contains(formula ? QStringLiteral("Синус") : QStringLiteral("Первый")),
                 qPrintable(read.join('|')));
        QVERIFY2(read.contains(formula ? QStringLiteral("X= 0,5 ;  Y= 0,479425538604203")
                                       : QStringLiteral("X= 1,5 ;   Y= 2")),
                 qPrintable(read.join('|')));
    }

    void templateProblems_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Tells a missing template from an empty one, as both rows carry empty bytes.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("Не найден шаблон отчёта");
        QTest::newRow("not RTF") << QByteArray("PK\x03\x04 word/document.xml") << true
                                 << QStringLiteral("не документ RTF");
        // Three groups are opened and two closed, so the outer one is still open where the bytes
        // end.
        QTest::newRow("truncated") << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}\\pard Текст") << true
                                   << QStringLiteral("обрезан");
        QTest::newRow("empty") << QByteArray() << true << QStringLiteral("пуст");
        QByteArray noise(4096, Qt::Uninitialized);
        // A fixed formula gives the same noise on each run: 7, 138, 13 and so on. As 131 is odd,
        // each run of 256 bytes holds every byte value once, zero included.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 131 + 7) % 256);
        QTest::newRow("binary noise") << noise << true << QStringLiteral("не документ RTF");
        // The third closing brace already ends the document, so the last one has no group left to
        // close.
        QTest::newRow("extra closing brace")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}}\\pard x}") << true << QStringLiteral("не подходит");
        // A million nested groups would exhaust the stack of a reader that recursed per group; the
        // expected outcome is the ordinary "truncated" message.
        QTest::newRow("nested deeper than any document, unclosed")
            << QByteArray("{\\rtf1") + QByteArray(1'000'000, '{') << true << QStringLiteral("обрезан");
    }
    void templateProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        QFETCH(QString, reason);
        WindowFixture fx(true);
        prepare(fx);
        const QString path = fx.dir.filePath(QStringLiteral("Data/Source.doc"));
        // prepare() put a good template here, which has to go for the "missing" row.
        QVERIFY(QFile::remove(path));
        if (present) {
            // Local to this block, so the file is flushed and closed before the command reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        ui::choose(*fx.form, "ComboBoxГр1", 0);
        fx.seams->messages.clear();

        ui::click(*fx.form, "СохрВWordПроизв");

        QCOMPARE(fx.seams->messages.size(), 1);
        const QString message = fx.seams->messages.first();
        // The error must be about the template, not about a missing word processor, and the next
        // check wants both the reason and the file name in it.
        QVERIFY2(message.startsWith(QStringLiteral("!Ошибка:\t")) && !message.startsWith(kNoWord),
                 qPrintable(message));
        QVERIFY2(message.contains(reason) && message.contains(QStringLiteral("Source.doc")),
                 qPrintable(message));
        QCOMPARE(fx.seams->errors, QStringList{});
        QCOMPARE(fx.seams->documents, QStringList{});
        QCOMPARE(reportsLeft(), QStringList{});
        // A template that was refused must be left byte for byte as it was.
        if (present) QCOMPARE(readAll(path), bytes);
    }

    // Tens of megabytes of template still make a whole report; past the limit, a clear message.
    void largeTemplate_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("works");
        // The expected results place the size limit somewhere between these two rows.
        QTest::newRow("30 MB") << qint64(30) * 1024 * 1024 << true;
        QTest::newRow("65 MB") << qint64(65) * 1024 * 1024 << false;
    }
    void largeTemplate() {
        QFETCH(qint64, size);
        QFETCH(bool, works);
        WindowFixture fx(true);
        prepare(fx);
        const QString path = fx.dir.filePath(QStringLiteral("Data/Source.doc"));
        const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard ";
        const QByteArray tail = "\\par}";
        // Fills the file to exactly the requested size: for 30 MB, 31457280 - 39 - 5 = 31457236
        // letters, all in one paragraph.
        const qsizetype body = qsizetype(size) - head.size() - tail.size();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(head + QByteArray(body, 'a') + tail) == size);
        }
        // Comparing digests avoids keeping a second copy of tens of megabytes until the end of the
        // test.
        const QByteArray templateHash = QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
        ui::choose(*fx.form, "ComboBoxГр1", 0);
        fx.seams->messages.clear();

        ui::click(*fx.form, "СохрВWordПроизв");

        QCOMPARE(fx.seams->errors, QStringList{});
        QCOMPARE(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256), templateHash);
        if (!works) {
            QCOMPARE(fx.seams->messages.size(), 1);
            QVERIFY2(fx.seams->messages.first().contains(QStringLiteral("слишком велик")),
                     qPrintable(fx.seams->messages.first()));
            QCOMPARE(fx.seams->documents, QStringList{});
            QCOMPARE(reportsLeft(), QStringList{});
            return;
        }
        QCOMPARE(fx.seams->messages, QStringList{});
        QCOMPARE(fx.seams->documents.size(), 1);
        // openedReport() is no use here, since the tail is this generated template and not the
        // shipped one.
        const QStringList read = rtfParagraphs(readAll(fx.seams->documents.first()));
        QVERIFY(read.size() > 2);
        QVERIFY(read.contains(QStringLiteral("X= 1,5 ;   Y= 2")));
        // The template's whole text follows the report.
        QCOMPARE(read.last().size(), body);
        QVERIFY(read.last() == QString(body, u'a'));
        QCOMPARE(reportsLeft().size(), 1);
    }

    // The temporary folder the report goes to takes no file. Root writes anywhere, so the folder
    // is a read-only bind mount, where the machine allows one.
    void reportFolderReadOnly() {
        // The fixture is prepared while the temporary folder is still writable, so the read-only
        // one affects the report alone.
        WindowFixture fx(true);
        prepare(fx);
        QTemporaryDir other;
        const QString folder = other.path();
        // The folder is bound onto itself to become a mount of its own, which the second call can
        // then make read-only without touching the file system around it.
        const bool bound =
            QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}) == 0;
        // Guards run in reverse order of declaration: TMPDIR is restored, then the folder is
        // unmounted, and after that QTemporaryDir can delete it. It also covers the skip below
        // when binding worked but remounting didn't.
        const auto unmount = qScopeGuard([&] {
            if (bound) QProcess::execute(QStringLiteral("umount"), {folder});
        });
        // A mount program that is absent or lacks the rights also gives a nonzero result, so such
        // machines skip the test instead of failing it.
        if (!bound ||
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder}) != 0)
            QSKIP("this machine does not allow a read-only bind mount");
        // This is the folder set by initTestCase(), which the other tests need back.
        const QByteArray previous = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", previous); });
        qputenv("TMPDIR", QFile::encodeName(folder));
        const QString templatePath = fx.dir.filePath(QStringLiteral("Data/Source.doc"));
        const QByteArray templateBefore = readAll(templatePath);
        ui::choose(*fx.form, "ComboBoxГр1", 0);
        fx.seams->messages.clear();

        ui::click(*fx.form, "СохрВWordПроизв");

        QCOMPARE(fx.seams->messages.size(), 1);
        const QString message = fx.seams->messages.first();
        QVERIFY2(message.startsWith(QStringLiteral("!Ошибка:\t")) && !message.startsWith(kNoWord) &&
                     message.contains(QStringLiteral("Не удалось создать отчёт в папке")),
                 qPrintable(message));
        QCOMPARE(fx.seams->errors, QStringList{});
        QCOMPARE(fx.seams->documents, QStringList{});
        QCOMPARE(readAll(templatePath), templateBefore);
        // Folders and hidden entries are listed too, so no partial report of any kind can go
        // unnoticed.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }
};

QTEST_MAIN(WindowReportTest)
#include "tst_window_report.moc"
