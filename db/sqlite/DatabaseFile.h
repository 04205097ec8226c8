// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSqlError;

// What the parts of the file's store share: how a failure names the file and what it says.
namespace sqliteFile {
QString nativePath(const QString& path);
// A failure of SQLite as a Russian reason naming the file.
QString reasonText(const QSqlError& error, const QString& file);
// True when the file refused a write because it is read-only.
bool readOnlyError(const QSqlError& error);
QString openFailedText();
QString saveFailedText();
} // namespace sqliteFile
