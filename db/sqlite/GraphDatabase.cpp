// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/sqlite/GraphDatabase.h"

#include "base/GrafikiError.h"
#include "db/LibraryRules.h"
#include "db/sqlite/DatabaseFile.h"
#include "db/sqlite/GraphLibrary.h"
#include "db/sqlite/SqlTransaction.h"
#include "model/CurveBreak.h"
#include "model/GraphSlot.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {
using sqliteFile::nativePath;
using sqliteFile::reasonText;
using stored::text;

// Each text is the first half of a message: fail() appends the reason from reasonText(), so the
// user reads what did not happen and then why.
const QString kOpenFailed = sqliteFile::openFailedText();
const QString kListFailed = libraryRules::namesFailedText();
const QString kSaveFailed = sqliteFile::saveFailedText();
const QString kLoadFailed = libraryRules::loadFailedText();
const QString kDeleteFailed = libraryRules::deleteFailedText();
const QString kReplaceFailed = QStringLiteral("Изменения графика не сохранены, в базе он прежний: ");

// Waits this long for another program's lock, then a command gives up with a message.
constexpr int kBusyTimeoutMs = 2000;

// SQLite's primary result codes that the user can do something about.
enum SqliteCode {
    // Only primary codes are listed. An extended code carries its primary code in the low byte,
    // and reasonText() masks it down to that before comparing.
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kIoError = 10,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kConstraint = 19,
    kNotADatabase = 26,
};

// Qt's SQLite driver runs on the system's libsqlite3, the library this code links. Its handle lets
// the bulk rows go through one prepared statement without a QVariant per value, at SQLite's own speed.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    // The variant's type name is checked before the cast because another driver may hand out a
    // different handle type. constData() points at the stored pointer, hence the one extra
    // dereference. Callers must handle the null result.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Packs a raw SQLite failure into the shape Qt reports, so both kinds end in reasonText(). The
// result code travels as text, and the message is copied at once because the next call on the
// connection may replace it.
QSqlError sqliteError(sqlite3* db, int rc) {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(rc));
}

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
} // namespace

namespace sqliteFile {
QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Maps the native code to a reason that names the file. For example, a unique-constraint failure
// arrives as 2067, and 2067 & 0xff is 19, which is kConstraint.
QString reasonText(const QSqlError& error, const QString& file) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    // A native code that is not a number becomes -1, which matches no case and falls to the
    // general message.
    switch (ok ? code : -1) {
    case kBusy:
    case kLocked:
        return QStringLiteral("файл %1 занят другой программой.").arg(file);
    case kReadOnly:
        return QStringLiteral("файл %1 открыт только для чтения.").arg(file);
    case kFull:
        return QStringLiteral("на диске нет места для записи в файл %1.").arg(file);
    case kCorrupt:
    case kNotADatabase:
        return QStringLiteral("файл %1 повреждён или не является базой данных.").arg(file);
    case kIoError:
        return QStringLiteral("ошибка чтения или записи файла %1.").arg(file);
    case kCantOpen:
        return QStringLiteral("не удаётся открыть файл %1.").arg(file);
    case kConstraint:
        return QStringLiteral("данные не подходят к таблицам файла %1 (%2).").arg(file, error.databaseText());
    default:
        return QStringLiteral("ошибка базы данных в файле %1: %2")
            .arg(file, error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }
}

// The left operand runs first and sets ok, so the test of ok after it sees the result of the
// conversion.
bool readOnlyError(const QSqlError& error) {
    bool ok = false;
    return (error.nativeErrorCode().toInt(&ok) & 0xff) == kReadOnly && ok;
}

// A function instead of a shared constant: BackupCheck.cpp initialises its own file-level string
// from it, and C++ does not fix the order in which globals of different source files are
// initialised.
QString openFailedText() {
    return QStringLiteral("Не удалось открыть базу данных: ");
}

QString saveFailedText() {
    return QStringLiteral("График не сохранён, в базу ничего не записано: ");
}
} // namespace sqliteFile

// Only the name is kept here; the Qt connection is registered under it by the first open() that
// gets past its path checks.
GraphDatabase::GraphDatabase(QString connectionName) : m_connectionName(std::move(connectionName)) {}

