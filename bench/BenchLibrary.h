// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/library/LibraryModel.h"

#include <QString>
#include <QtGlobal>

inline constexpr int kLibraryGraphs = 100'000;
inline constexpr qint64 kLibraryPointRows = 10'000'000;
// Rows the library's list reads at a time.
inline constexpr int kLibraryPage = LibraryModel::kPageSize;

// Makes a graph database file of an earlier program with that many graphs and point rows at path,
// then opens it once with the program, which upgrades it; the upgrade's time goes to upgradeMs.
QString makeLibraryFile(int graphs, qint64 pointRows, const QString& path, double* upgradeMs = nullptr);

struct LibraryFile {
    QString path;
    double upgradeMs = 0; // 0 when the file is left by an earlier run
};
// The 100 000-graph file, made on first use and kept in the temporary folder between runs.
const LibraryFile& libraryFile();
