// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/GraphDocument.h"

#include "model/PointOrder.h"

#include <algorithm>
#include <array>
#include <cmath>

GraphDocument::GraphDocument(QObject* parent) : QObject(parent) {}

// Called once the new state is in place, because directly connected slots run inside the emit and
// read the document back.
void GraphDocument::emitChange(GraphSlot slot, Changes what, int index) {
    emit changed(slot, what, index);
}

// The point takes a text span of its own, by which masterToSave() tells it from loaded points.
// Equal X goes behind: 2 into 1, 2, 2, 5 lands at index 3.
PointRef GraphDocument::insertPointByX(GraphSlot slot, const StoredPoint& point, const PointTexts& texts) {
    PointList& l = writable(slot);
    const PointRef added = l.insert(findInsertIndex(l, point.Koordin_X), point, l.addTextSpan(texts));
    emitChange(slot, Points);
    return added;
}

namespace {

// Puts the points in by the insertion rule, in the order given; shared (when given) holds the
// same points, which an empty list then takes without a copy.
void insertByRule(PointList& l, std::span<const StoredPoint> points, const StoredPoints* shared, int span) {
    // Comparisons with NaN are false, so the rising test below could not see one: 2, NaN, 1 would
    // pass for rising.
    if (std::any_of(points.begin(), points.end(),
                    [](const StoredPoint& p) { return std::isnan(p.Koordin_X); })) {
        // A NaN goes first whatever stands there: one by one, as the rule reads.
        for (const StoredPoint& p : points)
            l.insert(findInsertIndex(l, p.Koordin_X), p, span);
        return;
    }
    if (l.isEmpty()) {
        // Into nothing the rule only sorts by X, keeping equal ones in the order given.
        const bool rising =
            std::adjacent_find(points.begin(), points.end(), [](const auto& a, const auto& b) {
                return b.Koordin_X < a.Koordin_X;
            }) == points.end();
        if (rising && shared) {
            l.adopt(*shared, span);
        } else {
            std::vector<StoredPoint> ordered(points.begin(), points.end());
            if (!rising) sortByX(ordered);
            l.adopt(std::move(ordered), span);
        }
        return;
    }
    const Placement placement = placeByInsertRule(l.coordinates(), points);
    // An empty order means the points go in as given. Otherwise it lists indexes into points, and
    // before[i] belongs to the i-th of that order: {1, 0} copies points[1], then points[0].
    if (placement.order.empty()) {
        l.insertMany(placement.before, points, span);
        return;
    }
    std::vector<StoredPoint> ordered;
    ordered.reserve(points.size());
    for (int k : placement.order)
        ordered.push_back(points[std::size_t(k)]);
    l.insertMany(placement.before, ordered, span);
}

} // namespace