// The connection is closed before its name is removed, as Qt expects no live use of a connection
// at removal. The contains() test covers an object that never registered one.
GraphDatabase::~GraphDatabase() {
    close();
    if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
}

// The false stops Qt from opening the connection as a side effect of looking it up; otherwise
// isOpen() would change the state it reports on.
QSqlDatabase GraphDatabase::db() const {
    return QSqlDatabase::database(m_connectionName, false);
}

bool GraphDatabase::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) && db().isOpen();
}

void GraphDatabase::close() {
    // Ahead of the driver's closing the connection, which an open statement would keep open.
    finalizeStatements();
    // The name stays registered, so a later open() can reuse the connection.
    if (QSqlDatabase::contains(m_connectionName)) db().close();
    // fail() names the file from m_path, so a reason that must mention the file has to be built
    // before close() is called.
    m_path.clear();
    m_version = 0;
}

// Always throws, which is why callers carry on after it without a return. m_path must already be
// set, or the message names no file.
void GraphDatabase::fail(const QString& action, const QSqlError& error) const {
    throw GrafikiError(action + reasonText(error, nativePath(m_path)));
}

// For callers that cannot work without the raw handle: it throws where sqliteHandle() would return
// null.
sqlite3* GraphDatabase::sqlite(const QString& action) const {
    sqlite3* handle = sqliteHandle(db());
    if (!handle) throw GrafikiError(action + libraryRules::unsupportedDriverText());
    return handle;
}

void GraphDatabase::fail(const QString& action, sqlite3* handle, int rc) const {
    fail(action, sqliteError(handle, rc));
}

// Keeps up to eight prepared statements, least recently used first. The cache owns what it
// returns: a caller must not finalize it, nor hold it past close() or past the point where newer
// statements push it out. Nothing here resets the statement or clears its bindings.
sqlite3_stmt* GraphDatabase::cachedStatement(const QByteArray& sql, const QString& action) const {
    constexpr std::size_t kKept = 8;
    const auto found =
        std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& p) { return p.sql == sql; });
    if (found != m_prepared.end()) {
        // Moves the hit to the back as the most recent: with A, B, C kept, asking for A leaves B,
        // C, A. The order of the others is unchanged.
        std::rotate(found, found + 1, m_prepared.end());
        return m_prepared.back().statement;
    }
    sqlite3* handle = sqlite(action);
    sqlite3_stmt* statement = nullptr;
    // Prepared before anything is evicted, so SQL that fails to compile leaves the cache as it
    // was. The persistent flag tells SQLite that the statement will be kept for long.
    const int rc = sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(action, handle, rc);
    }
    // With eight kept, a ninth text pushes out the front one, the longest unused.
    if (m_prepared.size() >= kKept) {
        sqlite3_finalize(m_prepared.front().statement);
        m_prepared.erase(m_prepared.begin());
    }
    m_prepared.push_back({sql, statement});
    return statement;
}

// Pointers handed out earlier by cachedStatement() are dangling after this. The list is cleared as
// well, so a second call finalizes nothing twice.
void GraphDatabase::finalizeStatements() {
    for (const Prepared& p : m_prepared)
        sqlite3_finalize(p.statement);
    m_prepared.clear();
}

// The guard at the start of work on the file. The order of its checks picks the message: SQLite
// also reports a deleted file as moved, so existence is tested before fileMoved().
void GraphDatabase::requireOpen() const {
    if (!isOpen()) throw GrafikiError(QStringLiteral("База данных не подключена. Выберите «Соединить»."));
    // On some systems a deleted file stays writable while open: the rows would vanish unseen.
    if (!QFileInfo::exists(m_path))
        throw GrafikiError(QStringLiteral("Файл базы данных %1 не найден: он удалён или перемещён.")
                               .arg(nativePath(m_path)));
    // The same holds for the file we opened once another one has taken its name.
    if (fileMoved())
        throw GrafikiError(QStringLiteral("Файл базы данных %1 заменён другим файлом. Выберите «Соединить», "
                                          "чтобы открыть тот, что теперь на его месте.")
                               .arg(nativePath(m_path)));
}

