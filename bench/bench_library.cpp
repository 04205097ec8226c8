// SPDX-License-Identifier: GPL-3.0-or-later
// The graph library at the scale of a design office: 100 000 saved graphs with 10 000 000 point
// rows. The file is made once per schema version by makeLibraryFile() below and kept in the
// temporary folder, since writing ten million rows takes a while.
#include "bench/BenchLibrary.h"

#include "db/sqlite/GraphDatabase.h"
#include "db/sqlite/GraphLibrary.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

namespace {
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

const char* const kWords[] = {"Эвольвента", "Синусоида", "Парабола", "Замер",       "Скорость",
                              "Ёлка",       "Профиль",   "Шестерня", "Давление",    "Нагрев",
                              "Ветер",      "Гипербола", "Спираль",  "Окружность",  "Прямая",
                              "Частота",    "Сигнал",    "Кривая",   "Температура", "Уровень"};
constexpr int kWordCount = int(std::size(kWords));

QString word(QRandomGenerator& random) {
    return QString::fromUtf8(kWords[random.bounded(kWordCount)]);
}
} // namespace

// The schema the program makes, emptied of the library's additions and set back to version 0,
// then filled through the C API as an earlier program would have filled it over the years; the
// program's own open then upgrades it, which indexes every graph.
QString makeLibraryFile(int graphs, qint64 pointRows, const QString& path, double* upgradeMs) {
    QFile::remove(path);
    {
        GraphDatabase db(QStringLiteral("make library"));
        db.open(path, true);
    }
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    check(
        sqlite3_exec(db,
                     "DROP TRIGGER Tab_Glav_Grafiki_Poisk; DROP TABLE Tab_Poisk; DROP TABLE Tab_Miniatyury; "
                     "DROP TABLE Tab_Biblioteka; DROP INDEX Tab_Glav_Grafiki_Uid; "
                     "ALTER TABLE Tab_Glav_Grafiki DROP COLUMN Uid; "
                     "ALTER TABLE Tab_Glav_Grafiki DROP COLUMN Versiya; "
                     "PRAGMA user_version = 0; PRAGMA journal_mode = OFF; "
                     "PRAGMA synchronous = OFF; BEGIN",
                     nullptr, nullptr, nullptr),
        db);
    sqlite3_stmt* master = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Tab_Glav_Grafiki (Name_Grafika, Dat, Opisanie, НомерГрафика) "
                             "VALUES (?, ?, ?, ?)",
                             -1, &master, nullptr),
          db);
    sqlite3_stmt* points[3] = {};
    for (int kind = 1; kind <= 3; ++kind)
        check(sqlite3_prepare_v2(
                  db,
                  QStringLiteral("INSERT INTO %1 (IDD, Koordin_X, Koordin_Y, Cvet) VALUES (?, ?, ?, ?)")
                      .arg(GraphDatabase::pointTable(kind))
                      .toUtf8()
                      .constData(),
                  -1, &points[kind - 1], nullptr),
              db);
    QRandomGenerator random(19);
    const qint64 perGraph = pointRows / graphs;
    const QDate first(2015, 9, 1);
    qint64 previous = 0;
    for (int g = 0; g < graphs; ++g) {
        const int kind = 1 + random.bounded(3);
        const QByteArray name = (word(random) + u' ' + QString::number(random.bounded(1000))).toUtf8();
        const QByteArray date =
            (first.addDays(g / 30).toString(QStringLiteral("dd.MM.yyyy")) +
             QStringLiteral(" %1:%2:00").arg(8 + g % 10).arg(g % 60, 2, 10, QLatin1Char('0')))
                .toUtf8();
        const QByteArray description =
            (word(random) + u' ' + word(random).toLower() + u'\n' + word(random).toLower()).toUtf8();
        sqlite3_bind_text(master, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(master, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(master, 3, description.constData(), int(description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(master, 4, kind);
        check(sqlite3_step(master), db);
        sqlite3_reset(master);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        // Between none and twice the mean, each pair of graphs holding twice the mean.
        const qint64 n = g % 2 == 0 ? random.bounded(int(2 * perGraph + 1)) : 2 * perGraph - previous;
        previous = n;
        sqlite3_stmt* p = points[kind - 1];
        sqlite3_bind_int64(p, 1, id);
        const double phase = random.generateDouble() * 6;
        const quint32 colour = 0xFF000000u | random.bounded(0x1000000u);
        for (qint64 i = 0; i < n; ++i) {
            sqlite3_bind_double(p, 2, double(i) * 0.1);
            sqlite3_bind_double(p, 3, std::sin(double(i) * 0.1 + phase) * 10);
            sqlite3_bind_int(p, 4, qint32(colour));
            check(sqlite3_step(p), db);
            sqlite3_reset(p);
        }
    }
    sqlite3_finalize(master);
    for (sqlite3_stmt* p : points)
        sqlite3_finalize(p);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);

    QElapsedTimer timer;
    timer.start();
    {
        GraphDatabase upgraded(QStringLiteral("make library"));
        upgraded.open(path);
    }
    if (upgradeMs) *upgradeMs = double(timer.nsecsElapsed()) / 1e6;
    return path;
}

const LibraryFile& libraryFile() {
    static LibraryFile file = [] {
        LibraryFile f;
        f.path =
            QDir(QDir::tempPath())
                .filePath(QStringLiteral("grafiki-bench-library-v%1.mdb").arg(GraphDatabase::kSchemaVersion));
        // A file left by an interrupted run has no upgrade in it yet; its version tells.
        bool whole = QFileInfo(f.path).size() > 100'000'000;
        if (whole) {
            sqlite3* db = nullptr;
            whole =
                sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
            sqlite3_stmt* q = nullptr;
            whole = whole && sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK &&
                    sqlite3_step(q) == SQLITE_ROW &&
                    sqlite3_column_int(q, 0) == GraphDatabase::kSchemaVersion;
            sqlite3_finalize(q);
            sqlite3_close(db);
        }
        if (!whole) makeLibraryFile(kLibraryGraphs, kLibraryPointRows, f.path, &f.upgradeMs);
        return f;
    }();
    return file;
}

namespace {
LibraryQuery searchQuery() {
    LibraryQuery q;
    q.search = QStringLiteral("эвол");
    q.sort = LibrarySort::Date;
    q.descending = true;
    return q;
}

// A keystroke's work in the list: how many rows match and the first page of them, read as the
// list reads them, in one read transaction.
void BM_LibrarySearch(benchmark::State& state) {
    GraphDatabase db(QStringLiteral("bench library"));
    db.open(libraryFile().path);
    GraphLibrary library(db);
    const LibraryQuery query = searchQuery();
    for (auto _ : state) {
        const LibraryStart start = library.start(query, kLibraryPage);
        if (start.count == 0 || start.firstRows.size() != kLibraryPage)
            state.SkipWithError("the search found too little");
        benchmark::DoNotOptimize(start.firstRows.data());
    }
}

// The same two statements straight through the C API, texts read out as UTF-8.
void BM_LibrarySearchBareSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(libraryFile().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    const QByteArray match = GraphLibrary::matchExpression(searchQuery().search).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* c = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "SELECT count(*) FROM Tab_Biblioteka b WHERE b.ID IN "
                                 "(SELECT rowid FROM Tab_Poisk WHERE Tab_Poisk MATCH ?)",
                                 -1, &c, nullptr),
              db);
        sqlite3_bind_text(c, 1, match.constData(), int(match.size()), SQLITE_STATIC);
        check(sqlite3_step(c), db);
        const qint64 n = sqlite3_column_int64(c, 0);
        sqlite3_finalize(c);
        sqlite3_stmt* q = nullptr;
        check(sqlite3_prepare_v2(
                  db,
                  "SELECT b.ID, b.Vid, m.Name_Grafika, m.Dat, b.Stroka, b.Tochek FROM Tab_Biblioteka b "
                  "JOIN Tab_Glav_Grafiki m ON m.ID = b.ID WHERE b.ID IN (SELECT rowid FROM Tab_Poisk "
                  "WHERE Tab_Poisk MATCH ?) ORDER BY b.Data_Klyuch DESC, b.ID DESC LIMIT ? OFFSET ?",
                  -1, &q, nullptr),
              db);
        sqlite3_bind_text(q, 1, match.constData(), int(match.size()), SQLITE_STATIC);
        sqlite3_bind_int(q, 2, kLibraryPage);
        sqlite3_bind_int(q, 3, 0);
        int rows = 0;
        qint64 sum = 0;
        int rc;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            sum += sqlite3_column_int64(q, 0) + sqlite3_column_int(q, 1) + sqlite3_column_bytes(q, 2) +
                   sqlite3_column_bytes(q, 3) + sqlite3_column_bytes(q, 4) + sqlite3_column_int64(q, 5);
            ++rows;
        }
        check(rc, db);
        sqlite3_finalize(q);
        if (n == 0 || rows != kLibraryPage) state.SkipWithError("the search found too little");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

// Upgrading the file of an earlier program: done once when the file is made; a figure to know.
void BM_LibraryUpgrade(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(libraryFile().path.size());
    // Done once, so its range is the one figure.
    for (const char* name : {"upgrade_ms", "upgrade_ms_min", "upgrade_ms_max"})
        state.counters[name] = libraryFile().upgradeMs;
}
} // namespace

BENCHMARK(BM_LibrarySearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LibrarySearchBareSqlite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LibraryUpgrade)->Unit(benchmark::kMillisecond)->Iterations(1);
