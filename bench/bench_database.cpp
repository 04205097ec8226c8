// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a graph of 100 000 points and loading one back from a database of 1 000 000 point rows,
// through GraphDatabase and through the bare SQLite C API.
#include "db/sqlite/GraphDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {
// Times saving and loading graphs twice over, once through GraphDatabase and once through plain
// SQLite calls, so the difference shows the cost of the wrapper. The four benchmarks share the
// databases that files() builds on its first call, which comes before the timed loops. Saves go to
// a small database, and the new graph is deleted again with the clock stopped, so rows do not pile
// up between iterations. Loads read one graph from the middle of a large database, which saveBare
// itself fills.
constexpr int kGraphPoints = 100'000;
constexpr int kStoredGraphs = 10; // 10 graphs of 100 000 points: a million point rows

std::vector<StoredPoint> graphPoints(int seed) {
    std::vector<StoredPoint> out(kGraphPoints);
    for (int i = 0; i < kGraphPoints; ++i)
        out[std::size_t(i)] = {i * 0.001 + seed, (i % 977) * 0.5 - seed, qint32(0xFF000000u | quint32(i))};
    return out;
}

MasterRow header(int kind) {
    MasterRow r;
    r.Name_Grafika = QStringLiteral("Замер");
    r.Dat = QStringLiteral("01.01.2024 12:00:00");
    r.Opisanie = QStringLiteral("график для замера");
    r.Название_X = QStringLiteral("X");
    r.Название_Y = QStringLiteral("Y");
    r.НомерГрафика = kind;
    return r;
}

// Accepts SQLITE_DONE and SQLITE_ROW as well, because sqlite3_step reports success with those. The
// message belongs to the latest call on the connection, so check must run before another call on
// it.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void execBare(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// The same connection settings the program uses: foreign keys on, a busy timeout.
sqlite3* openBare(const QString& path) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, so GraphDatabase has to create the
    // database first.
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    sqlite3_busy_timeout(db, 2000);
    // SQLite keeps this setting per connection, so every new connection has to set it again.
    execBare(db, "PRAGMA foreign_keys = ON");
    return db;
}

