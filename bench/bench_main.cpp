// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every benchmark and prints one table: each figure of the program beside its baseline,
// measured in the same run, with the ratio and the goal.
#include <QApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>

// Each of these is defined beside the benchmarks whose windows it frees. The history and gear ones
// reset a file-level unique_ptr that is filled on first use, so calling them is harmless when
// their benchmarks were filtered out. A new benchmark file that keeps a window between benchmarks
// needs its own release function declared here and called at the end of main.
void releaseChartScenes();
void releaseHistoryScenes();
void releaseTableScenes();
void releaseVectorScenes();
void releaseExpressionScenes();
void releaseGearScenes();

namespace {
// What one benchmark leaves behind for the table. An empty error means success; with an error set,
// value() ignores the time and counters, so a failed run never yields a ratio.
struct Result {
    // Per iteration, and in milliseconds whatever unit the benchmark was registered with.
    double ms = 0;
    // Holds medians and byte counts under the names the benchmarks gave them, with ranges under
    // the same name plus _min and _max.
    std::map<std::string, double> counters;
    std::string error;
};

// Prints as usual and keeps each benchmark's time per iteration (the mean when repeated).
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the bare function name, without suffixes such as the one Iterations(1) adds, so the
    // names in kRows match however a benchmark is registered. Two registrations of one function
    // with different arguments would share an entry, the later overwriting the earlier.
    std::map<std::string, Result> results;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class does the usual console output; the loop below only collects.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions set to 3, say, the library passes three iteration runs and then
            // aggregates such as mean, median and standard deviation. The three fail this test for
            // having repetitions above 1, and only the mean is kept. Without repetitions the one
            // iteration run is taken as it is.
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (!single && !mean) continue;
            // Creates the entry on first sight, so a benchmark that failed is still found by the
            // table and shown as failed, not as "not run".
            Result& out = results[r.run_name.function_name];
            if (r.error_occurred) out.error = r.error_message;
            // The adjusted time is per iteration in the run's own unit, and the multipliers count
            // units per second. A time of 2 500 000 ns becomes 2 500 000 × 1e3 / 1e9 = 2.5 ms. For
            // benchmarks with manual time this is the time they set themselves.
            out.ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                     benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [name, counter] : r.counters)
                out.counters[name] = counter.value;
        }
    }
};

// A benchmark's time per iteration or, with a counter, the median that benchmark recorded under
// that name, its range in <counter>_min and <counter>_max.
struct Figure {
    // Deliberately not explicit: a row in kRows can then give a bare name for a benchmark's own
    // time, a braced pair for one of its counters, and nullptr or {} for no baseline.
    Figure(const char* benchmark = nullptr, const char* counter = nullptr)
        : benchmark(benchmark), counter(counter) {}
    // Both pointers refer to string literals and are not owned; a null benchmark means there is no
    // figure, a null counter means the time per iteration.
    const char* benchmark;
    const char* counter;
};

// The verdict is computed from goal while the reader sees goalText, so the two must be changed
// together. From the text only the first character is used by the code.
struct Row {
    const char* figure;
    Figure ours;
    const char* baselineText;
    Figure baseline;      // none: a figure to know, beside nothing
    double goal;          // the largest ratio that meets the goal; 0: a figure to know, with no goal
    const char* goalText; // "<" first: the ratio must stay below the goal
};

