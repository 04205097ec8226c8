// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/GraphWords.h"

#include <QStringView>

#include <array>

namespace graphwords {
namespace {

// Keeps the Russian wordings of each graph in one table, a row per slot and a column per
// grammatical case or place of use. The public functions pick the row through of() and copy one
// column into a QString; kindTitle() first turns a saved kind into its slot. The views point at
// string literals, which live as long as the program.
struct Words {
    QStringView nominative;
    QStringView genitive;
    QStringView prepositional;
    QStringView title;
    QStringView tabTitle;
    QStringView kindTitle;
    QStringView numberedGenitive;
};

// By slot, in the order of GraphSlot.
constexpr std::array<Words, 3> kWords{{
    {u"1-й график", u"1-го графика", u"1-м графике", u"График 1", u"График 1", u"График 1", u"графика 1"},
    {u"2-й график", u"2-го графика", u"2-м графике", u"График 2", u"График 2", u"График 2", u"графика 2"},
    {u"График по формуле", u"графика по формуле", u"графике по формуле", u"График по формуле", u"По формуле",
     u"Формула", u"графика 1"},
}};
// Catches a slot added without its words; the order of the rows is not checked.
static_assert(kWords.size() == kGraphSlots.size());

const Words& of(GraphSlot slot) {
    return kWords[std::size_t(slot)];
}

} // namespace

QString nominative(GraphSlot slot) {
    return of(slot).nominative.toString();
}

QString genitive(GraphSlot slot) {
    return of(slot).genitive.toString();
}

QString numberedGenitive(GraphSlot slot) {
    return of(slot).numberedGenitive.toString();
}

QString prepositional(GraphSlot slot) {
    return of(slot).prepositional.toString();
}

QString title(GraphSlot slot) {
    return of(slot).title.toString();
}

QString tabTitle(GraphSlot slot) {
    return of(slot).tabTitle.toString();
}

QString kindTitle(int kind) {
    // The kind is tested first, so only a known one is turned into a slot.
    return knownKind(kind) ? of(slotOfKind(kind)).kindTitle.toString() : QString::number(kind);
}

} // namespace graphwords
