#pragma once

#include "model/TPointG.h"

#include <memory>
#include <vector>

// An ordered list of points that owns its records. List order is drawing order; nothing sorts it.
// When a record is released, a selection that refers to it becomes none.
class PointList {
public:
    explicit PointList(TPointG** selection = nullptr) : m_selection(selection) {}
    ~PointList() { clear(); }
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;

    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    TPointG* at(int i) const { return m_items[static_cast<std::size_t>(i)].get(); }
    TPointG* operator[](int i) const { return at(i); }

    TPointG* insert(int index, std::unique_ptr<TPointG> point);
    TPointG* append(std::unique_ptr<TPointG> point);
    int indexOf(const TPointG* point) const;
    // Removes and releases the entry; false when the record is not in this list.
    bool remove(const TPointG* point);
    void clear();
    void reserve(int n) { m_items.reserve(static_cast<std::size_t>(n)); }

private:
    void forget(const TPointG* point);

    std::vector<std::unique_ptr<TPointG>> m_items;
    TPointG** m_selection;
};

// One past the last entry, by list position, whose Koordin_X is <= x; 0 when there is none.
// On an unsorted list the last qualifying entry decides, even with larger X values before it.
int findInsertIndex(const PointList& list, double x);
