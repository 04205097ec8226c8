// SPDX-License-Identifier: GPL-3.0-or-later
// The report document: its texts and their order, RTF escaping, and the template's checks.
#include "export/ReportWriter.h"
#include "model/CurveBreak.h"
#include "base/GrafikiError.h"
#include "support/RtfText.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {
// A small template with every kind of header group and two paragraphs of its own.
const QByteArray kTemplate = "{\\rtf1\\ansi\\ansicpg1251\\deff0\r\n"
                             "{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\r\n"
                             "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
                             "{\\stylesheet{\\s0 Normal;}}\r\n"
                             "{\\info{\\title \\u1064?}}\r\n"
                             "\\pard\\plain \\u1064?\\u1072?\\u1087?\\u1082?\\u1072?\\par\r\n"
                             "{\\b Tail}\\par\r\n"
                             "}\r\n";
// What the reader should return for kTemplate: the codes 1064, 1072, 1087, 1082, 1072 spell the
// first word, and the ? after each is a fallback to be dropped. The title inside the info group is
// not a paragraph, so it is absent here.
const QStringList kTemplateText = {QStringLiteral("Шапка"), QStringLiteral("Tail")};

// Keeps the order of the input, which matters because the expected texts list the points
// backwards.
std::vector<StoredPoint> stored(const QList<QPointF>& xy) {
    std::vector<StoredPoint> out;
    for (const QPointF& p : xy)
        out.push_back({p.x(), p.y(), 0});
    return out;
}

// A file that can't be opened reads as an empty array, the same as an empty file, so callers see
// the failure as a content mismatch.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so a path reused by several data rows holds just the latest
// bytes. The QFile closes on return, which flushes them before the code under test opens the path.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

// Lets QTest::addColumn and QFETCH carry point lists. The macro has to stand at global scope,
// outside the anonymous namespace, and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(QList<QPointF>)

class ReportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase and shared by the tests, which must leave the file as it is: a
    // changed template would break the expected tail of every later round trip.
    QString m_template;
    // A subfolder apart from the template, so that cleanup can empty it and tests can count its
    // files without meeting the fixtures.
    QString m_out;

    // Writes a report of the given paragraphs from the fixture template and reads it back.
    QStringList roundTrip(const QStringList& paragraphs) {
        const QString path = writeReportDocument(m_template, paragraphs, m_out);
        return rtfParagraphs(readAll(path));
    }

