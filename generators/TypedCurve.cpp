// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/TypedCurve.h"

#include "generators/Expression.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace expr {

namespace {

// Samples typed formulas into points and converts curve recipes to and from their stored text.
// Building checks the range first, then compiles the formulas, evaluates them in chunks and walks
// the samples in order, putting in a NaN point where the curve breaks. The state of that walk
// outlives a chunk, so a break on a chunk boundary is found too. The writer and the parser of the
// stored text share their marks and parameter names. The parser checks only the form of the text;
// the limits on range and count apply when the curve is built.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Samples are evaluated this many at a time (the bulk chunk of Expression), so ten million
// points need no parameter array of their own.
constexpr qint64 kChunk = qint64(1) << 20;
// Enough halvings to close in on a pole from any two neighbouring samples of a double range.
constexpr int kPoleSteps = 64;

// The text is a pointer into the recipe, so the recipe must outlive the list of fields.
struct Field {
    CurveField field;
    const QString* text;
    Variable variable;
};

// The order matters: buildCurve takes the first expression's values as x and the second's as y for
// a parametric curve, and the undefined-everywhere error looks for its culprit in this order.
std::vector<Field> fieldsOf(const CurveRecipe& recipe) {
    switch (recipe.kind) {
    case CurveKind::Function:
        return {{CurveField::Y, &recipe.y, Variable::X}};
    case CurveKind::Parametric:
        return {{CurveField::X, &recipe.x, Variable::T}, {CurveField::Y, &recipe.y, Variable::T}};
    case CurveKind::Polar:
        return {{CurveField::R, &recipe.r, Variable::Phi}};
    }
    return {};
}

// Selects the whole text: "sin(x)" gives position 1 and length 6, while an empty text gives 0 and
// 0.
CurveError wholeField(CurveField field, const QString& text, const QString& message) {
    return {field, text.isEmpty() ? 0 : 1, int(text.size()), message};
}

// The finiteness of both ends is tested first, so the later comparisons never meet NaN. A range
// running downwards, with from above to, is accepted.
std::optional<CurveError> checkRange(const CurveRecipe& recipe) {
    if (!std::isfinite(recipe.from))
        return CurveError{CurveField::From, 0, 0,
                          QStringLiteral("Начало диапазона должно быть конечным числом.")};
    if (!std::isfinite(recipe.to))
        return CurveError{CurveField::To, 0, 0,
                          QStringLiteral("Конец диапазона должен быть конечным числом.")};
    if (recipe.from == recipe.to)
        return CurveError{
            CurveField::To, 0, 0,
            QStringLiteral("Начало и конец диапазона совпадают: нужен отрезок ненулевой длины.")};
    // Two finite ends can still be too far apart: from -1e308 to 1e308 the length is 2e308, which
    // overflows to infinity and would spoil the interpolation and the halving in poleBetween.
    if (!std::isfinite(recipe.to - recipe.from))
        return CurveError{CurveField::To, 0, 0,
                          QStringLiteral("Диапазон слишком велик: его длина не помещается в число double.")};
    // At least two samples also keep the divisor count - 1 in buildCurve from being zero.
    if (recipe.count < kMinCount || recipe.count > kMaxCount)
        return CurveError{
            CurveField::Count, 0, 0,
            QStringLiteral("Число точек должно быть от 2 до 10 000 000 (задано %1).").arg(recipe.count)};
    return std::nullopt;
}

// Between two neighbouring samples whose values differ in sign: halves the bracket around the
// sign change. Near a root the values shrink; near a pole they grow without bound or become
// undefined. Gives the parameter of the pole, or nothing for a root or a jump.
std::optional<double> poleBetween(const Expression& e, double p0, double v0, double p1, double v1) {
    // The two starting magnitudes are the yardsticks: falling below the smaller means a root,
    // ending above the larger means a pole. For 1/x between -1 and 2 the values are -1 and 0.5, so
    // the yardsticks are 0.5 and 1; the first midpoint, 0.5, already gives 2.
    const double smaller = std::min(std::fabs(v0), std::fabs(v1));
    const double larger = std::max(std::fabs(v0), std::fabs(v1));
    double a = p0, va = v0, b = p1, vb = v1;
    for (int step = 0; step < kPoleSteps; ++step) {
        const double m = a + (b - a) / 2;
        // The bracket's ends are neighbouring doubles, so no halving can narrow it further.
        if (m == a || m == b) break;
        const double vm = e.at(m);
        // An undefined or overflowing value inside the bracket is taken as the pole itself,
        // without further halving.
        if (!std::isfinite(vm)) return m;
        if (vm == 0) return std::nullopt;
        // Keeps the sign change between a and b: the midpoint replaces the end whose sign it
        // shares.
        if ((vm < 0) == (va < 0)) {
            a = m;
            va = vm;
        } else {
            b = m;
            vb = vm;
        }
        // Both ends are now smaller than either was at the start, so the curve crosses zero. For y
        // = x between -1 and 2 the bracket shrinks to -0.25 and 0.5, both below 1, after two
        // steps.
        if (std::max(std::fabs(va), std::fabs(vb)) < smaller) return std::nullopt;
    }
    // Both sides must have grown. A jump from -1 to 1 keeps both magnitudes at 1, which is not
    // above the larger, so it is no pole and the points stay joined.
    if (std::min(std::fabs(va), std::fabs(vb)) > larger) return a + (b - a) / 2;
    return std::nullopt;
}

QString numberText(double v) {
    // Qt writes -0 as "0", which would read back as another double.
    if (v == 0 && std::signbit(v)) return QStringLiteral("-0");
    // The shortest form may carry an exponent, such as 1e+20, which is why parseNumber lets e, +
    // and - through.
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    s.replace(u'.', u',');
    return s;
}

// The strict counterpart of numberText: no grouping spaces and no typographic minus, unlike
// readTypedNumber.
std::optional<double> parseNumber(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return std::nullopt;
    for (char& c : bytes) {
        if (c == ',') c = '.';
        // Keeps out the words "inf" and "nan", which from_chars would otherwise read as numbers.
        if (!std::strchr("0123456789.-eE+", c)) return std::nullopt;
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // The whole text must be used up: "1,5,2" stops at the second separator and is refused, as is
    // a number too large for a double.
    if (ec != std::errc() || ptr != bytes.constData() + bytes.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const QString kParametricMarker = QStringLiteral("; y(t)=");
const QString kRangeMark = QStringLiteral("…");

QString parameterName(CurveKind kind) {
    switch (kind) {
    case CurveKind::Function:
        return QStringLiteral("x");
    case CurveKind::Parametric:
        return QStringLiteral("t");
    case CurveKind::Polar:
        return QStringLiteral("φ");
    }
    return {};
}

} // namespace

// Gives either the curve or the first error met: range, then compilation, then a formula with no
// valid sample.
std::variant<Curve, CurveError> buildCurve(const CurveRecipe& recipe) {
    if (auto error = checkRange(recipe)) return *error;
    const std::vector<Field> fields = fieldsOf(recipe);
    std::vector<Expression> expressions;
    for (const Field& f : fields) {
        auto compiled = Expression::compile(*f.text, f.variable);
        if (auto* error = std::get_if<ExpressionError>(&compiled))
            return CurveError{f.field, error->position, error->length, error->message};
        expressions.push_back(std::move(std::get<Expression>(compiled)));
    }
    const std::size_t used = expressions.size();

    Curve curve;
    // Reserves one place per sample; break points added at poles can still make the list grow
    // beyond it.
    curve.points.reserve(std::size_t(recipe.count));
    const qint64 n = recipe.count;
    const std::size_t chunk = std::size_t(std::min(kChunk, n));
    std::vector<double> params(chunk);
    std::vector<std::vector<double>> values(used, std::vector<double>(chunk));
    std::vector<bool> everDefined(used, false);
    // These variables carry over from chunk to chunk: the last valid sample, and whether samples
    // have been left out since it.
    bool havePrevious = false, gap = false;
    // Whether the left-out samples since the last point include one where the formula overflowed.
    bool overflowed = false;
    double gapX = 0, previousP = 0;
    double previous[2] = {0, 0};
    const bool byX = recipe.kind == CurveKind::Function;

    for (qint64 start = 0; start < n; start += kChunk) {
        // The last chunk may be shorter: 3,000,000 samples make two chunks of 1,048,576 and one of
        // 902,848.
        const std::size_t m = std::size_t(std::min(kChunk, n - start));
        for (std::size_t k = 0; k < m; ++k) {
            const qint64 i = start + qint64(k);
            // lerp gives both ends exactly and 0 exactly in the middle of a symmetric range.
            params[k] = i == n - 1 ? recipe.to : std::lerp(recipe.from, recipe.to, double(i) / double(n - 1));
        }
        for (std::size_t e = 0; e < used; ++e)
            expressions[e].evaluate({params.data(), m}, {values[e].data(), m});
        for (std::size_t k = 0; k < m; ++k) {
            const double p = params[k];
            double v[2] = {values[0][k], used > 1 ? values[1][k] : 0.0};
            // Noted for each formula separately, before the point is judged, so that the final
            // error can tell a formula that is never defined from two that are never defined
            // together.
            for (std::size_t e = 0; e < used; ++e)
                if (std::isfinite(v[e])) everDefined[e] = true;
            QPointF point;
            switch (recipe.kind) {
            case CurveKind::Function:
                point = {p, v[0]};
                break;
            case CurveKind::Parametric:
                point = {v[0], v[1]};
                break;
            case CurveKind::Polar:
                // A negative r lands on the opposite side of the centre: r = -1 at φ = 0 gives
                // (-1; 0).
                point = {v[0] * std::cos(p), v[0] * std::sin(p)};
                break;
            }
            if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
                ++curve.leftOut;
                for (std::size_t e = 0; e < used; ++e)
                    if (std::isinf(v[e])) overflowed = true;
                // Samples left out before the first valid point open no break, as there is nothing
                // yet to separate. Only the first sample of a run sets the break's x.
                if (havePrevious && !gap) {
                    gap = true;
                    gapX = byX ? p : curve.points.back().x();
                }
                continue;
            }
            // The break is written only once a valid point follows, so the list never ends with
            // one.
            if (gap) {
                curve.points.emplace_back(gapX, kNaN);
                gap = false;
            } else if (havePrevious) {
                // Reached only when the previous sample was valid too, so the bracket given to
                // poleBetween spans exactly one sampling step.
                for (std::size_t e = 0; e < used; ++e) {
                    // A value of exactly zero gives no sign change and needs no search: the curve
                    // passes through that sample.
                    if (!(previous[e] * v[e] < 0)) continue;
                    if (const auto pole = poleBetween(expressions[e], previousP, previous[e], p, v[e])) {
                        curve.points.emplace_back(byX ? *pole : curve.points.back().x(), kNaN);
                        ++curve.poles;
                        // One break is enough between two points, even if both x(t) and y(t) have
                        // a pole there.
                        break;
                    }
                }
            }
            // Clearing the flag here counts a whole run of overflowing samples as one pole,
            // including a run before the first point.
            if (std::exchange(overflowed, false)) ++curve.poles;
            curve.points.push_back(point);
            havePrevious = true;
            previousP = p;
            std::copy_n(v, used, previous);
        }
    }
    // Counts an overflowing run that lasts to the end of the range, which no valid point closes.
    if (overflowed) ++curve.poles;
    if (!havePrevious) {
        for (std::size_t e = 0; e < used; ++e)
            if (!everDefined[e])
                return wholeField(fields[e].field, *fields[e].text,
                                  QStringLiteral("Выражение не определено ни в одной точке диапазона."));
        // Only a parametric curve gets here: each formula has finite values somewhere, but never
        // at the same t. The error is put on y(t), the last field.
        return wholeField(
            fields.back().field, *fields.back().text,
            QStringLiteral("Формулы x(t) и y(t) не определены вместе ни в одной точке диапазона."));
    }
    return curve;
}

double readTypedNumber(const QString& text) {
    QString s = text.trimmed();
    // Removes ordinary, no-break and narrow no-break spaces wherever they stand, so "1 234,5"
    // reads as 1234.5.
    s.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    s.replace(QLatin1Char(','), QLatin1Char('.')).replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    return ok ? v : kNaN;
}

std::variant<double, CurveError> readRangeEnd(const QString& text, CurveField field) {
    const double plain = readTypedNumber(text);
    // NaN only means that the text is no plain number, so it is tried as an expression next.
    if (!std::isnan(plain)) return plain;
    // The same length, so that an error's position is the user's.
    const auto value = evaluateConstant(QString(text).replace(QChar(0x2212), QLatin1Char('-')));
    if (const auto* error = std::get_if<ExpressionError>(&value))
        return CurveError{field, error->position, error->length, error->message};
    return std::get<double>(value);
}

QString formulaText(const CurveRecipe& recipe) {
    QString head;
    switch (recipe.kind) {
    case CurveKind::Function:
        head = QStringLiteral("y=") + recipe.y.trimmed();
        break;
    case CurveKind::Parametric:
        head = QStringLiteral("x(t)=") + recipe.x.trimmed() + kParametricMarker + recipe.y.trimmed();
        break;
    case CurveKind::Polar:
        head = QStringLiteral("r(φ)=") + recipe.r.trimmed();
        break;
    }
    // Joined, not arg(): a "%1" typed in the formula must stay as it is.
    return head + QStringLiteral(" | ") + parameterName(recipe.kind) + u'=' + numberText(recipe.from) +
           kRangeMark + numberText(recipe.to) + QStringLiteral(" | ") + QString::number(recipe.count);
}

std::optional<CurveRecipe> parseFormulaText(const QString& text) {
    // The bars are looked for from the end, so one inside the formula stays part of it. For
    // "y=sin(x)*x | x=0…100 | 1000" the parts are "y=sin(x)*x", "x=0…100" and "1000".
    const qsizetype countBar = text.lastIndexOf(u'|');
    if (countBar < 0) return std::nullopt;
    const qsizetype rangeBar = text.lastIndexOf(u'|', countBar - 1);
    if (rangeBar < 0) return std::nullopt;
    const QString head = text.left(rangeBar).trimmed();
    const QString range = text.mid(rangeBar + 1, countBar - rangeBar - 1).trimmed();
    const QString countText = text.mid(countBar + 1).trimmed();

    CurveRecipe recipe;
    auto rest = [&](const QString& prefix) { return head.mid(prefix.size()).trimmed(); };
    if (head.startsWith(QLatin1String("y="))) {
        recipe.kind = CurveKind::Function;
        recipe.y = rest(QStringLiteral("y="));
        if (recipe.y.isEmpty()) return std::nullopt;
    } else if (head.startsWith(QLatin1String("x(t)="))) {
        recipe.kind = CurveKind::Parametric;
        const QString both = head.mid(5);
        // The first marker separates the two formulas; without it the text is refused.
        const qsizetype marker = both.indexOf(kParametricMarker);
        if (marker < 0) return std::nullopt;
        recipe.x = both.left(marker).trimmed();
        recipe.y = both.mid(marker + kParametricMarker.size()).trimmed();
        if (recipe.x.isEmpty() || recipe.y.isEmpty()) return std::nullopt;
    } else if (head.startsWith(QStringLiteral("r(φ)="))) {
        recipe.kind = CurveKind::Polar;
        recipe.r = rest(QStringLiteral("r(φ)="));
        if (recipe.r.isEmpty()) return std::nullopt;
    } else {
        return std::nullopt;
    }

    // The parameter must suit the kind of curve: "y=" with a range "t=0…1" is refused.
    const QString rangePrefix = parameterName(recipe.kind) + u'=';
    if (!range.startsWith(rangePrefix)) return std::nullopt;
    const QStringList ends = range.mid(rangePrefix.size()).split(kRangeMark);
    if (ends.size() != 2) return std::nullopt;
    const auto from = parseNumber(ends[0]), to = parseNumber(ends[1]);
    if (!from || !to) return std::nullopt;
    recipe.from = *from;
    recipe.to = *to;

    // With digits alone, no sign or inner space gets through, and the conversion below can fail
    // only by overflow.
    if (countText.isEmpty() ||
        !std::all_of(countText.begin(), countText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    recipe.count = countText.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return recipe;
}

const std::vector<CurveExample>& curveExamples() {
    auto function = [](const char* name, const char* y) {
        return CurveExample{QString::fromUtf8(name),
                            {CurveKind::Function, QString::fromUtf8(y), {}, {}, 0, 100, 1001}};
    };
    constexpr double twoPi = 6.283185307179586;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The y(x) examples step by 100 / 1000 = 0.1. Half a turn draws the whole rose,
    // since half a turn further on cos(3φ) changes sign and the point falls on the same place.
    static const std::vector<CurveExample> examples{
        function("Синус", "sin(x)"),
        function("Косинус", "cos(x)"),
        function("Тангенс", "tg(x)"),
        function("Арктангенс", "arctg(x)"),
        function("Арксинус", "arcsin(x)"),
        function("Арккосинус", "arccos(x)"),
        function("Гипербола y = 1/x", "1/x"),
        function("Парабола", "x^2"),
        function("Экспонента", "exp(x)"),
        function("Натуральный логарифм", "ln(x)"),
        function("Корень квадратный", "sqrt(x)"),
        {QStringLiteral("Окружность"),
         {CurveKind::Parametric, QStringLiteral("sin(t)"), QStringLiteral("cos(t)"), {}, 0, twoPi, 1001}},
        {QStringLiteral("Спираль Архимеда"),
         {CurveKind::Polar, {}, {}, QStringLiteral("φ"), 0, 3 * twoPi, 3001}},
        {QStringLiteral("Роза r = cos 3φ"),
         {CurveKind::Polar, {}, {}, QStringLiteral("cos(3*φ)"), 0, twoPi / 2, 1001}},
        {QStringLiteral("Эвольвента окружности (R = 10)"),
         {CurveKind::Parametric,
          QStringLiteral("10*(sin(t) - t*cos(t))"),
          QStringLiteral("10*(cos(t) + t*sin(t))"),
          {},
          0,
          2 * twoPi,
          1001}},
    };
    return examples;
}

} // namespace expr
