#include "model/GraphDocument.h"

#include "model/PointOrder.h"

#include <algorithm>
#include <cmath>

GraphDocument::GraphDocument(QObject* parent) : QObject(parent) {}

void GraphDocument::emitChange(GraphSlot slot, Changes what, int index) {
    emit changed(slot, what, index);
}

PointRef GraphDocument::insertPoint(GraphSlot slot, const StoredPoint& point, const PointTexts& texts) {
    PointList& l = writable(slot);
    const PointRef added = l.insert(findInsertIndex(l, point.Koordin_X), point, l.addTexts(texts));
    emitChange(slot, Points);
    return added;
}

namespace {

// Puts the points in by the insertion rule, in the order given; shared (when given) holds the
// same points, which an empty list then takes without a copy.
void insertByRule(PointList& l, std::span<const StoredPoint> points, const StoredPoints* shared, int run) {
    if (std::any_of(points.begin(), points.end(),
                    [](const StoredPoint& p) { return std::isnan(p.Koordin_X); })) {
        // A NaN goes first whatever stands there: one by one, as the rule reads.
        for (const StoredPoint& p : points)
            l.insert(findInsertIndex(l, p.Koordin_X), p, run);
        return;
    }
    if (l.isEmpty()) {
        // Into nothing the rule only sorts by X, keeping equal ones in the order given.
        const bool rising =
            std::adjacent_find(points.begin(), points.end(), [](const auto& a, const auto& b) {
                return b.Koordin_X < a.Koordin_X;
            }) == points.end();
        if (rising && shared) {
            l.adopt(*shared, run);
        } else {
            std::vector<StoredPoint> ordered(points.begin(), points.end());
            if (!rising) sortByX(ordered);
            l.adopt(std::move(ordered), run);
        }
        return;
    }
    const Placement placement = placeByInsertRule(l.coordinates(), points);
    if (placement.order.empty()) {
        l.insertMany(placement.before, points, run);
        return;
    }
    std::vector<StoredPoint> ordered;
    ordered.reserve(points.size());
    for (int k : placement.order)
        ordered.push_back(points[std::size_t(k)]);
    l.insertMany(placement.before, ordered, run);
}

} // namespace

