#include "db/postgres/PostgresStore.h"

#include "db/sqlite/GraphLibrary.h"
#include "model/CurveBreak.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <QtEndian>

#include <libpq-fe.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace {
using stored::text;

const QString kConnectFailed = QStringLiteral("Не удалось соединиться с сервером %1: ");
const QString kListFailed = QStringLiteral("Не удалось прочитать список сохранённых графиков: ");
const QString kSaveFailed = QStringLiteral("График не сохранён, на сервер ничего не записано: ");
const QString kLoadFailed = QStringLiteral("График не загружен: ");
const QString kDeleteFailed = QStringLiteral("График не удалён: ");
const QString kReplaceFailed =
    QStringLiteral("Изменения графика не сохранены, на сервере ничего не изменено: ");
const QString kUpgradeFailed =
    QStringLiteral("Не удалось обновить библиотеку на сервере до новой версии, она оставлена как была: ");
const QString kChannel = QStringLiteral("grafiki");
// Any constant both programs agree on: the key that lets one client at a time upgrade the schema.
constexpr qint64 kMigrationLock = 7051883120;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The connection itself failed: the session is dropped and the next command connects again.
class ConnectionLostError : public GrafikiError {
public:
    using GrafikiError::GrafikiError;
};

// A bare word names a service of pg_service.conf; anything else is libpq's own connection text.
bool isServiceName(const QString& connection) {
    return !connection.contains(QLatin1Char('=')) && !connection.contains(QLatin1String("://"));
}

// The connection as libpq reads it: a service name becomes service=name.
QString libpqText(const QString& connection) {
    return isServiceName(connection) ? QStringLiteral("service=%1").arg(connection) : connection;
}

// One key='value' pair of libpq's connection text, the value quoted so that blanks, quotes and
// backslashes in it stay part of it.
QString conninfoPair(const QString& key, const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("%1='%2'").arg(key, quoted);
}

QString fromPg(const char* s) {
    return QString::fromUtf8(s ? s : "").trimmed();
}

// A server's refusal of a connection as a Russian reason; libpq's own text never holds the password.
QString connectReason(const QString& message) {
    const auto has = [&](const char* s) { return message.contains(QLatin1String(s), Qt::CaseInsensitive); };
    QString reason;
    if (has("password authentication failed"))
        reason = QStringLiteral("неверное имя пользователя или пароль.");
    else if (has("no password supplied") || has("fe_sendauth"))
        reason = QStringLiteral("сервер требует пароль, а он не задан.");
    else if (has("pg_hba.conf rejects") && has("no encryption"))
        reason = QStringLiteral("сервер принимает этого пользователя только по защищённому соединению; "
                                "выберите режим TLS «require».");
    else if (has("pg_hba.conf") || has("no pg_hba.conf entry"))
        reason = QStringLiteral("сервер не пускает этого пользователя с этого компьютера.");
    else if (has("does not exist") && has("database"))
        reason = QStringLiteral("на сервере нет такой базы данных.");
    else if (has("server does not support SSL"))
        reason = QStringLiteral("сервер не поддерживает защищённые соединения (TLS).");
    else if (has("timeout expired"))
        reason = QStringLiteral("сервер не ответил вовремя.");
    else if (has("could not translate host name"))
        reason = QStringLiteral("такой адрес сервера не найден.");
    else if (has("Connection refused") || has("No such file or directory") || has("could not connect") ||
             has("connection to server"))
        reason = QStringLiteral("сервер не отвечает: проверьте адрес и порт и что сервер запущен.");
    else if (has("too many connections") || has("remaining connection slots"))
        reason = QStringLiteral("на сервере заняты все соединения, повторите позже.");
    else
        reason = QStringLiteral("ошибка соединения.");
    return message.isEmpty() ? reason : reason + QStringLiteral(" (") + message + QStringLiteral(")");
}

// A failed statement's SQLSTATE as a Russian reason.
QString statementReason(const PGresult* r, PGconn* conn) {
    const QString state = fromPg(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    const QString message = fromPg(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn));
    if (state == QLatin1String("42501"))
        return QStringLiteral("у пользователя нет прав на таблицы библиотеки; их выдаёт администратор "
                              "сервера (%1).")
            .arg(message);
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return QStringLiteral("сервер прервал запись из-за одновременной записи другого пользователя, "
                              "повторите команду.");
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral("серверу не хватает места или памяти (%1).").arg(message);
    if (state.startsWith(QLatin1String("23")))
        return QStringLiteral("данные не подходят к таблицам библиотеки (%1).").arg(message);
    if (state == QLatin1String("25006")) return QStringLiteral("сервер открыт только для чтения.");
    return QStringLiteral("ошибка сервера: %1")
        .arg(message.isEmpty() ? QStringLiteral("нет ответа") : message);
}

