// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>


// A horizontal track bar from 0 to 10 without steps: every move reports a fractional value.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    static constexpr int kScale = 1000;
    explicit TrackBar(QWidget* parent = nullptr);
    float floatValue() const { return static_cast<float>(value()) / kScale; }
    void setFloatValue(float v) { setValue(qRound(v * kScale)); }
    float floatMaximum() const { return static_cast<float>(maximum()) / kScale; }
};
