#include "app/Unit_Glavn.h"

#include "db/GraphStore.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>

namespace {
const QString kNotSelected = QStringLiteral("Вы не выбрали график из списка!");
const QString kDeleteQuestion = QStringLiteral("Удалить график из базы?");
const QString kDeleted = QStringLiteral("График удалён!");
const QString kSaved = QStringLiteral("Сохранено!");
// How long a note of the status bar stays, in milliseconds.
constexpr int kStatusNoteTime = 8000;
// The group box keeps its designed width whatever width the panel is given.
constexpr float kУпрГрафWidth = 561.0f;

// Where a list keeps the version of each graph as read, for the check of a delete.
constexpr int kVersionRole = Qt::UserRole + 1;

qint64 selectedId(const QComboBox* list) {
    return list->currentIndex() < 0 ? 0 : list->currentData().toLongLong();
}
} // namespace

TForm_Glavn::SlotControls TForm_Glavn::controls(GraphSlot slot) const {
    switch (slot) {
    case GraphSlot::Graph1:
        return {ComboBoxГр1, НазвГраф1, ПояснениеГраф1, ColorComboBox1};
    case GraphSlot::Graph2:
        return {ComboBoxГр2, НазвГраф2, ПояснениеГраф2, ColorComboBox1};
    case GraphSlot::Formula:
        break;
    }
    return {ComboBoxГрафФормул, EditНазГрафФор, ПояснКГрафФор, ColorComboBox2};
}

void TForm_Glavn::СоединитьClick() {
    const QString path = QDir(App_Dir).filePath(GraphDatabase::fileName());
    if (m_database.isOpen() && m_database.fileReplaced()) m_database.close();
    // The file is the library again; the server's is closed once the file is open.
    if (!m_database.isOpen()) {
        // The menu item checks itself when chosen; it shows the mark only once connected.
        Соединить->setChecked(false);
        const bool missing = !QFileInfo::exists(path);
        if (missing &&
            !seams().askYesNo(
                this, QStringLiteral("Файл базы данных DB_Grafiki.mdb не найден. Создать новую базу?")))
            throw GrafikiError(QStringLiteral("Не удалось открыть базу данных: файл %1 не найден.")
                                   .arg(QDir::toNativeSeparators(path)));
        m_database.open(path, missing);
        // Another library: the graphs on screen are none of its graphs.
        forgetAllSavedOrigins();
    }
    if (m_server) {
        closeLibraryWindow();
        m_server.reset();
        СоединитьССервером->setChecked(false);
    }

    Соединить->setText(QStringLiteral("Соединено"));
    Соединить->setChecked(true);
    showConnected();
}

void TForm_Glavn::showConnected() {
    showWhere();
    Закладки->setVisible(true);
    Chart1->setVisible(true);
    setChartWidth(static_cast<float>(static_cast<double>(seams().screenWidth(this)) -
                                     static_cast<double>(kУпрГрафWidth)));
    seams().showMessage(this, QStringLiteral("Соединение установлено."));
    for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind)
        FillNameList(kind);
    MenuItem_Save->setEnabled(true);
    MenuItem_Save->menuAction()->setEnabled(true);
}

void TForm_Glavn::FillNameList(int n) {
    // Read first: a failed read leaves the list as it was.
    const QList<NameEntry> entries = store().names(n);
    QComboBox* list = nameList(n);
    // Filling is not a choice of the user and starts no load.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const NameEntry& e : entries) {
        list->addItem(e.name, QVariant::fromValue(e.ID));
        list->setItemData(list->count() - 1, QVariant::fromValue(e.Versiya), kVersionRole);
    }
    list->setCurrentIndex(-1);
}

void TForm_Glavn::refreshNameLists() {
    for (int kind = 1; kind <= GraphStore::kKinds; ++kind) {
        const QList<NameEntry> entries = store().names(kind);
        QComboBox* list = nameList(kind);
        const qint64 chosen = selectedId(list);
        const QSignalBlocker blocker(list);
        list->clear();
        for (const NameEntry& e : entries) {
            list->addItem(e.name, QVariant::fromValue(e.ID));
            list->setItemData(list->count() - 1, QVariant::fromValue(e.Versiya), kVersionRole);
        }
        list->setCurrentIndex(chosen ? list->findData(QVariant::fromValue(chosen)) : -1);
    }
}