// A parameter as libpq's text form.
QByteArray paramText(const QVariant& v) {
    if (v.isNull()) return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QByteArray:
        // bytea's text form; the statement casts the parameter to bytea.
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

// The binary COPY format: big-endian fields after a fixed header.
constexpr char kCopySignature[] = "PGCOPY\n\377\r\n";
constexpr int kCopySignatureSize = 11;

template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putDouble(QByteArray& out, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    put<qint32>(out, 8);
    put<quint64>(out, bits);
}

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
        // When a graph was last saved or changed; a graph saved before is taken as changed when it
        // was made.
        return {QStringLiteral("ALTER TABLE Tab_Biblioteka ADD COLUMN Izmenen text NOT NULL DEFAULT ''"),
                QStringLiteral("UPDATE Tab_Biblioteka SET Izmenen = Data_Klyuch"),
                QStringLiteral("CREATE INDEX Tab_Biblioteka_Izmenen ON Tab_Biblioteka (Izmenen, ID)")};
    default:
        return {};
    }
}

// What the search column holds: every word with a space before and after, so that a word
// prefix is found by LIKE '% prefix%'.
QString searchText(const QString& name, const QString& description) {
    const QStringList words = GraphLibrary::searchWords(name + QLatin1Char('\n') + description);
    return words.isEmpty() ? QStringLiteral(" ")
                           : QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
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

QString idArray(const QList<qint64>& ids) {
    QStringList out;
    out.reserve(ids.size());
    for (qint64 id : ids)
        out << QString::number(id);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
}

const QString kLibraryFailed = QStringLiteral("Не удалось прочитать библиотеку графиков: ");
const QString kDuplicateFailed = QStringLiteral("Копия графика не сделана: ");
const QString kRemoveFailed = QStringLiteral("Графики не удалены, на сервере ничего не изменено: ");
const QString kThumbnailFailed = QStringLiteral("Миниатюра графика не сохранена: ");
} // namespace

// One open connection: Qt's QPSQL connection and libpq's handle under it.
class PostgresStore::Session {
public:
    Session(const QString& name, const QSqlDatabase& db, PGconn* conn)
        : m_name(name), m_db(db), m_conn(conn) {}
    ~Session() {
        // Before the socket closes under it.
        m_notifier.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }
    PGconn* conn() const { return m_conn; }
    bool lost() const { return PQstatus(m_conn) == CONNECTION_BAD; }

    // Runs one statement with its parameters; a failure throws action + reason, a lost
    // connection throws ConnectionLostError.
    Result exec(const QString& sql, const QVariantList& params, const QString& action,
                ExecStatusType expected = PGRES_COMMAND_OK) {
        const QByteArray query = sql.toUtf8();
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        texts.reserve(params.size());
        for (const QVariant& p : params) {
            texts.push_back(paramText(p));
            values.push_back(p.isNull() ? nullptr : texts.back().constData());
        }
        Result r(PQexecParams(m_conn, query.constData(), int(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == expected || (expected == PGRES_COMMAND_OK && status == PGRES_TUPLES_OK)) {
            drainNotifications();
            return r;
        }
        failed(action, r.get());
    }
    Result query(const QString& sql, const QVariantList& params, const QString& action) {
        return exec(sql, params, action, PGRES_TUPLES_OK);
    }
    [[noreturn]] void failed(const QString& action, const PGresult* r) {
        // Every error of the server carries its SQLSTATE; one without came from libpq itself,
        // which means the connection, even where libpq has not marked it bad yet.
        const bool fromServer = r && PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (lost() || !fromServer)
            throw ConnectionLostError(
                action +
                QStringLiteral("соединение с сервером потеряно (%1).").arg(fromPg(PQerrorMessage(m_conn))));
        throw GrafikiError(action + statementReason(r, m_conn));
    }

    // Notifications that arrived while a statement ran are read from libpq's queue here; Qt only
    // looks when the socket has news. Another client's change is passed on after this command.
    void drainNotifications() {
        bool other = false;
        while (PGnotify* n = PQnotifies(m_conn)) {
            other = other || n->be_pid != PQbackendPID(m_conn);
            PQfreemem(n);
        }
        if (other && onOtherChange) onOtherChange();
    }
    std::function<void()> onOtherChange;

    // The socket watched between commands, where the thread has an event loop to do it.
    void watch(std::function<void()> onNews) {
        if (!QAbstractEventDispatcher::instance()) return;
        m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), std::move(onNews));
    }
    void setWatching(bool on) {
        if (m_notifier) m_notifier->setEnabled(on && !lost());
    }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_name;
    QSqlDatabase m_db;
    PGconn* m_conn;
};

PostgresStore::PostgresStore(QString connectionName)
    : m_connectionName(std::move(connectionName)), m_postContext(std::make_unique<QObject>()) {}

