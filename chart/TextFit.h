// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// Breaks each line of text at word boundaries so that no line is wider than width; past maxLines
// the last line kept ends in an ellipsis. A single word wider than width is elided in the middle.
QString fitText(const QString& text, const QFont& font, int width, int maxLines);