// The same two file checks as requireOpen(), answered without throwing. A closed store has no file
// to lose and gives false.
bool GraphDatabase::fileReplaced() const {
    if (!isOpen()) return false;
    if (!QFileInfo::exists(m_path)) return true;
    return fileMoved();
}

// Asks SQLite whether the file it holds open is still the one under its name. If there is no
// handle, or the system cannot answer, the file counts as not moved, so work is not blocked on a
// guess.
bool GraphDatabase::fileMoved() const {
    sqlite3* handle = sqliteHandle(db());
    int moved = 0;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

// Connects to the file in stages: path checks, connection, schema, version, a trial read, then
// upgrade or index catch-up. The previous connection is closed first, so after a failure the store
// is closed even if it was open before.
void GraphDatabase::open(const QString& path, bool create) {
    close();
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && !info.isFile())
        throw GrafikiError(kOpenFailed + QStringLiteral("%1 не является файлом.").arg(nativePath(path)));
    // Has to be refused here, since SQLite by default creates a missing file when it opens one.
    if (!exists && !create)
        throw GrafikiError(kOpenFailed + QStringLiteral("файл %1 не найден.").arg(nativePath(path)));

    // A second open() on the same object finds its name already registered; adding it again would
    // make Qt replace the connection with a warning.
    QSqlDatabase d = QSqlDatabase::contains(m_connectionName)
                         ? QSqlDatabase::database(m_connectionName, false)
                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!d.isValid())
        throw GrafikiError(kOpenFailed + QStringLiteral("в системе нет драйвера SQLite для Qt."));
    d.setDatabaseName(path);
    // Qt reads the connect options when the connection opens, so they are set before d.open().
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    // Set before the connection is known to work, because fail() names the file from it.
    m_path = path;
    if (!d.open()) {
        // The reason is taken first, as the error belongs to d. Then the local handle is dropped
        // before close(), so that it does not hold the connection.
        const QString reason = reasonText(d.lastError(), nativePath(path));
        d = QSqlDatabase();
        close();
        throw GrafikiError(kOpenFailed + reason);
    }
    try {
        QSqlQuery q(d);
        // SQLite keeps this setting per connection, not in the file, so it is repeated at each
        // open.
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) fail(kOpenFailed, q.lastError());
        if (!exists) createSchema();
        checkSchema();
        m_version = readVersion();
        // Tested before the upgrade step, so a file from a newer program is refused before its
        // tables could be altered.
        if (m_version > kSchemaVersion)
            throw GrafikiError(kOpenFailed +
                               QStringLiteral("файл %1 сделан более новой версией программы (версия базы %2, "
                                              "эта программа знает версии до %3). Файл не изменён.")
                                   .arg(nativePath(path))
                                   .arg(m_version)
                                   .arg(kSchemaVersion));
        // The tables may be there while their rows are garbage: a file whose list of graphs
        // cannot be read is not connected, or saving would go on in a damaged file.
        if (!q.exec(QStringLiteral("SELECT ID, Name_Grafika, НомерГрафика FROM Tab_Glav_Grafiki")))
            fail(kOpenFailed, q.lastError());
        // The empty loop is the check itself: stepping through the rows makes SQLite read them.
        // next() returns false both at the end and on damage, so the error is looked at
        // afterwards.
        while (q.next()) {
        }
        if (q.lastError().isValid()) fail(kOpenFailed, q.lastError());
        // Ends the read, which could otherwise stand in the way of the schema work that follows.
        q.finish();
        if (m_version < kSchemaVersion)
            upgradeSchema();
        else
            catchUpIndex();
    } catch (...) {
        // The file we made is useless without its schema; an existing file stays untouched.
        const QString made = exists ? QString() : path;
        // The query went with the try block and this drops the last local handle, so close()
        // really releases the file. Some systems refuse to delete a file that is still open, so
        // removal comes after that.
        d = QSqlDatabase();
        close();
        if (!made.isEmpty()) QFile::remove(made);
        throw;
    }
}