class PostgresStore::Busy {
public:
    explicit Busy(const PostgresStore& store) : m_store(store) {
        if (m_store.m_busy++ == 0 && m_store.m_session) m_store.m_session->setWatching(false);
    }
    ~Busy() {
        if (--m_store.m_busy > 0) return;
        if (m_store.m_session) m_store.m_session->setWatching(true);
        for (std::function<void()>& f : std::exchange(m_store.m_waiting, {}))
            m_store.post(std::move(f));
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    const PostgresStore& m_store;
};

PostgresStore::~PostgresStore() {
    close();
}

QString PostgresStore::serverName(const QString& connection) {
    QString text = connection.trimmed();
    if (isServiceName(text)) return QStringLiteral("служба %1").arg(text);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return QStringLiteral("?");
    }
    QString host, db, service;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        if (qstrcmp(o->keyword, "host") == 0) host = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "dbname") == 0) db = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "service") == 0) service = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    if (!service.isEmpty() && host.isEmpty()) return QStringLiteral("служба %1").arg(service);
    return QStringLiteral("%1/%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host, db);
}

QString PostgresStore::connectionText(const QString& host, int port, const QString& database,
                                      const QString& user, const QString& sslmode) {
    QStringList parts;
    const auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty()) return;
        parts << conninfoPair(QLatin1String(key), value);
    };
    add("host", host);
    if (port > 0) add("port", QString::number(port));
    add("dbname", database);
    add("user", user);
    add("sslmode", sslmode);
    return parts.join(QLatin1Char(' '));
}

ClientConnection PostgresStore::clientConnection() const {
    ClientConnection out;
    out.password = m_password;
    const QString text = libpqText(m_connection);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return out;
    }
    QStringList parts;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QString value = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "password") == 0) {
            if (out.password.isEmpty()) out.password = value;
            continue;
        }
        parts << conninfoPair(QString::fromUtf8(o->keyword), value);
    }
    PQconninfoFree(options);
    out.conninfo = parts.join(QLatin1Char(' '));
    return out;
}

bool PostgresStore::holdsPassword(const QString& connection) {
    const QString text = connection.trimmed();
    if (isServiceName(text)) return false;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    // Unreadable text is kept nowhere either.
    if (!options) {
        PQfreemem(error);
        return true;
    }
    bool held = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        held = held || (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val);
    PQconninfoFree(options);
    return held;
}

void PostgresStore::open(const QString& connection, const QString& password) {
    close();
    m_connection = connection.trimmed();
    m_password = password;
    try {
        connect();
    } catch (...) {
        close();
        throw;
    }
}

void PostgresStore::close() {
    m_session.reset();
    m_down = false;
    m_waiting.clear();
    m_version = 0;
    m_where.clear();
    if (m_connection.isEmpty()) return;
    m_connection.clear();
    m_password.fill(QLatin1Char(' '));
    m_password.clear();
}

bool PostgresStore::isOpen() const {
    return !m_connection.isEmpty();
}

QString PostgresStore::where() const {
    return m_where.isEmpty() ? QStringLiteral("Сервер: %1").arg(serverName(m_connection)) : m_where;
}

