// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/GearWheel.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gear {
namespace {

constexpr double kPi = std::numbers::pi;

double radians(double degrees) {
    return degrees * kPi / 180;
}
double degrees(double radians) {
    return radians * 180 / kPi;
}
double inv(double a) {
    return std::tan(a) - a;
}

// The shortest text that reads back to the same double, with the decimal comma.
QString number(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest).replace(u'.', u',');
}
QString shortNumber(double v, int decimals) {
    return QLocale(QLocale::Russian, QLocale::Russia).toString(v, 'f', decimals);
}

const QString& boxName(Field field) {
    static const QString names[] = {
        QStringLiteral("Модуль m"),
        QStringLiteral("Число зубьев z"),
        QStringLiteral("Угол профиля α"),
        QStringLiteral("Смещение профиля x"),
        QStringLiteral("Коэффициент высоты головки ha*"),
        QStringLiteral("Коэффициент высоты ножки hf*"),
        QStringLiteral("Коэффициент радиуса скругления ρf*"),
        QStringLiteral("Точек на боковину"),
        QStringLiteral("Число зубьев второго колеса z2"),
        QStringLiteral("Смещение профиля второго колеса x2"),
    };
    return names[int(field)];
}

GearError refused(Field field, const QString& why) {
    return {field, QStringLiteral("%1. Измените поле «%2».").arg(why, boxName(field))};
}

std::optional<GearError> outOfRange(Field field, double v, Range range) {
    if (std::isfinite(v) && v >= range.low && v <= range.high) return std::nullopt;
    return refused(field, QStringLiteral("Значение вне допустимых пределов: нужно число от %1 до %2")
                              .arg(number(range.low), number(range.high)));
}

std::optional<GearError> checkInputs(const WheelInput& w, Field teeth, Field shift) {
    const std::pair<Field, std::pair<double, Range>> checks[] = {
        {Field::Module, {w.m, kModule}},      {teeth, {double(w.z), kTeeth}},
        {Field::Angle, {w.alpha, kAngle}},    {shift, {w.x, kShift}},
        {Field::Addendum, {w.ha, kAddendum}}, {Field::Dedendum, {w.hf, kDedendum}},
        {Field::Fillet, {w.rho, kFillet}},    {Field::PerFlank, {double(w.perFlank), kPerFlank}},
    };
    for (const auto& [field, value] : checks)
        if (auto e = outOfRange(field, value.first, value.second)) return e;
    return std::nullopt;
}

// The wheel and the rack that cuts it, in the frame where the rack's reference line, shifted by
// x·m, touches the pitch circle at (0; r) and a tooth space of the wheel is centred on +Y.
struct Geometry {
    explicit Geometry(const WheelInput& w)
        : m(w.m), z(w.z), a(radians(w.alpha)), r(w.m * w.z / 2), rb(r * std::cos(a)),
          ra(r + w.m * (w.ha + w.x)), rf(r - w.m * (w.hf - w.x)), s(w.m * (kPi / 2 + 2 * w.x * std::tan(a))),
          rho(w.rho * w.m), yc(rf + rho),
          // The centre of the rack tip's rounding, a distance rho inside the flank.
          xc(kPi * w.m / 4 - (r + w.x * w.m - yc) * std::tan(a) - rho / std::cos(a)) {}

    // Half the angle a tooth takes at radius R >= rb, from the involute; t is the roll parameter.
    double halfAngleAtRoll(double t) const { return s / (2 * r) + inv(a) - (t - std::atan(t)); }
    double roll(double R) const { return std::sqrt(std::max(R * R / (rb * rb) - 1, 0.0)); }
    double halfAngle(double R) const { return halfAngleAtRoll(roll(R)); }

    // The point the rounding cuts where its normal makes angle theta with the rack's axis, as
    // (radius, half angle from the tooth's centre line).
    QPointF fillet(double theta) const {
        const double phi = (xc - (r - yc) * std::tan(theta)) / r;
        const double px = xc + rho * std::sin(theta) - r * phi;
        const double py = yc - rho * std::cos(theta);
        // The wheel has turned by phi while the rack moved by r·phi.
        const double gx = px * std::cos(phi) + py * std::sin(phi);
        const double gy = -px * std::sin(phi) + py * std::cos(phi);
        return {std::hypot(gx, gy), kPi / z - std::atan2(gx, gy)};
    }
    // Positive where a fillet point lies inside the involute tooth, or below the base circle where
    // no involute is.
    double depth(double theta) const {
        const QPointF p = fillet(theta);
        if (p.x() < rb) return 1;
        return halfAngle(p.x()) - p.y();
    }

