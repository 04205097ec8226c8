// The graph library window's commands and restoring the database from its backup copy.
#include "app/Unit_Glavn.h"

#include "app/Artwork.h"
#include "app/LibraryModel.h"
#include "app/LibraryWindow.h"
#include "db/sqlite/GraphLibrary.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {
const QString kChooseOne = QStringLiteral("Выберите в библиотеке один график.");
const QString kNoneChosen = QStringLiteral("Вы не выбрали график в библиотеке!");
const QString kGone = QStringLiteral("Этого графика уже нет в базе данных.");
// One fixed name beside the database; it is used both in the question before a restore and as the
// path handed to restoreFromCopy().
const QString kKeptName = QStringLiteral("DB_Grafiki.до-восстановления.mdb");

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

void TForm_Glavn::connectLibraryHandlers() {
    ОткрытьБиблиотеку =
        new QAction(artwork::icon(artwork::Icon::Database), QStringLiteral("Библиотека графиков…"), this);
    ОткрытьБиблиотеку->setObjectName(QStringLiteral("ОткрытьБиблиотеку"));
    ОткрытьБиблиотеку->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Starts disabled; the toggled signal of the connect command below switches it according to
    // whether the store is open.
    ОткрытьБиблиотеку->setEnabled(false);
    MenuItem_DB->addAction(ОткрытьБиблиотеку);
    // The connect command marks itself only once the file is open, and unmarks itself on failure.
    connect(Соединить, &QAction::toggled, this, [this] { ОткрытьБиблиотеку->setEnabled(store().isOpen()); });

    ВосстановитьИзКопии = new QAction(artwork::icon(artwork::Icon::Database),
                                      QStringLiteral("Восстановить базу из копии"), this);
    ВосстановитьИзКопии->setObjectName(QStringLiteral("ВосстановитьИзКопии"));
    // Beside the command that makes the copy.
    MenuItem_Save->insertAction(MenuItem_save_1_v_bd, ВосстановитьИзКопии);

    bind(ОткрытьБиблиотеку, &QAction::triggered, &TForm_Glavn::ОткрытьБиблиотекуClick);
    bind(ВосстановитьИзКопии, &QAction::triggered, &TForm_Glavn::ВосстановитьИзКопииClick);
}

void TForm_Glavn::ОткрытьБиблиотекуClick() {
    // Checked here as well as through the action's enabled state, because the window built below
    // reads from the store.
    if (!store().isOpen()) return seams().showMessage(this, QStringLiteral("Сначала соедините базу данных."));
    // The window is built at first use, and again after closeLibraryWindow() has cleared the
    // pointer. Its controls do not exist before that, so their handlers are bound here and not in
    // connectLibraryHandlers().
    if (!БиблиотекаГрафиков) {
        auto* w = new LibraryWindow(store(), this);
        // Having a parent would otherwise place a plain widget inside the main window; the flag
        // keeps it a window of its own that is still deleted with its parent.
        w->setWindowFlag(Qt::Window);
        БиблиотекаГрафиков = w;
        bind(w->ТаймерПоиска, &QTimer::timeout, &TForm_Glavn::ПоискГрафиковChange);
        bind(w->ВидГрафиков, &QComboBox::currentIndexChanged, &TForm_Glavn::ПоискГрафиковChange);
        bind(w->ОткрытьВГрафик1, &QPushButton::clicked, &TForm_Glavn::ОткрытьВГрафик1Click);
        bind(w->ОткрытьВГрафик2, &QPushButton::clicked, &TForm_Glavn::ОткрытьВГрафик2Click);
        bind(w->ОткрытьВФормулу, &QPushButton::clicked, &TForm_Glavn::ОткрытьВФормулуClick);
        bind(w->ПереименоватьГрафик, &QPushButton::clicked, &TForm_Glavn::ПереименоватьГрафикClick);
        bind(w->ИзменитьОписание, &QPushButton::clicked, &TForm_Glavn::ИзменитьОписаниеClick);
        bind(w->ДублироватьГрафик, &QPushButton::clicked, &TForm_Glavn::ДублироватьГрафикClick);
        bind(w->УдалитьИзБиблиотеки, &QPushButton::clicked, &TForm_Glavn::УдалитьИзБиблиотекиClick);
        // Reads made while the view paints cannot throw; they are told once they are over.
        connect(
            w->model(), &LibraryModel::readFailed, this,
            [this](const QString& message) { seams().showMessage(БиблиотекаГрафиков, message); },
            Qt::QueuedConnection);
    }
    // Runs at every opening, not only the first, so a window that was hidden shows the current
    // contents of the store.
    БиблиотекаГрафиков->applyFilter();
    БиблиотекаГрафиков->show();
    БиблиотекаГрафиков->raise();
    БиблиотекаГрафиков->activateWindow();
}

void TForm_Glavn::ПоискГрафиковChange() {
    // Two signals lead here, the search timer and the choice of a kind. Stopping the timer keeps a
    // pending search from filtering a second time after a kind was chosen.
    БиблиотекаГрафиков->ТаймерПоиска->stop();
    БиблиотекаГрафиков->applyFilter();
}

