// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lists/SavedGraphs.h"

#include "app/library/LibraryRoom.h"
#include "app/lists/NameLists.h"
#include "app/points/TypedCurves.h"
#include "app/points/GearPage.h"
#include "app/seams/UiSeams.h"
#include "app/view/ChartLook.h"
#include "app/window/FormWidgets.h"
#include "app/window/OpenLibrary.h"
#include "app/window/Rooms.h"
#include "app/window/SlotControls.h"
#include "chart/GrafikChart.h"
#include "model/DocumentHistory.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QUndoStack>

namespace {
const QString kNotSelected = QStringLiteral("Вы не выбрали график из списка!");
const QString kDeleteQuestion = QStringLiteral("Удалить график из базы?");
const QString kDeleted = QStringLiteral("График удалён!");
const QString kSaved = QStringLiteral("Сохранено!");
const QString kEmpty = QStringLiteral("График пуст: сохранять нечего.");
const QString kGone = QStringLiteral("Этого графика уже нет в базе данных.");
const QString kRefreshQuestion = QStringLiteral("\n\nОбновить списки графиков?");
// How long a note of the status bar stays, in milliseconds.
constexpr int kStatusNoteTime = 8000;

// Each slot's command that saves changes into its saved graph, in the order of kGraphSlots.
constexpr std::array<QAction* FormWidgets::*, 3> kSaveChanges{
    &FormWidgets::СохранитьИзменения1, &FormWidgets::СохранитьИзменения2, &FormWidgets::СохранитьИзмененияФормулы};
} // namespace

SavedGraphs::SavedGraphs(House& house) : Room(house) {
    forgetAll();
    // Undoing a load puts back the graph it replaced, which is not the saved one.
    connect(&history().stack(), &QUndoStack::indexChanged, this, [this](int index) {
        for (GraphSlot slot : kGraphSlots)
            if (index < origin(slot).historyIndex) setOrigin(slot, {});
    });
}

template <class F> auto SavedGraphs::withStoreProgress(const QString& label, F&& f) {
    std::unique_ptr<TaskProgress> shown;
    const GraphStore::Progress progress = [&](qint64 done, qint64 total) {
        if (total <= kProgressShownAbove) return true;
        if (!shown) shown = seams().startProgress(window(), label);
        return shown->advance(done, total);
    };
    return f(progress);
}

void SavedGraphs::openFile() {
    GraphDatabase& file = libraries().file;
    const QString path = QDir(appDir()).filePath(GraphDatabase::fileName());
    if (file.isOpen() && file.fileReplaced()) file.close();
    // The file is the library again; the server's is closed once the file is open.
    if (!file.isOpen()) {
        // The menu item checks itself when chosen; it shows the mark only once connected.
        w.Соединить->setChecked(false);
        const bool missing = !QFileInfo::exists(path);
        if (missing &&
            !seams().askYesNo(
                window(), QStringLiteral("Файл базы данных DB_Grafiki.mdb не найден. Создать новую базу?")))
            throw GrafikiError(QStringLiteral("Не удалось открыть базу данных: файл %1 не найден.")
                                   .arg(QDir::toNativeSeparators(path)));
        file.open(path, missing);
        // Another library: the graphs on screen are none of its graphs.
        forgetAll();
    }
    if (libraries().server) {
        rooms().library->closeWindow();
        libraries().server.reset();
        w.СоединитьССервером->setChecked(false);
    }

    w.Соединить->setText(QStringLiteral("Соединено"));
    w.Соединить->setChecked(true);
    emit libraryOpened();
}

MasterRow SavedGraphs::rowToSave(GraphSlot slot) const {
    // The name and description are what the graph's own edits show at this point; the date stays the
    // graph's, from when its first point is made or from the graph it is loaded as.
    MasterRow row = document().masterToSave(slot);
    const SlotControls c = slotControls(w, slot);
    row.Name_Grafika = c.name->text();
    row.Opisanie = c.description->toPlainText();
    if (slotTraits(slot).axisCaptions) {
        row.Название_X = w.ОсьХ->text();
        row.Название_Y = w.ОсьY->text();
    }
    return row;
}