// Files below version 2 have no version column, so a literal 0 takes its place and the result
// positions stay the same. That 0, passed on as an expected version, switches off the check in
// deleteGraph().
QList<NameEntry> GraphDatabase::names(int kind) const {
    requireOpen();
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT ID, Name_Grafika, %1 FROM Tab_Glav_Grafiki WHERE НомерГрафика = ? ORDER BY ID")
            .arg(m_version >= 2 ? QStringLiteral("Versiya") : QStringLiteral("0")));
    q.addBindValue(kind);
    if (!q.exec()) fail(kListFailed, q.lastError());
    QList<NameEntry> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    if (q.lastError().isValid()) fail(kListFailed, q.lastError());
    return out;
}

// Returns false and leaves row untouched when there is no such graph; a failed read throws
// instead. It runs on the store's own connection, so inside a transaction it sees that
// transaction's changes.
bool GraphDatabase::master(qint64 id, MasterRow* row) const {
    requireOpen();
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // A read-only file of an older version has no versions or identifiers.
    q.prepare(QStringLiteral("SELECT ID, Name_Grafika, Dat, Opisanie, Название_X, Название_Y, Formula, "
                             "НомерГрафика, %1 FROM Tab_Glav_Grafiki WHERE ID = ?")
                  .arg(m_version >= 2 ? QStringLiteral("Versiya, Uid") : QStringLiteral("0, NULL")));
    q.addBindValue(id);
    if (!q.exec()) fail(kLoadFailed, q.lastError());
    // next() is false both for no row and for an error; only the error makes this throw.
    if (!q.next()) {
        if (q.lastError().isValid()) fail(kLoadFailed, q.lastError());
        return false;
    }
    row->ID = q.value(0).toLongLong();
    row->Name_Grafika = q.value(1).toString();
    row->Dat = q.value(2).toString();
    row->Opisanie = q.value(3).toString();
    row->Название_X = q.value(4).toString();
    row->Название_Y = q.value(5).toString();
    row->Formula = q.value(6).toString();
    row->НомерГрафика = q.value(7).toInt();
    row->Versiya = q.value(8).toLongLong();
    row->Uid = q.value(9).toString();
    return true;
}

// Writes the master row, its index entry and its points in one transaction and returns the new ID.
// An exception on the way skips the commit, so no graph is left with half its points.
qint64 GraphDatabase::saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                                const Progress& progress) {
    const QString table = pointTable(row.НомерГрафика);
    requireOpen();
    libraryRules::refuseNonFinite(points, kSaveFailed);

    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kSaveFailed, error);

    // Kinds with axis captions store the two captions and no formula; the others store the formula
    // and no captions.
    const bool arbitrary = slotTraits(slotOfKind(row.НомерГрафика)).axisCaptions;
    const bool identified = m_version >= 2;
    QSqlQuery m(d);
    // The optional column and its placeholder are added together, or the counts would differ: with
    // captions there are six of each, and seven with Uid. The values below are bound by position
    // and must follow the column order.
    m.prepare((arbitrary
                   ? QStringLiteral("INSERT INTO Tab_Glav_Grafiki (Opisanie, Dat, Name_Grafika, "
                                    "Название_X, Название_Y, НомерГрафика%1) VALUES (?, ?, ?, ?, ?, ?%2)")
                   : QStringLiteral("INSERT INTO Tab_Glav_Grafiki (Opisanie, Dat, Name_Grafika, Formula, "
                                    "НомерГрафика%1) VALUES (?, ?, ?, ?, ?%2)"))
                  .arg(identified ? QStringLiteral(", Uid") : QString(),
                       identified ? QStringLiteral(", ?") : QString()));
    m.addBindValue(text(row.Opisanie));
    m.addBindValue(text(row.Dat));
    m.addBindValue(text(row.Name_Grafika));
    if (arbitrary) {
        m.addBindValue(text(row.Название_X));
        m.addBindValue(text(row.Название_Y));
    } else {
        m.addBindValue(text(row.Formula));
    }
    m.addBindValue(row.НомерГрафика);
    // A Uid that came with the row is kept, so findByUid() can find the graph by it; otherwise a
    // new one is made.
    if (identified) m.addBindValue(row.Uid.isEmpty() ? newGraphUid() : row.Uid);
    if (!m.exec()) fail(kSaveFailed, m.lastError());
    // Read before the index and the points are written, because their inserts on this connection
    // would change the last inserted ID.
    const qint64 id = m.lastInsertId().toLongLong();
    if (m_version >= 1) indexGraph(id, row, qint64(points.size()), kSaveFailed);
    writePoints(table, id, points, kSaveFailed, progress);
    if (!tx.commit(&error)) fail(kSaveFailed, error);
    return id;
}

