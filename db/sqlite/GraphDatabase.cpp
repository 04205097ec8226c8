#include "db/sqlite/GraphDatabase.h"

#include "db/sqlite/GraphLibrary.h"
#include "db/sqlite/SqlTransaction.h"

#include "base/CommitWhole.h"
#include "model/CurveBreak.h"
#include "base/GrafikiError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
using stored::text;

const QString kMasterTable = QStringLiteral("Tab_Glav_Grafiki");
const QStringList kMasterColumns = {QStringLiteral("ID"),         QStringLiteral("Name_Grafika"),
                                    QStringLiteral("Dat"),        QStringLiteral("Opisanie"),
                                    QStringLiteral("Название_X"), QStringLiteral("Название_Y"),
                                    QStringLiteral("Formula"),    QStringLiteral("НомерГрафика")};
const QStringList kPointColumns = {QStringLiteral("ID"), QStringLiteral("IDD"), QStringLiteral("Koordin_X"),
                                   QStringLiteral("Koordin_Y"), QStringLiteral("Cvet")};

// Waits this long for another program's lock before a command gives up with a message.
constexpr int kBusyTimeoutMs = 2000;

// SQLite's primary result codes that the user can do something about.
enum SqliteCode {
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

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString reasonText(const QSqlError& error, const QString& file) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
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

const QString kOpenFailed = QStringLiteral("Не удалось открыть базу данных: ");
const QString kListFailed = QStringLiteral("Не удалось прочитать список сохранённых графиков: ");
const QString kSaveFailed = QStringLiteral("График не сохранён, в базу ничего не записано: ");
const QString kLoadFailed = QStringLiteral("График не загружен: ");
const QString kDeleteFailed = QStringLiteral("График не удалён: ");
const QString kReplaceFailed = QStringLiteral("Изменения графика не сохранены, в базе он прежний: ");
const QString kReadLockFailed = QStringLiteral("Копия файла базы не сделана: ");
const QString kUpgradeFailed =
    QStringLiteral("Не удалось обновить файл базы данных до новой версии, файл оставлен как был: ");

// Qt's SQLite driver runs on the system's libsqlite3, the library this code links. Its handle lets
// the bulk rows go through one prepared statement without a QVariant per value, at SQLite's own speed.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

QSqlError sqliteError(sqlite3* db, int rc) {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(rc));
}

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// A point table as the program makes it. Koordin_Y may be NULL: a break (model/CurveBreak.h),
// as SQLite stores a NaN as NULL.
QString pointTableSql(const QString& table) {
    return QStringLiteral("CREATE TABLE %1 ("
                          "ID INTEGER PRIMARY KEY, "
                          "IDD INTEGER NOT NULL REFERENCES Tab_Glav_Grafiki (ID) ON DELETE CASCADE, "
                          "Koordin_X REAL NOT NULL, "
                          "Koordin_Y REAL, "
                          "Cvet INTEGER NOT NULL)")
        .arg(table);
}
} // namespace

GraphDatabase::GraphDatabase(QString connectionName) : m_connectionName(std::move(connectionName)) {}

GraphDatabase::~GraphDatabase() {
    close();
    if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase GraphDatabase::db() const {
    return QSqlDatabase::database(m_connectionName, false);
}

bool GraphDatabase::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) && db().isOpen();
}

void GraphDatabase::close() {
    // Before the driver closes the connection, which an open statement would keep open.
    finalizeStatements();
    if (QSqlDatabase::contains(m_connectionName)) db().close();
    m_path.clear();
    m_version = 0;
}

void GraphDatabase::fail(const QString& action, const QSqlError& error) const {
    throw GrafikiError(action + reasonText(error, nativePath(m_path)));
}

sqlite3* GraphDatabase::sqlite(const QString& action) const {
    sqlite3* handle = sqliteHandle(db());
    if (!handle) throw GrafikiError(action + QStringLiteral("драйвер базы данных не поддерживается."));
    return handle;
}

