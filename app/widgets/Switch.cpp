// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/Switch.h"

#include <QPainter>
#include <QPainterPath>

// Paints a two-state button by hand: the checked state kept by QAbstractButton decides the track's
// colour and the knob's side, and focus adds a dotted outline.
Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const double r = track.height() / 2;
    p.setPen(QPen(QColor(0x2B, 0x57, 0x9A), 1.5));
    p.setBrush(isChecked() ? QColor(0x3A, 0x7B, 0xD5) : QColor(0xD9, 0xE2, 0xEF));
    p.drawRoundedRect(track, r, r);
    const double d = track.height() - 4;
    // At the hinted 58 by 28 the track spans 2 to 56 and d is 16, so the knob starts at 38 when
    // checked and at 4 when not.
    const double x = isChecked() ? track.right() - d - 2 : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x2B, 0x57, 0x9A), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 2, r + 2);
    }
}
