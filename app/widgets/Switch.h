// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>


// An on/off switch; reports every change of its state through toggled().
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {58, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
};
