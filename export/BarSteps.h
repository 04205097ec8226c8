// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A progress bar's range is an int: sizes past it are shown in units of a power of two bytes, so
// that the maximum fits and done == total still fills the bar.
struct BarSteps {
    int maximum = 0;
    int value = 0;
};
BarSteps barSteps(qint64 done, qint64 total);
