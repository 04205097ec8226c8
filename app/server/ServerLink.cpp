// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/server/ServerLink.h"

#include "app/library/LibraryRoom.h"
#include "app/lists/NameLists.h"
#include "app/lists/SavedGraphs.h"
#include "app/seams/UiSeams.h"
#include "app/widgets/Artwork.h"
#include "app/window/FormWidgets.h"
#include "app/window/OpenLibrary.h"
#include "app/window/Rooms.h"

#include "db/LibraryTransfer.h"
#include "db/postgres/ServerDump.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <memory>

// Connects the program to a library on a PostgreSQL server, watches that connection, and copies
// libraries between file and server or into a dump. Both ways of connecting end in connectTo,
// which opens a new store, gives it its listeners and only then puts it in place of the open
// library. When the store reports a lost connection, a timer starts and its ticks call retry until
// the store reports that it is back. The status bar label follows these changes through showWhere.
// transfer and backup work on whatever library is open when they are called.
ServerLink::ServerLink(House& house) : Room(house) {
    w.СоединитьССервером =
        new QAction(artwork::icon(artwork::Icon::Database), QStringLiteral("Соединить с сервером…"), window());
    w.СоединитьССервером->setObjectName(QStringLiteral("СоединитьССервером"));
    w.СоединитьССервером->setCheckable(true);
    // Right under the file's own connect command.
    w.MenuItem_DB->insertAction(w.ОткрытьБиблиотеку, w.СоединитьССервером);

    w.ИсточникГрафиков = new QLabel(w.StatusBar1);
    w.ИсточникГрафиков->setObjectName(QStringLiteral("ИсточникГрафиков"));
    // On a narrow window the note gives way (its full text stays in the tooltip) rather than
    // widening the window past the screen.
    w.ИсточникГрафиков->setMinimumWidth(1);
    w.StatusBar1->addPermanentWidget(w.ИсточникГрафиков);
    showWhere();

    w.ПеренестиБиблиотеку =
        new QAction(artwork::icon(artwork::Icon::Database), QStringLiteral("Перенести библиотеку…"), window());
    w.ПеренестиБиблиотеку->setObjectName(QStringLiteral("ПеренестиБиблиотеку"));
    w.ПеренестиБиблиотеку->setToolTip(QStringLiteral("Скопировать все графики из файла на сервер или с сервера "
                                                   "в файл"));
    // Inserted before the same action as the server item above, and later, so it lands between the
    // two.
    w.MenuItem_DB->insertAction(w.ОткрытьБиблиотеку, w.ПеренестиБиблиотеку);

    // Only prepared here; it starts ticking when a connection is lost.
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setInterval(kReconnectInterval);
    bind(m_reconnectTimer, &QTimer::timeout, &ServerLink::retry);

}

void ServerLink::showWhere() {
    if (!w.ИсточникГрафиков) return;
    // The lost connection is checked before the store is asked, so the retry note takes precedence
    // over the name of the library.
    if (libraries().server && libraries().server->connectionLost())
        w.ИсточникГрафиков->setText(QStringLiteral("Нет связи с сервером, повторная попытка…"));
    else
        w.ИсточникГрафиков->setText(store().isOpen() ? store().where() : QStringLiteral("База не подключена"));
    w.ИсточникГрафиков->setToolTip(w.ИсточникГрафиков->text());
}

void ServerLink::setReconnectInterval(std::chrono::milliseconds interval) {
    // If the timer is already running, Qt starts the wait afresh with the new interval.
    m_reconnectTimer->setInterval(interval);
}

// Reached through the store's connection listener. A loss leaves the lists as they are and starts
// the retries; a return stops them and reloads the lists and the library window, because changes
// made by others meanwhile may have been missed.
void ServerLink::connectionChanged(bool connected) {
    if (!connected) {
        m_reconnectTimer->start();
        return showWhere();
    }
    m_reconnectTimer->stop();
    showWhere();
    rooms().lists->refillAll(true);
    rooms().library->refreshWindow();
}