MasterRow TForm_Glavn::rowToSave(GraphSlot slot) const {
    // The name and description are what the graph's own edits show now; the date stays the
    // graph's, from when its first point was made or from the graph it was loaded as.
    MasterRow row = m_document.masterToSave(slot);
    const SlotControls c = controls(slot);
    row.Name_Grafika = c.name->text();
    row.Opisanie = c.description->toPlainText();
    if (slot != GraphSlot::Formula) {
        row.Название_X = ОсьХ->text();
        row.Название_Y = ОсьY->text();
    }
    return row;
}

void TForm_Glavn::saveGraph(GraphSlot slot) {
    const PointList& source = m_document.list(slot);
    if (source.isEmpty()) return seams().showMessage(this, QStringLiteral("График пуст: сохранять нечего."));

    const MasterRow row = rowToSave(slot);
    qint64 id = 0;
    try {
        id = withStoreProgress(QStringLiteral("Сохранение графика…"), [&](const GraphStore::Progress& progress) {
            return store().saveGraph(row, source.coordinates(), progress);
        });
    } catch (const GraphCancelled&) {
        // The user's own choice: no box, and nothing was written.
        return StatusBar1->showMessage(QStringLiteral("Сохранение отменено: в базу ничего не записано."),
                                       kStatusNoteTime);
    }
    m_history.markSaved(slot);
    MasterRow saved;
    setSavedOrigin(slot, {id, store().master(id, &saved) ? saved.Versiya : 0, 0});

    const int kind = databaseKind(slot);
    if (slot == GraphSlot::Formula) {
        FillNameList(kind);
        seams().showMessage(this, kSaved);
    } else {
        seams().showMessage(this, kSaved);
        FillNameList(kind);
    }
}

void TForm_Glavn::saveChanges(GraphSlot slot) {
    const SavedOrigin origin = savedOrigin(slot);
    if (origin.ID == 0) return;
    const PointList& source = m_document.list(slot);
    if (source.isEmpty()) return seams().showMessage(this, QStringLiteral("График пуст: сохранять нечего."));
    qint64 version = 0;
    try {
        version = withStoreProgress(QStringLiteral("Сохранение графика…"), [&](const GraphStore::Progress& progress) {
            return store().replaceGraph(origin.ID, rowToSave(slot), source.coordinates(), origin.Versiya,
                                        progress);
        });
    } catch (const GraphCancelled&) {
        return StatusBar1->showMessage(QStringLiteral("Сохранение отменено: график в базе прежний."),
                                       kStatusNoteTime);
    } catch (const GraphConflictError& e) {
        if (seams().askYesNo(this, e.message() + QStringLiteral("\n\nОбновить списки графиков?")))
            refreshLibrary();
        return;
    } catch (const GrafikiError&) {
        // Perhaps deleted meanwhile: the lists show what is there before the message.
        refreshLibrary();
        throw;
    }
    m_history.markSaved(slot);
    for (GraphSlot s : kGraphSlots)
        if (m_savedOrigins[std::size_t(s)].ID == origin.ID) m_savedOrigins[std::size_t(s)].Versiya = version;
    // The report prints the graph as it is saved now.
    for (LoadedGraph& kept : m_loadedGraphs)
        if (kept.loaded && kept.master.ID == origin.ID) {
            store().master(origin.ID, &kept.master);
            const std::span<const StoredPoint> now = source.coordinates();
            kept.points = StoredPoints(std::vector<StoredPoint>(now.begin(), now.end()));
        }
    refreshLibrary();
    seams().showMessage(this, kSaved);
}

void TForm_Glavn::СохранитьИзменения1Click() {
    saveChanges(GraphSlot::Graph1);
}

void TForm_Glavn::СохранитьИзменения2Click() {
    saveChanges(GraphSlot::Graph2);
}

void TForm_Glavn::СохранитьИзмененияФормулыClick() {
    saveChanges(GraphSlot::Formula);
}

void TForm_Glavn::setSavedOrigin(GraphSlot slot, const SavedOrigin& origin) {
    m_savedOrigins[std::size_t(slot)] = origin;
    QAction* const actions[] = {СохранитьИзменения1, СохранитьИзменения2, СохранитьИзмененияФормулы};
    actions[std::size_t(slot)]->setEnabled(origin.ID != 0);
}

