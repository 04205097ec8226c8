// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PointList.h"

#include "model/PointOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

const std::vector<StoredPoint> PointList::kNone;

int PointRef::index() const {
    if (!m_list) return -1;
    m_hint = m_list->indexOf(*this);
    return m_hint;
}

TPointG PointRef::value() const {
    const int i = index();
    return i < 0 ? TPointG() : m_list->value(i);
}

TPointG PointList::value(int i) const {
    TPointG p;
    static_cast<PointTexts&>(p) = texts(i);
    const StoredPoint& c = coords()[std::size_t(i)];
    p.Koordin_X = c.Koordin_X;
    p.Koordin_Y = c.Koordin_Y;
    p.Cvet = c.Cvet;
    return p;
}

const PointTexts& PointList::texts(int i) const {
    static const PointTexts none;
    const int span = spanAt(i);
    return span < int(m_spanTexts.size()) ? m_spanTexts[std::size_t(span)] : none;
}

StoredPoints PointList::sharedCoordinates() const {
    return m_coords ? StoredPoints(m_coords) : StoredPoints();
}

std::vector<StoredPoint>& PointList::writableCoords() {
    if (!m_ownCoords || m_coords.use_count() > 1)
        holdOwn(m_coords ? std::make_shared<std::vector<StoredPoint>>(*m_coords)
                         : std::make_shared<std::vector<StoredPoint>>());
    return *m_ownCoords;
}

void PointList::holdOwn(std::shared_ptr<std::vector<StoredPoint>> made) {
    m_ownCoords = made.get();
    m_coords = std::move(made);
}

void PointList::holdShared(std::shared_ptr<const std::vector<StoredPoint>> shared) {
    m_ownCoords = nullptr;
    m_coords = std::move(shared);
}

int PointList::addTextSpan(const PointTexts& texts) {
    m_spanTexts.push_back(texts);
    m_lastSpan = int(m_spanTexts.size()) - 1;
    return m_lastSpan;
}

PointRef PointList::insert(int index, const TPointG& point) {
    const int span =
        m_lastSpan >= 0 && m_spanTexts[std::size_t(m_lastSpan)] == point ? m_lastSpan : addTextSpan(point);
    return insert(index, {point.Koordin_X, point.Koordin_Y, point.Cvet}, span);
}

PointRef PointList::insert(int index, const StoredPoint& point, int span) {
    const int n = count();
    index = std::clamp(index, 0, n);
    if (n == 0) {
        m_ids.clear();
        m_firstId = m_nextId;
        m_spanOf.clear();
        m_soleSpan = span;
    }
    if (!m_ids.empty() || index != n || m_nextId != m_firstId + quint32(n)) spellOutIds();
    if (!m_spanOf.empty() || span != m_soleSpan) spellOutSpans();
    auto& c = writableCoords();
    c.insert(c.begin() + index, point);
    const quint32 id = m_nextId++;
    if (!m_ids.empty()) m_ids.insert(m_ids.begin() + index, id);
    if (!m_spanOf.empty()) m_spanOf.insert(m_spanOf.begin() + index, quint32(span));
    m_lastSpan = span;
    return {this, id, index};
}