void ServerLink::retry() {
    // A tick may come after the server was replaced or let go, or when its connection is already
    // back; the timer then has nothing left to do.
    if (!libraries().server || !libraries().server->connectionLost()) return m_reconnectTimer->stop();
    try {
        // Made again, it reports so through its listener.
        libraries().server->reconnect();
    } catch (const GrafikiError&) {
        // Still not there: the next tick tries again, and the status bar keeps saying so.
    }
}

void ServerLink::chooseAndConnect() {
    // The item marks itself when chosen; only a connection keeps the mark.
    w.СоединитьССервером->setChecked(libraries().server != nullptr);
    ServerChoice choice;
    if (!seams().askServer(window(), &choice)) return;
    connectTo(choice.connection, choice.password);
}

// First tries without a password, which leaves libpq its password file. Just the password error
// leads to the dialog; other errors go straight to guarded.
void ServerLink::connectAtStart(const QString& connection) {
    guarded([&] {
        try {
            connectTo(connection, QString());
        } catch (const ServerPasswordError&) {
            // A password never comes on the command line, where every user of the machine sees it.
            ServerChoice choice{connection, QString()};
            // Cancelling passes on the original password error, so the start does not end as if it
            // had connected.
            if (!seams().askServer(window(), &choice)) throw;
            // Outside the try block, so a second refusal is not followed by another question.
            connectTo(choice.connection, choice.password);
        }
    });
}

// Opens first and switches afterwards: when open throws, none of the lines that close the window,
// forget the saved graphs or replace the store have run.
void ServerLink::connectTo(const QString& connection, const QString& password) {
    // Each attempt has its own connection, so a failed one leaves the open library untouched.
    static int attempts = 0;
    // The counter gives each store its own connection name, GrafikiServer1, GrafikiServer2 and so
    // on, because the old store may still be open while the new one connects.
    auto server = std::make_unique<PostgresStore>(QStringLiteral("GrafikiServer%1").arg(++attempts));
    server->open(connection, password);
    // Another user's change reaches the lists after the command that is running.
    server->setChangeListener([this] {
        // The listener is called by the store and not from a user's command, so it brings its own
        // guarded to deal with errors in the refill.
        guarded([this] {
            rooms().lists->refillAll(true);
            rooms().library->refreshWindow();
        });
    });
    server->setConnectionListener(
        [this](bool connected) { guarded([&] { connectionChanged(connected); }); });
    // The library window and the saved graphs belong to the library being left, so they are
    // dropped before its store is replaced.
    rooms().library->closeWindow();
    rooms().saved->forgetAll();
    libraries().server = std::move(server);
    // The file closes once the server is in place, and its connect item goes back to the
    // unconnected look; a single library is in use at a time.
    libraries().file.close();
    w.Соединить->setChecked(false);
    w.Соединить->setText(QStringLiteral("Соединить"));
    w.ОткрытьБиблиотеку->setEnabled(true);
    w.СоединитьССервером->setChecked(true);
    // Comes last, so receivers find the new store, the closed file and the menu marks already
    // settled.
    emit libraryOpened();
}

namespace {
// The skipped count appears only when there is one: 12 copied and 3 skipped reads "Скопировано
// графиков: 12, уже были там: 3."
QString transferText(const TransferResult& r, const QString& target) {
    QString text = r.cancelled ? QStringLiteral("Перенос отменён. ") : QStringLiteral("Перенос закончен. ");
    text += QStringLiteral("Скопировано графиков: %1").arg(r.copied);
    if (r.skipped > 0) text += QStringLiteral(", уже были там: %1").arg(r.skipped);
    text += QStringLiteral(".\nКуда: %1").arg(target);
    // Graphs go one by one, each whole; the next copy skips them.
    if (r.cancelled) text += QStringLiteral("\nПовторный перенос продолжит с того места, где остановился.");
    return text;
}
} // namespace