// Printed in this order. The names are looked up as text at run time, so a misspelt or renamed
// benchmark compiles and merely shows as "not run". Several rows may share one baseline, as the
// drag, zoom, pan, undo and redo rows share BM_FullRedrawMillion, and a row may take both sides
// from counters of one benchmark, as the start-up row does.
const Row kRows[] = {
    {"straight line fitted to 1 000 000 points", "BM_FitLineMillion",
     "one plain pass summing x, y, x², xy", "BM_PlainPassMillion", 4.0, "≤ 4"},
    {"own model b1*(1-exp(-b2*x)) fitted to 1 000 000 points from b1 = 500, b2 = 0,0001",
     "BM_FitOwnModelMillion", "GSL gsl_multifit_nlinear (trust region, LM), Jacobian in C++",
     "BM_GslNlinearMillion", 5.0, "≤ 5"},
    {"zeros, extremes and areas of a 1 000 000-point graph", "BM_ExploreMillion",
     "one plain pass over the points summing y", "BM_ExplorePlainPass", 2.0, "≤ 2"},
    {"zeros, extremes and areas of a smooth 1 000 000-point graph (sin x)", "BM_ExploreMillionSmooth",
     "one plain pass over the points summing y", "BM_ExplorePlainPass", 2.0, "≤ 2"},
    {"the derivative of a 1 000 000-point graph drawn as a curve", "BM_DerivativeCurveMillion",
     "a full redraw and replot of the same graph", "BM_DerivativeFullRedraw", 1.5, "≤ 1.5"},
    {"the 1 001 zeros of sin(x) on 0…1000π (10 001 points) refined on the formula", "BM_RefineSineZeros",
     "sin(x) evaluated at 100 000 points", "BM_SineHundredThousand", 1.0, "≤ 1"},
    {"redraw of a list of 1 000 000 points into its series", "BM_RedrawSeries",
     "copying the same coordinates into a plain vector", "BM_RedrawPlainVector", 1.5, "≤ 1.5"},
    {"replot of the chart, 1 000 000 points with circles, into a 1280×1024 image", "BM_ReplotChart",
     "QPainter::drawPolyline of the same points in pixels, same image", "BM_ReplotDrawPolyline", 0.5,
     "≤ 0.5"},
    {"3D replot, 400 points with 4 px lines, one point a million axis heights above the view",
     "BM_Replot3DFarPoint", "the same with that point inside the view", "BM_Replot3DNearPoint", 1.5, "≤ 1.5"},
    {"one drag step on a 100 000-point graph", "BM_DragStep", "a full redraw and replot of the same graph",
     "BM_DragFullRedraw", 0.15, "≤ 0.15"},
    {"one drag step on a 1 000 000-point graph", "BM_DragStepMillion",
     "a full redraw and replot of the same graph", "BM_FullRedrawMillion", 0.05, "≤ 0.05"},
    {"one zoom step (wheel) on a 1 000 000-point graph", "BM_ZoomStepMillion",
     "a full redraw and replot of the same graph", "BM_FullRedrawMillion", 0.1, "≤ 0.1"},
    {"one pan step (20 px) on a 1 000 000-point graph", "BM_PanStepMillion",
     "a full redraw and replot of the same graph", "BM_FullRedrawMillion", 0.1, "≤ 0.1"},
    {"saving a 100 000-point graph", "BM_SaveGraphDatabase",
     "bare SQLite C API: one transaction, one prepared statement", "BM_SaveBareSqlite", 1.3, "≤ 1.3"},
    {"loading a 100 000-point graph from 1 000 000 point rows", "BM_LoadGraphDatabase",
     "bare SQLite C API selecting the same rows by IDD", "BM_LoadBareSqlite", 1.3, "≤ 1.3"},
    {"start-up: from launch until the main window has painted, then quitting; median (min–max) of 15 runs",
     {"BM_Startup", "ours_ms"},
     "the same for a program showing an empty QMainWindow holding one empty QCustomPlot",
     {"BM_Startup", "empty_ms"},
     1.5,
     "≤ 1.5"},
    {"CSV import of 1 000 000 rows into a graph, X rising", "BM_ImportCsvMillion",
     "bare parse of the same file with std::from_chars into a vector", "BM_ParseCsvBare", 2.0, "≤ 2"},
    {"CSV import of 1 000 000 rows into a graph, X in any order", "BM_ImportCsvMillionShuffled",
     "bare parse of the same file with std::from_chars into a vector", "BM_ParseCsvBareShuffled", 2.0, "≤ 2"},
    {"bitmap export of a 1 000 000-point graph", "BM_ExportBitmap",
     "gnuplot 5, png terminal, same points as lines and points, same image size", "BM_ExportGnuplot", 1.0,
     "< 1 (faster)"},
    {"SVG export of a 1 000 000-point graph", "BM_ExportSvgMillion", "bitmap export of the same graph",
     "BM_ExportBitmap", 1.0, "≤ 1"},
    {"PDF export of a 1 000 000-point graph", "BM_ExportPdfMillion", "bitmap export of the same graph",
     "BM_ExportBitmap", 2.0, "≤ 2"},
    {"loading a 10 000 000-point graph from the database, first paint included", "BM_LoadTenMillion", "—",
     nullptr, 0, "—"},
    {"one zoom step (wheel) on a 10 000 000-point graph", "BM_ZoomStepTenMillion",
     "a full redraw and replot of the same graph", "BM_RedrawTenMillion", 0, "—"},
    {"one pan step (20 px) on a 10 000 000-point graph", "BM_PanStepTenMillion",
     "a full redraw and replot of the same graph", "BM_RedrawTenMillion", 0, "—"},
    {"undo of clearing a 1 000 000-point graph", "BM_UndoClearMillion",
     "a full redraw and replot of the same graph", "BM_FullRedrawMillion", 1.5, "≤ 1.5"},
    {"redo of clearing a 1 000 000-point graph", "BM_RedoClearMillion",
     "a full redraw and replot of the same graph", "BM_FullRedrawMillion", 1.5, "≤ 1.5"},
    {"scrolling the table of points a page down, 1 000 000 points, painted", "BM_TableScrollMillion",
     "the same over 1 000 points", "BM_TableScrollThousand", 1.5, "≤ 1.5"},
    {"report with the chart and its points of a 1 000 000-point graph (its table holds the first 10 000)",
     "BM_ChartReportMillion", "bitmap export of the same graph", "BM_ExportBitmap", 0, "—"},
    {"report's table of 100 000 rows, built and written", "BM_ChartReportTableTenfold",
     "the same of 10 000 rows, the limit", "BM_ChartReportTableLimit", 0, "—"},
    {"typed formula sin(x)*exp(-x/10)+x^2 evaluated at 1 000 000 points (Expression::evaluate)",
     "BM_ExpressionBulk", "the same formula compiled into the program, a plain loop",
     "BM_ExpressionCompiledLoop", 3.0, "≤ 3"},
    {"the same while another process keeps one core busy", "BM_ExpressionBulkBusy",
     "the same compiled loop, the same core kept busy", "BM_ExpressionCompiledLoopBusy", 3.0, "≤ 3"},
    {"typed formula built into graph 1 as a 1 000 000-point curve and drawn", "BM_BuildCurveMillion",
     "the same points, made beforehand, put into graph 1 and drawn", "BM_ShowCurveMillion", 3.0, "≤ 3"},
    {"gear wheel z = 400, 200 points per flank, built into graph 1 with the page's button and drawn",
     "BM_BuildGearWheel", "the same points, made beforehand, put into graph 1 as one step and drawn",
     "BM_ShowGearWheel", 2.0, "≤ 2"},
    {"library search of 100 000 graphs, a keystroke: matches counted, first page read", "BM_LibrarySearch",
     "the same two statements through the bare SQLite C API", "BM_LibrarySearchBareSqlite", 2.0, "≤ 2"},
    {"opening the library window on 100 000 graphs, until the list has painted; median (min–max), in turns "
     "with the baseline",
     {"BM_LibraryWindowOpen", "full_ms"},
     "the same on an empty database",
     {"BM_LibraryWindowOpen", "empty_ms"},
     1.5,
     "≤ 1.5"},
    {"the same opening on 100 000 graphs",
     {"BM_LibraryWindowOpen", "full_ms"},
     "the same on a database of 20 graphs, one screenful",
     {"BM_LibraryWindowOpen", "few_ms"},
     0,
     "—"},
    {"longest event-loop stall while the thumbnails of the first 100 rows are made (median of 5)",
     {"BM_LibraryThumbnailStall", "stall_ms"},
     "one replot of the empty chart",
     "BM_ReplotEmptyChart",
     0,
     "—"},
    {"saving a 100 000-point graph to the PostgreSQL server", "BM_ServerSave",
     "psql's \\copy of the same rows from a CSV file into the same table", "BM_ServerSavePsqlCopy", 1.0,
     "≤ 1"},
    {"loading that graph from the server", "BM_ServerLoad",
     "psql -c \"COPY (SELECT …) TO STDOUT\" of the same rows", "BM_ServerLoadPsqlCopy", 1.0, "≤ 1"},
    {"8 clients at once, each connecting and saving 100 000 points (throughput = 8 ÷ ratio × one client's)",
     "BM_ServerSaveEightClients", "one client doing the same", "BM_ServerSaveOneClient", 0, "—"},
    {"upgrading an earlier program's file of 100 000 graphs and 10 000 000 point rows",
     {"BM_LibraryUpgrade", "upgrade_ms"},
     "—",
     {},
     0,
     "—"},
};

