#include "model/PointList.h"

#include <algorithm>

TPointG* PointList::insert(int index, std::unique_ptr<TPointG> point) {
    index = std::clamp(index, 0, count());
    return m_items.insert(m_items.begin() + index, std::move(point))->get();
}

TPointG* PointList::append(std::unique_ptr<TPointG> point) {
    m_items.push_back(std::move(point));
    return m_items.back().get();
}

int PointList::indexOf(const TPointG* point) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == point) return static_cast<int>(i);
    return -1;
}

bool PointList::remove(const TPointG* point) {
    const int i = indexOf(point);
    if (i < 0) return false;
    forget(point);
    m_items.erase(m_items.begin() + i);
    return true;
}

void PointList::clear() {
    if (m_selection && *m_selection) {
        for (const auto& p : m_items)
            if (p.get() == *m_selection) {
                *m_selection = nullptr;
                break;
            }
    }
    m_items.clear();
}

void PointList::forget(const TPointG* point) {
    if (m_selection && *m_selection == point) *m_selection = nullptr;
}

int findInsertIndex(const PointList& list, double x) {
    // Scanning from the end finds the last qualifying entry first, which is the same answer as a
    // full forward scan and costs one step when points arrive in rising X.
    for (int i = list.count() - 1; i >= 0; --i)
        if (x >= list.at(i)->Koordin_X) return i + 1;
    return 0;
}
