// SPDX-License-Identifier: GPL-3.0-or-later
// The report with the chart and its points, read by outside readers: LibreOffice's conversion to
// text and the zip's own entries.
#include "export/ChartReport.h"
#include "model/CurveBreak.h"
#include "base/GrafikiError.h"
#include "support/OdtText.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

namespace {

// LibreOffice's first start in a fresh profile is slow on a busy machine; set first, so QTest reads it.
const bool kLongTimeout = qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(kOfficeTimeoutMs + 60000));

// One row of both test tables: what goes into the report, and what its text must and must not
// hold. points keeps the numbers graph by graph, and cases() hands points[i] to input.graphs[i] at
// its end, so a case needs at least as many graphs as entries in points.
struct Case {
    QString row;
    QLocale locale;
    std::vector<std::vector<StoredPoint>> points; // for each graph
    ChartReportInput input;
    QList<QStringList> runs; // what the text holds, each run line after line
    QList<QStringList> absent;
};

// Gives the same pixels on each call. zipIsAnOpenDocumentText needs that, as it compares the
// picture saved by initTestCase with one drawn again by a later call of cases().
QImage chartLike() {
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::blue, 5));
    p.drawLine(50, 550, 850, 50);
    p.fillRect(QRect(100, 100, 80, 40), QColor(0xC8, 0x2A, 0x2A));
    return image;
}