// Gives every point the same target index, which keeps the block together. With 3 entries in the
// list an index of 9 is held to 3, the end, and -1 to 0.
void GraphDocument::insertCopiesAsBlock(GraphSlot slot, int index, std::span<const StoredPoint> points,
                                        const PointTexts& texts) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    const std::vector<int> before(points.size(), std::clamp(index, 0, l.count()));
    try {
        l.insertMany(before, points, l.addTextSpan(texts));
    } catch (...) {
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

// Passes no shared container, so even an empty list gets a copy: a span does not own its points.
// One text span covers the batch, which lets removeTextSpan() take it out as a unit.
void GraphDocument::insertCopiesByX(GraphSlot slot, std::span<const StoredPoint> points,
                                    const PointTexts& texts) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    try {
        insertByRule(l, points, nullptr, l.addTextSpan(texts));
    } catch (...) {
        // Whatever goes in ahead of a failure is announced all the same.
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

void GraphDocument::insertSharedByX(GraphSlot slot, const StoredPoints& points, const PointTexts& texts) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    if (!l.isEmpty()) {
        insertCopiesByX(slot, points, texts);
        return;
    }
    try {
        insertByRule(l, points, &points, l.addTextSpan(texts));
    } catch (...) {
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

void GraphDocument::insertSharedAsBlock(GraphSlot slot, int index, const StoredPoints& points,
                                        const PointTexts& texts) {
    if (points.empty()) return;
    PointList& l = writable(slot);
    if (!l.isEmpty()) {
        insertCopiesAsBlock(slot, index, points, texts);
        return;
    }
    try {
        // A block into an empty list is the points as given.
        l.adopt(points, l.addTextSpan(texts));
    } catch (...) {
        emitChange(slot, Points);
        throw;
    }
    emitChange(slot, Points);
}

void GraphDocument::replacePoints(GraphSlot slot, std::span<const TPointG> points) {
    PointList& l = writable(slot);
    l.clear();
    // The origin goes with the old points; masterToSave() would otherwise measure the new ones
    // against a graph the list no longer holds.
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

// Leaves the record at its place whatever the new X is, so after a move the list need not rise in
// X; relocate() changes the place too. The index is not checked here.
void GraphDocument::movePoint(GraphSlot slot, int index, double x, double y) {
    writable(slot).setValue(index, x, y);
    emitChange(slot, PointMoved, index);
}

void GraphDocument::loadStored(GraphSlot slot, const StoredGraph& graph) {
    PointList& l = writable(slot);
    l.assign(graph.points, PointTexts());
    m_selected = nullptr;
    // The span number of the first point marks the points as loaded, for masterToSave() to compare
    // later. An empty list has no point to ask, hence -1.
    m_origins[std::size_t(listIndex(slot))] = {l.isEmpty() ? -1 : l.textSpanAt(0), graph.master};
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
    // The first point alone decides. If the graph was loaded as span 4 and a point of span 5 is
    // then inserted ahead of it, that point's texts are saved, not the stored header. An origin of
    // -1 means no stored graph and must not match.
    if (origin.span >= 0 && l.textSpanAt(0) == origin.span) {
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
    // An equal header sends no signal, so a listener that writes back what it has just read starts
    // no loop.
    if (m_headers[std::size_t(slot)] == header) return;
    m_headers[std::size_t(slot)] = header;
    emitChange(slot, Header);
}

void GraphDocument::setLook(GraphSlot slot, const GraphLook& look) {
    // Indexed by list, not by slot: a look set for graph 1 is also the formula graph's, though the
    // signal names only the slot passed in.
    GraphLook& kept = m_looks[std::size_t(listIndex(slot))];
    if (kept == look) return;
    kept = look;
    emitChange(slot, Look);
}

void GraphDocument::setView3D(bool on) {
    if (m_view3D == on) return;
    m_view3D = on;
    emitChange(GraphSlot::Graph1, ViewOrPicture);
}

void GraphDocument::setPicture(const QString& path, const QImage& picture) {
    m_picturePath = path;
    m_picture = picture;
    emitChange(GraphSlot::Graph1, ViewOrPicture);
}

// valueIndex counts values of the series, which GraphSeries::setPoints() fills in list order, so
// it serves as list index too. A press on no value (-1) empties the selection yet still sets the
// drag flag; dragTo() then stops at the empty selection.
void GraphDocument::pick(GraphSlot slot, int valueIndex) {
    const PointList& l = list(slot);
    m_pressIndex = valueIndex;
    m_selected = valueIndex >= 0 && valueIndex < l.count() ? l.at(valueIndex) : PointRef();
    m_dragActive = true;
    emitChange(slot, Selection);
}

bool GraphDocument::dragTo(double x, double y) {
    if (!m_selected || !m_dragActive) return false;
    // A command run while the button is held may have moved the record in its list.
    const int at = m_selected.index();
    if (at < 0) return false;
    m_pressIndex = at;
    movePoint(selectionSlot(), at, x, y);
    return true;
}

GraphSlot GraphDocument::selectionSlot() const {
    // Matches by address; the distance from the first list is the list's number. With no match the
    // answer is list 0, so it does not tell whether anything is picked.
    const auto held = std::find_if(m_lists.begin(), m_lists.end(),
                                   [this](const PointList& l) { return m_selected.list() == &l; });
    return slotOfList(held == m_lists.end() ? 0 : int(held - m_lists.begin()));
}

void GraphDocument::endDrag() {
    m_dragActive = false;
}

GraphDocument::SelectionState GraphDocument::selectionState() const {
    SelectionState s;
    s.pressIndex = m_pressIndex;
    const int at = m_selected.index();
    if (at < 0) return s;
    s.list = m_selected.list() == &m_lists[1] ? 1 : 0;
    s.index = at;
    return s;
}

void GraphDocument::restoreSelection(HistoryKey, const SelectionState& state) {
    // The list number is tested first: && stops there, and -1 cast to std::size_t would index far
    // outside the array.
    const bool valid = state.list >= 0 && state.list < 2 && state.index >= 0 &&
                       state.index < m_lists[std::size_t(state.list)].count();
    m_selected = valid ? m_lists[std::size_t(state.list)].at(state.index) : PointRef();
    m_pressIndex = state.pressIndex;
    m_dragActive = false;
    emitChange(slotOfList(state.list), Selection);
}

std::size_t GraphDocument::SlotContents::memoryBytes() const {
    // Counts reserved capacity, not length: 20 characters take 40 bytes at two bytes per QChar.
    // Strings are implicitly shared, so a buffer also held elsewhere is still counted in full.
    auto text = [](const QString& s) { return sizeof(QChar) * std::size_t(s.capacity()); };
    return list.memoryBytes() + text(header.name) + text(header.date) + text(header.description) +
           text(header.axisX) + text(header.axisY) + text(header.formula) + text(originMaster.Name_Grafika) +
           text(originMaster.Dat) + text(originMaster.Opisanie) + text(originMaster.Formula) +
           text(originMaster.Название_X) + text(originMaster.Название_Y);
}

// A second call with the same contents and flag swaps everything back except the selection. The
// origin must travel with the list, because its span number refers to that list's text spans.
void GraphDocument::exchange(HistoryKey, GraphSlot slot, SlotContents& contents, bool withHeader) {
    writable(slot).swapContents(contents.list);
    Origin& origin = m_origins[std::size_t(listIndex(slot))];
    std::swap(origin.span, contents.originSpan);
    std::swap(origin.master, contents.originMaster);
    if (withHeader) std::swap(m_headers[std::size_t(slot)], contents.header);
    m_selected = nullptr;
    emitChange(slot, withHeader ? Points | Header | Selection : Points | Selection);
}

PointRef GraphDocument::placePointAt(HistoryKey, GraphSlot slot, int index, const StoredPoint& point,
                                     const PointTexts& texts, int span) {
    PointList& l = writable(slot);
    // Reusing the old span gives the point back its tie to the origin, on which masterToSave()
    // depends.
    const PointRef added = l.insert(index, point, span >= 0 ? span : l.addTextSpan(texts));
    emitChange(slot, Points);
    return added;
}

void GraphDocument::removePointAt(HistoryKey, GraphSlot slot, int index) {
    writable(slot).removeAt(index);
    emitChange(slot, Points | Selection);
}

void GraphDocument::relocate(HistoryKey, GraphSlot slot, int from, int to, const StoredPoint& point) {
    PointList& l = writable(slot);
    // Read before the removal, after which from names another point or none. With A, B, C, D, from
    // 0 and to 2 the result is B, C, A, D.
    const int span = l.textSpanAt(from);
    l.removeAt(from);
    try {
        l.insert(to, point, span);
    } catch (...) {
        emitChange(slot, Points | Selection);
        throw;
    }
    emitChange(slot, Points | Selection);
}

void GraphDocument::removeTextSpan(HistoryKey, GraphSlot slot, int span) {
    writable(slot).removeTextSpan(span);
    emitChange(slot, Points | Selection);
}

namespace {
template <class Curves> auto findCurve(Curves& curves, quint64 id) {
    return std::find_if(curves.begin(), curves.end(), [id](const AnalysisCurve& c) { return c.id == id; });
}
} // namespace

// The pointer is into the vector, so use it only until a curve is inserted or taken out.
const AnalysisCurve* GraphDocument::analysisCurve(quint64 id) const {
    const auto it = findCurve(m_curves, id);
    return it == m_curves.end() ? nullptr : &*it;
}

namespace {
// Dark enough to read over white, and apart from the graphs' own colours.
const std::array<QColor, 6> kCurvePalette{QColor(0xD3, 0x54, 0x00), QColor(0x6A, 0x1B, 0x9A),
                                          QColor(0x00, 0x79, 0x6B), QColor(0xAD, 0x14, 0x57),
                                          QColor(0x5D, 0x40, 0x37), QColor(0x28, 0x35, 0x93)};
} // namespace

quint64 GraphDocument::insertAnalysisCurve(HistoryKey, int place, AnalysisCurve curve) {
    if (curve.id == 0) curve.id = ++m_lastCurveId;
    // A curve put back with its old id lifts the counter too: after id 7 the next new one is at
    // least 8.
    m_lastCurveId = std::max(m_lastCurveId, curve.id);
    // The counter advances only for curves without a valid colour and wraps after six, so the
    // seventh takes the first colour again.
    if (!curve.colour.isValid()) curve.colour = kCurvePalette[m_nextCurveColour++ % kCurvePalette.size()];
    const quint64 id = curve.id;
    const GraphSlot source = curve.source;
    m_curves.insert(m_curves.begin() + std::clamp<std::ptrdiff_t>(place, 0, std::ptrdiff_t(m_curves.size())),
                    std::move(curve));
    emitChange(source, Analysis);
    return id;
}

std::optional<std::pair<int, AnalysisCurve>> GraphDocument::takeAnalysisCurve(HistoryKey, quint64 id) {
    const auto it = findCurve(m_curves, id);
    if (it == m_curves.end()) return std::nullopt;
    // The place is worked out while the iterator is still valid; handed back to
    // insertAnalysisCurve(), the pair restores the drawing order.
    std::pair<int, AnalysisCurve> taken{int(it - m_curves.begin()), std::move(*it)};
    m_curves.erase(it);
    emitChange(taken.second.source, Analysis);
    return taken;
}

bool GraphDocument::setAnalysisShape(HistoryKey, quint64 id, AnalysisShape shape, QString failure,
                                     std::shared_ptr<const AnalysisRecipe> recipe) {
    const auto it = findCurve(m_curves, id);
    if (it == m_curves.end()) return false;
    // Without a new recipe the curve keeps its present one, while shape and failure are
    // overwritten on each call.
    if (recipe) it->recipe = std::move(recipe);
    it->shape = std::move(shape);
    it->failure = std::move(failure);
    emitChange(it->source, Analysis);
    return true;
}
