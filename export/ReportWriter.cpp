// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ReportWriter.h"

#include "model/CurveBreak.h"
#include "base/GrafikiError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <array>

namespace {
// A template of a word processor is small; anything far larger is not one.
constexpr qint64 kMaxTemplateSize = 64 * 1024 * 1024;

QString pointLine(const StoredPoint& p, const QString& gap, const QLocale& locale) {
    return QStringLiteral("X= ") + reportNumber(p.Koordin_X, locale) + QStringLiteral(" ;") + gap +
           QStringLiteral("Y= ") + reportNumber(p.Koordin_Y, locale);
}

void appendBlock(QStringList& out, std::span<const StoredPoint> points, const QString& gap,
                 const QLocale& locale) {
    // Reverse iterators rather than views::reverse, which clang 14 (the fuzz build) cannot
    // compile against this standard library.
    for (auto p = points.rbegin(); p != points.rend(); ++p)
        out << pointLine(*p, gap, locale);
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool oneOf(const QByteArray& word, std::initializer_list<const char*> words) {
    return std::ranges::any_of(words, [&](const char* w) { return word == w; });
}

// Destinations that stand in a document's header and produce no text of their own.
bool isHeaderDestination(const QByteArray& word) {
    return oneOf(word, {"fonttbl", "filetbl", "colortbl", "stylesheet", "listtable", "listoverridetable",
                        "revtbl", "rsidtbl", "info", "generator", "xmlnstbl", "pgdsctbl", "upr"});
}

// Control words with which a document's body begins, those that stand for a character among them:
// the report may not come between such a word and the text that follows it.
bool startsContent(const QByteArray& word) {
    return oneOf(word,
                 {"par",     "pard",    "plain",   "sectd",   "sect",   "page",   "line",      "tab",
                  "trowd",   "ltrpar",  "rtlpar",  "u",       "cell",   "row",    "emdash",    "endash",
                  "emspace", "enspace", "qmspace", "bullet",  "lquote", "rquote", "ldblquote", "rdblquote",
                  "zwj",     "zwnj",    "ltrmark", "rtlmark", "chdate", "chtime", "chpgn"});
}

struct ControlWord {
    QByteArray word;
    qint64 param = 0;
    bool hasParam = false;
    qsizetype end = 0; // just past the word and its delimiter
};

// Reads a control word starting at its letters (just after the backslash).
ControlWord readControlWord(const QByteArray& rtf, qsizetype i) {
    ControlWord cw;
    const qsizetype n = rtf.size();
    // A word longer than any RTF word is still one token; only its start matters to us.
    for (; i < n && isLetter(rtf[i]); ++i)
        if (cw.word.size() < 64) cw.word += rtf[i];
    bool negative = false;
    if (i < n && rtf[i] == '-') {
        negative = true;
        ++i;
    }
    int digits = 0;
    while (i < n && isDigit(rtf[i])) {
        // RTF parameters are 16- or 32-bit; more digits than that are malformed.
        if (++digits > 10) throw GrafikiError(QStringLiteral("слишком длинное число в управляющем слове."));
        cw.param = cw.param * 10 + (rtf[i++] - '0');
        cw.hasParam = true;
    }
    if (negative) cw.param = -cw.param;
    if (i < n && rtf[i] == ' ') ++i;
    cw.end = i;
    return cw;
}

QString fileReadReason(QFileDevice::FileError error) {
    return error == QFileDevice::PermissionsError ? QStringLiteral("нет прав на чтение файла.")
                                                  : QStringLiteral("ошибка чтения файла.");
}

QString fileWriteReason(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("нет прав на запись в папку.");
    case QFileDevice::ResourceError:
        return QStringLiteral("на диске не хватает места.");
    default:
        return QStringLiteral("ошибка записи файла.");
    }
}
} // namespace

