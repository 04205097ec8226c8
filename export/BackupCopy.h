// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The size of the one buffer a backup copy goes through.
inline constexpr qint64 kBackupBlockSize = 8194;

// Called after each block with the bytes copied so far and the size of the source.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies source to destination block by block. The copy is written to a temporary file beside
// destination and takes its name only when complete: on any failure the previous destination
// stays whole, the partial file is removed and GrafikiError is thrown with a Russian text.
// A source that ends short of the size it had at the start is a failure.
void copyFileWithProgress(const QString& source, const QString& destination, const CopyProgress& progress);
