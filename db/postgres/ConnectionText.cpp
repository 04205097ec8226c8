// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/postgres/ConnectionText.h"

#include "db/postgres/PostgresStore.h"

#include <QStringList>

#include <libpq-fe.h>

// Connection texts: what the user typed or the dialog made, as libpq reads them.
namespace {
using postgres::isServiceName;
using postgres::libpqText;

// One key='value' pair of libpq's connection text, the value quoted so that blanks, quotes and
// backslashes in it stay part of it.
QString conninfoPair(const QString& key, const QString& value) {
    QString quoted = value;
    // Backslashes are doubled first. The other way round, the backslash just put before a quote
    // would be doubled too and the quote would end the value: a'b must become a\'b, not a\\'b.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // The two-argument arg fills both places in one pass, so a %1 inside the value stays as typed.
    return QStringLiteral("%1='%2'").arg(key, quoted);
}
} // namespace

namespace postgres {
bool isServiceName(const QString& connection) {
    // An empty text has neither mark, so it counts as a service name too.
    return !connection.contains(QLatin1Char('=')) && !connection.contains(QLatin1String("://"));
}

QString libpqText(const QString& connection) {
    return isServiceName(connection) ? QStringLiteral("service=%1").arg(connection) : connection;
}
} // namespace postgres

QString PostgresStore::serverName(const QString& connection) {
    QString text = connection.trimmed();
    // A bare word has no key=value pair for the parser to read, so it is answered before parsing.
    if (isServiceName(text)) return QStringLiteral("служба %1").arg(text);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return QStringLiteral("?");
    }
    QString host, db, service;
    // The array ends at the entry with a null keyword, and an option the text does not set has a
    // null val. Values are copied into QStrings because PQconninfoFree releases them.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        if (qstrcmp(o->keyword, "host") == 0) host = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "dbname") == 0) db = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "service") == 0) service = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    // A host wins over a service: service=main gives "служба main", while dbname=graphs alone
    // gives "localhost/graphs".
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
    // A port of 0 or less is left out like an empty field, which leaves the choice to libpq. Host
    // db1, port 5432 and database graphs give host='db1' port='5432' dbname='graphs'.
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
    // With unreadable text the caller still gets the stored password, but an empty conninfo.
    if (!options) {
        PQfreemem(error);
        return out;
    }
    QStringList parts;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QString value = QString::fromUtf8(o->val);
        // The password given apart wins over one in the text; either way the text's own is kept
        // out of conninfo.
        if (qstrcmp(o->keyword, "password") == 0) {
            if (out.password.isEmpty()) out.password = value;
            continue;
        }
        // Rebuilding from the parsed options turns a URI into key='value' pairs as well.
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
    // An empty password= does not count as held, hence the test of the value's first character.
    bool held = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        held = held || (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val);
    PQconninfoFree(options);
    return held;
}
