#include "chart/SeriesBlocks.h"

#include <algorithm>
#include <bit>

int SeriesBlocks::bandOf(const Block& b, double y) {
    const double t = (y - b.minY) / (b.maxY - b.minY);
    // A block of one Y has no height (0/0), and one of Y far apart may have none that fits a double.
    if (!(t > 0)) return 0;
    if (t >= 1) return kBands - 1;
    return std::min(kBands - 1, int(t * kBands));
}

void SeriesBlocks::fillLeaf(Block& b, const QCPCurveData* data, const QRgb* colors, int begin,
                            int end) const {
    const QCPCurveData& first = data[begin];
    b = Block{first.key, first.key, first.value, first.value, begin, begin, colors[begin], true, 0};
    for (int i = begin + 1; i < end; ++i) {
        const double x = data[i].key, y = data[i].value;
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        if (y < b.minY) {
            b.minY = y;
            b.lowest = i;
        }
        if (y > b.maxY) {
            b.maxY = y;
            b.highest = i;
        }
        b.oneColor = b.oneColor && colors[i] == b.color;
    }
    for (int i = begin; i < end; ++i)
        b.bands |= quint64(1) << bandOf(b, data[i].value);
}

void SeriesBlocks::fillFromBelow(int level, int index) {
    const std::vector<Block>& below = m_levels[std::size_t(level - 1)];
    const std::size_t begin = std::size_t(index) * kFanOut;
    const std::size_t end = std::min(below.size(), begin + kFanOut);
    Block b = below[begin];
    b.bands = 0;
    for (std::size_t c = begin + 1; c < end; ++c) {
        const Block& child = below[c];
        b.minX = std::min(b.minX, child.minX);
        b.maxX = std::max(b.maxX, child.maxX);
        if (child.minY < b.minY) {
            b.minY = child.minY;
            b.lowest = child.lowest;
        }
        if (child.maxY > b.maxY) {
            b.maxY = child.maxY;
            b.highest = child.highest;
        }
        b.oneColor = b.oneColor && child.oneColor && child.color == b.color;
    }
    // Each marked band of a block below covers a stretch of Y; the bands of this block it overlaps
    // are marked.
    for (std::size_t c = begin; c < end; ++c) {
        const Block& child = below[c];
        const double height = (child.maxY - child.minY) / kBands;
        for (quint64 bits = child.bands; bits; bits &= bits - 1) {
            const int band = std::countr_zero(bits);
            const int from = bandOf(b, child.minY + band * height);
            const int to = bandOf(b, child.minY + (band + 1) * height);
            for (int k = from; k <= to; ++k)
                b.bands |= quint64(1) << k;
        }
    }
    m_levels[std::size_t(level)][std::size_t(index)] = b;
}

void SeriesBlocks::build(const QCPCurveData* data, const QRgb* colors, int count) {
    m_levels.clear();
    m_count = count;
    if (count == 0) return;
    std::vector<Block>& leaves = m_levels.emplace_back((count + kLeafSize - 1) / kLeafSize);
    for (std::size_t b = 0; b < leaves.size(); ++b) {
        const int begin = int(b) * kLeafSize;
        fillLeaf(leaves[b], data, colors, begin, std::min(count, begin + kLeafSize));
    }
    while (m_levels.back().size() > 1) {
        const std::size_t n = (m_levels.back().size() + kFanOut - 1) / kFanOut;
        m_levels.emplace_back(n);
        const int level = int(m_levels.size()) - 1;
        for (std::size_t b = 0; b < n; ++b)
            fillFromBelow(level, int(b));
    }
}

void SeriesBlocks::update(const QCPCurveData* data, const QRgb* colors, int index) {
    if (index < 0 || index >= m_count) return;
    int b = index / kLeafSize;
    fillLeaf(m_levels[0][std::size_t(b)], data, colors, b * kLeafSize,
             std::min(m_count, (b + 1) * kLeafSize));
    for (int level = 1; level < levelCount(); ++level) {
        b /= kFanOut;
        fillFromBelow(level, b);
    }
}