void TForm_Glavn::refreshLibrary() {
    // The lists are filled again; a graph chosen in one stays chosen while it is still there.
    for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind) {
        QComboBox* list = nameList(kind);
        // The choice is remembered by the item's data, not by its row, since rows may shift when
        // the list is filled again. An invalid value means that nothing was chosen.
        const QVariant chosen = list->currentIndex() < 0 ? QVariant() : list->currentData();
        FillNameList(kind);
        if (chosen.isValid()) {
            const QSignalBlocker blocker(list);
            // findData() gives -1 for a graph that is gone, which leaves the list without a
            // choice. The blocker keeps this from looking like a choice made by the user.
            list->setCurrentIndex(list->findData(chosen));
        }
    }
    if (БиблиотекаГрафиков) БиблиотекаГрафиков->refresh();
}

void TForm_Glavn::closeLibraryWindow() {
    // The window reads the library it was opened on; another one gets a window of its own.
    delete БиблиотекаГрафиков;
    // The null pointer is what makes the next opening build a new window, and what the checks in
    // refreshLibrary() and the restore rely on.
    БиблиотекаГрафиков = nullptr;
}

// Shared by the three open buttons. The library window must exist, as it is used without a check;
// its own buttons are what lead here.
void TForm_Glavn::openFromLibrary(GraphSlot slot) {
    const QList<LibraryEntry> chosen = БиблиотекаГрафиков->chosenEntries();
    if (chosen.size() != 1) return seams().showMessage(БиблиотекаГрафиков, kChooseOne);
    // Read whole before the window changes, so a failed read leaves it as it was.
    LoadedGraph graph;
    // The entry comes from the window's list and may be out of date, so the row is read anew by
    // ID. If it is gone, the lists are refreshed before the message appears.
    if (!store().master(chosen.front().ID, &graph.master)) {
        refreshLibrary();
        return seams().showMessage(БиблиотекаГрафиков, kGone);
    }
    if (!readStoredPoints(graph)) return;
    {
        // A graph of the slot's own kind is chosen in its list; another kind leaves the list unchosen.
        QComboBox* list = controls(slot).names;
        // Setting the list must not start its change handlers, as the graph is shown explicitly
        // below. The block ends the blocker before showStoredGraph() runs, so the list signals
        // normally again by then.
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(list->findData(QVariant::fromValue(graph.master.ID)));
    }
    showStoredGraph(slot, std::move(graph));
}

void TForm_Glavn::ОткрытьВГрафик1Click() {
    openFromLibrary(GraphSlot::Graph1);
}

void TForm_Glavn::ОткрытьВГрафик2Click() {
    openFromLibrary(GraphSlot::Graph2);
}

void TForm_Glavn::ОткрытьВФормулуClick() {
    openFromLibrary(GraphSlot::Formula);
}

void TForm_Glavn::ПереименоватьГрафикClick() {
    const QList<LibraryEntry> chosen = БиблиотекаГрафиков->chosenEntries();
    if (chosen.size() != 1) return seams().showMessage(БиблиотекаГрафиков, kChooseOne);
    const LibraryEntry& e = chosen.front();
    bool ok = false;
    const QString name = seams().askText(БиблиотекаГрафиков, QStringLiteral("Переименовать график"),
                                         QStringLiteral("Новое название графика:"), e.name, &ok);
    // Cancelling is told by the flag and not by the text, so an empty name that was confirmed
    // still goes to rename() and is refused there.
    if (!ok) return;
    // An empty or too long name is refused by rename() with its reason.
    try {
        store().rename(e.ID, name);
    } catch (const GrafikiError&) {
        // Perhaps deleted meanwhile: the lists show what is there before the message.
        refreshLibrary();
        throw;
    }
    // Reached only when the store accepted the name; a refusal has already left through the throw
    // above.
    followOwnEdit(e.ID);
    refreshLibrary();
}

void TForm_Glavn::ИзменитьОписаниеClick() {
    const QList<LibraryEntry> chosen = БиблиотекаГрафиков->chosenEntries();
    if (chosen.size() != 1) return seams().showMessage(БиблиотекаГрафиков, kChooseOne);
    // The description is edited from a fresh row of the store, so the dialog starts from the
    // stored text and the comparison after it is made with the same text.
    MasterRow row;
    if (!store().master(chosen.front().ID, &row)) {
        refreshLibrary();
        return seams().showMessage(БиблиотекаГрафиков, kGone);
    }
    bool ok = false;
    const QString text = seams().askMultiLineText(
        БиблиотекаГрафиков, QStringLiteral("Описание графика"),
        QStringLiteral("Описание графика «%1»:").arg(row.Name_Grafika), row.Opisanie, &ok);
    // Text confirmed without a change writes nothing and refreshes nothing.
    if (!ok || text == row.Opisanie) return;
    try {
        store().setDescription(row.ID, text);
    } catch (const GrafikiError&) {
        refreshLibrary();
        throw;
    }
    followOwnEdit(row.ID);
    refreshLibrary();
}

