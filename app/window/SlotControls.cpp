#include "app/window/SlotControls.h"
#include "app/widgets/ColorComboBox.h"

#include "app/window/FormWidgets.h"

#include <array>

namespace {
struct Members {
    QComboBox* FormWidgets::*names;
    QLineEdit* FormWidgets::*name;
    QPlainTextEdit* FormWidgets::*description;
    ColorComboBox* FormWidgets::*colour;
};

// In the order of kGraphSlots. Both arbitrary graphs take the colour of the panel's one box.
constexpr std::array<Members, 3> kMembers{{
    {&FormWidgets::ComboBoxГр1, &FormWidgets::НазвГраф1, &FormWidgets::ПояснениеГраф1, &FormWidgets::ColorComboBox1},
    {&FormWidgets::ComboBoxГр2, &FormWidgets::НазвГраф2, &FormWidgets::ПояснениеГраф2, &FormWidgets::ColorComboBox1},
    {&FormWidgets::ComboBoxГрафФормул, &FormWidgets::EditНазГрафФор, &FormWidgets::ПояснКГрафФор,
     &FormWidgets::ColorComboBox2},
}};
} // namespace

SlotControls slotControls(const FormWidgets& w, GraphSlot slot) {
    const Members& m = kMembers[std::size_t(slot)];
    return {w.*m.names, w.*m.name, w.*m.description, w.*m.colour};
}
