// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/RussianLocale.h"
#include "model/StoredGraph.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <span>

// The report of saved graphs: its texts, and an RTF document made of them and a template.
// Every failure throws GrafikiError with a Russian reason; no half-written file is left behind.

enum class ReportKind { Arbitrary, Formula };

struct ReportInput {
    ReportKind kind = ReportKind::Arbitrary;
    QString name;
    QString description;
    QString date;
    QString axisX; // the arbitrary report only
    QString axisY;
    std::span<const StoredPoint> graph1; // graph 1, or the formula graph; in stored order
    std::span<const StoredPoint> graph2; // the arbitrary report only
};

// A coordinate as the report writes it: general format, up to 15 significant digits, the
// locale's decimal separator and no digit grouping; a break (a NaN Y) is «разрыв».
QString reportNumber(double v, const QLocale& locale = russianLocale());

// The report's paragraphs from the top: an empty one, the name, each line of the description,
// the date, "Координаты:", the axis captions (arbitrary report), then the point lines of each
// block from its last point to its first, graph 1 (or the formula graph) above graph 2.
QStringList reportParagraphs(const ReportInput& input, const QLocale& locale = russianLocale());

// One paragraph's text as RTF: braces and backslashes escaped, tabs as \tab, line breaks as
// \line, everything beyond ASCII as \uN?.
QByteArray rtfText(const QString& text);

// Where the report's paragraphs go into an RTF template: after its header groups (font and
// colour tables, stylesheet, information) and ahead of its own content. Throws on a file that is
// not RTF or whose braces do not balance.
qsizetype rtfInsertPosition(const QByteArray& rtf);

// Reads the template, writes it with the paragraphs ahead of its content to a new file in
// outputFolder, named with the date and time, and returns that file's path. The template is only
// read; the new file is complete by the time the path is returned.
QString writeReportDocument(const QString& templatePath, const QStringList& paragraphs,
                            const QString& outputFolder);
