// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reaches the main window's controls as a user does: by the name a control carries, never by the
// window's members. A name that is missing, or held by two controls of the kind asked for, stops
// the test run with that name, since every later step would act on the wrong control.

#include "app/widgets/ColorComboBox.h"
#include "chart/GrafikChart.h"
#include "chart/GraphSeries.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/Switch.h"
#include "app/widgets/TrackBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QString>

namespace ui {

QObject* findNamed(const QObject& root, const QString& name, const QMetaObject& kind);

template <class T = QWidget> T* find(const QObject& root, const char* name) {
    return static_cast<T*>(findNamed(root, QString::fromUtf8(name), T::staticMetaObject));
}

// A button is clicked, an action triggered.
void click(const QObject& root, const char* name);
// Chooses an entry of a drop-down list by its place.
void choose(const QObject& root, const char* name, int index);
// The number a number box holds, and setting it as typing a number and leaving the box does.
double number(const QObject& root, const char* name);
void setNumber(const QObject& root, const char* name, double value);

} // namespace ui
