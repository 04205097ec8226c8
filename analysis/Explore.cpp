// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Explore.h"

#include "analysis/Fit.h"
#include "generators/Expression.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <queue>

namespace explore {

namespace {

// Studies a sampled graph over a range of X and finds its zeros, extremes, crossings, areas,
// tangents, derivative and antiderivative. The searches ask refusal first, then walk the runs or
// segments between finite points, a NaN in Y being a break in the line. With no formula the answer
// is read off the straight segments; with one, the samples mostly serve to bracket a place that
// the numeric helpers then refine on the formula. Formula::of admits a formula only when the curve
// rebuilt from its text equals the stored points. Results are Findings or shapes, or a text for
// the user, and the recipes at the end repeat the calculation on the points handed to them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Zeros to |Δx| ≤ 1e-12·max(1, |x|): Brent's answer lies within 4·eps·|x| + t of the zero.
constexpr double kZeroTolerance = 0.5e-12;
// Areas to a relative 1e-10, with room for the error estimate's own error.
constexpr double kAreaTolerance = 1e-11;
// Caps the pieces integrate may hold. A split adds one piece and costs 30 evaluations, so the
// worst case is about 120 000 calls of f.
constexpr int kMaxIntervals = 4000;
// Graphs whose X turns back meet by comparing every pair of segments; beyond this many pairs the
// question is refused rather than holding the window.
constexpr double kMaxSegmentPairs = 2e8;

using Fn = std::function<double(double)>;

// Both ends belong to the range; a NaN x is outside it.
bool inside(double x, Range r) {
    return x >= r.from && x <= r.to;
}

// The two early returns give the end values without rounding, and keep a vertical segment (xa ==
// xb) from dividing by zero when x is its X.
double lerpAt(double xa, double ya, double xb, double yb, double x) {
    if (x == xa) return ya;
    if (x == xb) return yb;
    return ya + (yb - ya) * ((x - xa) / (xb - xa));
}

// A segment of the drawn line between two finite points, cut to the range.
struct Segment {
    double xa, ya, xb, yb;
    // The other end is first + 1. After a cut xa and xb may no longer be stored points, and zeros
    // uses this index to tell which.
    int first; // the index of its first point
};

// Each segment in list order, cut to the range; the formula gives the values at a cut. One pass,
// nothing kept.
template <class F> void forEachSegment(const Curve& c, Range r, F&& take) {
    const auto& p = c.points;
    // With both ends infinite no segment can need a cut, so the comparisons below are skipped.
    const bool whole = std::isinf(r.from) && std::isinf(r.to);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const StoredPoint &a = p[i], &b = p[i + 1];
        double xa = a.Koordin_X, ya = a.Koordin_Y, xb = b.Koordin_X, yb = b.Koordin_Y;
        // A NaN at either end means the line is broken here, so there is no segment to hand on.
        if (std::isnan(ya) || std::isnan(yb)) continue;
        if (whole) {
            take(Segment{xa, ya, xb, yb, int(i)});
            continue;
        }
        const double lo = std::min(xa, xb), hi = std::max(xa, xb);
        if (hi < r.from || lo > r.to) continue;
        // Interpolates between the stored points a and b, not between xa and xb, because those are
        // overwritten as the cuts go on.
        auto cut = [&](double x) {
            return c.formula ? c.formula->at(x) : lerpAt(a.Koordin_X, a.Koordin_Y, b.Koordin_X, b.Koordin_Y, x);
        };
        // The cuts keep the segment's direction. Without a formula, (4, 8) to (0, 0) in the range
        // [1, 3] becomes (3, 6) to (1, 2).
        if (xa < r.from) ya = cut(xa = r.from);
        if (xa > r.to) ya = cut(xa = r.to);
        if (xb < r.from) yb = cut(xb = r.from);
        if (xb > r.to) yb = cut(xb = r.to);
        // A segment from 0 to 1 in the range [1, 5] shrinks to the single X 1 and is dropped; one
        // that was vertical from the start passes on.
        if (xa == xb && a.Koordin_X != b.Koordin_X) continue; // only touches the range's end
        take(Segment{xa, ya, xb, yb, int(i)});
    }
}

// The stored form of forEachSegment, for callers that walk two graphs side by side.
std::vector<Segment> segmentsIn(const Curve& c, Range r) {
    std::vector<Segment> out;
    forEachSegment(c, r, [&](const Segment& s) { out.push_back(s); });
    return out;
}

// Gives the reason not to go on, or nothing when two finite points lie in the range; counting
// stops at the second. The two need not be neighbours, so a caller may still meet no segment at
// all. A narrow range between two samples is refused although the line crosses it.
std::optional<QString> refusal(const Curve& c, Range r) {
    if (c.points.empty()) return QStringLiteral("График пуст: исследовать нечего.");
    int inRange = 0;
    for (const StoredPoint& p : c.points)
        if (std::isfinite(p.Koordin_Y) && inside(p.Koordin_X, r) && ++inRange >= 2) return std::nullopt;
    return QStringLiteral("В выбранном диапазоне X меньше двух точек графика.");
}

// Brent's method on a bracket whose ends differ in sign; the zero and its value.
std::pair<double, double> brentZero(const Fn& f, double a, double fa, double b, double fb) {
    // b is the best estimate so far, a the one before it, and c the end on the other side of the
    // zero. d is the last step and e the step before that.
    double c = a, fc = fa, d = b - a, e = d;
    for (int iteration = 0; iteration < 300; ++iteration) {
        // b and c have come to lie on the same side, so c no longer brackets the zero; a, the
        // previous estimate, does and takes its place.
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // Keeps the smaller |f| in b. Afterwards a equals c, which makes the next interpolation a
        // secant step.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // Half the bracket is compared with this. For |b| up to 1 it is about 2.5e-13, and beyond
        // that it grows in proportion to |b|.
        const double tol = 2 * kEps * std::fabs(b) + 0.5 * kZeroTolerance * std::max(1.0, std::fabs(b));
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol || fb == 0) break;
        // Interpolation is tried only while the steps are still longer than the tolerance and |f|
        // is falling; otherwise the bracket is halved.
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            // Two distinct points allow a secant; three allow inverse quadratic interpolation.
            if (a == c) {
                p = 2 * xm * s;
                q = 1 - s;
            } else {
                const double qa = fa / fc, r = fb / fc;
                p = s * (2 * xm * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            // Moves the sign into q, so that p is not negative and the test below can compare
            // lengths.
            if (p > 0)
                q = -q;
            else
                p = -p;
            // The step p / q is taken if it stays within about three quarters of the way to c and
            // is under half the step before last. The second condition stops a run of
            // interpolations that hardly shrink the bracket.
            if (2 * p < std::min(3 * xm * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = e = xm;
            }
        } else {
            d = e = xm;
        }
        a = b;
        fa = fb;
        // A step is at least tol long, so that b gets across a zero lying very near it and the
        // bracket can close.
        b += std::fabs(d) > tol ? d : std::copysign(tol, xm);
        fb = f(b);
        // The function is undefined here; the non-finite value goes back as it is, and refineZero
        // turns it into no answer.
        if (!std::isfinite(fb)) return {b, fb};
    }
    return {b, fb};
}

// The zero of f in [a, b] where fa and fb differ in sign; nothing at a pole, where |f| grows as
// the bracket closes in, or where f stops being defined.
std::optional<std::pair<double, double>> refineZero(const Fn& f, double a, double fa, double b, double fb) {
    // Written as a negation so that a NaN end is turned away too. An end that is exactly zero is
    // also turned away, so callers have to report such a zero themselves.
    if (!(fa * fb < 0)) return std::nullopt;
    const auto [x, fx] = brentZero(f, a, fa, b, fb);
    // Tells a pole from a zero. For 1/x on [-1, 2] the ends give -1 and 0.5, but close to 0 the
    // value is huge, far above 1, so nothing is returned.
    if (!std::isfinite(fx) || std::fabs(fx) > std::max(std::fabs(fa), std::fabs(fb))) return std::nullopt;
    return std::pair{x, fx};
}

// Orders the findings and drops repeats of one kind at exactly the same X. Repeats arise because
// the end of one segment is the start of the next and both may report it.
void sortByX(std::vector<Finding>& found) {
    const auto byX = [](const Finding& l, const Finding& r) { return l.x < r.x; };
    // A graph rising in X finds them in order already.
    if (!std::is_sorted(found.begin(), found.end(), byX)) std::stable_sort(found.begin(), found.end(), byX);
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Finding& l, const Finding& r) { return l.what == r.what && l.x == r.x; }),
                found.end());
}