void PostgresStore::connect() const {
    const QString failed = kConnectFailed.arg(serverName(m_connection));
    const QString text = libpqText(m_connection);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = fromPg(error);
        PQfreemem(error);
        throw GrafikiError(failed + QStringLiteral("строка соединения не разобрана (%1).").arg(reason));
    }
    QString host, db, user, password = m_password;
    int port = -1;
    QStringList rest;
    bool timeoutGiven = false;
    QString badOption;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QString key = QString::fromUtf8(o->keyword), value = QString::fromUtf8(o->val);
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
        else if (key == QLatin1String("dbname"))
            db = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password")) {
            if (password.isEmpty()) password = value;
        } else {
            // Qt joins the options with spaces after turning ';' into one; a value with either
            // cannot pass through it.
            if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char(' ')) ||
                value.contains(QLatin1Char('\'')))
                badOption = key;
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
            rest << key + QLatin1Char('=') + value;
        }
    }
    PQconninfoFree(options);
    if (!badOption.isEmpty())
        throw GrafikiError(failed + QStringLiteral("значение параметра %1 не должно содержать пробелов, "
                                                   "кавычек и точек с запятой.")
                                        .arg(badOption));
    if (!timeoutGiven) rest << QStringLiteral("connect_timeout=10");
    rest << QStringLiteral("application_name=Grafiki");

    m_session.reset();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!d.isValid()) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw GrafikiError(failed + QStringLiteral("в системе нет драйвера PostgreSQL для Qt "
                                                   "(пакет libqt6sql6-psql)."));
    }
    d.setHostName(host);
    if (port > 0) d.setPort(port);
    d.setDatabaseName(db);
    d.setUserName(user);
    d.setPassword(password);
    d.setConnectOptions(rest.join(QLatin1Char(';')));
    const bool opened = d.open();
    // Qt keeps the password for reopening; this store reconnects with its own copy.
    d.setPassword(QString());
    if (!opened) {
        const QString message = d.lastError().databaseText().trimmed();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        if (message.contains(QLatin1String("no password supplied")) ||
            message.contains(QLatin1String("password authentication failed")))
            throw ServerPasswordError(failed + connectReason(message));
        throw GrafikiError(failed + connectReason(message));
    }
    const QVariant handle = d.driver()->handle();
    // Qt names the type by its struct or by its typedef, depending on how it was built.
    PGconn* conn = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                        qstrcmp(handle.typeName(), "pg_conn*") == 0)
                       ? *static_cast<PGconn* const*>(handle.constData())
                       : nullptr;
    if (!conn) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw GrafikiError(failed + QStringLiteral("драйвер базы данных не поддерживается."));
    }
    auto session = std::make_unique<Session>(m_connectionName, d, conn);
    d = QSqlDatabase();
    m_where = QStringLiteral("Сервер: %1/%2").arg(fromPg(PQhost(conn)), fromPg(PQdb(conn)));
    migrate(*session);

    // After the command that read it, never inside it.
    session->onOtherChange = [this] {
        post([this] {
            if (m_listener) m_listener();
        });
    };
    session->exec(QStringLiteral("LISTEN %1").arg(kChannel), {}, failed);
    // The socket is watched here rather than by Qt's driver, so that its end is noticed too.
    session->watch([this] { readNews(); });
    session->setWatching(m_busy == 0);
    m_session = std::move(session);
    markUp();
}

void PostgresStore::readNews() const {
    if (!m_session) return;
    if (m_busy > 0) return m_session->setWatching(false);
    PGconn* conn = m_session->conn();
    if (PQconsumeInput(conn) == 0 || PQstatus(conn) == CONNECTION_BAD) {
        // Closed: nothing more to watch, and the next command connects again.
        m_session->setWatching(false);
        markDown();
        return;
    }
    m_session->drainNotifications();
}

void PostgresStore::markDown() const {
    if (m_down || !isOpen()) return;
    m_down = true;
    post([this] {
        if (m_connectionListener) m_connectionListener(false);
    });
}

void PostgresStore::markUp() const {
    if (!m_down) return;
    m_down = false;
    post([this] {
        if (m_connectionListener) m_connectionListener(true);
    });
}

void PostgresStore::post(std::function<void()> f) const {
    QMetaObject::invokeMethod(
        m_postContext.get(),
        [this, f = std::move(f)] {
            if (m_busy > 0)
                m_waiting.push_back(f);
            else
                f();
        },
        Qt::QueuedConnection);
}

void PostgresStore::setConnectionListener(std::function<void(bool connected)> listener) {
    m_connectionListener = std::move(listener);
}

void PostgresStore::reconnect() {
    (void)session();
}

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

PostgresStore::Session& PostgresStore::session() const {
    if (!isOpen()) throw GrafikiError(QStringLiteral("Библиотека на сервере не подключена."));
    if (!m_session || m_session->lost()) {
        markDown();
        connect();
    }
    return *m_session;
}

namespace {
// Runs a read; a connection found lost is made again and the read done once more.
template <typename Drop, typename F> auto retrying(Drop& dropSession, F f) {
    try {
        return f();
    } catch (const ConnectionLostError&) {
        dropSession();
        return f();
    }
}

// Ends a COPY FROM STDIN with an error, so that the server drops what it was sent.
void endCopyIn(PGconn* conn) {
    if (PQputCopyEnd(conn, "cancelled") != 1) return;
    while (Result r{PQgetResult(conn)}) {
    }
}

// Ends a COPY TO STDOUT early: the server is asked to stop, and what it sent meanwhile is dropped.
void endCopyOut(PGconn* conn) {
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
    char* buffer = nullptr;
    while (PQgetCopyData(conn, &buffer, 0) > 0)
        PQfreemem(buffer);
    while (Result r{PQgetResult(conn)}) {
    }
}

// Rolls back a transaction that did not commit; a lost connection rolled it back already.
class Transaction {
public:
    Transaction(PGconn* conn) : m_conn(conn) {}
    ~Transaction() {
        if (m_open && PQstatus(m_conn) != CONNECTION_BAD) PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    void begun() { m_open = true; }
    void committed() { m_open = false; }

private:
    PGconn* m_conn;
    bool m_open = false;
};
} // namespace

QList<NameEntry> PostgresStore::names(int kind) const {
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
        if (PQntuples(r.get()) == 0) return false;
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
        return PQntuples(r.get()) ? QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong() : qint64(0);
    });
}

