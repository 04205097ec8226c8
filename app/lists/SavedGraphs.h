// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The graphs of the open library as the window's three graphs hold them: opening the program's
// file, saving a graph as a new one or into the saved graph it came from, loading one chosen in a
// list or in the library window, and deleting the one chosen in a list.

#include "app/window/Room.h"

#include "db/GraphStore.h"
#include "model/GraphDocument.h"
#include "model/StoredGraph.h"

#include <QList>

#include <array>
#include <memory>

class QWidget;

class SavedGraphs : public Room {
    Q_OBJECT
public:
    explicit SavedGraphs(House& house);

    // The saved graph a slot's points came from; ID 0: none.
    struct SavedOrigin {
        qint64 ID = 0;
        qint64 Versiya = 0;
        // The history's place after the load; undoing below it takes the loaded graph off the slot.
        int historyIndex = 0;
    };
    // The graph last loaded into a slot, kept for the report. It shares its points with the
    // list it is loaded into.
    struct LoadedGraph : StoredGraph {
        bool loaded = false;
    };

    // Opens the program's file as the library, closing a server's.
    void openFile();
    void save(GraphSlot slot);
    // Saves what a slot shows into the saved graph it came from: same ID, identifier and kind, a
    // new version. Enabled while there is one.
    void saveChanges(GraphSlot slot);
    // Loads the graph chosen in the slot's list; none chosen clears the slot.
    void loadChosen(GraphSlot slot);
    void deleteChosen(GraphSlot slot);
    // Opens a graph of the library window in a slot; messages go to the window that asked.
    void open(GraphSlot slot, qint64 id, QWidget* asking);
    // Shows a graph read from the library in a slot, as choosing it in a list does: one undo step.
    void show(GraphSlot slot, LoadedGraph graph);

    const SavedOrigin& origin(GraphSlot slot) const { return m_origins[std::size_t(slot)]; }
    const LoadedGraph& loaded(GraphSlot slot) const { return m_loaded[std::size_t(slot)]; }
    // The graph loaded into the slot while its list still shows it chosen, else none.
    const LoadedGraph* chosenLoaded(GraphSlot slot) const;

    // Graphs gone from the library: no slot keeps them as its saved graph or for the report.
    void forget(const QList<qint64>& ids);
    // Another library: nothing on screen is one of its graphs.
    void forgetAll();
    // The library has been replaced by its copy: no graph loaded is one of its graphs.
    void forgetLoaded();
    // An edit of this window raised the graph's version: the slots showing it follow.
    void followOwnEdit(qint64 id);
    // A slot emptied is no saved graph to change; what is put in next is saved as a new one.
    void slotCleared(GraphSlot slot);

    // A save or a load of more points than this shows its progress and can be stopped.
    static constexpr qint64 kProgressShownAbove = 100000;

signals:
    // The file is open as the library: the panel and the chart are shown.
    void libraryOpened();

private:
    void setOrigin(GraphSlot slot, const SavedOrigin& origin);
    // The row a save of the slot writes: the graph's own date and formula, the texts shown.
    MasterRow rowToSave(GraphSlot slot) const;
    // Runs f with the progress function of a store's save or load, labelled; the dialog is there
    // only while f runs, and only once the task is known to be long.
    template <class F> auto withStoreProgress(const QString& label, F&& f);
    // Reads the points of a graph whose master row is already read; false when the user stopped it,
    // which the status bar then says.
    bool readStoredPoints(LoadedGraph& graph);

    std::array<SavedOrigin, 3> m_origins;
    std::array<LoadedGraph, 3> m_loaded;
};
