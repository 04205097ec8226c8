// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/WheelPassing.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>

// Redirects the wheel from unfocused boxes to the scroll area around them. One filter, owned by
// root, serves every box found; it climbs from the box to the nearest scroll area and sends a copy
// of the event to its viewport.
void WheelPassing::install(QWidget* root) {
    auto* filter = new WheelPassing(root);
    QList<QWidget*> boxes;
    for (QComboBox* box : root->findChildren<QComboBox*>())
        boxes << box;
    for (QAbstractSpinBox* box : root->findChildren<QAbstractSpinBox*>())
        boxes << box;
    for (QWidget* box : boxes) {
        // StrongFocus takes in Tab and click but not the wheel; with wheel focus the box could
        // gain the focus and pass the hasFocus() test below.
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(filter);
    }
}

bool WheelPassing::eventFilter(QObject* watched, QEvent* event) {
    auto* box = static_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || box->hasFocus()) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area) continue;
        // Handed to the area itself: Qt passes a wheel event it made on to no parent.
        QWidget* viewport = area->viewport();
        // The position is relative to the receiving widget, so it is mapped anew for the viewport.
        QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &passed);
        return true;
    }
    // Nothing to scroll: the box's parents may take it.
    event->ignore();
    // True keeps the box itself from seeing the event and changing its value.
    return true;
}