void TForm_Glavn::forgetSavedOrigins(const QList<qint64>& ids) {
    for (GraphSlot slot : kGraphSlots)
        if (ids.contains(savedOrigin(slot).ID)) setSavedOrigin(slot, {});
}

void TForm_Glavn::forgetAllSavedOrigins() {
    for (GraphSlot slot : kGraphSlots)
        setSavedOrigin(slot, {});
}

void TForm_Glavn::followOwnEdit(qint64 id) {
    MasterRow row;
    if (!store().master(id, &row)) return;
    for (SavedOrigin& origin : m_savedOrigins)
        if (origin.ID == id) origin.Versiya = row.Versiya;
}

void TForm_Glavn::MenuItem_save_1_v_bdClick() {
    saveGraph(GraphSlot::Graph1);
}

void TForm_Glavn::MenuItem_save_2_v_bdClick() {
    saveGraph(GraphSlot::Graph2);
}

void TForm_Glavn::MenuItem_save_formula_v_bdClick() {
    saveGraph(GraphSlot::Formula);
}

void TForm_Glavn::loadGraph(GraphSlot slot) {
    const int kind = databaseKind(slot);
    QComboBox* list = controls(slot).names;
    const bool chosen = list->currentIndex() >= 0;
    LoadedGraph graph;
    bool found = false;
    // Everything is read before the window changes, so a failed read leaves it as it was.
    if (chosen) {
        found = store().master(selectedId(list), &graph.master);
        if (found && !readStoredPoints(graph)) {
            // The list shows again the graph that stays on screen.
            const LoadedGraph& kept = loadedGraph(kind);
            const QSignalBlocker blocker(list);
            list->setCurrentIndex(kept.loaded ? list->findData(QVariant::fromValue(kept.master.ID)) : -1);
            return;
        }
    }

    // The formula graph is drawn alone. A load is one step with what it clears.
    const auto alsoCleared =
        slot == GraphSlot::Formula ? std::optional<GraphSlot>(GraphSlot::Graph2) : std::nullopt;
    if (!chosen || !found) m_history.clear(slot, alsoCleared);
    Chart1->setTitleLines({});
    Chart1->setFootLines({});
    if (!chosen) return;
    if (!found) {
        // Deleted by another program since the list was filled.
        FillNameList(kind);
        return seams().showMessage(this, QStringLiteral("Этого графика уже нет в базе данных."));
    }
    showStoredGraph(slot, std::move(graph));
}

bool TForm_Glavn::readStoredPoints(LoadedGraph& graph) {
    try {
        graph.points =
            withStoreProgress(QStringLiteral("Загрузка графика…"), [&](const GraphStore::Progress& p) {
                return store().loadPoints(graph.master.НомерГрафика, graph.master.ID, p);
            });
        return true;
    } catch (const GraphCancelled&) {
        StatusBar1->showMessage(QStringLiteral("Загрузка отменена: график не изменён."), kStatusNoteTime);
        return false;
    }
}

void TForm_Glavn::showStoredGraph(GraphSlot slot, LoadedGraph graph) {
    const int kind = databaseKind(slot);
    const auto alsoCleared =
        slot == GraphSlot::Formula ? std::optional<GraphSlot>(GraphSlot::Graph2) : std::nullopt;
    const MasterRow& row = graph.master;
    Chart1->setTitleLines({row.Name_Grafika + QStringLiteral(" от ") + row.Dat});
    Chart1->setFootLines({row.Opisanie});
    const SlotControls c = controls(slot);
    setEditText(c.name, row.Name_Grafika);
    {
        // The memo's own change handling waits for the user; the text set here does not run it.
        const QSignalBlocker blocker(c.description);
        c.description->setPlainText(row.Opisanie);
    }
    if (slot != GraphSlot::Formula) {
        setEditText(ОсьХ, row.Название_X);
        setEditText(ОсьY, row.Название_Y);
    }
    m_history.loadStored(slot, graph, alsoCleared);
    // Whatever shared the list or was cleared with the load shows another graph now.
    for (GraphSlot other : kGraphSlots)
        if (listIndex(other) == listIndex(slot) || other == alsoCleared) setSavedOrigin(other, {});
    setSavedOrigin(slot, {row.ID, row.Versiya, m_history.stack().index()});
    // A curve of a typed formula comes back into its tab, to be changed and built again.
    if (slot == GraphSlot::Formula && showTypedFormula(row.Formula))
        ЗакладкиФормул->setCurrentWidget(СвояФормула);
    graph.loaded = true;
    m_loadedGraphs.at(std::size_t(kind - 1)) = std::move(graph);
}

