// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The server store's own parts, shared by its files and by nobody else.

#include "base/GrafikiError.h"
#include "db/postgres/PostgresStore.h"

#include <QAbstractEventDispatcher>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace postgres {
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The connection itself failed: the session is dropped and the next command connects again.
class ConnectionLostError : public GrafikiError {
public:
    using GrafikiError::GrafikiError;
};

// The opening of a failed connection's text, with the server's name.
QString connectFailedText();

// libpq's text, trimmed; empty for none.
QString fromPg(const char* s);
// A failed statement's SQLSTATE as a Russian reason.
QString statementReason(const PGresult* r, PGconn* conn);
// A parameter as libpq's text form.
QByteArray paramText(const QVariant& v);

// What the search column holds: every word with a space on either side, so that a word
// prefix is found by LIKE '% prefix%'.
QString searchText(const QString& name, const QString& description);
// An array parameter's text form of IDs.
QString idArray(const QList<qint64>& ids);

// Runs a read; a connection found lost is made again and the read done once more.
template <typename Drop, typename F> auto retrying(Drop& dropSession, F f) {
    try {
        return f();
    } catch (const ConnectionLostError&) {
        dropSession();
        return f();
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
} // namespace postgres

// One open connection: Qt's QPSQL connection and libpq's handle under it.
class PostgresStore::Session {
public:
    Session(const QString& name, const QSqlDatabase& db, PGconn* conn)
        : m_name(name), m_db(db), m_conn(conn) {}
    ~Session() {
        // Ahead of the socket's closing under it.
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
    postgres::Result exec(const QString& sql, const QVariantList& params, const QString& action,
                          ExecStatusType expected = PGRES_COMMAND_OK) {
        const QByteArray query = sql.toUtf8();
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        texts.reserve(params.size());
        for (const QVariant& p : params) {
            texts.push_back(postgres::paramText(p));
            values.push_back(p.isNull() ? nullptr : texts.back().constData());
        }
        postgres::Result r(PQexecParams(m_conn, query.constData(), int(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == expected || (expected == PGRES_COMMAND_OK && status == PGRES_TUPLES_OK)) {
            drainNotifications();
            return r;
        }
        failed(action, r.get());
    }
    postgres::Result query(const QString& sql, const QVariantList& params, const QString& action) {
        return exec(sql, params, action, PGRES_TUPLES_OK);
    }
    [[noreturn]] void failed(const QString& action, const PGresult* r) {
        // Every error of the server carries its SQLSTATE; one without came from libpq itself,
        // which means the connection, even where libpq has not marked it bad yet.
        const bool fromServer = r && PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (lost() || !fromServer)
            throw postgres::ConnectionLostError(action +
                                                QStringLiteral("соединение с сервером потеряно (%1).")
                                                    .arg(postgres::fromPg(PQerrorMessage(m_conn))));
        throw GrafikiError(action + postgres::statementReason(r, m_conn));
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

template <typename F> auto PostgresStore::writing(const QString& action, F f) {
    Session& s = beginWrite(action);
    postgres::Transaction tx(s.conn());
    tx.begun();
    try {
        auto result = f(s);
        commit(s, action);
        tx.committed();
        return result;
    } catch (const postgres::ConnectionLostError& e) {
        tx.committed();
        m_session.reset();
        markDown();
        // The server rolls back a transaction whose connection is gone.
        throw GrafikiError(e.message() + QStringLiteral(" Ничего не записано; следующая команда соединится "
                                                        "с сервером заново."));
    }
}