// Adaptive Gauss–Kronrod (7 and 15 points) over [a, b]: the integral, or nothing where f is not
// finite or the subdivision does not settle (a pole).
std::optional<double> integrate(const Fn& f, double a, double b) {
    // The entries with odd index, together with the centre, are also the nodes of the 7-point
    // rule, so the 15 evaluations serve both sums and their difference estimates the error.
    static constexpr std::array<double, 8> xk{0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                              0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                              0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                              0.207784955007898467600689403773245, 0.0};
    static constexpr std::array<double, 8> wk{0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                              0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                              0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                              0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    static constexpr std::array<double, 4> wg{0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                              0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
    // One subinterval with its results. The ordering by error puts the worst piece on top of the
    // priority queue, which is the one to split next.
    struct Piece {
        double a, b, value, error, absValue;
        bool operator<(const Piece& o) const { return error < o.error; }
    };
    // Shared by the calls of rule and never set back to true: one non-finite value ends the
    // integration, so it is tested after the rule has run.
    bool finite = true;
    auto rule = [&](double lo, double hi) {
        const double c = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
        const double fc = f(c);
        double k = wk[7] * fc, g = wg[3] * fc, absK = wk[7] * std::fabs(fc);
        for (int j = 0; j < 7; ++j) {
            const double f1 = f(c - h * xk[std::size_t(j)]), f2 = f(c + h * xk[std::size_t(j)]);
            if (!std::isfinite(f1) || !std::isfinite(f2)) finite = false;
            k += wk[std::size_t(j)] * (f1 + f2);
            absK += wk[std::size_t(j)] * (std::fabs(f1) + std::fabs(f2));
            if (j % 2 == 1) g += wg[std::size_t(j / 2)] * (f1 + f2);
        }
        if (!std::isfinite(fc)) finite = false;
        // With a > b the half-width is negative and so is the integral's sign, as for a reversed
        // integral; the error and the absolute sum stay non-negative. Segments running back in X
        // depend on this.
        return Piece{lo, hi, k * h, std::fabs((k - g) * h), absK * std::fabs(h)};
    };
    // An empty interval is zero without evaluating f, even where f is undefined.
    if (a == b) return 0.0;
    std::priority_queue<Piece> pieces;
    Piece whole = rule(a, b);
    if (!finite) return std::nullopt;
    double value = whole.value, error = whole.error, absValue = whole.absValue;
    pieces.push(whole);
    // The second bound is a floor set by rounding. Where positive and negative parts cancel, as
    // for a sine over a whole period, the value is near zero and a purely relative target could
    // not be reached.
    while (error > std::max(kAreaTolerance * std::fabs(value), 1e-15 * absValue)) {
        if (int(pieces.size()) >= kMaxIntervals) return std::nullopt;
        const Piece worst = pieces.top();
        pieces.pop();
        const double mid = 0.5 * (worst.a + worst.b);
        // No double lies between the ends of the piece any more, so it cannot be split and the
        // error will not settle.
        if (mid == worst.a || mid == worst.b) return std::nullopt;
        const Piece left = rule(worst.a, mid), right = rule(mid, worst.b);
        if (!finite) return std::nullopt;
        // Replaces the worst piece by its two halves in the totals, which saves summing the whole
        // queue at each step.
        value += left.value + right.value - worst.value;
        error += left.error + right.error - worst.error;
        absValue += left.absValue + right.absValue - worst.absValue;
        pieces.push(left);
        pieces.push(right);
    }
    // Summed afresh: the running sum gathers the rounding of every step.
    double sum = 0;
    while (!pieces.empty()) {
        sum += pieces.top().value;
        pieces.pop();
    }
    return sum;
}

// The runs of finite points, by first and last index.
std::vector<std::pair<int, int>> runsOf(std::span<const StoredPoint> p) {
    // The loop goes one past the last point, where ok is false, so that a run reaching the end of
    // the list is closed too. Y of 1, 2, NaN, 5 gives the runs {0, 1} and {3, 3}.
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int i = 0; i <= int(p.size()); ++i) {
        const bool ok = i < int(p.size()) && std::isfinite(p[std::size_t(i)].Koordin_Y);
        if (ok && start < 0) start = i;
        if (!ok && start >= 0) {
            runs.push_back({start, i - 1});
            start = -1;
        }
    }
    return runs;
}

// Equal neighbouring X pass as well: the test is that X never goes back. Callers use it to choose
// walks that rely on this order.
bool risesInX(std::span<const StoredPoint> p) {
    return std::is_sorted(p.begin(), p.end(),
                          [](const StoredPoint& a, const StoredPoint& b) { return a.Koordin_X < b.Koordin_X; });
}

// Where the formula's graph breaks at a pole: a break point at which |f| is infinite or larger
// than at the samples beside it. A break where f is undefined is a gap, no pole.
bool poleWithin(const Curve& c, Range r) {
    // Needs a formula in the curve. The first and last points are not examined, as there is no
    // sample on both sides to compare with.
    const auto& p = c.points;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        if (!std::isnan(p[i].Koordin_Y) || !inside(p[i].Koordin_X, r)) continue;
        const double v = std::fabs(c.formula->at(p[i].Koordin_X));
        if (std::isnan(v)) continue;
        // For a break between samples of -10 and 10 where the formula gives 1e9, the value exceeds
        // 10 and this is a pole. A value of 3 there would not be one.
        if (std::isinf(v) || v > std::max(std::fabs(p[i - 1].Koordin_Y), std::fabs(p[i + 1].Koordin_Y))) return true;
    }
    return false;
}