void TForm_Glavn::ComboBoxГр1Change() {
    loadGraph(GraphSlot::Graph1);
}

void TForm_Glavn::ComboBoxГр2Change() {
    loadGraph(GraphSlot::Graph2);
}

void TForm_Glavn::ComboBoxГрафФормулChange() {
    loadGraph(GraphSlot::Formula);
}

void TForm_Glavn::deleteSelectedGraph(GraphSlot slot, GraphSlot cleared,
                                      std::initializer_list<int> refreshedKinds) {
    QComboBox* list = controls(slot).names;
    if (list->currentIndex() < 0) return seams().showMessage(this, kNotSelected);
    if (!seams().askYesNo(this, kDeleteQuestion)) return;
    const qint64 id = selectedId(list);
    try {
        store().deleteGraph(id, list->currentData(kVersionRole).toLongLong());
    } catch (const GraphConflictError& e) {
        if (seams().askYesNo(this, e.message() + QStringLiteral("\n\nОбновить списки графиков?")))
            refreshNameLists();
        return;
    }
    for (LoadedGraph& kept : m_loadedGraphs)
        if (kept.loaded && kept.master.ID == id) kept = LoadedGraph{};
    forgetSavedOrigins({id});

    m_history.clear(cleared);
    Chart1->setTitleLines({});
    Chart1->setFootLines({});
    for (int kind : refreshedKinds)
        FillNameList(kind);
    seams().showMessage(this, kDeleted);
    for (int kind : refreshedKinds)
        nameList(kind)->update();
}

void TForm_Glavn::SpeedButton13Click() {
    deleteSelectedGraph(GraphSlot::Graph2, GraphSlot::Graph2, {1, 2});
}

void TForm_Glavn::SpeedButton7Гр1Click() {
    deleteSelectedGraph(GraphSlot::Graph1, GraphSlot::Graph1, {1, 2});
}

void TForm_Glavn::SpeedButton7Click() {
    deleteSelectedGraph(GraphSlot::Formula, GraphSlot::Formula, {3});
}

void TForm_Glavn::connectDatabaseHandlers() {
    bind(Соединить, &QAction::triggered, &TForm_Glavn::СоединитьClick);
    bind(MenuItem_save_1_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_1_v_bdClick);
    bind(MenuItem_save_2_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_2_v_bdClick);
    bind(MenuItem_save_formula_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_formula_v_bdClick);
    bind(СохранитьИзменения1, &QAction::triggered, &TForm_Glavn::СохранитьИзменения1Click);
    bind(СохранитьИзменения2, &QAction::triggered, &TForm_Glavn::СохранитьИзменения2Click);
    bind(СохранитьИзмененияФормулы, &QAction::triggered, &TForm_Glavn::СохранитьИзмененияФормулыClick);
    forgetAllSavedOrigins();
    // Undoing a load puts back the graph from before it, which is not the saved one.
    connect(&m_history.stack(), &QUndoStack::indexChanged, this, [this](int index) {
        for (GraphSlot slot : kGraphSlots)
            if (index < savedOrigin(slot).historyIndex) setSavedOrigin(slot, {});
    });
    bind(ComboBoxГр1, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГр1Change);
    bind(ComboBoxГр2, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГр2Change);
    bind(ComboBoxГрафФормул, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГрафФормулChange);
    bind(SpeedButton7, &QToolButton::clicked, &TForm_Glavn::SpeedButton7Гр1Click);
    bind(SpeedButton13, &QToolButton::clicked, &TForm_Glavn::SpeedButton13Click);
    bind(SpeedButton14, &QToolButton::clicked, &TForm_Glavn::SpeedButton7Click);
}
