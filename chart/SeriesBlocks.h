#pragma once

#include <qcustomplot.h>

#include <algorithm>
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
    static constexpr int kBands = 64;

    struct Block {
        double minX, maxX, minY, maxY;
        int lowest, highest; // the first point with the smallest Y, and with the largest
        QRgb color;
        bool oneColor; // every point of the block has color
        // Which of kBands equal bands of [minY, maxY] hold a point. A band of a block above the
        // lowest level is marked when a marked band of one of its blocks overlaps it, so it may be
        // marked by a band's width more than its points alone would mark.
        quint64 bands;
    };

    void build(const QCPCurveData* data, const QRgb* colors, int count);
    // After the value at index moved: its block and the blocks above it take the new value.
    void update(const QCPCurveData* data, const QRgb* colors, int index);
    void clear() { m_levels.clear(); }

    bool isEmpty() const { return m_levels.empty(); }
    int count() const { return m_count; }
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
    // The band of a block that the value falls in.
    static int bandOf(const Block& b, double y);

private:
    void fillLeaf(Block& b, const QCPCurveData* data, const QRgb* colors, int begin, int end) const;
    void fillFromBelow(int level, int index);

    std::vector<std::vector<Block>> m_levels;
    int m_count = 0;
};