// Appends points to a graph. It begins no transaction and deletes nothing: the caller must have a
// transaction open and must first remove the old points when replacing.
void GraphDatabase::writePoints(const QString& table, qint64 id, std::span<const StoredPoint> points,
                                const QString& action, const Progress& progress) {
    // A break is stored as a NULL Y, so the table is prepared for that before the insert is
    // compiled. Curves without breaks skip the step.
    if (std::any_of(points.begin(), points.end(), isBreak)) allowBreaks(table);
    sqlite3* handle = sqliteHandle(db());
    if (!handle) throw GrafikiError(action + libraryRules::unsupportedDriverText());
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) VALUES (?, ?, ?, ?)")
            .arg(table)
            .toUtf8();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr);
    // Owned before rc is tested, so each way out, including a throw, finalizes the statement.
    const Statement insert(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) fail(action, sqliteError(handle, rc));
    // Bound once for all rows, as sqlite3_reset() keeps bindings; the loop rebinds the other
    // three.
    sqlite3_bind_int64(raw, 1, id);
    // A stop rolls the transaction back: no master row, no point.
    ProgressReport report(progress, qint64(points.size()));
    for (const StoredPoint& point : points) {
        sqlite3_bind_double(raw, 2, point.Koordin_X);
        if (isBreak(point))
            sqlite3_bind_null(raw, 3);
        else
            sqlite3_bind_double(raw, 3, point.Koordin_Y);
        sqlite3_bind_int(raw, 4, point.Cvet);
        rc = sqlite3_step(raw);
        if (rc != SQLITE_DONE) fail(action, sqliteError(handle, rc));
        // Without the reset SQLite would refuse the next row's bindings.
        sqlite3_reset(raw);
        report.step();
    }
    report.finish();
}