    double m;
    int z;
    double a, r, rb, ra, rf, s, rho, yc, xc;
};

// The half profile from the middle of a tooth space to the middle of the tooth, as (radius, half
// angle) with what each point lies on.
struct HalfProfile {
    std::vector<QPointF> polar;
    std::vector<Piece> pieces;
    double flankStart = 0;
    bool undercut = false;
};

// count points evenly from `from`, the last (at `to`) left to what follows.
void arc(HalfProfile& h, double R, double from, double to, int count, Piece piece) {
    for (int i = 0; i < count - 1; ++i) {
        const double t = double(i) / (count - 1);
        h.polar.emplace_back(R, from + (to - from) * t);
        h.pieces.push_back(piece);
    }
}

std::variant<HalfProfile, GearError> halfProfile(const WheelInput& w, Field teeth, Field shift) {
    const Geometry g(w);
    if (g.rf <= 0)
        return refused(shift, QStringLiteral("Впадины доходят до центра колеса (диаметр впадин df ≤ 0)"));
    if (g.xc < -1e-12 * g.m)
        return refused(Field::Fillet, QStringLiteral("Скругления не помещаются на вершине зуба исходного "
                                                     "контура: радиус скругления ρf* слишком велик для ножки hf*"));
    const double xc = std::max(g.xc, 0.0);
    if (g.ra <= g.rb)
        return refused(shift, QStringLiteral("Окружность вершин лежит внутри основной: эвольвенты нет"));
    if (g.halfAngle(g.ra) <= 0)
        return refused(shift, QStringLiteral("Зуб заострён: толщина на вершине sa = %1 мм ≤ 0")
                                  .arg(shortNumber(2 * g.ra * g.halfAngle(g.ra), 4)));

    // Where the rounding meets the straight flank of the rack.
    const double thetaT = kPi / 2 - g.a;
    const Dimensions dims = dimensions(w);
    HalfProfile h;
    h.undercut = w.z < dims.zmin;
    double thetaEnd = thetaT;
    if (h.undercut && g.depth(thetaT) < 0) {
        // The rounding's path runs inside the involute tooth near the base circle and crosses the
        // flank on its way out: the tooth keeps the rounding's cut up to the crossing.
        const int steps = 2000;
        double outside = thetaT, inside = -1;
        for (int i = 1; i <= steps; ++i) {
            const double theta = thetaT * (1 - double(i) / steps);
            if (g.depth(theta) > 0) {
                inside = theta;
                break;
            }
            outside = theta;
        }
        if (inside < 0) return refused(teeth, QStringLiteral("Подрезание срезает всю эвольвенту зуба"));
        for (int i = 0; i < 200; ++i) {
            const double mid = (inside + outside) / 2;
            if (mid == inside || mid == outside) break;
            (g.depth(mid) > 0 ? inside : outside) = mid;
        }
        thetaEnd = inside;
    }
    const double start = std::max(g.fillet(thetaEnd).x(), g.rb);
    if (start >= g.ra) return refused(teeth, QStringLiteral("Скругление ножки доходит до вершины: эвольвенты нет"));
    h.flankStart = start;

    const int n = w.perFlank;
    const int arcs = std::max(3, n / 4);
    const double halfPitch = kPi / w.z;
    const double rootEnd = g.fillet(0).y();
    if (rootEnd > halfPitch + 1e-12)
        return refused(teeth, QStringLiteral("Скругления соседних зубьев пересекаются во впадине"));
    // A rack with a sharp land has no root arc: the fillets of a space meet at its middle.
    if (xc > 0) arc(h, g.rf, halfPitch, rootEnd, arcs, Piece::RootArc);
    // The fillet's points stand evenly along it, where the rounding's path turns fast too; its
    // last point is the flank's first.
    const int dense = 16 * n;
    std::vector<double> length(std::size_t(dense) + 1, 0.0);
    QPointF was = g.fillet(0);
    for (int i = 1; i <= dense; ++i) {
        const QPointF p = g.fillet(thetaEnd * i / dense);
        const double chord = std::hypot(p.x() - was.x(), (p.x() + was.x()) / 2 * (p.y() - was.y()));
        length[std::size_t(i)] = length[std::size_t(i) - 1] + chord;
        was = p;
    }
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        const double wanted = length.back() * i / n;
        while (at + 1 < length.size() && length[at + 1] < wanted)
            ++at;
        const double span = length[at + 1] - length[at];
        const double theta = thetaEnd * (double(at) + (span > 0 ? (wanted - length[at]) / span : 0)) / dense;
        const QPointF p = g.fillet(theta);
        if (p.y() > halfPitch) return refused(teeth, QStringLiteral("Скругления соседних зубьев пересекаются во впадине"));
        h.polar.push_back(p);
        h.pieces.push_back(Piece::Fillet);
    }
    const double t0 = g.roll(start), t1 = g.roll(g.ra);
    for (int i = 0; i < n; ++i) {
        const double t = i == n - 1 ? t1 : t0 + (t1 - t0) * double(i) / (n - 1);
        const double R = i == n - 1 ? g.ra : g.rb * std::sqrt(1 + t * t);
        h.polar.emplace_back(R, g.halfAngleAtRoll(t));
        h.pieces.push_back(Piece::Flank);
    }
    h.polar.back().setX(g.ra);
    // The flank's last point is the tip arc's first; the middle of the tip is shared by both halves.
    const double tipHalf = h.polar.back().y();
    for (int i = 1; i < arcs - 1; ++i) {
        h.polar.emplace_back(g.ra, tipHalf * (1 - double(i) / (arcs - 1)));
        h.pieces.push_back(Piece::TipArc);
    }
    return h;
}

