// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the CSV reader and checks what it promises: a refused text gives no
// point, an accepted one gives at least one, and the points of an accepted text, written in each
// dialect and read again, come back bit for bit with their colours.

#include "export/CsvPoints.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "CSV reader invariant violated: %s\n", what);
    std::abort();
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CsvReadResult read =
        readPointsCsv(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read.ok()) {
        if (!read.points.empty()) violated("a refused text gave points");
        if (read.error.isEmpty()) violated("refused without a word");
        return 0;
    }
    if (read.points.empty()) violated("accepted without a point");
    std::vector<StoredPoint> points;
    points.reserve(read.points.size());
    for (const CsvPoint& p : read.points)
        points.push_back({p.x, p.y, p.color.value_or(0)});
    for (const CsvDialect& dialect : {kCsvRussian, kCsvInternational, CsvDialect{'\t', ','}}) {
        const CsvReadResult back = readPointsCsv(writePointsCsv(points, dialect));
        if (!back.ok() || !back.note.isEmpty()) violated("its own text was not read back cleanly");
        if (back.points.size() != points.size()) violated("a point was lost or added");
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!sameBits(back.points[i].x, points[i].Koordin_X) ||
                !sameBits(back.points[i].y, points[i].Koordin_Y))
                violated("a number changed on the way");
            if (back.points[i].color != points[i].Cvet) violated("a colour changed on the way");
        }
    }
    return 0;
}
