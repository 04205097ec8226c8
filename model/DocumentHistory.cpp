// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DocumentHistory.h"

#include "model/CurveBreak.h"
#include "model/PointOrder.h"

#include <QPointF>
#include <QScopeGuard>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using Selection = GraphDocument::SelectionState;

class DocumentHistory::Step {
public:
    Step(QString text, const Selection& before) : text(std::move(text)), before(before) {}
    virtual ~Step() = default;
    virtual void undo(GraphDocument& doc, HistoryKey key) = 0;
    virtual void redo(GraphDocument& doc, HistoryKey key) = 0;
    // What the step holds, itself included.
    virtual std::size_t memoryBytes() const = 0;
    // The lists it changes, as bits of their indices.
    virtual unsigned lists() const = 0;

    const QString text;
    const Selection before;
    Selection after;
    quint64 serial = 0;
    // Per list it changes: the step that list came from, the one preceding this.
    std::array<quint64, 2> previous{};
};

namespace {
// What a command costs beside its step: the command, its private part with the texts'
// references and children list, the step's shared count, and the heap's own bookkeeping.
constexpr std::size_t kCommandOverhead = 160;

unsigned bitOf(GraphSlot slot) {
    return 1u << listIndex(slot);
}

std::size_t textBytes(const QString& s) {
    return sizeof(QChar) * std::size_t(s.capacity());
}

std::size_t textBytes(const PointTexts& t) {
    return textBytes(t.Dat) + textBytes(t.Opisanie) + textBytes(t.X) + textBytes(t.Y) +
           textBytes(t.Name_Grafika) + textBytes(t.Формула);
}

class PointStep : public DocumentHistory::Step {
public:
    enum Kind { Added, Removed };
    PointStep(Kind kind, GraphSlot slot, int index, const StoredPoint& point, PointTexts texts, int span,
              const Selection& before)
        : Step(kind == Added ? QStringLiteral("добавление точки") : QStringLiteral("удаление точки"), before),
          m_kind(kind), m_slot(slot), m_index(index), m_point(point), m_texts(std::move(texts)),
          m_span(span) {}
    void undo(GraphDocument& doc, HistoryKey key) override {
        if (m_kind == Added) {
            doc.removePointAt(key, m_slot, m_index);
        } else {
            // Back into its own text span: a build undone later takes its points by their span.
            doc.placePointAt(key, m_slot, m_index, m_point, m_texts, m_span);
        }
        doc.restoreSelection(key, before);
    }
    void redo(GraphDocument& doc, HistoryKey key) override {
        if (m_kind == Added) {
            doc.placePointAt(key, m_slot, m_index, m_point, m_texts, -1);
        } else {
            // A build redone ahead of this step put its points in a text span of a new number.
            m_span = doc.list(m_slot).textSpanAt(m_index);
            doc.removePointAt(key, m_slot, m_index);
        }
        doc.restoreSelection(key, after);
    }
    std::size_t memoryBytes() const override { return sizeof *this + textBytes(m_texts); }
    unsigned lists() const override { return bitOf(m_slot); }

private:
    Kind m_kind;
    GraphSlot m_slot;
    int m_index;
    StoredPoint m_point;
    PointTexts m_texts; // only of an added point; a removed one goes back into its text span
    int m_span;
};

class DragStep : public DocumentHistory::Step {
public:
    DragStep(GraphSlot slot, int index, QPointF from, QPointF to, const Selection& before)
        : Step(QStringLiteral("перетаскивание точки"), before), m_slot(slot), m_index(index), m_from(from),
          m_to(to) {}
    void undo(GraphDocument& doc, HistoryKey key) override {
        doc.movePoint(m_slot, m_index, m_from.x(), m_from.y());
        doc.restoreSelection(key, before);
    }
    void redo(GraphDocument& doc, HistoryKey key) override {
        doc.movePoint(m_slot, m_index, m_to.x(), m_to.y());
        doc.restoreSelection(key, after);
    }
    std::size_t memoryBytes() const override { return sizeof *this; }
    unsigned lists() const override { return bitOf(m_slot); }

private:
    GraphSlot m_slot;
    int m_index;
    QPointF m_from, m_to;
};

// New values for one point. A point with a new X leaves its place and goes back in at its new
// one, in the text span it came from; with the same place it only moves, keeping its identity.
class SetPointStep : public DocumentHistory::Step {
public:
    SetPointStep(GraphSlot slot, int from, int to, const StoredPoint& old, const StoredPoint& now,
                 const Selection& before)
        : Step(QStringLiteral("изменение точки"), before), m_slot(slot), m_from(from), m_to(to), m_old(old),
          m_new(now) {}
    void undo(GraphDocument& doc, HistoryKey key) override {
        place(doc, key, m_to, m_from, m_old);
        doc.restoreSelection(key, before);
    }
    void redo(GraphDocument& doc, HistoryKey key) override {
        place(doc, key, m_from, m_to, m_new);
        doc.restoreSelection(key, after);
    }
    std::size_t memoryBytes() const override { return sizeof *this; }
    unsigned lists() const override { return bitOf(m_slot); }

