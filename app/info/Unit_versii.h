// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/info/InfoWindow.h"

// The version history, opened from the "?" menu.
class TForm_Versii : public InfoWindow {
    Q_OBJECT
public:
    explicit TForm_Versii(QWidget* parent);
};