// The same work as GraphDatabase::saveGraph for kinds 1 and 2.
qint64 saveBare(sqlite3* db, const MasterRow& row, const std::vector<StoredPoint>& points) {
    // One transaction covers the header and all the points, so there is a single commit instead of
    // one per row. IMMEDIATE takes the write lock now, not at the first insert.
    execBare(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* m = nullptr;
    check(sqlite3_prepare_v2(
              db,
              "INSERT INTO Tab_Glav_Grafiki (Opisanie, Dat, Name_Grafika, Название_X, Название_Y, "
              "НомерГрафика) VALUES (?, ?, ?, ?, ?, ?)",
              -1, &m, nullptr),
          db);
    // The order must match the column list above, since text i is bound to placeholder i + 1.
    const QString texts[] = {row.Opisanie, row.Dat, row.Name_Grafika, row.Название_X, row.Название_Y};
    for (int i = 0; i < 5; ++i) {
        const QByteArray utf8 = texts[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The buffer dies at the end of this pass,
        // before the statement is stepped.
        sqlite3_bind_text(m, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(m, 6, row.НомерГрафика);
    check(sqlite3_step(m), db);
    sqlite3_finalize(m);
    // Read before the points go in, because later inserts on this connection can change the last
    // row id.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);

    sqlite3_stmt* p = nullptr;
    check(sqlite3_prepare_v2(
              db, "INSERT INTO Tab_DB_Grafiki_1 (IDD, Koordin_X, Koordin_Y, Cvet) VALUES (?, ?, ?, ?)", -1,
              &p, nullptr),
          db);
    // Bound once: sqlite3_reset keeps bindings, so the loop only sets the three values that
    // change.
    sqlite3_bind_int64(p, 1, id);
    for (const StoredPoint& point : points) {
        sqlite3_bind_double(p, 2, point.Koordin_X);
        sqlite3_bind_double(p, 3, point.Koordin_Y);
        sqlite3_bind_int(p, 4, point.Cvet);
        check(sqlite3_step(p), db);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execBare(db, "COMMIT");
    return id;
}

// An id with no points gives an empty vector. The number of rows is not known beforehand, so the
// vector grows as they arrive.
std::vector<StoredPoint> loadBare(sqlite3* db, qint64 id) {
    sqlite3_stmt* q = nullptr;
    check(sqlite3_prepare_v2(
              db, "SELECT Koordin_X, Koordin_Y, Cvet FROM Tab_DB_Grafiki_1 WHERE IDD = ? ORDER BY ID", -1, &q,
              nullptr),
          db);
    sqlite3_bind_int64(q, 1, id);
    std::vector<StoredPoint> out;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        out.push_back(
            {sqlite3_column_double(q, 0), sqlite3_column_double(q, 1), qint32(sqlite3_column_int(q, 2))});
    // The loop ends on an error as well as on the last row. This check tells them apart, so a read
    // that breaks off throws instead of returning a short graph.
    check(rc, db);
    sqlite3_finalize(q);
    return out;
}

// One temporary folder with a fresh database for saving and a big one for loading.
struct Files {
    // Must stay the first member: the two paths below are initialised from it.
    QTemporaryDir dir;
    QString saveDb = dir.filePath(QStringLiteral("save.mdb"));
    QString loadDb = dir.filePath(QStringLiteral("load.mdb"));
    qint64 loadId = 0;

    Files() {
        {
            GraphDatabase db(QStringLiteral("make save"));
            db.open(saveDb, true);
        }
        GraphDatabase db(QStringLiteral("make load"));
        db.open(loadDb, true);
        // GraphDatabase only creates the file here; the rows are written through a bare
        // connection.
        db.close();
        sqlite3* bare = openBare(loadDb);
        for (int g = 0; g < kStoredGraphs; ++g) {
            const qint64 id = saveBare(bare, header(1), graphPoints(g));
            // Picks g = 5, with five graphs stored before it and four after.
            if (g == kStoredGraphs / 2) loadId = id;
        }
        sqlite3_close(bare);
    }
};

Files& files() {
    static Files f;
    return f;
}

// Names only the header row; what happens to its points is up to the foreign keys of the schema.
// An id that is not there deletes nothing and raises no error.
void forget(sqlite3* db, qint64 id) {
    sqlite3_stmt* d = nullptr;
    check(sqlite3_prepare_v2(db, "DELETE FROM Tab_Glav_Grafiki WHERE ID = ?", -1, &d, nullptr), db);
    sqlite3_bind_int64(d, 1, id);
    check(sqlite3_step(d), db);
    sqlite3_finalize(d);
}

void BM_SaveGraphDatabase(benchmark::State& state) {
    GraphDatabase db;
    db.open(files().saveDb);
    // A second connection to the same file, used only for the untimed deletes.
    sqlite3* cleaner = openBare(files().saveDb);
    const std::vector<StoredPoint> points = graphPoints(1);
    for (auto _ : state) {
        const qint64 id = db.saveGraph(header(1), points);
        state.PauseTiming();
        forget(cleaner, id);
        state.ResumeTiming();
    }
    sqlite3_close(cleaner);
    // Makes the report show points per second rather than graphs per second.
    state.SetItemsProcessed(state.iterations() * kGraphPoints);
}

void BM_SaveBareSqlite(benchmark::State& state) {
    sqlite3* db = openBare(files().saveDb);
    const std::vector<StoredPoint> points = graphPoints(1);
    for (auto _ : state) {
        const qint64 id = saveBare(db, header(1), points);
        state.PauseTiming();
        forget(db, id);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kGraphPoints);
}

void BM_LoadGraphDatabase(benchmark::State& state) {
    GraphDatabase db;
    db.open(files().loadDb);
    for (auto _ : state) {
        auto points = db.loadPoints(1, files().loadId);
        // Guards the timing: a load that returned too few or too many rows would not be
        // comparable.
        if (points.size() != std::size_t(kGraphPoints)) state.SkipWithError("wrong number of points");
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kGraphPoints);
}

void BM_LoadBareSqlite(benchmark::State& state) {
    sqlite3* db = openBare(files().loadDb);
    for (auto _ : state) {
        auto points = loadBare(db, files().loadId);
        if (points.size() != std::size_t(kGraphPoints)) state.SkipWithError("wrong number of points");
        benchmark::DoNotOptimize(points.data());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kGraphPoints);
}

} // namespace

// At least two seconds of measuring each, so that slow iterations are still repeated.
BENCHMARK(BM_SaveGraphDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveBareSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadGraphDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadBareSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