void GraphDatabase::fail(const QString& action, sqlite3* handle, int rc) const {
    fail(action, sqliteError(handle, rc));
}

sqlite3_stmt* GraphDatabase::cachedStatement(const QByteArray& sql, const QString& action) const {
    constexpr std::size_t kKept = 8;
    const auto found =
        std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& p) { return p.sql == sql; });
    if (found != m_prepared.end()) {
        std::rotate(found, found + 1, m_prepared.end());
        return m_prepared.back().statement;
    }
    sqlite3* handle = sqlite(action);
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(action, handle, rc);
    }
    if (m_prepared.size() >= kKept) {
        sqlite3_finalize(m_prepared.front().statement);
        m_prepared.erase(m_prepared.begin());
    }
    m_prepared.push_back({sql, statement});
    return statement;
}

void GraphDatabase::finalizeStatements() {
    for (const Prepared& p : m_prepared)
        sqlite3_finalize(p.statement);
    m_prepared.clear();
}

void GraphDatabase::beginRead() {
    requireOpen();
    QSqlQuery q(db());
    // A deferred transaction takes the shared lock at its first read and keeps it until it ends.
    if (!q.exec(QStringLiteral("BEGIN"))) fail(kReadLockFailed, q.lastError());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
        const QSqlError error = q.lastError();
        q.finish();
        endRead();
        fail(kReadLockFailed, error);
    }
    q.finish();
}

void GraphDatabase::endRead() {
    if (isOpen()) QSqlQuery(db()).exec(QStringLiteral("COMMIT"));
}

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

bool GraphDatabase::fileReplaced() const {
    if (!isOpen()) return false;
    if (!QFileInfo::exists(m_path)) return true;
    return fileMoved();
}

bool GraphDatabase::fileMoved() const {
    sqlite3* handle = sqliteHandle(db());
    int moved = 0;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

void GraphDatabase::open(const QString& path, bool create) {
    close();
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && !info.isFile())
        throw GrafikiError(kOpenFailed + QStringLiteral("%1 не является файлом.").arg(nativePath(path)));
    if (!exists && !create)
        throw GrafikiError(kOpenFailed + QStringLiteral("файл %1 не найден.").arg(nativePath(path)));

    QSqlDatabase d = QSqlDatabase::contains(m_connectionName)
                         ? QSqlDatabase::database(m_connectionName, false)
                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!d.isValid())
        throw GrafikiError(kOpenFailed + QStringLiteral("в системе нет драйвера SQLite для Qt."));
    d.setDatabaseName(path);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    m_path = path;
    if (!d.open()) {
        const QString reason = reasonText(d.lastError(), nativePath(path));
        d = QSqlDatabase();
        close();
        throw GrafikiError(kOpenFailed + reason);
    }
    try {
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) fail(kOpenFailed, q.lastError());
        if (!exists) createSchema();
        checkSchema();
        m_version = readVersion();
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
        while (q.next()) {
        }
        if (q.lastError().isValid()) fail(kOpenFailed, q.lastError());
        q.finish();
        if (m_version < kSchemaVersion)
            upgradeSchema();
        else
            catchUpIndex();
    } catch (...) {
        // The file we made is useless without its schema; a file that was there stays untouched.
        const QString made = exists ? QString() : path;
        d = QSqlDatabase();
        close();
        if (!made.isEmpty()) QFile::remove(made);
        throw;
    }
}