// Builds the table anew on each call and in the same order, so an index handed out by rows() means
// the same case in initTestCase and in both table tests.
std::vector<Case> cases() {
    std::vector<Case> out;
    // Fixed, so that the line with the day and time of making can be expected word for word.
    const QDateTime made(QDate(2026, 12, 16), QTime(14, 5));
    {
        Case c;
        c.row = QStringLiteral("two graphs, decimal comma");
        c.locale = QLocale(QLocale::Russian, QLocale::Russia);
        // In the order of the list, which need not be the order of X.
        c.points = {{{1.5, 2, 0}, {0.1, -3, 0}, {-2.25, 1000000, 0}}, {{5, 6.125, 0}}};
        ChartReportGraph g1;
        g1.title = QStringLiteral("1-й график");
        g1.name = QStringLiteral("Опыт «первый»");
        g1.date = QStringLiteral("03.04.2024 05:06:07");
        // The line break must survive into the report: the run below expects the second half as a
        // text line of its own.
        g1.description = QStringLiteral("строка 1\nстрока 2");
        g1.axisX = QStringLiteral("Время, с");
        // Has nothing but a title and a name, so its run goes from the name straight to the count
        // of points, with no lines for date, description or axis.
        ChartReportGraph g2;
        g2.title = QStringLiteral("2-й график");
        g2.name = QStringLiteral("Второй");
        c.input.graphs = {g1, g2};
        // In the text each table cell stands on its own line, so a table row is three lines: its
        // number, X and Y. The rows follow the order given, with -2,25 last, and the million is
        // written without a thousands separator.
        c.runs = {
            {QStringLiteral("Отчёт о графиках"), QStringLiteral("Составлен 16 декабря 2026 г., 14:05")},
            {QStringLiteral("1-й график"), QStringLiteral("Название: Опыт «первый»"),
             QStringLiteral("Дата: 03.04.2024 05:06:07"), QStringLiteral("Описание: строка 1"),
             QStringLiteral("строка 2"), QStringLiteral("Ось X: Время, с"), QStringLiteral("Точек: 3")},
            {"№", "X", "Y", "1", "1,5", "2", "2", "0,1", "-3", "3", "-2,25", "1000000"},
            {QStringLiteral("2-й график"), QStringLiteral("Название: Второй"), QStringLiteral("Точек: 1")},
            {"№", "X", "Y", "1", "5", "6,125"}};
        // No Y caption is given: no empty field for it.
        c.absent = {{QStringLiteral("Ось Y:")}};
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.row = QStringLiteral("formula graph, decimal dot");
        c.locale = QLocale::c();
        // The second Y has fifteen significant digits, and the run below expects them all, so
        // rounding in the table would show here.
        c.points = {{{0, 0, 0}, {0.5, 0.479425538604203, 0}}};
        ChartReportGraph g;
        g.title = QStringLiteral("График по формуле");
        g.name = QStringLiteral("Синус");
        g.formula = QStringLiteral("Эвольвента");
        c.input.graphs = {g};
        c.runs = {{QStringLiteral("График по формуле"), QStringLiteral("Название: Синус"),
                   QStringLiteral("Формула: Эвольвента"), QStringLiteral("Точек: 2")},
                  {"№", "X", "Y", "1", "0", "0", "2", "0.5", "0.479425538604203"}};
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.row = QStringLiteral("longer than the table");
        c.locale = QLocale::c();
        std::vector<StoredPoint> many;
        // Three points more than the table takes. X is i and Y is -i, so row n holds n-1 and
        // -(n-1), and a row can be told from its neighbours by its numbers.
        for (int i = 0; i < kChartReportTableRows + 3; ++i)
            many.push_back({double(i), double(-i), 0});
        c.points = {many};
        ChartReportGraph g;
        g.title = QStringLiteral("1-й график");
        g.name = QStringLiteral("Длинный");
        c.input.graphs = {g};
        const QString limit = QString::number(kChartReportTableRows);
        const QString last = QString::number(kChartReportTableRows - 1);
        // The count names all the points, the line after it says how many are in the table, and
        // the last run is the table's last row: number limit, X limit-1, Y -(limit-1).
        c.runs = {
            {QStringLiteral("Точек: %1").arg(kChartReportTableRows + 3),
             QStringLiteral("В таблице первые %1 точек из %2; все точки графика можно сохранить в файл CSV.")
                 .arg(limit)
                 .arg(kChartReportTableRows + 3)},
            {limit, last, "-" + last}};
        // The first row that must be left out. All three of its cells are looked for together,
        // since one bare number could well stand elsewhere in the text.
        c.absent = {{QString::number(kChartReportTableRows + 1), limit, "-" + limit}};
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.row = QStringLiteral("a curve with breaks");
        c.locale = QLocale(QLocale::Russian, QLocale::Russia);
        // Breaks stand in the middle and at the end. Each keeps its row, number and X, and has a
        // word in place of Y, so the numbering runs on to 4.
        c.points = {{{0, 1, 0}, {0.5, kBreakY, 0}, {1, -2, 0}, {1.5, kBreakY, 0}}};
        ChartReportGraph g;
        g.title = QStringLiteral("1-й график");
        g.name = QStringLiteral("Тангенс");
        c.input.graphs = {g};
        c.runs = {{"№", "X", "Y", "1", "0", "1", "2", "0,5", "разрыв", "3", "1", "-2", "4", "1,5", "разрыв"}};
        c.absent = {{QStringLiteral("nan")}};
        out.push_back(std::move(c));
    }
    // Done once for all cases, after each has its graphs, because the points go into the graphs by
    // index.
    for (Case& c : out) {
        c.input.made = made;
        c.input.chart = chartLike();
        for (std::size_t i = 0; i < c.points.size(); ++i)
            c.input.graphs[i].points = c.points[i];
    }
    return out;
}

// Both tests find their files through this name, so it must differ from row to row. "two graphs,
// decimal comma" becomes "two_graphs_decimal_comma.odt".
QString fileOf(const QString& row) {
    return QString(row).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')) +
           QStringLiteral(".odt");
}

// A file that cannot be opened reads as empty, so the failure shows in the check that follows, not
// here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ChartReportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Kept instead of failing initTestCase, because QTest runs no test after a failed
    // initTestCase, and the zip tests can do without LibreOffice.
    QString m_conversion; // what went wrong converting, if anything

    // Puts the index alone into QTest's table, so Case needs no metatype; a test then takes its
    // case from cases(). It stands outside the slots, or QTest would run it as a test.
    void rows() {
        QTest::addColumn<int>("index");
        const std::vector<Case> all = cases();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].row)) << int(i);
    }