private slots:
    // Qt Test runs this once before the other slots, and a failed QVERIFY here keeps them from
    // running against missing paths.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_template = m_dir.filePath(QStringLiteral("Source.doc"));
        QVERIFY(writeFile(m_template, kTemplate));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("out")));
        m_out = m_dir.filePath(QStringLiteral("out"));
    }
    // Qt Test calls this after each data row, not just after each test function. The checks that
    // m_out is empty or holds exactly two files depend on it.
    void cleanup() {
        QDir out(m_out);
        for (const QString& f : out.entryList(QDir::Files))
            out.remove(f);
    }

    // Pins the exact layout: an empty paragraph, name, description, date, heading, an axis line
    // for the arbitrary kind, then the points from last to first. Spacing counts: graph 1 of the
    // arbitrary kind has three spaces before Y, while graph 2 and the formula kind have two.
    void documentReadsInOrder_data() {
        QTest::addColumn<bool>("formula");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QList<QPointF>>("graph1");
        QTest::addColumn<QList<QPointF>>("graph2");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");
        // These shared texts repeat the name, date and axis names that documentReadsInOrder puts
        // into the input, so the two places must change together.
        const QString head = QStringLiteral("Имя");
        const QString date = QStringLiteral("Дата: 03.04.2024 05:06:07");
        const QString coords = QStringLiteral("Координаты:");
        const QString axes = QStringLiteral("Ось Х: Время ; Ось Y: Путь ; ");
        QTest::newRow("arbitrary, graph 1 only")
            << false << "Описание" << QList<QPointF>{{1, 2}, {3, 4}} << QList<QPointF>{} << "C"
            << QStringList{"", head, "Описание", date, coords, axes, "X= 3 ;   Y= 4", "X= 1 ;   Y= 2"};
        // The graphs are reversed separately, not as one list: 3, 1 from graph 1, then 7, -5 from
        // graph 2.
        QTest::newRow("arbitrary, both graphs, graph 2 below")
            << false << "Описание" << QList<QPointF>{{1, 2}, {3, 4}} << QList<QPointF>{{-5, 6}, {7, 0.25}}
            << "C"
            << QStringList{"",
                           head,
                           "Описание",
                           date,
                           coords,
                           axes,
                           "X= 3 ;   Y= 4",
                           "X= 1 ;   Y= 2",
                           "X= 7 ;  Y= 0.25",
                           "X= -5 ;  Y= 6"};
        // An empty description still takes up a paragraph, and the heading and axis line stay even
        // with no points below them.
        QTest::newRow("arbitrary, empty blocks") << false << "" << QList<QPointF>{} << QList<QPointF>{} << "C"
                                                 << QStringList{"", head, "", date, coords, axes};
        // The input carries axis names here too, since the test body always sets them; the formula
        // kind must leave them out.
        QTest::newRow("formula, two spaces, no axis line")
            << true << "Синус" << QList<QPointF>{{0, 0}, {0.5, 0.479425538604203}} << QList<QPointF>{} << "C"
            << QStringList{"", head, "Синус", date, coords, "X= 0.5 ;  Y= 0.479425538604203", "X= 0 ;  Y= 0"};
        QTest::newRow("formula, empty block") << true << "Синус" << QList<QPointF>{} << QList<QPointF>{}
                                              << "C" << QStringList{"", head, "Синус", date, coords};
        // The locale changes the decimal sign but adds no digit grouping: 1234567.25 becomes
        // 1234567,25.
        QTest::newRow("decimal comma")
            << false << "Описание" << QList<QPointF>{{1.5, 2}} << QList<QPointF>{{1234567.25, -0.5}}
            << "ru_RU" << QStringList{"",     head, "Описание",        date,
                                      coords, axes, "X= 1,5 ;   Y= 2", "X= 1234567,25 ;  Y= -0,5"};
        // A point whose y is kBreakY keeps its place and its X, and a word replaces the number.
        QTest::newRow("a break in each graph")
            << false << "Описание" << QList<QPointF>{{1, 2}, {2, kBreakY}, {3, 4}}
            << QList<QPointF>{{-5, kBreakY}, {7, 0.25}} << "ru_RU"
            << QStringList{"",
                           head,
                           "Описание",
                           date,
                           coords,
                           axes,
                           "X= 3 ;   Y= 4",
                           "X= 2 ;   Y= разрыв",
                           "X= 1 ;   Y= 2",
                           "X= 7 ;  Y= 0,25",
                           "X= -5 ;  Y= разрыв"};
        // Both \n and \r\n split the description, and no \r may survive. The final \n yields one
        // more, empty paragraph, so three lines of text give four entries.
        QTest::newRow("multi-line description")
            << true << "первая\nвторая\r\nтретья\n"
            << QList<QPointF>{{1, 1}} << QList<QPointF>{} << "C"
            << QStringList{"", head, "первая", "вторая", "третья", "", date, coords, "X= 1 ;  Y= 1"};
    }
    void documentReadsInOrder() {
        QFETCH(bool, formula);
        QFETCH(QString, description);
        QFETCH(QList<QPointF>, graph1);
        QFETCH(QList<QPointF>, graph2);
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        // Named locals keep the points alive until reportParagraphs has returned.
        const std::vector<StoredPoint> g1 = stored(graph1);
        const std::vector<StoredPoint> g2 = stored(graph2);
        ReportInput input;
        input.kind = formula ? ReportKind::Formula : ReportKind::Arbitrary;
        input.name = QStringLiteral("Имя");
        input.description = description;
        input.date = QStringLiteral("03.04.2024 05:06:07");
        input.axisX = QStringLiteral("Время");
        input.axisY = QStringLiteral("Путь");
        input.graph1 = g1;
        input.graph2 = g2;
        const QStringList paragraphs = reportParagraphs(input, QLocale(locale));
        // Checks the composed texts before any RTF is involved. QCOMPARE returns on a mismatch, so
        // a failure in the round trip below points to escaping, insertion or reading rather than
        // to wording.
        QCOMPARE(paragraphs, expected);
        // Every report text is its own paragraph; the template's content follows whole.
        QCOMPARE(roundTrip(paragraphs), expected + kTemplateText);
    }

    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // In binary floating point the sum is slightly above 0.3, about 0.30000000000000004;
        // rounding to 15 significant digits hides that.
        QTest::newRow("rounded to 15 digits") << 0.1 + 0.2 << "C"
                                              << "0.3";
        QTest::newRow("15 significant digits") << 1.0 / 3.0 << "C"
                                               << "0.333333333333333";
        QTest::newRow("integer") << 42.0 << "C"
                                 << "42";
        // Eighteen integer digits exceed the 15 kept, so the number switches to exponent form, and
        // its last kept digit rounds from 5 to 6.
        QTest::newRow("large, exponent") << 123456789012345678.0 << "C"
                                         << "1.23456789012346e+17";
        QTest::newRow("comma, no grouping") << 1234567.5 << "ru_RU"
                                            << "1234567,5";
        QTest::newRow("negative with comma") << -0.125 << "de_DE"
                                             << "-0,125";
        // kBreakY is an ordinary double used as a marker, so it has to be recognised before number
        // formatting.
        QTest::newRow("a break") << kBreakY << "ru_RU"
                                 << "разрыв";
    }
    void numbers() {
        QFETCH(double, value);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(reportNumber(value, QLocale(locale)), expected);
    }

    void textComesOutAsTyped_data() {
        QTest::addColumn<QString>("text");
        // Braces and backslashes are RTF syntax; left unescaped, they would open groups or act as
        // control words instead of showing up as text.
        QTest::newRow("braces and backslashes") << QStringLiteral("a{b}\\c \\par d\\\\ {\\b x}");
        QTest::newRow("Cyrillic and typography") << QStringLiteral("Кривая №1 — «ёЁ» Ось Х");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        // The break must stay inside a single paragraph, as the size check in the test body
        // demands. This differs from reportParagraphs, which splits a description at its line
        // breaks.
        QTest::newRow("line break") << QStringLiteral("верх\nниз");
        QTest::newRow("beyond 16 bits") << QStringLiteral("f(x) 😀 ∑");
        QTest::newRow("looks like an escape") << QStringLiteral("\\u1054? \\'e0 ?");
        QTest::newRow("digits after a non-ASCII letter") << QStringLiteral("Ж123 Ж ?");
    }
    void textComesOutAsTyped() {
        QFETCH(QString, text);
        const QByteArray escaped = rtfText(text);
        // The output must be printable ASCII, which also rules out raw tabs and line breaks. The
        // cast matters because plain char may be signed, making bytes from 0x80 up negative.
        for (char c : escaped)
            QVERIFY2(uchar(c) < 0x80 && (uchar(c) >= 0x20), escaped.constData());
        const QStringList read = roundTrip({text});
        // Catches text that split into several paragraphs or ran into the template's first one,
        // and guarantees that first() has an element to return.
        QCOMPARE(read.size(), 1 + kTemplateText.size());
        QCOMPARE(read.first(), text);
    }

    void insertsAfterHeaderBeforeContent_data() {
        // '|' marks where the report belongs.
        QTest::addColumn<QByteArray>("marked");
        // The position comes directly after the last header group, ahead of the line break, which
        // stays with the template's content.
        QTest::newRow("all header groups")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}|\r\n\\pard Hello\\par}");
        QTest::newRow("ignorable groups and document settings") << QByteArray(
            "{\\rtf1{\\fonttbl{\\f0 A;}}\n{\\*\\generator Writer;}|\\paperw11906\\viewkind4\\pard x\\par}");
        // Once {\b bold} has begun the body, the later ignorable and info groups must not pull the
        // position past it.
        QTest::newRow("a group of the body is content")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}|{\\b bold}{\\*\\bkmkstart a}{\\info{\\title T}}}");
        // The space ends the word \ansi and belongs to it, so the report goes after the space.
        QTest::newRow("no header groups") << QByteArray("{\\rtf1\\ansi |Hello}");
        QTest::newRow("a header group after the body starts")
            << QByteArray("{\\rtf1|\\pard x{\\info{\\title T}}}");
        QTest::newRow("escaped brace is text") << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}|\\{x\\}}");
        QTest::newRow("empty document") << QByteArray("{\\rtf1|}");
        // Words that stand for text: the report may not part them from what follows them.
        QTest::newRow("a Unicode character starts the body") << QByteArray("{\\rtf1\\ansi|\\u1054?x}");
        QTest::newRow("a symbol word starts the body") << QByteArray("{\\rtf1|\\emdash x}");
        // The three bytes after "\bin3 " are raw data, here {}}, so their braces don't count as
        // groups; the last brace is what closes the document.
        QTest::newRow("binary data starts the body") << QByteArray("{\\rtf1|\\bin3 {}}}");
        QTest::newRow("an overlong word is one word")
            << (QByteArray("{\\rtf1\\") + QByteArray(70, 'a') + QByteArray(" |x}"));
    }
    void insertsAfterHeaderBeforeContent() {
        QFETCH(QByteArray, marked);
        // Takes the first '|', so a row needs exactly one. Removing it leaves the same index
        // pointing at the insertion place in the bare RTF.
        const qsizetype at = marked.indexOf('|');
        QByteArray rtf = marked;
        rtf.remove(at, 1);
        QCOMPARE(rtfInsertPosition(rtf), at);
    }

    void templateErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("пуст");
        // The explicit length of 16 is needed because the literal contains zero bytes, at which a
        // plain conversion would stop.
        QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        // A fixed pattern keeps the row repeatable. The multiplier is odd, so the values run
        // through all 256 bytes before repeating: 0, 239, 222 and so on.
        for (int i = 0; i < 2000; ++i)
            png += char((i * 7919) % 256);
        QTest::newRow("binary") << png << QStringLiteral("не документ RTF");
        // The RTF signature occurs in the bytes but not at their start, which must not be enough.
        QTest::newRow("plain text") << QByteArray("Отчёт {\\rtf1}") << QStringLiteral("не документ RTF");
        QTest::newRow("unclosed group") << QByteArray("{\\rtf1 {\\b x}") << QStringLiteral("обрезан");
        QTest::newRow("truncated") << kTemplate.left(kTemplate.size() / 2) << QStringLiteral("обрезан");
        // The \} is a text character, so the outer group is still open when the data ends.
        QTest::newRow("escaped brace does not close")
            << QByteArray("{\\rtf1 x\\}") << QStringLiteral("обрезан");
        QTest::newRow("ends in a backslash") << QByteArray("{\\rtf1 x\\") << QStringLiteral("обрезан");
        // The second closing brace already ends the document, and the third gets its own message,
        // distinct from the one for other trailing data.
        QTest::newRow("extra closing brace")
            << QByteArray("{\\rtf1 {x}}}") << QStringLiteral("лишняя закрывающая");
        // The word announces 100 bytes while four remain, so the length has to be checked against
        // the data before skipping.
        QTest::newRow("binary data past the end")
            << QByteArray("{\\rtf1 {\\bin100 ab}}") << QStringLiteral("двоичные данные");
        QTest::newRow("text after the end")
            << QByteArray("{\\rtf1 x}{more}") << QStringLiteral("лишние данные");
        QTest::newRow("huge parameter")
            << QByteArray("{\\rtf1\\fs99999999999999 x}") << QStringLiteral("слишком длинное число");
    }
    void templateErrors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Lies beside m_out, not in it, so cleanup leaves it alone and the empty-folder check
        // doesn't see it. The next row overwrites it.
        const QString path = m_dir.filePath(QStringLiteral("bad.doc"));
        QVERIFY(writeFile(path, bytes));
        try {
            writeReportDocument(path, {QStringLiteral("строка")}, m_out);
            // Reached only if the call returned normally. An exception of another type isn't
            // caught below and fails the test as well.
            QFAIL("no error");
        } catch (const GrafikiError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
        QCOMPARE(readAll(path), bytes);
        // A refused template must leave no output; QDir::Hidden makes the listing include hidden
        // temporary files too.
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void templateMissingOrNotAFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "none.doc" << QStringLiteral("Не найден шаблон отчёта");
        // Uses the output folder from initTestCase as a path that exists but can't be a template.
        QTest::newRow("a folder") << "out" << QStringLiteral("не файл");
    }
    void templateMissingOrNotAFile() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        try {
            writeReportDocument(m_dir.filePath(name), {QStringLiteral("строка")}, m_out);
            QFAIL("no error");
        } catch (const GrafikiError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void eachReportIsANewFileAndTheTemplateStays() {
        const QByteArray before = QCryptographicHash::hash(readAll(m_template), QCryptographicHash::Sha256);
        const QString first = writeReportDocument(m_template, {QStringLiteral("один")}, m_out);
        // Same folder, template and day as the first call, usually within moments of it, so the
        // date in the name can't be what tells the files apart.
        const QString second = writeReportDocument(m_template, {QStringLiteral("два")}, m_out);
        QCOMPARE(QCryptographicHash::hash(readAll(m_template), QCryptographicHash::Sha256), before);
        QVERIFY(first != second);
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Midnight may pass between writing the reports and reading the clock here, so yesterday's
        // date is accepted too.
        const QString dayBefore = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        for (const QString& path : {first, second}) {
            const QString name = QFileInfo(path).fileName();
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_out).absoluteFilePath());
            QVERIFY2(name.startsWith(QStringLiteral("Отчёт_") + day) ||
                         name.startsWith(QStringLiteral("Отчёт_") + dayBefore),
                     qPrintable(name));
            // The ending is fixed and not taken from the template, whose name ends in .doc.
            QVERIFY(name.endsWith(QStringLiteral(".rtf")));
        }
        // Read after both writes, so this also shows that the second report did not replace the
        // first.
        QCOMPARE(rtfParagraphs(readAll(first)).first(), QStringLiteral("один"));
        QCOMPARE(rtfParagraphs(readAll(second)).first(), QStringLiteral("два"));
        // Only the two reports: nothing half-written is left beside them.
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include after it supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
