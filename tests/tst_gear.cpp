// SPDX-License-Identifier: GPL-3.0-or-later
// Spur gears against the textbook's figures and the geometry of the rack that cuts them, and the
// DXF drawing as an outside reader (ezdxf) finds it.

#include "export/DxfExport.h"
#include "generators/GearWheel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace gear;

namespace {
constexpr double kPi = std::numbers::pi;

// Fills a WheelInput in the order its fields are declared, so the argument order here has to
// follow that struct. The angle is in degrees, while x, ha, hf and rho are multiples of the
// module; the defaults let a table row name only what it varies.
WheelInput wheel(double m, int z, double alpha, double x, double ha = 1, double hf = 1.25, double rho = 0.38,
                 int n = 50) {
    return {m, z, alpha, x, ha, hf, rho, n};
}

// Takes and returns radians. The tests below use it to turn a radius into the angle at which an
// involute flank stands there.
double involute(double a) {
    return std::tan(a) - a;
}

// Whether segments ab and cd cross or touch, other than at a shared end of neighbours.
bool segmentsCross(QPointF a, QPointF b, QPointF c, QPointF d) {
    // Twice the signed area of the triangle o, p, q: positive when q lies to the left of the line
    // from o to p, negative to the right, zero when the three are in line.
    const auto cross = [](QPointF o, QPointF p, QPointF q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    // Each segment must have its ends strictly on opposite sides of the other's line. A zero
    // product counts as no crossing, so consecutive edges of a polyline, which share a vertex, are
    // not reported.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The rack of the wheel in the frame where a tooth space is centred on +Y and the rack's line,
// shifted by x·m, rolls on the pitch circle at (0; r): the centre of its tip rounding.
struct Rack {
    // Derives the rounding's centre from the wheel's input alone, without the generator's results,
    // so the outline is checked against an independent construction. For m = 2, z = 20, α = 20°: r
    // = 20, rho = 0.76, yc = 20 − 2.5 + 0.76 = 18.26 and xc = 1.5708 − 0.6333 − 0.8088 = 0.1287.
    explicit Rack(const WheelInput& w) {
        const double a = w.alpha * kPi / 180;
        r = w.m * w.z / 2;
        rho = w.rho * w.m;
        // The rack's tip line lies m·(hf − x) below the pitch circle, and the centre sits one
        // rounding radius back from it.
        yc = r - w.m * (w.hf - w.x) + rho;
        // Starts from half the rack tooth's width on its own line, a quarter of the pitch, takes
        // off what the flank's slope removes down to the centre's depth, then the horizontal
        // distance of a centre lying rho from the flank. A negative result would put the centre
        // past the middle of the space.
        xc = kPi * w.m / 4 - (r + w.x * w.m - yc) * std::tan(a) - rho / std::cos(a);
    }
    // The centre's path on the wheel, the wheel turned by phi while the rack moved by r·phi.
    QPointF centreAt(double phi) const {
        // Rolling without slip ties the two motions together: a turn of phi goes with a shift of
        // r·phi. The next line then turns the shifted centre clockwise by phi into the wheel's own
        // frame; at phi = 0 it returns (xc; yc).
        const double px = xc - r * phi;
        return {px * std::cos(phi) + yc * std::sin(phi), -px * std::sin(phi) + yc * std::cos(phi)};
    }
    double r, rho, xc, yc;
};

// Gives the shortest distance from p to the path of the rounding's centre. A point on the surface
// the rounding cuts is exactly rho away, a point nearer than that has been cut off, and a point
// farther away is untouched by the rounding. The point must be in the Rack's frame.
double distanceToTrochoid(const Rack& rack, QPointF p) {
    // Coarse over the path that cuts the space, then narrowed around the nearest sample.
    const double from = -1.5, to = 1.5;
    // One step is 3 / 20000 = 0.00015 rad, fine enough to choose the right stretch of the path
    // before narrowing; a search started without it could settle on a different local minimum.
    const int samples = 20000;
    double best = std::numeric_limits<double>::infinity(), at = 0;
    for (int i = 0; i <= samples; ++i) {
        const double phi = from + (to - from) * i / samples;
        const double d = std::hypot(rack.centreAt(phi).x() - p.x(), rack.centreAt(phi).y() - p.y());
        if (d < best) best = d, at = phi;
    }
    // The true minimum lies within one step on either side of the best sample, so this bracket
    // holds it.
    double lo = at - (to - from) / samples, hi = at + (to - from) / samples;
    const auto dist = [&](double phi) { return std::hypot(rack.centreAt(phi).x() - p.x(), rack.centreAt(phi).y() - p.y()); };
    // Ternary search: the third of the bracket beyond the worse probe is dropped each time. Two
    // hundred rounds shrink it by (2/3)^200, far below what a double can resolve, so the 1e-7
    // tolerances of the callers are not limited by this search.
    for (int i = 0; i < 200; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        (dist(m1) < dist(m2) ? hi : lo) = (dist(m1) < dist(m2) ? m2 : m1);
    }
    return dist((lo + hi) / 2);
}

QString python() {
    // The system's interpreter, which the Debian package of ezdxf serves.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// Prints the drawing as one JSON object, with the entities in the order of the model space, which
// the test relies on when it indexes them. Types other than the two expected are listed as well,
// so a stray entity shows up in the count.
const char* const kReadBack = R"(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = {"version": doc.dxfversion, "insunits": doc.header.get("$INSUNITS"),
       "codepage": doc.header.get("$DWGCODEPAGE"), "layers": [l.dxf.name for l in doc.layers], "entities": []}
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LWPOLYLINE":
        out["entities"].append({"type": t, "layer": e.dxf.layer, "closed": bool(e.closed),
                                "points": [[p[0], p[1]] for p in e.get_points("xy")]})
    elif t == "CIRCLE":
        out["entities"].append({"type": t, "layer": e.dxf.layer, "points": [[e.dxf.center.x, e.dxf.center.y]],
                                "radius": e.dxf.radius})
    else:
        out["entities"].append({"type": t, "layer": e.dxf.layer})
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";

// Runs the script on the file and parses what it prints. An interpreter that does not start, a
// timeout or a non-zero exit code all give an empty object, which the caller treats as a failed
// test; the script's error text goes to the log.
QJsonObject readBack(const QString& file) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script writes Cyrillic layer names unescaped, and into a pipe Python might encode them
    // by the locale. QJsonDocument reads UTF-8, so the encoding is fixed here.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kReadBack), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
} // namespace

// Qt Test runs the private slots in order and calls each slot once per row of the _data slot with
// the same name, which is why the two names must stay in step. QFETCH names must likewise match
// the columns. A failed QVERIFY or QCOMPARE leaves the slot at once, so later checks may rely on
// earlier ones.
class TestGear : public QObject {
    Q_OBJECT
private slots:
    void dimensionsMatchTheTextbook_data();
    void dimensionsMatchTheTextbook();
    void pairsMatchTheTextbook_data();
    void pairsMatchTheTextbook();
    void outlineIsWhatTheRackCuts_data();
    void outlineIsWhatTheRackCuts();
    void refusedInputsNameTheirBox_data();
    void refusedInputsNameTheirBox();
    void warnings_data();
    void warnings();
    void formulaTextReadsBack_data();
    void formulaTextReadsBack();
    void dxfReadsBackInAnOutsideReader();
    void dxfLayerNames_data();
    void dxfLayerNames();
};

// The rows can be followed by hand. For m = 10, z = 12, x = 0.3: da = 120 + 20·1.3 = 146, df = 120
// − 20·0.95 = 101, s = 10·(π/2 + 0.6·tan 20°) = 17.891785 and zmin = 2·0.7 / sin² 20° = 11.967532.
void TestGear::dimensionsMatchTheTextbook_data() {
    QTest::addColumn<WheelInput>("input");
    QTest::addColumn<QList<double>>("expected"); // d db da df p pb s sa αa zmin k Wk
    QTest::newRow("m2 z20") << wheel(2, 20, 20, 0)
                            << QList<double>{40, 37.587705, 44, 35, 6.283185, 5.904263, 3.141593, 1.389760, 31.321258,
                                             17.096711, 3, 15.320879};
    QTest::newRow("m10 z12 x0,3") << wheel(10, 12, 20, 0.3)
                                  << QList<double>{120, 112.763114, 146, 101, 31.415927, 29.521314, 17.891785, 4.357381,
                                                   39.434603, 11.967532, 2, 48.014757};
    QTest::newRow("m1 z12 undercut") << wheel(1, 12, 20, 0)
                                     << QList<double>{12, 11.276311, 14, 9.5, 3.141593, 2.952131, 1.570796, 0.620898,
                                                      36.346184, 17.096711, 2, 4.596264};
}

void TestGear::dimensionsMatchTheTextbook() {
    QFETCH(WheelInput, input);
    QFETCH(QList<double>, expected);
    const Dimensions d = dimensions(input);
    // This order is shared with the names below and with the expected lists in the rows; a new
    // quantity has to be added to all of them and to the loop's limit of 12.
    const double got[] = {d.d, d.db, d.da, d.df, d.p, d.pb, d.s, d.sa, d.alphaA, d.zmin, double(d.k), d.Wk};
    const char* names[] = {"d", "db", "da", "df", "p", "pb", "s", "sa", "αa", "zmin", "k", "Wk"};
    // The table has six decimals, so its own rounding accounts for up to 5e-7 and the tolerance
    // lies just above that. For the whole number k it amounts to equality.
    for (int i = 0; i < 12; ++i)
        QVERIFY2(std::abs(got[i] - expected[i]) <= 6e-7,
                 qPrintable(QStringLiteral("%1 = %2, expected %3").arg(QString::fromUtf8(names[i])).arg(got[i], 0, 'g', 12).arg(expected[i])));
}

// Without shift the pair runs at the nominal distance, 2·(20 + 40)/2 = 60, and at the nominal 20°.
// In the second row the shifts add up to 0.7: inv αw = inv 20° + 2·0.7·tan 20° / 45 = 0.02623,
// hence αw = 23.965° and aw = 45·cos 20° / cos αw = 46.275.
void TestGear::pairsMatchTheTextbook_data() {
    QTest::addColumn<GearRecipe>("recipe");
    QTest::addColumn<double>("aw");
    QTest::addColumn<double>("alphaW");
    QTest::addColumn<double>("epsilon");
    QTest::newRow("20/40") << GearRecipe{wheel(2, 20, 20, 0), MateInput{40, 0}} << 60.0 << 20.0 << 1.635186;
    QTest::newRow("15/30 shifted") << GearRecipe{wheel(2, 15, 20, 0.5), MateInput{30, 0.2}} << 46.275306 << 23.964748
                                   << 1.417411;
}

void TestGear::pairsMatchTheTextbook() {
    QFETCH(GearRecipe, recipe);
    QFETCH(double, aw);
    QFETCH(double, alphaW);
    QFETCH(double, epsilon);
    const auto built = buildGear(recipe);
    QVERIFY(std::holds_alternative<Gear>(built));
    const Gear& g = std::get<Gear>(built);
    // The pair and the second wheel exist only for a recipe with a mate; they are dereferenced
    // from here on.
    QVERIFY(g.pair && g.mateWheel);
    QVERIFY(std::abs(g.pair->aw - aw) <= 6e-7);
    QVERIFY(std::abs(g.pair->alphaW - alphaW) <= 6e-7);
    QVERIFY(std::abs(g.pair->epsilon - epsilon) <= 6e-7);

    // Centred at (aw; 0), and turned so that tooth 1 of the first wheel, on the line of centres,
    // stands in a space of the second: the second's nearest point on that line is at its root.
    const Dimensions d2 = *g.mateDims;
    // Starts far out so that any vertex on the line of centres replaces it. If none lies there,
    // the comparison with the root radius fails.
    QPointF nearest(1e300, 0);
    double rMin = 1e300, rMax = 0;
    for (const QPointF& p : g.mateWheel->points) {
        const double R = std::hypot(p.x() - g.pair->aw, p.y());
        rMin = std::min(rMin, R);
        rMax = std::max(rMax, R);
        if (std::abs(p.y()) < 1e-9 && p.x() < nearest.x()) nearest = p;
    }
    QVERIFY(std::abs(rMin - d2.df / 2) <= 1e-9 * recipe.wheel.m);
    QVERIFY(std::abs(rMax - d2.da / 2) <= 1e-9 * recipe.wheel.m);
    // This fixes the second wheel's phase. Had a tooth faced the first wheel instead of a space,
    // the nearest vertex would lie at aw − da/2.
    QVERIFY(std::abs(nearest.x() - (g.pair->aw - d2.df / 2)) <= 1e-9 * recipe.wheel.m);
    // Meshing without backlash: the wheels touch, and the first's flanks never enter the second.
    double closest = 1e300;
    for (const QPointF& p : g.wheel.points) {
        const double R = std::hypot(p.x() - g.pair->aw, p.y());
        // Seen from the second wheel's centre the first lies in the direction π. The window is one
        // pitch to either side, so with 40 teeth only angles beyond 171° in size are taken.
        if (R < d2.da / 2 && std::abs(std::atan2(p.y(), p.x() - g.pair->aw)) > kPi - 2 * kPi / recipe.mate->z) {
            // Inside the second's tip circle near the line of centres, a point of the first must lie
            // in a space of the second: farther from its centre line than the tooth's half angle.
            const double a = recipe.wheel.alpha * kPi / 180;
            const double rb2 = d2.db / 2;
            // The involute begins at the base circle; below it rb2 / R exceeds 1 and acos has no
            // value.
            if (R < rb2) continue;
            const double aR = std::acos(rb2 / R);
            // Half the angle the second's tooth takes up at radius R. On the pitch circle it is s
            // / d, and the difference of the involute functions carries it to R, so the tooth
            // narrows outwards.
            const double psi = d2.s / d2.d + involute(a) - involute(aR);
            // A space is centred on the direction π, so the nearest tooth centres stand half a
            // pitch away from it. Angles are measured from one of them.
            const double angle = std::atan2(p.y(), p.x() - g.pair->aw) - (kPi + kPi / recipe.mate->z);
            const double pitch = 2 * kPi / recipe.mate->z;
            // Folds the angle to the nearest tooth centre. This also absorbs the jump of atan2
            // from π to −π across the line of centres, since a full turn is a whole number of
            // pitches.
            const double fromTooth = std::abs(angle - pitch * std::round(angle / pitch));
            QVERIFY2(fromTooth >= psi - 1e-9, "a point of the first wheel lies inside a tooth of the second");
            // The gap as an arc length at this radius; the smallest one over all vertices is kept.
            closest = std::min(closest, (fromTooth - psi) * R);
        }
    }
    // Only vertices are measured, and none need fall exactly on the point of contact, so touching
    // means a gap under a hundredth of the module. The check also fails if no vertex came within
    // reach.
    QVERIFY2(closest < 0.01 * recipe.wheel.m, "the wheels do not touch");
}

// Twelve teeth are undercut without shift, being fewer than zmin = 17.1, but not at x = 0.3, where
// zmin falls to 11.97. The other rows vary the angle, the rounding, the dedendum and the number of
// points per flank.
void TestGear::outlineIsWhatTheRackCuts_data() {
    QTest::addColumn<WheelInput>("input");
    QTest::addColumn<bool>("undercut");
    QTest::newRow("m2 z20") << wheel(2, 20, 20, 0) << false;
    QTest::newRow("m10 z12 x0,3") << wheel(10, 12, 20, 0.3) << false;
    QTest::newRow("m1 z12 undercut") << wheel(1, 12, 20, 0) << true;
    QTest::newRow("m1 z8 undercut 14,5°") << wheel(1, 8, 14.5, 0.1, 1, 1.25, 0.3, 30) << true;
    QTest::newRow("m3 z31 25° x-0,4 small rounding") << wheel(3, 31, 25, -0.4, 1, 1.25, 0.1, 40) << false;
    QTest::newRow("m0,5 z60 x1") << wheel(0.5, 60, 20, 1, 1, 1.4, 0.25, 20) << false;
}

void TestGear::outlineIsWhatTheRackCuts() {
    QFETCH(WheelInput, input);
    QFETCH(bool, undercut);
    const auto made = wheelOutline(input);
    QVERIFY(std::holds_alternative<Outline>(made));
    const Outline& o = std::get<Outline>(made);
    const Dimensions d = dimensions(input);
    const double tol = 1e-9 * input.m;
    const double a = input.alpha * kPi / 180, rb = d.db / 2, ra = d.da / 2, rf = d.df / 2;
    QCOMPARE(o.undercut, undercut);
    QCOMPARE(o.points.size(), o.pieces.size());

    // Closed, counter-clockwise, z-fold, tooth 1 centred on +X.
    QVERIFY(o.points.back().x() == o.points.front().x() && o.points.back().y() == o.points.front().y());
    // The last point repeats the first, so it is left out of the count. The division drops a
    // remainder, and the comparison that follows proves there was none.
    const std::size_t teeth = std::size_t(input.z), perTooth = (o.points.size() - 1) / teeth;
    QCOMPARE(perTooth * teeth + 1, o.points.size());
    // The shoelace sum, twice the signed area; its sign is positive when the outline runs
    // counter-clockwise.
    double area = 0;
    for (std::size_t i = 0; i + 1 < o.points.size(); ++i)
        area += o.points[i].x() * o.points[i + 1].y() - o.points[i + 1].x() * o.points[i].y();
    QVERIFY(area > 0);
    const double step = 2 * kPi / input.z;
    // Turning a point by one pitch must give the point one tooth further along the list. The last
    // comparison lands on the repeated closing point.
    for (std::size_t i = 0; i + perTooth < o.points.size(); ++i) {
        const QPointF p = o.points[i], q = o.points[i + perTooth];
        const QPointF turned(p.x() * std::cos(step) - p.y() * std::sin(step), p.x() * std::sin(step) + p.y() * std::cos(step));
        QVERIFY2(std::hypot(turned.x() - q.x(), turned.y() - q.y()) <= tol, "not z-fold");
    }
    // The first tooth's points run from the space below +X to the space above it, so the j-th from
    // the start and the j-th from the end mirror each other in the X axis.
    for (std::size_t j = 0; j <= perTooth; ++j) {
        const QPointF p = o.points[j], q = o.points[perTooth - j];
        QVERIFY2(std::abs(p.x() - q.x()) <= tol && std::abs(p.y() + q.y()) <= tol, "tooth 1 not centred on +X");
    }

    // Between the root and tip circles, touching both.
    double rMin = 1e300, rMax = 0;
    for (const QPointF& p : o.points) {
        const double R = std::hypot(p.x(), p.y());
        rMin = std::min(rMin, R);
        rMax = std::max(rMax, R);
    }
    QVERIFY(rMin >= rf - tol && rMin <= rf + tol);
    QVERIFY(rMax <= ra + tol && rMax >= ra - tol);

    // Every flank point on its involute: the thickness it implies at the pitch circle is s.
    const double rho = input.rho * input.m;
    const Rack rack(input);
    // Moves a point from the tooth's frame to the Rack's. Neighbouring tooth and space centres are
    // π / z apart, so an angle from the tooth's centre becomes the rest of it from the space's.
    // That is measured from +Y, which is why x takes the sine.
    const auto inRackFrame = [&](double R, double halfAngle) {
        const double gamma = kPi / input.z - halfAngle;
        return QPointF(R * std::sin(gamma), R * std::cos(gamma));
    };
    int flank = 0, fillet = 0;
    double lowestFlank = 1e300;
    for (std::size_t i = 0; i < o.points.size(); ++i) {
        const QPointF p = o.points[i];
        const double R = std::hypot(p.x(), p.y());
        const double angle = std::atan2(p.y(), p.x());
        // The angle from the nearest tooth's centre line, without its sign, so both flanks of
        // every tooth obey the same formula.
        const double theta = std::abs(angle - step * std::round(angle / step));
        // The search along the trochoid is costly, so it runs for one flank only. The rotation and
        // mirror checks above carry its result to the others.
        const bool firstUpperSide = i < perTooth && angle > 0;
        if (o.pieces[i] == Piece::Flank) {
            ++flank;
            lowestFlank = std::min(lowestFlank, R);
            QVERIFY(R >= rb - tol);
            // A point on the base circle may come out smaller than rb by rounding, within the
            // tolerance just checked; the limit of 1 keeps acos from returning NaN.
            const double aR = std::acos(std::min(rb / R, 1.0));
            // The half angle at R is s / d + inv α − inv αR. Solved for s, it gives the pitch
            // circle thickness this one point stands for, and every flank point must give the
            // same.
            QVERIFY2(std::abs(d.d * (theta + involute(aR) - involute(a)) - d.s) <= tol,
                     qPrintable(QStringLiteral("flank point %1 off its involute").arg(i)));
            // The rack's rounding never cuts into the flank kept.
            if (firstUpperSide)
                QVERIFY2(distanceToTrochoid(rack, inRackFrame(R, theta)) >= rho - 1e-7 * input.m,
                         qPrintable(QStringLiteral("flank point %1 lies where the rounding has cut").arg(i)));
        } else if (o.pieces[i] == Piece::Fillet && firstUpperSide) {
            // The fillet is the offset by ρ of the path the rounding's centre traces.
            ++fillet;
            QVERIFY2(std::abs(distanceToTrochoid(rack, inRackFrame(R, theta)) - rho) <= 1e-7 * input.m,
                     qPrintable(QStringLiteral("fillet point %1 is no offset of the trochoid").arg(i)));
        }
    }
    // Two flanks on each tooth, each with at least perFlank points; for 20 teeth and 50 points
    // that is 2000.
    QVERIFY(flank >= 2 * input.z * input.perFlank);
    // The fillet checks run only inside the loop, so without this an outline with no point
    // labelled as fillet would pass them unseen.
    QVERIFY(fillet > 0);
    // The flank starts on the rounding's offset path: where the fillet meets it.
    {
        // The half angle is computed from the involute rather than taken from the vertex, so the
        // start of the flank is shown to lie on both curves at once.
        const double aR = std::acos(std::min(rb / lowestFlank, 1.0));
        const double half = d.s / d.d + involute(a) - involute(aR);
        QVERIFY(std::abs(distanceToTrochoid(rack, inRackFrame(lowestFlank, half)) - rho) <= 1e-7 * input.m);
    }
    if (!undercut) {
        // Without undercut, where the rack's rounding ends: on the form circle.
        const double sinA = std::sin(a);
        // The length of roll at which the rack's straight flank ends. For m = 2, z = 20: 6.8404 −
        // 1.99994 / 0.34202 = 0.993, and with rb = 18.7939 the form circle's radius is 18.820. For
        // m = 1, z = 12 it is negative, which squaring would hide, so the formula serves only
        // wheels without undercut.
        const double formRoll = d.d / 2 * sinA - (input.hf * input.m - rho * (1 - sinA) - input.x * input.m) / sinA;
        const double form = std::sqrt(rb * rb + formRoll * formRoll);
        QVERIFY2(std::abs(lowestFlank - form) <= tol,
                 qPrintable(QStringLiteral("flank starts at %1, form circle %2").arg(lowestFlank, 0, 'g', 15).arg(form, 0, 'g', 15)));
    } else {
        // Undercut: the involute below the flank's start has been cut away by the rounding.
        QVERIFY(lowestFlank > rb + tol);
        // A radius midway between the base circle and the flank's start. The involute there must
        // be nearer than ρ to the centre's path, which shows that the flank was not begun higher
        // than it had to be.
        const double R = (rb + lowestFlank) / 2;
        const double aR = std::acos(rb / R);
        const double half = d.s / d.d + involute(a) - involute(aR);
        QVERIFY(distanceToTrochoid(rack, inRackFrame(R, half)) < rho);
    }

    // The polyline never crosses itself. It is z-fold, so the first tooth's segments against
    // those of the tooth and its two neighbours cover every crossing; with three teeth or fewer
    // in reach that is the whole outline.
    const std::size_t n = o.points.size() - 1;
    // The minimum keeps the window from passing over the same segments twice on a wheel with few
    // teeth.
    const std::size_t reach = std::min(3 * perTooth, n);
    for (std::size_t i = 0; i < perTooth; ++i)
        for (std::size_t k = 0; k < reach; ++k) {
            // The window opens one tooth before segment i. Adding n first keeps the unsigned sum
            // from going below zero, and the remainder wraps it around the closed outline.
            const std::size_t j = (i + n - perTooth + k) % n;
            // Skips the segment itself and the two that share an end with it.
            if (j == i || (j + 1) % n == i || (i + 1) % n == j) continue;
            if (segmentsCross(o.points[i], o.points[i + 1], o.points[j], o.points[j + 1]))
                QFAIL(qPrintable(QStringLiteral("segments %1 and %2 cross").arg(i).arg(j)));
        }
}

// In the pointed tooth the flanks meet below the tip circle: the thickness there works out at
// about −0.04. In the row without a centre distance, inv αw = 0.0149 − 0.0170 is negative, which
// no angle satisfies. The same 8 teeth with shift 0.6 given as the mate must be blamed on the
// second shift, not the first.
void TestGear::refusedInputsNameTheirBox_data() {
    QTest::addColumn<GearRecipe>("recipe");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("says");
    QTest::newRow("pointed tooth") << GearRecipe{wheel(1, 8, 20, 0.6), {}} << int(Field::Shift) << "заострён";
    QTest::newRow("rounding too large") << GearRecipe{wheel(1, 20, 20, 0, 1, 1.25, 0.6), {}} << int(Field::Fillet)
                                        << "скругления";
    QTest::newRow("no centre distance") << GearRecipe{wheel(1, 30, 20, -0.7), MateInput{30, -0.7}}
                                        << int(Field::Shift2) << "aw";
    QTest::newRow("mate pointed") << GearRecipe{wheel(1, 30, 20, 0), MateInput{8, 0.6}} << int(Field::Shift2)
                                  << "заострён";
    QTest::newRow("module out of range") << GearRecipe{wheel(0, 20, 20, 0), {}} << int(Field::Module) << "0,1";
    QTest::newRow("too few points") << GearRecipe{wheel(1, 20, 20, 0, 1, 1.25, 0.38, 4), {}} << int(Field::PerFlank)
                                    << "5";
}

void TestGear::refusedInputsNameTheirBox() {
    QFETCH(GearRecipe, recipe);
    QFETCH(int, field);
    QFETCH(QString, says);
    const auto built = buildGear(recipe);
    QVERIFY(std::holds_alternative<GearError>(built));
    const GearError& e = std::get<GearError>(built);
    QCOMPARE(int(e.field), field);
    QVERIFY2(e.message.contains(says, Qt::CaseInsensitive), qPrintable(e.message));
    QVERIFY2(e.message.contains(u'«'), qPrintable(e.message));
}

// A warning goes with a gear that is still built. At x = 0.8 the tip is thin but its thickness is
// positive, unlike the pointed tooth among the refusals. An empty string means that no warning at
// all may appear.
void TestGear::warnings_data() {
    QTest::addColumn<GearRecipe>("recipe");
    QTest::addColumn<QString>("warning");
    QTest::newRow("undercut") << GearRecipe{wheel(1, 12, 20, 0), {}}
                              << "Подрезание ножки зуба: z = 12 меньше zmin = 17,1; увеличьте смещение";
    QTest::newRow("thin tip") << GearRecipe{wheel(1, 12, 20, 0.8), {}} << "sa = 0,0196 мм";
    QTest::newRow("contact ratio below 1") << GearRecipe{wheel(2, 20, 20, 0, 0.5, 1.25, 0.38), MateInput{40, 0}}
                                           << "εα";
    QTest::newRow("none") << GearRecipe{wheel(2, 20, 20, 0), MateInput{40, 0}} << QString();
}

void TestGear::warnings() {
    QFETCH(GearRecipe, recipe);
    QFETCH(QString, warning);
    const auto built = buildGear(recipe);
    QVERIFY(std::holds_alternative<Gear>(built));
    const QStringList got = std::get<Gear>(built).warnings;
    if (warning.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got.join(u'\n')));
    else
        QVERIFY2(got.join(u'\n').contains(warning), qPrintable(got.join(u'\n')));
}

// The third row's module needs all 17 significant digits to come back as the same double. The rows
// marked false include a gear text that stops after α: missing values are not filled in from
// defaults.
void TestGear::formulaTextReadsBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isGear");
    QTest::newRow("defaults") << "Колесо m=2; z=20; α=20; x=0; ha=1; hf=1,25; ρf=0,38; n=50" << true;
    QTest::newRow("pair") << "Колесо m=2; z=15; α=20; x=0,5; ha=1; hf=1,25; ρf=0,38; n=50 | пара z2=30; x2=0,2" << true;
    QTest::newRow("negative, long digits") << "Колесо m=0,30000000000000004; z=7; α=14,5; x=-0,35; ha=0,8; hf=1,1; ρf=0; n=2000 | пара z2=400; x2=-0,8" << true;
    QTest::newRow("typed formula") << "y=sin(x)*x | x=0…100 | 1000" << false;
    QTest::newRow("cut short") << "Колесо m=2; z=20; α=20" << false;
    QTest::newRow("fixed formula") << "Эвольвента" << false;
}