    static void place(GraphDocument& doc, HistoryKey key, GraphSlot slot, int from, int to,
                      const StoredPoint& p) {
        if (from == to) {
            doc.movePoint(slot, from, p.Koordin_X, p.Koordin_Y);
            return;
        }
        // The span is read then: a build redone meanwhile gave its points a span of a new number.
        doc.relocate(key, slot, from, to, p);
    }

private:
    void place(GraphDocument& doc, HistoryKey key, int from, int to, const StoredPoint& p) const {
        place(doc, key, m_slot, from, to, p);
    }

    GraphSlot m_slot;
    int m_from, m_to;
    StoredPoint m_old, m_new;
};

std::size_t curveBytes(const AnalysisCurve& c) {
    const AnalysisShape& s = c.shape;
    return sizeof(double) * (s.x.capacity() + s.y.capacity() + s.lower.capacity() + s.upper.capacity()) +
           textBytes(c.label) + textBytes(c.failure);
}

// A curve added or removed. Whichever way, the step holds the curve while it is out of the
// document, shape and all, and puts it back at its place with its id.
class CurveStep : public DocumentHistory::Step {
public:
    enum Kind { Added, Removed };
    CurveStep(Kind kind, int place, AnalysisCurve curve, const Selection& before)
        : Step((kind == Added ? QStringLiteral("Добавить кривую «%1»") : QStringLiteral("Убрать кривую «%1»"))
                   .arg(curve.label),
               before),
          m_kind(kind), m_place(place), m_id(curve.id) {
        if (kind == Removed) m_curve = std::move(curve);
    }
    void undo(GraphDocument& doc, HistoryKey key) override {
        m_kind == Added ? takeOut(doc, key) : putBack(doc, key);
    }
    void redo(GraphDocument& doc, HistoryKey key) override {
        m_kind == Added ? putBack(doc, key) : takeOut(doc, key);
    }
    std::size_t memoryBytes() const override { return sizeof *this + (m_curve ? curveBytes(*m_curve) : 0); }
    unsigned lists() const override { return 0; }

private:
    void takeOut(GraphDocument& doc, HistoryKey key) {
        if (auto taken = doc.takeAnalysisCurve(key, m_id)) {
            m_place = taken->first;
            m_curve = std::move(taken->second);
        }
    }
    void putBack(GraphDocument& doc, HistoryKey key) {
        if (!m_curve) return;
        doc.insertAnalysisCurve(key, m_place, std::move(*m_curve));
        m_curve.reset();
    }

