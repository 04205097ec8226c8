// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The graphs on screen, apart from any widget.
//
//  1. A handler of the window reads its controls and calls one operation below.
//  2. The document changes its lists, headers or look and emits changed(slot, what).
//  3. The chart (and whatever else shows the graphs) follows that signal: it rebuilds a series
//     for Points, moves one value for PointMoved, restyles for Look.
//  4. Nobody else changes a list: the window and the tests see them only as const references.
//
// Who changes what: only the document's operations change the lists, the selection, the headers
// and the looks; the window calls them from its handlers, the chart only reads. The operations
// that put back what an undo step took take a HistoryKey, which only DocumentHistory can make. The chart's
// title, foot and axis captions stay the window's to set, as they show what the user typed last.
//
// Graph 1 and the formula graph share one list and one series, as the formula tab builds into
// graph 1: they keep a header each and share the series' look. The selection is a point of either
// list, picked on the chart.

#include "model/AnalysisCurve.h"
#include "model/GraphSlot.h"
#include "model/PointList.h"
#include "model/StoredGraph.h"

#include <QFlags>
#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct GraphHeader {
    QString name;
    QString date;
    QString description;
    QString axisX;
    QString axisY;
    QString formula;
    bool operator==(const GraphHeader&) const = default;
};

struct GraphLook {
    double lineWidth = 1.0;
    std::optional<qint32> color; // none: the chart's own
    bool circles = true;
    bool marks = false;
    bool operator==(const GraphLook&) const = default;
};

// Opens the operations that replay the undo history's steps: they put points at exact places and
// swap whole lists, which is right only while the history replays its steps in order.
class HistoryKey {
    friend class DocumentHistory;
    HistoryKey() = default;
};

class GraphDocument : public QObject {
    Q_OBJECT
public:
    enum Change {
        Points = 0x1,     // the slot's list changed as a whole: inserted, removed, cleared, replaced
        PointMoved = 0x2, // one point moved in place; the signal names its index
        Header = 0x4,
        Look = 0x8,
        ViewOrPicture = 0x10, // the 3D switch or the background picture (for every slot)
        Selection = 0x20,     // the selected point or the drag state
        Analysis = 0x40       // an analysis curve of the slot came, went or took another shape
    };
    Q_DECLARE_FLAGS(Changes, Change)

    explicit GraphDocument(QObject* parent = nullptr);

    const PointList& list(GraphSlot slot) const { return m_lists[std::size_t(listIndex(slot))]; }
    const GraphHeader& header(GraphSlot slot) const { return m_headers[std::size_t(slot)]; }
    // Graph 1 and the formula graph share one series, so they share its look too.
    const GraphLook& look(GraphSlot slot) const { return m_looks[std::size_t(listIndex(slot))]; }
    bool view3D() const { return m_view3D; }
    const QString& picturePath() const { return m_picturePath; }
    const QImage& picture() const { return m_picture; }

    // The point picked on the chart, the value index of the press (it follows the point while the
    // button drags it, and stays after the point is gone), and whether the button is still held.
    const PointRef& selectedPoint() const { return m_selected; }
    const qint32& pressIndex() const { return m_pressIndex; }
    const bool& dragActive() const { return m_dragActive; }
    // The arbitrary graph whose list holds the selection (graph 1 for the shared list).
    GraphSlot selectionSlot() const;

    // Inserts the point after the last one whose X is not larger (the insertion rule); returns it.
    PointRef insertPointByX(GraphSlot slot, const StoredPoint& point, const PointTexts& texts);
    // Copies each point in by the insertion rule, in the order given, all with the same texts: one
    // change.
    void insertCopiesByX(GraphSlot slot, std::span<const StoredPoint> points, const PointTexts& texts);
    // Copies the points in as one ordered block, in the order given, ahead of the entry at index
    // (held within the list), all with the same texts: a curve that turns back on itself stays one
    // line. One change.
    void insertCopiesAsBlock(GraphSlot slot, int index, std::span<const StoredPoint> points,
                             const PointTexts& texts);
    // The same two of points that others hold too: an empty list takes them as they are, without a
    // copy (by the insertion rule only when they already rise in X).
    void insertSharedByX(GraphSlot slot, const StoredPoints& points, const PointTexts& texts);
    void insertSharedAsBlock(GraphSlot slot, int index, const StoredPoints& points, const PointTexts& texts);
    // Makes the slot's list exactly these records, in this order: one change.
    void replacePoints(GraphSlot slot, std::span<const TPointG> points);
    // Removes the selected point when it belongs to the slot's list; false when it does not.
    bool removeSelectedPoint(GraphSlot slot);
    void clear(GraphSlot slot);
    void movePoint(GraphSlot slot, int index, double x, double y);
    // Makes the slot's list the stored graph's points, which carry no texts of their own, and
    // its header the graph's. The list shares the points with the value passed.
    void loadStored(GraphSlot slot, const StoredGraph& graph);
    // What saving the slot's list writes: the texts of its first point, or the header of the
    // stored graph that point is loaded from. Of kinds 1 and 2 the axis captions are the
    // caller's, as they are the edits' at the time of saving.
    MasterRow masterToSave(GraphSlot slot) const;

