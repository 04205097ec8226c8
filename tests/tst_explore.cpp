// SPDX-License-Identifier: GPL-3.0-or-later
// The questions a graph answers, on its points and refined on its typed formula.

#include "analysis/Explore.h"
#include "generators/TypedCurve.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using explore::What;

namespace {

// Checks the answers computed from a graph: zeros, extremes, areas, crossings, derivative, tangent
// and running integral. typed() builds points from a formula and keeps its text, while points()
// takes a hand-written list in which a NaN marks a break. Formula::of ties points to a text, and a
// pointer to its result, or null for bare points, goes into the curve beside the points. byFormula
// in a finding then tells which way gave the answer. An outcome holds either a list of findings or
// a refusal text, and findings() unwraps the list.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// Points and formula text are kept together because Formula::of needs both: the text alone does
// not prove that the points still belong to it.
struct Typed {
    std::vector<StoredPoint> points;
    QString text;
};

// The text comes from the same recipe as the points, so the two match until a test changes one of
// them. A formula that cannot be built makes std::get throw, which stops the test at once.
Typed typed(const QString& y, double from, double to, qint64 count) {
    const expr::CurveRecipe recipe{expr::CurveKind::Function, y, {}, {}, from, to, count};
    const auto built = expr::buildCurve(recipe);
    Typed t;
    t.text = expr::formulaText(recipe);
    for (const QPointF& p : std::get<expr::Curve>(built).points) t.points.push_back({p.x(), p.y(), 0});
    return t;
}

// The order of the list is kept, as breaks and curves that turn back in X depend on it.
std::vector<StoredPoint> points(const QVector<QPointF>& list) {
    std::vector<StoredPoint> out;
    for (const QPointF& p : list) out.push_back({p.x(), p.y(), 0});
    return out;
}

// For outcomes that must succeed. A refusal is printed first, since std::get then throws and its
// exception would not carry the reason.
std::vector<explore::Finding> findings(const explore::Outcome& outcome) {
    if (const auto* why = std::get_if<QString>(&outcome)) qWarning("%s", qPrintable(*why));
    return std::get<std::vector<explore::Finding>>(outcome);
}

// The tolerance is absolute; callers scale it by the expected value where they want a relative
// one. A NaN result fails, because a comparison with NaN is false.
bool within(double got, double want, double tolerance) {
    return std::fabs(got - want) <= tolerance;
}

} // namespace

// Qt Test runs each private slot as a test. A slot with the suffix _data runs before its namesake
// and fills the table, whose rows the test then reads one at a time with QFETCH, so column names
// and types must agree in both.
class TestExplore : public QObject {
    Q_OBJECT
private slots:
    void typedZeros_data();
    void typedZeros();
    void pointZeros_data();
    void pointZeros();
    void areas_data();
    void areas();
    void typedMaximum_data();
    void typedMaximum();
    void intersections_data();
    void intersections();
    void derivativeAndTangent();
    void derivativeOnUnequalSpacing();
    void handChangeLeavesTheFormula_data();
    void handChangeLeavesTheFormula();
    void badInput_data();
    void badInput();
    void keptFirst_data();
    void keptFirst();
};

void TestExplore::typedZeros_data() {
    QTest::addColumn<QString>("y");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<double>>("zeros");
    QTest::newRow("sin on 0…10, 50 points") << "sin(x)" << 0.0 << 10.0 << 50
                                            << QVector<double>{0, kPi, 2 * kPi, 3 * kPi};
    // Evenly spaced, the 7 points stand 0.5 apart. The root lies between x = 2, where y = −1, and
    // x = 2.5, where y = 5.625; a straight line there would cross at about 2.075, so the expected
    // 2.0946 is reached only through the formula.
    QTest::newRow("cubic, 7 points") << "x^3-2*x-5" << 0.0 << 3.0 << 7 << QVector<double>{2.0945514815423265};
    // The poles at ±π/2 change the sign too, and are no zeros.
    QTest::newRow("tg on −4…4") << "tan(x)" << -4.0 << 4.0 << 801 << QVector<double>{-kPi, 0, kPi};
    // Ten points stand about 0.89 apart. Between 1.33 and 2.22 the tangent goes from about 4.1 to
    // −1.3 around the pole at π/2, which from the samples alone looks just like a zero.
    QTest::newRow("tg, poles between few samples") << "tan(x)" << -4.0 << 4.0 << 10 << QVector<double>{-kPi, 0, kPi};
    // The last sample, at 1000π in doubles, is not exactly 0, nor of the other sign than the one before.
    QVector<double> everyPi;
    // The loop includes k = 1000, so both ends of the range are expected as zeros: 1001 in all.
    for (int k = 0; k <= 1000; ++k) everyPi << k * kPi;
    QTest::newRow("sin on 0…1000π, a zero at the end") << "sin(x)" << 0.0 << 1000 * kPi << 10'001 << everyPi;
}

