// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/postgres/PostgresStore.h"

#include "db/LibraryRules.h"
#include "db/postgres/ServerSession.h"
#include "model/GraphSlot.h"

#include <QObject>
#include <QStringList>

#include <utility>

// The store's reads and edits of graphs and of the library, each a statement or a transaction.
namespace {
using postgres::idArray;
using postgres::Result;
using postgres::retrying;
using postgres::searchText;
using stored::text;

// These texts open the error message of a failed command and are handed to each statement it runs;
// where the graph is missing, goneText() is put after them. Those that say nothing changed on the
// server rely on their command running inside writing(), which rolls back on an error.
const QString kListFailed = libraryRules::namesFailedText();
const QString kSaveFailed = QStringLiteral("График не сохранён, на сервер ничего не записано: ");
const QString kLoadFailed = libraryRules::loadFailedText();
const QString kDeleteFailed = libraryRules::deleteFailedText();
const QString kReplaceFailed =
    QStringLiteral("Изменения графика не сохранены, на сервере ничего не изменено: ");
const QString kLibraryFailed = libraryRules::libraryFailedText();
const QString kDuplicateFailed = libraryRules::duplicateFailedText();
const QString kRemoveFailed = QStringLiteral("Графики не удалены, на сервере ничего не изменено: ");
const QString kThumbnailFailed = libraryRules::thumbnailFailedText();
} // namespace

namespace postgres {
QString searchText(const QString& name, const QString& description) {
    // The line break keeps the last word of the name from running into the first word of the
    // description.
    const QStringList words = libraryRules::searchWords(name + QLatin1Char('\n') + description);
    // Each word gets a blank on both sides, because libraryWhere looks for a blank followed by the
    // typed word. The words alpha and beta give " alpha beta "; no words give a single blank.
    return words.isEmpty() ? QStringLiteral(" ")
                           : QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

// Makes a PostgreSQL array literal, so that a list of any length travels as one parameter: 3 and 7
// give {3,7}, an empty list gives {}.
QString idArray(const QList<qint64>& ids) {
    QStringList out;
    out.reserve(ids.size());
    for (qint64 id : ids)
        out << QString::number(id);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
}
} // namespace postgres

// No connection is made here; m_session stays empty until the store is opened.
PostgresStore::PostgresStore(QString connectionName)
    : m_connectionName(std::move(connectionName)), m_postContext(std::make_unique<QObject>()) {}

PostgresStore::~PostgresStore() {
    close();
}

QList<NameEntry> PostgresStore::names(int kind) const {
    // The reads of this store share this shape: drop throws the lost session away, and session()
    // is called inside the repeated function so that a second run gets a new connection. The
    // result is also built inside, so a second run starts from an empty list.
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        Result r = session().query(QStringLiteral("SELECT ID, Name_Grafika, Versiya FROM Tab_Glav_Grafiki "
                                                  "WHERE НомерГрафика = $1::integer ORDER BY ID"),
                                   {kind}, kListFailed);
        QList<NameEntry> out;
        const int rows = PQntuples(r.get());
        out.reserve(rows);
        for (int i = 0; i < rows; ++i)
            out.append({QByteArray(PQgetvalue(r.get(), i, 0)).toLongLong(),
                        QString::fromUtf8(PQgetvalue(r.get(), i, 1)),
                        QByteArray(PQgetvalue(r.get(), i, 2)).toLongLong()});
        return out;
    });
}

bool PostgresStore::master(qint64 id, MasterRow* row) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        Result r = session().query(
            QStringLiteral("SELECT ID, Name_Grafika, Dat, Opisanie, Название_X, Название_Y, Formula, "
                           "НомерГрафика, Versiya, Uid FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"),
            {id}, kLoadFailed);
        // For an unknown id the caller's row is left untouched.
        if (PQntuples(r.get()) == 0) return false;
        // Columns are read by position, so the numbers below must follow the order of the SELECT
        // list. libpq gives an empty string for an SQL NULL, which therefore reads as empty text
        // or 0.
        const auto value = [&](int c) { return QString::fromUtf8(PQgetvalue(r.get(), 0, c)); };
        row->ID = value(0).toLongLong();
        row->Name_Grafika = value(1);
        row->Dat = value(2);
        row->Opisanie = value(3);
        row->Название_X = value(4);
        row->Название_Y = value(5);
        row->Formula = value(6);
        row->НомерГрафика = value(7).toInt();
        row->Versiya = value(8).toLongLong();
        row->Uid = value(9);
        return true;
    });
}