// The figure in milliseconds, or nothing when it is not measured.
std::optional<double> value(const Result* r, const Figure& f) {
    // A benchmark may have recorded a time or counters before it failed; they are dropped here so
    // that they cannot enter a ratio.
    if (!r || !r->error.empty()) return std::nullopt;
    if (!f.counter) return r->ms;
    const auto it = r->counters.find(f.counter);
    // Reached when the benchmark ran but did not record this counter; milliseconds() turns it into
    // "not measured".
    if (it == r->counters.end()) return std::nullopt;
    return it->second;
}

// Tests the causes from the outside in: absent from the run, failed, counter absent, and only then
// a number. With the default Figure it describes the benchmark's own time, which is how the memory
// rows get their "not run" and "failed" texts.
std::string milliseconds(const Result* r, const Figure& f = {}) {
    if (!r) return "not run";
    if (!r->error.empty()) return "failed: " + r->error;
    const std::optional<double> ms = value(r, f);
    if (!ms) return "not measured";
    char text[64];
    // A counter named in kRows needs its _min and _max recorded too, since at() throws when either
    // is absent. That is why BM_LibraryUpgrade, with a single measurement, stores it under all
    // three names.
    if (f.counter) {
        const std::string name = f.counter;
        std::snprintf(text, sizeof text, "%.3g ms (%.3g–%.3g)", *ms, r->counters.at(name + "_min"),
                      r->counters.at(name + "_max"));
    } else {
        // Three significant digits, so 0.12345 prints as 0.123 and 1234.5 as 1.23e+03.
        std::snprintf(text, sizeof text, "%.3g ms", *ms);
    }
    return text;
}