    Kind m_kind;
    int m_place;
    quint64 m_id;
    std::optional<AnalysisCurve> m_curve; // while it is out of the document
};

// Where findInsertIndex puts x in the list as it is without the entry at skipped.
int insertIndexWithout(std::span<const StoredPoint> list, int skipped, double x) {
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (i != skipped && x >= list[std::size_t(i)].Koordin_X) return i < skipped ? i + 1 : i;
    return 0;
}

// A build's points without a copy: by the insertion rule, or with at as one ordered block there.
void insertBuild(GraphDocument& doc, GraphSlot slot, const StoredPoints& points, const PointTexts& texts,
                 std::optional<int> at) {
    if (at)
        doc.insertSharedAsBlock(slot, *at, points, texts);
    else
        doc.insertSharedByX(slot, points, texts);
}

class BuildStep : public DocumentHistory::Step {
public:
    BuildStep(QString text, GraphSlot slot, StoredPoints points, const PointTexts& texts,
              std::optional<int> at, const Selection& before)
        : Step(std::move(text), before), m_slot(slot), m_points(std::move(points)), m_texts(texts), m_at(at) {
    }
    // An empty list shares the step's points instead of copying them.
    void apply(GraphDocument& doc) const { insertBuild(doc, m_slot, m_points, m_texts, m_at); }
    // The build's points went in one by one by the insertion rule, so they may stand anywhere
    // among the others; their text span finds them all in one pass.
    void undo(GraphDocument& doc, HistoryKey key) override {
        doc.removeTextSpan(key, m_slot, m_span);
        doc.restoreSelection(key, before);
    }
    void redo(GraphDocument& doc, HistoryKey key) override {
        apply(doc);
        noteSpan(doc);
        doc.restoreSelection(key, after);
    }
    void noteSpan(const GraphDocument& doc) { m_span = doc.list(m_slot).lastTextSpan(); }
    std::size_t memoryBytes() const override {
        const auto& points = m_points.shared();
        return sizeof *this + (points ? points->capacity() * sizeof(StoredPoint) : 0) + textBytes(m_texts);
    }
    unsigned lists() const override { return bitOf(m_slot); }

private:
    GraphSlot m_slot;
    StoredPoints m_points;
    PointTexts m_texts;
    std::optional<int> m_at;
    int m_span = -1;
};

// Takes whole lists out of the document and puts them back, each way a swap: a clear, a load
// or a replacement keeps the list it took away, and after its undo the list it had made.
class ExchangeStep : public DocumentHistory::Step {
public:
    ExchangeStep(QString text, const Selection& before) : Step(std::move(text), before) {}
    struct Part {
        Part(GraphSlot slot, bool withHeader) : slot(slot), withHeader(withHeader) {}
        GraphSlot slot;
        bool withHeader;
        GraphDocument::SlotContents contents;
    };
    Part& add(GraphSlot slot, bool withHeader) {
        m_parts.push_back(std::make_unique<Part>(slot, withHeader));
        return *m_parts.back();
    }
    void exchangeAll(GraphDocument& doc, HistoryKey key) {
        for (auto& p : m_parts)
            doc.exchange(key, p->slot, p->contents, p->withHeader);
    }
    void undo(GraphDocument& doc, HistoryKey key) override {
        for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
            doc.exchange(key, (*it)->slot, (*it)->contents, (*it)->withHeader);
        doc.restoreSelection(key, before);
    }
    void redo(GraphDocument& doc, HistoryKey key) override {
        exchangeAll(doc, key);
        doc.restoreSelection(key, after);
    }
    std::size_t memoryBytes() const override {
        std::size_t bytes = sizeof *this;
        for (const auto& p : m_parts)
            bytes += sizeof *p + p->contents.memoryBytes();
        return bytes;
    }
    unsigned lists() const override {
        unsigned bits = 0;
        for (const auto& p : m_parts)
            bits |= bitOf(p->slot);
        return bits;
    }

private:
    std::vector<std::unique_ptr<Part>> m_parts;
};

// Points handed over whole, held by nobody else, bound for an empty list by the insertion rule,
// are sorted where they are rather than into a copy: into an empty list the rule only sorts by X,
// so the step keeping them sorted puts back the same list on its redo.
void sortIfSole(StoredPoints& points, const PointList& list, std::optional<int> at) {
    if (at || !list.isEmpty()) return;
    std::vector<StoredPoint>* sole = points.writableIfSole();
    if (!sole) return;
    const auto byX = [](const StoredPoint& a, const StoredPoint& b) { return b.Koordin_X < a.Koordin_X; };
    if (std::adjacent_find(sole->begin(), sole->end(), byX) == sole->end()) return;
    if (std::any_of(sole->begin(), sole->end(), [](const StoredPoint& p) { return std::isnan(p.Koordin_X); }))
        return;
    sortByX(*sole);
}

QString buildText(DocumentHistory::Build build) {
    switch (build) {
    case DocumentHistory::Build::Formula:
        return QStringLiteral("построение по формуле");
    case DocumentHistory::Build::Involute:
        return QStringLiteral("построение эвольвенты");
    case DocumentHistory::Build::Import:
        return QStringLiteral("импорт точек");
    case DocumentHistory::Build::Paste:
        return QStringLiteral("вставка точек");
    case DocumentHistory::Build::Expression:
        return QStringLiteral("построение по своей формуле");
    case DocumentHistory::Build::Gear:
        return QStringLiteral("построение зубчатого колеса");
    }
    return {};
}
} // namespace