// Checks both directions: the text must be reproduced character for character, and the recipe must
// survive being written and read again without losing a digit.
void TestGear::formulaTextReadsBack() {
    QFETCH(QString, text);
    QFETCH(bool, isGear);
    const auto recipe = parseFormulaText(text);
    QCOMPARE(recipe.has_value(), isGear);
    if (!recipe) return;
    QCOMPARE(formulaText(*recipe), text);
    QCOMPARE(parseFormulaText(formulaText(*recipe)), recipe);
}

void TestGear::dxfReadsBackInAnOutsideReader() {
    const auto built = buildGear({wheel(2, 20, 20, 0, 1, 1.25, 0.38, 12), MateInput{40, 0}});
    QVERIFY(std::holds_alternative<Gear>(built));
    const Gear& g = std::get<Gear>(built);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both wheels bear the same name on purpose, to see their layers told apart. The names also
    // hold the characters =, : and /, which the layer names below have as underscores.
    std::vector<DxfCurve> curves = {
        {QStringLiteral("Колесо m=2 z=20"), g.wheel.points},
        {QStringLiteral("Колесо m=2 z=20"), g.mateWheel->points},
        // A break splits a curve into two polylines.
        {QStringLiteral("Ряд: y/x"), {{0, 0}, {1, 1.5}, {2, nan}, {3, -0.25}, {4, 1e-3}}},
    };
    const std::vector<DxfCircle> circles = {{QStringLiteral("Делительная окружность d"), {0, 0}, 20}};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("колёса.dxf"));
    saveDxf(curves, circles, file);

    const QJsonObject read = readBack(file);
    QVERIFY2(!read.isEmpty(), "ezdxf could not read the drawing");
    QCOMPARE(read[u"version"].toString(), QStringLiteral("AC1015"));
    QCOMPARE(read[u"insunits"].toInt(), 4);
    QCOMPARE(read[u"codepage"].toString(), QStringLiteral("ANSI_1251"));
    const QJsonArray entities = read[u"entities"].toArray();
    // Two wheels, two halves of the broken curve and one circle.
    QCOMPARE(entities.size(), 5);

    struct Expected {
        QString layer;
        std::vector<QPointF> points;
        bool closed;
    };
    // The outline repeats its first point at the end. In the drawing the closed flag stands for
    // that last edge, so the repeated vertex is not expected.
    std::vector<QPointF> w1(g.wheel.points.begin(), g.wheel.points.end() - 1);
    std::vector<QPointF> w2(g.mateWheel->points.begin(), g.mateWheel->points.end() - 1);
    // Layers are numbered per curve, not per polyline: the two halves of the broken curve share
    // one, and the vertex that is not a number appears in neither.
    const Expected expected[] = {
        {QStringLiteral("Колесо m_2 z_20"), w1, true},
        {QStringLiteral("Колесо m_2 z_20_2"), w2, true},
        {QStringLiteral("Ряд_ y_x"), std::vector<QPointF>{{0, 0}, {1, 1.5}}, false},
        {QStringLiteral("Ряд_ y_x"), std::vector<QPointF>{{3, -0.25}, {4, 1e-3}}, false},
    };
    // Polylines come in the order of the curves, and the circle follows them at index 4.
    for (int i = 0; i < 4; ++i) {
        const QJsonObject e = entities[i].toObject();
        QCOMPARE(e[u"type"].toString(), QStringLiteral("LWPOLYLINE"));
        QCOMPARE(e[u"layer"].toString(), expected[i].layer);
        QCOMPARE(e[u"closed"].toBool(), expected[i].closed);
        const QJsonArray pts = e[u"points"].toArray();
        QCOMPARE(std::size_t(pts.size()), expected[i].points.size());
        for (int k = 0; k < pts.size(); ++k) {
            const QJsonArray p = pts[k].toArray();
            QVERIFY2(std::abs(p[0].toDouble() - expected[i].points[std::size_t(k)].x()) <= 1e-9 &&
                         std::abs(p[1].toDouble() - expected[i].points[std::size_t(k)].y()) <= 1e-9,
                     qPrintable(QStringLiteral("polyline %1, vertex %2").arg(i).arg(k)));
        }
    }
    const QJsonObject circle = entities[4].toObject();
    QCOMPARE(circle[u"type"].toString(), QStringLiteral("CIRCLE"));
    QCOMPARE(circle[u"layer"].toString(), QStringLiteral("Делительная окружность d"));
    QCOMPARE(circle[u"radius"].toDouble(), 20.0);
    // Entities naming a layer do not prove that the layer table defines it, so the table is
    // checked separately. It may hold further layers, hence a test for presence only.
    QStringList layers;
    for (const QJsonValue& v : read[u"layers"].toArray())
        layers << v.toString();
    for (const QString& name : {QStringLiteral("Колесо m_2 z_20"), QStringLiteral("Колесо m_2 z_20_2"),
                                QStringLiteral("Ряд_ y_x"), QStringLiteral("Делительная окружность d")})
        QVERIFY2(layers.contains(name), qPrintable(layers.join(u'|')));

    // A file that cannot be written leaves the one already there untouched.
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    const QByteArray before = existing.readAll();
    // Closed before the failing save, then opened again, so the second read starts from the
    // beginning of the file as it is on disk.
    existing.close();
    QVERIFY_THROWS_EXCEPTION(std::exception, saveDxf(curves, circles, dir.filePath(QStringLiteral("нет/такой.dxf"))));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), before);
}

