// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/postgres/ServerSession.h"

#include "db/LibraryRules.h"
#include "db/postgres/ConnectionText.h"

#include <QMetaObject>
#include <QSqlDriver>
#include <QSqlError>

// The connection to the server: made, watched, lost and made again.
namespace {
using postgres::ConnectionLostError;
using postgres::fromPg;
using postgres::libpqText;

const QString kConnectFailed = postgres::connectFailedText();
// Must match the channel name that the grafiki_izmeneno() trigger passes to pg_notify, or other
// clients' changes go unheard. LISTEN takes it unquoted, which folds it to lower case, so it has
// to stay lower case here.
const QString kChannel = QStringLiteral("grafiki");

// A server's refusal of a connection as a Russian reason; libpq's own text never holds the password.
QString connectReason(const QString& message) {
    // The first match wins, so the order of the tests matters: the pg_hba.conf refusal that
    // mentions "no encryption" has to be tried before the general pg_hba.conf one, which would
    // swallow it and lose the advice about TLS.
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
    // An empty message matches none of the tests, so it gives the general reason alone, without
    // empty brackets.
    return message.isEmpty() ? reason : reason + QStringLiteral(" (") + message + QStringLiteral(")");
}
} // namespace

namespace postgres {
// The %1 is left for the caller to fill with the server's name. As a function it can be called
// from the static initialisers of several source files, whatever order those run in.
QString connectFailedText() {
    return QStringLiteral("Не удалось соединиться с сервером %1: ");
}

QString fromPg(const char* s) {
    return QString::fromUtf8(s ? s : "").trimmed();
}

// A failed statement's SQLSTATE as a Russian reason.
QString statementReason(const PGresult* r, PGconn* conn) {
    // Session::failed() calls this only with a result that carries a SQLSTATE. For a null result
    // the state is empty and the text comes from the connection, so the general reason at the end
    // is given.
    const QString state = fromPg(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    const QString message = fromPg(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn));
    if (state == QLatin1String("42501"))
        return QStringLiteral("у пользователя нет прав на таблицы библиотеки; их выдаёт администратор "
                              "сервера (%1).")
            .arg(message);
    // A serialization failure or a deadlock: the server has aborted the whole transaction, so the
    // command must be repeated from its start, not from the failed statement.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return QStringLiteral("сервер прервал запись из-за одновременной записи другого пользователя, "
                              "повторите команду.");
    // The first two characters of a SQLSTATE are its class, so a prefix covers the whole family:
    // 53100 (disk full) and 53200 (out of memory) both end here.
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
    // Only a placeholder: for a null parameter Session::exec() hands libpq a null pointer, which
    // is SQL NULL, and never looks at this text.
    if (v.isNull()) return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Seventeen significant digits bring any finite double back bit for bit; 0.1 goes out as
        // 0.10000000000000001 and is read back as the same number. Fewer digits could shift saved
        // coordinates.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QByteArray:
        // bytea's text form; the statement casts the parameter to bytea.
        return "\\x" + v.toByteArray().toHex();
    // Integers go out as decimal text. No parameter types are sent with a statement, so the server
    // takes the type from the context or from a cast such as $1::bigint.
    default:
        return v.toString().toUtf8();
    }
}
} // namespace postgres

// The connection text is stored before connect() because connect() and isOpen() read it from the
// member. A failure here forgets it again, so the store ends closed; a failed reconnection from
// session() keeps it, and the next command tries once more.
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

// Dropping the session first stops its socket notifier and frees the Qt connection name. Callbacks
// held in m_waiting are discarded unrun. m_busy is left alone, since the Busy guards that raised
// it will lower it themselves.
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

// True from open() to close(), even while the connection is lost: it says that a server is chosen,
// not that it answers.
bool PostgresStore::isOpen() const {
    return !m_connection.isEmpty();
}

QString PostgresStore::where() const {
    return m_where.isEmpty() ? QStringLiteral("Сервер: %1").arg(serverName(m_connection)) : m_where;
}