QString reportNumber(double v, const QLocale& locale) {
    if (isBreakY(v)) return breakText();
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

QStringList reportParagraphs(const ReportInput& input, const QLocale& locale) {
    QStringList out;
    out << QString() << input.name;
    QString description = input.description;
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    description.replace(QChar('\r'), QChar('\n'));
    description.replace(QChar::ParagraphSeparator, QChar('\n'));
    out << description.split(QChar('\n'));
    out << QStringLiteral("Дата: ") + input.date << QStringLiteral("Координаты:");
    if (input.kind == ReportKind::Arbitrary) {
        out << QStringLiteral("Ось Х: ") + input.axisX + QStringLiteral(" ; ") + QStringLiteral("Ось Y: ") +
                   input.axisY + QStringLiteral(" ; ");
        appendBlock(out, input.graph1, QStringLiteral("   "), locale);
        appendBlock(out, input.graph2, QStringLiteral("  "), locale);
    } else {
        appendBlock(out, input.graph1, QStringLiteral("  "), locale);
    }
    return out;
}

QByteArray rtfText(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\':
            out += "\\\\";
            break;
        case u'{':
            out += "\\{";
            break;
        case u'}':
            out += "\\}";
            break;
        case u'\t':
            out += "\\tab ";
            break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == QChar('\n')) break;
            out += "\\line ";
            break;
        case u'\n':
        case 0x2028:
        case 0x2029:
            out += "\\line ";
            break;
        default:
            if (c >= 0x20 && c < 0x7F)
                out += char(c);
            else if (c > 0x7F)
                // RTF takes UTF-16 units as signed 16-bit numbers; '?' stands in for old readers.
                out += "\\u" + QByteArray::number(int(static_cast<qint16>(c))) + '?';
            // Other control characters have no visible form in a document.
        }
    }
    return out;
}

qsizetype rtfInsertPosition(const QByteArray& rtf) {
    if (!rtf.startsWith("{\\rtf"))
        throw GrafikiError(QStringLiteral("это не документ RTF (такой файл начинается с «{\\rtf»)."));

    const qsizetype n = rtf.size();
    int depth = 0;
    bool inHeader = true;       // no content of the document seen yet
    bool headerGroup = false;   // the open group at depth 2 is a header destination
    qsizetype afterHeader = -1; // just past the last header group
    qsizetype contentStart = -1;
    qsizetype documentEnd = -1;
    auto contentAt = [&](qsizetype pos) {
        if (inHeader && depth == 1) {
            inHeader = false;
            contentStart = pos;
        }
    };

    qsizetype i = 0;
    while (i < n && documentEnd < 0) {
        const char c = rtf[i];
        if (c == '\\') {
            if (i + 1 >= n) break;
            const char next = rtf[i + 1];
            if (isLetter(next)) {
                const qsizetype wordStart = i;
                const ControlWord cw = readControlWord(rtf, i + 1);
                if (startsContent(cw.word)) contentAt(i);
                i = cw.end;
                if (cw.word == "bin" && cw.param > 0) {
                    if (cw.param > n - i)
                        throw GrafikiError(
                            QStringLiteral("двоичные данные выходят за конец файла: файл обрезан."));
                    // Ahead of the word: the data after it is read by count, whatever it holds.
                    contentAt(wordStart);
                    i += qsizetype(cw.param);
                }
            } else {
                // \{ \} \\ \'xx \~ and the like are text; \* only marks a destination.
                if (next != '*') contentAt(i);
                i += 2;
            }
        } else if (c == '{') {
            if (depth == 1 && inHeader) {
                qsizetype j = i + 1;
                bool ignorable = false;
                if (rtf.mid(j, 2) == "\\*") {
                    ignorable = true;
                    j += 2;
                    while (j < n && (rtf[j] == ' ' || rtf[j] == '\r' || rtf[j] == '\n'))
                        ++j;
                }
                QByteArray word;
                if (j + 1 < n && rtf[j] == '\\' && isLetter(rtf[j + 1]))
                    word = readControlWord(rtf, j + 1).word;
                headerGroup = ignorable || isHeaderDestination(word);
                if (!headerGroup) contentAt(i);
            }
            ++depth;
            ++i;
        } else if (c == '}') {
            --depth;
            if (depth == 1 && inHeader && headerGroup) {
                afterHeader = i + 1;
                headerGroup = false;
            }
            if (depth == 0) {
                if (inHeader) contentStart = i;
                documentEnd = i + 1;
            }
            ++i;
        } else {
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t') contentAt(i);
            ++i;
        }
    }
    if (documentEnd < 0)
        throw GrafikiError(QStringLiteral("фигурные скобки не сбалансированы: файл обрезан или повреждён."));
    for (qsizetype k = documentEnd; k < n; ++k) {
        if (rtf[k] == '}')
            throw GrafikiError(
                QStringLiteral("фигурные скобки не сбалансированы: лишняя закрывающая скобка."));
        if (!QByteArrayView(" \t\r\n").contains(rtf[k]) && rtf[k] != '\0')
            throw GrafikiError(QStringLiteral("после конца документа есть лишние данные."));
    }
    return afterHeader >= 0 ? afterHeader : contentStart;
}

