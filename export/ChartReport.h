// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/RussianLocale.h"
#include "model/StoredGraph.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

class QTextDocument;

// The readable report: a heading, the chart as a picture, then each graph's texts and its points
// as a table, written as an OpenDocument text. Failures throw GrafikiError with a Russian reason.

struct ChartReportGraph {
    QString title; // which graph it is: "1-й график", …
    QString name;
    QString date;
    QString description;
    QString formula;
    QString axisX;
    QString axisY;
    std::span<const StoredPoint> points; // in the order of the list
};

// A table of a million rows takes QTextDocument minutes and gigabytes (a third of a millisecond
// and 4 KB a row); a longer graph's table holds its first points only and the document says so.
inline constexpr int kChartReportTableRows = 10000;

struct ChartReportInput {
    QDateTime made;
    QImage chart;
    std::vector<ChartReportGraph> graphs;
    int tableRows = kChartReportTableRows; // at most, in each graph's table
};

// The picture's width on the page, and its pixels across at print resolution (300 dpi).
inline constexpr double kChartReportPictureCm = 16.0;
inline constexpr int kChartReportPicturePixels = int(kChartReportPictureCm / 2.54 * 300 + 0.5);

// Scaled, the chart's series draw every point with its circle (they reduce points to what a pixel
// shows only on an unscaled picture): about 60 µs a point at 300 dpi, a minute and a half for a
// million. Graphs of more points in all are pictured at the resolution of the screen.
inline constexpr std::size_t kChartReportPrintPoints = 20000;

// How many points of a graph of n the table holds.
inline int chartReportTableRows(std::size_t n, int limit = kChartReportTableRows) {
    return int(std::min<std::size_t>(n, std::size_t(std::max(limit, 0))));
}

// The report as a text document; numbers have the locale's decimal mark.
std::unique_ptr<QTextDocument> buildChartReport(const ChartReportInput& input,
                                                const QLocale& locale = russianLocale());
// The document as OpenDocument text (ODF) bytes.
QByteArray chartReportOdf(const ChartReportInput& input, const QLocale& locale = russianLocale());
// Writes the bytes whole or not at all: an existing file stays untouched on a failure.
void saveChartReport(const QByteArray& odf, const QString& path);
// The name a report made at that moment is written under in the temporary folder.
QString chartReportFileName(const QDateTime& made);
