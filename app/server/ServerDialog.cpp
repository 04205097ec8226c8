// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/server/ServerDialog.h"

#include "app/widgets/ScreenFit.h"
#include "db/postgres/PostgresStore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Builds the connection form in code, fills it from QSettings and turns the typed values into a
// ServerChoice. The constructor sets the defaults and then loads the remembered values; accept
// writes them back before the dialog closes. choice() reads the widgets themselves, so it has to
// be called while the dialog still exists. The settings keys are spelled out in both the
// constructor and accept under this common prefix, and the two sets must match.
const QString kGroup = QStringLiteral("Сервер/");

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression. The names are Cyrillic, hence the UTF-8 conversion.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}
} // namespace

ServerDialog::ServerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ДиалогСервера"));
    setWindowTitle(QStringLiteral("Соединение с сервером"));
    keepOnScreen(this);
    auto* form = new QFormLayout;
    // On a narrow screen a long label stands above its box instead of widening the dialog.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    СерверАдрес = named(new QLineEdit(this), "СерверАдрес");
    СерверАдрес->setPlaceholderText(QStringLiteral("localhost"));
    СерверПорт = named(new QSpinBox(this), "СерверПорт");
    СерверПорт->setRange(1, 65535);
    СерверПорт->setValue(5432);
    СерверБаза = named(new QLineEdit(this), "СерверБаза");
    СерверПользователь = named(new QLineEdit(this), "СерверПользователь");
    СерверПароль = named(new QLineEdit(this), "СерверПароль");
    СерверПароль->setEchoMode(QLineEdit::Password);
    СерверПароль->setPlaceholderText(QStringLiteral("пусто — из файла паролей ~/.pgpass"));
    СерверTLS = named(new QComboBox(this), "СерверTLS");
    // Each entry pairs a shown text with the sslmode word libpq knows. The word is what gets saved
    // and passed on, so texts and order can change without upsetting remembered settings.
    СерверTLS->addItem(QStringLiteral("если сервер умеет"), QStringLiteral("prefer"));
    СерверTLS->addItem(QStringLiteral("обязательно"), QStringLiteral("require"));
    СерверTLS->addItem(QStringLiteral("обязательно, с проверкой сертификата"), QStringLiteral("verify-full"));
    СерверTLS->addItem(QStringLiteral("не использовать"), QStringLiteral("disable"));
    СерверURI = named(new QLineEdit(this), "СерверURI");
    СерверURI->setPlaceholderText(
        QStringLiteral("postgresql://пользователь@сервер:5432/база или имя службы"));
    form->addRow(QStringLiteral("Сервер:"), СерверАдрес);
    form->addRow(QStringLiteral("Порт:"), СерверПорт);
    form->addRow(QStringLiteral("База данных:"), СерверБаза);
    form->addRow(QStringLiteral("Пользователь:"), СерверПользователь);
    form->addRow(QStringLiteral("Пароль:"), СерверПароль);
    form->addRow(QStringLiteral("Защищённое соединение (TLS):"), СерверTLS);
    form->addRow(QStringLiteral("Или строка соединения:"), СерверURI);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK runs the override below, which saves the fields before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    QSettings settings;
    СерверАдрес->setText(settings.value(kGroup + QStringLiteral("адрес")).toString());
    // The spin box pulls a stored number into its range: 70000 would show as 65535.
    СерверПорт->setValue(settings.value(kGroup + QStringLiteral("порт"), 5432).toInt());
    СерверБаза->setText(
        settings.value(kGroup + QStringLiteral("база"), QStringLiteral("grafiki")).toString());
    СерверПользователь->setText(settings.value(kGroup + QStringLiteral("пользователь")).toString());
    const int tls =
        СерверTLS->findData(settings.value(kGroup + QStringLiteral("tls"), QStringLiteral("prefer")));
    // findData gives -1 for a word that is not in the list. Setting that index would leave the box
    // with no choice and empty data, so the first entry is taken.
    СерверTLS->setCurrentIndex(tls < 0 ? 0 : tls);
    СерверURI->setText(settings.value(kGroup + QStringLiteral("uri")).toString());
}

ServerChoice ServerDialog::choice() const {
    ServerChoice c;
    // The password is taken exactly as typed, since spaces may belong to it; the other texts are
    // trimmed.
    c.password = СерверПароль->text();
    c.connection = СерверURI->text().trimmed();
    // Trimming comes first, so a field holding nothing but spaces still counts as empty and the
    // separate fields are used.
    if (c.connection.isEmpty())
        c.connection = PostgresStore::connectionText(
            СерверАдрес->text().trimmed(), СерверПорт->value(), СерверБаза->text().trimmed(),
            СерверПользователь->text().trimmed(), СерверTLS->currentData().toString());
    return c;
}

// The separate fields keep their remembered values. They stay out of the result as long as the
// connection text is not cleared.
void ServerDialog::askPasswordFor(const QString& connection) {
    СерверURI->setText(connection);
    // Says why the dialog came up by itself.
    СерверПароль->setPlaceholderText(QStringLiteral("сервер просит пароль"));
    СерверПароль->setFocus();
}

void ServerDialog::accept() {
    // Runs on OK alone, so a cancelled dialog leaves the remembered values as they were.
    QSettings settings;
    settings.setValue(kGroup + QStringLiteral("адрес"), СерверАдрес->text().trimmed());
    settings.setValue(kGroup + QStringLiteral("порт"), СерверПорт->value());
    settings.setValue(kGroup + QStringLiteral("база"), СерверБаза->text().trimmed());
    settings.setValue(kGroup + QStringLiteral("пользователь"), СерверПользователь->text().trimmed());
    settings.setValue(kGroup + QStringLiteral("tls"), СерверTLS->currentData());
    // A password written into the text itself is not kept in the settings.
    const QString uri = СерверURI->text().trimmed();
    // The empty text is written too, replacing a connection remembered earlier, so the next dialog
    // starts with the separate fields in force.
    settings.setValue(kGroup + QStringLiteral("uri"), PostgresStore::holdsPassword(uri) ? QString() : uri);
    QDialog::accept();
}