// Rewrites a graph in place under its ID and returns its new version. The date, kind and Uid of
// the saved row are left alone. The master row, points, index entries and thumbnail change in one
// transaction, so the library never lists a curve that was not saved.
qint64 GraphDatabase::replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                                   qint64 expectedVersion, const Progress& progress) {
    requireLibrary(true);
    libraryRules::refuseNonFinite(points, kReplaceFailed);
    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kReplaceFailed, error);
    MasterRow saved;
    // Read inside the transaction, so the version compared belongs to the row about to be updated.
    if (!master(id, &saved)) throw GrafikiError(kReplaceFailed + libraryRules::goneText());
    // An expected version of 3 against a saved 4 means that someone changed the graph in between.
    // Zero or less skips the comparison.
    if (expectedVersion > 0 && saved.Versiya != expectedVersion) throw GraphConflictError(graphChangedText());

    QSqlQuery q(d);
    q.prepare(QStringLiteral("UPDATE Tab_Glav_Grafiki SET Name_Grafika = ?, Opisanie = ?, Название_X = ?, "
                             "Название_Y = ?, Formula = ?, Versiya = Versiya + 1 WHERE ID = ?"));
    for (const QVariant& v : {QVariant(text(row.Name_Grafika)), QVariant(text(row.Opisanie)),
                              QVariant(text(row.Название_X)), QVariant(text(row.Название_Y)),
                              QVariant(text(row.Formula)), QVariant(id)})
        q.addBindValue(v);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    // The kind comes from the saved row, not from the argument: the update does not change it, and
    // the old points lie in that kind's table.
    const QString table = pointTable(saved.НомерГрафика);
    // Must run before writePoints(), which would otherwise add the new points to the old ones.
    if (!q.exec(QStringLiteral("DELETE FROM %1 WHERE IDD = %2").arg(table).arg(id)))
        fail(kReplaceFailed, q.lastError());
    writePoints(table, id, points, kReplaceFailed, progress);

    const QString line = libraryRules::firstLine(row.Opisanie);
    // Tab_Biblioteka repeats data from the master row and the points, so it has to follow them
    // here. It holds the name and first line in folded form too, and the number of points.
    q.prepare(QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = ?, Stroka = ?, Stroka_Klyuch = ?, "
                             "Tochek = ?, Izmenen = ? WHERE ID = ?"));
    for (const QVariant& v : {QVariant(text(libraryRules::foldText(row.Name_Grafika))), QVariant(text(line)),
                              QVariant(text(libraryRules::foldText(line))), QVariant(qint64(points.size())),
                              QVariant(changedNow()), QVariant(id)})
        q.addBindValue(v);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    // Holds the folded text of the whole description, where Tab_Biblioteka has just its first
    // line. Its rowid is the graph's ID.
    q.prepare(QStringLiteral("UPDATE Tab_Poisk SET Imya = ?, Opisanie = ? WHERE rowid = ?"));
    q.addBindValue(text(libraryRules::foldText(row.Name_Grafika)));
    q.addBindValue(text(libraryRules::foldText(row.Opisanie)));
    q.addBindValue(id);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    // The thumbnail shows the old curve; the library draws it again.
    q.prepare(QStringLiteral("DELETE FROM Tab_Miniatyury WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    q.finish();
    if (!tx.commit(&error)) fail(kReplaceFailed, error);
    // Matches the SQL increment above: a graph saved at version 3 is now 4, which the caller can
    // pass as the next expected version.
    return saved.Versiya + 1;
}

// Reads a graph's points ordered by ID, so the curve is joined in its stored order. An ID without
// points gives an empty vector, not an error.
std::vector<StoredPoint> GraphDatabase::loadPoints(int kind, qint64 masterId,
                                                   const Progress& progress) const {
    const QString table = pointTable(kind);
    requireOpen();
    sqlite3* handle = sqliteHandle(db());
    if (!handle) throw GrafikiError(kLoadFailed + libraryRules::unsupportedDriverText());
    const QByteArray sql =
        QStringLiteral("SELECT Koordin_X, Koordin_Y, Cvet FROM %1 WHERE IDD = ? ORDER BY ID")
            .arg(table)
            .toUtf8();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr);
    const Statement select(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) fail(kLoadFailed, sqliteError(handle, rc));
    sqlite3_bind_int64(raw, 1, masterId);
    // The total only for a progress to show: counting walks the index once more.
    qint64 total = 0;
    if (progress) {
        const QByteArray count = QStringLiteral("SELECT count(*) FROM %1 WHERE IDD = ?").arg(table).toUtf8();
        sqlite3_stmt* rawCount = nullptr;
        rc = sqlite3_prepare_v2(handle, count.constData(), int(count.size()), &rawCount, nullptr);
        const Statement counting(rawCount, &sqlite3_finalize);
        if (rc != SQLITE_OK) fail(kLoadFailed, sqliteError(handle, rc));
        sqlite3_bind_int64(rawCount, 1, masterId);
        // count(*) yields one row even when nothing matches, so any other result is a failure.
        if ((rc = sqlite3_step(rawCount)) != SQLITE_ROW) fail(kLoadFailed, sqliteError(handle, rc));
        total = sqlite3_column_int64(rawCount, 0);
    }
    std::vector<StoredPoint> out;
    // Without a progress the total stays 0, nothing is reserved and the vector grows as it reads.
    out.reserve(std::size_t(total));
    ProgressReport report(progress, total);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        // The type is asked before the value, because SQLite would read a NULL as 0.0 and a break
        // would turn into a point on the axis.
        out.push_back({sqlite3_column_double(raw, 0),
                       sqlite3_column_type(raw, 1) == SQLITE_NULL ? kBreakY : sqlite3_column_double(raw, 1),
                       static_cast<qint32>(sqlite3_column_int64(raw, 2))});
        report.step();
    }
    // The loop also stops on an error; only SQLITE_DONE means that the last point was reached.
    // Otherwise the points read so far are dropped.
    if (rc != SQLITE_DONE) fail(kLoadFailed, sqliteError(handle, rc));
    report.finish();
    return out;
}

