// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/postgres/ConnectionText.h"

#include <QString>

#include <functional>

// Writes pg_dump's archive (custom format) of the library's database to path, through path.part
// renamed when whole, so a failed or cancelled dump leaves no file and never replaces one.
// progress(done, total) counts the tables dumped and returns false to cancel; it is also called
// while pg_dump works, about ten times a second. Returns false when cancelled; failures throw
// GrafikiError with pg_dump's own reason.
bool dumpServerLibrary(const ClientConnection& connection, const QString& path,
                       const std::function<bool(int done, int total)>& progress,
                       const QString& program = QStringLiteral("pg_dump"));