// Answers both signs of a pole: a break found by poleWithin, and an integral that is not finite or
// does not settle.
const QString kPole = QStringLiteral("В диапазоне у формулы есть полюс: площадь там не определена.");

// The zeros of g = fa − fb (or of f alone) refined on the formulas between where the values change sign.
std::vector<double> signChanges(const Fn& g, double lo, double hi, std::span<const double> xs) {
    // Expects xs in ascending order. For g = x² - 2 over [0, 3] with xs {1, 2} the values are -2,
    // -1, 2 and 7, so a single zero is refined between 1 and 2. A zero exactly at lo is not
    // reported.
    std::vector<double> cuts;
    double px = lo, pv = g(lo);
    for (std::size_t i = 0; i <= xs.size(); ++i) {
        const double x = i < xs.size() ? xs[i] : hi;
        // Skips repeated samples and those outside (lo, hi]. The extra last pass puts in hi, so
        // the stretch after the last sample is covered.
        if (x <= px || x > hi) continue;
        const double v = g(x);
        // An exact zero is recorded at once. It then becomes pv, and since refineZero declines a
        // zero end the next stretch does not report it again.
        if (v == 0)
            cuts.push_back(x);
        else if (auto z = refineZero(g, px, pv, x, v))
            cuts.push_back(z->first);
        px = x;
        pv = v;
    }
    return cuts;
}

// The integral of g and of |g| over [lo, hi], split where g changes sign.
std::optional<std::pair<double, double>> signedAndAbsolute(const Fn& g, double lo, double hi,
                                                           std::span<const double> xs) {
    std::vector<double> cuts{lo};
    // Keeps the cuts strictly rising between lo and hi. A zero at hi itself is left out because hi
    // is added after the loop.
    for (double z : signChanges(g, lo, hi, xs))
        if (z > cuts.back() && z < hi) cuts.push_back(z);
    cuts.push_back(hi);
    double signedSum = 0, absSum = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const auto piece = integrate(g, cuts[i], cuts[i + 1]);
        if (!piece) return std::nullopt;
        signedSum += *piece;
        // Within a piece g is taken to keep one sign, so the size of its integral is the integral
        // of |g|. For g = x over [-1, 2] the pieces are -0.5 and 2, giving 1.5 signed and 2.5
        // absolute.
        absSum += std::fabs(*piece);
    }
    return std::pair{signedSum, absSum};
}

// Ridders' extrapolation of central differences.
double ridders(const Fn& f, double x, double h) {
    // Row 0 of the table holds central differences with steps h, h/1.4, h/1.4² and so on. Each
    // later row combines two neighbours of the row above to cancel one more term of the error.
    constexpr int kTable = 10;
    constexpr double kShrink = 1.4, kShrink2 = kShrink * kShrink, kSafe = 2.0;
    if (!(h > 0) || !std::isfinite(h)) return kNaN;
    std::array<std::array<double, kTable>, kTable> a{};
    double err = std::numeric_limits<double>::max(), answer = kNaN;
    auto central = [&](double step) {
        const double hi = x + step, lo = x - step;
        // Divides by the distance between the two points really used; x + step and x - step are
        // rounded, so it can differ slightly from twice the step.
        return (f(hi) - f(lo)) / (hi - lo);
    };
    a[0][0] = central(h);
    // If the widest step already fails there is no answer at all, while a failure at a later step
    // keeps the best answer found so far.
    if (!std::isfinite(a[0][0])) return kNaN;
    answer = a[0][0];
    for (int i = 1; i < kTable; ++i) {
        h /= kShrink;
        a[0][std::size_t(i)] = central(h);
        if (!std::isfinite(a[0][std::size_t(i)])) break;
        // The error of a central difference runs in even powers of the step, so the factor starts
        // at 1.4² = 1.96 and is multiplied by 1.96 again for each row.
        double fac = kShrink2;
        for (int j = 1; j <= i; ++j) {
            const std::size_t u = std::size_t(j), v = std::size_t(i);
            a[u][v] = (a[u - 1][v] * fac - a[u - 1][v - 1]) / (fac - 1);
            fac *= kShrink2;
            const double e = std::max(std::fabs(a[u][v] - a[u - 1][v]), std::fabs(a[u][v] - a[u - 1][v - 1]));
            // An entry is judged by how far it lies from the two it was made of; the closest
            // agreement gives the answer.
            if (e <= err) {
                err = e;
                answer = a[u][v];
            }
        }
        // When the diagonal moves by twice the best error or more, rounding has begun to outweigh
        // the gain from smaller steps.
        if (std::fabs(a[std::size_t(i)][std::size_t(i)] - a[std::size_t(i - 1)][std::size_t(i - 1)]) >= kSafe * err)
            break;
    }
    return answer;
}

// Brent's minimisation of f over [a, b] from the point x.
double brentMinimum(const Fn& f, double a, double b, double x) {
    // The golden-section fraction, (3 - √5)/2.
    constexpr double kGold = 0.3819660112501051;
    // x is the best point, w the second best and v the previous w; [a, b] is what remains of the
    // bracket. The starting x must lie within it.
    double w = x, v = x, fx = f(x), fw = fx, fv = fx, d = 0, e = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double xm = 0.5 * (a + b);
        const double tol1 = 1e-9 * std::max(1.0, std::fabs(x)) + kEps * std::fabs(x), tol2 = 2 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
        bool golden = true;
        // Fits a parabola through x, w and v; p / q is the step from x to its vertex.
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // The vertex is refused if it lies outside (a, b) or if the step is not under half the
            // step before last. A golden-section step is taken instead.
            if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
                d = p / q;
                golden = false;
                const double u = x + d;
                // The vertex is almost at an end of the bracket, so a minimal step towards the
                // middle is taken instead.
                if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
            }
        }
        if (golden) {
            // Steps into the longer part of the bracket, which shrinks it steadily whatever the
            // shape of f.
            e = (x >= xm ? a : b) - x;
            d = kGold * e;
        }
        // A trial point is kept at least tol1 away from x; closer points would hardly differ in
        // value and would mislead the parabola.
        const double u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
        const double fu = f(u);
        // A trial at least as good becomes x and the old x becomes an end of the bracket; a worse
        // trial becomes an end itself. The best point thus stays inside.
        if (fu <= fx) {
            (u >= x ? a : b) = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return x;
}