void TestExplore::typedZeros() {
    QFETCH(QString, y);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, count);
    QFETCH(QVector<double>, zeros);
    const Typed t = typed(y, from, to, count);
    // The formula must outlive the curve made from it below, which holds its address.
    const auto formula = explore::Formula::of(t.points, t.text);
    QVERIFY(formula);
    const auto found = findings(explore::zeros({t.points, &*formula}, {}));
    // The count is compared first: a pole taken for a zero or an end left out fails here, and the
    // loop below can index the expected list without running past it.
    QCOMPARE(qsizetype(found.size()), zeros.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].what, What::Zero);
        QVERIFY(found[i].byFormula);
        const double want = zeros[qsizetype(i)];
        // Absolute up to 1 and relative beyond, as doubles grow coarser with size: 1e-12 at the
        // zero x = 0, but about 3e-9 at 1000π.
        QVERIFY2(within(found[i].x, want, 1e-12 * std::max(1.0, std::fabs(want))),
                 qPrintable(QString::number(found[i].x, 'g', 17)));
    }
}

void TestExplore::pointZeros_data() {
    QTest::addColumn<QVector<QPointF>>("graph");
    QTest::addColumn<QVector<double>>("zeros");
    QTest::newRow("break between two sign changes")
        << QVector<QPointF>{{0, 1}, {1, 2}, {1.5, kNaN}, {2, -2}, {3, -1}} << QVector<double>{};
    // Each side is interpolated on its own segment: 1 to −1 crosses halfway, at 0.5, and 1 to −3
    // crosses after a quarter, at 2 + 1/4 = 2.25. The step from −1 to 1 over the break gives
    // nothing.
    QTest::newRow("sign changes on both sides of a break")
        << QVector<QPointF>{{0, 1}, {1, -1}, {1.5, kNaN}, {2, 1}, {3, -3}} << QVector<double>{0.5, 2.25};
    // The point belongs to two segments, yet its zero is expected once.
    QTest::newRow("a point on the axis")
        << QVector<QPointF>{{0, -1}, {1, 0}, {2, 4}} << QVector<double>{1};
    // A curve that turns back keeps its order: each crossing of its segments counts.
    QTest::newRow("turning back in X")
        << QVector<QPointF>{{0, -1}, {2, 1}, {0, 3}, {1, -1}} << QVector<double>{0.75, 1};
}

void TestExplore::pointZeros() {
    QFETCH(QVector<QPointF>, graph);
    QFETCH(QVector<double>, zeros);
    const auto p = points(graph);
    // With a null formula the zeros are those of the straight segments between the points.
    const auto found = findings(explore::zeros({p, nullptr}, {}));
    QVector<double> xs;
    for (const auto& f : found) {
        QVERIFY(!f.byFormula);
        xs << f.x;
    }
    // Order counts too. In the row that turns back, the first segment crosses at 1 and the last at
    // 0.75, but the answer is expected by rising X: 0.75, then 1.
    QCOMPARE(xs, zeros);
}