PostgresStore::Session& PostgresStore::beginWrite(const QString& action) {
    try {
        Session& s = session();
        s.exec(QStringLiteral("BEGIN"), {}, action);
        return s;
    } catch (const ConnectionLostError&) {
        // Nothing was written yet: connect again and begin once more.
        m_session.reset();
        Session& s = session();
        s.exec(QStringLiteral("BEGIN"), {}, action);
        return s;
    }
}

void PostgresStore::commit(Session& s, const QString& action) {
    try {
        s.exec(QStringLiteral("COMMIT"), {}, action);
    } catch (const ConnectionLostError& e) {
        m_session.reset();
        markDown();
        // The server may have committed before the connection broke.
        throw GrafikiError(e.message() + QStringLiteral(" Соединение оборвалось при завершении записи: "
                                                        "проверьте список графиков, когда сервер снова "
                                                        "будет доступен."));
    }
}

template <typename F> auto PostgresStore::writing(const QString& action, F f) {
    Session& s = beginWrite(action);
    Transaction tx(s.conn());
    tx.begun();
    try {
        auto result = f(s);
        commit(s, action);
        tx.committed();
        return result;
    } catch (const ConnectionLostError& e) {
        tx.committed();
        m_session.reset();
        markDown();
        // The server rolls back a transaction whose connection is gone.
        throw GrafikiError(e.message() + QStringLiteral(" Ничего не записано; следующая команда соединится "
                                                        "с сервером заново."));
    }
}

namespace {
// A point table keeps numbers only; a break is a NaN Y, written as NULL.
void refuseNonFinite(std::span<const StoredPoint> points, const QString& action) {
    for (const StoredPoint& p : points)
        if (!std::isfinite(p.Koordin_X) || std::isinf(p.Koordin_Y))
            throw GrafikiError(action + QStringLiteral("у точки графика нет числового значения координаты."));
}
} // namespace

void PostgresStore::copyPoints(Session& s, const QString& table, qint64 id,
                               std::span<const StoredPoint> points, const QString& action,
                               const Progress& progress) {
    if (points.empty()) return;
    s.exec(QStringLiteral("COPY %1 (IDD, Koordin_X, Koordin_Y, Cvet) FROM STDIN (FORMAT binary)").arg(table),
           {}, action, PGRES_COPY_IN);
    // Sent in blocks, so memory stays small for any number of points.
    constexpr int kBlock = 1 << 20;
    QByteArray block;
    block.reserve(kBlock + 64);
    block.append(kCopySignature, kCopySignatureSize);
    put<qint32>(block, 0);
    put<qint32>(block, 0);
    const auto send = [&] {
        if (PQputCopyData(s.conn(), block.constData(), int(block.size())) != 1) s.failed(action, nullptr);
        block.clear();
    };
    // A stop ends the copy with an error, so the server drops the rows sent; the transaction
    // is rolled back after.
    const auto reported = [&](auto f) {
        try {
            f();
        } catch (const GraphCancelled&) {
            endCopyIn(s.conn());
            throw;
        }
    };
    std::optional<ProgressReport> report;
    reported([&] { report.emplace(progress, qint64(points.size())); });
    for (const StoredPoint& p : points) {
        put<qint16>(block, 4);
        put<qint32>(block, 8);
        put<qint64>(block, id);
        putDouble(block, p.Koordin_X);
        if (isBreak(p))
            put<qint32>(block, -1);
        else
            putDouble(block, p.Koordin_Y);
        put<qint32>(block, 4);
        put<qint32>(block, p.Cvet);
        if (block.size() >= kBlock) send();
        reported([&] { report->step(); });
    }
    reported([&] { report->finish(); });
    put<qint16>(block, -1);
    send();
    if (PQputCopyEnd(s.conn(), nullptr) != 1) s.failed(action, nullptr);
    Result done(PQgetResult(s.conn()));
    if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK) s.failed(action, done.get());
    while (Result more{PQgetResult(s.conn())}) {
    }
}

qint64 PostgresStore::saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                                const Progress& progress) {
    const QString table = pointTable(row.НомерГрафика);
    refuseNonFinite(points, kSaveFailed);
    const bool arbitrary = row.НомерГрафика != 3;
    const Busy busy(*this);
    return writing(kSaveFailed, [&](Session& s) {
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
        const QString line = GraphLibrary::firstLine(row.Opisanie);
        s.exec(
            QStringLiteral("INSERT INTO Tab_Biblioteka (ID, Vid, Imya_Klyuch, Data_Klyuch, Stroka, "
                           "Stroka_Klyuch, Tochek, Poisk, Izmenen) VALUES ($1::bigint, $2::integer, $3, $4, "
                           "$5, $6, $7::bigint, $8, $9)"),
            {id, row.НомерГрафика, text(GraphLibrary::foldText(row.Name_Grafika)),
             text(GraphLibrary::dateKey(row.Dat)), text(line), text(GraphLibrary::foldText(line)),
             qint64(points.size()), searchText(row.Name_Grafika, row.Opisanie), changedNow()},
            kSaveFailed);
        copyPoints(s, table, id, points, kSaveFailed, progress);
        return id;
    });
}