void TForm_Glavn::ДублироватьГрафикClick() {
    const QList<LibraryEntry> chosen = БиблиотекаГрафиков->chosenEntries();
    if (chosen.isEmpty()) return seams().showMessage(БиблиотекаГрафиков, kNoneChosen);
    // Each graph is duplicated by a call of its own. If the third of five throws, the first two
    // calls have already finished and the rest are not tried; the refresh then shows what the
    // store holds.
    try {
        for (const LibraryEntry& e : chosen)
            store().duplicate(e.ID);
    } catch (const GrafikiError&) {
        refreshLibrary();
        throw;
    }
    refreshLibrary();
}

void TForm_Glavn::УдалитьИзБиблиотекиClick() {
    const QList<LibraryEntry> chosen = БиблиотекаГрафиков->chosenEntries();
    if (chosen.isEmpty()) return seams().showMessage(БиблиотекаГрафиков, kNoneChosen);
    // The name and the date go in through one arg() call, which fills both places at once. With
    // two chained calls a graph name containing "%2" would have the date put into it.
    const QString question =
        chosen.size() == 1 ? QStringLiteral("Удалить график «%1» от %2 из базы?")
                                 .arg(chosen.front().name, chosen.front().date)
                           : QStringLiteral("Удалить выбранные графики (%1) из базы?").arg(chosen.size());
    if (!seams().askYesNo(БиблиотекаГрафиков, question)) return;
    // All IDs are collected first and removed by one call. The same list then serves to clear what
    // the window remembers about these graphs.
    QList<qint64> ids;
    for (const LibraryEntry& e : chosen)
        ids << e.ID;
    try {
        store().removeGraphs(ids);
    } catch (const GrafikiError&) {
        refreshLibrary();
        throw;
    }
    // The curves stay on screen; they are no longer graphs of the database to report.
    for (LoadedGraph& kept : m_loadedGraphs)
        if (kept.loaded && ids.contains(kept.master.ID)) kept = LoadedGraph{};
    forgetSavedOrigins(ids);
    refreshLibrary();
    seams().showMessage(БиблиотекаГрафиков, chosen.size() == 1 ? QStringLiteral("График удалён!")
                                                               : QStringLiteral("Графики удалены!"));
}

// Works on the database file through m_database and not through store(). The question, the check
// that the copy exists and the check of its contents all come before anything is closed, so
// leaving at any of them changes nothing.
void TForm_Glavn::ВосстановитьИзКопииClick() {
    // The same folder and file name that СохрКопиюБазыClick() writes to; both places must change
    // together.
    const QString copy = QDir(App_Dir).filePath(QStringLiteral("Backup copies/") + GraphDatabase::fileName());
    const QString target = QDir(App_Dir).filePath(GraphDatabase::fileName());
    const QString kept = QDir(App_Dir).filePath(kKeptName);
    if (!seams().askYesNo(this, QStringLiteral("Заменить базу данных её копией из папки Backup copies?\n"
                                               "Нынешний файл останется рядом под именем %1.")
                                    .arg(kKeptName)))
        return;
    if (!QFileInfo::exists(copy))
        return seams().showMessage(
            this, QStringLiteral("Копия базы не найдена: %1\nБаза данных не изменена.").arg(native(copy)));
    try {
        // An unsuitable copy is reported by an exception, whose reason is put into the message
        // here instead of being passed on.
        GraphDatabase::checkCopy(copy);
    } catch (const GrafikiError& e) {
        return seams().showMessage(this, QStringLiteral("Копия базы не годится для восстановления: %1\n"
                                                        "База данных не изменена.")
                                             .arg(e.message()));
    }

    // Must be read before close(), after which it would be false. A database that was closed at
    // the start is left closed at the end.
    const bool wasOpen = m_database.isOpen();
    // Every connection to the file is closed before it is replaced.
    if (БиблиотекаГрафиков) БиблиотекаГрафиков->detachFile();
    m_database.close();
    try {
        GraphDatabase::restoreFromCopy(copy, target, kept);
    } catch (const GrafikiError&) {
        // After a failed replacement the file at the target is opened again and the window
        // attached to it again, so work can go on; the error is then passed on.
        if (wasOpen) m_database.open(target);
        if (БиблиотекаГрафиков) БиблиотекаГрафиков->attachFile();
        throw;
    }
    if (wasOpen) m_database.open(target);
    // The graphs kept for the report belong to the file that was replaced.
    for (LoadedGraph& graph : m_loadedGraphs)
        graph = LoadedGraph{};
    if (БиблиотекаГрафиков) БиблиотекаГрафиков->attachFile();
    // The lists are filled directly because refreshLibrary() would choose again by ID: a graph
    // chosen as 7 in the old file could select an unrelated 7 here.
    if (wasOpen) {
        // IDs of the old file mean other graphs in this one: nothing stays chosen.
        for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind)
            FillNameList(kind);
        if (БиблиотекаГрафиков) БиблиотекаГрафиков->refresh();
    }
    seams().showMessage(this,
                        QStringLiteral("База данных восстановлена из копии.\nПрежний файл сохранён как %1.")
                            .arg(native(kept)));
}
