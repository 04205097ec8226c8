// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ChartReport.h"

#include "base/CommitWhole.h"

#include "export/ReportWriter.h"
#include "base/GrafikiError.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QUrl>

namespace {

// Lays the report out in a QTextDocument, turns it into ODF bytes in memory and writes those bytes
// to disk as a separate step. One cursor runs down the document: the helpers take it by reference
// and leave it at the end of what they inserted, where the next one continues. chartReportOdf()
// builds the document itself, and saveChartReport() needs only the bytes, so no file is opened
// until the report is complete.
const QString kPictureName = QStringLiteral("chart.png");

// A size of 0 leaves the document's default size in force.
QTextCharFormat bold(double pointSize = 0) {
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    if (pointSize > 0) f.setFontPointSize(pointSize);
    return f;
}

void paragraph(QTextCursor& c, const QString& text, const QTextCharFormat& format = {},
               Qt::Alignment align = Qt::AlignLeft, double spaceBefore = 0) {
    // A fresh block format keeps the alignment and margins of the paragraph above, such as the
    // centred heading, from carrying over.
    QTextBlockFormat block;
    block.setAlignment(align);
    block.setTopMargin(spaceBefore);
    block.setBottomMargin(4);
    c.insertBlock(block, format);
    c.insertText(text, format);
}

// A label in bold and its value, skipped when there is no value.
void field(QTextCursor& c, const QString& label, const QString& value) {
    // A value of nothing but spaces counts as empty too, so no label stands alone.
    if (value.trimmed().isEmpty()) return;
    QTextBlockFormat block;
    block.setBottomMargin(2);
    c.insertBlock(block, QTextCharFormat());
    c.insertText(label + QStringLiteral(": "), bold());
    // Lines of a description stay lines, inside one paragraph.
    QString text = value;
    // insertText() would start a new block at each line feed, and the lines would drift apart by
    // the block margins.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    c.insertText(text, QTextCharFormat());
}

// rows must not exceed points.size(), as the points are indexed unchecked; the caller gets it from
// chartReportTableRows(). The table has one row more, for the header.
void pointsTable(QTextCursor& c, std::span<const StoredPoint> points, int rows, const QLocale& locale) {
    QTextTableFormat format;
    // A header row is repeated at the top of each page the table runs over.
    format.setHeaderRowCount(1);
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    // No widths: Qt's writer puts a percentage down as points, and a reader would draw the table
    // a few centimetres wide.
    QTextTable* table = c.insertTable(rows + 1, 3, format);
    const QTextCharFormat head = bold();
    const QTextCharFormat plain;
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("№"), head);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("X"), head);
    table->cellAt(0, 2).firstCursorPosition().insertText(QStringLiteral("Y"), head);
    // One cursor walks the cells in order: each cell's text goes where the cursor already stands.
    QTextCursor cell = table->cellAt(1, 0).firstCursorPosition();
    for (int i = 0; i < rows; ++i) {
        const StoredPoint& p = points[std::size_t(i)];
        cell.insertText(QString::number(i + 1), plain);
        cell.movePosition(QTextCursor::NextCell);
        cell.insertText(reportNumber(p.Koordin_X, locale), plain);
        cell.movePosition(QTextCursor::NextCell);
        cell.insertText(reportNumber(p.Koordin_Y, locale), plain);
        // From the last column NextCell goes on to the first cell of the next row, which is where
        // the next pass writes its number.
        cell.movePosition(QTextCursor::NextCell);
    }
    // insertTable() left the cursor in the first cell; without this move the next graph's texts
    // would go inside the table.
    c.movePosition(QTextCursor::End);
}

} // namespace

