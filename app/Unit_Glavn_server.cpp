/*
 * Lets the form work with a graph library on a PostgreSQL server in place of the database file.
 * store() picks the library in use, and connectToServer() swaps the file or an earlier server for
 * a new one once that has opened. From then on the server's listeners drive the form: changes
 * refresh the lists, and a lost connection starts a timer that calls retryServer() until the link
 * is back. Copying the library between file and server and backing up the server run here too,
 * with a progress dialog that can cancel them. connectServerHandlers() has to run first, as it
 * creates the timer and the actions the rest uses.
 */
#include "app/Artwork.h"
#include "app/LibraryWindow.h"
#include "app/Unit_Glavn.h"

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

void TForm_Glavn::connectServerHandlers() {
    СоединитьССервером =
        new QAction(artwork::icon(artwork::Icon::Database), QStringLiteral("Соединить с сервером…"), this);
    СоединитьССервером->setObjectName(QStringLiteral("СоединитьССервером"));
    СоединитьССервером->setCheckable(true);
    // Right under the file's own connect command.
    MenuItem_DB->insertAction(ОткрытьБиблиотеку, СоединитьССервером);

    ИсточникГрафиков = new QLabel(StatusBar1);
    ИсточникГрафиков->setObjectName(QStringLiteral("ИсточникГрафиков"));
    // On a narrow window the note gives way (its full text stays in the tooltip) rather than
    // widening the window past the screen.
    ИсточникГрафиков->setMinimumWidth(1);
    StatusBar1->addPermanentWidget(ИсточникГрафиков);
    showWhere();

    ПеренестиБиблиотеку =
        new QAction(artwork::icon(artwork::Icon::Database), QStringLiteral("Перенести библиотеку…"), this);
    ПеренестиБиблиотеку->setObjectName(QStringLiteral("ПеренестиБиблиотеку"));
    ПеренестиБиблиотеку->setToolTip(QStringLiteral("Скопировать все графики из файла на сервер или с сервера "
                                                   "в файл"));
    // Inserted before the same item as the connect command, but later, so it lands between the
    // two.
    MenuItem_DB->insertAction(ОткрытьБиблиотеку, ПеренестиБиблиотеку);

    // Left stopped here: serverConnectionChanged() starts it when the connection is lost, and it
    // then repeats until stopped.
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setInterval(kReconnectInterval);
    bind(m_reconnectTimer, &QTimer::timeout, &TForm_Glavn::retryServer);

    bind(СоединитьССервером, &QAction::triggered, &TForm_Glavn::СоединитьССерверомClick);
    bind(ПеренестиБиблиотеку, &QAction::triggered, &TForm_Glavn::ПеренестиБиблиотекуClick);
}

// The file is the fallback, and it may be closed as well, so ask isOpen() where that matters.
// Don't keep the reference across a connect: connectToServer() destroys the server store it
// replaces.
GraphStore& TForm_Glavn::store() {
    if (m_server && m_server->isOpen()) return *m_server;
    return m_database;
}

void TForm_Glavn::showWhere() {
    if (!ИсточникГрафиков) return;
    // Asked before store(), so that a lost server is reported as such and not as a file or as no
    // library.
    if (m_server && m_server->connectionLost())
        ИсточникГрафиков->setText(QStringLiteral("Нет связи с сервером, повторная попытка…"));
    else
        ИсточникГрафиков->setText(store().isOpen() ? store().where() : QStringLiteral("База не подключена"));
    ИсточникГрафиков->setToolTip(ИсточникГрафиков->text());
}

void TForm_Glavn::setReconnectInterval(std::chrono::milliseconds interval) {
    // On a running timer this also starts the wait anew with the new interval.
    m_reconnectTimer->setInterval(interval);
}

void TForm_Glavn::serverConnectionChanged(bool connected) {
    if (!connected) {
        m_reconnectTimer->start();
        return showWhere();
    }
    m_reconnectTimer->stop();
    showWhere();
    // Changes made by others while the link was down may not have been announced, so the lists and
    // the open library window are read again.
    refreshNameLists();
    if (БиблиотекаГрафиков) БиблиотекаГрафиков->refresh();
}

void TForm_Glavn::retryServer() {
    // Also ends the ticking when the server is gone or the link is already back.
    if (!m_server || !m_server->connectionLost()) return m_reconnectTimer->stop();
    try {
        // Made again, it reports so through its listener.
        m_server->reconnect();
    } catch (const GrafikiError&) {
        // Still not there: the next tick tries again, and the status bar keeps saying so.
    }
}

void TForm_Glavn::СоединитьССерверомClick() {
    // The item marks itself when chosen; only a connection keeps the mark.
    СоединитьССервером->setChecked(m_server != nullptr);
    ServerChoice choice;
    // On cancel the mark set above stands. It stands too when connectToServer() throws, as the
    // mark changes there only after a successful open.
    if (!seams().askServer(this, &choice)) return;
    connectToServer(choice.connection, choice.password);
}

// Tries without a password first and asks for one only if the server demands it. If the user
// cancels the question, the bare throw passes the first password error on to guarded(), where an
// error of the second attempt ends up too.
void TForm_Glavn::connectAtStart(const QString& connection) {
    guarded([&] {
        try {
            connectToServer(connection, QString());
        } catch (const ServerPasswordError&) {
            // A password never comes on the command line, where every user of the machine sees it.
            ServerChoice choice{connection, QString()};
            if (!seams().askServer(this, &choice)) throw;
            connectToServer(choice.connection, choice.password);
        }
    });
}

