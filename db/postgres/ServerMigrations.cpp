// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/postgres/ServerSession.h"

#include <QStringList>

// The server's schema, made and upgraded by numbered migrations.
namespace {
using postgres::idArray;
using postgres::Result;
using postgres::searchText;

const QString kConnectFailed = postgres::connectFailedText();
const QString kUpgradeFailed =
    QStringLiteral("Не удалось обновить библиотеку на сервере до новой версии, она оставлена как была: ");
// Any constant both programs agree on: the key that lets one client at a time upgrade the schema.
constexpr qint64 kMigrationLock = 7051883120;

// The migrations that take the server's schema from version i to i + 1: the file's tables and
// meaning, numbered on their own (the server keeps its search words in a column, the file in FTS5). Names are
// left unquoted, so the server keeps them in its own case; every statement of the program writes them the
// same way.
QStringList migration(int from) {
    switch (from) {
    case 0: {
        QStringList s = {
            QStringLiteral("CREATE TABLE Grafiki_Versiya (Versiya integer NOT NULL)"),
            QStringLiteral("INSERT INTO Grafiki_Versiya VALUES (0)"),
            QStringLiteral("CREATE TABLE Tab_Glav_Grafiki ("
                           "ID bigserial PRIMARY KEY, "
                           "Name_Grafika text NOT NULL DEFAULT '', "
                           "Dat text NOT NULL DEFAULT '', "
                           "Opisanie text NOT NULL DEFAULT '', "
                           "Название_X text NOT NULL DEFAULT '', "
                           "Название_Y text NOT NULL DEFAULT '', "
                           "Formula text NOT NULL DEFAULT '', "
                           "НомерГрафика integer NOT NULL CHECK (НомерГрафика IN (1, 2, 3)))"),
            QStringLiteral("CREATE INDEX Tab_Glav_Grafiki_Kind ON Tab_Glav_Grafiki (НомерГрафика, ID)"),
        };
        for (const char* t : {"Tab_DB_Grafiki_1", "Tab_DB_Grafiki_2", "Tab_DB_Grafiki_Formula"})
            s << QStringLiteral("CREATE TABLE %1 ("
                                "ID bigserial PRIMARY KEY, "
                                "IDD bigint NOT NULL REFERENCES Tab_Glav_Grafiki (ID) ON DELETE CASCADE, "
                                "Koordin_X double precision NOT NULL, "
                                "Koordin_Y double precision, "
                                "Cvet integer NOT NULL)")
                     .arg(QLatin1String(t))
              << QStringLiteral("CREATE INDEX %1_IDD ON %1 (IDD, ID)").arg(QLatin1String(t));
        s << QStringLiteral("CREATE TABLE Tab_Biblioteka ("
                            "ID bigint PRIMARY KEY REFERENCES Tab_Glav_Grafiki (ID) ON DELETE CASCADE, "
                            "Vid integer NOT NULL, "
                            "Imya_Klyuch text NOT NULL, "
                            "Data_Klyuch text NOT NULL, "
                            "Stroka text NOT NULL, "
                            "Stroka_Klyuch text NOT NULL, "
                            "Tochek bigint NOT NULL)")
          << QStringLiteral("CREATE INDEX Tab_Biblioteka_Vid ON Tab_Biblioteka (Vid, ID)")
          << QStringLiteral("CREATE INDEX Tab_Biblioteka_Imya ON Tab_Biblioteka (Imya_Klyuch, ID)")
          << QStringLiteral("CREATE INDEX Tab_Biblioteka_Data ON Tab_Biblioteka (Data_Klyuch, ID)")
          << QStringLiteral("CREATE INDEX Tab_Biblioteka_Stroka ON Tab_Biblioteka (Stroka_Klyuch, ID)")
          << QStringLiteral("CREATE INDEX Tab_Biblioteka_Tochek ON Tab_Biblioteka (Tochek, ID)")
          << QStringLiteral("CREATE TABLE Tab_Miniatyury ("
                            "ID bigint PRIMARY KEY REFERENCES Tab_Glav_Grafiki (ID) ON DELETE CASCADE, "
                            "Png bytea NOT NULL)");
        return s;
    }
    case 1:
        return {
            QStringLiteral("ALTER TABLE Tab_Glav_Grafiki ADD COLUMN Versiya bigint NOT NULL DEFAULT 1, "
                           "ADD COLUMN Uid text"),
            QStringLiteral("CREATE UNIQUE INDEX Tab_Glav_Grafiki_Uid ON Tab_Glav_Grafiki (Uid)"),
            // Every client listening hears of every committed change and reads its lists again.
            QStringLiteral("CREATE FUNCTION grafiki_izmeneno() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN PERFORM pg_notify('grafiki', TG_OP); RETURN NULL; END$$"),
            QStringLiteral("CREATE TRIGGER Tab_Glav_Grafiki_Izmeneno AFTER INSERT OR UPDATE OR DELETE "
                           "ON Tab_Glav_Grafiki FOR EACH STATEMENT EXECUTE FUNCTION grafiki_izmeneno()"),
        };
    case 2:
        // The words of the name and the description, folded, for the library's search; filled by
        // fillSearchText() in the same transaction.
        return {QStringLiteral("ALTER TABLE Tab_Biblioteka ADD COLUMN Poisk text NOT NULL DEFAULT ''")};
    case 3:
        // When a graph is last saved or changed; a graph saved without this column is taken as changed
        // when it is made.
        return {QStringLiteral("ALTER TABLE Tab_Biblioteka ADD COLUMN Izmenen text NOT NULL DEFAULT ''"),
                QStringLiteral("UPDATE Tab_Biblioteka SET Izmenen = Data_Klyuch"),
                QStringLiteral("CREATE INDEX Tab_Biblioteka_Izmenen ON Tab_Biblioteka (Izmenen, ID)")};
    default:
        return {};
    }
}

// An array parameter's text form: each element quoted, so commas and braces in it are text.
QString arrayText(const QStringList& values) {
    QStringList quoted;
    quoted.reserve(values.size());
    for (QString v : values)
        quoted << QLatin1Char('"') +
                      v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                          .replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                      QLatin1Char('"');
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}
} // namespace