void PointList::insertMany(std::span<const int> before, std::span<const StoredPoint> points, int span) {
    const int n = count();
    const std::size_t m = points.size();
    if (n == 0) {
        // A new list: one copy, and identities and text spans implicit.
        adopt(std::vector<StoredPoint>(points.begin(), points.end()), span);
        return;
    }
    if (std::all_of(before.begin(), before.end(), [n](int b) { return b >= n; })) {
        // All at the end: the identities and text spans stay implicit where they were.
        reserve(n + int(m));
        for (const StoredPoint& p : points)
            insert(count(), p, span);
        return;
    }
    spellOutIds();
    if (!m_spanOf.empty() || span != m_soleSpan) spellOutSpans();
    const std::vector<StoredPoint>& old = coords();
    std::vector<StoredPoint> merged;
    std::vector<quint32> ids, spans;
    merged.reserve(std::size_t(n) + m);
    ids.reserve(std::size_t(n) + m);
    if (!m_spanOf.empty()) spans.reserve(std::size_t(n) + m);
    std::size_t k = 0;
    for (int i = 0; i <= n; ++i) {
        for (; k < m && before[k] <= i; ++k) {
            merged.push_back(points[k]);
            ids.push_back(m_nextId + quint32(k));
            if (!m_spanOf.empty()) spans.push_back(quint32(span));
        }
        if (i == n) break;
        merged.push_back(old[std::size_t(i)]);
        ids.push_back(m_ids[std::size_t(i)]);
        if (!m_spanOf.empty()) spans.push_back(m_spanOf[std::size_t(i)]);
    }
    holdOwn(std::make_shared<std::vector<StoredPoint>>(std::move(merged)));
    m_ids = std::move(ids);
    if (!m_spanOf.empty()) m_spanOf = std::move(spans);
    m_nextId += quint32(m);
    m_lastSpan = span;
}

void PointList::adopt(std::vector<StoredPoint>&& points, int span) {
    auto made = std::make_shared<std::vector<StoredPoint>>(std::move(points));
    std::vector<StoredPoint>* own = made.get();
    adopt(StoredPoints(std::shared_ptr<const std::vector<StoredPoint>>(std::move(made))), span);
    // Made for this list alone: its changes need no copy first.
    m_ownCoords = own;
}

void PointList::adopt(const StoredPoints& points, int span) {
    Q_ASSERT(isEmpty());
    holdShared(points.shared());
    m_ids.clear();
    m_firstId = m_nextId;
    m_nextId += quint32(points.size());
    m_spanOf.clear();
    m_soleSpan = span;
    m_lastSpan = span;
}

void PointList::spellOutIds() {
    if (!m_ids.empty() || isEmpty()) return;
    m_ids.resize(coords().size());
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        m_ids[i] = m_firstId + quint32(i);
}

void PointList::spellOutSpans() {
    if (!m_spanOf.empty() || isEmpty()) return;
    m_spanOf.assign(coords().size(), quint32(m_soleSpan));
}

