// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Rolls back an open transaction unless it is committed.
class SqlTransaction {
public:
    explicit SqlTransaction(const QSqlDatabase& db) : m_db(db) {}
    ~SqlTransaction() {
        if (m_open) QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // An immediate transaction takes the write lock at once, so a busy file fails ahead of any row.
    bool begin(QSqlError* error) {
        QSqlQuery q(m_db);
        m_open = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_open) *error = q.lastError();
        return m_open;
    }
    bool commit(QSqlError* error) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            *error = q.lastError();
            return false;
        }
        m_open = false;
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
