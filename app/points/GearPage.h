// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The spur gear page of the formula tabs: a wheel's outline as the basic rack cuts it, built into
// graph 1, its mate into graph 2, the table of dimensions, the wheel's circles; and the graphs on
// screen saved as a DXF drawing.

#include "app/window/Room.h"

#include <QPointF>

#include <array>
#include <optional>

class NumberBox;
class QAction;
class QCheckBox;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace gear {
struct GearRecipe;
struct GearError;
struct Gear;
} // namespace gear

class GearPage : public Room {
public:
    // Adds its page after the typed formula's, and "Сохранить в DXF…" to the save menu.
    explicit GearPage(House& house);
    void build();
    void circlesToggled();
    void pairToggled();
    void copyDimensions();
    void saveDxf();
    // Fills the page from the text a built wheel's graph keeps; false for any other text.
    bool showGearFormula(const QString& formula);
    QWidget* page() const { return ЗубчатоеКолесо; }

private:
    // The recipe the boxes hold; nothing when a box is refused, which has then been shown.
    std::optional<gear::GearRecipe> recipe();
    void showError(const gear::GearError& error);
    void showTable(const gear::Gear& gear);
    // The circles of the wheel, as the boxes or the last build give them.
    void showCircles(const gear::Gear& gear, bool built);
    void removeCircles();

    QWidget* ЗубчатоеКолесо = nullptr;
    NumberBox* МодульЗуба = nullptr;
    NumberBox* ЧислоЗубьев = nullptr;
    NumberBox* УголПрофиля = nullptr;
    NumberBox* СмещениеПрофиля = nullptr;
    NumberBox* КоэфГоловки = nullptr;
    NumberBox* КоэфНожки = nullptr;
    NumberBox* КоэфСкругления = nullptr;
    NumberBox* ТочекНаБоковину = nullptr;
    QCheckBox* ПараЗацепления = nullptr;
    NumberBox* ЧислоЗубьев2 = nullptr;
    NumberBox* СмещениеПрофиля2 = nullptr;
    QCheckBox* ОкружностиКолеса = nullptr;
    QToolButton* ПостроитьКолесо = nullptr;
    QTableWidget* РазмерыКолеса = nullptr;
    QPushButton* КопироватьРазмеры = nullptr;
    QAction* СохрВDXF = nullptr;

    struct Circle {
        quint64 id = 0;
        QPointF centre;
        double radius = 0;
    };
    std::array<Circle, 4> m_circles{};
    // The names the page gave the graphs; a name the user typed is kept.
    QString m_givenName, m_givenName2;
};
