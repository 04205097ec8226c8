// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StoredGraph.h"
#include "model/TPointG.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class PointList;

// A point of a list by identity: it follows its record through inserts and removals around it,
// and reads as that record while the record is in the list (a default record once it is gone).
class PointRef {
public:
    PointRef() = default;
    PointRef(std::nullptr_t) {}

    explicit operator bool() const { return m_list != nullptr; }
    bool operator==(const PointRef& o) const { return m_list == o.m_list && m_id == o.m_id; }
    bool operator==(std::nullptr_t) const { return m_list == nullptr; }

    const PointList* list() const { return m_list; }
    // The record's place in its list; -1 when it is no longer there.
    int index() const;
    TPointG value() const;

    struct Arrow {
        TPointG record;
        const TPointG* operator->() const { return &record; }
    };
    Arrow operator->() const { return {value()}; }

private:
    friend class PointList;
    PointRef(const PointList* list, quint32 id, int hint) : m_list(list), m_id(id), m_hint(hint) {}

    const PointList* m_list = nullptr;
    quint32 m_id = 0;
    mutable int m_hint = -1;
};

// An ordered list of points. List order is drawing order; nothing sorts it. When a record is
// removed, a selection that refers to it becomes none.
//
// A million-point graph must stay small, so the list keeps the coordinates and colours in one
// array (shareable with a stored graph until the first change) and the texts once per text span:
// the points made together. Identities and spans cost nothing until the list is edited out of order.
class PointList {
public:
    explicit PointList(PointRef* selection = nullptr) : m_selection(selection) {}
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;

    int count() const { return static_cast<int>(coords().size()); }
    bool isEmpty() const { return coords().empty(); }
    PointRef at(int i) const { return {this, idAt(i), i}; }
    TPointG value(int i) const;
    double x(int i) const { return coords()[std::size_t(i)].Koordin_X; }
    double y(int i) const { return coords()[std::size_t(i)].Koordin_Y; }
    qint32 color(int i) const { return coords()[std::size_t(i)].Cvet; }
    const PointTexts& texts(int i) const;
    // The text span the entry belongs to (see addTextSpan).
    int textSpanAt(int i) const { return spanAt(i); }
    // Coordinates and colours in list order.
    std::span<const StoredPoint> coordinates() const { return coords(); }
    // The same, as a value that shares them; the list copies them at its next change.
    StoredPoints sharedCoordinates() const;

    // A new text span, which points inserted with it share.
    int addTextSpan(const PointTexts& texts);
    PointRef insert(int index, const StoredPoint& point, int span);
    // Inserts many points in one pass: points[k] goes ahead of the entry currently at the k-th
    // place given (count() for the end); the places are non-decreasing, and points with the same
    // place keep their order.
    void insertMany(std::span<const int> before, std::span<const StoredPoint> points, int span);
    // Only into an empty list: the points become the list as they are, without a copy. Shared
    // points stay shared with their other holders until the list's first change.
    void adopt(std::vector<StoredPoint>&& points, int span);
    void adopt(const StoredPoints& points, int span);
    // Inserts a whole record; its texts join the span last used when they are the same.
    PointRef insert(int index, const TPointG& point);
    PointRef append(const TPointG& point) { return insert(count(), point); }
    int indexOf(const PointRef& point) const;
    // Removes the entry; false when the record is not in this list.
    bool remove(const PointRef& point);
    void removeAt(int index);
    void setValue(int index, double x, double y);
    void clear();
    // Makes the list exactly these points, all with the same texts, without copying them.
    void assign(const StoredPoints& points, const PointTexts& texts);
    void reserve(int n);

    // For the undo history, which takes whole lists away and puts them back without copying.
    // Swaps everything but the selection each list clears; identities stay unique across both.
    void swapContents(PointList& other);
    // Removes every entry of the text span in one pass (a build's points share one).
    void removeTextSpan(int span);
    // The text span the last insert used.
    int lastTextSpan() const { return m_lastSpan; }
    // What the list holds on the heap, roughly, in bytes.
    std::size_t memoryBytes() const;

private:
    friend class PointRef;
    const std::vector<StoredPoint>& coords() const { return m_coords ? *m_coords : kNone; }
    std::vector<StoredPoint>& writableCoords();
    void holdOwn(std::shared_ptr<std::vector<StoredPoint>> made);
    void holdShared(std::shared_ptr<const std::vector<StoredPoint>> shared);
    quint32 idAt(int i) const { return m_ids.empty() ? m_firstId + quint32(i) : m_ids[std::size_t(i)]; }
    int spanAt(int i) const { return m_spanOf.empty() ? m_soleSpan : int(m_spanOf[std::size_t(i)]); }
    void spellOutIds();
    void spellOutSpans();
    void forget(quint32 id);

    static const std::vector<StoredPoint> kNone;
    std::shared_ptr<const std::vector<StoredPoint>> m_coords;
    // Empty while the identities are m_firstId, m_firstId + 1, ... in list order.
    std::vector<quint32> m_ids;
    quint32 m_firstId = 1;
    quint32 m_nextId = 1;
    // Empty while every point is of m_soleSpan.
    std::vector<quint32> m_spanOf;
    int m_soleSpan = 0;
    std::vector<PointTexts> m_spanTexts;
    int m_lastSpan = -1;
    // m_coords as this list made them, to change in place while nobody else holds them; null while
    // they came from outside, as they are copied at the first change.
    std::vector<StoredPoint>* m_ownCoords = nullptr;
    PointRef* m_selection;
};

// One past the last entry, by list position, whose Koordin_X is <= x; 0 when there is none.
// On an unsorted list the last qualifying entry decides, even with larger X values ahead of it.
int findInsertIndex(const PointList& list, double x);
// Where inserting the points one after another, each at findInsertIndex of the list as it then
// is, puts them, for PointList::insertMany: the place of each in the list as it currently is, and the
// order of the points (indices into points). Linear in the list and O(m log m) in the points,
// where inserting them one by one scans the list for each. No point's X may be NaN.
struct Placement {
    std::vector<int> before;
    std::vector<int> order; // empty when the points stay in the order given
};
Placement placeByInsertRule(std::span<const StoredPoint> list, std::span<const StoredPoint> points);
