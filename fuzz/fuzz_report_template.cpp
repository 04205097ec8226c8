// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the report writer as an RTF template and checks what it promises:
// a template it accepts is balanced, the report lands between whole tokens of the template's top
// group, the template's bytes stay intact around it, and the paragraphs read back as written.
// A template it refuses leaves nothing in the output folder.

#include "export/ReportWriter.h"
#include "base/GrafikiError.h"
#include "support/RtfText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "report template invariant violated: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) violated(what);
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A reading of the template independent of the writer's: the depth ahead of each byte, which
// bytes begin a token (so text may go in front of them), and where the top group closes.
struct Layout {
    std::vector<int> depth;     // depth ahead of byte i; size n + 1
    std::vector<bool> boundary; // a token begins at i (or i == n)
    qsizetype rtfWordEnd = -1;  // just past the opening word, "{\rtfN "
    qsizetype topClose = -1;    // the '}' that closes the top group
    bool balanced = false;      // the top group closes and only blanks follow it
};

Layout layout(const QByteArray& rtf) {
    const qsizetype n = rtf.size();
    Layout l;
    l.depth.assign(size_t(n) + 1, 0);
    l.boundary.assign(size_t(n) + 1, false);
    int depth = 0;
    qsizetype i = 0;
    auto mark = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k <= n; ++k)
            l.depth[size_t(k)] = depth;
    };
    while (i < n) {
        const char c = rtf[i];
        l.boundary[size_t(i)] = true;
        if (c == '{') {
            mark(i, i + 1);
            ++depth;
            ++i;
        } else if (c == '}') {
            mark(i, i + 1);
            --depth;
            ++i;
            if (depth == 0 && l.topClose < 0) {
                l.topClose = i - 1;
                break;
            }
        } else if (c == '\\' && i + 1 < n && isLetter(rtf[i + 1])) {
            qsizetype j = i + 1;
            QByteArray word;
            while (j < n && isLetter(rtf[j]))
                word += rtf[j++];
            if (j < n && rtf[j] == '-') ++j;
            qint64 param = 0;
            while (j < n && isDigit(rtf[j]) && param < (qint64(1) << 40))
                param = param * 10 + (rtf[j++] - '0');
            if (j < n && rtf[j] == ' ') ++j;
            if (i == 1) l.rtfWordEnd = j;
            // The data of \bin belongs to the word; so does the stand-in right after \uN, which
            // may not be parted from it.
            if (word == "bin") j += std::min<qint64>(param, n - j);
            mark(i, j);
            i = j;
            if (word == "u" && i < n && rtf[i] != '{' && rtf[i] != '}' && rtf[i] != '\\') {
                mark(i, i + 1);
                ++i;
            }
        } else if (c == '\\' && i + 1 < n && rtf[i + 1] == '\'') {
            qsizetype j = i + 2;
            while (j < n && j < i + 4 && std::isxdigit(uchar(rtf[j])))
                ++j;
            mark(i, j);
            i = j;
        } else if (c == '\\') {
            const qsizetype j = std::min(i + 2, n);
            mark(i, j);
            i = j;
        } else {
            mark(i, i + 1);
            ++i;
        }
    }
    if (l.topClose >= 0) {
        l.balanced = true;
        for (qsizetype k = l.topClose + 1; k < n; ++k)
            if (!QByteArrayView(" \t\r\n").contains(rtf[k]) && rtf[k] != '\0') l.balanced = false;
        l.boundary[size_t(l.topClose)] = true;
    }
    l.depth[size_t(n)] = depth;
    l.boundary[size_t(n)] = true;
    return l;
}

// What a reader should see of a paragraph: line breaks as '\n', tabs kept, other control
// characters gone.
QString readable(const QString& p) {
    QString out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = p[i].unicode();
        if (c == u'\r' && i + 1 < p.size() && p[i + 1] == QChar('\n')) continue;
        if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029)
            out += QChar('\n');
        else if (c == u'\t' || (c >= 0x20 && c != 0x7F))
            out += QChar(c);
    }
    return out;
}