std::vector<StoredPoint> PostgresStore::loadPoints(int kind, qint64 masterId,
                                                   const Progress& progress) const {
    const QString table = pointTable(kind);
    auto drop = [this] { m_session.reset(); };
    const Busy busy(*this);
    return retrying(drop, [&] {
        Session& s = session();
        Transaction tx(s.conn());
        s.exec(QStringLiteral("BEGIN"), {}, kLoadFailed);
        tx.begun();
        // The total only for a progress to show; counted in the transaction the points are read in.
        qint64 total = 0;
        if (progress) {
            Result r = s.query(QStringLiteral("SELECT count(*) FROM %1 WHERE IDD = $1::bigint").arg(table),
                               {masterId}, kLoadFailed);
            total = QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
        }
        // COPY takes no parameters; the graph's ID reaches it as a setting of this transaction.
        s.query(QStringLiteral("SELECT set_config('grafiki.idd', $1, true)"), {QString::number(masterId)},
                kLoadFailed);
        s.exec(QStringLiteral("COPY (SELECT Koordin_X, Koordin_Y, Cvet FROM %1 WHERE IDD = "
                              "current_setting('grafiki.idd')::bigint ORDER BY ID) TO STDOUT (FORMAT binary)")
                   .arg(table),
               {}, kLoadFailed, PGRES_COPY_OUT);
        std::vector<StoredPoint> out;
        out.reserve(std::size_t(total));
        std::optional<ProgressReport> report;
        const auto reported = [&](auto f) {
            try {
                f();
            } catch (const GraphCancelled&) {
                endCopyOut(s.conn());
                throw;
            }
        };
        reported([&] { report.emplace(progress, total); });
        bool header = false;
        const auto malformed = [&] {
            throw GrafikiError(kLoadFailed + QStringLiteral("сервер прислал точки в неожиданном виде."));
        };
        char* buffer = nullptr;
        int size;
        while ((size = PQgetCopyData(s.conn(), &buffer, 0)) > 0) {
            const std::unique_ptr<char, decltype(&PQfreemem)> owned(buffer, &PQfreemem);
            const char* at = buffer;
            const char* end = buffer + size;
            const auto need = [&](int n) {
                if (end - at < n) malformed();
            };
            if (!header) {
                need(kCopySignatureSize + 8);
                if (std::memcmp(at, kCopySignature, kCopySignatureSize) != 0) malformed();
                at += kCopySignatureSize + 4;
                const qint32 extension = qFromBigEndian<qint32>(at);
                at += 4;
                if (extension < 0 || end - at < extension) malformed();
                at += extension;
                header = true;
            }
            while (at < end) {
                need(2);
                const qint16 fields = qFromBigEndian<qint16>(at);
                at += 2;
                if (fields == -1) break;
                if (fields != 3) malformed();
                double xy[2];
                for (double& v : xy) {
                    need(4);
                    const qint32 length = qFromBigEndian<qint32>(at);
                    at += 4;
                    if (length == -1) {
                        v = kBreakY;
                        continue;
                    }
                    if (length != 8) malformed();
                    need(8);
                    const quint64 bits = qFromBigEndian<quint64>(at);
                    std::memcpy(&v, &bits, sizeof v);
                    at += 8;
                }
                need(8);
                if (qFromBigEndian<qint32>(at) != 4) malformed();
                const qint32 colour = qFromBigEndian<qint32>(at + 4);
                at += 8;
                out.push_back({xy[0], xy[1], colour});
                reported([&] { report->step(); });
            }
        }
        if (size == -2) s.failed(kLoadFailed, nullptr);
        Result done(PQgetResult(s.conn()));
        if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK) s.failed(kLoadFailed, done.get());
        while (Result more{PQgetResult(s.conn())}) {
        }
        s.exec(QStringLiteral("COMMIT"), {}, kLoadFailed);
        tx.committed();
        report->finish();
        return out;
    });
}

bool PostgresStore::deleteGraph(qint64 id, qint64 expectedVersion) {
    return writing(kDeleteFailed, [&](Session& s) {
        Result r = s.exec(QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = $1::bigint AND "
                                         "($2::bigint = 0 OR Versiya = $2::bigint)"),
                          {id, expectedVersion}, kDeleteFailed);
        const bool deleted = QByteArray(PQcmdTuples(r.get())).toLongLong() > 0;
        if (!deleted && expectedVersion > 0) {
            Result there = s.query(QStringLiteral("SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"),
                                   {id}, kDeleteFailed);
            if (PQntuples(there.get()) > 0) throw GraphConflictError(graphChangedText());
        }
        return deleted;
    });
}

