#include "app/Artwork.h"
#include "app/Unit_Glavn.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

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

    bind(СоединитьССервером, &QAction::triggered, &TForm_Glavn::СоединитьССерверомClick);
}

GraphStore& TForm_Glavn::store() {
    if (m_server && m_server->isOpen()) return *m_server;
    return m_database;
}

void TForm_Glavn::showWhere() {
    if (!ИсточникГрафиков) return;
    ИсточникГрафиков->setText(store().isOpen() ? store().where() : QStringLiteral("База не подключена"));
    ИсточникГрафиков->setToolTip(ИсточникГрафиков->text());
}

void TForm_Glavn::СоединитьССерверомClick() {
    // The item marks itself when chosen; only a connection keeps the mark.
    СоединитьССервером->setChecked(m_server != nullptr);
    ServerChoice choice;
    if (!seams().askServer(this, &choice)) return;
    connectToServer(choice.connection, choice.password);
}

void TForm_Glavn::connectToServer(const QString& connection, const QString& password) {
    // Each attempt has its own connection, so a failed one leaves the open library as it was.
    static int attempts = 0;
    auto server = std::make_unique<PostgresStore>(QStringLiteral("GrafikiServer%1").arg(++attempts));
    server->open(connection, password);
    // Another user's change reaches the lists after the command that is running.
    server->setChangeListener([this] { guarded([this] { refreshNameLists(); }); });
    m_server = std::move(server);
    m_database.close();
    Соединить->setChecked(false);
    Соединить->setText(QStringLiteral("Соединить"));
    ОткрытьБиблиотеку->setEnabled(false);
    СоединитьССервером->setChecked(true);
    showConnected();
}