// A row with a formula in y uses it from 0 to the column "to"; the other rows give their points in
// "graph" and ignore "to". NaN in "between" means that there is no second graph and no third
// finding is expected.
void TestExplore::areas_data() {
    QTest::addColumn<QString>("y");
    QTest::addColumn<double>("to");
    QTest::addColumn<QVector<QPointF>>("graph");
    QTest::addColumn<QVector<QPointF>>("second");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("absArea");
    QTest::addColumn<double>("between");
    QTest::newRow("sin on 0…π, typed") << "sin(x)" << kPi << QVector<QPointF>{} << QVector<QPointF>{} << 2.0 << 2.0 << kNaN;
    QTest::newRow("sin on 0…2π, typed") << "sin(x)" << 2 * kPi << QVector<QPointF>{} << QVector<QPointF>{} << 0.0 << 4.0 << kNaN;
    // The area between the graphs counts both sides as positive: the triangle is below the line by
    // 0.25 on 0…0.5, above it by 0.5 on 0.5…1.5 and below by 0.25 on 1.5…2, together 1. Signed,
    // these would cancel to 0.
    QTest::newRow("triangle over a line")
        << QString() << 0.0 << QVector<QPointF>{{0, 0}, {1, 2}, {2, 0}} << QVector<QPointF>{{0, 1}, {2, 1}} << 2.0 << 2.0
        << 1.0;
    // The halves below and above the axis are 0.5 each: they cancel in the signed area and add up
    // to 1 in the absolute one.
    QTest::newRow("crossing the axis") << QString() << 0.0 << QVector<QPointF>{{0, -1}, {2, 1}} << QVector<QPointF>{} << 0.0
                                       << 1.0 << kNaN;
    // The two flat pieces give 1·1 + 1·2 = 3. Joining (1, 1) to (3, 2) across the break would add
    // another 3.
    QTest::newRow("no area across a break")
        << QString() << 0.0 << QVector<QPointF>{{0, 1}, {1, 1}, {2, kNaN}, {3, 2}, {4, 2}} << QVector<QPointF>{} << 3.0 << 3.0
        << kNaN;
}

void TestExplore::areas() {
    QFETCH(QString, y);
    QFETCH(double, to);
    QFETCH(QVector<QPointF>, graph);
    QFETCH(QVector<QPointF>, second);
    QFETCH(double, area);
    QFETCH(double, absArea);
    QFETCH(double, between);
    Typed t;
    // Declared outside the branch so that the address taken from it stays valid during the call to
    // areas(); it remains empty for rows of points.
    std::optional<explore::Formula> formula;
    if (!y.isEmpty()) {
        t = typed(y, 0, to, 100);
        formula = explore::Formula::of(t.points, t.text);
        QVERIFY(formula);
    } else {
        t.points = points(graph);
    }
    const auto other = points(second);
    const explore::Curve otherCurve{other, nullptr};
    const auto found =
        findings(explore::areas({t.points, formula ? &*formula : nullptr}, {}, other.empty() ? nullptr : &otherCurve));
    // The findings come in a fixed order: signed area, absolute area and, with a second graph, the
    // area between.
    QCOMPARE(found.size(), std::size_t(std::isnan(between) ? 2 : 3));
    QCOMPARE(found[0].what, What::Area);
    QCOMPARE(found[1].what, What::AbsArea);
    QCOMPARE(found[0].byFormula, formula.has_value());
    // Exact for the drawn line; to a relative 1e-10 on a formula (absolutely, where it is 0).
    const double tolerance = formula ? 1e-10 : 1e-15;
    QVERIFY2(within(found[0].value, area, tolerance * std::max(1.0, std::fabs(area))),
             qPrintable(QString::number(found[0].value, 'g', 17)));
    // Purely relative, which works because no row expects an absolute area of 0.
    QVERIFY2(within(found[1].value, absArea, tolerance * absArea), qPrintable(QString::number(found[1].value, 'g', 17)));
    if (!std::isnan(between)) {
        QCOMPARE(found[2].what, What::AreaBetween);
        QCOMPARE(found[2].value, between);
    }
}

// On 0…5, 26 points stand 0.2 apart and hit the top at x = 1. With 24 the step is 5/23, and the
// nearest samples are about 0.87 and 1.09, both lower than the top.
void TestExplore::typedMaximum_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("the top on a sample") << 26;
    QTest::newRow("the top between samples") << 24;
    QTest::newRow("few samples") << 11;
}

