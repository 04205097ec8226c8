// SPDX-License-Identifier: GPL-3.0-or-later
// The graph library window's commands and restoring the database from its backup copy.
#include "app/library/LibraryRoom.h"

#include "app/library/LibraryModel.h"
#include "app/library/LibraryWindow.h"
#include "app/lists/NameLists.h"
#include "app/lists/SavedGraphs.h"
#include "app/seams/UiSeams.h"
#include "app/widgets/Artwork.h"
#include "app/window/FormWidgets.h"
#include "app/window/OpenLibrary.h"
#include "app/window/Rooms.h"
#include "db/sqlite/GraphLibrary.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {
// Puts two commands into the menus, builds the library window on first use and swaps the database
// file for its backup copy. The window reports what it did by signals; the handlers connected here
// pass that on to the rooms keeping the saved graphs and the name lists, and a changed library
// comes back to the window through refreshAll(). The window pointer in w is null until
// openWindow() and again after closeWindow(). Restoring depends on its order: detach the window,
// close the file, replace it, reopen it, and only then attach the window again.
const QString kKeptName = QStringLiteral("DB_Grafiki.до-восстановления.mdb");
} // namespace

// The library command starts disabled and follows the connect command from then on. The restore
// command is left enabled, since restoring also works while the database is closed.
LibraryRoom::LibraryRoom(House& house) : Room(house) {
    w.ОткрытьБиблиотеку =
        new QAction(artwork::icon(artwork::Icon::Database), QStringLiteral("Библиотека графиков…"), window());
    w.ОткрытьБиблиотеку->setObjectName(QStringLiteral("ОткрытьБиблиотеку"));
    w.ОткрытьБиблиотеку->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    w.ОткрытьБиблиотеку->setEnabled(false);
    w.MenuItem_DB->addAction(w.ОткрытьБиблиотеку);
    // The connect command marks itself only once the file is open, and unmarks itself on failure.
    connect(w.Соединить, &QAction::toggled, this, [this] { w.ОткрытьБиблиотеку->setEnabled(store().isOpen()); });

    w.ВосстановитьИзКопии = new QAction(artwork::icon(artwork::Icon::Database),
                                        QStringLiteral("Восстановить базу из копии"), window());
    w.ВосстановитьИзКопии->setObjectName(QStringLiteral("ВосстановитьИзКопии"));
    // Beside the command that makes the copy.
    w.MenuItem_Save->insertAction(w.MenuItem_save_1_v_bd, w.ВосстановитьИзКопии);
}

LibraryWindow* LibraryRoom::libraryWindow() const {
    return w.БиблиотекаГрафиков;
}

// Makes the window once and brings the same one back later. The signals are connected only in the
// branch that makes it, so a second opening does not run each handler twice.
void LibraryRoom::openWindow() {
    if (!store().isOpen()) return seams().showMessage(window(), QStringLiteral("Сначала соедините базу данных."));
    if (!w.БиблиотекаГрафиков) {
        auto* library = new LibraryWindow(store(), seams(), window());
        library->setWindowFlag(Qt::Window);
        w.БиблиотекаГрафиков = library;
        // Each command of the window runs guarded, as a handler of the main window does.
        const auto command = [this, library](void (LibraryWindow::*run)()) {
            // The window and the method pointer are captured by value, because the returned
            // handler outlives this call.
            return [this, library, run] { guarded([&] { (library->*run)(); }); };
        };
        // Typing reaches searchNow() through the timer, after a pause; a change of kind reaches it
        // at once.
        connect(library->ТаймерПоиска, &QTimer::timeout, this, command(&LibraryWindow::searchNow));
        connect(library->ВидГрафиков, &QComboBox::currentIndexChanged, this, command(&LibraryWindow::searchNow));
        const std::pair<QPushButton*, GraphSlot> opens[] = {{library->ОткрытьВГрафик1, GraphSlot::Graph1},
                                                            {library->ОткрытьВГрафик2, GraphSlot::Graph2},
                                                            {library->ОткрытьВФормулу, GraphSlot::Formula}};
        for (const auto& open : opens) {
            const GraphSlot slot = open.second;
            connect(open.first, &QPushButton::clicked, this,
                    [this, library, slot] { guarded([&] { library->openChosen(slot); }); });
        }
        connect(library->ПереименоватьГрафик, &QPushButton::clicked, this, command(&LibraryWindow::renameChosen));
        connect(library->ИзменитьОписание, &QPushButton::clicked, this, command(&LibraryWindow::describeChosen));
        connect(library->ДублироватьГрафик, &QPushButton::clicked, this, command(&LibraryWindow::duplicateChosen));
        connect(library->УдалитьИзБиблиотеки, &QPushButton::clicked, this, command(&LibraryWindow::removeChosen));
        // The window only names the slot and the ID; loading the graph is left to the room of
        // saved graphs.
        connect(library, &LibraryWindow::openRequested, this, [this, library](GraphSlot slot, qint64 id) {
            rooms().saved->open(slot, id, library);
        });
        // The window emits graphEdited and graphsRemoved ahead of libraryChanged, so the saved
        // graphs are brought up to date before the lists are read again.
        connect(library, &LibraryWindow::graphEdited, this, [this](qint64 id) { rooms().saved->followOwnEdit(id); });
        connect(library, &LibraryWindow::graphsRemoved, this,
                [this](const QList<qint64>& ids) { rooms().saved->forget(ids); });
        connect(library, &LibraryWindow::libraryChanged, this, [this] { refreshAll(); });
        // Reads made while the view paints cannot throw; they are told once they are over.
        connect(
            library->model(), &LibraryModel::readFailed, this,
            [this](const QString& message) { seams().showMessage(w.БиблиотекаГрафиков, message); },
            Qt::QueuedConnection);
    }
    // Read at every opening, with the search text and the kind still standing in their boxes. A
    // failed read throws here, before show().
    w.БиблиотекаГрафиков->applyFilter();
    w.БиблиотекаГрафиков->show();
    w.БиблиотекаГрафиков->raise();
    w.БиблиотекаГрафиков->activateWindow();
}