void GraphDatabase::createSchema() {
    QSqlDatabase d = db();
    QStringList statements = {
        QStringLiteral("CREATE TABLE Tab_Glav_Grafiki ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "Name_Grafika TEXT NOT NULL DEFAULT '', "
                       "Dat TEXT NOT NULL DEFAULT '', "
                       "Opisanie TEXT NOT NULL DEFAULT '', "
                       "Название_X TEXT NOT NULL DEFAULT '', "
                       "Название_Y TEXT NOT NULL DEFAULT '', "
                       "Formula TEXT NOT NULL DEFAULT '', "
                       "НомерГрафика INTEGER NOT NULL CHECK (НомерГрафика IN (1, 2, 3)))"),
        QStringLiteral("CREATE INDEX Tab_Glav_Grafiki_Kind ON Tab_Glav_Grafiki (НомерГрафика)")};
    for (int kind = 1; kind <= kKinds; ++kind) {
        const QString t = pointTable(kind);
        statements << pointTableSql(t) << QStringLiteral("CREATE INDEX %1_IDD ON %1 (IDD)").arg(t);
    }
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kOpenFailed, error);
    for (const QString& sql : statements) {
        QSqlQuery q(d);
        if (!q.exec(sql)) fail(kOpenFailed, q.lastError());
    }
    if (!tx.commit(&error)) fail(kOpenFailed, error);
}

void GraphDatabase::checkSchema() {
    QSqlDatabase d = db();
    const auto check = [&](const QString& table, const QStringList& columns) {
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) fail(kOpenFailed, q.lastError());
        QSet<QString> present;
        while (q.next())
            present.insert(q.value(1).toString());
        if (present.isEmpty())
            throw GrafikiError(kOpenFailed +
                               QStringLiteral("в файле %1 нет таблицы %2.").arg(nativePath(m_path), table));
        for (const QString& c : columns)
            if (!present.contains(c))
                throw GrafikiError(kOpenFailed + QStringLiteral("в таблице %2 файла %1 нет столбца %3.")
                                                     .arg(nativePath(m_path), table, c));
    };
    check(kMasterTable, kMasterColumns);
    for (int kind = 1; kind <= kKinds; ++kind)
        check(pointTable(kind), kPointColumns);
}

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

qint64 GraphDatabase::saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                                const Progress& progress) {
    const QString table = pointTable(row.НомерГрафика);
    requireOpen();
    checkCoordinates(points, kSaveFailed);

    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kSaveFailed, error);

    const bool arbitrary = row.НомерГрафика != 3;
    const bool identified = m_version >= 2;
    QSqlQuery m(d);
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
    if (identified) m.addBindValue(row.Uid.isEmpty() ? newGraphUid() : row.Uid);
    if (!m.exec()) fail(kSaveFailed, m.lastError());
    const qint64 id = m.lastInsertId().toLongLong();
    if (m_version >= 1) indexGraph(id, row, qint64(points.size()), kSaveFailed);
    writePoints(table, id, points, kSaveFailed, progress);
    if (!tx.commit(&error)) fail(kSaveFailed, error);
    return id;
}

void GraphDatabase::writePoints(const QString& table, qint64 id, std::span<const StoredPoint> points,
                                const QString& action, const Progress& progress) {
    if (std::any_of(points.begin(), points.end(), isBreak)) allowBreaks(table);
    sqlite3* handle = sqliteHandle(db());
    if (!handle) throw GrafikiError(action + QStringLiteral("драйвер базы данных не поддерживается."));
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) VALUES (?, ?, ?, ?)")
            .arg(table)
            .toUtf8();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr);
    const Statement insert(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) fail(action, sqliteError(handle, rc));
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
        sqlite3_reset(raw);
        report.step();
    }
    report.finish();
}

