// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/TextFit.h"

#include <QFontMetrics>
#include <QStringList>

// Wraps greedily: splits the text at its newlines, fills each line word by word as the font
// measures it, then keeps maxLines lines and elides what is still too wide. A width of zero or
// less returns the text untouched.
QString fitText(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics fm(font);
    if (width <= 0) return text;
    QStringList out;
    bool cut = false;
    for (const QString& line : text.split(u'\n')) {
        QString current;
        for (const QString& word : line.split(u' ')) {
            const QString joined = current.isEmpty() ? word : current + u' ' + word;
            // A line's first word is taken whatever its width; the pass over out below shortens
            // it.
            if (current.isEmpty() || fm.horizontalAdvance(joined) <= width) {
                current = joined;
                continue;
            }
            out << current;
            current = word;
        }
        out << current;
    }
    if (out.size() > maxLines) {
        out = out.mid(0, maxLines);
        cut = true;
    }
    for (QString& line : out)
        if (fm.horizontalAdvance(line) > width) line = fm.elidedText(line, Qt::ElideMiddle, width);
    if (cut) {
        QString& last = out.last();
        last = fm.elidedText(last + QStringLiteral(" …"), Qt::ElideRight, width);
    }
    return out.join(u'\n');
}