qint64 PostgresStore::findByUid(const QString& uid) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        Result r = session().query(QStringLiteral("SELECT ID FROM Tab_Glav_Grafiki WHERE Uid = $1"), {uid},
                                   kLoadFailed);
        // 0 stands for "no graph with this Uid".
        return PQntuples(r.get()) ? QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong() : qint64(0);
    });
}

// Writes the master row, its library row and the points in one transaction, so a failure at any of
// them leaves no half-saved graph. The point table is chosen and the numbers are checked before
// the transaction begins. The ID in row is ignored: the server gives a new one.
qint64 PostgresStore::saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                                const Progress& progress) {
    const QString table = pointTable(row.НомерГрафика);
    libraryRules::refuseNonFinite(points, kSaveFailed);
    // A kind with axis captions stores them and an empty formula; any other kind stores the
    // formula and empty captions. What row holds in the unused fields is dropped.
    const bool arbitrary = slotTraits(slotOfKind(row.НомерГрафика)).axisCaptions;
    // Held until the function returns: progress may let events through while the points are sent,
    // and the listeners must wait until then.
    const Busy busy(*this);
    return writing(kSaveFailed, [&](Session& s) {
        // RETURNING hands back the new ID at once; the library row and the points are tied to the
        // graph by it. A Uid that came with the row is kept, and an empty one is replaced by a new
        // one.
        Result m = s.query(
            QStringLiteral(
                "INSERT INTO Tab_Glav_Grafiki (Opisanie, Dat, Name_Grafika, Название_X, Название_Y, "
                "Formula, НомерГрафика, Uid) VALUES ($1, $2, $3, $4, $5, $6, $7::integer, $8) "
                "RETURNING ID"),
            {text(row.Opisanie), text(row.Dat), text(row.Name_Grafika),
             arbitrary ? text(row.Название_X) : QString(""), arbitrary ? text(row.Название_Y) : QString(""),
             arbitrary ? QString("") : text(row.Formula), row.НомерГрафика,
             row.Uid.isEmpty() ? newGraphUid() : row.Uid},
            kSaveFailed);
        const qint64 id = QByteArray(PQgetvalue(m.get(), 0, 0)).toLongLong();
        const QString line = libraryRules::firstLine(row.Opisanie);
        // The library row repeats what the list needs for sorting and searching: folded keys, the
        // first line of the description, the number of points and the search text. Every edit of
        // the name, description or points has to renew it, as editMaster and replaceGraph do.
        s.exec(
            QStringLiteral("INSERT INTO Tab_Biblioteka (ID, Vid, Imya_Klyuch, Data_Klyuch, Stroka, "
                           "Stroka_Klyuch, Tochek, Poisk, Izmenen) VALUES ($1::bigint, $2::integer, $3, $4, "
                           "$5, $6, $7::bigint, $8, $9)"),
            {id, row.НомерГрафика, text(libraryRules::foldText(row.Name_Grafika)),
             text(libraryRules::dateKey(row.Dat)), text(line), text(libraryRules::foldText(line)),
             qint64(points.size()), searchText(row.Name_Grafika, row.Opisanie), changedNow()},
            kSaveFailed);
        copyPoints(s, table, id, points, kSaveFailed, progress);
        return id;
    });
}