qint64 GraphDatabase::replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                                   qint64 expectedVersion, const Progress& progress) {
    requireLibrary(true);
    checkCoordinates(points, kReplaceFailed);
    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kReplaceFailed, error);
    MasterRow saved;
    if (!master(id, &saved)) throw GrafikiError(kReplaceFailed + GraphLibrary::goneText());
    if (expectedVersion > 0 && saved.Versiya != expectedVersion) throw GraphConflictError(graphChangedText());

    QSqlQuery q(d);
    q.prepare(QStringLiteral("UPDATE Tab_Glav_Grafiki SET Name_Grafika = ?, Opisanie = ?, Название_X = ?, "
                             "Название_Y = ?, Formula = ?, Versiya = Versiya + 1 WHERE ID = ?"));
    for (const QVariant& v : {QVariant(text(row.Name_Grafika)), QVariant(text(row.Opisanie)),
                              QVariant(text(row.Название_X)), QVariant(text(row.Название_Y)),
                              QVariant(text(row.Formula)), QVariant(id)})
        q.addBindValue(v);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    const QString table = pointTable(saved.НомерГрафика);
    if (!q.exec(QStringLiteral("DELETE FROM %1 WHERE IDD = %2").arg(table).arg(id)))
        fail(kReplaceFailed, q.lastError());
    writePoints(table, id, points, kReplaceFailed, progress);

    const QString line = GraphLibrary::firstLine(row.Opisanie);
    q.prepare(QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = ?, Stroka = ?, Stroka_Klyuch = ?, "
                             "Tochek = ?, Izmenen = ? WHERE ID = ?"));
    for (const QVariant& v : {QVariant(text(GraphLibrary::foldText(row.Name_Grafika))), QVariant(text(line)),
                              QVariant(text(GraphLibrary::foldText(line))), QVariant(qint64(points.size())),
                              QVariant(changedNow()), QVariant(id)})
        q.addBindValue(v);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    q.prepare(QStringLiteral("UPDATE Tab_Poisk SET Imya = ?, Opisanie = ? WHERE rowid = ?"));
    q.addBindValue(text(GraphLibrary::foldText(row.Name_Grafika)));
    q.addBindValue(text(GraphLibrary::foldText(row.Opisanie)));
    q.addBindValue(id);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    // The thumbnail shows the old curve; the library draws it again.
    q.prepare(QStringLiteral("DELETE FROM Tab_Miniatyury WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) fail(kReplaceFailed, q.lastError());
    q.finish();
    if (!tx.commit(&error)) fail(kReplaceFailed, error);
    return saved.Versiya + 1;
}

void GraphDatabase::checkCoordinates(std::span<const StoredPoint> points, const QString& action) {
    for (const StoredPoint& p : points)
        if (!std::isfinite(p.Koordin_X) || std::isinf(p.Koordin_Y))
            throw GrafikiError(action + QStringLiteral("у точки графика нет числового значения координаты."));
}

std::vector<StoredPoint> GraphDatabase::loadPoints(int kind, qint64 masterId,
                                                   const Progress& progress) const {
    const QString table = pointTable(kind);
    requireOpen();
    sqlite3* handle = sqliteHandle(db());
    if (!handle) throw GrafikiError(kLoadFailed + QStringLiteral("драйвер базы данных не поддерживается."));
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
        if ((rc = sqlite3_step(rawCount)) != SQLITE_ROW) fail(kLoadFailed, sqliteError(handle, rc));
        total = sqlite3_column_int64(rawCount, 0);
    }
    std::vector<StoredPoint> out;
    out.reserve(std::size_t(total));
    ProgressReport report(progress, total);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        out.push_back({sqlite3_column_double(raw, 0),
                       sqlite3_column_type(raw, 1) == SQLITE_NULL ? kBreakY : sqlite3_column_double(raw, 1),
                       static_cast<qint32>(sqlite3_column_int64(raw, 2))});
        report.step();
    }
    if (rc != SQLITE_DONE) fail(kLoadFailed, sqliteError(handle, rc));
    report.finish();
    return out;
}

void GraphDatabase::allowBreaks(const QString& table) {
    // A file made before breaks were kept has Koordin_Y NOT NULL. SQLite cannot drop a constraint,
    // so the table is made again as the program now makes it, within the caller's transaction.
    QSqlDatabase d = db();
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) fail(kSaveFailed, q.lastError());
    QStringList columns;
    bool notNull = false;
    while (q.next()) {
        columns << q.value(1).toString();
        if (q.value(1).toString() == QStringLiteral("Koordin_Y")) notNull = q.value(3).toInt() != 0;
    }
    q.finish();
    if (!notNull) return;
    // Columns added by someone else would be lost with the copy.
    if (columns != kPointColumns)
        throw GrafikiError(kSaveFailed +
                           QStringLiteral("в таблице %1 файла %2 нельзя хранить разрывы кривой: "
                                          "у неё есть столбцы, которых программа не знает.")
                               .arg(table, nativePath(m_path)));
    const QString copy = table + QStringLiteral("_new");
    const QString cols = kPointColumns.join(QStringLiteral(", "));
    for (const QString& sql :
         {pointTableSql(copy), QStringLiteral("INSERT INTO %1 (%3) SELECT %3 FROM %2").arg(copy, table, cols),
          QStringLiteral("DROP TABLE %1").arg(table),
          QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copy, table),
          QStringLiteral("CREATE INDEX %1_IDD ON %1 (IDD)").arg(table)})
        if (!q.exec(sql)) fail(kSaveFailed, q.lastError());
}