// Returns false when the graph was already gone, and throws a conflict when it is there with
// another version.
bool GraphDatabase::deleteGraph(qint64 id, qint64 expectedVersion) {
    requireOpen();
    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kDeleteFailed, error);
    const bool checked = expectedVersion > 0 && m_version >= 2;
    QSqlQuery q(d);
    // With the version in the condition, comparing and deleting are one statement, and a changed
    // graph is simply not matched.
    q.prepare(checked ? QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ? AND Versiya = ?")
                      : QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ?"));
    q.addBindValue(id);
    if (checked) q.addBindValue(expectedVersion);
    if (!q.exec()) fail(kDeleteFailed, q.lastError());
    const bool deleted = q.numRowsAffected() > 0;
    q.finish();
    MasterRow now;
    // No deleted row can mean gone or changed, and master() tells them apart. With version 2
    // expected and 3 stored, the row is still found, so this is a conflict.
    if (!deleted && checked && master(id, &now)) throw GraphConflictError(graphChangedText());
    if (!tx.commit(&error)) fail(kDeleteFailed, error);
    return deleted;
}

void GraphDatabase::rename(qint64 id, const QString& name, qint64 expectedVersion) {
    GraphLibrary(*this).rename(id, name, expectedVersion);
}

void GraphDatabase::setDescription(qint64 id, const QString& description, qint64 expectedVersion) {
    GraphLibrary(*this).setDescription(id, description, expectedVersion);
}

qint64 GraphDatabase::findByUid(const QString& uid) const {
    requireOpen();
    // Older files have no Uid column and the query would fail on them. 0 stands for not found.
    if (m_version < 2) return 0;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT ID FROM Tab_Glav_Grafiki WHERE Uid = ?"));
    q.addBindValue(uid);
    if (!q.exec()) fail(kLoadFailed, q.lastError());
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString GraphDatabase::where() const {
    return QStringLiteral("Файл: %1").arg(nativePath(m_path));
}

// Reading the library needs version 1, editing needs the current schema. open() may leave a file
// at an older version when it cannot be upgraded, so the version is tested at each use.
void GraphDatabase::requireLibrary(bool edit) const {
    requireOpen();
    if (m_version < (edit ? kSchemaVersion : 1))
        throw GrafikiError(QStringLiteral("Библиотека графиков недоступна: файл %1 сделан прежней версией "
                                          "программы и открыт только для чтения, обновить его нельзя.")
                               .arg(nativePath(m_path)));
}

// The library's own code works on the file's connection; the store's interface hands over to it.
qint64 GraphDatabase::libraryCount(const LibraryQuery& query) const {
    // GraphLibrary takes a store it may change, so the const methods that use it cast constness
    // away.
    return GraphLibrary(const_cast<GraphDatabase&>(*this)).count(query);
}

QList<LibraryEntry> GraphDatabase::libraryPage(const LibraryQuery& query, qint64 offset, int limit) const {
    return GraphLibrary(const_cast<GraphDatabase&>(*this)).page(query, offset, limit);
}

LibraryStart GraphDatabase::libraryStart(const LibraryQuery& query, int limit) const {
    return GraphLibrary(const_cast<GraphDatabase&>(*this)).start(query, limit);
}

qint64 GraphDatabase::duplicate(qint64 id) {
    return GraphLibrary(*this).duplicate(id);
}

int GraphDatabase::removeGraphs(const QList<qint64>& ids) {
    return GraphLibrary(*this).remove(ids);
}

QByteArray GraphDatabase::thumbnail(qint64 id) const {
    return GraphLibrary(const_cast<GraphDatabase&>(*this)).thumbnail(id);
}

void GraphDatabase::storeThumbnail(qint64 id, const QByteArray& png) {
    GraphLibrary(*this).storeThumbnail(id, png);
}

// The path is copied into the function, so it still works after this store is closed or destroyed.
// Each call opens a separate connection under the given name, which must differ from this store's,
// since Qt finds connections by name.
GraphStore::Opener GraphDatabase::opener() const {
    return [path = m_path](const QString& connectionName) -> std::unique_ptr<GraphStore> {
        auto database = std::make_unique<GraphDatabase>(connectionName);
        database->open(path);
        return database;
    };
}