std::unique_ptr<QTextDocument> buildChartReport(const ChartReportInput& input, const QLocale& locale) {
    auto doc = std::make_unique<QTextDocument>();
    // Built once and written: no edit is ever undone.
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc.get());
    {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignCenter);
        block.setBottomMargin(6);
        // A new document already holds one empty block. Formatting that one, instead of inserting
        // another, avoids a blank line above the heading.
        c.setBlockFormat(block);
        c.insertText(QStringLiteral("Отчёт о графиках"), bold(18));
    }
    // The month by name: a document is read later and elsewhere, where 05.06 may mean either.
    paragraph(c,
              QStringLiteral("Составлен %1, %2")
                  .arg(locale.toString(input.made.date(), QStringLiteral("d MMMM yyyy 'г.'")),
                       locale.toString(input.made.time(), QStringLiteral("HH:mm"))),
              {}, Qt::AlignCenter);

    if (!input.chart.isNull()) {
        // The image format refers to the picture by name only, so the resource must be registered
        // under the same name.
        doc->addResource(QTextDocument::ImageResource, QUrl(kPictureName), input.chart);
        QTextImageFormat picture;
        picture.setName(kPictureName);
        // The writer counts 96 of these to the inch.
        const double width = kChartReportPictureCm / 2.54 * 96;
        picture.setWidth(width);
        // Keeps the proportions: a chart of 1600 by 900 pixels, about 605 wide here, gets a height
        // of about 340. The null check above rules out a division by zero.
        picture.setHeight(width * input.chart.height() / input.chart.width());
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignCenter);
        block.setTopMargin(8);
        block.setBottomMargin(8);
        c.insertBlock(block, QTextCharFormat());
        c.insertImage(picture);
    }

    for (const ChartReportGraph& g : input.graphs) {
        paragraph(c, g.title, bold(14), Qt::AlignLeft, 12);
        field(c, QStringLiteral("Название"), g.name);
        field(c, QStringLiteral("Дата"), g.date);
        field(c, QStringLiteral("Описание"), g.description);
        field(c, QStringLiteral("Формула"), g.formula);
        field(c, QStringLiteral("Ось X"), g.axisX);
        field(c, QStringLiteral("Ось Y"), g.axisY);
        // With the default limit a graph of 25000 points gets 10000 rows; the count below still
        // says 25000, and the bold note explains the difference.
        const int rows = chartReportTableRows(g.points.size(), input.tableRows);
        field(c, QStringLiteral("Точек"), locale.toString(qulonglong(g.points.size())));
        if (std::size_t(rows) < g.points.size())
            paragraph(c,
                      QStringLiteral("В таблице первые %1 точек из %2; все точки графика можно сохранить в "
                                     "файл CSV.")
                          .arg(locale.toString(rows), locale.toString(qulonglong(g.points.size()))),
                      bold());
        paragraph(c, QString());
        pointsTable(c, g.points, rows, locale);
    }
    return doc;
}

// The document lives only for this call, and the bytes are returned by value, so they outlast the
// buffer.
QByteArray chartReportOdf(const ChartReportInput& input, const QLocale& locale) {
    const std::unique_ptr<QTextDocument> doc = buildChartReport(input, locale);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&bytes, "ODF");
    if (!writer.write(doc.get()))
        throw GrafikiError(QStringLiteral("Не удалось составить отчёт в формате OpenDocument."));
    return bytes.data();
}

void saveChartReport(const QByteArray& odf, const QString& path) {
    QSaveFile file(path);
    // A short write counts as a failure, and commitWhole() is then not reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(odf) != odf.size() || !commitWhole(file))
        throw GrafikiError(QStringLiteral("Не удалось сохранить отчёт в файл \"%1\": папка не существует, "
                                          "недоступна для записи или диск переполнен.")
                               .arg(QDir::toNativeSeparators(path)));
}

// Hyphens stand in the time because Windows allows no colons in file names. Year first, the names
// sort by time; two reports made within one second get the same name.
QString chartReportFileName(const QDateTime& made) {
    return QStringLiteral("Отчёт с графиком_%1.odt")
        .arg(made.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}