class DocumentHistory::Command : public QUndoCommand {
public:
    Command(DocumentHistory& history, std::shared_ptr<Step> step)
        : QUndoCommand(step->text), m_history(history), m_step(std::move(step)), m_cost(cost()) {
        m_history.m_used += m_cost;
    }
    ~Command() override { m_history.m_used -= m_cost; }

    // The change is made first, then the step is pushed; a refill only hands steps over.
    void redo() override {
        if (std::exchange(m_done, false) || m_history.m_refilling) return;
        m_history.dropDrag();
        m_step->redo(m_history.m_document, key());
        for (int l : {0, 1})
            if (m_step->lists() & (1u << l)) m_history.m_current[std::size_t(l)] = m_step->serial;
        account();
    }
    void undo() override {
        if (m_history.m_refilling) return;
        m_history.dropDrag();
        m_step->undo(m_history.m_document, key());
        for (int l : {0, 1})
            if (m_step->lists() & (1u << l))
                m_history.m_current[std::size_t(l)] = m_step->previous[std::size_t(l)];
        account();
    }
    const std::shared_ptr<Step>& step() const { return m_step; }
    std::size_t cost() const { return sizeof *this + kCommandOverhead + m_step->memoryBytes(); }

private:
    // A swap leaves a step holding a different list than it held.
    void account() {
        const std::size_t now = cost();
        m_history.m_used = m_history.m_used - m_cost + now;
        m_cost = now;
    }

    DocumentHistory& m_history;
    std::shared_ptr<Step> m_step;
    std::size_t m_cost;
    bool m_done = true;
};

DocumentHistory::DocumentHistory(GraphDocument& document) : m_document(document) {
    // An undo or redo swaps lists in and out of steps, so the steps may hold more afterwards. A
    // move through the stack from outside (a history list) is fitted once it has finished.
    QObject::connect(&m_stack, &QUndoStack::indexChanged, &m_stack, [this] {
        if (!m_refilling && m_used > m_limit)
            QMetaObject::invokeMethod(
                &m_stack, [this] { fitMemory(); }, Qt::QueuedConnection);
        savedMayHaveChanged();
    });
}

DocumentHistory::~DocumentHistory() {
    // The commands report to this object while they go; the window is going too.
    m_savedListener = nullptr;
    m_stack.clear();
}

void DocumentHistory::push(std::unique_ptr<Step> step) {
    step->after = m_document.selectionState();
    step->serial = ++m_serial;
    for (int l : {0, 1})
        if (step->lists() & (1u << l)) {
            step->previous[std::size_t(l)] = m_current[std::size_t(l)];
            m_current[std::size_t(l)] = step->serial;
        }
    m_stack.push(new Command(*this, std::shared_ptr<Step>(std::move(step))));
    fitMemory();
}

PointRef DocumentHistory::addPoint(GraphSlot slot, const StoredPoint& point, const PointTexts& texts) {
    settleDrag(true);
    const Selection before = m_document.selectionState();
    const PointRef added = m_document.insertPointByX(slot, point, texts);
    const int index = added.index();
    push(std::make_unique<PointStep>(PointStep::Added, slot, index, point, texts, -1, before));
    return added;
}

