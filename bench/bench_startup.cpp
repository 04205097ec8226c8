// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up as the user meets it: whole runs of the program from launch until its main window has
// painted its first frame and the program has quit again, beside whole runs of the smallest Qt
// program that shows an empty main window holding one empty chart the same way.
#include "bench/BenchScene.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QString virtualScreensFile();

namespace {
constexpr int kRuns = 15;

// Only what any desktop session has, the virtual screen, and the switch that makes a program
// quit after its first frame; nothing else of the benchmark's own environment.
std::vector<std::string> startEnvironment() {
    std::vector<std::string> env;
    for (const char* name : {"HOME", "PATH", "LANG", "LC_ALL", "TMPDIR", "XDG_RUNTIME_DIR"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + '=' + value);
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + virtualScreensFile().toStdString());
    env.push_back("GRAFIKI_QUIT_AFTER_FIRST_PAINT=1");
    return env;
}

struct Start {
    std::string program;
    std::string dir;
    std::string output; // where the program's stdout and stderr go
    std::vector<std::string> env;
};

struct Timing {
    double ms = -1;   // from launch to exit; negative when the start failed
    double cpuMs = 0; // user and system time of the program
};

// One start, timed; when it fails, the reason is in `error`.
// posix_spawn starts the program without copying this process's page tables, which grow with
// what the other benchmarks left mapped; a fork would count them into the time.
Timing timeStart(const Start& s, std::string& error) {
    std::vector<char*> envp;
    for (const std::string& e : s.env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(s.program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, s.dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, s.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, s.program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        error = s.program + ": " + std::strerror(failed);
        return {};
    }
    // A program that never quits is a fault to report, not a figure: wait a minute at most.
    // (Through syscall: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.)
    const int exitFd = int(syscall(SYS_pidfd_open, pid, 0));
    pollfd watch{exitFd, POLLIN, 0};
    const bool quit = exitFd < 0 || poll(&watch, 1, 60000) == 1;
    if (!quit) kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (exitFd >= 0) close(exitFd);

    if (quit && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return {std::chrono::duration<double, std::milli>(end - begin).count(),
                ms(usage.ru_utime) + ms(usage.ru_stime)};
    }
    QFile output(QString::fromStdString(s.output));
    const QByteArray said = output.open(QIODevice::ReadOnly) ? output.readAll().right(400) : QByteArray();
    error = s.program +
            (quit ? " did not quit cleanly after its first frame: " : " did not quit within 60 s: ") +
            said.toStdString();
    return {};
}

void BM_Startup(benchmark::State& state) {
    // An empty working directory: no database and no tune, as at a first start.
    QTemporaryDir dir, logs;
    const std::vector<std::string> env = startEnvironment();
    const std::string output = logs.filePath(QStringLiteral("output.txt")).toStdString();
    const Start program{GRAFIKI_PROGRAM, dir.path().toStdString(), output, env};
    const Start baseline{GRAFIKI_STARTUP_BASELINE, dir.path().toStdString(), output, env};
    std::string error;
    // One unmeasured start of each: their libraries then come from the page cache, as for any
    // program started earlier. A start from a cold disk would measure the disk.
    if (timeStart(program, error).ms < 0 || timeStart(baseline, error).ms < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> ours, empty, oursCpu, emptyCpu;
    for (auto _ : state) {
        // In turns, so that a slow spell of the machine weighs on both alike.
        const Timing a = timeStart(program, error);
        const Timing b = a.ms < 0 ? Timing{} : timeStart(baseline, error);
        if (b.ms < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        ours.push_back(a.ms);
        empty.push_back(b.ms);
        oursCpu.push_back(a.cpuMs);
        emptyCpu.push_back(b.cpuMs);
        state.SetIterationTime(a.ms / 1000);
    }
    if (ours.empty()) return;
    const Spread o = spread(ours), e = spread(empty);
    state.counters["ours_ms"] = o.median;
    state.counters["ours_ms_min"] = o.min;
    state.counters["ours_ms_max"] = o.max;
    state.counters["empty_ms"] = e.median;
    state.counters["empty_ms_min"] = e.min;
    state.counters["empty_ms_max"] = e.max;
    // The processor time the starts took, which other work on the machine stretches less.
    state.counters["ours_cpu_ms"] = spread(oursCpu).median;
    state.counters["empty_cpu_ms"] = spread(emptyCpu).median;
}
} // namespace

BENCHMARK(BM_Startup)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
