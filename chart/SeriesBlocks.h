// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

// The values of a series grouped into blocks of consecutive points, and blocks of blocks, each
// with the bounds of its points. Drawing and finding a point pass over a whole block that lies off
// the picture or inside one pixel column instead of visiting its points, so a zoom or pan step on
// a graph of millions of points costs about as much as the pixels it shows.
class SeriesBlocks {
public:
    static constexpr int kLeafSize = 64; // points in a block of the lowest level
    static constexpr int kFanOut = 8;    // blocks of one level in a block of the next
    static constexpr int kBands = 256;

    // A set of bands, one bit each.
    struct BandSet {
        std::array<quint64, kBands / 64> words{};
        void set(int band) { words[std::size_t(band >> 6)] |= quint64(1) << (band & 63); }
        void set(int from, int to) {
            for (int w = from >> 6; w <= to >> 6; ++w) {
                const int lo = std::max(from, w * 64) & 63, hi = std::min(to, w * 64 + 63) & 63;
                words[std::size_t(w)] |= ((quint64(2) << hi) - 1) & ~((quint64(1) << lo) - 1);
            }
        }
        template <class F> void forEach(F f) const {
            for (std::size_t w = 0; w < words.size(); ++w)
                for (quint64 bits = words[w]; bits; bits &= bits - 1)
                    f(int(w * 64) + std::countr_zero(bits));
        }
    };

    struct Block {
        double minX, maxX, minY, maxY;
        int lowest, highest; // the first point with the smallest Y, and with the largest
        QRgb color;
        bool oneColor; // every point of the block has color
        // Breaks (model/CurveBreak.h) count in none of the bounds: a block of breaks only has none
        // (min > max), and one holding a break cannot be drawn as a whole.
        bool breaks;
        bool hasPoints() const { return minX <= maxX; }
        // Which of kBands equal bands of [minY, maxY] hold a point. A band of a block above the
        // lowest level is marked when a marked band of one of its blocks overlaps it, so it may be
        // marked by a band's width more than its points alone would mark.
        BandSet bands;
    };

    // Building: reset, then every block of the lowest level as its points are ready, then finish.
    void reset(int count);
    void fillLeaf(int leaf, const QCPCurveData* data, const QRgb* colors);
    void finish();
    void build(const QCPCurveData* data, const QRgb* colors, int count);
    // After the value at index moved: its block and the blocks above it take the new value.
    void update(const QCPCurveData* data, const QRgb* colors, int index);
    void clear() {
        m_levels.clear();
        m_count = 0;
    }

    bool isEmpty() const { return m_levels.empty(); }
    int count() const { return m_count; }
    int leafCount() const { return (m_count + kLeafSize - 1) / kLeafSize; }
    int levelCount() const { return int(m_levels.size()); }
    const std::vector<Block>& level(int l) const { return m_levels[std::size_t(l)]; }
    const Block& top() const { return m_levels.back().front(); }
    // The points a block of the level spans.
    static qsizetype blockSize(int level) {
        qsizetype size = kLeafSize;
        for (int l = 0; l < level; ++l)
            size *= kFanOut;
        return size;
    }
    // The points of a block: [first, second).
    std::pair<int, int> range(int level, int index) const {
        const qsizetype begin = qsizetype(index) * blockSize(level);
        return {int(begin), int(std::min<qsizetype>(m_count, begin + blockSize(level)))};
    }
    // The blocks one level down that make up a block: [first, second).
    std::pair<int, int> children(int level, int index) const {
        const int below = int(m_levels[std::size_t(level - 1)].size());
        return {index * kFanOut, std::min(below, (index + 1) * kFanOut)};
    }

    // Which band of a block a value falls in.
    class Bands {
    public:
        explicit Bands(const Block& b)
            : m_min(b.minY), m_scale(b.maxY > b.minY ? kBands / (b.maxY - b.minY) : 0.0) {}
        int operator()(double y) const {
            const double t = (y - m_min) * m_scale;
            // A block of Y too far apart for a double has no scale: inf * 0 gives no number.
            if (!(t > 0)) return 0;
            return t >= kBands ? kBands - 1 : int(t);
        }

    private:
        double m_min, m_scale;
    };

private:
    void fillFromBelow(int level, int index);

    std::vector<std::vector<Block>> m_levels;
    int m_count = 0;
};