bool GraphDatabase::deleteGraph(qint64 id, qint64 expectedVersion) {
    requireOpen();
    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) fail(kDeleteFailed, error);
    const bool checked = expectedVersion > 0 && m_version >= 2;
    QSqlQuery q(d);
    q.prepare(checked ? QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ? AND Versiya = ?")
                      : QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ?"));
    q.addBindValue(id);
    if (checked) q.addBindValue(expectedVersion);
    if (!q.exec()) fail(kDeleteFailed, q.lastError());
    const bool deleted = q.numRowsAffected() > 0;
    q.finish();
    MasterRow now;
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

int GraphDatabase::readVersion() {
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) fail(kOpenFailed, q.lastError());
    return q.value(0).toInt();
}

namespace {
// What each version adds, in order: the statements that take a file from version i to i + 1.
// The four tables of the first version keep their names, columns and meaning; additions are new
// tables, so an older program still reads and writes the file.
QStringList upgradeStatements(int from) {
    switch (from) {
    case 0:
        return {
            // The library's row of each graph: what its list shows and sorts by, without the points.
            QStringLiteral("CREATE TABLE Tab_Biblioteka ("
                           "ID INTEGER PRIMARY KEY REFERENCES Tab_Glav_Grafiki (ID) ON DELETE CASCADE, "
                           "Vid INTEGER NOT NULL, "
                           "Imya_Klyuch TEXT NOT NULL, "
                           "Data_Klyuch TEXT NOT NULL, "
                           "Stroka TEXT NOT NULL, "
                           "Stroka_Klyuch TEXT NOT NULL, "
                           "Tochek INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Vid ON Tab_Biblioteka (Vid, ID)"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Imya ON Tab_Biblioteka (Imya_Klyuch, ID)"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Data ON Tab_Biblioteka (Data_Klyuch, ID)"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Stroka ON Tab_Biblioteka (Stroka_Klyuch, ID)"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Tochek ON Tab_Biblioteka (Tochek, ID)"),
            // Folded texts (GraphLibrary::foldText), so the tokenizer's own folding does not matter.
            QStringLiteral("CREATE VIRTUAL TABLE Tab_Poisk USING fts5(Imya, Opisanie, "
                           "tokenize = 'unicode61 remove_diacritics 0', prefix = '1 2')"),
            QStringLiteral("CREATE TABLE Tab_Miniatyury ("
                           "ID INTEGER PRIMARY KEY REFERENCES Tab_Glav_Grafiki (ID) ON DELETE CASCADE, "
                           "Png BLOB NOT NULL)"),
            // A search entry cannot cascade; the trigger also follows deletes of older programs.
            QStringLiteral("CREATE TRIGGER Tab_Glav_Grafiki_Poisk AFTER DELETE ON Tab_Glav_Grafiki "
                           "BEGIN DELETE FROM Tab_Poisk WHERE rowid = old.ID; END"),
        };
    case 1:
        return {
            // Each edit raises the version, so an edit made from an older reading is refused.
            QStringLiteral("ALTER TABLE Tab_Glav_Grafiki ADD COLUMN Versiya INTEGER NOT NULL DEFAULT 1"),
            // A graph keeps its identifier when copied to another library, so copying twice does
            // not duplicate it. NULL for graphs an older program saves; they get one at next open.
            QStringLiteral("ALTER TABLE Tab_Glav_Grafiki ADD COLUMN Uid TEXT"),
            QStringLiteral("CREATE UNIQUE INDEX Tab_Glav_Grafiki_Uid ON Tab_Glav_Grafiki (Uid)"),
        };
    case 2:
        return {
            // When each graph was last saved or changed; a graph saved before is taken as changed
            // when it was made.
            QStringLiteral("ALTER TABLE Tab_Biblioteka ADD COLUMN Izmenen TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("UPDATE Tab_Biblioteka SET Izmenen = Data_Klyuch"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Izmenen ON Tab_Biblioteka (Izmenen, ID)"),
        };
    default:
        return {};
    }
}

bool readOnlyError(const QSqlError& error) {
    bool ok = false;
    return (error.nativeErrorCode().toInt(&ok) & 0xff) == kReadOnly && ok;
}
} // namespace

