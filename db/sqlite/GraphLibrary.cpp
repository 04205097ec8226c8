// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/sqlite/GraphLibrary.h"

#include "base/GrafikiError.h"
#include "db/LibraryRules.h"
#include "db/sqlite/GraphDatabase.h"
#include "db/sqlite/SqlTransaction.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {
using stored::text;

using libraryRules::firstLine;
using libraryRules::foldText;
using libraryRules::searchWords;

// Each of these texts except kGone opens a message, and the reason is added at its end, as in
// kRenameFailed + kGone.
const QString kListFailed = libraryRules::libraryFailedText();
const QString kRenameFailed = libraryRules::renameFailedText();
const QString kDescribeFailed = libraryRules::describeFailedText();
const QString kDuplicateFailed = libraryRules::duplicateFailedText();
const QString kRemoveFailed = QStringLiteral("Графики не удалены, в базе ничего не изменено: ");
const QString kThumbnailFailed = libraryRules::thumbnailFailedText();
const QString kGone = libraryRules::goneText();

// The WHERE clause of a query and the values it binds, in order.
QString whereClause(const LibraryQuery& query, QVariantList* values) {
    // Each term and its value are added together, so the order of the values matches the order of
    // the question marks. Kind 2 with a search gives " WHERE b.Vid = ? AND b.ID IN (...)" and two
    // values, the 2 first.
    QStringList terms;
    if (query.kind != 0) {
        terms << QStringLiteral("b.Vid = ?");
        *values << query.kind;
    }
    const QString match = GraphLibrary::matchExpression(query.search);
    if (!match.isEmpty()) {
        // A search entry's rowid is the graph's ID. As a subquery the search needs no further
        // join, so the same clause serves both the count and the page.
        terms << QStringLiteral("b.ID IN (SELECT rowid FROM Tab_Poisk WHERE Tab_Poisk MATCH ?)");
        *values << match;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// A cached statement in use: reset, with its values unbound, however the read ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    // A SELECT that is not reset can keep its read lock on the file, and a reset alone leaves the
    // old values bound. The statement itself stays with the connection's cache and is not
    // finalized here.
    ~StatementUse() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    // A copy would reset the statement a second time, perhaps while the other holder is still
    // stepping through it.
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement;
};

// Binds the where clause's values from the first parameter on; returns how many were bound.
int bindValues(sqlite3_stmt* statement, const QVariantList& values) {
    // SQLite numbers parameters from 1, so the counter is raised before each bind and ends at the
    // last number used.
    int at = 0;
    for (const QVariant& v : values) {
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            // The UTF-8 buffer dies at the end of this block, before the statement runs, so SQLite
            // must take its own copy. The length is in bytes, not characters.
            sqlite3_bind_text(statement, ++at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, ++at, v.toLongLong());
        }
    }
    return at;
}

} // namespace

QString GraphLibrary::matchExpression(const QString& search) {
    // Each word goes in quotes with '*', so it is a prefix of a word and never an operator or a
    // column.
    QStringList terms;
    // FTS5 joins neighbouring terms with an implicit AND: the words ab and cd give "ab"* "cd"*,
    // which finds graphs having both beginnings, in either column and in any order.
    for (const QString& word : searchWords(search))
        terms << QLatin1Char('"') + word + QStringLiteral("\"*");
    return terms.join(u' ');
}

qint64 GraphLibrary::count(const LibraryQuery& query) const {
    // The check is made here and not in countRows() or readRows(), so start() can call both after
    // checking once.
    m_database.requireLibrary();
    return countRows(query);
}

QList<LibraryEntry> GraphLibrary::page(const LibraryQuery& query, qint64 offset, int limit) const {
    m_database.requireLibrary();
    return readRows(query, offset, limit);
}

