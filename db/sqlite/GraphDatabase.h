// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/GraphStore.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <span>
#include <vector>

class QSqlDatabase;
class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

// The graph database file DB_Grafiki.mdb (SQLite) on a named connection that this object owns.
// Every failure throws GrafikiError with a Russian text naming the file and the reason; a failed
// write leaves the file untouched.
class GraphDatabase : public GraphStore {
public:
    explicit GraphDatabase(QString connectionName = QStringLiteral("ADOConnection1"));
    ~GraphDatabase() override;
    GraphDatabase(const GraphDatabase&) = delete;
    GraphDatabase& operator=(const GraphDatabase&) = delete;

    static QString fileName() { return QStringLiteral("DB_Grafiki.mdb"); }
    // The schema this program makes and reads (PRAGMA user_version). An older file is upgraded on
    // open in one transaction; a newer one is refused and never changed.
    static constexpr int kSchemaVersion = 3;

    // Opens an existing file and checks that it holds every table and column the program uses.
    // With create set, a missing file is made with the schema; an existing file is never changed.
    void open(const QString& path, bool create = false);
    void close() override;
    bool isOpen() const override;
    QString where() const override;
    QString path() const { return m_path; }
    QString connectionName() const { return m_connectionName; }
    // True when the file currently at path() is not the one opened: it has been deleted, moved or replaced.
    bool fileReplaced() const;

    QList<NameEntry> names(int kind) const override;
    bool master(qint64 id, MasterRow* row) const override;
    // Of kinds 1 and 2 the formula is not written, of kind 3 the axis captions are not.
    qint64 saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                     const Progress& progress = {}) override;
    std::vector<StoredPoint> loadPoints(int kind, qint64 masterId,
                                        const Progress& progress = {}) const override;
    bool deleteGraph(qint64 id, qint64 expectedVersion = 0) override;
    void rename(qint64 id, const QString& name, qint64 expectedVersion = 0) override;
    void setDescription(qint64 id, const QString& description, qint64 expectedVersion = 0) override;
    qint64 replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                        qint64 expectedVersion = 0, const Progress& progress = {}) override;
    qint64 findByUid(const QString& uid) const override;
    qint64 libraryCount(const LibraryQuery& query) const override;
    QList<LibraryEntry> libraryPage(const LibraryQuery& query, qint64 offset, int limit) const override;
    LibraryStart libraryStart(const LibraryQuery& query, int limit) const override;
    qint64 duplicate(qint64 id) override;
    int removeGraphs(const QList<qint64>& ids) override;
    QByteArray thumbnail(qint64 id) const override;
    void storeThumbnail(qint64 id, const QByteArray& png) override;
    Opener opener() const override;

    // Checks that the file at path is a whole graph database this program can open: integrity,
    // the tables, a schema version not newer than ours. Throws GrafikiError naming what is wrong.
    static void checkCopy(const QString& path);
    // Puts the copy in place of target, first keeping target as keptAs; target must not be open.
    // The copy is checked first; on any failure target stays untouched.
    static void restoreFromCopy(const QString& copy, const QString& target, const QString& keptAs);

    // A read transaction: while it is held no connection can commit a write, so the file can be
    // copied whole. endRead() ends it; it is safe to call when none is held.
    void beginRead();
    void endRead();

    // PRAGMA user_version of the open file: kSchemaVersion, or less for an older file that could
    // not be upgraded because it is read-only (the graphs read and the library is unavailable).
    int schemaVersion() const override { return m_version; }

private:
    friend class GraphLibrary;

    QSqlDatabase db() const;
    void requireOpen() const;
    // The open file has been moved away or another took its name; a file is at path().
    bool fileMoved() const;
    void createSchema();
    void checkSchema();
    int readVersion();
    // Brings an older file up to kSchemaVersion in one transaction.
    void upgradeSchema();
    // Library rows for graphs that have none, inside the caller's transaction.
    void indexMissing();
    // The same at open, for graphs an older program saved into an upgraded file.
    void catchUpIndex();
    // The library's row and search entry of a graph, inside the caller's transaction.
    void indexGraph(qint64 id, const MasterRow& row, qint64 points, const QString& action);
    // Reads need the library's tables; edits the whole schema of this version.
    void requireLibrary(bool edit = false) const;
    // Identifiers for graphs an older program saved, inside the caller's transaction.
    void identifyMissing(const QString& action);
    // Lets the point table hold breaks (a NULL Y); inside the save's transaction.
    void allowBreaks(const QString& table);
    // A graph's point rows in order, inside the caller's transaction.
    void writePoints(const QString& table, qint64 id, std::span<const StoredPoint> points, const QString& action,
                     const Progress& progress = {});
    [[noreturn]] void fail(const QString& action, const QSqlError& error) const;
    // The connection's own SQLite handle, for rows read without a QVariant per value; throws
    // with action when the driver has none.
    sqlite3* sqlite(const QString& action) const;
    [[noreturn]] void fail(const QString& action, sqlite3* handle, int rc) const;
    // A prepared statement of the connection, kept while it is open: the library's list reads
    // one page at every scroll and counts at every keystroke, and preparing those statements
    // cost as much as running them. Each use resets it afterwards (StatementUse in GraphLibrary).
    sqlite3_stmt* cachedStatement(const QByteArray& sql, const QString& action) const;
    void finalizeStatements();

    QString m_connectionName;
    QString m_path;
    struct Prepared {
        QByteArray sql;
        sqlite3_stmt* statement;
    };
    mutable std::vector<Prepared> m_prepared; // the most recently used last
    int m_version = 0;
};
