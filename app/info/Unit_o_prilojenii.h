// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/info/InfoWindow.h"

// What the program is for and whom to write to, opened from the "?" menu.
class TForm_o_prilojenii : public InfoWindow {
    Q_OBJECT
public:
    explicit TForm_o_prilojenii(QWidget* parent);
};
