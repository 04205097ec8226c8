// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lists/NameLists.h"

#include "app/window/FormWidgets.h"
#include "app/window/SlotControls.h"
#include "db/GraphStore.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
// Where a list keeps the version of each graph as read, for the check of a delete.
constexpr int kVersionRole = Qt::UserRole + 1;
} // namespace

void NameLists::refill(GraphSlot slot, bool keepChoice) {
    // Read first: a failed read leaves the list untouched.
    const QList<NameEntry> entries = store().names(databaseKind(slot));
    QComboBox* list = slotControls(w, slot).names;
    // Taken before clear(), which drops the current index along with the items.
    const qint64 chosen = keepChoice ? chosenId(slot) : 0;
    const QSignalBlocker blocker(list);
    list->clear();
    for (const NameEntry& e : entries) {
        list->addItem(e.name, QVariant::fromValue(e.ID));
        list->setItemData(list->count() - 1, QVariant::fromValue(e.Versiya), kVersionRole);
    }
    // Adding the first item to an empty combo box makes it current, so the index is set even when
    // nothing was chosen. For a graph that is gone, findData() gives -1, which leaves none chosen.
    list->setCurrentIndex(chosen ? list->findData(QVariant::fromValue(chosen)) : -1);
}

void NameLists::refillAll(bool keepChoice) {
    // A read that throws at the second slot leaves the first list refilled and the third as it
    // was.
    for (GraphSlot slot : kGraphSlots)
        refill(slot, keepChoice);
}

qint64 NameLists::chosenId(GraphSlot slot) const {
    const QComboBox* list = slotControls(w, slot).names;
    return list->currentIndex() < 0 ? 0 : list->currentData().toLongLong();
}

qint64 NameLists::chosenVersion(GraphSlot slot) const {
    // With no choice the data is an invalid QVariant and reads as 0, so deleteChosen() checks
    // chosenId() first.
    return slotControls(w, slot).names->currentData(kVersionRole).toLongLong();
}

void NameLists::choose(GraphSlot slot, qint64 id) {
    QComboBox* list = slotControls(w, slot).names;
    const QSignalBlocker blocker(list);
    // An ID not in this list also clears the choice, as when open() shows a graph of another kind.
    list->setCurrentIndex(id ? list->findData(QVariant::fromValue(id)) : -1);
}
