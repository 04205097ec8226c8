// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/seams/UiSeams.h"

#include <QObject>


// The settings of a file dialog of the window; the dialog itself is shown through the seams.
class DialogSettings : public QObject {
    Q_OBJECT
public:
    DialogSettings(QObject* parent, const QString& name, FileDialogRequest request)
        : QObject(parent), request(std::move(request)) {
        setObjectName(name);
    }
    FileDialogRequest request;
};