private slots:
    void initTestCase() {
        QVERIFY(kLongTimeout);
        QVERIFY(m_dir.isValid());
        // Every document is written first, then LibreOffice starts once for all of them.
        QStringList files;
        // These files stay in m_dir for the whole run. The tests read them again by name and do
        // not write them.
        for (const Case& c : cases()) {
            const QString path = m_dir.filePath(fileOf(c.row));
            saveChartReport(chartReportOdf(c.input, c.locale), path);
            files << path;
        }
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("txt"))));
        m_conversion =
            convertWithOffice(files, QStringLiteral("txt:Text"), m_dir.filePath(QStringLiteral("txt")));
    }

    void libreOfficeReadsTheReport_data() { rows(); }
    void libreOfficeReadsTheReport() {
        QFETCH(int, index);
        QVERIFY2(m_conversion.isEmpty(), qPrintable(m_conversion));
        // A copy, since the vector returned by cases() is gone at the end of this statement.
        const Case c = cases()[std::size_t(index)];
        // chopped(4) takes off ".odt", as the converted file has the same name with ".txt".
        QString text = QString::fromUtf8(readAll(
            m_dir.filePath(QStringLiteral("txt/") + fileOf(c.row).chopped(4) + QStringLiteral(".txt"))));
        // A byte order mark would otherwise stick to the first line and keep it from matching.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
        for (QString& l : lines)
            l = l.trimmed();
        // Where the search for the next run begins. The place found is counted from there, so at
        // plus the run's length is added: a run of 2 lines found at 0 moves it to 2. Runs must
        // therefore come in order and cannot overlap.
        qsizetype from = 0;
        for (const QStringList& run : c.runs) {
            const qsizetype at = indexOfRun(lines.mid(from), run);
            QVERIFY2(at >= 0,
                     qPrintable(QStringLiteral("not found in order: %1\n--- text:\n%2")
                                    .arg(run.join(QStringLiteral(" | ")), lines.mid(0, 60).join('\n'))));
            from += at + run.size();
        }
        // A single line is looked for as a part of any line, so a caption is found even with text
        // after it. Longer runs are matched line by line.
        for (const QStringList& run : c.absent)
            QVERIFY2(run.size() == 1 ? !lines.filter(run.first()).size() : indexOfRun(lines, run) < 0,
                     qPrintable(run.join(QStringLiteral(" | "))));
    }

    void zipIsAnOpenDocumentText_data() { rows(); }
    void zipIsAnOpenDocumentText() {
        QFETCH(int, index);
        const Case c = cases()[std::size_t(index)];
        const QString path = m_dir.filePath(fileOf(c.row));
        const QByteArray bytes = readAll(path);
        // A reader tells the kind from the first entry: "mimetype", stored, uncompressed.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        // Bytes 8 and 9 of a zip entry's header hold the compression method, little-endian; 0
        // means stored.
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 8), quint16(0));
        // The header's fixed part is 30 bytes long, and the entry's name comes right after it.
        QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
        QString error;
        QCOMPARE(zipEntry(path, QStringLiteral("mimetype"), &error),
                 QByteArray("application/vnd.oasis.opendocument.text"));
        // The picture is the chart given, pixel for pixel.
        const QImage read = odtPicture(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Images of different formats can compare unequal, so the picture read is first brought to
        // the format chartLike() draws in.
        QCOMPARE(read.convertToFormat(QImage::Format_RGB32), c.input.chart);
        const QByteArray content = zipEntry(path, QStringLiteral("content.xml"), &error);
        QVERIFY(content.contains("Pictures/"));
        QVERIFY(odtParagraphs(content).contains(QStringLiteral("Отчёт о графиках")));
    }

    void unwritableTargetKeepsWhatWasThere() {
        const QString folder = m_dir.filePath(QStringLiteral("target"));
        // Makes the outer folder too, and gives the inner one the very name the report is to be
        // saved under.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/report.odt")));
        // Hidden entries are listed as well, so a temporary file left behind by the failed save
        // would show in the comparison.
        const QStringList before =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // A folder stands where the file must go.
        QVERIFY_THROWS_EXCEPTION(GrafikiError,
                                 saveChartReport("bytes", folder + QStringLiteral("/report.odt")));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(QFileInfo(folder + QStringLiteral("/report.odt")).isDir());
    }
};

QTEST_MAIN(ChartReportTest)
#include "tst_chart_report.moc"