bool PostgresStore::deleteGraph(qint64 id, qint64 expectedVersion) {
    return writing(kDeleteFailed, [&](Session& s) {
        // An expectedVersion of 0 switches the version check off. Testing the version in the
        // DELETE itself leaves no gap in which another user's edit could slip between check and
        // deletion.
        Result r = s.exec(QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = $1::bigint AND "
                                         "($2::bigint = 0 OR Versiya = $2::bigint)"),
                          {id, expectedVersion}, kDeleteFailed);
        const bool deleted = QByteArray(PQcmdTuples(r.get())).toLongLong() > 0;
        // No row deleted can mean two things, and the second query tells them apart. If version 3
        // was expected and the server holds 4, the row is still there and a conflict is thrown; if
        // the row is gone, the result is false. With expectedVersion 0 it can only be gone.
        if (!deleted && expectedVersion > 0) {
            Result there = s.query(QStringLiteral("SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"),
                                   {id}, kDeleteFailed);
            if (PQntuples(there.get()) > 0) throw GraphConflictError(graphChangedText());
        }
        return deleted;
    });
}

// The common path of rename and setDescription. The column name is put into the SQL text itself,
// since a parameter cannot stand for a column, so it must be a fixed name from the code and not
// user input. The value goes as a parameter.
void PostgresStore::editMaster(qint64 id, const QString& column, const QString& value, qint64 expectedVersion,
                               const QString& action, const QString& libraryUpdate,
                               const QVariantList& libraryValues) {
    writing(action, [&](Session& s) {
        Result r = s.exec(QStringLiteral("UPDATE Tab_Glav_Grafiki SET %1 = $1, Versiya = Versiya + 1 "
                                         "WHERE ID = $2::bigint AND ($3::bigint = 0 OR Versiya = $3::bigint) "
                                         "RETURNING Name_Grafika, Opisanie")
                              .arg(column),
                          {value, id, expectedVersion}, action);
        // Unlike deleteGraph, a missing graph is an error here, because there is nothing left to
        // edit. Either throw leaves writing() before the commit.
        if (QByteArray(PQcmdTuples(r.get())).toLongLong() == 0) {
            Result there =
                s.query(QStringLiteral("SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"), {id}, action);
            if (PQntuples(there.get()) > 0) throw GraphConflictError(graphChangedText());
            throw GrafikiError(action + libraryRules::goneText());
        }
        // The id is appended after the caller's values, so libraryUpdate must use the next number
        // for it: $2 after the one value of rename, $3 after the two of setDescription.
        s.exec(libraryUpdate, QVariantList(libraryValues) << id, action);
        // The search text covers name and description together, but the caller changed one of
        // them. RETURNING gave both as they stand after the update, so the text is rebuilt without
        // another read.
        s.exec(QStringLiteral("UPDATE Tab_Biblioteka SET Poisk = $1, Izmenen = $2 WHERE ID = $3::bigint"),
               {searchText(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)),
                           QString::fromUtf8(PQgetvalue(r.get(), 0, 1))),
                changedNow(), id},
               action);
        return 0;
    });
}

void PostgresStore::rename(qint64 id, const QString& name, qint64 expectedVersion) {
    // The name is checked before a transaction is started.
    libraryRules::checkNewName(name);
    editMaster(id, QStringLiteral("Name_Grafika"), name, expectedVersion, libraryRules::renameFailedText(),
               QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = $1 WHERE ID = $2::bigint"),
               {text(libraryRules::foldText(name))});
}

void PostgresStore::setDescription(qint64 id, const QString& description, qint64 expectedVersion) {
    // The first line is cut by the same function as in saveGraph and replaceGraph, so the list
    // shows the same line whichever way the description was stored.
    const QString line = libraryRules::firstLine(description);
    editMaster(
        id, QStringLiteral("Opisanie"), text(description), expectedVersion,
        libraryRules::describeFailedText(),
        QStringLiteral("UPDATE Tab_Biblioteka SET Stroka = $1, Stroka_Klyuch = $2 WHERE ID = $3::bigint"),
        {text(line), text(libraryRules::foldText(line))});
}

