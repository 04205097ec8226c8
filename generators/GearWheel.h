// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A spur gear (external teeth) as the basic rack cuts it: its dimensions, its outline with the
// root fillets the rack's rounded tip leaves (the offset of the trochoid its centre traces), the
// undercut when the rack cuts into the flank, and a meshing pair. Lengths in millimetres.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace gear {

// alpha in degrees; ha, hf and rho are the rack's coefficients (of m).
struct WheelInput {
    double m = 2;
    int z = 20;
    double alpha = 20;
    double x = 0;
    double ha = 1;
    double hf = 1.25;
    double rho = 0.38;
    int perFlank = 50;
    bool operator==(const WheelInput&) const = default;
};

struct MateInput {
    int z = 40;
    double x = 0;
    bool operator==(const MateInput&) const = default;
};

struct GearRecipe {
    WheelInput wheel;
    std::optional<MateInput> mate;
    bool operator==(const GearRecipe&) const = default;
};

// The limits the inputs are refused beyond.
struct Range {
    double low, high;
};
inline constexpr Range kModule{0.1, 50}, kTeeth{6, 400}, kAngle{14.5, 30}, kShift{-0.8, 1.2},
    kAddendum{0.5, 2}, kDedendum{0.5, 2.5}, kFillet{0, 1}, kPerFlank{5, 2000};

enum class Field { Module, Teeth, Angle, Shift, Addendum, Dedendum, Fillet, PerFlank, Teeth2, Shift2 };

struct GearError {
    Field field = Field::Teeth;
    QString message;
};

// Angles in degrees.
struct Dimensions {
    double d = 0, db = 0, da = 0, df = 0, p = 0, pb = 0, s = 0, sa = 0, alphaA = 0, zmin = 0;
    int k = 0;
    double Wk = 0;
};
Dimensions dimensions(const WheelInput& wheel);

struct PairDimensions {
    double aw = 0, alphaW = 0, epsilon = 0;
};
// Without backlash, tips not shortened; refused when the working pressure angle is undefined.
std::variant<PairDimensions, GearError> pairDimensions(const WheelInput& wheel, const MateInput& mate);

enum class Piece : std::uint8_t { RootArc, Fillet, Flank, TipArc };

// A closed curve, counter-clockwise, its last point equal to its first; pieces tells what
// each point lies on. Tooth 1 is centred on the direction `turn` (radians) from the centre.
struct Outline {
    std::vector<QPointF> points;
    std::vector<Piece> pieces;
    // Where the involute flank starts (the fillet meets it, or the undercut cuts it).
    double flankStart = 0;
    bool undercut = false;
};

std::variant<Outline, GearError> wheelOutline(const WheelInput& wheel, double turn = 0, QPointF centre = {});

struct Gear {
    Outline wheel;
    Dimensions dims;
    std::optional<Outline> mateWheel;
    std::optional<Dimensions> mateDims;
    std::optional<PairDimensions> pair;
    QStringList warnings;
};

// The wheel, and with a mate the wheel it meshes with: centred at (aw; 0), turned so that a tooth
// space of it takes the first wheel's tooth 1 on the line of centres.
std::variant<Gear, GearError> buildGear(const GearRecipe& recipe);

// "Колесо m=2 z=20".
QString wheelName(double m, int z);

// One row of the table of dimensions: its name, its symbol, the value, and whether it is in
// degrees, a count or millimetres.
struct Row {
    enum Unit { Millimetre, Degree, Count };
    QString name, symbol;
    double value = 0;
    Unit unit = Millimetre;
};
std::vector<Row> tableRows(const Gear& gear);

// The text a built wheel's graph keeps, e.g.
// "Колесо m=2; z=20; α=20; x=0; ha=1; hf=1,25; ρf=0,38; n=50 | пара z2=40; x2=0", and back;
// numbers with the decimal comma, written so that they read back to the same double.
QString formulaText(const GearRecipe& recipe);
std::optional<GearRecipe> parseFormulaText(const QString& text);

} // namespace gear
