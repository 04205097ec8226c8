// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WindowDriver.h"

#include "app/widgets/NumberBox.h"

#include <QtGlobal>

namespace ui {

// Locates controls by object name below a root and acts on them. find in the header casts this
// function's result without a check, so the class test here is what makes that cast valid. click
// searches for itself, as it takes either of two classes.
QObject* findNamed(const QObject& root, const QString& name, const QMetaObject& kind) {
    QObject* found = nullptr;
    int count = 0;
    for (QObject* o : root.findChildren<QObject*>(name)) {
        if (!kind.cast(o)) continue;
        found = o;
        ++count;
    }
    // qFatal ends the process, so callers get a real control and need no null check.
    if (count != 1)
        qFatal("%s: %d controls of kind %s named \"%s\"", qPrintable(root.objectName()), count, kind.className(),
               qPrintable(name));
    return found;
}

void click(const QObject& root, const char* name) {
    // Actions and buttons may share a name: the one a user can press is the one asked for.
    const QString text = QString::fromUtf8(name);
    const auto actions = root.findChildren<QAction*>(text);
    const auto buttons = root.findChildren<QAbstractButton*>(text);
    // Both kinds are counted together: past this line exactly one control exists, so front() below
    // has an element.
    if (actions.size() + buttons.size() != 1)
        qFatal("%lld controls to press named \"%s\"", qlonglong(actions.size() + buttons.size()), name);
    if (!actions.isEmpty())
        actions.front()->trigger();
    else
        buttons.front()->click();
}

void choose(const QObject& root, const char* name, int index) {
    find<QComboBox>(root, name)->setCurrentIndex(index);
}

double number(const QObject& root, const char* name) {
    return find<NumberBox>(root, name)->value();
}

void setNumber(const QObject& root, const char* name, double value) {
    find<NumberBox>(root, name)->setValue(value);
}

} // namespace ui