void SavedGraphs::save(GraphSlot slot) {
    const PointList& source = document().list(slot);
    if (source.isEmpty()) return seams().showMessage(window(), kEmpty);

    const MasterRow row = rowToSave(slot);
    qint64 id = 0;
    try {
        id = withStoreProgress(QStringLiteral("Сохранение графика…"), [&](const GraphStore::Progress& progress) {
            return store().saveGraph(row, source.coordinates(), progress);
        });
    } catch (const GraphCancelled&) {
        // The user's own choice: no box, and nothing is written.
        return w.StatusBar1->showMessage(QStringLiteral("Сохранение отменено: в базу ничего не записано."),
                                         kStatusNoteTime);
    }
    history().markSaved(slot);
    MasterRow saved;
    setOrigin(slot, {id, store().master(id, &saved) ? saved.Versiya : 0, 0});

    if (slotTraits(slot).listedBeforeSavedNote) {
        rooms().lists->refill(slot, false);
        seams().showMessage(window(), kSaved);
    } else {
        seams().showMessage(window(), kSaved);
        rooms().lists->refill(slot, false);
    }
}

void SavedGraphs::saveChanges(GraphSlot slot) {
    const SavedOrigin saved = origin(slot);
    if (saved.ID == 0) return;
    const PointList& source = document().list(slot);
    if (source.isEmpty()) return seams().showMessage(window(), kEmpty);
    qint64 version = 0;
    try {
        version = withStoreProgress(QStringLiteral("Сохранение графика…"), [&](const GraphStore::Progress& progress) {
            return store().replaceGraph(saved.ID, rowToSave(slot), source.coordinates(), saved.Versiya, progress);
        });
    } catch (const GraphCancelled&) {
        return w.StatusBar1->showMessage(QStringLiteral("Сохранение отменено: график в базе прежний."),
                                         kStatusNoteTime);
    } catch (const GraphConflictError& e) {
        if (seams().askYesNo(window(), e.message() + kRefreshQuestion)) rooms().library->refreshAll();
        return;
    } catch (const GrafikiError&) {
        // Perhaps deleted meanwhile: the lists show what is there, then the message comes.
        rooms().library->refreshAll();
        throw;
    }
    history().markSaved(slot);
    for (SavedOrigin& o : m_origins)
        if (o.ID == saved.ID) o.Versiya = version;
    // The report prints the graph as it is currently saved.
    for (LoadedGraph& kept : m_loaded)
        if (kept.loaded && kept.master.ID == saved.ID) {
            store().master(saved.ID, &kept.master);
            const std::span<const StoredPoint> now = source.coordinates();
            kept.points = StoredPoints(std::vector<StoredPoint>(now.begin(), now.end()));
        }
    rooms().library->refreshAll();
    seams().showMessage(window(), kSaved);
}

void SavedGraphs::setOrigin(GraphSlot slot, const SavedOrigin& origin) {
    m_origins[std::size_t(slot)] = origin;
    (w.*kSaveChanges[std::size_t(slot)])->setEnabled(origin.ID != 0);
}

void SavedGraphs::forget(const QList<qint64>& ids) {
    for (LoadedGraph& kept : m_loaded)
        if (kept.loaded && ids.contains(kept.master.ID)) kept = LoadedGraph{};
    for (GraphSlot slot : kGraphSlots)
        if (ids.contains(origin(slot).ID)) setOrigin(slot, {});
}

void SavedGraphs::forgetAll() {
    for (GraphSlot slot : kGraphSlots)
        setOrigin(slot, {});
}

void SavedGraphs::forgetLoaded() {
    for (LoadedGraph& graph : m_loaded)
        graph = LoadedGraph{};
}

void SavedGraphs::followOwnEdit(qint64 id) {
    MasterRow row;
    if (!store().master(id, &row)) return;
    for (SavedOrigin& o : m_origins)
        if (o.ID == id) o.Versiya = row.Versiya;
}

void SavedGraphs::slotCleared(GraphSlot slot) {
    for (GraphSlot other : kGraphSlots)
        if (listIndex(other) == listIndex(slot)) setOrigin(other, {});
}

const SavedGraphs::LoadedGraph* SavedGraphs::chosenLoaded(GraphSlot slot) const {
    const LoadedGraph& kept = loaded(slot);
    // A list whose choice is not the graph last loaded (its load failed) has nothing to report.
    const qint64 chosen = rooms().lists->chosenId(slot);
    if (chosen == 0 || !kept.loaded || chosen != kept.master.ID) return nullptr;
    return &kept;
}