namespace {
// The library's two rows of a graph, statements prepared once for an upgrade's many graphs.
class LibraryIndexer {
public:
    // A file of an older version that could not be upgraded has no column of changes.
    LibraryIndexer(const QSqlDatabase& d, int version) : m_entry(d), m_search(d), m_changes(version >= 3) {
        m_entry.prepare(QStringLiteral("INSERT INTO Tab_Biblioteka (ID, Vid, Imya_Klyuch, Data_Klyuch, Stroka, "
                                       "Stroka_Klyuch, Tochek%1) VALUES (?, ?, ?, ?, ?, ?, ?%2)")
                            .arg(m_changes ? QStringLiteral(", Izmenen") : QString(),
                                 m_changes ? QStringLiteral(", ?") : QString()));
        m_search.prepare(QStringLiteral("INSERT INTO Tab_Poisk (rowid, Imya, Opisanie) VALUES (?, ?, ?)"));
    }
    // The failed statement's error, or none. An empty changed takes the graph's date.
    QSqlError add(qint64 id, const MasterRow& row, qint64 points, const QString& changed = QString()) {
        const QString line = GraphLibrary::firstLine(row.Opisanie);
        const QString name = text(GraphLibrary::foldText(row.Name_Grafika));
        const QString dateKey = text(GraphLibrary::dateKey(row.Dat));
        const QVariant values[] = {id,         row.НомерГрафика,
                                   name,       dateKey,
                                   text(line), text(GraphLibrary::foldText(line)),
                                   points,     changed.isEmpty() ? dateKey : changed};
        for (int i = 0; i < int(std::size(values)) - (m_changes ? 0 : 1); ++i)
            m_entry.bindValue(i, values[i]);
        if (!m_entry.exec()) return m_entry.lastError();
        m_search.bindValue(0, id);
        m_search.bindValue(1, name);
        m_search.bindValue(2, text(GraphLibrary::foldText(row.Opisanie)));
        if (!m_search.exec()) return m_search.lastError();
        return {};
    }

private:
    QSqlQuery m_entry;
    QSqlQuery m_search;
    bool m_changes;
};
} // namespace

void GraphDatabase::upgradeSchema() {
    QSqlDatabase d = db();
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) {
        // A read-only file is read as it is; the library waits until the file can be written.
        if (readOnlyError(error)) return;
        fail(kUpgradeFailed, error);
    }
    const int from = m_version;
    // The default page cache of 2 MB would write and read the new indexes' pages over and over.
    QSqlQuery(d).exec(QStringLiteral("PRAGMA cache_size = -65536"));
    const auto restoreCache =
        qScopeGuard([&] { QSqlQuery(d).exec(QStringLiteral("PRAGMA cache_size = -2000")); });
    for (int v = from; v < kSchemaVersion; ++v)
        for (const QString& sql : upgradeStatements(v)) {
            QSqlQuery q(d);
            if (!q.exec(sql)) {
                if (readOnlyError(q.lastError())) return;
                fail(kUpgradeFailed, q.lastError());
            }
        }
    m_version = kSchemaVersion;
    try {
        if (from < 1) indexMissing();
        if (from < 2) identifyMissing(kUpgradeFailed);
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
            fail(kUpgradeFailed, q.lastError());
        if (!tx.commit(&error)) fail(kUpgradeFailed, error);
    } catch (...) {
        m_version = from;
        throw;
    }
}

