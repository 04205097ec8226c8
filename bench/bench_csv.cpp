// SPDX-License-Identifier: GPL-3.0-or-later
// CSV import: a million rows read and placed into a graph, beside a bare parse of the same text
// with std::from_chars into a vector.
#include "export/CsvPoints.h"
#include "model/DocumentHistory.h"
#include "model/GraphDocument.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr int kRows = 1'000'000;

// Rows as a spreadsheet would hold measurements: X rising (as measured) or in no particular
// order, Y and a colour each.
QByteArray makeRows(bool rising) {
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    std::vector<StoredPoint> points(kRows);
    for (StoredPoint& p : points)
        p = {value(rng), value(rng), qint32(0xFF000000u | quint32(rng() & 0xFFFFFF))};
    if (rising)
        std::sort(points.begin(), points.end(),
                  [](const StoredPoint& a, const StoredPoint& b) { return a.Koordin_X < b.Koordin_X; });
    return writePointsCsv(points, kCsvRussian);
}

const QByteArray& millionRows() {
    static const QByteArray text = makeRows(true);
    return text;
}

const QByteArray& millionShuffledRows() {
    static const QByteArray text = makeRows(false);
    return text;
}

void importInto(benchmark::State& state, const QByteArray& text) {
    for (auto _ : state) {
        // As the window's import does: read, then one step of the history puts the points in.
        CsvRead<StoredPoint> read = readGraphPointsCsv(text, 0);
        if (!read.ok()) state.SkipWithError("the text was refused");
        GraphDocument doc;
        DocumentHistory history(doc);
        history.insertShared(GraphSlot::Graph1, std::move(read.points), PointTexts(),
                             DocumentHistory::Build::Import);
        benchmark::DoNotOptimize(doc.list(GraphSlot::Graph1).count());
    }
}

void BM_ImportCsvMillion(benchmark::State& state) {
    importInto(state, millionRows());
}

void BM_ImportCsvMillionShuffled(benchmark::State& state) {
    importInto(state, millionShuffledRows());
}

void bareParse(benchmark::State& state, const QByteArray& text) {
    for (auto _ : state) {
        std::string_view rest(text.constData(), std::size_t(text.size()));
        rest.remove_prefix(rest.find('\n') + 1); // the byte order mark and the header
        std::vector<StoredPoint> points;
        points.reserve(kRows);
        char buf[64];
        auto number = [&](std::string_view field) {
            const std::size_t n = std::min(field.size(), sizeof buf);
            for (std::size_t i = 0; i < n; ++i)
                buf[i] = field[i] == ',' ? '.' : field[i];
            double v = 0;
            std::from_chars(buf, buf + n, v);
            return v;
        };
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line =
                rest.substr(0, end == std::string_view::npos ? rest.size() : end - 1);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            const std::size_t a = line.find(';'), b = line.find(';', a + 1);
            quint32 color = 0;
            std::from_chars(line.data() + b + 2, line.data() + line.size(), color, 16);
            points.push_back(
                {number(line.substr(0, a)), number(line.substr(a + 1, b - a - 1)), qint32(color)});
        }
        benchmark::DoNotOptimize(points.data());
    }
}

void BM_ParseCsvBare(benchmark::State& state) {
    bareParse(state, millionRows());
}

void BM_ParseCsvBareShuffled(benchmark::State& state) {
    bareParse(state, millionShuffledRows());
}

} // namespace

BENCHMARK(BM_ImportCsvMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCsvBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsvMillionShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCsvBareShuffled)->Unit(benchmark::kMillisecond);
