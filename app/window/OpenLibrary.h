// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The library the window's lists, saves, loads and deletes use: the program's own file, or the
// shared library on a PostgreSQL server while one is open.

#include "db/sqlite/GraphDatabase.h"
#include "db/postgres/PostgresStore.h"

#include <memory>

struct OpenLibrary {
    GraphDatabase file;
    std::unique_ptr<PostgresStore> server;

    bool onServer() const { return server && server->isOpen(); }
    GraphStore& store() {
        if (onServer()) return *server;
        return file;
    }
};