void TestExplore::typedMaximum() {
    QFETCH(int, count);
    const Typed t = typed(QStringLiteral("x*exp(-x)"), 0, 5, count);
    const auto formula = explore::Formula::of(t.points, t.text);
    QVERIFY(formula);
    const auto found = findings(explore::extremes({t.points, &*formula}, {}));
    // The range's ends are no local extremes: x = 0 is only the least value.
    QCOMPARE(found.size(), std::size_t(3));
    // The local extremes come first, then the greatest and the least value of the range.
    QCOMPARE(found[0].what, What::Maximum);
    QVERIFY(found[0].byFormula);
    // The place is checked more loosely than the height. The curve is flat at its top, so an error
    // of 1e-8 in x changes y by only about 2e-17.
    QVERIFY2(within(found[0].x, 1, 1e-8), qPrintable(QString::number(found[0].x, 'g', 17)));
    QVERIFY2(within(found[0].y, std::exp(-1.0), 1e-12 * std::exp(-1.0)), qPrintable(QString::number(found[0].y, 'g', 17)));
    QCOMPARE(found[1].what, What::Greatest);
    // The greatest value has to be the refined top, not the highest sample, which is lower when
    // the top falls between samples.
    QCOMPARE(found[1].y, found[0].y);
    QCOMPARE(found[2].what, What::Least);
    QCOMPARE(found[2].x, 0.0);
    QCOMPARE(found[2].y, 0.0);

    // Within a range that ends before the top, the greatest value is at its end.
    const auto cut = findings(explore::extremes({t.points, &*formula}, {0, 0.5}));
    // With 26 points 0.5 lies between the samples 0.4 and 0.6, so the value at the range's end has
    // to come from the formula.
    QCOMPARE(cut.size(), std::size_t(2));
    QCOMPARE(cut[0].what, What::Greatest);
    QCOMPARE(cut[0].x, 0.5);
    QCOMPARE(cut[0].y, 0.5 * std::exp(-0.5));
}

void TestExplore::intersections_data() {
    QTest::addColumn<QVector<QPointF>>("first");
    QTest::addColumn<QVector<QPointF>>("second");
    QTest::addColumn<QVector<QPointF>>("met");
    QTest::newRow("triangle and a line") << QVector<QPointF>{{0, 0}, {1, 2}, {2, 0}} << QVector<QPointF>{{0, 1}, {2, 1}}
                                         << QVector<QPointF>{{0.5, 1}, {1.5, 1}};
    // The diagonal would meet y = 1 at x = 1, exactly where the break is, so joining its two
    // halves would give a false crossing.
    QTest::newRow("none across a break")
        << QVector<QPointF>{{0, 0}, {0.8, 0.8}, {1, kNaN}, {1.2, 1.2}, {2, 2}} << QVector<QPointF>{{0, 1}, {2, 1}}
        << QVector<QPointF>{};
    // Graph 2 turns back in X: each pair of segments is compared.
    QTest::newRow("a closed loop") << QVector<QPointF>{{0, 1}, {4, 1}}
                                   << QVector<QPointF>{{1, 0}, {3, 0}, {3, 2}, {1, 2}, {1, 0}}
                                   << QVector<QPointF>{{1, 1}, {3, 1}};
}

void TestExplore::intersections() {
    QFETCH(QVector<QPointF>, first);
    QFETCH(QVector<QPointF>, second);
    QFETCH(QVector<QPointF>, met);
    const auto a = points(first), b = points(second);
    const auto found = findings(explore::intersections({a, nullptr}, {b, nullptr}, {}));
    QVector<QPointF> got;
    for (const auto& f : found) got << QPointF(f.x, f.y);
    // Crossings are expected by rising X: the loop passes its side at x = 3 before the one at x =
    // 1, yet (1, 1) comes first.
    QCOMPARE(got, met);
}