// The extreme of the formula near a point that is one among its neighbours: as the zero of the
// slope where it changes sign across [a, b] (values alone cannot place a flat top closely), else
// by Brent's minimisation.
std::optional<double> refineExtreme(const Formula& f, double a, double x, double b, bool maximum) {
    // Also false where X turns back around the point and its neighbours do not enclose it; the
    // caller then keeps the sample as it is.
    if (!(a < x && x < b)) return std::nullopt;
    // Five points: the error of the step shifts the zero by far less than the tolerance.
    const double h = std::max((b - a) * 1e-3, 1e4 * kEps * std::max(1.0, std::fabs(x)));
    const Fn slope = [&](double t) {
        // The weights are exact for polynomials up to the fourth degree. The slope at a and at b
        // reads f up to 2h outside the bracket: for a bracket 0.2 wide h is 2e-4.
        return (f.at(t - 2 * h) - 8 * f.at(t - h) + 8 * f.at(t + h) - f.at(t + 2 * h)) / (12 * h);
    };
    const double sa = slope(a), sb = slope(b);
    // At a maximum the slope goes from positive to negative, at a minimum the other way. Any other
    // pair of signs leaves the work to the minimisation.
    const bool changes = maximum ? sa > 0 && sb < 0 : sa < 0 && sb > 0;
    double found = kNaN;
    if (changes) {
        if (auto z = refineZero(slope, a, sa, b, sb)) found = z->first;
    }
    if (!std::isfinite(found)) {
        // A maximum is sought as the minimum of the negated function.
        const Fn g = [&](double t) { return maximum ? -f.at(t) : f.at(t); };
        found = brentMinimum(g, a, b, x);
    }
    const double fx = f.at(x), ff = f.at(found);
    if (!std::isfinite(ff)) return std::nullopt;
    // The refined point is accepted only when it is no worse than the sample it started from.
    if (maximum ? ff >= fx : ff <= fx) return found;
    // The sample itself lies on the top, closer than the values tell apart.
    if (std::fabs(found - x) <= 1e-8 * std::max(1.0, std::fabs(x))) return x;
    return std::nullopt;
}

} // namespace

// The user's name for each kind of finding. The switch has no default, so a compiler can warn when
// a new kind has no name; a value outside the enumeration gives an empty string.
QString whatText(What what) {
    switch (what) {
    case What::Zero:
        return QStringLiteral("Нуль");
    case What::Minimum:
        return QStringLiteral("Минимум");
    case What::Maximum:
        return QStringLiteral("Максимум");
    case What::Greatest:
        return QStringLiteral("Наибольшее");
    case What::Least:
        return QStringLiteral("Наименьшее");
    case What::Intersection:
        return QStringLiteral("Пересечение");
    case What::Area:
        return QStringLiteral("Площадь");
    case What::AbsArea:
        return QStringLiteral("Площадь модуля");
    case What::AreaBetween:
        return QStringLiteral("Площадь между графиками");
    case What::Tangent:
        return QStringLiteral("Касательная");
    }
    return {};
}

// Gives nothing for a text that does not compile. The expression is held as a shared constant
// object.
std::optional<Formula> Formula::compile(const QString& y) {
    auto compiled = expr::Expression::compile(y, expr::Variable::X);
    if (!std::holds_alternative<expr::Expression>(compiled)) return std::nullopt;
    return Formula(std::make_shared<const expr::Expression>(std::get<expr::Expression>(std::move(compiled))));
}

// Proves that the points are what the text describes: the curve is built again and compared point
// by point with exact equality. A graph with a single changed value gets no formula and is then
// studied as plain points.
std::optional<Formula> Formula::of(std::span<const StoredPoint> points, const QString& formulaText) {
    if (points.empty() || formulaText.isEmpty()) return std::nullopt;
    const auto recipe = expr::parseFormulaText(formulaText);
    if (!recipe || recipe->kind != expr::CurveKind::Function) return std::nullopt;
    // Cheap refusals first: a graph of another length cannot be the formula's.
    if (qint64(points.size()) > recipe->count * 2) return std::nullopt;
    const auto built = expr::buildCurve(*recipe);
    const auto* curve = std::get_if<expr::Curve>(&built);
    if (!curve || curve->points.size() != points.size()) return std::nullopt;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF& b = curve->points[i];
        const StoredPoint& p = points[i];
        // NaN is not equal to itself, so two breaks have to be matched separately; without this a
        // graph with a gap would never match its own formula.
        const bool sameY = p.Koordin_Y == b.y() || (std::isnan(p.Koordin_Y) && std::isnan(b.y()));
        if (p.Koordin_X != b.x() || !sameY) return std::nullopt;
    }
    return compile(recipe->y);
}

double Formula::at(double x) const {
    return m_e->at(x);
}

// h is the widest step tried, so the formula is read as far as x - h and x + h. The result is NaN
// if it is not finite there.
double Formula::slope(double x, double h) const {
    return ridders([this](double t) { return at(t); }, x, h);
}

std::variant<Range, QString> readRange(const QString& from, const QString& to) {
    Range range;
    // Handles both ends by the same steps; end points into range, so writing through it fills the
    // right field.
    for (auto [text, end, name] : {std::tuple{&from, &range.from, QStringLiteral("Начало диапазона")},
                                   std::tuple{&to, &range.to, QStringLiteral("Конец диапазона")}}) {
        // An empty box leaves that end at the default of Range.
        if (text->trimmed().isEmpty()) continue;
        // A plain number is tried first; NaN means the text is not one, and it is then read as a
        // constant expression, whose error message is passed on to the user.
        double v = expr::readTypedNumber(*text);
        if (std::isnan(v)) {
            const auto constant = expr::evaluateConstant(*text);
            if (const auto* error = std::get_if<expr::ExpressionError>(&constant))
                return QStringLiteral("%1 — не число: «%2». %3").arg(name, text->trimmed(), error->message);
            v = std::get<double>(constant);
        }
        if (!std::isfinite(v)) return QStringLiteral("%1 — не конечное число: «%2».").arg(name, text->trimmed());
        *end = v;
    }
    // Equal ends are refused too, as is anything not comparable.
    if (!(range.from < range.to)) return QStringLiteral("Начало диапазона X должно быть меньше его конца.");
    return range;
}

