// Start-up as the user meets it: whole runs of the program from launch until its main window has
// painted its first frame and the program has quit again, beside whole runs of the smallest Qt
// program that shows an empty main window holding one empty chart the same way.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

QString virtualScreensFile();

namespace {
constexpr int kRuns = 15;

// Only what any desktop session has, the virtual screen, and the switch that makes a program
// quit after its first frame; nothing else of the benchmark's own environment.
QProcessEnvironment startEnvironment() {
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    for (const char* name : {"HOME", "PATH", "LANG", "LC_ALL", "TMPDIR", "XDG_RUNTIME_DIR"})
        if (inherited.contains(name)) env.insert(name, inherited.value(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + virtualScreensFile());
    env.insert(QStringLiteral("GRAFIKI_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    return env;
}

// One start: milliseconds from launch to exit, or a negative value with the reason in `error`.
double timeStart(const QString& program, const QString& dir, const QProcessEnvironment& env,
                 std::string& error) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start();
    const bool finished = process.waitForFinished(60000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return ms;
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    error = (program + QStringLiteral(" did not quit cleanly after its first frame: ") +
             (finished ? process.readAll().right(400) : QByteArray("no exit within 60 s")))
                .toStdString();
    return -1;
}

struct Spread {
    double median, min, max;
};

Spread spread(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.front(), ms.back()};
}

void BM_Startup(benchmark::State& state) {
    const QString program = QStringLiteral(GRAFIKI_PROGRAM);
    const QString baseline = QStringLiteral(GRAFIKI_STARTUP_BASELINE);
    // An empty working directory: no database and no tune, as at a first start.
    QTemporaryDir dir;
    const QProcessEnvironment env = startEnvironment();
    std::string error;
    // One unmeasured start of each: their libraries then come from the page cache, as for any
    // program started before. A start from a cold disk would measure the disk.
    if (timeStart(program, dir.path(), env, error) < 0 || timeStart(baseline, dir.path(), env, error) < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> ours, empty;
    for (auto _ : state) {
        // In turns, so that a slow spell of the machine weighs on both alike.
        const double a = timeStart(program, dir.path(), env, error);
        const double b = a < 0 ? -1 : timeStart(baseline, dir.path(), env, error);
        if (b < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        ours.push_back(a);
        empty.push_back(b);
        state.SetIterationTime(a / 1000);
    }
    if (ours.empty()) return;
    const Spread o = spread(ours), e = spread(empty);
    state.counters["ours_ms"] = o.median;
    state.counters["ours_ms_min"] = o.min;
    state.counters["ours_ms_max"] = o.max;
    state.counters["empty_ms"] = e.median;
    state.counters["empty_ms_min"] = e.min;
    state.counters["empty_ms_max"] = e.max;
}
} // namespace

BENCHMARK(BM_Startup)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
