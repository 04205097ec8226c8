// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BarSteps.h"

#include <algorithm>
#include <limits>

// Halves total until it fits an int, 2^31 becoming 2^30, and shifts the clamped done alike.
BarSteps barSteps(qint64 done, qint64 total) {
    int shift = 0;
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    return {int(total >> shift), int(std::clamp<qint64>(done, 0, total) >> shift)};
}