std::variant<Outline, GearError> outline(const WheelInput& w, double turn, QPointF centre, Field teeth,
                                         Field shift) {
    if (auto e = checkInputs(w, teeth, shift)) return *e;
    auto made = halfProfile(w, teeth, shift);
    if (auto* e = std::get_if<GearError>(&made)) return *e;
    const HalfProfile& h = std::get<HalfProfile>(made);
    // One tooth from the middle of the space before it up to, not including, the middle of the
    // space after it: the lower side in order, the upper side reversed.
    std::vector<QPointF> tooth;
    std::vector<Piece> pieces;
    const std::size_t half = h.polar.size();
    for (std::size_t i = 0; i < half; ++i) {
        tooth.emplace_back(h.polar[i].x(), -h.polar[i].y());
        pieces.push_back(h.pieces[i]);
    }
    tooth.emplace_back(h.polar.back().x(), 0.0); // the middle of the tip
    pieces.push_back(Piece::TipArc);
    for (std::size_t i = half; i-- > 1;) {
        tooth.push_back(h.polar[i]);
        pieces.push_back(h.pieces[i]);
    }
    Outline o;
    o.flankStart = h.flankStart;
    o.undercut = h.undercut;
    o.points.reserve(tooth.size() * std::size_t(w.z) + 1);
    o.pieces.reserve(o.points.capacity());
    for (int k = 0; k < w.z; ++k) {
        const double at = turn + 2 * kPi * k / w.z;
        for (std::size_t i = 0; i < tooth.size(); ++i) {
            const double angle = at + tooth[i].y();
            o.points.emplace_back(centre.x() + tooth[i].x() * std::cos(angle),
                                  centre.y() + tooth[i].x() * std::sin(angle));
            o.pieces.push_back(pieces[i]);
        }
    }
    o.points.push_back(o.points.front());
    o.pieces.push_back(o.pieces.front());
    return o;
}

QStringList warningsOf(const WheelInput& w, const Dimensions& d, const Outline& o, const QString& which) {
    QStringList out;
    if (o.undercut)
        out << QStringLiteral("%1Подрезание ножки зуба: z = %2 меньше zmin = %3; увеличьте смещение")
                   .arg(which, QString::number(w.z), shortNumber(d.zmin, 1));
    if (d.sa < 0.2 * w.m)
        out << QStringLiteral("%1Зуб почти заострён: толщина на вершине sa = %2 мм меньше 0,2·m")
                   .arg(which, shortNumber(d.sa, 4));
    return out;
}

} // namespace