void GraphDocument::insertRun(GraphSlot slot, int index, std::span<const StoredPoint> points,
                              const PointTexts& texts) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    const std::vector<int> before(points.size(), std::clamp(index, 0, l.count()));
    try {
        l.insertMany(before, points, l.addTexts(texts));
    } catch (...) {
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

void GraphDocument::insertPoints(GraphSlot slot, std::span<const StoredPoint> points,
                                 const PointTexts& texts) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    try {
        insertByRule(l, points, nullptr, l.addTexts(texts));
    } catch (...) {
        // Whatever went in before a failure is announced all the same.
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

void GraphDocument::insertShared(GraphSlot slot, const StoredPoints& points, const PointTexts& texts,
                                 std::optional<int> at) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    if (!l.isEmpty()) {
        if (at)
            insertRun(slot, *at, points, texts);
        else
            insertPoints(slot, points, texts);
        return;
    }
    try {
        const int run = l.addTexts(texts);
        // A run into an empty list is the points as given.
        if (at)
            l.adopt(points, run);
        else
            insertByRule(l, points, &points, run);
    } catch (...) {
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

void GraphDocument::replacePoints(GraphSlot slot, std::span<const TPointG> points) {
    PointList& l = writable(slot);
    l.clear();
    m_origins[std::size_t(listIndex(slot))] = {};
    try {
        l.reserve(int(points.size()));
        for (const TPointG& p : points)
            l.append(p);
    } catch (...) {
        emitChange(slot, Points | Selection);
        throw;
    }
    emitChange(slot, Points | Selection);
}

bool GraphDocument::removeSelectedPoint(GraphSlot slot) {
    PointList& l = writable(slot);
    if (!l.remove(m_selected)) return false;
    emitChange(slot, Points | Selection);
    return true;
}

void GraphDocument::clear(GraphSlot slot) {
    writable(slot).clear();
    m_origins[std::size_t(listIndex(slot))] = {};
    // A selection in the other list goes too: the chart has nothing picked after a clear.
    m_selected = nullptr;
    emitChange(slot, Points | Selection);
}

void GraphDocument::movePoint(GraphSlot slot, int index, double x, double y) {
    writable(slot).setValue(index, x, y);
    emitChange(slot, Value, index);
}

void GraphDocument::loadStored(GraphSlot slot, const StoredGraph& graph) {
    PointList& l = writable(slot);
    l.assign(graph.points, PointTexts());
    m_selected = nullptr;
    m_origins[std::size_t(listIndex(slot))] = {l.isEmpty() ? -1 : l.textsRunAt(0), graph.master};
    const MasterRow& m = graph.master;
    GraphHeader& h = m_headers[std::size_t(slot)];
    h.name = m.Name_Grafika;
    h.date = m.Dat;
    h.description = m.Opisanie;
    h.formula = m.Formula;
    if (slotTraits(slot).axisCaptions) {
        h.axisX = m.Название_X;
        h.axisY = m.Название_Y;
    }
    emitChange(slot, Points | Header | Selection);
}

MasterRow GraphDocument::masterToSave(GraphSlot slot) const {
    MasterRow row;
    row.НомерГрафика = databaseKind(slot);
    const PointList& l = list(slot);
    if (l.isEmpty()) return row;
    const Origin& origin = m_origins[std::size_t(listIndex(slot))];
    if (origin.run >= 0 && l.textsRunAt(0) == origin.run) {
        row.Name_Grafika = origin.master.Name_Grafika;
        row.Dat = origin.master.Dat;
        row.Opisanie = origin.master.Opisanie;
        if (slotTraits(slot).formula) row.Formula = origin.master.Formula;
    } else {
        const PointTexts& t = l.texts(0);
        row.Name_Grafika = t.Name_Grafika;
        row.Dat = t.Dat;
        row.Opisanie = t.Opisanie;
        if (slotTraits(slot).formula) row.Formula = t.Формула;
    }
    return row;
}

void GraphDocument::setHeader(GraphSlot slot, const GraphHeader& header) {
    if (m_headers[std::size_t(slot)] == header) return;
    m_headers[std::size_t(slot)] = header;
    emitChange(slot, Header);
}

void GraphDocument::setLook(GraphSlot slot, const GraphLook& look) {
    GraphLook& kept = m_looks[std::size_t(listIndex(slot))];
    if (kept == look) return;
    kept = look;
    emitChange(slot, Look);
}

void GraphDocument::setView3D(bool on) {
    if (m_view3D == on) return;
    m_view3D = on;
    emitChange(GraphSlot::Graph1, Scene);
}

void GraphDocument::setPicture(const QString& path, const QImage& picture) {
    m_picturePath = path;
    m_picture = picture;
    emitChange(GraphSlot::Graph1, Scene);
}

void GraphDocument::pick(GraphSlot slot, int valueIndex) {
    const PointList& l = list(slot);
    m_selectedIndex = valueIndex;
    m_selected = valueIndex >= 0 && valueIndex < l.count() ? l.at(valueIndex) : PointRef();
    m_dragActive = true;
    emitChange(slot, Selection);
}

bool GraphDocument::dragTo(double x, double y) {
    if (!m_selected || !m_dragActive) return false;
    // A command run while the button is held may have moved the record in its list.
    const int at = m_selected.index();
    if (at < 0) return false;
    m_selectedIndex = at;
    movePoint(selectionSlot(), at, x, y);
    return true;
}

GraphSlot GraphDocument::selectionSlot() const {
    const auto held = std::find_if(m_lists.begin(), m_lists.end(),
                                   [this](const PointList& l) { return m_selected.list() == &l; });
    return slotOfList(held == m_lists.end() ? 0 : int(held - m_lists.begin()));
}

void GraphDocument::endDrag() {
    m_dragActive = false;
}

GraphDocument::SelectionState GraphDocument::selectionState() const {
    SelectionState s;
    s.pressIndex = m_selectedIndex;
    const int at = m_selected.index();
    if (at < 0) return s;
    s.list = m_selected.list() == &m_lists[1] ? 1 : 0;
    s.index = at;
    return s;
}

void GraphDocument::restoreSelection(const SelectionState& state) {
    const bool valid = state.list >= 0 && state.list < 2 && state.index >= 0 &&
                       state.index < m_lists[std::size_t(state.list)].count();
    m_selected = valid ? m_lists[std::size_t(state.list)].at(state.index) : PointRef();
    m_selectedIndex = state.pressIndex;
    m_dragActive = false;
    emitChange(slotOfList(state.list), Selection);
}

std::size_t GraphDocument::SlotContents::memoryBytes() const {
    auto text = [](const QString& s) { return sizeof(QChar) * std::size_t(s.capacity()); };
    return list.memoryBytes() + text(header.name) + text(header.date) + text(header.description) +
           text(header.axisX) + text(header.axisY) + text(header.formula) + text(originMaster.Name_Grafika) +
           text(originMaster.Dat) + text(originMaster.Opisanie) + text(originMaster.Formula) +
           text(originMaster.Название_X) + text(originMaster.Название_Y);
}

void GraphDocument::exchange(GraphSlot slot, SlotContents& contents, bool withHeader) {
    writable(slot).swapContents(contents.list);
    Origin& origin = m_origins[std::size_t(listIndex(slot))];
    std::swap(origin.run, contents.originRun);
    std::swap(origin.master, contents.originMaster);
    if (withHeader) std::swap(m_headers[std::size_t(slot)], contents.header);
    m_selected = nullptr;
    emitChange(slot, withHeader ? Points | Header | Selection : Points | Selection);
}

PointRef GraphDocument::insertAt(GraphSlot slot, int index, const StoredPoint& point, const PointTexts& texts,
                                 int run) {
    PointList& l = writable(slot);
    const PointRef added = l.insert(index, point, run >= 0 ? run : l.addTexts(texts));
    emitChange(slot, Points);
    return added;
}

void GraphDocument::removeAt(GraphSlot slot, int index) {
    writable(slot).removeAt(index);
    emitChange(slot, Points | Selection);
}

void GraphDocument::relocate(GraphSlot slot, int from, int to, const StoredPoint& point) {
    PointList& l = writable(slot);
    const int run = l.textsRunAt(from);
    l.removeAt(from);
    try {
        l.insert(to, point, run);
    } catch (...) {
        emitChange(slot, Points | Selection);
        throw;
    }
    emitChange(slot, Points | Selection);
}

void GraphDocument::removeRun(GraphSlot slot, int run) {
    writable(slot).removeRun(run);
    emitChange(slot, Points | Selection);
}