// Puts new contents under an existing ID and returns the graph's new version, which the caller can
// pass as expectedVersion next time. The date, kind and Uid in row are not written; the stored
// ones stay.
qint64 PostgresStore::replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                                   qint64 expectedVersion, const Progress& progress) {
    libraryRules::refuseNonFinite(points, kReplaceFailed);
    return writing(kReplaceFailed, [&](Session& s) {
        // The master row first: its lock keeps another user's edit of this graph waiting until commit.
        Result m = s.query(
            QStringLiteral("UPDATE Tab_Glav_Grafiki SET Name_Grafika = $1, Opisanie = $2, Название_X = $3, "
                           "Название_Y = $4, Formula = $5, Versiya = Versiya + 1 WHERE ID = $6::bigint AND "
                           "($7::bigint = 0 OR Versiya = $7::bigint) RETURNING Versiya, НомерГрафика"),
            {text(row.Name_Grafika), text(row.Opisanie), text(row.Название_X), text(row.Название_Y),
             text(row.Formula), id, expectedVersion},
            kReplaceFailed);
        // No row came back: either the version differs, which is a conflict, or the graph is gone.
        if (PQntuples(m.get()) == 0) {
            Result there = s.query(QStringLiteral("SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"),
                                   {id}, kReplaceFailed);
            if (PQntuples(there.get()) > 0) throw GraphConflictError(graphChangedText());
            throw GrafikiError(kReplaceFailed + libraryRules::goneText());
        }
        const qint64 version = QByteArray(PQgetvalue(m.get(), 0, 0)).toLongLong();
        // The point table follows the kind stored on the server, not the one in row, so a wrong
        // kind there cannot send the points to another table.
        const QString table = pointTable(QByteArray(PQgetvalue(m.get(), 0, 1)).toInt());
        // The old points go first; otherwise the graph would hold both sets under the same IDD.
        s.exec(QStringLiteral("DELETE FROM %1 WHERE IDD = $1::bigint").arg(table), {id}, kReplaceFailed);
        copyPoints(s, table, id, points, kReplaceFailed, progress);
        const QString line = libraryRules::firstLine(row.Opisanie);
        // Vid and Data_Klyuch are left alone because the kind and the date do not change here.
        s.exec(QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = $1, Stroka = $2, Stroka_Klyuch = $3, "
                              "Tochek = $4::bigint, Poisk = $5, Izmenen = $6 WHERE ID = $7::bigint"),
               {text(libraryRules::foldText(row.Name_Grafika)), text(line),
                text(libraryRules::foldText(line)), qint64(points.size()),
                searchText(row.Name_Grafika, row.Opisanie), changedNow(), id},
               kReplaceFailed);
        // The picture shows the old points; the library window draws a new one when it needs it.
        s.exec(QStringLiteral("DELETE FROM Tab_Miniatyury WHERE ID = $1::bigint"), {id}, kReplaceFailed);
        return version;
    });
}

void PostgresStore::setChangeListener(std::function<void()> listener) {
    m_listener = std::move(listener);
}

namespace {
// The WHERE clause of a library query and its parameters, numbered from $1.
QString libraryWhere(const LibraryQuery& query, QVariantList* params) {
    QStringList terms;
    // Kind 0 means graphs of every kind, so no term is added.
    if (query.kind != 0) {
        *params << query.kind;
        terms << QStringLiteral("b.Vid = $%1::integer").arg(params->size());
    }
    // Words hold only letters, digits and marks, never a LIKE wildcard.
    for (const QString& word : libraryRules::searchWords(query.search)) {
        *params << QStringLiteral("%% %1%%").arg(word);
        // The value is appended before its number is taken, which keeps $n in step with the list.
        // QString::arg leaves the doubled percent signs alone and LIKE reads two as one. The blank
        // before the word ties the match to the start of a word: "alp" finds " alpha beta ", "pha"
        // does not.
        terms << QStringLiteral("b.Poisk LIKE $%1").arg(params->size());
    }
    // All terms must hold. Kind 2 with one word gives " WHERE b.Vid = $1::integer AND b.Poisk LIKE
    // $2"; no kind and no words give an empty string, and so the whole library.
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}
} // namespace