// Gathers zeros from the samples, from the cut ends of segments and from sign changes, then looks
// once more at the ends of the range. total receives the full number found even when the list is
// shortened to keep.
Outcome zeros(const Curve& c, Range r, std::size_t keep, std::size_t* total) {
    if (auto why = refusal(c, r)) return *why;
    std::vector<Finding> found;
    const bool byFormula = c.formula != nullptr;
    const Fn f = [&](double x) { return c.formula->at(x); };
    // Samples lying exactly on the axis. The sign test further down is strict, so the segments
    // beside them do not report them again.
    for (const StoredPoint& p : c.points)
        if (p.Koordin_Y == 0 && inside(p.Koordin_X, r)) found.push_back({What::Zero, p.Koordin_X, 0.0, kNaN, byFormula});
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    forEachSegment(c, r, [&](const Segment& s) {
        lo = std::min({lo, s.xa, s.xb});
        hi = std::max({hi, s.xa, s.xb});
        // Only ends made by cutting count here; a stored point within the range was reported by
        // the loop above.
        if (s.ya == 0 && !inside(c.points[std::size_t(s.first)].Koordin_X, r)) found.push_back({What::Zero, s.xa, 0.0, kNaN, byFormula});
        if (s.yb == 0 && !inside(c.points[std::size_t(s.first) + 1].Koordin_X, r)) found.push_back({What::Zero, s.xb, 0.0, kNaN, byFormula});
        if (!(s.ya * s.yb < 0)) return;
        if (byFormula) {
            // The formula is evaluated anew at the ends, put in rising order because the segment
            // may run backwards. At a pole refineZero gives nothing, so the change of sign there
            // is not reported.
            const double lo = std::min(s.xa, s.xb), hi = std::max(s.xa, s.xb);
            if (auto z = refineZero(f, lo, f(lo), hi, f(hi))) found.push_back({What::Zero, z->first, z->second, kNaN, true});
            return;
        }
        // Where the chord meets the axis: from (1, -2) to (3, 2) it is 1 + 2·(2/4) = 2.
        const double x = s.xa - s.ya * ((s.xb - s.xa) / (s.yb - s.ya));
        found.push_back({What::Zero, x, 0.0, kNaN, false});
    });
    if (byFormula && lo <= hi) {
        // A zero at an end of the range lies on no sign change when rounding puts the sample
        // there a hair off the axis: look across the end, within the zero tolerance.
        const std::size_t sofar = found.size();
        for (const auto& [end, inward] : {std::pair{lo, 1.0}, std::pair{hi, -1.0}}) {
            const double reach = 1e-12 * std::max(1.0, std::fabs(end));
            // Compares only with the findings made before this loop, not with one it has just
            // added at the other end.
            const bool known = std::any_of(found.begin(), found.begin() + std::ptrdiff_t(sofar),
                                           [&](const Finding& z) { return std::fabs(z.x - end) <= reach; });
            if (known) continue;
            const double fe = f(end), fin = f(end + inward * reach), fout = f(end - inward * reach);
            if (!std::isfinite(fe) || !std::isfinite(fin) || !std::isfinite(fout)) continue;
            // A change of sign between any two of the three points counts. The value at the end
            // must also not exceed both neighbours in size, which rules out a pole.
            const bool crosses = fin * fout < 0 || fin * fe < 0 || fout * fe < 0;
            if (crosses && std::fabs(fe) <= std::max(std::fabs(fin), std::fabs(fout)))
                found.push_back({What::Zero, end, fe, kNaN, true});
        }
    }
    sortByX(found);
    // Taken after repeats are removed and before the list is shortened.
    if (total) *total = found.size();
    if (found.size() > keep) found.resize(keep);
    return found;
}

// Looks for turning points run by run, refines them on the formula, then adds the greatest and the
// least value over the range.
Outcome extremes(const Curve& c, Range r, std::size_t keep, std::size_t* total) {
    if (auto why = refusal(c, r)) return *why;
    std::vector<Finding> found;
    // Along a graph rising in X they come in order: those past what is kept are only counted.
    const bool ordered = risesInX(c.points);
    std::size_t count = 0;
    // These two follow every local extreme, including those that are counted but not kept, so that
    // the greatest and least do not depend on keep.
    Finding topFound{What::Greatest, kNaN, -std::numeric_limits<double>::infinity(), kNaN, false};
    Finding bottomFound{What::Least, kNaN, std::numeric_limits<double>::infinity(), kNaN, false};
    const auto& p = c.points;
    auto y = [&](int i) { return p[std::size_t(i)].Koordin_Y; };
    auto x = [&](int i) { return p[std::size_t(i)].Koordin_X; };
    const auto runs = runsOf(p);
    for (const auto& [first, last] : runs) {
        // The ends of a run are left out, since each has a neighbour on one side only; they can
        // still be the greatest or the least.
        for (int i = first + 1; i < last; ++i) {
            int j = i;
            while (j < last && y(j + 1) == y(i)) ++j; // a flat top counts once, at its middle
            const double before = y(i - 1), value = y(i);
            // A flat stretch that reaches the end of the run has nothing after it to compare with
            // and is no extreme. For Y of 1, 3, 3, 3, 2 the stretch is indexes 1 to 3 and the
            // maximum is placed at index 2.
            if (j < last) {
                const double after = y(j + 1);
                const int at = (i + j) / 2;
                const bool maximum = value > before && value > after;
                const bool minimum = value < before && value < after;
                // An extreme must lie strictly inside the range; its ends take part only in the
                // greatest and the least.
                if ((maximum || minimum) && x(at) > r.from && x(at) < r.to) {
                    Finding f{maximum ? What::Maximum : What::Minimum, x(at), value, kNaN, false};
                    if (c.formula && i == j) {
                        // The bracket is cut to the range so that the refined extreme cannot leave
                        // it. If refinement fails, the sample stands and is not marked as found by
                        // the formula.
                        const double a = std::max(x(i - 1), r.from), b = std::min(x(i + 1), r.to);
                        if (auto refined = refineExtreme(*c.formula, a, x(i), b, maximum)) {
                            f.x = *refined;
                            f.y = c.formula->at(*refined);
                            f.byFormula = true;
                        }
                    } else if (c.formula) {
                        f.byFormula = true;
                    }
                    if (std::isfinite(f.y) && f.y > topFound.y) topFound.x = f.x, topFound.y = f.y;
                    if (std::isfinite(f.y) && f.y < bottomFound.y) bottomFound.x = f.x, bottomFound.y = f.y;
                    ++count;
                    if (!ordered || found.size() < keep) found.push_back(f);
                }
            }
            // Jumps over the flat stretch, so it is not examined again from its second point.
            i = j;
        }
    }
    // The greatest and the least: among the extremes, the points and the range's ends.
    Finding greatest{What::Greatest, kNaN, -std::numeric_limits<double>::infinity(), kNaN, c.formula != nullptr};
    Finding least{What::Least, kNaN, std::numeric_limits<double>::infinity(), kNaN, c.formula != nullptr};
    // Strict comparisons: among equal values the first one met keeps its X.
    auto consider = [&](double px, double py) {
        if (!std::isfinite(py)) return;
        if (py > greatest.y) greatest.x = px, greatest.y = py;
        if (py < least.y) least.x = px, least.y = py;
    };
    forEachSegment(c, r, [&](const Segment& s) {
        consider(s.xa, s.ya);
        consider(s.xb, s.yb);
    });
    // A point alone between two breaks has no segment.
    for (const auto& [first, last] : runs)
        if (first == last && inside(x(first), r)) consider(x(first), y(first));
    // A refined extreme can lie above every sample, so it is compared as well; on a tie the point
    // already chosen stays.
    if (topFound.y > greatest.y) greatest.x = topFound.x, greatest.y = topFound.y;
    if (bottomFound.y < least.y) least.x = bottomFound.x, least.y = bottomFound.y;
    if (!ordered) {
        sortByX(found);
        // Where X turns back, repeats show up only after sorting, so the count is taken again.
        count = found.size();
        if (found.size() > keep) found.resize(keep);
    }
    if (total) *total = count + std::size_t(std::isfinite(greatest.x)) + std::size_t(std::isfinite(least.x));
    // Added after sorting and shortening, so these two stand last and are not subject to keep; the
    // list may hold keep + 2 findings.
    if (std::isfinite(greatest.x)) found.push_back(greatest);
    if (std::isfinite(least.x)) found.push_back(least);
    return found;
}

