// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/GraphStore.h"
#include "db/LibraryRules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class GraphDatabase;

// The library's reads and edits over an open GraphDatabase (the same connection and thread).
// Every edit is one transaction that keeps the search index in step; every failure throws
// GrafikiError with a Russian text and leaves the file untouched.
class GraphLibrary {
public:
    explicit GraphLibrary(GraphDatabase& database) : m_database(database) {}

    qint64 count(const LibraryQuery& query) const;
    // Rows [offset, offset + limit) of the query in its order; the view asks for the rows it shows.
    QList<LibraryEntry> page(const LibraryQuery& query, qint64 offset, int limit) const;
    // The count and the first `limit` rows, read in one read transaction: one lock of the file
    // for both, and no change by another program between them.
    LibraryStart start(const LibraryQuery& query, int limit) const;
    // The row of one graph; false when there is none.
    bool entry(qint64 id, LibraryEntry* out) const;

    // A name is refused as libraryRules::checkNewName says; a graph that another program has
    // deleted meanwhile is refused with a message saying so.
    // With expectedVersion > 0 a graph changed since that version is refused (GraphConflictError).
    void rename(qint64 id, const QString& name, qint64 expectedVersion = 0);
    void setDescription(qint64 id, const QString& description, qint64 expectedVersion = 0);
    // A copy of the master row and every point under a new ID, named "<name> (копия)"; returns the ID.
    qint64 duplicate(qint64 id);
    // Deletes the graphs in one transaction: all of them or none. Returns how many were there.
    int remove(const QList<qint64>& ids);

    // The cached thumbnail (PNG bytes) of a graph, empty when none is stored.
    QByteArray thumbnail(qint64 id) const;
    void storeThumbnail(qint64 id, const QByteArray& png);

    // The words of a search text as an FTS5 query that matches them as plain text: quotes,
    // brackets, '*' and words like NEAR or OR have no meaning. Empty when the text has no word.
    static QString matchExpression(const QString& search);

private:
    // The column of when a graph is last changed, and the query sorted by what the file has.
    QString changedColumn() const;
    LibraryQuery sortable(LibraryQuery query) const;
    qint64 countRows(const LibraryQuery& query) const;
    QList<LibraryEntry> readRows(const LibraryQuery& query, qint64 offset, int limit) const;
    // An edit that changed no row: the graph is gone, or another user changed it meanwhile.
    [[noreturn]] void refuseEdit(const QString& action, qint64 id) const;

    GraphDatabase& m_database;
};