void TestExplore::derivativeAndTangent() {
    const Typed t = typed(QStringLiteral("x^2"), -1, 1, 21);
    const auto formula = explore::Formula::of(t.points, t.text);
    QVERIFY(formula);
    // Unlike the other questions, a tangent has a single finding or a refusal: value is the slope,
    // x and y the touching point.
    const auto touch = explore::tangent({t.points, &*formula}, 0.5);
    QVERIFY(std::holds_alternative<explore::Finding>(touch));
    const auto& f = std::get<explore::Finding>(touch);
    QVERIFY(f.byFormula);
    QVERIFY2(within(f.value, 1, 1e-8), qPrintable(QString::number(f.value, 'g', 17)));
    QCOMPARE(f.y, 0.25);
    // The constant is y − slope·x = 0.25 − 1·0.5 = −0.25. The text rounds away the slope's small
    // numeric error and uses a decimal comma and a true minus sign.
    QCOMPARE(explore::lineText(f.value, f.y - f.value * f.x), QStringLiteral("y = 1·x − 0,25"));

    const AnalysisShape d = explore::derivativeShape({t.points, &*formula}, {});
    QCOMPARE(d.x.size(), t.points.size());
    // The floor of 1e-3 keeps the tolerance from shrinking to zero at x = 0, where it is 1e-11.
    for (std::size_t i = 0; i < d.x.size(); ++i)
        QVERIFY2(within(d.y[i], 2 * d.x[i], 1e-8 * std::max(1e-3, std::fabs(2 * d.x[i]))),
                 qPrintable(QString::number(d.x[i])));

    // The tangent as a curve follows the graph: on the formula while the points are its own.
    const auto recipe = explore::tangentRecipe(t.text, 0.5, -1, 1);
    // The recipe gets the points only now, so it can check them against its text at each
    // computation. The line y = x − 0.25 is drawn by its two ends: −1.25 at x = −1 and 0.75 at x =
    // 1.
    const auto line = std::get<AnalysisShape>(recipe->compute(t.points));
    QVERIFY(within(line.y[0], -1.25, 1e-8) && within(line.y[1], 0.75, 1e-8));

    // The running integral of x² from −1 is (x³ + 1)/3.
    const AnalysisShape integral = explore::antiderivativeShape({t.points, &*formula}, {-0.5, 1});
    QCOMPARE(integral.x.front(), -0.5);
    QCOMPARE(integral.y.front(), 0.0);
    // Here the range starts at −0.5, where the integral is 0, so the constant is 0.5³ = 0.125; at
    // x = 1 this gives 1.125/3 = 0.375.
    for (std::size_t i = 0; i < integral.x.size(); ++i) {
        const double x = integral.x[i];
        QVERIFY(within(integral.y[i], (x * x * x + 0.125) / 3, 1e-13));
    }
}

// At x = 0.5 the slopes on either side are 0.6 over a gap of 0.4 and 2.2 over a gap of 1.2. Their
// plain mean is 1.4; weighting each by the other's gap gives (0.6·1.2 + 2.2·0.4)/1.6 = 1, the true
// 2x.
void TestExplore::derivativeOnUnequalSpacing() {
    // Differences on unequal spacing are exact for a parabola; a break starts afresh.
    const auto p = points({{0, 0}, {0.1, 0.01}, {0.5, 0.25}, {1.7, 2.89}, {2, 4}, {2.5, kNaN}, {3, 9}, {4, 16}});
    const AnalysisShape d = explore::derivativeShape({p, nullptr}, {});
    QCOMPARE(d.x.size(), p.size());
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        // The break keeps its place in the result, so indices match the input and the derivative
        // is broken there too.
        if (i == 5) {
            QVERIFY(std::isnan(d.y[i]));
            continue;
        }
        // The two points after the break make a line: its one slope.
        const double want = i >= 6 ? 7.0 : 2 * d.x[i];
        QVERIFY2(within(d.y[i], want, 1e-12), qPrintable(QString::number(d.x[i])));
    }
    // The running integral of the drawn line: trapezoids, nothing across the break.
    const AnalysisShape s = explore::antiderivativeShape({p, nullptr}, {});
    // Counted from the end, the fourth value belongs to x = 2, the last before the break. The
    // integral resumes from it at x = 3 and gains the trapezoid (9 + 16)/2 = 12.5 up to x = 4.
    QCOMPARE(s.y.back(), s.y[s.y.size() - 4] + 12.5);
}

void TestExplore::handChangeLeavesTheFormula_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("as built") << 0;
    QTest::newRow("one point moved") << 1;
    QTest::newRow("one point added") << 2;
    QTest::newRow("another formula's text") << 3;
}

void TestExplore::handChangeLeavesTheFormula() {
    QFETCH(int, change);
    Typed t = typed(QStringLiteral("sin(x)"), 0, 10, 50);
    // A shift of 1e-9 is far too small to see on a chart, yet it must already part the points from
    // the formula.
    if (change == 1) t.points[7].Koordin_Y += 1e-9;
    if (change == 2) t.points.push_back({11, 0.5, 0});
    if (change == 3) t.text.replace(QStringLiteral("sin"), QStringLiteral("cos"));
    const auto formula = explore::Formula::of(t.points, t.text);
    // Any mismatch between points and text gives an empty result, not an error, and the graph is
    // then handled as bare points.
    QCOMPARE(formula.has_value(), change == 0);
    // A hand change makes it a graph of points: the zeros say so.
    const auto found = findings(explore::zeros({t.points, formula ? &*formula : nullptr}, {}));
    QVERIFY(!found.empty());
    for (const auto& f : found) QCOMPARE(f.byFormula, change == 0);
}