QString writeReportDocument(const QString& templatePath, const QStringList& paragraphs,
                            const QString& outputFolder) {
    const QString shownTemplate = QDir::toNativeSeparators(templatePath);
    const QFileInfo info(templatePath);
    if (!info.exists()) throw GrafikiError(QStringLiteral("Не найден шаблон отчёта %1.").arg(shownTemplate));
    if (!info.isFile()) throw GrafikiError(QStringLiteral("Шаблон отчёта %1 — не файл.").arg(shownTemplate));
    if (info.size() > kMaxTemplateSize)
        throw GrafikiError(QStringLiteral("Шаблон отчёта %1 слишком велик для шаблона.").arg(shownTemplate));

    QFile in(templatePath);
    if (!in.open(QIODevice::ReadOnly))
        throw GrafikiError(QStringLiteral("Не удалось прочитать шаблон отчёта %1: %2")
                               .arg(shownTemplate, fileReadReason(in.error())));
    // read(n) reserves n bytes up front, so ask for the file's size, not the limit.
    const QByteArray rtf = in.read(std::min(in.size(), kMaxTemplateSize) + 1);
    if (in.error() != QFileDevice::NoError)
        throw GrafikiError(QStringLiteral("Не удалось прочитать шаблон отчёта %1: %2")
                               .arg(shownTemplate, fileReadReason(in.error())));
    in.close();
    if (rtf.isEmpty()) throw GrafikiError(QStringLiteral("Шаблон отчёта %1 пуст.").arg(shownTemplate));

    qsizetype at = 0;
    try {
        at = rtfInsertPosition(rtf);
    } catch (const GrafikiError& e) {
        throw GrafikiError(
            QStringLiteral("Шаблон отчёта %1 не подходит: %2").arg(shownTemplate, e.message()));
    }

    // Our own group: its formatting and Unicode skip count end with it, the template's go on.
    QByteArray report = "{\\pard\\plain\\uc1\n";
    for (const QString& p : paragraphs)
        report += rtfText(p) + "\\par\n";
    report += "}\n";
    QByteArray document = rtf;
    document.insert(at, report);

    const QDir folder(outputFolder);
    const QString shownFolder = QDir::toNativeSeparators(outputFolder);
    if (!folder.exists())
        throw GrafikiError(QStringLiteral("Не найдена папка для отчёта %1.").arg(shownFolder));
    // Written completely under a passing name, then renamed, so no one opens half a report.
    QTemporaryFile part(folder.filePath(QStringLiteral("Отчёт_XXXXXX.part")));
    if (!part.open())
        throw GrafikiError(QStringLiteral("Не удалось создать отчёт в папке %1: %2")
                               .arg(shownFolder, fileWriteReason(part.error())));
    if (part.write(document) != document.size() || !part.flush()) {
        throw GrafikiError(QStringLiteral("Не удалось записать отчёт в папку %1: %2")
                               .arg(shownFolder, fileWriteReason(part.error())));
    }
    part.close();

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? QStringLiteral("Отчёт_%1.rtf").arg(stamp)
                                          : QStringLiteral("Отчёт_%1_%2.rtf").arg(stamp).arg(attempt);
        const QString path = folder.filePath(name);
        if (QFileInfo::exists(path)) continue;
        if (part.rename(path)) {
            part.setAutoRemove(false);
            return path;
        }
        if (!QFileInfo::exists(path))
            throw GrafikiError(QStringLiteral("Не удалось сохранить отчёт в папке %1: %2")
                                   .arg(shownFolder, fileWriteReason(part.error())));
    }
    throw GrafikiError(
        QStringLiteral("Не удалось подобрать свободное имя для отчёта в папке %1.").arg(shownFolder));
}
