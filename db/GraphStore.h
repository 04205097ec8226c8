// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/GrafikiError.h"
#include "model/StoredGraph.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// A change refused because another user changed or deleted the graph after this user read it; the
// caller offers to read it again.
class GraphConflictError : public GrafikiError {
public:
    using GrafikiError::GrafikiError;
};

// A save or a load stopped through its progress function: nothing is written, nothing is returned.
class GraphCancelled : public GrafikiError {
public:
    using GrafikiError::GrafikiError;
};

// The text of a conflict, the same for every store.
QString graphChangedText();
// The text a cancelled save or load carries.
QString graphCancelledText();
namespace stored {
// A text as the stores write it: a null QString would be bound as NULL, and the text columns
// hold empty texts instead.
inline QString text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace stored

// Reports a save's or a load's progress to the caller's function, every kProgressStep points;
// throws GraphCancelled when the function asks to stop. Without a function it costs one test a point.
class ProgressReport {
public:
    ProgressReport(const std::function<bool(qint64, qint64)>& progress, qint64 total)
        : m_progress(progress), m_total(total) {
        report(0);
    }
    // One more point done.
    void step() {
        if (++m_done == m_next) report(m_done);
    }
    // Every point done.
    void finish() {
        if (m_progress && m_done != m_last) report(m_total);
    }

private:
    void report(qint64 done);
    const std::function<bool(qint64, qint64)>& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_next = -1;
    qint64 m_last = -1;
};

// A new stable identifier of a graph (a random UUID as text).
QString newGraphUid();
// The time of a save or an edit as the library keeps it: local time, yyyy-MM-ddTHH:mm:ss.
QString changedNow();

// One row of the library: what the list shows of a saved graph without reading its points.
struct LibraryEntry {
    qint64 ID = 0;
    int kind = 0; // НомерГрафика: 1, 2 or 3
    QString name;
    QString date;      // as saved
    QString firstLine; // of the description
    qint64 points = 0;
    QString changed; // when last saved or changed, as sortable text (yyyy-MM-ddTHH:mm:ss)
};

enum class LibrarySort { Name, Kind, Date, Description, Points, Changed };

// How many graphs a query finds, and its first rows.
struct LibraryStart {
    qint64 count = 0;
    QList<LibraryEntry> firstRows;
};

// What the library shows: graphs whose name or description has every word of search as a word
// prefix (case and ё/е ignored), of one kind or of all (kind 0), in one order.
struct LibraryQuery {
    QString search;
    int kind = 0;
    LibrarySort sort = LibrarySort::Date;
    bool descending = false;
};

// Where saved graphs live: the database file (GraphDatabase) or a PostgreSQL server
// (PostgresStore). The window speaks only to this. Every failure throws GrafikiError with a
// Russian text and leaves the stored graphs as they were; every write is one transaction.
class GraphStore {
public:
    static constexpr int kKinds = 3;

    virtual ~GraphStore() = default;

    // The point table of a kind (1, 2 or 3), the same in every store.
    static QString pointTable(int kind);

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // What the status bar says of the open library: "Файл: …" or "Сервер: host/база".
    virtual QString where() const = 0;
    virtual int schemaVersion() const = 0;

    // The graphs of one kind, in the order they were saved.
    virtual QList<NameEntry> names(int kind) const = 0;
    // The master row with that ID, its version and stable identifier included; false when none.
    virtual bool master(qint64 id, MasterRow* row) const = 0;
    // How far a save or a load has come, in points of the total; returning false stops it, and
    // the call then throws GraphCancelled. Called ahead of the first point, after every
    // kProgressStep points and after the last.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    static constexpr qint64 kProgressStep = 16384;

    // Writes a new graph, its master row and every point, in one transaction; returns its ID.
    // A row with a Uid keeps it (a graph copied from another library); otherwise one is made.
    virtual qint64 saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                             const Progress& progress = {}) = 0;
    // The points of one graph in the order they were written.
    virtual std::vector<StoredPoint> loadPoints(int kind, qint64 masterId,
                                                const Progress& progress = {}) const = 0;

    // The edits below take the version the caller read (MasterRow::Versiya); a graph changed
    // since then is refused with GraphConflictError. Version 0 edits whatever is there.
    // Deletes the master row and its points; false when there is no such graph.
    virtual bool deleteGraph(qint64 id, qint64 expectedVersion = 0) = 0;
    virtual void rename(qint64 id, const QString& name, qint64 expectedVersion = 0) = 0;
    virtual void setDescription(qint64 id, const QString& description, qint64 expectedVersion = 0) = 0;
    // Puts the row's name, description, axis captions and Formula and these points in place of the
    // saved graph's, in one transaction: it keeps its ID, identifier, kind and date, and its
    // version goes up. Returns the new version. A graph that is gone is refused with a message.
    virtual qint64 replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                                qint64 expectedVersion = 0, const Progress& progress = {}) = 0;

    // The ID of the graph with that stable identifier, 0 when there is none.
    virtual qint64 findByUid(const QString& uid) const = 0;

    // Called (on the store's thread) when another user saved, changed or deleted a graph. The
    // file store has no such news and never calls it.
    virtual void setChangeListener(std::function<void()> listener) { (void)listener; }

    // The library window's reads and edits; see GraphLibrary for their meaning.
    virtual qint64 libraryCount(const LibraryQuery& query) const = 0;
    virtual QList<LibraryEntry> libraryPage(const LibraryQuery& query, qint64 offset, int limit) const = 0;
    // The count and the first `limit` rows, as a new list shows them; a store that can reads both
    // from one state of the library, so they agree.
    virtual LibraryStart libraryStart(const LibraryQuery& query, int limit) const {
        LibraryStart start{libraryCount(query), {}};
        if (start.count > 0) start.firstRows = libraryPage(query, 0, limit);
        return start;
    }
    virtual qint64 duplicate(qint64 id) = 0;
    virtual int removeGraphs(const QList<qint64>& ids) = 0;
    virtual QByteArray thumbnail(qint64 id) const = 0;
    virtual void storeThumbnail(qint64 id, const QByteArray& png) = 0;

    // Opens another connection to the same library under a connection name of its own; the
    // function may be called on any thread, and the store it makes belongs to that thread.
    using Opener = std::function<std::unique_ptr<GraphStore>(const QString& connectionName)>;
    virtual Opener opener() const = 0;
};
