// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How a client program (pg_dump) reaches the server: libpq's connection text without any
// password, and the password apart, for the child's environment only (never its command line).
struct ClientConnection {
    QString conninfo;
    QString password;
};

namespace postgres {
// A bare word names a service of pg_service.conf; anything else is libpq's own connection text.
bool isServiceName(const QString& connection);

// The connection as libpq reads it: a service name becomes service=name.
QString libpqText(const QString& connection);
} // namespace postgres