    void setHeader(GraphSlot slot, const GraphHeader& header);
    void setLook(GraphSlot slot, const GraphLook& look);
    void setView3D(bool on);
    void setPicture(const QString& path, const QImage& picture);

    // A press on a value of the slot's series (-1: on none) picks its point and starts a drag.
    void pick(GraphSlot slot, int valueIndex);
    // Moves the picked point while the drag lasts; false when there is nothing to move.
    bool dragTo(double x, double y);
    void endDrag();

    // The selection by list (0, 1; -1: none) and place, with the press index, as the undo history
    // keeps it: places stay valid while the history replays its steps in order, and identities do
    // not survive a point removed and put back.
    struct SelectionState {
        int list = -1;
        int index = -1;
        qint32 pressIndex = 0;
        bool operator==(const SelectionState&) const = default;
    };
    SelectionState selectionState() const;
    // The curves derived from the graphs, in the order they are drawn; never saved.
    const std::vector<AnalysisCurve>& analysisCurves() const { return m_curves; }
    const AnalysisCurve* analysisCurve(quint64 id) const;

    // A slot's list held outside the document, with where it is loaded from and a header.
    struct SlotContents {
        PointList list;
        int originSpan = -1;
        MasterRow originMaster;
        GraphHeader header;
        std::size_t memoryBytes() const;
    };

    // The undo history's hands (model/DocumentHistory.h): each puts back exactly what a step took.
    // Selects without starting a drag; a drag in progress ends.
    void restoreSelection(HistoryKey, const SelectionState& state);
    // Swaps the slot's list and its origin with the contents, and with withHeader the slot's
    // header too; the selection goes. One change.
    void exchange(HistoryKey, GraphSlot slot, SlotContents& contents, bool withHeader);
    // Puts the point at exactly that place, in the given text span or (span < 0) a new one.
    PointRef placePointAt(HistoryKey, GraphSlot slot, int index, const StoredPoint& point,
                          const PointTexts& texts, int span);
    void removePointAt(HistoryKey, GraphSlot slot, int index);
    // Takes the point at from out and puts it at to (a place in the list without it) with new
    // values, in the text span it had: one change.
    void relocate(HistoryKey, GraphSlot slot, int from, int to, const StoredPoint& point);
    // Removes the points of one text span, which is what one insertCopiesByX() put in.
    void removeTextSpan(HistoryKey, GraphSlot slot, int span);
    // Puts the curve at place (held within the list); an id of 0 takes one not used yet, and an invalid
    // colour the next of the document's palette. Returns the id.
    quint64 insertAnalysisCurve(HistoryKey, int place, AnalysisCurve curve);
    // Takes the curve out with its place; nothing for an unknown id.
    std::optional<std::pair<int, AnalysisCurve>> takeAnalysisCurve(HistoryKey, quint64 id);
    // A shape computed again from the source; false for an unknown id.
    bool setAnalysisShape(HistoryKey, quint64 id, AnalysisShape shape, QString failure,
                          std::shared_ptr<const AnalysisRecipe> recipe = {});

signals:
    // index is the moved point for PointMoved, -1 otherwise.
    void changed(GraphSlot slot, GraphDocument::Changes what, int index);

private:
    PointList& writable(GraphSlot slot) { return m_lists[std::size_t(listIndex(slot))]; }
    void emitChange(GraphSlot slot, Changes what, int index = -1);

    PointRef m_selected;
    qint32 m_pressIndex = 0;
    bool m_dragActive = false;
    std::array<PointList, 2> m_lists{PointList(&m_selected), PointList(&m_selected)};
    std::array<GraphHeader, 3> m_headers;
    std::array<GraphLook, 2> m_looks;
    // Per list: the text span its stored graph is loaded as, and that graph's header.
    struct Origin {
        int span = -1;
        MasterRow master;
    };
    std::array<Origin, 2> m_origins;
    std::vector<AnalysisCurve> m_curves;
    quint64 m_lastCurveId = 0;
    // The next colour of the palette for a curve given none.
    std::size_t m_nextCurveColour = 0;
    bool m_view3D = false;
    QString m_picturePath;
    QImage m_picture;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GraphDocument::Changes)
