// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/SeriesBlocks.h"

#include <cmath>
#include <limits>

// Makes room for the lowest level only: 130 points give 3 blocks. With a count of 0 there is no
// level at all, which finish() and isEmpty() rely on.
void SeriesBlocks::reset(int count) {
    m_levels.clear();
    m_count = count;
    if (count > 0) m_levels.emplace_back(std::size_t(leafCount()));
}

void SeriesBlocks::fillLeaf(int leaf, const QCPCurveData* data, const QRgb* colors) {
    const int begin = leaf * kLeafSize, end = std::min(m_count, begin + kLeafSize);
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The bounds start inverted, so a block of breaks only keeps min > max and hasPoints() is
    // false.
    Block b{inf, -inf, inf, -inf, begin, begin, colors[begin], true, false, {}};
    for (int i = begin; i < end; ++i) {
        const double x = data[i].key, y = data[i].value;
        b.oneColor = b.oneColor && colors[i] == b.color;
        if (std::isnan(y)) {
            b.breaks = true;
            continue;
        }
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
    }
    // The bands need the final minY and maxY, hence a second pass. With Y from 0 to 512, the value
    // 100 falls in band 50.
    const Bands band(b);
    for (int i = begin; i < end; ++i)
        if (!std::isnan(data[i].value)) b.bands.set(band(data[i].value));
    m_levels[0][std::size_t(leaf)] = b;
}

void SeriesBlocks::fillFromBelow(int level, int index) {
    const std::vector<Block>& below = m_levels[std::size_t(level - 1)];
    const auto [from, to] = children(level, index);
    Block b = below[std::size_t(from)];
    // The first child's bands divide its own range of Y, not this block's, so they are dropped and
    // worked out again below.
    b.bands = {};
    for (int c = from + 1; c < to; ++c) {
        const Block& child = below[std::size_t(c)];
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
        b.breaks = b.breaks || child.breaks;
    }
    // Each marked band of a block below covers a stretch of Y; the bands of this block it overlaps
    // are marked.
    const Bands band(b);
    for (int c = from; c < to; ++c) {
        const Block& child = below[std::size_t(c)];
        if (!child.hasPoints()) continue;
        const double height = (child.maxY - child.minY) / kBands;
        // If a child spans Y 0 to 256 and this block 0 to 1024, the child's band 7 covers 7 to 8
        // and marks bands 1 and 2 here.
        child.bands.forEach(
            [&](int j) { b.bands.set(band(child.minY + j * height), band(child.minY + (j + 1) * height)); });
    }
    m_levels[std::size_t(level)][std::size_t(index)] = b;
}

// Adds levels until one has a single block, which top() returns: 1000 points give 16 blocks, then
// 2, then 1.
void SeriesBlocks::finish() {
    if (m_levels.empty()) return;
    while (m_levels.back().size() > 1) {
        const std::size_t n = (m_levels.back().size() + kFanOut - 1) / kFanOut;
        m_levels.emplace_back(n);
        const int level = int(m_levels.size()) - 1;
        for (std::size_t b = 0; b < n; ++b)
            fillFromBelow(level, int(b));
    }
}

void SeriesBlocks::build(const QCPCurveData* data, const QRgb* colors, int count) {
    reset(count);
    for (int leaf = 0; leaf < leafCount(); ++leaf)
        fillLeaf(leaf, data, colors);
    finish();
}

// Refills the whole leaf, since the moved value may have held a bound that now shrinks. The levels
// go upwards because each reads the one below: index 1000 refreshes leaf 15, then block 1, then
// block 0.
void SeriesBlocks::update(const QCPCurveData* data, const QRgb* colors, int index) {
    if (index < 0 || index >= m_count) return;
    int b = index / kLeafSize;
    fillLeaf(b, data, colors);
    for (int level = 1; level < levelCount(); ++level) {
        b /= kFanOut;
        fillFromBelow(level, b);
    }
}
