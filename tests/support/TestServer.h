// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The throw-away PostgreSQL server of the test run (scripts/pg-server.sh, started by a CTest
// fixture), for the core tests and the window tests alike; header-only, so both can use it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace testserver {

// What pg-server.sh start wrote into the server's folder: uri, uri-tcp, uri-tls, admin-uri, port.
inline QString file(const QString& name) {
    QFile f(QDir(qEnvironmentVariable("GRAFIKI_TEST_PG")).filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Runs SQL through psql as another client would; its output, rows as lines, fields split by '|'.
inline QString psql(const QString& uri, const QString& sql, bool* ok = nullptr) {
    QProcess p;
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), uri,
             QStringLiteral("-c"), sql});
    p.waitForFinished(60000);
    const bool good = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = good;
    if (!good) qWarning("psql: %s", p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The same connection text on another database.
inline QString onDatabase(const QString& uri, const QString& database) {
    QString out = uri;
    out.replace(QRegularExpression(QStringLiteral("/[A-Za-z0-9_]*(\\?|$)")),
                QStringLiteral("/%1\\1").arg(database));
    return out;
}

inline QString withOption(const QString& uri, const QString& option) {
    return uri + (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + option;
}

// A new empty database for the program's role; its connection text, empty when the server is
// not there (the test is not started through CTest).
inline QString freshLibrary() {
    static int made = 0;
    const QString name = QStringLiteral("grafiki_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    bool ok = false;
    psql(file(QStringLiteral("admin-uri")), QStringLiteral("CREATE DATABASE %1 OWNER grafiki").arg(name),
         &ok);
    return ok ? onDatabase(file(QStringLiteral("uri")), name) : QString();
}

// Runs the server script's kill or restart on the test run's server.
inline bool command(const QString& what) {
    QProcess p;
    p.start(QStringLiteral("bash"),
            {qEnvironmentVariable("GRAFIKI_PG_SCRIPT"), what, qEnvironmentVariable("GRAFIKI_TEST_PG")});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

} // namespace testserver