qint64 PostgresStore::libraryCount(const LibraryQuery& query) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        QVariantList params;
        // The same clause as in libraryPage, so the count fits the pages. Its terms name the table
        // b, an alias both queries must therefore keep.
        const QString where = libraryWhere(query, &params);
        Result r = session().query(QStringLiteral("SELECT count(*) FROM Tab_Biblioteka b") + where, params,
                                   kLibraryFailed);
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
    });
}

QList<LibraryEntry> PostgresStore::libraryPage(const LibraryQuery& query, qint64 offset, int limit) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        QVariantList params;
        const QString where = libraryWhere(query, &params);
        // Limit and offset must come after libraryWhere has added its values, since they are
        // numbered as the last two. With a kind and one word the list has four values, giving
        // LIMIT $3 and OFFSET $4.
        params << limit << offset;
        // The join fetches the name and date as the user wrote them; the library row keeps folded
        // keys for those.
        Result r = session().query(
            QStringLiteral("SELECT b.ID, b.Vid, m.Name_Grafika, m.Dat, b.Stroka, b.Tochek, b.Izmenen "
                           "FROM Tab_Biblioteka b JOIN Tab_Glav_Grafiki m ON m.ID = b.ID") +
                where +
                // Code point order, as the file sorts, whatever the server's locale.
                libraryRules::orderBy(query, QStringLiteral(" COLLATE \"C\"")) +
                QStringLiteral(" LIMIT $%1::integer OFFSET $%2::bigint")
                    .arg(params.size() - 1)
                    .arg(params.size()),
            params, kLibraryFailed);
        QList<LibraryEntry> out;
        const int rows = PQntuples(r.get());
        out.reserve(rows);
        const auto value = [&](int row, int column) {
            return QString::fromUtf8(PQgetvalue(r.get(), row, column));
        };
        for (int i = 0; i < rows; ++i)
            out.append({QByteArray(PQgetvalue(r.get(), i, 0)).toLongLong(), value(i, 1).toInt(), value(i, 2),
                        value(i, 3), value(i, 4), QByteArray(PQgetvalue(r.get(), i, 5)).toLongLong(),
                        value(i, 6)});
        return out;
    });
}

// Copies a graph by INSERT ... SELECT, so its points and picture stay on the server and do not
// travel to the client. All four inserts share one transaction. The copy gets its own Uid, so
// findByUid can still tell the two apart.
qint64 PostgresStore::duplicate(qint64 id) {
    return writing(kDuplicateFailed, [&](Session& s) {
        Result m =
            s.query(QStringLiteral(
                        "INSERT INTO Tab_Glav_Grafiki (Name_Grafika, Dat, Opisanie, Название_X, Название_Y, "
                        "Formula, НомерГрафика, Uid) SELECT Name_Grafika || $1, Dat, Opisanie, Название_X, "
                        "Название_Y, Formula, НомерГрафика, $2 FROM Tab_Glav_Grafiki WHERE ID = $3::bigint "
                        "RETURNING ID, Name_Grafika, Opisanie, НомерГрафика"),
                    {QStringLiteral(" (копия)"), newGraphUid(), id}, kDuplicateFailed);
        // The SELECT found no source row, so nothing was inserted: the graph is gone.
        if (PQntuples(m.get()) == 0) throw GrafikiError(kDuplicateFailed + libraryRules::goneText());
        const qint64 copy = QByteArray(PQgetvalue(m.get(), 0, 0)).toLongLong();
        // The name is read back because the server added the suffix to it; the folded key and the
        // search text below need the full new name.
        const QString name = QString::fromUtf8(PQgetvalue(m.get(), 0, 1));
        const QString description = QString::fromUtf8(PQgetvalue(m.get(), 0, 2));
        const QString table = pointTable(QByteArray(PQgetvalue(m.get(), 0, 3)).toInt());
        // ORDER BY ID inserts the copied points in the order of the original rows. The one arg
        // fills both places of %1, as source and target are the same table.
        s.exec(
            QStringLiteral("INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) SELECT $1::bigint, Koordin_X, "
                           "Koordin_Y, Cvet FROM %1 WHERE IDD = $2::bigint ORDER BY ID")
                .arg(table),
            {copy, id}, kDuplicateFailed);
        // What depends on the name or the time is made anew; the kind, date key, first line and
        // point count are the same for the copy and are taken from the original's row.
        s.exec(
            QStringLiteral("INSERT INTO Tab_Biblioteka (ID, Vid, Imya_Klyuch, Data_Klyuch, Stroka, "
                           "Stroka_Klyuch, Tochek, Poisk, Izmenen) SELECT $1::bigint, Vid, $2, Data_Klyuch, "
                           "Stroka, Stroka_Klyuch, Tochek, $3, $4 FROM Tab_Biblioteka WHERE ID = $5::bigint"),
            {copy, text(libraryRules::foldText(name)), searchText(name, description), changedNow(), id},
            kDuplicateFailed);
        // A graph without a picture gives no row here, which is not an error.
        s.exec(
            QStringLiteral("INSERT INTO Tab_Miniatyury (ID, Png) SELECT $1::bigint, Png FROM Tab_Miniatyury "
                           "WHERE ID = $2::bigint"),
            {copy, id}, kDuplicateFailed);
        return copy;
    });
}