bool DocumentHistory::removeSelectedPoint(GraphSlot slot) {
    settleDrag(true);
    const Selection before = m_document.selectionState();
    const PointList& l = m_document.list(slot);
    const int index = l.indexOf(m_document.selectedPoint());
    if (index < 0) return false;
    const StoredPoint point = l.coordinates()[std::size_t(index)];
    const int span = l.textSpanAt(index);
    if (!m_document.removeSelectedPoint(slot)) return false;
    push(std::make_unique<PointStep>(PointStep::Removed, slot, index, point, PointTexts(), span, before));
    return true;
}

void DocumentHistory::clear(GraphSlot slot, std::optional<GraphSlot> alsoCleared) {
    settleDrag(true);
    const Selection before = m_document.selectionState();
    const GraphSlot other = alsoCleared.value_or(slot);
    const bool both = listIndex(other) != listIndex(slot);
    // Clearing what is already empty changes nothing worth a step.
    if (m_document.list(slot).isEmpty() && m_document.list(other).isEmpty() && before.list < 0) {
        m_document.clear(slot);
        if (both) m_document.clear(other);
        return;
    }
    auto step = std::make_unique<ExchangeStep>(QStringLiteral("очистка графика"), before);
    step->add(slot, false);
    if (both) step->add(other, false);
    // The lists move into the step: their coordinates are neither copied nor freed.
    step->exchangeAll(m_document, key());
    push(std::move(step));
}

void DocumentHistory::insertPoints(GraphSlot slot, std::span<const StoredPoint> points,
                                   const PointTexts& texts, Build build, std::optional<int> at) {
    insertShared(slot, std::vector<StoredPoint>(points.begin(), points.end()), texts, build, at);
}

void DocumentHistory::insertShared(GraphSlot slot, StoredPoints points, const PointTexts& texts, Build build,
                                   std::optional<int> at) {
    settleDrag(true);
    if (points.empty()) return;
    sortIfSole(points, m_document.list(slot), at);
    auto step = std::make_unique<BuildStep>(buildText(build), slot, std::move(points), texts, at,
                                            m_document.selectionState());
    const int spanBefore = m_document.list(slot).lastTextSpan();
    try {
        step->apply(m_document);
    } catch (...) {
        // A build that failed halfway is taken out again: the list stays untouched.
        const int span = m_document.list(slot).lastTextSpan();
        if (span != spanBefore) m_document.removeTextSpan(key(), slot, span);
        m_document.restoreSelection(key(), step->before);
        throw;
    }
    step->noteSpan(m_document);
    push(std::move(step));
}

void DocumentHistory::replacePoints(GraphSlot slot, std::span<const TPointG> points, Build build) {
    settleDrag(true);
    auto step = std::make_unique<ExchangeStep>(buildText(build), m_document.selectionState());
    step->add(slot, false);
    step->exchangeAll(m_document, key());
    try {
        m_document.replacePoints(slot, points);
    } catch (...) {
        step->undo(m_document, key());
        throw;
    }
    push(std::move(step));
}

void DocumentHistory::replaceShared(GraphSlot slot, StoredPoints points, const PointTexts& texts, Build build,
                                    std::optional<int> at) {
    settleDrag(true);
    if (points.empty()) return;
    auto step = std::make_unique<ExchangeStep>(buildText(build), m_document.selectionState());
    step->add(slot, false);
    // The old list moves into the step; the build goes into the empty one left behind.
    step->exchangeAll(m_document, key());
    try {
        sortIfSole(points, m_document.list(slot), at);
        insertBuild(m_document, slot, points, texts, at);
    } catch (...) {
        m_document.clear(slot);
        step->undo(m_document, key());
        throw;
    }
    push(std::move(step));
}

