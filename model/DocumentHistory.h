// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Undo and redo over the graph document. The window calls these operations instead of the
// document's own; each does the change through the document and records one step that knows
// how to take it back. Steps keep what changed, never a copy of a graph: a drag keeps two values,
// a clear or a load keeps the list it took away (moved, not copied), a build keeps its points.
//
// Steps are replayed strictly in order, so each may name points by their place in the list: the
// list is exactly as the step left it whenever the step is undone or redone. That is why every
// change of the lists must come through here once a history is in use.
//
// The history is bounded by the memory its steps hold; the oldest steps go first. Each list
// keeps its own saved mark, as graphs are saved and loaded one at a time: loading graph 2 says
// nothing about graph 1's points.

#include "model/GraphDocument.h"

#include <QUndoStack>

#include <array>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class DocumentHistory {
public:
    static constexpr std::size_t kDefaultMemoryLimit = std::size_t(256) << 20;

    explicit DocumentHistory(GraphDocument& document);
    ~DocumentHistory();
    DocumentHistory(const DocumentHistory&) = delete;
    DocumentHistory& operator=(const DocumentHistory&) = delete;

    GraphDocument& document() const { return m_document; }
    // For the window's actions and history list. Move through it with undo(), redo() and
    // setIndex() below, which turn a drag still held into a step first; moved directly, the
    // stack takes such a drag back instead.
    QUndoStack& stack() { return m_stack; }
    const QUndoStack& stack() const { return m_stack; }

    enum class Build { Formula, Involute, Import, Paste, Expression, Gear };

    PointRef addPoint(GraphSlot slot, const StoredPoint& point, const PointTexts& texts);
    bool removeSelectedPoint(GraphSlot slot);
    // With alsoCleared, one step empties both (a failed load of the formula graph does).
    void clear(GraphSlot slot, std::optional<GraphSlot> alsoCleared = {});
    // With at, the points go in as one ordered block ahead of that entry
    // (GraphDocument::insertCopiesAsBlock), else each by the insertion rule.
    void insertPoints(GraphSlot slot, std::span<const StoredPoint> points, const PointTexts& texts,
                      Build build, std::optional<int> at = {});
    // The same without copying the points: the step keeps them, and an empty list shares them.
    void insertShared(GraphSlot slot, StoredPoints points, const PointTexts& texts, Build build,
                      std::optional<int> at = {});
    void replacePoints(GraphSlot slot, std::span<const TPointG> points, Build build);
    // A build that takes the place of the slot's list: one step, whose undo puts back the list it
    // replaced. The points go in as insertShared() puts them into an empty list.
    void replaceShared(GraphSlot slot, StoredPoints points, const PointTexts& texts, Build build,
                       std::optional<int> at = {});
    // Builds that take the place of several lists at once (a pair of wheels): one step, whose undo
    // puts back every list replaced. Each part goes in as replaceShared() puts it; a part without
    // points leaves its list as it is.
    struct Replacement {
        GraphSlot slot = GraphSlot::Graph1;
        StoredPoints points;
        PointTexts texts;
        std::optional<int> at;
    };
    void replaceSharedTogether(std::vector<Replacement> parts, Build build);
    // One step that also empties alsoCleared (the formula graph is shown alone); marks the state
    // saved, as what is on screen then matches the database.
    void loadStored(GraphSlot slot, const StoredGraph& graph, std::optional<GraphSlot> alsoCleared = {});

    // Gives one point new values, as typed in the table. A new X takes the point to where the
    // insertion rule puts it (after the last other point whose X is not larger), with its colour
    // and its text span; a selection of it follows it there. Nothing changes for equal values.
    void setPoint(GraphSlot slot, int index, double x, double y);

    // The graphs' texts and looks, the 3D view and the picture: settings of what is shown, which
    // the history passes on without a step of their own.
    void setHeader(GraphSlot slot, const GraphHeader& header) { m_document.setHeader(slot, header); }
    void setLook(GraphSlot slot, const GraphLook& look) { m_document.setLook(slot, look); }
    void setView3D(bool on) { m_document.setView3D(on); }
    void setPicture(const QString& path, const QImage& picture) { m_document.setPicture(path, picture); }

    // An analysis curve joins the end of the list, one step; returns its id.
    quint64 addAnalysisCurve(AnalysisCurve curve);
    // One step, whose undo puts the curve back at its place with its id.
    void removeAnalysisCurve(quint64 id);
    // A shape computed again from the source: derived, so no step, as a look is none. Nothing
    // for an unknown id.
    // With a recipe, the curve is made by it from then on (a setting of the curve changed).
    void updateAnalysisCurve(quint64 id, AnalysisShape shape, QString failure = {},
                             std::shared_ptr<const AnalysisRecipe> recipe = {});

    // A drag from press to release is one step, however many moves it has.
    void pick(GraphSlot slot, int valueIndex);
    // Selects the point at that place of the slot's list without starting a drag, as a row chosen
    // in a table does; a drag still held becomes its step first. A selection alone is no step.
    void select(GraphSlot slot, int index);
    bool dragTo(double x, double y);
    void endDrag();

    void undo();
    void redo();
    void setIndex(int index);
    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    QString undoText() const { return m_stack.undoText(); }
    QString redoText() const { return m_stack.redoText(); }

    // Call only after the save has really been written: the slot's list at that point is what the
    // database holds. Without a slot, both lists.
    void markSaved(GraphSlot slot);
    void markSaved();
    // Nothing on screen would be lost: each list is as last saved or loaded, or empty.
    bool isSaved() const;
    // Called whenever isSaved() may have changed.
    void onSavedChange(std::function<void()> listener) { m_savedListener = std::move(listener); }

    std::size_t memoryLimit() const { return m_limit; }
    // Drops the oldest steps at once when they no longer fit.
    void setMemoryLimit(std::size_t bytes);
    // What the steps currently hold, in bytes, as they report it.
    std::size_t memoryUsed() const { return m_used; }

    class Step;

private:
    class Command;
    static HistoryKey key() { return {}; }
    struct Drag {
        GraphSlot slot = GraphSlot::Graph1;
        double x = 0, y = 0;
        GraphDocument::SelectionState before;
    };

    // Records a step whose change has already been made.
    void push(std::unique_ptr<Step> step);
    // A drag still held becomes a step ahead of anything else; it goes on as a new one.
    void settleDrag(bool keepGoing);
    void startDrag(const GraphDocument::SelectionState& before);
    // The stack moved from outside while the button is held: the moves so far cannot become a
    // step then, so the point goes back to where the drag began and the drag ends.
    void dropDrag();
    void fitMemory();
    void markList(int list);
    void savedMayHaveChanged();

    GraphDocument& m_document;
    QUndoStack m_stack;
    std::optional<Drag> m_drag;
    std::size_t m_limit = kDefaultMemoryLimit;
    std::size_t m_used = 0;
    // While the stack is being refilled, its commands only hold their steps.
    bool m_refilling = false;
    // Per list: the step that made it what it is (0 with none), and that step when it is saved.
    quint64 m_serial = 0;
    std::array<quint64, 2> m_current{}, m_saved{};
    std::function<void()> m_savedListener;
};