Outcome intersections(const Curve& a, const Curve& b, Range r) {
    if (auto why = refusal(a, r)) return QStringLiteral("График 1: ") + *why;
    if (auto why = refusal(b, r)) return QStringLiteral("График 2: ") + *why;
    const std::vector<Segment> sa = segmentsIn(a, r), sb = segmentsIn(b, r);
    // Formulas are used only if both graphs have one; a mixed pair is compared by its drawn lines.
    // g reads both pointers and must not be called otherwise.
    const bool both = a.formula && b.formula;
    const Fn g = [&](double x) { return a.formula->at(x) - b.formula->at(x); };
    std::vector<Finding> found;
    // Two segments over their common X: where the difference of the lines is zero.
    auto meet = [&](const Segment& s, const Segment& t) {
        // The X the two segments share. Segments that touch at one X give lo == hi and are still
        // examined.
        const double lo = std::max(std::min(s.xa, s.xb), std::min(t.xa, t.xb));
        const double hi = std::min(std::max(s.xa, s.xb), std::max(t.xa, t.xb));
        if (lo > hi || s.xa == s.xb || t.xa == t.xb) return;
        const double d0 = lerpAt(s.xa, s.ya, s.xb, s.yb, lo) - lerpAt(t.xa, t.ya, t.xb, t.yb, lo);
        const double d1 = lerpAt(s.xa, s.ya, s.xb, s.yb, hi) - lerpAt(t.xa, t.ya, t.xb, t.yb, hi);
        if (both) {
            // An exact zero at the left end is reported here because refineZero declines it.
            if (g(lo) == 0) found.push_back({What::Intersection, lo, a.formula->at(lo), kNaN, true});
            if (auto z = refineZero(g, lo, g(lo), hi, g(hi)))
                found.push_back({What::Intersection, z->first, a.formula->at(z->first), kNaN, true});
            return;
        }
        // Either end may also be found by the neighbouring pair of segments; sortByX then removes
        // the repeat.
        if (d0 == 0) found.push_back({What::Intersection, lo, lerpAt(s.xa, s.ya, s.xb, s.yb, lo), kNaN, false});
        if (d1 == 0) found.push_back({What::Intersection, hi, lerpAt(s.xa, s.ya, s.xb, s.yb, hi), kNaN, false});
        if (d0 * d1 < 0) {
            // The difference of two lines is a line too: with -1 at X 0 and 3 at X 4 it is zero at
            // 0 + 1·(4/4) = 1.
            const double x = lo - d0 * ((hi - lo) / (d1 - d0));
            found.push_back({What::Intersection, x, lerpAt(s.xa, s.ya, s.xb, s.yb, x), kNaN, false});
        }
    };
    if (risesInX(a.points) && risesInX(b.points)) {
        // Both rise in X: one walk over the two lists together.
        std::size_t i = 0, j = 0;
        while (i < sa.size() && j < sb.size()) {
            meet(sa[i], sb[j]);
            // Moves on from whichever segment ends first, as it can meet nothing further in the
            // other list. The work grows with the sum of the two lengths, not their product.
            if (sa[i].xb < sb[j].xb)
                ++i;
            else
                ++j;
        }
    } else {
        // Multiplied as doubles so that the product of two large counts cannot wrap round. 20 000
        // by 10 000 segments is still allowed, 20 000 by 10 001 is not.
        if (double(sa.size()) * double(sb.size()) > kMaxSegmentPairs)
            return QStringLiteral("Графики слишком велики, чтобы искать их пересечения, когда X идёт назад: "
                                  "сузьте диапазон X.");
        // Segment against segment, where either may run up, down or back.
        for (const Segment& s : sa)
            for (const Segment& t : sb) {
                // Solves s.a + u·r = t.a + v·s for the fractions u and v along the two segments.
                // For (0, 0) to (2, 2) and (0, 2) to (2, 0) denom is -8 and u = v = 0.5, the point
                // (1, 1). This branch works on the drawn lines even when both formulas are known.
                const double rx = s.xb - s.xa, ry = s.yb - s.ya, sx = t.xb - t.xa, sy = t.yb - t.ya;
                const double denom = rx * sy - ry * sx;
                // Parallel segments, including those lying on one another, give no crossing.
                if (denom == 0) continue;
                const double qx = t.xa - s.xa, qy = t.ya - s.ya;
                const double u = (qx * sy - qy * sx) / denom, v = (qx * ry - qy * rx) / denom;
                // The ends count, so a crossing at a shared vertex is found for both segments
                // there.
                if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                found.push_back({What::Intersection, s.xa + u * rx, s.ya + u * ry, kNaN, false});
            }
    }
    sortByX(found);
    return found;
}