// Builds the session in a local variable and stores it in m_session only when the schema is
// current and LISTEN has succeeded. If a step fails on the way, the local session closes its
// connection and m_session stays null, so the next session() call starts afresh.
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
        // libpq lists every option it knows; a null value means that the text did not give it.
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
            // A password given to open() wins over one written in the connection text.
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
    // The values are already copied into QStrings, and freeing comes before the check below so
    // that its throw does not leak the array.
    PQconninfoFree(options);
    if (!badOption.isEmpty())
        throw GrafikiError(failed + QStringLiteral("значение параметра %1 не должно содержать пробелов, "
                                                   "кавычек и точек с запятой.")
                                        .arg(badOption));
    if (!timeoutGiven) rest << QStringLiteral("connect_timeout=10");
    rest << QStringLiteral("application_name=Grafiki");

    // The old session must go before the new connection is added: both use m_connectionName, and
    // the session's destructor removes whatever connection holds that name.
    m_session.reset();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!d.isValid()) {
        // Qt wants no QSqlDatabase copy alive when a connection is removed, so the local one is
        // emptied first, here and in the failure paths below.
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
        // A missing or wrong password has an exception type of its own, so a caller can tell it
        // from other failures without reading the text.
        if (message.contains(QLatin1String("no password supplied")) ||
            message.contains(QLatin1String("password authentication failed")))
            throw ServerPasswordError(failed + connectReason(message));
        throw GrafikiError(failed + connectReason(message));
    }
    // The driver's handle is a QVariant holding a PGconn*. The type name is checked before the
    // cast, because constData() is untyped and another type would be read as a pointer.
    const QVariant handle = d.driver()->handle();
    // Qt names the type by its struct or by its typedef, depending on how Qt is built.
    PGconn* conn = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                        qstrcmp(handle.typeName(), "pg_conn*") == 0)
                       ? *static_cast<PGconn* const*>(handle.constData())
                       : nullptr;
    if (!conn) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw GrafikiError(failed + libraryRules::unsupportedDriverText());
    }
    auto session = std::make_unique<Session>(m_connectionName, d, conn);
    // Leaves the session's copy as the last one, as its destructor needs when it removes the
    // connection.
    d = QSqlDatabase();
    m_where = QStringLiteral("Сервер: %1/%2").arg(fromPg(PQhost(conn)), fromPg(PQdb(conn)));
    // Works on the local session passed to it; calling session() from there would find m_session
    // null and connect again without end.
    migrate(*session);

    // After the command that read it, never inside it.
    session->onOtherChange = [this] {
        post([this] {
            if (m_listener) m_listener();
        });
    };
    // LISTEN belongs to one server session, so each reconnection has to repeat it. A channel name
    // cannot be a statement parameter and is put into the text.
    session->exec(QStringLiteral("LISTEN %1").arg(kChannel), {}, failed);
    // The socket is watched here rather than by Qt's driver, so that its end is noticed too.
    session->watch([this] { readNews(); });
    // Inside a running command, as when session() reconnects, watching stays off until the last
    // Busy guard turns it on.
    session->setWatching(m_busy == 0);
    m_session = std::move(session);
    markUp();
}

void PostgresStore::readNews() const {
    if (!m_session) return;
    // A running command reads the socket itself; the last Busy guard to end switches watching back
    // on.
    if (m_busy > 0) return m_session->setWatching(false);
    PGconn* conn = m_session->conn();
    if (PQconsumeInput(conn) == 0 || PQstatus(conn) == CONNECTION_BAD) {
        // Closed: nothing more to watch, and the next command connects again.
        m_session->setWatching(false);
        // The session is kept, not reset: this runs inside a signal of the notifier which that
        // session owns. session() replaces it once it finds it lost.
        markDown();
        return;
    }
    m_session->drainNotifications();
}

// m_down lets the listener hear of one loss once, however many commands then fail to reconnect.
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

// Runs f from the event loop and never within a command. If a command is running when f's turn
// comes, as in a nested event loop, f moves to m_waiting, and the last Busy guard posts it again
// instead of calling it.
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

PostgresStore::Session& PostgresStore::session() const {
    if (!isOpen()) throw GrafikiError(QStringLiteral("Библиотека на сервере не подключена."));
    if (!m_session || m_session->lost()) {
        // Ahead of connect(), so a failed attempt leaves the store marked down. When it succeeds,
        // markUp() follows and the listener hears false, then true.
        markDown();
        connect();
    }
    return *m_session;
}

// A connection that broke while idle may show it only when BEGIN is sent, so one retry is made
// here. A second loss goes to the caller.
PostgresStore::Session& PostgresStore::beginWrite(const QString& action) {
    try {
        Session& s = session();
        s.exec(QStringLiteral("BEGIN"), {}, action);
        return s;
    } catch (const ConnectionLostError&) {
        // Nothing is written yet: connect again and begin once more.
        m_session.reset();
        Session& s = session();
        s.exec(QStringLiteral("BEGIN"), {}, action);
        return s;
    }
}

// A loss here leaves the outcome unknown, so the write is not repeated: it could be stored twice.
// It is rethrown as a plain GrafikiError, which writing() does not catch, so its text saying that
// nothing was written is not added.
void PostgresStore::commit(Session& s, const QString& action) {
    try {
        s.exec(QStringLiteral("COMMIT"), {}, action);
    } catch (const ConnectionLostError& e) {
        m_session.reset();
        markDown();
        // The server may have committed ahead of the connection's break.
        throw GrafikiError(e.message() + QStringLiteral(" Соединение оборвалось при завершении записи: "
                                                        "проверьте список графиков, когда сервер снова "
                                                        "будет доступен."));
    }
}