// The open library decides the direction: from the server into a file, or from the file to a
// server. The target is opened before any progress is shown, and cancelling its dialog ends the
// command with nothing copied.
void ServerLink::transfer() {
    std::unique_ptr<GraphStore> target;
    QString targetName;
    if (libraries().onServer()) {
        FileDialogRequest request;
        request.title = QStringLiteral("Перенести библиотеку с сервера в файл");
        // Not the program's own file by default: that one is chosen on purpose, to add to it.
        request.fileName = QStringLiteral("Библиотека с сервера.mdb");
        request.filter = QStringLiteral("База графиков (*.mdb)");
        request.folder = appDir();
        const QString path = seams().saveFileName(window(), request);
        if (path.isEmpty()) return;
        // Into a file of graphs already there too: what it has is not copied twice.
        auto file = std::make_unique<GraphDatabase>(QStringLiteral("GrafikiTransfer"));
        // The flag is true when no file exists at the path yet, which tells a new library from one
        // to be added to.
        file->open(path, !QFileInfo::exists(path));
        targetName = QStringLiteral("Файл: ") + QDir::toNativeSeparators(path);
        target = std::move(file);
    } else if (libraries().file.isOpen()) {
        ServerChoice choice;
        if (!seams().askServer(window(), &choice)) return;
        // The connection has a name of its own, apart from those of connectTo, and closes with
        // target at the end; the open library stays the file.
        auto server = std::make_unique<PostgresStore>(QStringLiteral("GrafikiTransfer"));
        server->open(choice.connection, choice.password);
        // Read before the move, which leaves server null.
        targetName = server->where();
        target = std::move(server);
    } else {
        return seams().showMessage(window(), QStringLiteral("Сначала соедините базу данных или сервер."));
    }

    // The range 0 to 1 is a stand-by until the first callback brings the real total.
    QProgressDialog progress(QStringLiteral("Перенос графиков…"), QStringLiteral("Отмена"), 0, 1, window());
    progress.setObjectName(QStringLiteral("ХодПереноса"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    const TransferResult result = copyLibrary(store(), *target, [&](int done, int total) {
        // The maximum is set before the value, which must fit the range. At least 1, because Qt
        // shows a range of 0 to 0 as a busy bar with no end.
        progress.setMaximum(std::max(total, 1));
        progress.setValue(done);
        progress.setLabelText(QStringLiteral("Перенос графиков: %1 из %2…").arg(done).arg(total));
        // The copy runs in the GUI thread; this lets a click on the cancel button through, and the
        // false returned next asks the copy to stop.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Takes the progress dialog away before the result is shown.
    progress.reset();
    seams().showMessage(window(), transferText(result, targetName));
}

// Needs a server store in place, since it is used without a check. The dump is made over a client
// connection obtained from that store.
void ServerLink::backup(const QString& folder) {
    // Dated, so every copy is kept: "Сервер grafiki 2026-12-17 09-30-05.dump".
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // The database name is what follows the last slash: "host/grafiki" gives "grafiki". A text
    // without a slash is taken whole.
    QString database = libraries().server->where().section(QLatin1Char('/'), -1);
    // Each run of characters other than letters, digits, "_", "." and "-" becomes one underscore:
    // "my base" turns into "my_base". With Unicode properties on, Cyrillic letters count as
    // letters and stay.
    database.replace(unsafe, QStringLiteral("_"));
    // The time is written with hyphens because Windows does not allow colons in file names; year
    // first makes the copies sort by age.
    const QString name =
        QStringLiteral("Сервер %1 %2.dump")
            .arg(database, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    const QString path = QDir(folder).filePath(name);

    QProgressDialog progress(QStringLiteral("Копия библиотеки на сервере…"), QStringLiteral("Отмена"), 0, 1,
                             window());
    progress.setObjectName(QStringLiteral("ХодКопииСервера"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // False means the user cancelled, which the message below reports as such.
    const bool made = dumpServerLibrary(libraries().server->clientConnection(), path, [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    seams().showMessage(
        window(), made ? QStringLiteral("Копия библиотеки на сервере сохранена в папку Backup copies:\n%1")
                         .arg(QDir::toNativeSeparators(path))
                   : QStringLiteral("Копия библиотеки на сервере отменена; файл не записан."));
}