// The order matters. open() throws on failure, so it comes before anything on the form changes;
// past it, the old library is let go and the new one put in its place.
void TForm_Glavn::connectToServer(const QString& connection, const QString& password) {
    // Each attempt has its own connection, so a failed one leaves the open library as it was.
    static int attempts = 0;
    // The first attempt is GrafikiServer1, the next GrafikiServer2, so a new connection can be
    // opened beside one still in use.
    auto server = std::make_unique<PostgresStore>(QStringLiteral("GrafikiServer%1").arg(++attempts));
    server->open(connection, password);
    // Another user's change reaches the lists after the command that is running.
    server->setChangeListener([this] {
        guarded([this] {
            refreshNameLists();
            if (БиблиотекаГрафиков) БиблиотекаГрафиков->refresh();
        });
    });
    // Set after open(), so the first connection isn't announced through it; showConnected() below
    // takes care of that.
    server->setConnectionListener(
        [this](bool connected) { guarded([&] { serverConnectionChanged(connected); }); });
    // The library window and the saved origins belong to the library being left, so they go before
    // store() starts to answer with the new one.
    closeLibraryWindow();
    forgetAllSavedOrigins();
    // Destroys the previous server store, if there was one. The file is closed next, which leaves
    // one library open at a time.
    m_server = std::move(server);
    m_database.close();
    Соединить->setChecked(false);
    Соединить->setText(QStringLiteral("Соединить"));
    ОткрытьБиблиотеку->setEnabled(true);
    СоединитьССервером->setChecked(true);
    showConnected();
}

namespace {
// With 12 copied and 3 skipped the text reads "Скопировано графиков: 12, уже были там: 3."; with
// none skipped the second part is left out.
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

// The direction follows the library in use: an open server is copied to a file, an open file to a
// server. The test matches the choice in store(), which is the source of the copy below. The
// target is opened under a connection name of its own, and the form keeps working with its own
// library afterwards.
void TForm_Glavn::ПеренестиБиблиотекуClick() {
    std::unique_ptr<GraphStore> target;
    QString targetName;
    if (m_server && m_server->isOpen()) {
        FileDialogRequest request;
        request.title = QStringLiteral("Перенести библиотеку с сервера в файл");
        // Not the program's own file by default: that one is chosen on purpose, to add to it.
        request.fileName = QStringLiteral("Библиотека с сервера.mdb");
        request.filter = QStringLiteral("База графиков (*.mdb)");
        request.folder = App_Dir;
        const QString path = seams().saveFileName(this, request);
        if (path.isEmpty()) return;
        // Into a file of graphs already there too: what it has is not copied twice.
        auto file = std::make_unique<GraphDatabase>(QStringLiteral("GrafikiTransfer"));
        // The second argument tells open() whether the file is new, so a chosen file that exists
        // is opened with its graphs.
        file->open(path, !QFileInfo::exists(path));
        targetName = QStringLiteral("Файл: ") + QDir::toNativeSeparators(path);
        target = std::move(file);
    } else if (m_database.isOpen()) {
        ServerChoice choice;
        if (!seams().askServer(this, &choice)) return;
        auto server = std::make_unique<PostgresStore>(QStringLiteral("GrafikiTransfer"));
        server->open(choice.connection, choice.password);
        targetName = server->where();
        target = std::move(server);
    } else {
        return seams().showMessage(this, QStringLiteral("Сначала соедините базу данных или сервер."));
    }

    QProgressDialog progress(QStringLiteral("Перенос графиков…"), QStringLiteral("Отмена"), 0, 1, this);
    progress.setObjectName(QStringLiteral("ХодПереноса"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    const TransferResult result = copyLibrary(store(), *target, [&](int done, int total) {
        // An empty library gives a total of 0, and a range of 0 to 0 would turn the bar into an
        // endless busy indicator.
        progress.setMaximum(std::max(total, 1));
        progress.setValue(done);
        progress.setLabelText(QStringLiteral("Перенос графиков: %1 из %2…").arg(done).arg(total));
        // The copy runs in the window's own thread, so a click on the cancel button arrives only
        // when events are processed here. Returning false asks copyLibrary() to stop.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    seams().showMessage(this, transferText(result, targetName));
}

// Needs a server: m_server is used without a test, so the caller checks it first.
void TForm_Glavn::backupServer(const QString& folder) {
    // Dated, so every copy is kept: "Сервер grafiki 2026-12-17 09-30-05.dump".
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // Takes what follows the last slash of where(), or the whole text if it has none. Each run of
    // characters other than letters, digits, "_", "." and "-" then becomes one "_": "мои графики"
    // gives "мои_графики". The Unicode option is what makes Cyrillic letters count as letters.
    QString database = m_server->where().section(QLatin1Char('/'), -1);
    database.replace(unsafe, QStringLiteral("_"));
    // The time is written with dashes because Windows allows no colon in a file name.
    const QString name =
        QStringLiteral("Сервер %1 %2.dump")
            .arg(database, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    const QString path = QDir(folder).filePath(name);

    QProgressDialog progress(QStringLiteral("Копия библиотеки на сервере…"), QStringLiteral("Отмена"), 0, 1,
                             this);
    progress.setObjectName(QStringLiteral("ХодКопииСервера"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    const bool made = dumpServerLibrary(m_server->clientConnection(), path, [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Takes the dialog away before the message appears; the outcome is judged by what the dump
    // returned, not by the dialog.
    progress.reset();
    seams().showMessage(
        this, made ? QStringLiteral("Копия библиотеки на сервере сохранена в папку Backup copies:\n%1")
                         .arg(QDir::toNativeSeparators(path))
                   : QStringLiteral("Копия библиотеки на сервере отменена; файл не записан."));
}