// Gives the signed area and the area of |y|, and with another graph the area between the two. The
// trapezoid sums are made in any case, since the same pass finds the covered span lo to hi.
Outcome areas(const Curve& c, Range r, const Curve* other) {
    if (auto why = refusal(c, r)) return *why;
    std::vector<Finding> found;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    double pointsSigned = 0, pointsAbs = 0;
    forEachSegment(c, r, [&](const Segment& s) {
        lo = std::min({lo, s.xa, s.xb});
        hi = std::max({hi, s.xa, s.xb});
        const double dx = s.xb - s.xa;
        // Where X goes back dx is negative and the trapezoid is subtracted.
        pointsSigned += dx * (s.ya + s.yb) / 2;
        if (s.ya * s.yb >= 0) {
            pointsAbs += dx * (std::fabs(s.ya) + std::fabs(s.yb)) / 2;
        } else {
            // A segment crossing the axis is two triangles. From (0, -1) to (3, 2) it crosses at
            // 1, and the area is (1·1 + 2·2)/2 = 2.5, against a signed 1.5.
            const double xc = s.xa - s.ya * (dx / (s.yb - s.ya));
            pointsAbs += ((xc - s.xa) * std::fabs(s.ya) + (s.xb - xc) * std::fabs(s.yb)) / 2;
        }
    });
    // Two points can lie in the range with a break between them, and then no segment exists.
    if (!(lo <= hi)) return QStringLiteral("В выбранном диапазоне X нет отрезков графика.");
    // An area has no point of its own: it is placed at the middle of the covered span, with Y left
    // as NaN.
    const double mid = 0.5 * (lo + hi);
    if (c.formula) {
        // Checked beforehand because the runs below stop at the samples beside a break, so
        // integrating them would never meet a pole inside it.
        if (poleWithin(c, r)) return kPole;
        const Fn f = [&](double x) { return c.formula->at(x); };
        double signedSum = 0, absSum = 0;
        // Integrates each run separately, leaving out the gaps between them. A run of one point,
        // or one outside the range, has a >= b and is skipped.
        for (const auto& [first, last] : runsOf(c.points)) {
            const double a = std::max(c.points[std::size_t(first)].Koordin_X, r.from);
            const double b = std::min(c.points[std::size_t(last)].Koordin_X, r.to);
            if (!(a < b)) continue;
            std::vector<double> xs;
            // The samples serve as brackets for the changes of sign; signChanges passes over those
            // outside [a, b].
            for (int i = first; i <= last; ++i) xs.push_back(c.points[std::size_t(i)].Koordin_X);
            const auto both = signedAndAbsolute(f, a, b, xs);
            if (!both) return kPole;
            signedSum += both->first;
            absSum += both->second;
        }
        found.push_back({What::Area, mid, kNaN, signedSum, true});
        found.push_back({What::AbsArea, mid, kNaN, absSum, true});
    } else {
        found.push_back({What::Area, mid, kNaN, pointsSigned, false});
        found.push_back({What::AbsArea, mid, kNaN, pointsAbs, false});
    }
    if (other && !other->points.empty()) {
        // The sorted samples and the walk below both need X that does not go back. The refusal
        // replaces the whole answer, the areas found above included.
        if (!risesInX(c.points) || !risesInX(other->points))
            return QStringLiteral("Площадь между графиками находится только для графиков, X которых растёт.");
        const std::vector<Segment> ta = segmentsIn(c, r), tb = segmentsIn(*other, r);
        if (c.formula && other->formula) {
            if (poleWithin(*other, r)) return kPole;
            // The span common to both graphs. If the other has no segment in the range, a becomes
            // hi and b becomes lo, so the test a < b fails and no area between is added.
            const double a = std::max(lo, std::min(tb.empty() ? hi : tb.front().xa, hi));
            const double b = std::min(hi, std::max(tb.empty() ? lo : tb.back().xb, lo));
            const Fn g = [&](double x) { return c.formula->at(x) - other->formula->at(x); };
            std::vector<double> xs;
            for (const Segment& s : ta) xs.push_back(s.xb);
            for (const Segment& s : tb) xs.push_back(s.xb);
            // The segment ends of two graphs are interleaved, while signChanges needs them in
            // rising order.
            std::sort(xs.begin(), xs.end());
            if (a < b) {
                const auto both = signedAndAbsolute(g, a, b, xs);
                if (!both) return kPole;
                found.push_back({What::AreaBetween, 0.5 * (a + b), kNaN, both->second, true});
            }
        } else {
            // first and last mark the span where the graphs really overlapped; first stays NaN if
            // they never did, and then nothing is added.
            double between = 0, first = kNaN, last = kNaN;
            std::size_t i = 0, j = 0;
            while (i < ta.size() && j < tb.size()) {
                const Segment &s = ta[i], &t = tb[j];
                const double l = std::max(s.xa, t.xa), h = std::min(s.xb, t.xb);
                if (l < h) {
                    const double d0 = lerpAt(s.xa, s.ya, s.xb, s.yb, l) - lerpAt(t.xa, t.ya, t.xb, t.yb, l);
                    const double d1 = lerpAt(s.xa, s.ya, s.xb, s.yb, h) - lerpAt(t.xa, t.ya, t.xb, t.yb, h);
                    if (d0 * d1 >= 0) {
                        between += (h - l) * (std::fabs(d0) + std::fabs(d1)) / 2;
                    } else {
                        // The graphs cross inside this stretch, so the area is split at the
                        // crossing into two triangles.
                        const double xc = l - d0 * ((h - l) / (d1 - d0));
                        between += ((xc - l) * std::fabs(d0) + (h - xc) * std::fabs(d1)) / 2;
                    }
                    if (std::isnan(first)) first = l;
                    last = h;
                }
                if (s.xb < t.xb)
                    ++i;
                else
                    ++j;
            }
            if (std::isfinite(first))
                found.push_back({What::AreaBetween, 0.5 * (first + last), kNaN, between, false});
        }
    }
    return found;
}

namespace {

// The step Ridders starts from at the point i: half the spacing to its nearer neighbour of the run.
double stepAt(std::span<const StoredPoint> p, int first, int last, int i) {
    double h = std::numeric_limits<double>::infinity();
    if (i > first) h = std::min(h, std::fabs(p[std::size_t(i)].Koordin_X - p[std::size_t(i - 1)].Koordin_X));
    if (i < last) h = std::min(h, std::fabs(p[std::size_t(i + 1)].Koordin_X - p[std::size_t(i)].Koordin_X));
    // A run of one point, or neighbours at the same X, gives no spacing to go by. At x = 50 the
    // fallback is 0.05, and 0.025 is returned.
    if (!std::isfinite(h) || h == 0) h = 1e-3 * std::max(1.0, std::fabs(p[std::size_t(i)].Koordin_X));
    return h / 2;
}

// The derivative at the run's point i by the parabola through it and its two neighbours: exact
// for a quadratic on any spacing.
double differenceAt(std::span<const StoredPoint> p, int first, int last, int i) {
    auto x = [&](int k) { return p[std::size_t(k)].Koordin_X; };
    auto y = [&](int k) { return p[std::size_t(k)].Koordin_Y; };
    // A single point has no slope; two points give the slope of the line through them.
    if (last - first < 1) return kNaN;
    if (last - first == 1) return (y(last) - y(first)) / (x(last) - x(first));
    // At an end of the run the three points shift inward: in a run from 3 to 8 the point 3 uses 3,
    // 4 and 5.
    const int m = std::clamp(i, first + 1, last - 1); // the middle of the three
    const double h1 = x(m) - x(m - 1), h2 = x(m + 1) - x(m);
    const double y0 = y(m - 1), y1 = y(m), y2 = y(m + 1);
    // The three formulas are the slope of one parabola at its middle, left and right point. For y
    // = x² at 0, 1 and 3 they give 2, 0 and 6.
    if (i == m) return (-h2 / (h1 * (h1 + h2))) * y0 + ((h2 - h1) / (h1 * h2)) * y1 + (h1 / (h2 * (h1 + h2))) * y2;
    if (i < m)
        return (-(2 * h1 + h2) / (h1 * (h1 + h2))) * y0 + ((h1 + h2) / (h1 * h2)) * y1 - (h1 / (h2 * (h1 + h2))) * y2;
    return (h2 / (h1 * (h1 + h2))) * y0 - ((h1 + h2) / (h1 * h2)) * y1 + ((h1 + 2 * h2) / (h2 * (h1 + h2))) * y2;
}

// The runs of finite points within the range.
std::vector<std::pair<int, int>> runsIn(std::span<const StoredPoint> p, Range r) {
    // Like runsOf, but leaving the range ends a run too, so the differences never use a point
    // outside it.
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int i = 0; i <= int(p.size()); ++i) {
        const bool ok = i < int(p.size()) && std::isfinite(p[std::size_t(i)].Koordin_Y) &&
                        inside(p[std::size_t(i)].Koordin_X, r);
        if (ok && start < 0) start = i;
        if (!ok && start >= 0) {
            runs.push_back({start, i - 1});
            start = -1;
        }
    }
    return runs;
}

} // namespace