int PointList::indexOf(const PointRef& point) const {
    if (point.m_list != this) return -1;
    const int n = count();
    if (point.m_hint >= 0 && point.m_hint < n && idAt(point.m_hint) == point.m_id) return point.m_hint;
    if (m_ids.empty()) {
        const qint64 i = qint64(point.m_id) - qint64(m_firstId);
        return i >= 0 && i < n ? int(i) : -1;
    }
    const auto it = std::find(m_ids.begin(), m_ids.end(), point.m_id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

bool PointList::remove(const PointRef& point) {
    const int i = indexOf(point);
    if (i < 0) return false;
    removeAt(i);
    return true;
}

void PointList::removeAt(int index) {
    forget(idAt(index));
    spellOutIds();
    spellOutSpans();
    auto& c = writableCoords();
    c.erase(c.begin() + index);
    m_ids.erase(m_ids.begin() + index);
    m_spanOf.erase(m_spanOf.begin() + index);
}

void PointList::setValue(int index, double x, double y) {
    StoredPoint& p = writableCoords()[std::size_t(index)];
    p.Koordin_X = x;
    p.Koordin_Y = y;
}

void PointList::clear() {
    if (m_selection && m_selection->m_list == this) *m_selection = nullptr;
    holdShared(nullptr);
    m_ids.clear();
    m_firstId = m_nextId;
    m_spanOf.clear();
    m_spanTexts.clear();
    m_soleSpan = 0;
    m_lastSpan = -1;
}

void PointList::assign(const StoredPoints& points, const PointTexts& texts) {
    clear();
    holdShared(points.shared());
    m_nextId = m_firstId + quint32(points.size());
    m_soleSpan = addTextSpan(texts);
}

void PointList::reserve(int n) {
    writableCoords().reserve(std::size_t(n));
}

void PointList::swapContents(PointList& other) {
    std::swap(m_coords, other.m_coords);
    std::swap(m_ids, other.m_ids);
    std::swap(m_firstId, other.m_firstId);
    std::swap(m_spanOf, other.m_spanOf);
    std::swap(m_soleSpan, other.m_soleSpan);
    std::swap(m_spanTexts, other.m_spanTexts);
    std::swap(m_lastSpan, other.m_lastSpan);
    std::swap(m_ownCoords, other.m_ownCoords);
    // A record taken away and brought back keeps its identity, so a reference to it made earlier
    // reads it again; a record made meanwhile must not get the same one.
    m_nextId = other.m_nextId = std::max(m_nextId, other.m_nextId);
}

void PointList::removeTextSpan(int span) {
    if (isEmpty()) return;
    if (m_spanOf.empty() && m_soleSpan != span) return;
    if (m_spanOf.empty()) {
        // The whole list is the span: shared coordinates are let go of rather than copied first.
        if (m_selection && indexOf(*m_selection) >= 0) *m_selection = nullptr;
        holdShared(nullptr);
        m_ids.clear();
        return;
    }
    spellOutIds();
    spellOutSpans();
    auto& c = writableCoords();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (int(m_spanOf[i]) == span) {
            forget(m_ids[i]);
            continue;
        }
        c[kept] = c[i];
        m_ids[kept] = m_ids[i];
        m_spanOf[kept] = m_spanOf[i];
        ++kept;
    }
    c.resize(kept);
    m_ids.resize(kept);
    m_spanOf.resize(kept);
}

std::size_t PointList::memoryBytes() const {
    std::size_t bytes = m_coords ? m_coords->capacity() * sizeof(StoredPoint) : 0;
    bytes += (m_ids.capacity() + m_spanOf.capacity()) * sizeof(quint32);
    for (const PointTexts& t : m_spanTexts)
        bytes += sizeof t + sizeof(QChar) * std::size_t(t.Dat.capacity() + t.Opisanie.capacity() +
                                                        t.X.capacity() + t.Y.capacity() +
                                                        t.Name_Grafika.capacity() + t.Формула.capacity());
    return bytes;
}

void PointList::forget(quint32 id) {
    if (m_selection && m_selection->m_list == this && m_selection->m_id == id) *m_selection = nullptr;
}

int findInsertIndex(const PointList& list, double x) {
    // Scanning from the end finds the last qualifying entry first, which is the same answer as a
    // full forward scan and costs one step when points arrive in rising X.
    const auto c = list.coordinates();
    for (int i = int(c.size()) - 1; i >= 0; --i)
        if (x >= c[std::size_t(i)].Koordin_X) return i + 1;
    return 0;
}

namespace {
struct SortKey {
    quint64 x;
    quint32 home;
    int k;
};

// X as bits that sort as the numbers do; -0 and +0 are equal to the rule, so they sort alike.
quint64 orderedBits(double x) {
    const auto bits = std::bit_cast<quint64>(x == 0.0 ? 0.0 : x);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

constexpr int kDigitBits = 11;
constexpr std::size_t kDigitMask = (std::size_t(1) << kDigitBits) - 1;

// One stable counting pass by a digit; a digit that is the same everywhere costs one count.
template <class Digit> void radixPass(std::vector<SortKey>& keys, std::vector<SortKey>& spare, Digit digit) {
    std::array<std::size_t, kDigitMask + 1> start{};
    for (const SortKey& key : keys)
        ++start[digit(key)];
    if (std::find(start.begin(), start.end(), keys.size()) != start.end()) return;
    std::size_t sum = 0;
    for (std::size_t& s : start)
        sum += std::exchange(s, sum);
    for (const SortKey& key : keys)
        spare[start[digit(key)]++] = key;
    keys.swap(spare);
}
} // namespace

namespace {
// So few points that sorting them by insertion costs less than another counting pass.
constexpr std::size_t kInsertionSortMax = 32;
constexpr int kMinDigitBits = 4;

void insertionSortByX(StoredPoint* p, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const StoredPoint v = p[i];
        const quint64 key = orderedBits(v.Koordin_X);
        std::size_t j = i;
        for (; j > 0 && key < orderedBits(p[j - 1].Koordin_X); --j)
            p[j] = p[j - 1];
        p[j] = v;
    }
}

// Most significant digit first: after a pass or two the buckets fit in the cache, and the low
// bits of X, which only order near neighbours, are never passed over in main memory. Every
// counting pass is stable, so equal X keep the order given.
class MsdSort {
public:
    // from holds n points whose keys agree above bit `bits`; to is as much room elsewhere. The
    // points end up sorted where the caller's were: in from when fromIsHome, else in to.
    void sort(StoredPoint* from, StoredPoint* to, std::size_t n, int bits, std::size_t level,
              bool fromIsHome) {
        while (n > kInsertionSortMax && bits > 0) {
            // A digit about as wide as the points are many: few empty buckets, few points in each.
            const int width =
                std::min(bits, std::clamp(int(std::bit_width(n)) - 2, kMinDigitBits, kDigitBits));
            const int shift = bits - width;
            const std::size_t buckets = std::size_t(1) << width;
            bits = shift;
            if (level == m_counts.size()) m_counts.emplace_back();
            Counts& count = m_counts[level];
            std::fill_n(count.begin(), buckets, 0);
            for (const StoredPoint* p = from; p != from + n; ++p)
                ++count[std::size_t(orderedBits(p->Koordin_X) >> shift) & (buckets - 1)];
            // A digit that is the same everywhere: on to the next, nothing moved.
            if (std::find(count.begin(), count.begin() + buckets, n) != count.begin() + buckets) continue;
            quint32 sum = 0;
            for (std::size_t d = 0; d < buckets; ++d)
                sum += std::exchange(count[d], sum);
            for (const StoredPoint* p = from; p != from + n; ++p)
                to[count[std::size_t(orderedBits(p->Koordin_X) >> shift) & (buckets - 1)]++] = *p;
            // At this point each bucket ends where its count says.
            std::size_t begin = 0;
            for (std::size_t d = 0; d < buckets; ++d) {
                const std::size_t end = count[d];
                if (end != begin) sort(to + begin, from + begin, end - begin, bits, level + 1, !fromIsHome);
                begin = end;
            }
            return;
        }
        if (bits > 0) insertionSortByX(from, n); // else every X here is the same
        if (!fromIsHome) std::copy(from, from + n, to);
    }

private:
    using Counts = std::array<quint32, kDigitMask + 1>;
    // One histogram a level, as a level's buckets are read after its children ran; a deque, so
    // a deeper level added keeps the ones above where they are.
    std::deque<Counts> m_counts;
};

// Room for points that is always written ahead of being read, so never filled in. A million points
// take 24 MB: in 4 KB pages that is thousands of page faults, which cost more than the sort's
// passes over them; where the system has 2 MB pages, a few faults take it all.
class Scratch {
public:
    explicit Scratch(std::size_t count) : m_bytes(count * sizeof(StoredPoint)) {
#ifdef __linux__
        constexpr std::size_t kHugePage = std::size_t(2) << 20;
        if (m_bytes >= kHugePage) {
            m_mapped = m_bytes + kHugePage;
            void* raw = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED) throw std::bad_alloc();
            m_raw = static_cast<std::byte*>(raw);
            // Only whole 2 MB pages can be advised; a refusal leaves ordinary pages.
            const auto first = (reinterpret_cast<std::uintptr_t>(m_raw) + kHugePage - 1) & ~(kHugePage - 1);
            m_data = reinterpret_cast<StoredPoint*>(first);
            madvise(m_data, m_bytes, MADV_HUGEPAGE);
            return;
        }
#endif
        m_owned.reset(new std::byte[m_bytes]);
        m_data = reinterpret_cast<StoredPoint*>(m_owned.get());
    }
    ~Scratch() {
#ifdef __linux__
        if (m_raw) munmap(m_raw, m_mapped);
#endif
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    StoredPoint* data() const {
        return m_data;
    }

private:
    std::size_t m_bytes;
    std::size_t m_mapped = 0;
    std::byte* m_raw = nullptr;
    std::unique_ptr<std::byte[]> m_owned;
    StoredPoint* m_data = nullptr;
};
} // namespace

void sortByX(std::vector<StoredPoint>& points) {
    Q_ASSERT(std::none_of(points.begin(), points.end(),
                          [](const StoredPoint& p) { return std::isnan(p.Koordin_X); }));
    Q_ASSERT(points.size() <= std::numeric_limits<quint32>::max());
    if (points.size() <= kInsertionSortMax) {
        insertionSortByX(points.data(), points.size());
        return;
    }
    const Scratch spare(points.size());
    MsdSort().sort(points.data(), spare.data(), points.size(), 64, 0, true);
}

Placement placeByInsertRule(std::span<const StoredPoint> list, std::span<const StoredPoint> points) {
    Q_ASSERT(std::none_of(points.begin(), points.end(),
                          [](const StoredPoint& p) { return std::isnan(p.Koordin_X); }));
    // findInsertIndex answers with the last entry whose X is not larger, so only entries smaller
    // than everything after them can ever answer: their X rise along the list. A point goes right
    // after the last of them with X not larger, and stays there, as the entries behind it in the
    // list are all larger. Points that go after the same entry end up in rising X, equal ones in
    // the order they came; a point goes after points ahead of it when it is not smaller.
    std::vector<int> lows;
    double low = 0.0;
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const double x = list[std::size_t(i)].Koordin_X;
        if (std::isnan(x)) continue; // never not larger than anything
        if (lows.empty() || x < low) {
            lows.push_back(i);
            low = x;
        }
    }
    std::reverse(lows.begin(), lows.end());
    std::vector<int> home(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double x = points[k].Koordin_X;
        const auto after = std::upper_bound(
            lows.begin(), lows.end(), x, [&](double v, int i) { return v < list[std::size_t(i)].Koordin_X; });
        home[k] = after == lows.begin() ? 0 : *(after - 1) + 1;
    }
    // Measurements mostly come in rising X: then they are in place already.
    bool inOrder = true;
    for (std::size_t k = 1; k < points.size() && inOrder; ++k)
        inOrder = home[k - 1] < home[k] ||
                  (home[k - 1] == home[k] && !(points[k].Koordin_X < points[k - 1].Koordin_X));
    if (inOrder) return {std::move(home), {}};
    // Sorted by place, then X, then arrival: a stable radix sort, by X and then by place, keeps
    // the arrival order among equals and takes a few passes over a million points.
    std::vector<SortKey> keys(points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        keys[k] = {orderedBits(points[k].Koordin_X), quint32(home[k]), int(k)};
    std::vector<SortKey> spare(keys.size());
    for (int shift = 0; shift < 64; shift += kDigitBits)
        radixPass(keys, spare,
                  [shift](const SortKey& key) { return std::size_t(key.x >> shift) & kDigitMask; });
    for (int shift = 0; shift < 32; shift += kDigitBits)
        radixPass(keys, spare,
                  [shift](const SortKey& key) { return std::size_t(key.home >> shift) & kDigitMask; });
    Placement placement;
    placement.order.reserve(points.size());
    placement.before.reserve(points.size());
    for (const SortKey& key : keys) {
        placement.order.push_back(key.k);
        placement.before.push_back(int(key.home));
    }
    return placement;
}