LibraryStart GraphLibrary::start(const LibraryQuery& query, int limit) const {
    m_database.requireLibrary();
    sqlite3* handle = m_database.sqlite(kListFailed);
    // Inside a transaction already under way the reads share its lock as they are.
    const bool own = sqlite3_get_autocommit(handle) != 0;
    // BEGIN and COMMIT go through the statement cache like the reads. Neither yields a row, so any
    // result but SQLITE_DONE is a failure.
    const auto run = [this](const char* sql) {
        const StatementUse statement(m_database.cachedStatement(QByteArray(sql), kListFailed));
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE) m_database.fail(kListFailed, m_database.sqlite(kListFailed), rc);
    };
    // A plain BEGIN takes no lock yet; the first read, in countRows(), takes it, and it then lasts
    // through readRows().
    if (own) run("BEGIN");
    // A failed read ends the transaction too; ending a read cannot lose anything.
    auto end = qScopeGuard([&] {
        // After a successful COMMIT autocommit is on again and nothing is left to end. A
        // transaction begun by the caller is left alone, since own is false then.
        if (own && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    LibraryStart out;
    out.count = countRows(query);
    // With a count of 0 the second query is skipped and firstRows stays empty.
    if (out.count > 0) out.firstRows = readRows(query, 0, limit);
    if (own) run("COMMIT");
    return out;
}

QString GraphLibrary::changedColumn() const {
    // A file of an older version that could not be upgraded knows only when a graph is made.
    return m_database.schemaVersion() >= 3 ? QStringLiteral("b.Izmenen") : QStringLiteral("b.Data_Klyuch");
}

LibraryQuery GraphLibrary::sortable(LibraryQuery query) const {
    if (query.sort == LibrarySort::Changed && m_database.schemaVersion() < 3) query.sort = LibrarySort::Date;
    return query;
}

qint64 GraphLibrary::countRows(const LibraryQuery& query) const {
    QVariantList values;
    const QByteArray sql =
        (QStringLiteral("SELECT count(*) FROM Tab_Biblioteka b") + whereClause(query, &values)).toUtf8();
    const StatementUse statement(m_database.cachedStatement(sql, kListFailed));
    bindValues(statement.get(), values);
    const int rc = sqlite3_step(statement.get());
    // An aggregate without GROUP BY gives one row even for an empty table, so having no row here
    // is an error and not a count of 0.
    if (rc != SQLITE_ROW) m_database.fail(kListFailed, m_database.sqlite(kListFailed), rc);
    return sqlite3_column_int64(statement.get(), 0);
}

QList<LibraryEntry> GraphLibrary::readRows(const LibraryQuery& query, qint64 offset, int limit) const {
    // Straight through SQLite: the window reads a page for its first paint and at every scroll,
    // and a QVariant for each value cost more than the query itself.
    QVariantList values;
    // Page position and filter values are bound, not written into the text, so scrolling repeats
    // the same SQL and can reuse the cached statement. The shown texts come from the master table,
    // or from Stroka; the folded keys are not selected.
    const QByteArray sql =
        (QStringLiteral("SELECT b.ID, b.Vid, m.Name_Grafika, m.Dat, b.Stroka, b.Tochek, %1 "
                        "FROM Tab_Biblioteka b JOIN Tab_Glav_Grafiki m ON m.ID = b.ID")
             .arg(changedColumn()) +
         whereClause(query, &values) + libraryRules::orderBy(sortable(query)) +
         QStringLiteral(" LIMIT ? OFFSET ?"))
            .toUtf8();
    const StatementUse statement(m_database.cachedStatement(sql, kListFailed));
    sqlite3_stmt* raw = statement.get();
    // The limit and offset follow the filter's values: with a kind and a search they are
    // parameters 3 and 4, with no filter 1 and 2.
    int at = bindValues(raw, values);
    sqlite3_bind_int(raw, ++at, limit);
    sqlite3_bind_int64(raw, ++at, offset);
    // NULL (a field an older program left empty) reads as a null string, as through Qt.
    const auto text = [raw](int column) {
        // The text is asked for before its length, because the length must be that of the UTF-8
        // form. The pointer lasts only until the next step, so the QString copies the bytes.
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
        return utf8 ? QString::fromUtf8(utf8, sqlite3_column_bytes(raw, column)) : QString();
    };
    QList<LibraryEntry> out;
    out.reserve(limit);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        out.append({sqlite3_column_int64(raw, 0), sqlite3_column_int(raw, 1), text(2), text(3), text(4),
                    sqlite3_column_int64(raw, 5), text(6)});
    // The loop also stops on an error in the middle of a page; without this test a cut-off list
    // would pass for a complete one.
    if (rc != SQLITE_DONE) m_database.fail(kListFailed, m_database.sqlite(kListFailed), rc);
    return out;
}

bool GraphLibrary::entry(qint64 id, LibraryEntry* out) const {
    m_database.requireLibrary();
    QSqlQuery q(m_database.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT b.ID, b.Vid, m.Name_Grafika, m.Dat, b.Stroka, b.Tochek, %1 "
                             "FROM Tab_Biblioteka b JOIN Tab_Glav_Grafiki m ON m.ID = b.ID WHERE b.ID = ?")
                  .arg(changedColumn()));
    q.addBindValue(id);
    if (!q.exec()) m_database.fail(kListFailed, q.lastError());
    // next() is false both when there is no such row and when reading fails; only lastError()
    // tells them apart. In either case *out is left as it was.
    if (!q.next()) {
        if (q.lastError().isValid()) m_database.fail(kListFailed, q.lastError());
        return false;
    }
    *out = {q.value(0).toLongLong(), q.value(1).toInt(),    q.value(2).toString(),
            q.value(3).toString(),   q.value(4).toString(), q.value(5).toLongLong(),
            q.value(6).toString()};
    return true;
}

namespace {
// Runs one statement with its values inside the caller's transaction; returns the rows changed.
template <typename Fail>
int run(const QSqlDatabase& d, const QString& sql, const QVariantList& values, Fail fail) {
    QSqlQuery q(d);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // The fail callback must throw: if it returned, the function would go on to report a row count
    // for a statement that did not run.
    if (!q.exec()) fail(q.lastError());
    return q.numRowsAffected();
}

// One column of a master row and its version; the caller binds value, ID and the expected
// version twice (0 takes any).
const QString kEditMaster = QStringLiteral("UPDATE Tab_Glav_Grafiki SET %1 = ?, Versiya = Versiya + 1 "
                                           "WHERE ID = ? AND (? = 0 OR Versiya = ?)");
} // namespace

// Called when the versioned UPDATE matched no row. If the graph is still there, its version
// differed: expected 4, stored 5. With an expected version of 0 any version matches, so no match
// means the graph is gone.
void GraphLibrary::refuseEdit(const QString& action, qint64 id) const {
    MasterRow row;
    if (m_database.master(id, &row)) throw GraphConflictError(graphChangedText());
    throw GrafikiError(action + kGone);
}

void GraphLibrary::rename(qint64 id, const QString& name, qint64 expectedVersion) {
    libraryRules::checkNewName(name);
    // An edit writes Versiya and Izmenen, which the later schema versions add, so having the
    // library's tables is not enough.
    m_database.requireLibrary(true);
    const QSqlDatabase d = m_database.db();
    const auto fail = [&](const QSqlError& e) { m_database.fail(kRenameFailed, e); };
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(error);
    // The version test and the write are one statement, so no change can slip in between. An edit
    // expecting version 4 leaves 5, and a second edit still expecting 4 is refused.
    if (run(d, kEditMaster.arg(QStringLiteral("Name_Grafika")), {name, id, expectedVersion, expectedVersion},
            fail) == 0)
        refuseEdit(kRenameFailed, id);
    run(d, QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = ?, Izmenen = ? WHERE ID = ?"),
        {foldText(name), changedNow(), id}, fail);
    // The entry holds folded text and must be updated in the same transaction, or a search would
    // still find the old name.
    run(d, QStringLiteral("UPDATE Tab_Poisk SET Imya = ? WHERE rowid = ?"), {foldText(name), id}, fail);
    if (!tx.commit(&error)) fail(error);
}

void GraphLibrary::setDescription(qint64 id, const QString& description, qint64 expectedVersion) {
    m_database.requireLibrary(true);
    const QSqlDatabase d = m_database.db();
    const auto fail = [&](const QSqlError& e) { m_database.fail(kDescribeFailed, e); };
    const QString line = firstLine(description);
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(error);
    if (run(d, kEditMaster.arg(QStringLiteral("Opisanie")),
            {text(description), id, expectedVersion, expectedVersion}, fail) == 0)
        refuseEdit(kDescribeFailed, id);
    // The list keeps only what firstLine() gives, once for showing and once folded for sorting,
    // while the search entry below takes the whole description.
    run(d, QStringLiteral("UPDATE Tab_Biblioteka SET Stroka = ?, Stroka_Klyuch = ?, Izmenen = ? WHERE ID = ?"),
        {text(line), text(foldText(line)), changedNow(), id}, fail);
    run(d, QStringLiteral("UPDATE Tab_Poisk SET Opisanie = ? WHERE rowid = ?"),
        {text(foldText(description)), id}, fail);
    if (!tx.commit(&error)) fail(error);
}

qint64 GraphLibrary::duplicate(qint64 id) {
    m_database.requireLibrary(true);
    const QSqlDatabase d = m_database.db();
    const auto fail = [&](const QSqlError& e) { m_database.fail(kDuplicateFailed, e); };
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(error);
    MasterRow row;
    // Read inside the transaction, so the kind and texts used for the index belong to the same
    // state of the row that the INSERT copies.
    if (!m_database.master(id, &row)) throw GrafikiError(kDuplicateFailed + kGone);
    row.Name_Grafika += QStringLiteral(" (копия)");
    QSqlQuery m(d);
    // Uid has a unique index, so the copy needs a new one. Versiya is not listed and starts again
    // at its default of 1.
    m.prepare(QStringLiteral(
        "INSERT INTO Tab_Glav_Grafiki (Name_Grafika, Dat, Opisanie, Название_X, Название_Y, "
        "Formula, НомерГрафика, Uid) SELECT ?, Dat, Opisanie, Название_X, Название_Y, Formula, "
        "НомерГрафика, ? FROM Tab_Glav_Grafiki WHERE ID = ?"));
    m.addBindValue(row.Name_Grafika);
    m.addBindValue(newGraphUid());
    m.addBindValue(id);
    if (!m.exec()) fail(m.lastError());
    // Taken before the point rows are inserted, since SQLite remembers only the connection's
    // latest inserted row.
    const qint64 copy = m.lastInsertId().toLongLong();
    const QString table = GraphDatabase::pointTable(row.НомерГрафика);
    // Rows are inserted in the order of the source IDs, so the new IDs rise the same way and the
    // curve keeps its point order. The number of rows inserted becomes the library's point count.
    const int points =
        run(d,
            QStringLiteral("INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) SELECT ?, Koordin_X, "
                           "Koordin_Y, Cvet FROM %1 WHERE IDD = ? ORDER BY ID")
                .arg(table),
            {copy, id}, fail);
    // The row carries the new name but still the source's ID, so the new ID is passed separately.
    // The master row must already exist, as the library row refers to it.
    m_database.indexGraph(copy, row, points, kDuplicateFailed);
    // A graph without a thumbnail selects nothing and inserts nothing, which is not an error.
    run(d,
        QStringLiteral("INSERT INTO Tab_Miniatyury (ID, Png) SELECT ?, Png FROM Tab_Miniatyury WHERE ID = ?"),
        {copy, id}, fail);
    if (!tx.commit(&error)) fail(error);
    return copy;
}

int GraphLibrary::remove(const QList<qint64>& ids) {
    m_database.requireLibrary();
    const QSqlDatabase d = m_database.db();
    const auto fail = [&](const QSqlError& e) { m_database.fail(kRemoveFailed, e); };
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(error);
    int removed = 0;
    QSqlQuery q(d);
    // Only the master row is named: points, library row and thumbnail go by ON DELETE CASCADE,
    // which needs foreign keys switched on for the connection, and the search entry goes by the
    // delete trigger.
    q.prepare(QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ?"));
    for (qint64 id : ids) {
        q.bindValue(0, id);
        if (!q.exec()) fail(q.lastError());
        // Cascaded and trigger deletes are not counted. An ID that is missing or repeated adds 0,
        // so 5, 5 and a missing 9 give 1.
        removed += q.numRowsAffected();
    }
    if (!tx.commit(&error)) fail(error);
    return removed;
}

QByteArray GraphLibrary::thumbnail(qint64 id) const {
    m_database.requireLibrary();
    QSqlQuery q(m_database.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Png FROM Tab_Miniatyury WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) m_database.fail(kListFailed, q.lastError());
    if (!q.next()) {
        if (q.lastError().isValid()) m_database.fail(kListFailed, q.lastError());
        return {};
    }
    return q.value(0).toByteArray();
}

void GraphLibrary::storeThumbnail(qint64 id, const QByteArray& png) {
    // The thumbnail table comes with the library's first schema step, so this write does not ask
    // for the whole current schema. It is one statement and needs no explicit transaction.
    m_database.requireLibrary();
    // Bound as a blob: an empty QByteArray would be NULL.
    run(m_database.db(), QStringLiteral("INSERT OR REPLACE INTO Tab_Miniatyury (ID, Png) VALUES (?, ?)"),
        {id, png.isNull() ? QByteArray("") : png},
        [&](const QSqlError& e) { m_database.fail(kThumbnailFailed, e); });
}