// Names are compared without regard to case, yet each keeps its own spelling in front of the
// number. In the third row the second A cannot become A_2, which is already in use, and moves on
// to A_3. Ё and № exist in the drawing's code page and stay, while α, → and β become one
// underscore each.
void TestGear::dxfLayerNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("layers");
    QTest::newRow("refused characters") << QStringList{QStringLiteral("a<b>c/d\\e\"f:g;h?i*j|k,l=m`n")}
                                        << QStringList{QStringLiteral("a_b_c_d_e_f_g_h_i_j_k_l_m_n")};
    QTest::newRow("equal in any case") << QStringList{QStringLiteral("Колесо"), QStringLiteral("КОЛЕСО"),
                                                      QStringLiteral("колесо")}
                                       << QStringList{QStringLiteral("Колесо"), QStringLiteral("КОЛЕСО_2"),
                                                      QStringLiteral("колесо_3")};
    QTest::newRow("a number taken already") << QStringList{QStringLiteral("A_2"), QStringLiteral("A"), QStringLiteral("A")}
                                            << QStringList{QStringLiteral("A_2"), QStringLiteral("A"), QStringLiteral("A_3")};
    QTest::newRow("empty and beyond the code page")
        << QStringList{QString(), QStringLiteral("Ёж №1 α→β")}
        << QStringList{QStringLiteral("График"), QStringLiteral("Ёж №1 ___")};
}

void TestGear::dxfLayerNames() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, layers);
    // The leading :: is needed because this slot has the same name as the function under test and
    // would hide it.
    QCOMPARE(::dxfLayerNames(names), layers);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestGear)
#include "tst_gear.moc"