void PostgresStore::editMaster(qint64 id, const QString& column, const QString& value, qint64 expectedVersion,
                               const QString& action, const QString& libraryUpdate,
                               const QVariantList& libraryValues) {
    writing(action, [&](Session& s) {
        Result r = s.exec(QStringLiteral("UPDATE Tab_Glav_Grafiki SET %1 = $1, Versiya = Versiya + 1 "
                                         "WHERE ID = $2::bigint AND ($3::bigint = 0 OR Versiya = $3::bigint) "
                                         "RETURNING Name_Grafika, Opisanie")
                              .arg(column),
                          {value, id, expectedVersion}, action);
        if (QByteArray(PQcmdTuples(r.get())).toLongLong() == 0) {
            Result there =
                s.query(QStringLiteral("SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"), {id}, action);
            if (PQntuples(there.get()) > 0) throw GraphConflictError(graphChangedText());
            throw GrafikiError(action + GraphLibrary::goneText());
        }
        s.exec(libraryUpdate, QVariantList(libraryValues) << id, action);
        s.exec(QStringLiteral("UPDATE Tab_Biblioteka SET Poisk = $1, Izmenen = $2 WHERE ID = $3::bigint"),
               {searchText(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)),
                           QString::fromUtf8(PQgetvalue(r.get(), 0, 1))),
                changedNow(), id},
               action);
        return 0;
    });
}

void PostgresStore::rename(qint64 id, const QString& name, qint64 expectedVersion) {
    GraphLibrary::checkNewName(name);
    editMaster(id, QStringLiteral("Name_Grafika"), name, expectedVersion, GraphLibrary::renameFailedText(),
               QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = $1 WHERE ID = $2::bigint"),
               {text(GraphLibrary::foldText(name))});
}

void PostgresStore::setDescription(qint64 id, const QString& description, qint64 expectedVersion) {
    const QString line = GraphLibrary::firstLine(description);
    editMaster(
        id, QStringLiteral("Opisanie"), text(description), expectedVersion,
        GraphLibrary::describeFailedText(),
        QStringLiteral("UPDATE Tab_Biblioteka SET Stroka = $1, Stroka_Klyuch = $2 WHERE ID = $3::bigint"),
        {text(line), text(GraphLibrary::foldText(line))});
}