void GraphDatabase::indexMissing() {
    QSqlDatabase d = db();
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT ID, Name_Grafika, Dat, Opisanie, НомерГрафика FROM Tab_Glav_Grafiki m "
            "WHERE NOT EXISTS (SELECT 1 FROM Tab_Biblioteka b WHERE b.ID = m.ID) ORDER BY ID")))
        fail(kUpgradeFailed, q.lastError());
    QList<MasterRow> missing;
    while (q.next()) {
        MasterRow row;
        row.ID = q.value(0).toLongLong();
        row.Name_Grafika = q.value(1).toString();
        row.Dat = q.value(2).toString();
        row.Opisanie = q.value(3).toString();
        row.НомерГрафика = q.value(4).toInt();
        missing << row;
    }
    if (q.lastError().isValid()) fail(kUpgradeFailed, q.lastError());
    q.finish();
    if (missing.isEmpty()) return;

    // Counted per table in one pass each rather than one query per graph.
    QHash<qint64, qint64> counts;
    for (int kind = 1; kind <= kKinds; ++kind) {
        if (!q.exec(QStringLiteral("SELECT IDD, count(*) FROM %1 GROUP BY IDD").arg(pointTable(kind))))
            fail(kUpgradeFailed, q.lastError());
        while (q.next())
            counts.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
        if (q.lastError().isValid()) fail(kUpgradeFailed, q.lastError());
    }
    q.finish();

    LibraryIndexer indexer(d, m_version);
    for (const MasterRow& row : missing) {
        const QSqlError error = indexer.add(row.ID, row, counts.value(row.ID));
        if (error.isValid()) fail(kUpgradeFailed, error);
    }
}

void GraphDatabase::catchUpIndex() {
    QSqlDatabase d = db();
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("SELECT (SELECT count(*) FROM Tab_Glav_Grafiki) - "
                               "(SELECT count(*) FROM Tab_Biblioteka), "
                               "EXISTS (SELECT 1 FROM Tab_Glav_Grafiki WHERE Uid IS NULL)")) ||
        !q.next())
        fail(kOpenFailed, q.lastError());
    const bool behind = q.value(0).toLongLong() != 0 || q.value(1).toBool();
    q.finish();
    if (!behind) return;
    // A file that cannot be written now (read-only, busy) is caught up at a later open; its
    // graphs are all there, only the library does not list the newest ones yet.
    QSqlError error;
    SqlTransaction tx(d);
    if (!tx.begin(&error)) return;
    try {
        indexMissing();
        identifyMissing(kOpenFailed);
        tx.commit(&error);
    } catch (const GrafikiError&) {
    }
}

void GraphDatabase::identifyMissing(const QString& action) {
    QSqlDatabase d = db();
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID FROM Tab_Glav_Grafiki WHERE Uid IS NULL")))
        fail(action, q.lastError());
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    if (q.lastError().isValid()) fail(action, q.lastError());
    q.finish();
    q.prepare(QStringLiteral("UPDATE Tab_Glav_Grafiki SET Uid = ? WHERE ID = ?"));
    for (qint64 id : ids) {
        q.bindValue(0, newGraphUid());
        q.bindValue(1, id);
        if (!q.exec()) fail(action, q.lastError());
    }
}

void GraphDatabase::indexGraph(qint64 id, const MasterRow& row, qint64 points, const QString& action) {
    const QSqlError error = LibraryIndexer(db(), m_version).add(id, row, points, changedNow());
    if (error.isValid()) fail(action, error);
}

void GraphDatabase::requireLibrary(bool edit) const {
    requireOpen();
    if (m_version < (edit ? kSchemaVersion : 1))
        throw GrafikiError(QStringLiteral("Библиотека графиков недоступна: файл %1 сделан прежней версией "
                                          "программы и открыт только для чтения, обновить его нельзя.")
                               .arg(nativePath(m_path)));
}