Dimensions dimensions(const WheelInput& w) {
    const double a = radians(w.alpha);
    Dimensions d;
    d.d = w.m * w.z;
    d.db = d.d * std::cos(a);
    d.da = d.d + 2 * w.m * (w.ha + w.x);
    d.df = d.d - 2 * w.m * (w.hf - w.x);
    d.p = kPi * w.m;
    d.pb = d.p * std::cos(a);
    d.s = w.m * (kPi / 2 + 2 * w.x * std::tan(a));
    const double aa = d.da > d.db ? std::acos(d.db / d.da) : 0;
    d.alphaA = degrees(aa);
    d.sa = d.da * (d.s / d.d + inv(a) - inv(aa));
    const double sin = std::sin(a);
    d.zmin = 2 * (w.hf - w.rho * (1 - sin) - w.x) / (sin * sin);
    // ISO 21771: the teeth spanned so that the measuring planes touch near the pitch circle.
    const double across = std::sqrt(std::max(std::pow(1 + 2 * w.x / w.z, 2) - std::pow(std::cos(a), 2), 0.0));
    const double k = w.z / kPi * (across / std::cos(a) - inv(a) - 2 * w.x * std::tan(a) / w.z) + 0.5;
    d.k = std::clamp(int(std::lround(k)), 1, std::max(w.z - 1, 1));
    d.Wk = w.m * std::cos(a) * (kPi * (d.k - 0.5) + w.z * inv(a)) + 2 * w.x * w.m * sin;
    return d;
}

std::variant<PairDimensions, GearError> pairDimensions(const WheelInput& w, const MateInput& mate) {
    const double a = radians(w.alpha);
    const double target = inv(a) + 2 * (w.x + mate.x) * std::tan(a) / (w.z + mate.z);
    if (!(target > 0) || !std::isfinite(target))
        return refused(Field::Shift2, QStringLiteral("Колёса не могут войти в зацепление: сумма смещений так мала, "
                                                     "что угол зацепления и межосевое расстояние aw не определены"));
    // inv is increasing from 0 to infinity on (0; π/2).
    double low = 0, high = kPi / 2;
    for (int i = 0; i < 200 && high - low > 0; ++i) {
        const double mid = (low + high) / 2;
        if (mid == low || mid == high) break;
        (inv(mid) < target ? low : high) = mid;
    }
    const double aw = (low + high) / 2;
    PairDimensions p;
    p.alphaW = degrees(aw);
    p.aw = w.m * (w.z + mate.z) / 2 * std::cos(a) / std::cos(aw);
    WheelInput other = w;
    other.z = mate.z;
    other.x = mate.x;
    const Dimensions d1 = dimensions(w), d2 = dimensions(other);
    const auto path = [](const Dimensions& d) { return std::sqrt(d.da * d.da - d.db * d.db) / 2; };
    p.epsilon = (path(d1) + path(d2) - p.aw * std::sin(aw)) / d1.pb;
    return p;
}

std::variant<Outline, GearError> wheelOutline(const WheelInput& wheel, double turn, QPointF centre) {
    return outline(wheel, turn, centre, Field::Teeth, Field::Shift);
}

std::variant<Gear, GearError> buildGear(const GearRecipe& recipe) {
    Gear g;
    auto first = outline(recipe.wheel, 0, {}, Field::Teeth, Field::Shift);
    if (auto* e = std::get_if<GearError>(&first)) return *e;
    g.wheel = std::move(std::get<Outline>(first));
    g.dims = dimensions(recipe.wheel);
    const bool pair = recipe.mate.has_value();
    g.warnings << warningsOf(recipe.wheel, g.dims, g.wheel, pair ? QStringLiteral("Колесо 1. ") : QString());
    if (!pair) return g;

    WheelInput other = recipe.wheel;
    other.z = recipe.mate->z;
    other.x = recipe.mate->x;
    if (auto e = outOfRange(Field::Teeth2, other.z, kTeeth)) return *e;
    if (auto e = outOfRange(Field::Shift2, other.x, kShift)) return *e;
    auto dims = pairDimensions(recipe.wheel, *recipe.mate);
    if (auto* e = std::get_if<GearError>(&dims)) return *e;
    g.pair = std::get<PairDimensions>(dims);
    // Its space faces the first wheel's tooth 1 across the line of centres.
    auto second = outline(other, kPi + kPi / other.z, {g.pair->aw, 0}, Field::Teeth2, Field::Shift2);
    if (auto* e = std::get_if<GearError>(&second)) return *e;
    g.mateWheel = std::move(std::get<Outline>(second));
    g.mateDims = dimensions(other);
    g.warnings << warningsOf(other, *g.mateDims, *g.mateWheel, QStringLiteral("Колесо 2. "));
    if (g.pair->epsilon < 1)
        g.warnings << QStringLiteral("Коэффициент перекрытия εα = %1 меньше 1: зацепление прерывается")
                          .arg(shortNumber(g.pair->epsilon, 4));
    return g;
}