qint64 PostgresStore::replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                                   qint64 expectedVersion, const Progress& progress) {
    refuseNonFinite(points, kReplaceFailed);
    return writing(kReplaceFailed, [&](Session& s) {
        // The master row first: its lock keeps another user's edit of this graph waiting until commit.
        Result m = s.query(
            QStringLiteral("UPDATE Tab_Glav_Grafiki SET Name_Grafika = $1, Opisanie = $2, Название_X = $3, "
                           "Название_Y = $4, Formula = $5, Versiya = Versiya + 1 WHERE ID = $6::bigint AND "
                           "($7::bigint = 0 OR Versiya = $7::bigint) RETURNING Versiya, НомерГрафика"),
            {text(row.Name_Grafika), text(row.Opisanie), text(row.Название_X), text(row.Название_Y),
             text(row.Formula), id, expectedVersion},
            kReplaceFailed);
        if (PQntuples(m.get()) == 0) {
            Result there = s.query(QStringLiteral("SELECT 1 FROM Tab_Glav_Grafiki WHERE ID = $1::bigint"),
                                   {id}, kReplaceFailed);
            if (PQntuples(there.get()) > 0) throw GraphConflictError(graphChangedText());
            throw GrafikiError(kReplaceFailed + GraphLibrary::goneText());
        }
        const qint64 version = QByteArray(PQgetvalue(m.get(), 0, 0)).toLongLong();
        const QString table = pointTable(QByteArray(PQgetvalue(m.get(), 0, 1)).toInt());
        s.exec(QStringLiteral("DELETE FROM %1 WHERE IDD = $1::bigint").arg(table), {id}, kReplaceFailed);
        copyPoints(s, table, id, points, kReplaceFailed, progress);
        const QString line = GraphLibrary::firstLine(row.Opisanie);
        s.exec(QStringLiteral("UPDATE Tab_Biblioteka SET Imya_Klyuch = $1, Stroka = $2, Stroka_Klyuch = $3, "
                              "Tochek = $4::bigint, Poisk = $5, Izmenen = $6 WHERE ID = $7::bigint"),
               {text(GraphLibrary::foldText(row.Name_Grafika)), text(line),
                text(GraphLibrary::foldText(line)), qint64(points.size()),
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
    if (query.kind != 0) {
        *params << query.kind;
        terms << QStringLiteral("b.Vid = $%1::integer").arg(params->size());
    }
    // Words hold only letters, digits and marks, never a LIKE wildcard.
    for (const QString& word : GraphLibrary::searchWords(query.search)) {
        *params << QStringLiteral("%% %1%%").arg(word);
        terms << QStringLiteral("b.Poisk LIKE $%1").arg(params->size());
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace

qint64 PostgresStore::libraryCount(const LibraryQuery& query) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        QVariantList params;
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
        params << limit << offset;
        Result r = session().query(
            QStringLiteral("SELECT b.ID, b.Vid, m.Name_Grafika, m.Dat, b.Stroka, b.Tochek, b.Izmenen "
                           "FROM Tab_Biblioteka b JOIN Tab_Glav_Grafiki m ON m.ID = b.ID") +
                where +
                // Code point order, as the file sorts, whatever the server's locale.
                GraphLibrary::orderBy(query, QStringLiteral(" COLLATE \"C\"")) +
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

qint64 PostgresStore::duplicate(qint64 id) {
    return writing(kDuplicateFailed, [&](Session& s) {
        Result m =
            s.query(QStringLiteral(
                        "INSERT INTO Tab_Glav_Grafiki (Name_Grafika, Dat, Opisanie, Название_X, Название_Y, "
                        "Formula, НомерГрафика, Uid) SELECT Name_Grafika || $1, Dat, Opisanie, Название_X, "
                        "Название_Y, Formula, НомерГрафика, $2 FROM Tab_Glav_Grafiki WHERE ID = $3::bigint "
                        "RETURNING ID, Name_Grafika, Opisanie, НомерГрафика"),
                    {QStringLiteral(" (копия)"), newGraphUid(), id}, kDuplicateFailed);
        if (PQntuples(m.get()) == 0) throw GrafikiError(kDuplicateFailed + GraphLibrary::goneText());
        const qint64 copy = QByteArray(PQgetvalue(m.get(), 0, 0)).toLongLong();
        const QString name = QString::fromUtf8(PQgetvalue(m.get(), 0, 1));
        const QString description = QString::fromUtf8(PQgetvalue(m.get(), 0, 2));
        const QString table = pointTable(QByteArray(PQgetvalue(m.get(), 0, 3)).toInt());
        s.exec(
            QStringLiteral("INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) SELECT $1::bigint, Koordin_X, "
                           "Koordin_Y, Cvet FROM %1 WHERE IDD = $2::bigint ORDER BY ID")
                .arg(table),
            {copy, id}, kDuplicateFailed);
        s.exec(
            QStringLiteral("INSERT INTO Tab_Biblioteka (ID, Vid, Imya_Klyuch, Data_Klyuch, Stroka, "
                           "Stroka_Klyuch, Tochek, Poisk, Izmenen) SELECT $1::bigint, Vid, $2, Data_Klyuch, "
                           "Stroka, Stroka_Klyuch, Tochek, $3, $4 FROM Tab_Biblioteka WHERE ID = $5::bigint"),
            {copy, text(GraphLibrary::foldText(name)), searchText(name, description), changedNow(), id},
            kDuplicateFailed);
        s.exec(
            QStringLiteral("INSERT INTO Tab_Miniatyury (ID, Png) SELECT $1::bigint, Png FROM Tab_Miniatyury "
                           "WHERE ID = $2::bigint"),
            {copy, id}, kDuplicateFailed);
        return copy;
    });
}

int PostgresStore::removeGraphs(const QList<qint64>& ids) {
    if (ids.isEmpty()) return 0;
    return writing(kRemoveFailed, [&](Session& s) {
        Result r = s.exec(QStringLiteral("DELETE FROM Tab_Glav_Grafiki WHERE ID = ANY ($1::bigint[])"),
                          {idArray(ids)}, kRemoveFailed);
        return QByteArray(PQcmdTuples(r.get())).toInt();
    });
}

QByteArray PostgresStore::thumbnail(qint64 id) const {
    auto drop = [this] { m_session.reset(); };
    return retrying(drop, [&] {
        Result r = session().query(QStringLiteral("SELECT encode(Png, 'base64') FROM Tab_Miniatyury WHERE "
                                                  "ID = $1::bigint"),
                                   {id}, kLibraryFailed);
        if (PQntuples(r.get()) == 0) return QByteArray();
        return QByteArray::fromBase64(QByteArray(PQgetvalue(r.get(), 0, 0)));
    });
}

void PostgresStore::storeThumbnail(qint64 id, const QByteArray& png) {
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
    return [connection = m_connection,
            password = m_password](const QString& connectionName) -> std::unique_ptr<GraphStore> {
        auto store = std::make_unique<PostgresStore>(connectionName);
        store->open(connection, password);
        return store;
    };
}
