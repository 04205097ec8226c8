// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>


// A drop-down of named colours with swatches and Russian names; the colour is a 32-bit ARGB value.
class ColorComboBox : public QComboBox {
    Q_OBJECT
public:
    // The SVG name of each entry's colour.
    static constexpr int SvgNameRole = Qt::UserRole + 1;
    ColorComboBox(QWidget* parent, const QString& initialName);
    qint32 color() const;
    // Selects a colour by its SVG name (any spelling Qt knows), or by its Russian name; false
    // when there is no such colour.
    bool setColorName(const QString& name);
};
