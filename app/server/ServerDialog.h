// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/seams/UiSeams.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// Where the shared library is: host, port, database, user, password and TLS, or the whole
// connection as one text in СерверURI (a postgresql:// URI or a service name), which then wins.
// What the user types, except the password, is remembered for the next time.
class ServerDialog : public QDialog {
public:
    explicit ServerDialog(QWidget* parent);
    ServerChoice choice() const;
    // Shows this connection with the password field to fill in.
    void askPasswordFor(const QString& connection);
    void accept() override;

    QLineEdit* СерверURI;
    QLineEdit* СерверАдрес;
    QSpinBox* СерверПорт;
    QLineEdit* СерверБаза;
    QLineEdit* СерверПользователь;
    QLineEdit* СерверПароль;
    QComboBox* СерверTLS;
};
