// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// Boxes that change their value on the wheel (combo and number boxes) stand in a panel that
// scrolls: turned over such a box without the focus, the wheel scrolls the panel instead, and it
// does not give the box the focus either. A box the user has clicked or tabbed into keeps its wheel.
class WheelPassing : public QObject {
    Q_OBJECT
public:
    // Watches every combo and number box inside root, as they are at the call.
    static void install(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelPassing(QObject* parent) : QObject(parent) {}
};
