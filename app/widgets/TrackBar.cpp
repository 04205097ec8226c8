// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/TrackBar.h"

// Counts in thousandths: 0 to 10000, with steps of 0.1 and 1.
TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 10 * kScale);
    setSingleStep(kScale / 10);
    setPageStep(kScale);
    setValue(0);
}
