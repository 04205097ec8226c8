// SPDX-License-Identifier: GPL-3.0-or-later
// The shared library on a PostgreSQL server: saving and loading a 100 000-point graph beside psql's
// own COPY of the same rows, and eight clients saving at once beside one. scripts/bench.sh starts
// a throw-away server (scripts/pg-server.sh) and names it in GRAFIKI_TEST_PG.
#include "db/postgres/PostgresStore.h"
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <QThread>
#include <cmath>

#include <memory>

namespace {
constexpr int kPoints = 100000;

// X rises by 0.001 a point. The colour is summed as unsigned, which cannot overflow into undefined
// behaviour: the last point gives 0xFF102030 + 99999 = 0xFF11A6CF, so the top byte stays FF and
// the stored qint32 is negative.
std::vector<StoredPoint> benchPoints() {
    std::vector<StoredPoint> out;
    out.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        out.push_back({i * 0.001, std::sin(i * 0.001) * 123.456789, qint32(0xFF102030u + unsigned(i))});
    return out;
}

MasterRow benchRow() {
    MasterRow r;
    r.Name_Grafika = QStringLiteral("Замер");
    r.Dat = QStringLiteral("01.01.2026 00:00:00");
    r.НомерГрафика = 1;
    return r;
}

// One library for every benchmark here, made at first use.
const QString& library() {
    // The static is filled once, so an empty answer is remembered too and later benchmarks skip
    // without asking again.
    static const QString uri = testserver::freshLibrary();
    return uri;
}

// SkipWithError does not leave the calling function, so a caller has to return at once on false.
bool haveServer(benchmark::State& state) {
    if (library().isEmpty()) {
        state.SkipWithError("no server: scripts/bench.sh starts one");
        return false;
    }
    return true;
}

void emptyLibrary() {
    // CASCADE also empties the tables whose foreign keys refer to this one.
    testserver::psql(library(), QStringLiteral("TRUNCATE Tab_Glav_Grafiki CASCADE"));
}

bool runPsql(const QStringList& args) {
    QProcess p;
    // Rows that psql prints are dropped here, so a COPY to STDOUT never fills a pipe to this
    // process.
    p.setStandardOutputFile(QProcess::nullDevice());
    // -X keeps a user's psqlrc from changing the run.
    p.start(QStringLiteral("psql"),
            QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), library()} + args);
    // The limit is two minutes; a psql that cannot start or overruns it counts as failed, like a
    // non-zero exit code.
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

void BM_ServerSave(benchmark::State& state) {
    if (!haveServer(state)) return;
    const auto points = benchPoints();
    PostgresStore store(QStringLiteral("BenchSave"));
    store.open(library());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.saveGraph(benchRow(), points));
        // Emptying is left out of the time, and it keeps saved graphs from piling up between
        // rounds.
        state.PauseTiming();
        emptyLibrary();
        state.ResumeTiming();
    }
}

// psql's \copy of the same rows, from a CSV file written beforehand, into the same table.
void BM_ServerSavePsqlCopy(benchmark::State& state) {
    if (!haveServer(state)) return;
    QTemporaryFile csv;
    if (!csv.open()) return state.SkipWithError("no temporary file");
    PostgresStore store(QStringLiteral("BenchCopy"));
    store.open(library());
    QByteArray text;
    qint64 id = 0;
    const auto points = benchPoints();
    const auto prepare = [&] {
        // Saving without points yields just the id that the CSV rows must carry. It changes with
        // each round, so the text is built anew.
        id = store.saveGraph(benchRow(), {});
        text.clear();
        // Seventeen significant digits bring a double back exactly. With id 7 the first row is
        // 7,0,0,-15720400.
        for (const StoredPoint& p : points)
            text += QByteArray::number(id) + ',' + QByteArray::number(p.Koordin_X, 'g', 17) + ',' +
                    QByteArray::number(p.Koordin_Y, 'g', 17) + ',' + QByteArray::number(p.Cvet) + '\n';
        csv.resize(0);
        csv.seek(0);
        csv.write(text);
        // psql opens the file by name as another process, so buffered bytes must reach it first.
        csv.flush();
    };
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying comes before prepare(), since the truncation would otherwise delete the graph
        // row just made for the points.
        emptyLibrary();
        prepare();
        state.ResumeTiming();
        // The measured time includes starting psql and connecting, whereas BM_ServerSave opens its
        // store before the loop.
        if (!runPsql({QStringLiteral("-c"),
                      QStringLiteral("\\copy Tab_DB_Grafiki_1 (IDD, Koordin_X, Koordin_Y, Cvet) "
                                     "FROM '%1' WITH (FORMAT csv)")
                          .arg(csv.fileName())}))
            return state.SkipWithError("psql failed");
    }
    emptyLibrary();
}

void BM_ServerLoad(benchmark::State& state) {
    if (!haveServer(state)) return;
    PostgresStore store(QStringLiteral("BenchLoad"));
    store.open(library());
    emptyLibrary();
    const qint64 id = store.saveGraph(benchRow(), benchPoints());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.loadPoints(1, id));
    // This extra load runs after the timed loop; the counter shows how many points really came
    // back.
    state.counters["points"] = double(store.loadPoints(1, id).size());
}

void BM_ServerLoadPsqlCopy(benchmark::State& state) {
    if (!haveServer(state)) return;
    PostgresStore store(QStringLiteral("BenchLoadCopy"));
    store.open(library());
    emptyLibrary();
    const qint64 id = store.saveGraph(benchRow(), benchPoints());
    const QString sql =
        QStringLiteral("COPY (SELECT Koordin_X, Koordin_Y, Cvet FROM Tab_DB_Grafiki_1 WHERE IDD = %1 "
                       "ORDER BY ID) TO STDOUT")
            .arg(id);
    for (auto _ : state)
        if (!runPsql({QStringLiteral("-c"), sql})) return state.SkipWithError("psql failed");
}

// Each client connects, saves one 100 000-point graph and disconnects, all at once.
void saveAtOnce(benchmark::State& state, int clients) {
    if (!haveServer(state)) return;
    const auto points = benchPoints();
    std::atomic<int> failures = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QThread>> threads;
        // The loop variable is copied into each thread because it moves on; the points are shared
        // by reference and only read.
        for (int c = 0; c < clients; ++c)
            threads.emplace_back(QThread::create([&, c] {
                // An exception leaving a thread function would end the program, so a failure is
                // counted instead.
                try {
                    PostgresStore store(QStringLiteral("BenchClient%1").arg(c));
                    store.open(library());
                    store.saveGraph(benchRow(), points);
                } catch (const GrafikiError&) {
                    ++failures;
                }
            }));
        for (auto& t : threads)
            t->start();
        // All threads must finish before the vector goes, as destroying a running QThread aborts.
        for (auto& t : threads)
            t->wait();
        state.PauseTiming();
        emptyLibrary();
        state.ResumeTiming();
    }
    if (failures) state.SkipWithError("a client failed");
    // The rate divides all saved points by the elapsed time: 8 clients over 3 rounds make
    // 2,400,000 points.
    state.counters["points_per_s"] = benchmark::Counter(
        double(clients) * kPoints * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ServerSaveOneClient(benchmark::State& state) {
    saveAtOnce(state, 1);
}

void BM_ServerSaveEightClients(benchmark::State& state) {
    saveAtOnce(state, 8);
}
} // namespace

// Real time is used because the work is done largely in the server, which this process's CPU time
// does not show.
BENCHMARK(BM_ServerSave)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerSavePsqlCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerLoadPsqlCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerSaveOneClient)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerSaveEightClients)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