AnalysisShape derivativeShape(const Curve& c, Range r) {
    AnalysisShape shape;
    const auto& p = c.points;
    const auto runs = runsIn(p, r);
    shape.x.reserve(p.size() + runs.size());
    shape.y.reserve(p.size() + runs.size());
    for (const auto& [first, last] : runs) {
        // A NaN between runs breaks the drawn line; the reserve above has room for one per run.
        if (!shape.x.empty()) {
            shape.x.push_back(p[std::size_t(first)].Koordin_X);
            shape.y.push_back(kNaN);
        }
        for (int i = first; i <= last; ++i) {
            shape.x.push_back(p[std::size_t(i)].Koordin_X);
            shape.y.push_back(c.formula ? c.formula->slope(p[std::size_t(i)].Koordin_X, stepAt(p, first, last, i))
                                        : differenceAt(p, first, last, i));
        }
    }
    return shape;
}

// The running integral at the ends of the segments, starting from 0. For a constant Y of 2 at X of
// 0, 1 and 3 it is 0, 2 and 6. Across a gap the sum carries on from where it stopped.
AnalysisShape antiderivativeShape(const Curve& c, Range r) {
    AnalysisShape shape;
    const Fn f = [&](double x) { return c.formula->at(x); };
    double sum = 0;
    bool broken = false;
    for (const Segment& s : segmentsIn(c, r)) {
        // Two segments are joined when one starts at exactly the X where the last ended; otherwise
        // a NaN breaks the line and the current sum is repeated at the new start.
        const bool joined = !shape.x.empty() && shape.x.back() == s.xa && !broken;
        if (!shape.x.empty() && !joined) {
            shape.x.push_back(s.xa);
            shape.y.push_back(kNaN);
        }
        if (!joined) {
            shape.x.push_back(s.xa);
            shape.y.push_back(sum);
        }
        broken = false;
        double piece = (s.xb - s.xa) * (s.ya + s.yb) / 2;
        if (c.formula) {
            const auto exact = integrate(f, s.xa, s.xb);
            // If the integral does not settle, the trapezoid under the chord stays in its place,
            // so the shape goes on.
            if (exact) piece = *exact;
        }
        sum += piece;
        shape.x.push_back(s.xb);
        shape.y.push_back(sum);
    }
    return shape;
}

// Takes the first segment in list order that covers x. Where X turns back several may cover it,
// and the later ones are not looked at. Vertical segments are passed over, having no slope.
std::variant<Finding, QString> tangent(const Curve& c, double x) {
    if (auto why = refusal(c, Range{})) return *why;
    if (!std::isfinite(x)) return QStringLiteral("Точка касания — не число.");
    const auto& p = c.points;
    for (const auto& [first, last] : runsOf(p)) {
        for (int i = first; i < last; ++i) {
            const double xa = p[std::size_t(i)].Koordin_X, xb = p[std::size_t(i + 1)].Koordin_X;
            if (!(std::min(xa, xb) <= x && x <= std::max(xa, xb)) || xa == xb) continue;
            Finding f{What::Tangent, x, kNaN, kNaN, c.formula != nullptr};
            if (c.formula) {
                f.y = c.formula->at(x);
                f.value = c.formula->slope(x, std::fabs(xb - xa) / 2);
            } else {
                f.y = lerpAt(xa, p[std::size_t(i)].Koordin_Y, xb, p[std::size_t(i + 1)].Koordin_Y, x);
                // Without a formula the slope is blended between the derivatives at the segment's
                // two ends, so it changes gradually along the segment instead of jumping at each
                // point.
                const double da = differenceAt(p, first, last, i), db = differenceAt(p, first, last, i + 1);
                f.value = lerpAt(xa, da, xb, db, x);
            }
            if (!std::isfinite(f.y) || !std::isfinite(f.value))
                return QStringLiteral("В точке x = %1 касательной нет: график там не гладкий или не определён.")
                    .arg(fit::numberText(x));
            return f;
        }
    }
    return QStringLiteral("Точка x = %1 лежит вне графика.").arg(fit::numberText(x));
}

QString lineText(double slope, double intercept) {
    // The slope is known to a relative 1e-8 at best: ten digits, not the noise beyond them.
    auto rounded = [](double v) { return fit::numberText(QString::number(v, 'g', 10).toDouble()); };
    QString text = QStringLiteral("y = %1·x").arg(rounded(slope));
    // Rounded before the comparison with zero, so the test and the printed text agree. The sign is
    // written as an operator and the absolute value follows it; a zero intercept is left out.
    const double b = QString::number(intercept, 'g', 10).toDouble();
    if (b != 0) text += (b < 0 ? QStringLiteral(" − ") : QStringLiteral(" + ")) + rounded(std::fabs(b));
    return text;
}

namespace {

// Keeps the formula's text, not a compiled formula, because each compute must prove again that the
// text still matches the points it receives. If it does not, the shape is made from the points
// alone.
class DerivedRecipe final : public AnalysisRecipe {
public:
    DerivedRecipe(Derived kind, QString formula, Range range) : m_kind(kind), m_formula(std::move(formula)), m_range(range) {}
    std::variant<AnalysisShape, QString> compute(std::span<const StoredPoint> source) const override {
        const std::optional<Formula> formula = Formula::of(source, m_formula);
        // The curve only points at the local formula, so it must not outlive this call.
        const Curve c{source, formula ? &*formula : nullptr};
        if (auto why = refusal(c, m_range)) return *why;
        return m_kind == Derived::Derivative ? derivativeShape(c, m_range) : antiderivativeShape(c, m_range);
    }

private:
    Derived m_kind;
    QString m_formula;
    Range m_range;
};

// Draws the tangent as a line of two points and finds the point of contact and the slope anew for
// the points given.
class TangentRecipe final : public AnalysisRecipe {
public:
    TangentRecipe(QString formula, double x, double from, double to) : m_formula(std::move(formula)), m_x(x), m_from(from), m_to(to) {}
    std::variant<AnalysisShape, QString> compute(std::span<const StoredPoint> source) const override {
        const std::optional<Formula> formula = Formula::of(source, m_formula);
        auto made = tangent(Curve{source, formula ? &*formula : nullptr}, m_x);
        if (auto* why = std::get_if<QString>(&made)) return *why;
        const Finding& f = std::get<Finding>(made);
        AnalysisShape shape;
        shape.x = {m_from, m_to};
        // For y = x² at x = 1 the point is (1, 1) and the slope 2, so a line from 0 to 3 runs from
        // -1 to 5.
        shape.y = {f.y + f.value * (m_from - f.x), f.y + f.value * (m_to - f.x)};
        return shape;
    }

private:
    QString m_formula;
    double m_x, m_from, m_to;
};

} // namespace

// The recipe copies the text and the range, so it does not depend on the caller's objects. The
// match with a formula is tested at compute, not here.
std::shared_ptr<const AnalysisRecipe> derivedRecipe(Derived kind, const QString& formulaText, Range range) {
    return std::make_shared<DerivedRecipe>(kind, formulaText, range);
}

std::shared_ptr<const AnalysisRecipe> tangentRecipe(const QString& formulaText, double x, double xFrom, double xTo) {
    return std::make_shared<TangentRecipe>(formulaText, x, xFrom, xTo);
}

} // namespace explore
