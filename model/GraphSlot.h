// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The three graphs on screen and, in one table, all that differs between them: graph 1 and
// graph 2, put together point by point, and the formula graph, which shows graph 1's list. Code
// that serves one of them reads its row instead of asking which graph it is.

#include <array>
#include <cstddef>
#include <optional>

enum class GraphSlot { Graph1, Graph2, Formula };
inline constexpr std::array<GraphSlot, 3> kGraphSlots{GraphSlot::Graph1, GraphSlot::Graph2,
                                                      GraphSlot::Formula};

struct GraphSlotTraits {
    // The kind its graphs are saved under (НомерГрафика), and the table their points go into.
    int kind = 0;
    const char* pointTable = nullptr;
    // Which of the document's two point lists (and of the chart's two series) it shows.
    int list = 0;
    // Its header, its points and its saved rows carry the captions of the axes.
    bool axisCaptions = false;
    // Its saved rows keep the formula its points were built by; a typed one comes back to its tab.
    bool formula = false;
    // A curve typed on the formula page goes into it when its list is the one chosen.
    bool typedCurveTarget = false;
    // The graph a load of it clears too, as it is drawn alone.
    std::optional<GraphSlot> clearedByLoad;
    // Saved, its name list is filled again ahead of the note; the others' after the note.
    bool listedBeforeSavedNote = false;
};

inline constexpr std::array<GraphSlotTraits, 3> kGraphSlotTraits{{
    {.kind = 1,
     .pointTable = "Tab_DB_Grafiki_1",
     .list = 0,
     .axisCaptions = true,
     .formula = false,
     .typedCurveTarget = false,
     .clearedByLoad = std::nullopt,
     .listedBeforeSavedNote = false},
    {.kind = 2,
     .pointTable = "Tab_DB_Grafiki_2",
     .list = 1,
     .axisCaptions = true,
     .formula = false,
     .typedCurveTarget = true,
     .clearedByLoad = std::nullopt,
     .listedBeforeSavedNote = false},
    {.kind = 3,
     .pointTable = "Tab_DB_Grafiki_Formula",
     .list = 0,
     .axisCaptions = false,
     .formula = true,
     .typedCurveTarget = true,
     .clearedByLoad = GraphSlot::Graph2,
     .listedBeforeSavedNote = true},
}};

inline constexpr int kGraphLists = 2;

constexpr const GraphSlotTraits& slotTraits(GraphSlot slot) {
    return kGraphSlotTraits[std::size_t(slot)];
}

// The kind a slot's graphs are saved under (1, 2, 3), and back; a kind the program does not know
// gives graph 1.
constexpr int databaseKind(GraphSlot slot) {
    return slotTraits(slot).kind;
}

constexpr bool knownKind(int kind) {
    for (GraphSlot slot : kGraphSlots)
        if (slotTraits(slot).kind == kind) return true;
    return false;
}

constexpr GraphSlot slotOfKind(int kind) {
    for (GraphSlot slot : kGraphSlots)
        if (slotTraits(slot).kind == kind) return slot;
    return kGraphSlots[0];
}

// 0 for the list of graph 1 and the formula graph, 1 for graph 2.
constexpr int listIndex(GraphSlot slot) {
    return slotTraits(slot).list;
}

// The first graph showing the list, which names it (graph 1 for the shared list); of no list
// (-1), the first list's.
constexpr GraphSlot slotOfList(int list) {
    for (GraphSlot slot : kGraphSlots)
        if (slotTraits(slot).list == list) return slot;
    return kGraphSlots[0];
}

// One graph of each list, in the order of the lists.
inline constexpr std::array<GraphSlot, kGraphLists> kListSlots{slotOfList(0), slotOfList(1)};

namespace graph_slot_checks {
constexpr bool rowsInSlotOrder() {
    for (GraphSlot slot : kGraphSlots)
        if (kGraphSlots[std::size_t(slot)] != slot) return false;
    return true;
}
constexpr bool kindsRoundTrip() {
    for (GraphSlot slot : kGraphSlots)
        if (slotOfKind(databaseKind(slot)) != slot || !knownKind(databaseKind(slot))) return false;
    return true;
}
constexpr bool everyListShown() {
    for (int list = 0; list < kGraphLists; ++list)
        if (listIndex(kListSlots[std::size_t(list)]) != list) return false;
    for (GraphSlot slot : kGraphSlots)
        if (slotTraits(slot).list < 0 || slotTraits(slot).list >= kGraphLists) return false;
    return true;
}
static_assert(rowsInSlotOrder() && kindsRoundTrip() && everyListShown());
} // namespace graph_slot_checks