void SavedGraphs::loadChosen(GraphSlot slot) {
    const qint64 id = rooms().lists->chosenId(slot);
    const bool chosen = id != 0;
    LoadedGraph graph;
    bool found = false;
    // Everything is read first, then the window changes, so a failed read leaves it untouched.
    if (chosen) {
        found = store().master(id, &graph.master);
        if (found && !readStoredPoints(graph)) {
            // The list shows again the graph that stays on screen.
            const LoadedGraph& kept = loaded(slot);
            rooms().lists->choose(slot, kept.loaded ? kept.master.ID : 0);
            return;
        }
    }

    // The formula graph is drawn alone. A load is one step with what it clears.
    const std::optional<GraphSlot> alsoCleared = slotTraits(slot).clearedByLoad;
    if (!chosen || !found) history().clear(slot, alsoCleared);
    w.Chart1->setTitleLines({});
    w.Chart1->setFootLines({});
    if (!chosen) return;
    if (!found) {
        // Deleted by another program since the list's filling.
        rooms().lists->refill(slot, false);
        return seams().showMessage(window(), kGone);
    }
    show(slot, std::move(graph));
}

void SavedGraphs::open(GraphSlot slot, qint64 id, QWidget* asking) {
    // Read whole first, then the window changes, so a failed read leaves it untouched.
    LoadedGraph graph;
    if (!store().master(id, &graph.master)) {
        rooms().library->refreshAll();
        return seams().showMessage(asking, kGone);
    }
    if (!readStoredPoints(graph)) return;
    // A graph of the slot's own kind is chosen in its list; another kind leaves the list unchosen.
    rooms().lists->choose(slot, graph.master.ID);
    show(slot, std::move(graph));
}

bool SavedGraphs::readStoredPoints(LoadedGraph& graph) {
    try {
        graph.points =
            withStoreProgress(QStringLiteral("Загрузка графика…"), [&](const GraphStore::Progress& p) {
                return store().loadPoints(graph.master.НомерГрафика, graph.master.ID, p);
            });
        return true;
    } catch (const GraphCancelled&) {
        w.StatusBar1->showMessage(QStringLiteral("Загрузка отменена: график не изменён."), kStatusNoteTime);
        return false;
    }
}

void SavedGraphs::show(GraphSlot slot, LoadedGraph graph) {
    const std::optional<GraphSlot> alsoCleared = slotTraits(slot).clearedByLoad;
    const MasterRow& row = graph.master;
    w.Chart1->setTitleLines({row.Name_Grafika + QStringLiteral(" от ") + row.Dat});
    w.Chart1->setFootLines({row.Opisanie});
    const SlotControls c = slotControls(w, slot);
    rooms().look->setEditText(c.name, row.Name_Grafika);
    {
        // The memo's own change handling waits for the user; the text set here does not run it.
        const QSignalBlocker blocker(c.description);
        c.description->setPlainText(row.Opisanie);
    }
    if (slotTraits(slot).axisCaptions) {
        rooms().look->setEditText(w.ОсьХ, row.Название_X);
        rooms().look->setEditText(w.ОсьY, row.Название_Y);
    }
    history().loadStored(slot, graph, alsoCleared);
    // Whatever shares the list or is cleared with the load shows another graph from here on.
    for (GraphSlot other : kGraphSlots)
        if (listIndex(other) == listIndex(slot) || other == alsoCleared) setOrigin(other, {});
    setOrigin(slot, {row.ID, row.Versiya, history().stack().index()});
    // A curve of a typed formula comes back into its tab, to be changed and built again.
    if (slotTraits(slot).formula && rooms().typed->showTypedFormula(row.Formula))
        w.ЗакладкиФормул->setCurrentWidget(w.СвояФормула);
    else if (slotTraits(slot).formula && rooms().gear->showGearFormula(row.Formula))
        w.ЗакладкиФормул->setCurrentWidget(rooms().gear->page());
    graph.loaded = true;
    m_loaded[std::size_t(slot)] = std::move(graph);
}

void SavedGraphs::deleteChosen(GraphSlot slot) {
    const qint64 id = rooms().lists->chosenId(slot);
    if (id == 0) return seams().showMessage(window(), kNotSelected);
    if (!seams().askYesNo(window(), kDeleteQuestion)) return;
    try {
        store().deleteGraph(id, rooms().lists->chosenVersion(slot));
    } catch (const GraphConflictError& e) {
        if (seams().askYesNo(window(), e.message() + kRefreshQuestion)) rooms().lists->refillAll(true);
        return;
    }
    forget({id});

    history().clear(slot);
    w.Chart1->setTitleLines({});
    w.Chart1->setFootLines({});
    // The lists of the panel's page the command is on.
    const QWidget* page = slotControls(w, slot).page;
    for (GraphSlot other : kGraphSlots)
        if (slotControls(w, other).page == page) rooms().lists->refill(other, false);
    seams().showMessage(window(), kDeleted);
    for (GraphSlot other : kGraphSlots)
        if (slotControls(w, other).page == page) slotControls(w, other).names->update();
}