void LibraryRoom::refreshWindow() {
    if (w.БиблиотекаГрафиков) w.БиблиотекаГрафиков->refresh();
}

void LibraryRoom::refreshAll() {
    // The lists are filled again; a graph chosen in one stays chosen while it is still there.
    rooms().lists->refillAll(true);
    refreshWindow();
}

// With the pointer cleared, the next openWindow() builds a window on the library then open, and
// refreshWindow() skips the one deleted.
void LibraryRoom::closeWindow() {
    delete w.БиблиотекаГрафиков;
    w.БиблиотекаГрафиков = nullptr;
}

// Nothing is closed or replaced until the user has agreed and the copy has been found and has
// passed checkCopy(), so the three early returns leave the database as it was.
void LibraryRoom::restoreFromCopy() {
    const QString copy = QDir(appDir()).filePath(QStringLiteral("Backup copies/") + GraphDatabase::fileName());
    const QString target = QDir(appDir()).filePath(GraphDatabase::fileName());
    const QString kept = QDir(appDir()).filePath(kKeptName);
    if (!seams().askYesNo(window(), QStringLiteral("Заменить базу данных её копией из папки Backup copies?\n"
                                               "Нынешний файл останется рядом под именем %1.")
                                    .arg(kKeptName)))
        return;
    if (!QFileInfo::exists(copy))
        return seams().showMessage(
            window(), QStringLiteral("Копия базы не найдена: %1\nБаза данных не изменена.").arg(QDir::toNativeSeparators(copy)));
    try {
        GraphDatabase::checkCopy(copy);
    } catch (const GrafikiError& e) {
        return seams().showMessage(window(), QStringLiteral("Копия базы не годится для восстановления: %1\n"
                                                        "База данных не изменена.")
                                             .arg(e.message()));
    }

    // Remembered before close() below: a database that was closed stays closed after the restore.
    const bool wasOpen = libraries().file.isOpen();
    // Every connection to the file is closed first, then the file is replaced.
    if (w.БиблиотекаГрафиков) w.БиблиотекаГрафиков->detachFile();
    libraries().file.close();
    try {
        GraphDatabase::restoreFromCopy(copy, target, kept);
    } catch (const GrafikiError&) {
        // When replacing fails, the file at the target is opened again and the window gets its
        // thumbnail maker back before the error goes on to the caller.
        if (wasOpen) libraries().file.open(target);
        if (w.БиблиотекаГрафиков) w.БиблиотекаГрафиков->attachFile();
        throw;
    }
    if (wasOpen) libraries().file.open(target);
    // The graphs kept for the report belong to the replaced file.
    rooms().saved->forgetLoaded();
    // This has to follow open(), since attachFile() makes no thumbnail maker while the store is
    // closed.
    if (w.БиблиотекаГрафиков) w.БиблиотекаГрафиков->attachFile();
    if (wasOpen) {
        // IDs of the old file mean other graphs in this one: nothing stays chosen.
        rooms().lists->refillAll(false);
        // attachFile() drops the old thumbnails but keeps the rows, so the list itself is read
        // again here.
        if (w.БиблиотекаГрафиков) w.БиблиотекаГрафиков->refresh();
    }
    seams().showMessage(window(),
                        QStringLiteral("База данных восстановлена из копии.\nПрежний файл сохранён как %1.")
                            .arg(QDir::toNativeSeparators(kept)));
}