void DocumentHistory::replaceSharedTogether(std::vector<Replacement> parts, Build build) {
    settleDrag(true);
    std::erase_if(parts, [](const Replacement& p) { return p.points.empty(); });
    if (parts.empty()) return;
    auto step = std::make_unique<ExchangeStep>(buildText(build), m_document.selectionState());
    for (const Replacement& p : parts)
        step->add(p.slot, false);
    // The old lists move into the step; the builds go into the empty ones left behind.
    step->exchangeAll(m_document, key());
    try {
        for (Replacement& p : parts) {
            sortIfSole(p.points, m_document.list(p.slot), p.at);
            insertBuild(m_document, p.slot, p.points, p.texts, p.at);
        }
    } catch (...) {
        for (const Replacement& p : parts)
            m_document.clear(p.slot);
        step->undo(m_document, key());
        throw;
    }
    push(std::move(step));
}

void DocumentHistory::loadStored(GraphSlot slot, const StoredGraph& graph,
                                 std::optional<GraphSlot> alsoCleared) {
    settleDrag(true);
    auto step =
        std::make_unique<ExchangeStep>(QStringLiteral("загрузка графика"), m_document.selectionState());
    // The header stays as it is until the load writes its own fields into it.
    step->add(slot, true).contents.header = m_document.header(slot);
    if (alsoCleared && listIndex(*alsoCleared) != listIndex(slot)) step->add(*alsoCleared, false);
    step->exchangeAll(m_document, key());
    m_document.loadStored(slot, graph);
    push(std::move(step));
    markSaved(slot);
}

quint64 DocumentHistory::addAnalysisCurve(AnalysisCurve curve) {
    settleDrag(true);
    const Selection before = m_document.selectionState();
    curve.id = 0;
    const int place = int(m_document.analysisCurves().size());
    const quint64 id = m_document.insertAnalysisCurve(key(), place, std::move(curve));
    push(std::make_unique<CurveStep>(CurveStep::Added, place, *m_document.analysisCurve(id), before));
    return id;
}

void DocumentHistory::removeAnalysisCurve(quint64 id) {
    settleDrag(true);
    const Selection before = m_document.selectionState();
    auto taken = m_document.takeAnalysisCurve(key(), id);
    if (!taken) return;
    push(std::make_unique<CurveStep>(CurveStep::Removed, taken->first, std::move(taken->second), before));
}

void DocumentHistory::updateAnalysisCurve(quint64 id, AnalysisShape shape, QString failure,
                                          std::shared_ptr<const AnalysisRecipe> recipe) {
    m_document.setAnalysisShape(key(), id, std::move(shape), std::move(failure), std::move(recipe));
}

void DocumentHistory::markList(int list) {
    m_saved[std::size_t(list)] = m_current[std::size_t(list)];
}

void DocumentHistory::markSaved(GraphSlot slot) {
    markList(listIndex(slot));
    savedMayHaveChanged();
}

void DocumentHistory::markSaved() {
    markList(0);
    markList(1);
    savedMayHaveChanged();
}

bool DocumentHistory::isSaved() const {
    for (GraphSlot slot : kListSlots) {
        const auto l = std::size_t(listIndex(slot));
        if (m_current[l] != m_saved[l] && !m_document.list(slot).isEmpty()) return false;
    }
    return true;
}

void DocumentHistory::savedMayHaveChanged() {
    // The history list shows the saved state as the stack's clean mark.
    if (isSaved() && !m_stack.isClean() && !m_refilling) m_stack.setClean();
    if (m_savedListener) m_savedListener();
}

void DocumentHistory::setPoint(GraphSlot slot, int index, double x, double y) {
    settleDrag(true);
    const PointList& l = m_document.list(slot);
    if (index < 0 || index >= l.count()) return;
    const StoredPoint old = l.coordinates()[std::size_t(index)];
    if (old.Koordin_X == x && sameCoordinate(old.Koordin_Y, y)) return;
    const StoredPoint now{x, y, old.Cvet};
    const int to = x == old.Koordin_X ? index : insertIndexWithout(l.coordinates(), index, x);
    const Selection before = m_document.selectionState();
    SetPointStep::place(m_document, key(), slot, index, to, now);
    if (before.list == listIndex(slot) && before.index == index)
        m_document.restoreSelection(key(), {before.list, to, to});
    push(std::make_unique<SetPointStep>(slot, index, to, old, now, before));
}

