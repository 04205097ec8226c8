// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSaveFile>

// Commits the file only when all of it reached the disk. QSaveFile::commit takes no notice of a
// failure to write out what is still buffered (a disk that fills up on the last bytes), and would
// put the cut-short file in place of the old one.
inline bool commitWhole(QSaveFile& file) {
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
