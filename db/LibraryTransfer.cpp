// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/LibraryTransfer.h"

#include "db/GraphStore.h"
#include "base/GrafikiError.h"

#include <QList>

TransferResult copyLibrary(const GraphStore& from, GraphStore& to,
                           const std::function<bool(int done, int total)>& progress) {
    // The names are read first, so the total is known and graphs saved meanwhile wait for the
    // next copy.
    QList<NameEntry> graphs;
    for (int kind = 1; kind <= GraphStore::kKinds; ++kind)
        graphs += from.names(kind);
    const int total = int(graphs.size());
    TransferResult result;
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            result.cancelled = true;
            return result;
        }
        MasterRow row;
        // Deleted since the names were read: nothing to copy.
        if (!from.master(graphs[i].ID, &row)) continue;
        if (!row.Uid.isEmpty() && to.findByUid(row.Uid) != 0) {
            ++result.skipped;
            continue;
        }
        const qint64 id = to.saveGraph(row, from.loadPoints(row.НомерГрафика, row.ID));
        ++result.copied;
        // A picture is only a cache: one that cannot be copied is drawn again when shown.
        try {
            const QByteArray png = from.thumbnail(row.ID);
            if (!png.isEmpty()) to.storeThumbnail(id, png);
        } catch (const GrafikiError&) {
        }
    }
    if (progress) progress(total, total);
    return result;
}
