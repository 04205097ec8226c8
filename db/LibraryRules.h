// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/GraphStore.h"

#include <QString>
#include <QStringList>

#include <span>

// What the file's store and the server's store agree on, so that a library reads, sorts and
// answers the same wherever it lives: the keys the library's columns hold, the checks of an edit,
// and the failure texts both stores say.
namespace libraryRules {
// Longer names are refused by a rename: a list entry nobody can read is a mistake.
inline constexpr int kMaxNameLength = 1000;

// The text the index and the sort keys hold: lower case, ё as е.
QString foldText(const QString& text);
// The words of a text as the search sees them: folded, split at everything but letters,
// digits and marks, each once, in the order they come.
QStringList searchWords(const QString& text);
// The description's first line as the list shows it.
QString firstLine(const QString& description);
// A saved date as text that sorts in time order (ISO 8601); empty when it cannot be read.
QString dateKey(const QString& date);
// The ORDER BY clause of a query over Tab_Biblioteka b; textCollation follows each text key.
QString orderBy(const LibraryQuery& query, const QString& textCollation = QString());

// Throws the refusal of a rename for a name it would refuse: empty (after trimming) or longer
// than kMaxNameLength.
void checkNewName(const QString& name);
// Refuses points that cannot be stored: a non-numeric X, or an infinite Y (NaN Y is a break).
void refuseNonFinite(std::span<const StoredPoint> points, const QString& action);

// The openings of the failure texts, the same in both stores.
QString namesFailedText();
QString libraryFailedText();
QString loadFailedText();
QString deleteFailedText();
QString renameFailedText();
QString describeFailedText();
QString duplicateFailedText();
QString thumbnailFailedText();
// The reason for a graph that is gone.
QString goneText();
// The reason for a connection whose driver gives no handle this program can use.
QString unsupportedDriverText();
} // namespace libraryRules
