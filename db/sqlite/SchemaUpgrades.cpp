// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/sqlite/GraphDatabase.h"

#include "base/GrafikiError.h"
#include "db/LibraryRules.h"
#include "db/sqlite/DatabaseFile.h"
#include "db/sqlite/SqlTransaction.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// The file's schema: made, checked, and brought up to this program's version.
namespace {
using sqliteFile::nativePath;
using sqliteFile::readOnlyError;
using stored::text;

const QString kMasterTable = QStringLiteral("Tab_Glav_Grafiki");
const QStringList kMasterColumns = {QStringLiteral("ID"),         QStringLiteral("Name_Grafika"),
                                    QStringLiteral("Dat"),        QStringLiteral("Opisanie"),
                                    QStringLiteral("Название_X"), QStringLiteral("Название_Y"),
                                    QStringLiteral("Formula"),    QStringLiteral("НомерГрафика")};
const QStringList kPointColumns = {QStringLiteral("ID"), QStringLiteral("IDD"), QStringLiteral("Koordin_X"),
                                   QStringLiteral("Koordin_Y"), QStringLiteral("Cvet")};

const QString kOpenFailed = sqliteFile::openFailedText();
const QString kSaveFailed = sqliteFile::saveFailedText();
const QString kUpgradeFailed =
    QStringLiteral("Не удалось обновить файл базы данных до новой версии, файл оставлен как был: ");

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

int GraphDatabase::readVersion() {
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) fail(kOpenFailed, q.lastError());
    return q.value(0).toInt();
}

void GraphDatabase::allowBreaks(const QString& table) {
    // A file from a version that kept no breaks has Koordin_Y NOT NULL. SQLite cannot drop a constraint,
    // so the table is made again as the program makes it, within the caller's transaction.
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
            // Folded texts (libraryRules::foldText), so the tokenizer's own folding does not matter.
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
            // When each graph is last saved or changed; a graph saved without this column is taken as changed
            // when it is made.
            QStringLiteral("ALTER TABLE Tab_Biblioteka ADD COLUMN Izmenen TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("UPDATE Tab_Biblioteka SET Izmenen = Data_Klyuch"),
            QStringLiteral("CREATE INDEX Tab_Biblioteka_Izmenen ON Tab_Biblioteka (Izmenen, ID)"),
        };
    default:
        return {};
    }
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
        const QString line = libraryRules::firstLine(row.Opisanie);
        const QString name = text(libraryRules::foldText(row.Name_Grafika));
        const QString dateKey = text(libraryRules::dateKey(row.Dat));
        const QVariant values[] = {id,         row.НомерГрафика,
                                   name,       dateKey,
                                   text(line), text(libraryRules::foldText(line)),
                                   points,     changed.isEmpty() ? dateKey : changed};
        for (int i = 0; i < int(std::size(values)) - (m_changes ? 0 : 1); ++i)
            m_entry.bindValue(i, values[i]);
        if (!m_entry.exec()) return m_entry.lastError();
        m_search.bindValue(0, id);
        m_search.bindValue(1, name);
        m_search.bindValue(2, text(libraryRules::foldText(row.Opisanie)));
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
    // A file that cannot be written at this open (read-only, busy) is caught up at a later open; its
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
