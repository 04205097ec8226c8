// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Points in and out of spreadsheets: CSV and TSV text, with the decimal comma a Russian
// spreadsheet writes by default.

#include "model/StoredGraph.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

struct CsvDialect {
    char separator = ';';
    char decimal = ',';
    bool operator==(const CsvDialect&) const = default;
};
// What a Russian spreadsheet writes, and what most others do.
inline constexpr CsvDialect kCsvRussian{';', ','};
inline constexpr CsvDialect kCsvInternational{',', '.'};

// A header row and X, Y and the colour (#AARRGGBB) of each point, UTF-8 with a byte order mark so
// spreadsheets take the Cyrillic header as such. Each number is written in its shortest form that
// reads back as the same double; a break's Y (model/CurveBreak.h) is an empty field.
QByteArray writePointsCsv(std::span<const StoredPoint> points, const CsvDialect& dialect);
// X and Y of each point, tab between them and the given decimal mark: what a spreadsheet takes
// from the clipboard.
QString pointsAsText(std::span<const StoredPoint> points, QChar decimal);

struct CsvPoint {
    double x = 0.0;
    double y = 0.0;
    std::optional<qint32> color; // none: the file gave no readable colour
};

template <class Point> struct CsvRead {
    std::vector<Point> points; // every row of the file, or none when error is set
    QString error;             // what is wrong and where, for the user
    QString note;              // what the user should know of a file read whole
    bool cancelled = false;
    bool ok() const { return error.isEmpty() && !cancelled; }
};
using CsvReadResult = CsvRead<CsvPoint>;

// Reads the points of CSV or TSV text: `;`, `,` or tab between fields and `,` or `.` as the
// decimal mark, found from the text itself; a header row or none; quoted fields and a byte order
// mark. An empty Y field is a break (a NaN Y); an empty X is an error. All or nothing: the first
// bad line is named and no point is returned. progress (when given) is told the bytes read so far and the
// total from time to time; returning false cancels.
CsvReadResult readPointsCsv(QByteArrayView text,
                            const std::function<bool(qint64 done, qint64 total)>& progress = {});
// The same, each point as a graph keeps it: a point without a readable colour takes missingColor.
// What an import puts into a graph as it is, without going through CsvPoint.
CsvRead<StoredPoint> readGraphPointsCsv(QByteArrayView text, qint32 missingColor,
                                        const std::function<bool(qint64 done, qint64 total)>& progress = {});