void GraphDatabase::checkCopy(const QString& path) {
    const QString refused = QStringLiteral("Копия базы %1 не подходит: ").arg(nativePath(path));
    const QFileInfo info(path);
    if (!info.exists()) throw GrafikiError(refused + QStringLiteral("файл не найден."));
    if (!info.isFile()) throw GrafikiError(refused + QStringLiteral("это не файл."));

    static int checks = 0;
    GraphDatabase copy(QStringLiteral("GraphDatabaseCheck%1").arg(++checks));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copy.m_connectionName);
    d.setDatabaseName(path);
    // Read-only, so checking never leaves a journal or changes the copy.
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    copy.m_path = path;
    if (!d.open()) {
        const QString reason = reasonText(d.lastError(), nativePath(path));
        d = QSqlDatabase();
        throw GrafikiError(refused + reason);
    }
    const auto check = [&] {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) copy.fail(refused, q.lastError());
        QStringList problems;
        while (q.next())
            problems << q.value(0).toString();
        if (q.lastError().isValid()) copy.fail(refused, q.lastError());
        if (problems != QStringList{QStringLiteral("ok")})
            throw GrafikiError(
                refused +
                QStringLiteral("файл повреждён (%1).").arg(problems.mid(0, 3).join(QStringLiteral("; "))));
        q.finish();
        copy.checkSchema();
        const int version = copy.readVersion();
        if (version > kSchemaVersion)
            throw GrafikiError(refused + QStringLiteral("она сделана более новой версией программы "
                                                        "(версия базы %1).")
                                             .arg(version));
    };
    try {
        check();
    } catch (const GrafikiError& e) {
        // checkSchema() words its failure as an open's; the reason after it is what matters here.
        QString reason = e.message();
        if (reason.startsWith(kOpenFailed)) reason = refused + reason.mid(kOpenFailed.size());
        d = QSqlDatabase();
        copy.close();
        throw GrafikiError(reason);
    }
    d = QSqlDatabase();
    copy.close();
}

namespace {
// A whole copy of source under destination's name, or nothing: the bytes go to a temporary file
// that replaces destination only when complete.
void copyWhole(const QString& source, const QString& destination, const QString& failure) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw GrafikiError(failure + QStringLiteral("не удалось прочитать файл %1.").arg(nativePath(source)));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw GrafikiError(failure +
                           QStringLiteral("не удалось записать файл %1.").arg(nativePath(destination)));
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty())
        if (out.write(block) != block.size()) break;
    if (in.error() != QFileDevice::NoError || !commitWhole(out))
        throw GrafikiError(
            failure +
            QStringLiteral("не удалось записать файл %1 (диск переполнен?).").arg(nativePath(destination)));
}
} // namespace

void GraphDatabase::restoreFromCopy(const QString& copy, const QString& target, const QString& keptAs) {
    const QString failure =
        QStringLiteral("База не восстановлена, файл %1 не изменён: ").arg(nativePath(target));
    checkCopy(copy);
    // A journal beside the file belongs to the file now there; under a new file it would be
    // played back into pages it never wrote.
    for (const char* suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(target + QLatin1String(suffix)))
            throw GrafikiError(failure +
                               QStringLiteral("рядом с ним есть незавершённая запись (%1). "
                                              "Откройте базу и закройте программу, затем повторите.")
                                   .arg(nativePath(target + QLatin1String(suffix))));
    if (QFileInfo::exists(target)) copyWhole(target, keptAs, failure);
    copyWhole(copy, target, failure);
}

// The library's own code works on the file's connection; the store's interface hands over to it.
qint64 GraphDatabase::libraryCount(const LibraryQuery& query) const {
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

GraphStore::Opener GraphDatabase::opener() const {
    return [path = m_path](const QString& connectionName) -> std::unique_ptr<GraphStore> {
        auto database = std::make_unique<GraphDatabase>(connectionName);
        database->open(path);
        return database;
    };
}