void printTable(const std::map<std::string, Result>& results) {
    // Gives null for a benchmark that left no result, for instance one excluded by a filter;
    // value() and milliseconds() both accept null.
    auto find = [&](const char* name) -> const Result* {
        const auto it = results.find(name);
        return it == results.end() ? nullptr : &it->second;
    };
    std::printf("\n| figure | ours | baseline in the same run | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& row : kRows) {
        const Result* a = find(row.ours.benchmark);
        // The name is tested first because building the map's std::string key from a null pointer
        // is undefined.
        const Result* b = row.baseline.benchmark ? find(row.baseline.benchmark) : nullptr;
        const std::optional<double> ours = value(a, row.ours), baseline = value(b, row.baseline);
        std::string ratio = "—", met = "—";
        // Both sides must be measured, and a baseline of zero is kept out of the division;
        // otherwise ratio and verdict stay as dashes.
        if (ours && baseline && *baseline > 0) {
            const double r = *ours / *baseline;
            char text[32];
            std::snprintf(text, sizeof text, "%.3g", r);
            ratio = text;
            // The unrounded ratio is judged, so 1.504 prints as 1.5 yet misses a goal of 1.5. A
            // ratio of exactly 1 meets "≤ 1" but not "< 1 (faster)". The sign "≤" takes several
            // bytes in UTF-8 and none of them is '<', so looking at one char is enough. A goal of
            // 0 leaves the dash.
            if (row.goal > 0) met = (row.goalText[0] == '<' ? r < row.goal : r <= row.goal) ? "yes" : "NO";
        }
        // The strings returned by milliseconds() are temporaries that live until the end of this
        // whole statement, so their c_str() pointers hold while printf reads them.
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.figure, milliseconds(a, row.ours).c_str(),
                    row.baselineText, row.baseline.benchmark ? milliseconds(b, row.baseline).c_str() : "—",
                    ratio.c_str(), row.goalText, met.c_str());
    }
    // The last three rows are held against fixed limits and not against a baseline, so they are
    // printed by hand outside kRows, with the limit written both in the text and in the test.
    const Result* stall = find("BM_FitWindowStall");
    if (stall && stall->error.empty() && stall->counters.count("stall_ms")) {
        const double ms = stall->counters.at("stall_ms");
        std::printf("| longest event-loop pause while a 1 000 000-point fit runs, click to curve drawn; median "
                    "(min–max) of 3 | %.3g ms (%.3g–%.3g) | — | — | — | ≤ 50 ms | %s |\n",
                    ms, stall->counters.at("stall_ms_min"), stall->counters.at("stall_ms_max"),
                    ms <= 50 ? "yes" : "NO");
    } else {
        std::printf("| longest event-loop pause while a 1 000 000-point fit runs | %s | — | — | — | ≤ 50 ms | — |\n",
                    stall ? stall->error.c_str() : "not run");
    }
    // This figure is in bytes and comes from a counter; when it cannot be shown, milliseconds()
    // supplies the reason. The limit is tested before rounding, so 64.3 bytes prints as 64 and
    // still says NO.
    const Result* memory = find("BM_MemoryPerLoadedPoint");
    if (memory && memory->error.empty() && memory->counters.count("bytes_per_point")) {
        const double bytes = memory->counters.at("bytes_per_point");
        std::printf("| memory per loaded point (1 000 000 points), in a run of its own | %.0f bytes "
                    "| — | — | — | ≤ 64 bytes | %s |\n",
                    bytes, bytes <= 64 ? "yes" : "NO");
    } else {
        std::printf("| memory per loaded point (1 000 000 points), in a run of its own | %s "
                    "| — | — | — | ≤ 64 bytes | — |\n",
                    milliseconds(memory).c_str());
    }
    const Result* drags = find("BM_DragStepsMemory");
    // One counter is enough to test for, since BM_DragStepsMemory sets history_bytes, heap_bytes
    // and rss_bytes together.
    if (drags && drags->error.empty() && drags->counters.count("history_bytes")) {
        const double history = drags->counters.at("history_bytes"), rss = drags->counters.at("rss_bytes");
        // The limit is 1 << 20 = 1 048 576 bytes, and the shift binds tighter than the comparison.
        // Both the history's own count and the growth of resident memory must stay below it; the
        // heap figure is shown but not judged.
        std::printf(
            "| memory of 1 000 drag steps on a 1 000 000-point graph | %.0f bytes held by the history, "
            "%.0f bytes of heap, %.0f bytes of RSS growth | — | — | — | < 1 MB | %s |\n",
            history, drags->counters.at("heap_bytes"), rss,
            history < 1 << 20 && rss < 1 << 20 ? "yes" : "NO");
    } else {
        std::printf(
            "| memory of 1 000 drag steps on a 1 000 000-point graph | %s | — | — | — | < 1 MB | — |\n",
            milliseconds(drags).c_str());
    }
    // Pushes the table out before main goes on to tear down the windows.
    std::fflush(stdout);
}
} // namespace

