// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/SlotControls.h"
#include "app/widgets/ColorComboBox.h"

#include "app/window/FormWidgets.h"

#include <QTabWidget>

#include <array>

namespace {
// Maps each graph to its controls through a table of pointers to members of the form, so code for
// one graph works for all three. slotControls() applies a row to a given form, and slotInFront()
// uses the same rows to find the graph whose page is showing.
struct Members {
    QComboBox* FormWidgets::*names;
    QLineEdit* FormWidgets::*name;
    QPlainTextEdit* FormWidgets::*description;
    ColorComboBox* FormWidgets::*colour;
    QWidget* FormWidgets::*page;
};

// In the order of kGraphSlots. Both arbitrary graphs take the colour of the panel's one box.
constexpr std::array<Members, 3> kMembers{{
    {&FormWidgets::ComboBoxГр1, &FormWidgets::НазвГраф1, &FormWidgets::ПояснениеГраф1, &FormWidgets::ColorComboBox1,
     &FormWidgets::TabItem_grafik_proizvolnyi},
    {&FormWidgets::ComboBoxГр2, &FormWidgets::НазвГраф2, &FormWidgets::ПояснениеГраф2, &FormWidgets::ColorComboBox1,
     &FormWidgets::TabItem_grafik_proizvolnyi},
    {&FormWidgets::ComboBoxГрафФормул, &FormWidgets::EditНазГрафФор, &FormWidgets::ПояснКГрафФор,
     &FormWidgets::ColorComboBox2, &FormWidgets::TabItem_grafik_formula},
}};
} // namespace

SlotControls slotControls(const FormWidgets& w, GraphSlot slot) {
    // The slot's number is the row's index, so the rows must keep the order of the enumeration.
    const Members& m = kMembers[std::size_t(slot)];
    return {w.*m.names, w.*m.name, w.*m.description, w.*m.colour, w.*m.page};
}

GraphSlot slotInFront(const FormWidgets& w, int list) {
    for (GraphSlot slot : kGraphSlots)
        if (listIndex(slot) == list && slotControls(w, slot).page == w.Закладки->currentWidget()) return slot;
    return slotOfList(list);
}
