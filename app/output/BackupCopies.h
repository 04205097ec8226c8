// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The backup copy of the open library into the folder "Backup copies": the file copied block by
// block with the progress bar, or the server's library by its own tool.

#include "app/window/Room.h"

class BackupCopies : public Room {
public:
    using Room::Room;
    void makeCopy();
    // Copies source to destination block by block with the progress on ProgressBar1; a failure
    // leaves destination untouched and throws GrafikiError.
    void copyWithProgress(const QString& source, const QString& destination);
};