// The report group alone: it opens with '{', closes only at its last '}' (then a line break),
// and holds nothing but ASCII.
void checkReportGroup(const QByteArray& group) {
    check(group.startsWith('{') && group.endsWith("}\n"), "report is not one group");
    int depth = 0;
    for (qsizetype i = 0; i + 1 < group.size(); ++i) {
        const char c = group[i];
        check(uchar(c) < 0x80, "report holds a byte beyond ASCII");
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}') --depth;
        check(depth > 0 || i == group.size() - 2, "report group closes early");
    }
    check(depth == 0, "report group braces do not balance");
}

QTemporaryDir& outputDir() {
    static QTemporaryDir dir;
    if (!dir.isValid()) violated("no temporary folder");
    return dir;
}

QStringList folderFiles() {
    return QDir(outputDir().path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));

    std::optional<qsizetype> at;
    try {
        at = rtfInsertPosition(rtf);
    } catch (const GrafikiError&) {
    }

    if (at) {
        const Layout l = layout(rtf);
        check(rtf.startsWith("{\\rtf"), "accepted a file that is not RTF");
        check(l.balanced, "accepted unbalanced braces");
        check(*at >= 0 && *at <= rtf.size(), "insert position out of range");
        check(l.rtfWordEnd >= 0 && *at >= l.rtfWordEnd, "insert position inside the opening word");
        check(*at <= l.topClose, "insert position past the document");
        check(l.depth[size_t(*at)] == 1, "insert position not in the top group");
        check(l.boundary[size_t(*at)], "insert position splits a token");
    }

    // The paragraphs carry the input too, so the escaping sees every kind of character.
    const qsizetype cut = std::min<qsizetype>(rtf.size(), 256);
    QStringList paragraphs{QString(), QStringLiteral("Отчёт {1} \\ 2\tтри\r\nчетыре\rпять"),
                           QString::fromUtf8(rtf.left(cut)),
                           QString::fromUtf16(reinterpret_cast<const char16_t*>(rtf.constData()), cut / 2)};

    const QString templatePath = outputDir().filePath(QStringLiteral("template.rtf.in"));
    {
        QFile t(templatePath);
        if (!t.open(QIODevice::WriteOnly) || t.write(rtf) != rtf.size())
            violated("cannot write the template");
    }
    const QStringList before = folderFiles();
    QString written;
    try {
        written = writeReportDocument(templatePath, paragraphs, outputDir().path());
    } catch (const GrafikiError&) {
        check(!at || rtf.isEmpty(), "writer refused a template whose insert position was found");
        check(folderFiles() == before, "refused report left a file behind");
        QFile::remove(templatePath);
        return 0;
    }
    check(at.has_value(), "writer took a template whose insert position was refused");
    check(folderFiles().size() == before.size() + 1, "report is not exactly one new file");

    QFile out(written);
    if (!out.open(QIODevice::ReadOnly)) violated("report cannot be read");
    const QByteArray document = out.readAll();
    out.close();
    QFile::remove(written);
    QFile t(templatePath);
    check(t.open(QIODevice::ReadOnly) && t.readAll() == rtf, "template changed");
    t.close();
    QFile::remove(templatePath);

    check(document.size() > rtf.size(), "report added nothing");
    check(document.startsWith(rtf.left(*at)), "template before the report changed");
    check(document.endsWith(rtf.mid(*at)), "template after the report changed");
    const QByteArray group = document.mid(*at, document.size() - rtf.size());
    checkReportGroup(group);
    check(layout(document).balanced, "report unbalanced a balanced template");

    QStringList expected;
    for (const QString& p : paragraphs)
        expected << readable(p);
    check(rtfParagraphs(group) == expected, "paragraphs do not read back as written");
    return 0;
}