void DocumentHistory::select(GraphSlot slot, int index) {
    endDrag();
    m_document.restoreSelection(key(), {listIndex(slot), index, index});
}

void DocumentHistory::startDrag(const Selection& before) {
    const PointRef& p = m_document.selectedPoint();
    if (p.index() < 0) return;
    const TPointG v = p.value();
    m_drag = Drag{m_document.selectionSlot(), v.Koordin_X, v.Koordin_Y, before};
}

void DocumentHistory::settleDrag(bool keepGoing) {
    if (!m_drag) return;
    const Drag drag = *m_drag;
    m_drag.reset();
    const int at = m_document.selectedPoint().index();
    if (at >= 0) {
        const PointList& l = m_document.list(drag.slot);
        if (l.x(at) != drag.x || !sameCoordinate(l.y(at), drag.y))
            push(std::make_unique<DragStep>(drag.slot, at, QPointF(drag.x, drag.y), QPointF(l.x(at), l.y(at)),
                                            drag.before));
    }
    if (keepGoing && m_document.dragActive()) startDrag(m_document.selectionState());
}

void DocumentHistory::dropDrag() {
    if (!m_drag) return;
    const Drag drag = *m_drag;
    m_drag.reset();
    const int at = m_document.selectedPoint().index();
    if (at >= 0) m_document.movePoint(drag.slot, at, drag.x, drag.y);
    m_document.endDrag();
}

void DocumentHistory::pick(GraphSlot slot, int valueIndex) {
    settleDrag(false);
    const Selection before = m_document.selectionState();
    m_document.pick(slot, valueIndex);
    startDrag(before);
}

bool DocumentHistory::dragTo(double x, double y) {
    return m_document.dragTo(x, y);
}

void DocumentHistory::endDrag() {
    m_document.endDrag();
    settleDrag(false);
}

void DocumentHistory::undo() {
    endDrag();
    m_stack.undo();
    fitMemory();
}

void DocumentHistory::redo() {
    endDrag();
    m_stack.redo();
    fitMemory();
}

void DocumentHistory::setIndex(int index) {
    endDrag();
    m_stack.setIndex(index);
    fitMemory();
}

void DocumentHistory::setMemoryLimit(std::size_t bytes) {
    m_limit = bytes;
    fitMemory();
}

// QUndoStack cannot drop its oldest command (setUndoLimit works only on an empty stack), so the
// stack is refilled: the steps to keep are handed to new commands that do nothing on the way
// in, and the place and the saved mark are set again. The dropped steps free what they held.
// It costs a pass over the steps, only when the limit is crossed.
void DocumentHistory::fitMemory() {
    if (m_used <= m_limit || m_stack.count() == 0) return;
    const int count = m_stack.count(), index = m_stack.index(), clean = m_stack.cleanIndex();
    auto commandAt = [&](int i) { return static_cast<const Command*>(m_stack.command(i)); };
    std::size_t used = m_used;
    int drop = 0;
    while (drop < count && used > m_limit)
        used -= commandAt(drop++)->cost();
    // The first steps that could be redone cannot go without those after them.
    if (drop > index) drop = count;
    std::vector<std::shared_ptr<Step>> kept;
    for (int i = drop; i < count; ++i)
        kept.push_back(commandAt(i)->step());
    const int newIndex = std::max(0, index - drop);
    const int newClean = drop == count ? (clean == index ? 0 : -1) : clean - drop;

    m_refilling = true;
    const auto refilled = qScopeGuard([this] { m_refilling = false; });
    m_stack.clear();
    for (auto& step : kept)
        m_stack.push(new Command(*this, std::move(step)));
    if (newClean >= 0) {
        m_stack.setIndex(newClean);
        m_stack.setClean();
    } else {
        m_stack.resetClean();
    }
    m_stack.setIndex(newIndex);
}