int PostgresStore::removeGraphs(const QList<qint64>& ids) {
    // An empty list needs neither a transaction nor a connection.
    if (ids.isEmpty()) return 0;
    return writing(kRemoveFailed, [&](Session& s) {
        Result r = s.exec(QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ANY ($1::bigint[])"),
                          {idArray(ids)}, kRemoveFailed);
        // The result is the number of graphs really deleted: ids already gone are not counted, and
        // an id given twice counts once. There is no version check, so graphs changed by others
        // meanwhile are deleted too.
        return QByteArray(PQcmdTuples(r.get())).toInt();
    });
}

QByteArray PostgresStore::thumbnail(qint64 id) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        // The picture is fetched as base64 text, so it does not depend on how the server is set to
        // print bytea. The server breaks long base64 into lines; fromBase64 skips the line breaks.
        Result r = session().query(QStringLiteral("SELECT encode(Png, 'base64') FROM Tab_Miniatyury WHERE "
                                                  "ID = $1::bigint"),
                                   {id}, kLibraryFailed);
        // A graph without a picture gives a null array.
        if (PQntuples(r.get()) == 0) return QByteArray();
        return QByteArray::fromBase64(QByteArray(PQgetvalue(r.get(), 0, 0)));
    });
}

void PostgresStore::storeThumbnail(qint64 id, const QByteArray& png) {
    // One statement serves both cases: it adds a first picture, or replaces the one there through
    // ON CONFLICT. Neither the graph's version nor its change time is touched, so a new picture
    // does not count as an edit. A null png is swapped for an empty array that is not null.
    writing(kThumbnailFailed, [&](Session& s) {
        // A graph deleted meanwhile needs no picture.
        s.exec(
            QStringLiteral("INSERT INTO Tab_Miniatyury (ID, Png) SELECT $1::bigint, $2::bytea WHERE EXISTS "
                           "(SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint) "
                           "ON CONFLICT (ID) DO UPDATE SET Png = EXCLUDED.Png"),
            {id, png.isNull() ? QByteArray("") : png}, kThumbnailFailed);
        return 0;
    });
}

GraphStore::Opener PostgresStore::opener() const {
    // The connection text and password are captured as copies, not through this, so the function
    // can outlive the store. It keeps the values of the moment opener() was called; a later open()
    // here does not reach it.
    return [connection = m_connection,
            password = m_password](const QString& connectionName) -> std::unique_ptr<GraphStore> {
        auto store = std::make_unique<PostgresStore>(connectionName);
        // If open throws, the unique_ptr destroys the new store and the error goes on to the
        // caller.
        store->open(connection, password);
        return store;
    };
}