// A 1280×1024 screen for the offscreen platform, written once; the programs timed at start-up
// are laid out on it too.
QString virtualScreensFile() {
    // Static because a QTemporaryFile deletes its file when destroyed, and the path has to stay
    // valid for as long as this program or one it starts may read it.
    static QTemporaryFile screens;
    // Later calls find the file open and only return its name, so the content is written once.
    if (!screens.isOpen() && screens.open()) {
        screens.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280, "height": 1024,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // The file stays open, so without this the text could still sit in the buffer when the
        // platform plugin reads the file by name.
        screens.flush();
    }
    return screens.fileName();
}

int main(int argc, char** argv) {
    // glibc raises its threshold for fresh memory from the system after the big scenes free their
    // buffers; then a new window's image buffers would come warm from the heap, unlike at a real
    // start. A fixed threshold keeps every figure as in a fresh process.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Without a display, the windows are laid out on a virtual 1280×1024 screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + virtualScreensFile().toLocal8Bit());
    // Must come after the environment is set, because the platform plugin is chosen and loaded in
    // this constructor. It also takes Qt's own options out of argv, leaving the rest for the
    // benchmark library.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Whatever neither Qt nor the benchmark library took is a mistake on the command line, and the
    // program stops before the long run begins.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only after the last benchmark, since a row may pair two that ran far apart.
    printTable(reporter.results);
    benchmark::Shutdown();
    // The scenes own widgets, which must be destroyed while the QApplication exists. Left to the
    // globals' own destructors, they would go after main has returned and app is gone.
    releaseChartScenes();
    releaseHistoryScenes();
    releaseTableScenes();
    releaseVectorScenes();
    releaseExpressionScenes();
    releaseGearScenes();
    // A missed goal or a failed benchmark shows only in the table; the exit code stays 0, so a
    // script has to read the last column.
    return 0;
}
