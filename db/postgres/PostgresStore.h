// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/GraphStore.h"
#include "db/postgres/ConnectionText.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QSqlDatabase;
struct pg_conn;

// A connection refused for want of the right password: the caller may ask for it.
class ServerPasswordError : public GrafikiError {
public:
    using GrafikiError::GrafikiError;
};

// A graph library on a PostgreSQL server, shared by everyone who connects to it, over Qt SQL's
// QPSQL connection. Statements go through libpq on the driver's handle, every value as a
// parameter; point rows travel as binary COPY. The schema is made and upgraded by numbered
// migrations in one transaction; a server of a newer version is refused.
//
// A connection that drops (server restart, network loss) is reported; reads and the start of
// a write reconnect once by themselves, so the next command works when the server is back. A
// drop noticed between commands, and every reconnect, reach the connection listener.
class PostgresStore : public GraphStore {
public:
    static constexpr int kSchemaVersion = 4;

    explicit PostgresStore(QString connectionName = QStringLiteral("GrafikiServer"));
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // Connects to the server named by connection: a postgresql:// URI, libpq's key=value text or
    // a service name of pg_service.conf. An empty password leaves it to libpq (its password file,
    // PGPASSWORD); the password is kept in memory only, for reconnecting.
    void open(const QString& connection, const QString& password = QString());
    void close() override;
    bool isOpen() const override;
    QString where() const override;
    int schemaVersion() const override { return m_version; }

    QList<NameEntry> names(int kind) const override;
    bool master(qint64 id, MasterRow* row) const override;
    qint64 saveGraph(const MasterRow& row, std::span<const StoredPoint> points,
                     const Progress& progress = {}) override;
    std::vector<StoredPoint> loadPoints(int kind, qint64 masterId,
                                        const Progress& progress = {}) const override;
    bool deleteGraph(qint64 id, qint64 expectedVersion = 0) override;
    void rename(qint64 id, const QString& name, qint64 expectedVersion = 0) override;
    void setDescription(qint64 id, const QString& description, qint64 expectedVersion = 0) override;
    qint64 replaceGraph(qint64 id, const MasterRow& row, std::span<const StoredPoint> points,
                        qint64 expectedVersion = 0, const Progress& progress = {}) override;
    qint64 findByUid(const QString& uid) const override;
    void setChangeListener(std::function<void()> listener) override;
    // Called (after the command that noticed it, on this store's thread) with false when the
    // connection to the server is lost and with true once it is made again, listening again.
    void setConnectionListener(std::function<void(bool connected)> listener);
    // True from the loss of the connection until it is made again.
    bool connectionLost() const { return isOpen() && m_down; }
    // Connects again when the connection is lost; throws when the server is still not there.
    void reconnect();
    qint64 libraryCount(const LibraryQuery& query) const override;
    QList<LibraryEntry> libraryPage(const LibraryQuery& query, qint64 offset, int limit) const override;
    qint64 duplicate(qint64 id) override;
    int removeGraphs(const QList<qint64>& ids) override;
    QByteArray thumbnail(qint64 id) const override;
    void storeThumbnail(qint64 id, const QByteArray& png) override;
    Opener opener() const override;

    // The open library's connection, for a client program.
    ClientConnection clientConnection() const;

    // "host/база" of a connection text, without its password, for messages.
    static QString serverName(const QString& connection);
    // libpq's key=value text of the dialog's fields, each value quoted; empty ones left out.
    static QString connectionText(const QString& host, int port, const QString& database, const QString& user,
                                  const QString& sslmode);
    // True when the text carries a password of its own (it is then never kept anywhere).
    static bool holdsPassword(const QString& connection);

    class Session;

private:
    // The live session, connecting again first when the last one is lost.
    Session& session() const;
    void connect() const;
    void migrate(Session& s) const;
    void fillSearchText(Session& s) const;
    // One write transaction around f(session): committed when f returns, rolled back otherwise.
    template <typename F> auto writing(const QString& action, F f);
    Session& beginWrite(const QString& action);
    void commit(Session& s, const QString& action);
    // Writes a graph's point rows by binary COPY inside the session's transaction.
    static void copyPoints(Session& s, const QString& table, qint64 id, std::span<const StoredPoint> points,
                           const QString& action, const Progress& progress = {});
    // One master column and its library row, with the version check.
    void editMaster(qint64 id, const QString& column, const QString& value, qint64 expectedVersion,
                    const QString& action, const QString& libraryUpdate, const QVariantList& libraryValues);

    // The socket had news between commands: notifications, or the end of the connection.
    void readNews() const;
    void markDown() const;
    void markUp() const;
    // Runs f after the current command; while a long command lets events through, later still.
    void post(std::function<void()> f) const;
    // A command that lets events through (its progress function) keeps the listeners waiting.
    class Busy;

    QString m_connectionName;
    QString m_connection;
    QString m_password;
    mutable QString m_where;
    mutable int m_version = 0;
    mutable std::unique_ptr<Session> m_session;
    std::unique_ptr<QObject> m_postContext;
    std::function<void()> m_listener;
    std::function<void(bool)> m_connectionListener;
    mutable bool m_down = false;
    mutable int m_busy = 0;
    mutable std::vector<std::function<void()>> m_waiting;
};
