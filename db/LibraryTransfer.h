// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class GraphStore;

// What copying a library did.
struct TransferResult {
    int copied = 0;
    // Graphs the target had already: a second copy of the same library adds nothing.
    int skipped = 0;
    bool cancelled = false;
};

// Copies every graph of from into to, each with its stable identifier, points and thumbnail, in
// a transaction of its own: a cancel or a failure leaves the target with whole graphs only, and
// running it again goes on where it stopped. progress(done, total) is called ahead of each graph
// and after the last; returning false cancels. Failures throw GrafikiError.
TransferResult copyLibrary(const GraphStore& from, GraphStore& to,
                           const std::function<bool(int done, int total)>& progress = {});
