// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared library on a PostgreSQL server: connecting to it, its lost connection tried again,
// copying a whole library between the file and a server, and the server's backup copy.

#include "app/window/Room.h"

#include <QString>

#include <chrono>

class QTimer;

class ServerLink : public Room {
    Q_OBJECT
public:
    // Adds its commands to the database menu and the library's note to the status bar.
    explicit ServerLink(House& house);

    static constexpr std::chrono::milliseconds kReconnectInterval{3000};
    void setReconnectInterval(std::chrono::milliseconds interval);

    // Asks for a server and connects to it.
    void chooseAndConnect();
    // Connects as the dialog's OK does; a failure leaves the open library open.
    void connectTo(const QString& connection, const QString& password);
    // The same from the command line; a failure is shown and the program goes on without it.
    // A server asking for a password the command line did not give gets the dialog, filled in.
    void connectAtStart(const QString& connection);
    // Copies every graph from the file to a server, or from the open server into a file; a graph
    // the target has already is not copied again.
    void transfer();
    // pg_dump of the open server's library into folder, with progress.
    void backup(const QString& folder);
    // The status bar's note of the open library: "Файл: …" or "Сервер: host/база".
    void showWhere();

signals:
    // A server's library is open: the panel and the chart are shown.
    void libraryOpened();

private:
    // Lost, the status bar says so and it is tried again by itself; made again, the lists are
    // read again, for what others saved meanwhile.
    void connectionChanged(bool connected);
    void retry();

    QTimer* m_reconnectTimer = nullptr;
};