QString wheelName(double m, int z) {
    return QStringLiteral("Колесо m=%1 z=%2").arg(number(m)).arg(z);
}

std::vector<Row> tableRows(const Gear& gear) {
    const Dimensions& d = gear.dims;
    std::vector<Row> rows = {
        {QStringLiteral("Делительный диаметр"), QStringLiteral("d"), d.d, Row::Millimetre},
        {QStringLiteral("Основной диаметр"), QStringLiteral("db"), d.db, Row::Millimetre},
        {QStringLiteral("Диаметр вершин"), QStringLiteral("da"), d.da, Row::Millimetre},
        {QStringLiteral("Диаметр впадин"), QStringLiteral("df"), d.df, Row::Millimetre},
        {QStringLiteral("Шаг"), QStringLiteral("p"), d.p, Row::Millimetre},
        {QStringLiteral("Основной шаг"), QStringLiteral("pb"), d.pb, Row::Millimetre},
        {QStringLiteral("Толщина зуба по делительной окружности"), QStringLiteral("s"), d.s, Row::Millimetre},
        {QStringLiteral("Толщина зуба на вершине"), QStringLiteral("sa"), d.sa, Row::Millimetre},
        {QStringLiteral("Угол профиля на вершине"), QStringLiteral("αa"), d.alphaA, Row::Degree},
        {QStringLiteral("Наименьшее число зубьев без подрезания"), QStringLiteral("zmin"), d.zmin, Row::Count},
        {QStringLiteral("Число зубьев в длине общей нормали"), QStringLiteral("k"), double(d.k), Row::Count},
        {QStringLiteral("Длина общей нормали"), QStringLiteral("Wk"), d.Wk, Row::Millimetre},
    };
    if (gear.pair) {
        rows.push_back({QStringLiteral("Межосевое расстояние"), QStringLiteral("aw"), gear.pair->aw, Row::Millimetre});
        rows.push_back({QStringLiteral("Угол зацепления"), QStringLiteral("αw"), gear.pair->alphaW, Row::Degree});
        rows.push_back({QStringLiteral("Коэффициент торцового перекрытия"), QStringLiteral("εα"), gear.pair->epsilon,
                        Row::Count});
    }
    return rows;
}

QString formulaText(const GearRecipe& recipe) {
    const WheelInput& w = recipe.wheel;
    QString text = QStringLiteral("Колесо m=%1; z=%2; α=%3; x=%4; ha=%5; hf=%6; ρf=%7; n=%8")
                       .arg(number(w.m), QString::number(w.z), number(w.alpha), number(w.x), number(w.ha),
                            number(w.hf), number(w.rho), QString::number(w.perFlank));
    if (recipe.mate)
        text += QStringLiteral(" | пара z2=%1; x2=%2").arg(QString::number(recipe.mate->z), number(recipe.mate->x));
    return text;
}

std::optional<GearRecipe> parseFormulaText(const QString& text) {
    static const QString num = QStringLiteral("(-?[0-9]+(?:,[0-9]+)?(?:e[-+]?[0-9]+)?)");
    static const QRegularExpression pattern(
        QStringLiteral("^Колесо m=%1; z=([0-9]+); α=%1; x=%1; ha=%1; hf=%1; ρf=%1; n=([0-9]+)"
                       "(?: \\| пара z2=([0-9]+); x2=%1)?$")
            .arg(num));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = true;
    const auto real = [&](int i) {
        bool fine = false;
        const double v = match.captured(i).replace(u',', u'.').toDouble(&fine);
        ok = ok && fine;
        return v;
    };
    const auto whole = [&](int i) {
        bool fine = false;
        const int v = match.captured(i).toInt(&fine);
        ok = ok && fine;
        return v;
    };
    GearRecipe r;
    r.wheel.m = real(1);
    r.wheel.z = whole(2);
    r.wheel.alpha = real(3);
    r.wheel.x = real(4);
    r.wheel.ha = real(5);
    r.wheel.hf = real(6);
    r.wheel.rho = real(7);
    r.wheel.perFlank = whole(8);
    if (match.hasCaptured(9)) r.mate = MateInput{whole(9), real(10)};
    if (!ok) return std::nullopt;
    return r;
}

} // namespace gear
