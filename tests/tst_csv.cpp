// SPDX-License-Identifier: GPL-3.0-or-later
// Points in and out of CSV text: exact round trips, what spreadsheets write, and every bad file
// refused whole with the line and column named.

#include "export/CsvPoints.h"
#include "model/CurveBreak.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

// QTest can hold a type in a data column, and QFETCH can take it out, only once it is known as a
// metatype.
Q_DECLARE_METATYPE(CsvDialect)

namespace {

using Xy = QList<QPair<double, double>>;

// Compares bytes because == is wrong for these tests both ways: it takes -0.0 and 0.0 as equal,
// and a not-a-number as unequal to itself.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Stops at the first zero byte. Text with zero bytes inside has to be made with QByteArray and a
// length, as the "binary" row below does.
QByteArray utf8(const char* text) {
    return QByteArray(text);
}

} // namespace

// Has no fields and no initTestCase: each test makes its own text or points, so one can be run
// alone or moved.
class CsvTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripIsExact_data() {
        QTest::addColumn<CsvDialect>("dialect");
        QTest::newRow("semicolon and decimal comma") << kCsvRussian;
        QTest::newRow("comma and decimal dot") << kCsvInternational;
        // The separator comes first, then the decimal mark. This pair has no named constant among
        // the rows here.
        QTest::newRow("tab and decimal comma") << CsvDialect{'\t', ','};
    }
    void roundTripIsExact() {
        QFETCH(CsvDialect, dialect);
        // Values that a short or careless number format would change: a negative zero, the
        // smallest and largest doubles, and fractions with no exact decimal form.
        const double tricky[] = {-0.0,
                                 1e-300,
                                 0.1,
                                 1e308,
                                 44.4010009765625,
                                 -1.5,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::max(),
                                 -std::numeric_limits<double>::max(),
                                 123456789.123456789,
                                 1.0 / 3.0,
                                 0.0};
        // Twelve X, each with four Y: -0.0, 1e308, a third, and the X itself. That makes 48
        // points, and the last one has index 47.
        std::vector<StoredPoint> points;
        qint32 color = qint32(0xFF102030u);
        for (double x : tricky)
            for (double y : {tricky[0], tricky[3], tricky[10], x}) {
                points.push_back({x, y, color});
                // Multiplied as unsigned, where overflow wraps round; the same product in qint32
                // would be undefined behaviour.
                color = qint32(quint32(color) * 2654435761u + 1u); // alpha too, transparent ones included
            }
        // Breaks among them, the first and the last point too.
        for (std::size_t i : {std::size_t(0), std::size_t(5), std::size_t(6), points.size() - 1})
            points[i].Koordin_Y = kBreakY;
        // The reader is not told the dialect. It has to find the separator and the decimal mark
        // from the text itself. Points 0, 5, 6 and 47 are breaks by now, two of them side by side.
        const CsvReadResult back = readPointsCsv(writePointsCsv(points, dialect));
        QVERIFY2(back.ok(), qPrintable(back.error));
        // A file the program wrote itself must give the user nothing to be told about.
        QVERIFY(back.note.isEmpty());
        QCOMPARE(back.points.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // QString::number(i) names the point in the failure message, as the loop would not
            // tell otherwise.
            QVERIFY2(sameBits(back.points[i].x, points[i].Koordin_X), qPrintable(QString::number(i)));
            QVERIFY2(sameBits(back.points[i].y, points[i].Koordin_Y), qPrintable(QString::number(i)));
            // Compared as an optional, so a colour that was lost fails even where the expected
            // number is 0.
            QCOMPARE(back.points[i].color, std::optional<qint32>(points[i].Cvet));
        }
    }

    void writesWhatARussianSpreadsheetReads() {
        // The second colour has zero alpha, which must be written as two leading zeros. 1e-300 has
        // no decimal mark, so it looks the same in both forms.
        const std::vector<StoredPoint> points = {{1.5, -2.0, qint32(0xFF102030u)}, {0.1, 1e-300, 0x00ABCDEF}};
        const QByteArray csv = writePointsCsv(points, kCsvRussian);
        // The exact bytes: byte order mark, header, semicolons, decimal commas and CRLF. A change
        // to any of them fails here, though the reader might accept it.
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBF") + QStringLiteral("X;Y;Цвет\r\n").toUtf8() +
                          "1,5;-2;#FF102030\r\n0,1;1e-300;#00ABCDEF\r\n");
        // The plain text form differs from the file: no mark, header or colour, a tab between X
        // and Y, and a bare line feed. Its decimal mark is the one passed in.
        QCOMPARE(pointsAsText(points, QLatin1Char(',')), QStringLiteral("1,5\t-2\n0,1\t1e-300\n"));
        QCOMPARE(pointsAsText(points, QLatin1Char('.')), QStringLiteral("1.5\t-2\n0.1\t1e-300\n"));
    }

    // A break's Y is left empty, and an empty Y reads back as a break, in its place and colour.
    void breaksAreEmptyYFields() {
        const std::vector<StoredPoint> points = {
            {1.5, -2.0, qint32(0xFF102030u)}, {2, kBreakY, qint32(0xFF0000FFu)}, {3, 4, qint32(0xFF102030u)}};
        const QByteArray csv = writePointsCsv(points, kCsvRussian);
        // The break's row keeps both separators, "2;;#FF0000FF". With one fewer, the colour would
        // move into the place of Y.
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBF") + QStringLiteral("X;Y;Цвет\r\n").toUtf8() +
                          "1,5;-2;#FF102030\r\n2;;#FF0000FF\r\n3;4;#FF102030\r\n");
        // Here too the tab after the X stays, with nothing behind it.
        QCOMPARE(pointsAsText(points, QLatin1Char(',')), QStringLiteral("1,5\t-2\n2\t\n3\t4\n"));
        const CsvReadResult back = readPointsCsv(csv);
        QVERIFY2(back.ok() && back.note.isEmpty(), qPrintable(back.error + back.note));
        QCOMPARE(back.points.size(), std::size_t(3));
        QVERIFY(isBreakY(back.points[1].y) && !isBreakY(back.points[0].y) && !isBreakY(back.points[2].y));
        QCOMPARE(back.points[1].x, 2.0);
        QCOMPARE(back.points[1].color, std::optional<qint32>(qint32(0xFF0000FFu)));
    }

    void readsEmptyYAsBreak_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<bool>>("breaks");
        // The header is optional, and so is the colour column: a row "3;" still has two fields,
        // the second one empty.
        QTest::newRow("semicolons, no colour")
            << utf8("1;2\n3;\n4;5\n") << QList<double>{1, 3, 4} << QList<bool>{false, true, false};
        // Spaces alone count as empty. The first row of numbers is a break here, and must not be
        // taken for a second header.
        QTest::newRow("spaces in the empty field, first row")
            << utf8("X;Y\n-1,5;  \n2;3\n") << QList<double>{-1.5, 2} << QList<bool>{true, false};
        // The comma is the separator here, and a pair of quotes with nothing inside is an empty
        // field like any other.
        QTest::newRow("quoted empty field")
            << utf8("1,\"\"\n2,3\n") << QList<double>{1, 2} << QList<bool>{true, false};
        // The text ends right after a tab. That tab still opens a second field, so the row is a
        // break and not a row of one column.
        QTest::newRow("tabs, last row without a line break")
            << utf8("1\t2\n5\t") << QList<double>{1, 5} << QList<bool>{false, true};
    }
    void readsEmptyYAsBreak() {
        QFETCH(QByteArray, text);
        QFETCH(QList<double>, xs);
        QFETCH(QList<bool>, breaks);
        const CsvReadResult r = readPointsCsv(text);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Breaks are told by isBreakY and not by comparing Y, and the ordinary Y values are not
        // checked in this test.
        QList<double> gotX;
        QList<bool> gotBreaks;
        for (const CsvPoint& p : r.points) {
            gotX << p.x;
            gotBreaks << isBreakY(p.y);
        }
        QCOMPARE(gotX, xs);
        QCOMPARE(gotBreaks, breaks);
    }

    void reads_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Xy>("xy");
        QTest::newRow("header, semicolons, decimal comma, CRLF")
            << utf8("X;Y\r\n1,5;2,5\r\n-3;4\r\n") << Xy{{1.5, 2.5}, {-3, 4}};
        QTest::newRow("tabs and decimal dots, no header")
            << utf8("1.5\t2\n3\t4.25\n") << Xy{{1.5, 2}, {3, 4.25}};
        QTest::newRow("commas and decimal dots") << utf8("x,y\n1.5,2\n") << Xy{{1.5, 2}};
        // Commas serve as separator and as decimal mark at once; the quotes alone tell the two
        // apart.
        QTest::newRow("quoted fields hold the decimal comma")
            << utf8("\"1,5\",\"2,25\"\n\"-1\",\"0\"\n") << Xy{{1.5, 2.25}, {-1, 0}};
        // The whole header cell is one field. Read without regard to the quotes, its semicolon and
        // line break would cut it into pieces and spoil the rows after it.
        QTest::newRow("quoted header with a separator, a doubled quote and a line break")
            << utf8("\"X; \"\"мм\"\"\n(ось)\";Y\n1;2\n") << Xy{{1, 2}};
        // Plain, no-break and narrow no-break spaces may stand between groups of three digits, so
        // "1 234,5" is 1234.5. The literals are cut after the escapes because a hexadecimal escape
        // would take in the digits that follow.
        QTest::newRow("spaces group thousands") << QByteArray("1 234,5;-1\xC2\xA0"
                                                              "000\n2\xE2\x80\xAF"
                                                              "000 000;0\n")
                                                << Xy{{1234.5, -1000}, {2000000, 0}};
        QTest::newRow("exponents and a leading plus")
            << utf8("1,5E3;-2e-3\n+1;+0,5\n") << Xy{{1500, -0.002}, {1, 0.5}};
        // The literal is cut after the mark, or the digit 1 would become part of the last escape.
        QTest::newRow("byte order mark") << utf8("\xEF\xBB\xBF"
                                                 "1;2\n")
                                         << Xy{{1, 2}};
        // A line with nothing but a separator is passed over like a blank one. Compare ";3" in
        // refusesWhole_data, where a lone missing X is an error.
        QTest::newRow("blank lines, spaces, no final line break")
            << utf8("\n  1 ; 2 \n\n;\n3;4") << Xy{{1, 2}, {3, 4}};
        // An empty first cell does not stop the first line from being a header, as the word beside
        // it is no number.
        QTest::newRow("header with an empty first cell") << utf8(";Y\n1;2\n") << Xy{{1, 2}};
    }
    void reads() {
        QFETCH(QByteArray, text);
        QFETCH(Xy, xy);
        const CsvReadResult r = readPointsCsv(text);
        QVERIFY2(r.ok(), qPrintable(r.error));
        Xy got;
        for (const CsvPoint& p : r.points)
            got << qMakePair(p.x, p.y);
        QCOMPARE(got, xy);
        for (const CsvPoint& p : r.points)
            QVERIFY(!p.color); // two columns give no colour
    }

    void colours() {
        // Four kinds of third field: with alpha, without alpha, unreadable and empty. None of them
        // costs the file its points.
        const CsvReadResult r = readPointsCsv(utf8("1;2;#FF00FF00\n3;4;#123456\n5;6;красный\n7;8;\n"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.points.size(), std::size_t(4));
        QCOMPARE(r.points[0].color, std::optional<qint32>(qint32(0xFF00FF00u)));
        // Six digits carry no alpha, so the colour becomes opaque: #123456 is read as 0xFF123456.
        QCOMPARE(r.points[1].color, std::optional<qint32>(qint32(0xFF123456u)));
        QVERIFY(!r.points[2].color && !r.points[3].color);
        // The user hears of the colour that could not be read, and where.
        QVERIFY2(r.note.contains(QStringLiteral("строка 3")) && r.note.contains(QStringLiteral("«красный»")),
                 qPrintable(r.note));
        // Columns past the third do not refuse the file; the point is kept and the note says the
        // rest were skipped.
        const CsvReadResult wide = readPointsCsv(utf8("1;2;#FF000000;x;y\n"));
        QVERIFY(wide.ok());
        QCOMPARE(wide.points.size(), std::size_t(1));
        QVERIFY2(wide.note.contains(QStringLiteral("остальные пропущены")), qPrintable(wide.note));
    }

    // The messages are compared whole, so a change of wording in the reader needs a change here.
    // Lines and columns are counted from 1.
    void refusesWhole_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Файл пуст: в нём нет ни одной точки.");
        QTest::newRow("blank lines only")
            << utf8("\r\n \r\n") << QStringLiteral("Файл пуст: в нём нет ни одной точки.");
        QTest::newRow("header only") << utf8("\xEF\xBB\xBFX;Y\r\n")
                                     << QStringLiteral("В файле нет точек: в нём только строка заголовка.");
        // The column named is 2, the one that is lacking, not the one that is there.
        QTest::newRow("one column") << utf8("1\n2\n")
                                    << QStringLiteral(
                                           "Строка 1, столбец 2: ожидалось число, а в строке один столбец");
        QTest::newRow("a word among numbers")
            << utf8("X;Y\n1;2\n3;abc\n")
            << QStringLiteral("Строка 3, столбец 2: ожидалось число, найдено «abc»");
        // An empty Y is a break; an empty X is not.
        QTest::newRow("a missing X") << utf8("1;2\n;3\n4;5\n")
                                     << QStringLiteral(
                                            "Строка 2, столбец 1: ожидалось число, найдено пустое поле");
        QTest::newRow("a missing X with a missing Y")
            << utf8("1;2\n;;#FF000000\n4;5\n")
            << QStringLiteral("Строка 2, столбец 1: ожидалось число, найдено пустое поле");
        // "inf" and "NaN" get words of their own, different from those for text that is no number
        // at all.
        QTest::newRow("infinity") << utf8("1;2\ninf;3\n")
                                  << QStringLiteral(
                                         "Строка 2, столбец 1: ожидалось конечное число, найдено «inf»");
        QTest::newRow("not a number")
            << utf8("1;NaN\n")
            << QStringLiteral("Строка 1, столбец 2: ожидалось конечное число, найдено «NaN»");
        // 1e400 is a well-formed number but lies beyond the largest double, about 1.8e308, so it
        // is refused and not read as infinity.
        QTest::newRow("too large") << utf8("1;2\n1e400;0\n")
                                   << QStringLiteral(
                                          "Строка 2, столбец 1: число «1e400» вне пределов, которые может "
                                          "хранить программа");
        // The first line has settled on semicolons, so "3,5,4" is one field and the fault lies in
        // column 1.
        QTest::newRow("mixed separators")
            << utf8("1;2\n3,5,4\n")
            << QStringLiteral("Строка 2, столбец 1: ожидалось число, найдено «3,5,4»");
        QTest::newRow("two decimal marks")
            << utf8("1;2,5.5\n") << QStringLiteral("Строка 1, столбец 2: ожидалось число, найдено «2,5.5»");
        // A space may group thousands only with three digits after it; "12 34" must not turn into
        // 1234.
        QTest::newRow("a space that groups no thousands")
            << utf8("1;2\n12 34;1\n")
            << QStringLiteral("Строка 2, столбец 1: ожидалось число, найдено «12 34»");
        QTest::newRow("hexadecimal") << utf8("1;2\n0x10;1\n")
                                     << QStringLiteral(
                                            "Строка 2, столбец 1: ожидалось число, найдено «0x10»");
        QTest::newRow("lines counted across a quoted line break")
            << utf8("\"X\nось\";Y\n1;2\n3;x\n")
            << QStringLiteral("Строка 4, столбец 2: ожидалось число, найдено «x»");
        // The length is given because the text holds a zero byte: four characters of text and
        // three of other data make 7.
        QTest::newRow("binary") << QByteArray("1;2\n\x00\x01\x02", 7)
                                << QStringLiteral(
                                       "Файл не похож на текст с точками (CSV): в нём есть двоичные данные.");
    }
    void refusesWhole() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const CsvReadResult r = readPointsCsv(text);
        QCOMPARE(r.error, error);
        QVERIFY(!r.ok());
        QVERIFY(r.points.empty()); // nothing of the lines ahead of the bad one
    }

    // What an import reads for a graph: the same rows, a colour the file gives or else the one
    // asked for, and the same refusals and notes.
    void graphReaderGivesTheSamePoints_data() {
        QTest::addColumn<QByteArray>("text");
        // The last row gives a colour of zero to a break. It counts as given, so the colour asked
        // for must not replace it.
        QTest::newRow("colours, a bad one and an empty one")
            << utf8("X;Y;Цвет\n1;2;#FF00FF00\n3;4;#123456\n5;6;красный\n7;8;\n9;;#00000000\n");
        QTest::newRow("two columns") << utf8("1.5\t2\n3\t4.25\n");
        QTest::newRow("more columns") << utf8("1;2;#FF000000;x;y\n");
        QTest::newRow("a word among numbers") << utf8("X;Y\n1;2\n3;abc\n");
        QTest::newRow("header only") << utf8("X;Y\r\n");
    }
    void graphReaderGivesTheSamePoints() {
        QFETCH(QByteArray, text);
        // A colour that none of the rows above uses, so a point that took it can be told from one
        // coloured by the file.
        const qint32 missing = qint32(0xFF336699u);
        const CsvReadResult plain = readPointsCsv(text);
        const CsvRead<StoredPoint> graph = readGraphPointsCsv(text, missing);
        // Errors are compared first. For a refused text both lists are empty and the loop below
        // has nothing to do.
        QCOMPARE(graph.error, plain.error);
        QCOMPARE(graph.note, plain.note);
        QCOMPARE(graph.points.size(), plain.points.size());
        for (std::size_t i = 0; i < plain.points.size(); ++i) {
            QVERIFY(sameBits(graph.points[i].Koordin_X, plain.points[i].x));
            QVERIFY(sameBits(graph.points[i].Koordin_Y, plain.points[i].y));
            QCOMPARE(graph.points[i].Cvet, plain.points[i].color.value_or(missing));
        }
    }

    void progressAndCancel() {
        // Long enough for the reader to report its progress several times over, which the checks
        // below need.
        QByteArray text = "X;Y\n";
        for (int i = 0; i < 200000; ++i)
            text += QByteArray::number(i) + ";1,5\n";
        QList<QPair<qint64, qint64>> calls;
        // Gets the bytes done and the total; true lets the reading go on, false stops it.
        const CsvReadResult whole = readPointsCsv(text, [&](qint64 done, qint64 total) {
            calls << qMakePair(done, total);
            return true;
        });
        QVERIFY(whole.ok());
        QCOMPARE(whole.points.size(), std::size_t(200000));
        QVERIFY(calls.size() >= 3);
        // The count must grow with each call, so the end is not reported twice.
        for (int i = 1; i < calls.size(); ++i)
            QVERIFY(calls[i].first > calls[i - 1].first);
        // The last call says that all bytes are done, so a progress bar driven by it ends full.
        QCOMPARE(calls.last(), qMakePair(qint64(text.size()), qint64(text.size())));

        int asked = 0;
        // Answers true at the first call (1 < 2) and false at the second (2 < 2).
        const CsvReadResult cancelled = readPointsCsv(text, [&](qint64, qint64) { return ++asked < 2; });
        QVERIFY(cancelled.cancelled);
        // A cancelled read is not ok, so a caller that looks at ok() alone will not take its empty
        // list for a result.
        QVERIFY(!cancelled.ok());
        QVERIFY(cancelled.points.empty());
        // After the refusal the reader must not ask again.
        QCOMPARE(asked, 2);
    }
};

// A main without a GUI is enough, as no test here draws or opens a window.
QTEST_GUILESS_MAIN(CsvTest)
#include "tst_csv.moc"