// The messages are fragments that the refusal must contain. In "one point in range" the points are
// at 0, 1 and 2, so 0.5…1.5 holds just one of them.
void TestExplore::badInput_data() {
    QTest::addColumn<QVector<QPointF>>("graph");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    const QVector<QPointF> line{{0, -1}, {1, 1}, {2, 3}};
    QTest::newRow("empty graph") << QVector<QPointF>{} << QString() << QString() << "График пуст";
    QTest::newRow("one point in range") << line << "0,5" << "1,5" << "меньше двух точек";
    QTest::newRow("start not below end") << line << "2" << "1" << "меньше его конца";
    QTest::newRow("equal ends") << line << "1" << "1" << "меньше его конца";
    QTest::newRow("not a number") << line << "abc" << "" << "не число";
}

void TestExplore::badInput() {
    QFETCH(QVector<QPointF>, graph);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    const auto p = points(graph);
    // The ends are read as text first, and a bad range is refused here, before any graph is
    // involved; a bad graph is refused later, by the questions themselves.
    const auto range = explore::readRange(from, to);
    QString why;
    if (const auto* refused = std::get_if<QString>(&range)) {
        why = *refused;
    } else {
        const explore::Curve c{p, nullptr};
        const explore::Range r = std::get<explore::Range>(range);
        // The four questions must refuse with the same message. The curve is passed twice to
        // intersections() so that both of its graphs are equally bad.
        for (const auto& outcome : {explore::zeros(c, r), explore::extremes(c, r), explore::areas(c, r),
                                    explore::intersections(c, c, r)}) {
            QVERIFY(std::holds_alternative<QString>(outcome));
            why = std::get<QString>(outcome);
            QVERIFY2(why.contains(message), qPrintable(why));
        }
    }
    QVERIFY2(why.contains(message), qPrintable(why));
}

void TestExplore::keptFirst_data() {
    QTest::addColumn<QVector<QPointF>>("graph");
    // A zigzag with a point on the axis, a break and a flat top: every kind of answer.
    const QVector<QPointF> zigzag{{0, -1}, {1, 2}, {2, 0}, {3, -3}, {4, 1}, {5, 1}, {6, -2},
                                  {6.5, kNaN}, {7, 3}, {8, -1}, {9, 2}, {10, -4}};
    QTest::newRow("rising in X") << zigzag;
    // Reversed, the path meets the answers from the largest X down, so stopping after the first
    // few found would keep the wrong ones.
    QVector<QPointF> back = zigzag;
    std::reverse(back.begin(), back.end());
    QTest::newRow("falling in X") << back;
}

// Keeping a few gives the first of all the answers, by X, and counts every one of them.
void TestExplore::keptFirst() {
    QFETCH(QVector<QPointF>, graph);
    const auto p = points(graph);
    const explore::Curve c{p, nullptr};
    for (const bool zeros : {true, false}) {
        // Asks the question chosen by the outer loop. The total is optional: the full list is
        // fetched with a null pointer.
        const auto ask = [&](std::size_t keep, std::size_t* total) {
            return findings(zeros ? explore::zeros(c, {}, keep, total) : explore::extremes(c, {}, keep, total));
        };
        const auto all = ask(std::numeric_limits<std::size_t>::max(), nullptr);
        // The greatest and the least close the extremes whatever is kept.
        const std::size_t closing = zeros ? 0 : 2;
        // At least three answers besides the closing ones are needed, or cutting the list short
        // would prove little.
        QVERIFY(all.size() > closing + 2);
        // Runs from keeping nothing to keeping everything. The closing two come on top of keep and
        // are included in the total.
        for (std::size_t keep = 0; keep <= all.size() - closing; ++keep) {
            std::size_t total = 0;
            const auto kept = ask(keep, &total);
            QCOMPARE(total, all.size());
            QCOMPARE(kept.size(), keep + closing);
            for (std::size_t i = 0; i < kept.size(); ++i) {
                // Maps a place in the short list to the full one. With 9 answers, 2 closing and
                // keep = 3, places 0 to 2 are the same, while 3 and 4 map to 7 and 8.
                const explore::Finding& want = all[i < keep ? i : all.size() - closing + (i - keep)];
                QCOMPARE(kept[i].what, want.what);
                QCOMPARE(kept[i].x, want.x);
            }
        }
    }
}

// No window is used, so the test runs on a plain core application and needs no display.
QTEST_GUILESS_MAIN(TestExplore)
#include "tst_explore.moc"