void PostgresStore::migrate(Session& s) const {
    const auto readVersion = [&](const QString& action) {
        // The table is named in the second statement only: a statement naming a missing table fails.
        Result there =
            s.query(QStringLiteral("SELECT to_regclass('grafiki_versiya') IS NOT NULL"), {}, action);
        if (QByteArray(PQgetvalue(there.get(), 0, 0)) != "t") return 0;
        Result r = s.query(QStringLiteral("SELECT max(Versiya) FROM Grafiki_Versiya"), {}, action);
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
    };
    const auto refuseNewer = [&](int version) {
        if (version > kSchemaVersion)
            throw GrafikiError(kConnectFailed.arg(serverName(m_connection)) +
                               QStringLiteral("библиотека на сервере сделана более новой версией программы "
                                              "(версия базы %1, эта программа знает версии до %2). "
                                              "На сервере ничего не изменено.")
                                   .arg(version)
                                   .arg(kSchemaVersion));
    };
    int version = readVersion(kConnectFailed.arg(serverName(m_connection)));
    refuseNewer(version);
    if (version == kSchemaVersion) {
        m_version = version;
        return;
    }
    s.exec(QStringLiteral("BEGIN"), {}, kUpgradeFailed);
    try {
        // Clients connecting at once to a new server: one upgrades, the others wait and find it done.
        s.query(QStringLiteral("SELECT pg_advisory_xact_lock($1::bigint)"), {kMigrationLock}, kUpgradeFailed);
        version = readVersion(kUpgradeFailed);
        refuseNewer(version);
        for (int v = version; v < kSchemaVersion; ++v) {
            for (const QString& sql : migration(v))
                s.exec(sql, {}, kUpgradeFailed);
            if (v == 2) fillSearchText(s);
        }
        s.exec(QStringLiteral("UPDATE Grafiki_Versiya SET Versiya = $1::integer"), {kSchemaVersion},
               kUpgradeFailed);
        s.exec(QStringLiteral("COMMIT"), {}, kUpgradeFailed);
    } catch (...) {
        if (!s.lost()) PQclear(PQexec(s.conn(), "ROLLBACK"));
        throw;
    }
    m_version = kSchemaVersion;
}

void PostgresStore::fillSearchText(Session& s) const {
    // One statement for every graph: a library of thousands upgrades in one round trip.
    Result r = s.query(QStringLiteral("SELECT ID, Name_Grafika, Opisanie FROM Tab_Glav_Grafiki"), {},
                       kUpgradeFailed);
    const int rows = PQntuples(r.get());
    if (rows == 0) return;
    QList<qint64> ids;
    QStringList texts;
    ids.reserve(rows);
    texts.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        ids << QByteArray(PQgetvalue(r.get(), i, 0)).toLongLong();
        texts << searchText(QString::fromUtf8(PQgetvalue(r.get(), i, 1)),
                            QString::fromUtf8(PQgetvalue(r.get(), i, 2)));
    }
    s.exec(QStringLiteral("UPDATE Tab_Biblioteka b SET Poisk = u.p FROM unnest($1::bigint[], $2::text[]) "
                          "AS u(id, p) WHERE b.ID = u.id"),
           {idArray(ids), arrayText(texts)}, kUpgradeFailed);
}
