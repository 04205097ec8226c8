// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The paragraphs a reader sees in an RTF document: just enough of RTF to check what a word
// processor shows. Header destinations and \* groups are skipped, \line reads as '\n', \tab as
// '\t', \uN with its stand-in characters as the UTF-16 unit N.
inline QStringList rtfParagraphs(const QByteArray& rtf) {
    struct State {
        bool skip = false;
        int uc = 1;
    };
    QStringList paragraphs;
    QString current;
    QList<State> stack;
    State st;
    int standIns = 0; // characters still to drop after a \uN
    auto put = [&](QChar c) {
        if (st.skip) return;
        if (standIns > 0) {
            --standIns;
            return;
        }
        current += c;
    };
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // The new group starts with a copy of the state, so groups nested in a skipped one are
            // skipped as well.
            stack << st;
            ++i;
        } else if (c == '}') {
            if (!stack.isEmpty()) st = stack.takeLast();
            ++i;
        } else if (c == '\r' || c == '\n') {
            // Raw line breaks only wrap the source; \par and \line make the visible ones.
            ++i;
        } else if (c != '\\') {
            put(QChar::fromLatin1(c));
            ++i;
        } else if (i + 1 < n && QChar::isLetter(uchar(rtf[i + 1]))) {
            qsizetype j = i + 1;
            QByteArray word;
            while (j < n && QChar::isLetter(uchar(rtf[j])) && uchar(rtf[j]) < 0x80)
                word += rtf[j++];
            QByteArray digits;
            if (j < n && rtf[j] == '-') digits += rtf[j++];
            while (j < n && rtf[j] >= '0' && rtf[j] <= '9')
                digits += rtf[j++];
            // One space ends the control word and belongs to it; a second one is text.
            if (j < n && rtf[j] == ' ') ++j;
            const int param = digits.toInt();
            i = j;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
                word == "pict" || word == "header" || word == "footer") {
                st.skip = true;
            } else if (word == "par") {
                if (!st.skip) {
                    // An empty paragraph is kept as an empty string, so blank lines count in the
                    // result.
                    paragraphs << current;
                    current.clear();
                }
            } else if (word == "line") {
                put(QChar('\n'));
            } else if (word == "tab") {
                put(QChar('\t'));
            } else if (word == "uc") {
                st.uc = param;
            } else if (word == "u") {
                // N is a signed 16-bit number, so units above 32767 are written negative: -10179
                // wraps to 0xD83D. Characters beyond 16 bits come as two such words.
                put(QChar(char16_t(param)));
                if (!st.skip) standIns = st.uc;
            } else if (word == "bin") {
                // Jumps over raw bytes, which could hold braces or backslashes that are not
                // markup.
                i += param;
            }
        } else if (i + 1 < n) {
            const char s = rtf[i + 1];
            i += 2;
            if (s == '*') {
                st.skip = true;
            } else if (s == '\'') {
                put(QChar::fromLatin1(char(rtf.mid(i, 2).toInt(nullptr, 16))));
                i += 2;
            } else if (s == '~') {
                put(QChar(0xA0));
            } else if (s == '\\' || s == '{' || s == '}') {
                put(QChar::fromLatin1(s));
            }
        } else {
            ++i;
        }
    }
    // Text after the last \par is still a paragraph, but an empty rest adds none.
    if (!current.isEmpty()) paragraphs << current;
    return paragraphs;
}
