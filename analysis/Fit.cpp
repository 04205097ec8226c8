// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Fit.h"

#include "analysis/ModelFormula.h"

#include <QLocale>

#include <Eigen/Dense>
#include <gsl/gsl_cdf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>

namespace fit {

namespace {

using Real = long double;
using MatrixL = Eigen::Matrix<Real, Eigen::Dynamic, Eigen::Dynamic>;
using VectorL = Eigen::Matrix<Real, Eigen::Dynamic, 1>;
using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// Stands for any figure that cannot be computed, such as R² of a constant y or sigma without spare
// points; numberText spells it out in words.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Rows folded into the triangle at a time.
constexpr std::size_t kChunk = 256;

// The single source of the built-in formulas: make parses this text and Model::formula writes
// values into it, so both must call it with the same degree. Degree 3 gives b0+b1*x+b2*x^2+b3*x^3.
// A custom model has its own text and gets an empty string here.
QString formulaOf(ModelKind kind, int degree) {
    switch (kind) {
    case ModelKind::Line: return QStringLiteral("b0+b1*x");
    case ModelKind::LineThroughOrigin: return QStringLiteral("b1*x");
    case ModelKind::Polynomial: {
        QString text = QStringLiteral("b0+b1*x");
        for (int k = 2; k <= degree; ++k)
            text += QStringLiteral("+b%1*x^%1").arg(k);
        return text;
    }
    case ModelKind::Exponential: return QStringLiteral("b1*exp(b2*x)");
    case ModelKind::Power: return QStringLiteral("b1*x^b2");
    case ModelKind::Logarithmic: return QStringLiteral("b0+b1*ln(x)");
    case ModelKind::Gauss: return QStringLiteral("b1*exp(-(x-b2)^2/(2*b3^2))");
    case ModelKind::Sine: return QStringLiteral("b1*sin(b2*x+b3)+b4");
    case ModelKind::Logistic: return QStringLiteral("b1/(1+exp(-b2*(x-b3)))");
    case ModelKind::Custom: break;
    }
    return {};
}

// b2 before b10: runs of digits compare by value.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        // Where both names have a digit at the same place, the whole runs of digits are compared
        // as numbers.
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            std::string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            // Leading zeros do not change the value. In a run of zeros only, find_first_not_of
            // gives npos, and the min turns that into erasing the whole run.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            // Without leading zeros the longer run is the larger number, so b2 against b10 is
            // decided by 1 < 2 digits; runs of equal length compare as text. No conversion to an
            // integer means no overflow on long runs.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            // Equal values written differently, such as b1 and b01, still need a fixed order, or
            // the sort would treat two distinct names as equal: the shorter spelling goes first.
            if (ie - i != je - j) return ie - i < je - j;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name is used up, so the name with less left over goes first: b comes before b1. Equal
    // names give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

// Kinds linear in their parameters, solved directly and without starting values. A custom model is
// never counted here, even when its text happens to be linear, as b1*x + b2 is.
bool isLinearKind(ModelKind kind) {
    return kind == ModelKind::Line || kind == ModelKind::LineThroughOrigin ||
           kind == ModelKind::Polynomial || kind == ModelKind::Logarithmic;
}

QString pointText(double x, double y) {
    return QStringLiteral("(x = %1; y = %2)").arg(numberText(x), numberText(y));
}

} // namespace

struct Model::Impl {
    ModelChoice choice;
    QStringList parameters;
    std::string ascii;                  // the formula, parameters by name
    std::vector<std::string> names;     // the same, as the formula reads them
    // Only the first character of a name carries the index; the rest of the name stays at -1, and
    // Model::formula steps over it by the length of the name.
    std::vector<int> positions;         // per character of ascii: the parameter named there, or -1
    ModelFormula formula;
};

QStringList modelTitles() {
    return {
        QStringLiteral("Прямая y = b0 + b1·x"),
        QStringLiteral("Прямая через начало y = b1·x"),
        QStringLiteral("Многочлен"),
        QStringLiteral("Экспонента y = b1·e^(b2·x)"),
        QStringLiteral("Степенная y = b1·x^b2"),
        QStringLiteral("Логарифмическая y = b0 + b1·ln x"),
        QStringLiteral("Гаусс y = b1·e^(−(x − b2)²/(2·b3²))"),
        QStringLiteral("Синусоида y = b1·sin(b2·x + b3) + b4"),
        QStringLiteral("Логистическая y = b1/(1 + e^(−b2·(x − b3)))"),
        QStringLiteral("Своя модель"),
    };
}

// Checks the text, puts the parameters in order, parses the formula and records where each
// parameter stands. Either a complete model comes out or the error to show; a half-built one is
// never returned.
std::variant<Model, expr::ExpressionError> Model::make(const ModelChoice& choice) {
    auto impl = std::make_shared<Impl>();
    impl->choice = choice;
    // The clamped degree is stored, not just used, because Model::formula rebuilds the text from
    // the stored choice and must get the text that positions was made for.
    impl->choice.degree = std::clamp(choice.degree, kMinDegree, kMaxDegree);
    const QString text =
        choice.kind == ModelKind::Custom ? choice.expression : formulaOf(choice.kind, impl->choice.degree);
    auto checked = expr::checkModel(text);
    if (auto* error = std::get_if<expr::ExpressionError>(&checked)) return *error;
    expr::ModelText model = std::get<expr::ModelText>(std::move(checked));
    if (model.parameters.empty())
        return expr::ExpressionError{1, int(text.size()),
                                     QStringLiteral("Позиция 1: в модели нет ни одного параметра — "
                                                    "подбирать нечего; обозначьте параметры именами, "
                                                    "например b1*x + b2")};
    // This order is the order of parameters everywhere after: in the values, the columns of J, the
    // covariance and the lists that startingValues returns. By plain text order b10 would come
    // before b2 and the coefficients of a high polynomial would be mixed up.
    std::sort(model.parameters.begin(), model.parameters.end(), naturalLess);
    auto formula = ModelFormula::parse(model.ascii, model.parameters);
    if (!formula)
        return expr::ExpressionError{1, int(text.size()), QStringLiteral("Позиция 1: выражение записано неправильно")};
    impl->formula = std::move(*formula);
    impl->ascii = model.ascii;
    impl->names = model.parameters;
    for (const std::string& name : model.parameters)
        impl->parameters << QString::fromStdString(name);
    // Where each parameter is named, for writing the formula with values.
    impl->positions.assign(impl->ascii.size(), -1);
    // Cuts the text into whole names, so that b1 is not found inside b10. Names that are no
    // parameters, such as x or exp, are passed over and keep -1.
    for (std::size_t i = 0; i < impl->ascii.size();) {
        const char c = impl->ascii[i];
        const bool start = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
        // A letter right after a digit or a point belongs to a number, as the e of 2e3 does, and
        // does not begin a name.
        const bool afterNumber = i > 0 && (std::isdigit(static_cast<unsigned char>(impl->ascii[i - 1])) ||
                                           impl->ascii[i - 1] == '.');
        if (!start || afterNumber) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < impl->ascii.size() &&
               (std::isalnum(static_cast<unsigned char>(impl->ascii[end])) || impl->ascii[end] == '_'))
            ++end;
        const auto found = std::find(impl->names.begin(), impl->names.end(), impl->ascii.substr(i, end - i));
        if (found != impl->names.end()) impl->positions[i] = int(found - impl->names.begin());
        i = end;
    }
    // From here on the contents are const, which is what lets copies of a Model share one Impl.
    return Model(std::shared_ptr<const Impl>(std::move(impl)));
}

Model::Model(std::shared_ptr<const Impl> impl) : d(std::move(impl)) {}
Model::Model(const Model&) = default;
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(const Model&) = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

const ModelChoice& Model::choice() const { return d->choice; }
const QStringList& Model::parameters() const { return d->parameters; }
bool Model::isLinear() const { return isLinearKind(d->choice.kind); }

double Model::at(double x, std::span<const double> b) const { return d->formula.at(x, b); }

// Passes no place for derivatives, so only the values are computed. The scratch space belongs to
// this call and nothing is kept in the model.
void Model::evaluate(std::span<const double> x, std::span<const double> b, std::span<double> y) const {
    ModelFormula::Scratch scratch;
    d->formula.evaluate(x, b, y, nullptr, scratch);
}

double Model::gradient(double x, std::span<const double> b, std::span<double> gradient) const {
    ModelFormula::Scratch scratch;
    double y = 0;
    // The evaluation writes a full row of derivatives, one per parameter, so it goes into a row of
    // its own first; a caller's shorter span then receives only the leading ones instead of being
    // overrun.
    std::vector<double> row(static_cast<std::size_t>(parameterCount()));
    d->formula.evaluate({&x, 1}, b, {&y, 1}, row.data(), scratch);
    std::copy_n(row.begin(), std::min(row.size(), gradient.size()), gradient.begin());
    return y;
}

QString Model::formula(std::span<const double> b) const {
    // The user's own text keeps its spelling; each parameter becomes its value.
    const QString source =
        d->choice.kind == ModelKind::Custom ? d->choice.expression : formulaOf(d->choice.kind, d->choice.degree);
    QString out;
    // Code points, not UTF-16 units, so that a character outside the basic plane counts as one.
    // The walk relies on ascii having one character for each code point of the source, since
    // positions is indexed by the same i.
    const std::u32string chars = source.toStdU32String();
    for (std::size_t i = 0; i < chars.size();) {
        const int k = i < d->positions.size() ? d->positions[i] : -1;
        if (k < 0) {
            out += QString::fromUcs4(&chars[i], 1);
            ++i;
            continue;
        }
        // A parameter without a value in b becomes NaN and shows as the words for it, instead of
        // reading past the end.
        const double value = std::size_t(k) < b.size() ? b[std::size_t(k)] : kNaN;
        const QString text = numberText(value);
        // Brackets keep the written formula correct next to other signs: b0+b1*x with 1.5 and -2
        // becomes 1,5+(-2)*x. A number with an exponent gets them too, so that a power after it
        // applies to the whole number.
        out += value < 0 || text.contains(u'e') ? QStringLiteral("(%1)").arg(text) : text;
        i += d->names[std::size_t(k)].size();
    }
    return out;
}

// Keeps the order of the points but drops the ones with a NaN or infinite coordinate, so an index
// into Data is not an index into the graph. The solvers count on finite input. Both ends of the
// range belong to it.
Data dataOf(std::span<const StoredPoint> points, std::optional<std::pair<double, double>> xRange) {
    Data data;
    data.x.reserve(points.size());
    data.y.reserve(points.size());
    for (const StoredPoint& p : points) {
        if (!std::isfinite(p.Koordin_X) || !std::isfinite(p.Koordin_Y)) continue;
        if (xRange && (p.Koordin_X < xRange->first || p.Koordin_X > xRange->second)) continue;
        data.x.push_back(p.Koordin_X);
        data.y.push_back(p.Koordin_Y);
    }
    return data;
}

QString numberText(double value) {
    if (std::isnan(value)) return QStringLiteral("не число");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("∞") : QStringLiteral("−∞");
    // The shortest text that reads back as the same double, so nothing is lost by writing a value
    // out and typing it in again; 0.25 gives 0,25 with the decimal comma.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    text.replace(u'.', u',');
    return text;
}

// The probability is the whole area to the left, so a two-sided 95 % interval asks for 0.975,
// which is about 2.228 at 10 degrees of freedom. Without degrees of freedom the answer is NaN,
// which callers must expect.
double studentQuantile(double probability, int degreesOfFreedom) {
    if (degreesOfFreedom <= 0) return kNaN;
    return gsl_cdf_tdist_Pinv(probability, double(degreesOfFreedom));
}

// A missing error means an undetermined parameter only while there are spare points. With as many
// points as parameters no error exists for anyone, and that alone does not make the fit singular.
bool Result::singular() const {
    return std::any_of(errors.begin(), errors.end(), [](const auto& e) { return !e.has_value(); }) &&
           degreesOfFreedom > 0;
}

// ---- Starting values ----------------------------------------------------------------------------

namespace {

// Least squares y ≈ c0 + c1·t, for starting values only.
std::pair<double, double> straightLine(const std::vector<double>& t, const std::vector<double>& y) {
    // Divides by the number of points, so t must not be empty; the callers make sure of at least
    // two.
    const double n = double(t.size());
    const double mt = std::accumulate(t.begin(), t.end(), 0.0) / n;
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double stt = 0, sty = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        stt += (t[i] - mt) * (t[i] - mt);
        sty += (t[i] - mt) * (y[i] - my);
    }
    // When all t are equal there is no slope to find: it becomes 0 and the constant becomes the
    // mean of y.
    const double c1 = stt > 0 ? sty / stt : 0.0;
    return {my - c1 * mt, c1};
}

// The index of the first value that is not strictly positive after the sign, or -1.
int firstNotPositive(const std::vector<double>& v, double sign) {
    // Written as a negated comparison so that NaN is caught as well. Zero fails for either sign,
    // since its logarithm does not exist.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!(sign * v[i] > 0)) return int(i);
    return -1;
}

// The sign most values have (for an exponential that falls below zero).
double majoritySign(const std::vector<double>& v) {
    const auto negative = std::count_if(v.begin(), v.end(), [](double y) { return y < 0; });
    // A tie goes to plus: with two negative values out of four, 4 > 4 is false. Zeros count as not
    // negative.
    return negative * 2 > qsizetype(v.size()) ? -1.0 : 1.0;
}

// For a fixed frequency the sine model is linear in sin, cos and a constant. So a grid of
// frequencies is tried, each solved by linear least squares, and the one with the smallest
// residual sum gives all four starting values. The sum of squares has many local minima over the
// frequency, and a start near the right one is what the later iterations depend on.
std::vector<double> sineStart(const Data& data) {
    // Sorted, and no more than a thousand points for the search of the frequency.
    std::vector<std::size_t> order(data.x.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return data.x[a] < data.x[b]; });
    // Integer division, so thinning begins at 2000 points: 1999 points give step 1 and all stay,
    // 2000 give step 2 and 1000 stay.
    const std::size_t step = std::max<std::size_t>(1, order.size() / 1000);
    std::vector<double> x, y;
    for (std::size_t i = 0; i < order.size(); i += step) {
        x.push_back(data.x[order[i]]);
        y.push_back(data.y[order[i]]);
    }
    const double mean = std::accumulate(y.begin(), y.end(), 0.0) / double(y.size());
    const double span = x.back() - x.front();
    // With all x equal there is no period to look for, and the bounds below would divide by zero.
    // The mean is still a fair level.
    if (!(span > 0)) return {1, 1, 0, mean};
    // Frequencies from half a period over the data to one period per two points.
    const double low = M_PI / span;
    // The search runs over angular frequencies: 100 points over a span of 10 give from about 0.314
    // to 31.4.
    const double high = M_PI * double(x.size()) / span;
    double best = std::numeric_limits<double>::infinity();
    std::vector<double> start{1, 1, 0, mean};
    const int tries = 2000;
    for (int k = 0; k <= tries; ++k) {
        // Steps by a constant ratio, from exactly low at k = 0 to high at the last try, so slow
        // oscillations are searched as finely in relative terms as fast ones.
        const double w = low * std::pow(high / low, double(k) / tries);
        Eigen::MatrixXd a(x.size(), 3);
        Eigen::VectorXd rhs(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            a(Eigen::Index(i), 0) = std::sin(w * x[i]);
            a(Eigen::Index(i), 1) = std::cos(w * x[i]);
            a(Eigen::Index(i), 2) = 1;
            rhs(Eigen::Index(i)) = y[i];
        }
        // Column pivoting copes with columns that are nearly dependent, as sin and cos can be on
        // the sampled points at the ends of the frequency range.
        const Eigen::VectorXd c = a.colPivHouseholderQr().solve(rhs);
        const double rss = (a * c - rhs).squaredNorm();
        if (rss < best) {
            best = rss;
            // A·sin(w·x + f) equals A·cos f · sin(w·x) + A·sin f · cos(w·x), so the amplitude is
            // the length of (c0, c1) and the phase its angle: 3 and 4 give amplitude 5 and phase
            // about 0.927. The amplitude is never negative; the phase carries the sign.
            start = {std::hypot(c(0), c(1)), w, std::atan2(c(1), c(0)), c(2)};
        }
    }
    return start;
}

} // namespace

// Returns one value per parameter in the model's own order, or a message when the data allow no
// estimate. The estimates only need to be near enough for the iterations to converge.
std::variant<std::vector<double>, QString> startingValues(const Model& model, const Data& data) {
    const int p = model.parameterCount();
    const ModelKind kind = model.choice().kind;
    // Nothing is known about a custom formula, so all parameters start at one; zero would often
    // wipe out a product and its derivatives. For the linear kinds fitModel does not use the start
    // at all.
    if (kind == ModelKind::Custom) return std::vector<double>(std::size_t(p), 1.0);
    if (model.isLinear()) return std::vector<double>(std::size_t(p), 0.0);
    if (data.count() < 2)
        return QStringLiteral("Для начальных значений нужны хотя бы две точки, а их %1.").arg(data.count());
    const auto& x = data.x;
    const auto& y = data.y;
    switch (kind) {
    case ModelKind::Exponential: {
        // Data that are mostly negative are mirrored before taking logarithms, and the sign is put
        // back on b1 at the end.
        const double sign = majoritySign(y);
        if (const int bad = firstNotPositive(y, sign); bad >= 0)
            return QStringLiteral("Начальные значения экспоненты находятся по логарифму y, а у точки %1 "
                                  "y %2 0. Введите начальные значения сами.")
                .arg(pointText(x[std::size_t(bad)], y[std::size_t(bad)]), sign > 0 ? "≤" : "≥");
        std::vector<double> ly(y.size());
        // ln|y| = ln|b1| + b2·x is a straight line. For y = 2·e^(0.5·x) the constant is ln 2 and
        // the slope 0.5, which gives back 2 and 0.5. Errors are weighed differently after the
        // logarithm, so this is a start and not the fit.
        std::transform(y.begin(), y.end(), ly.begin(), [&](double v) { return std::log(sign * v); });
        const auto [c0, c1] = straightLine(x, ly);
        return std::vector<double>{sign * std::exp(c0), c1};
    }
    case ModelKind::Power: {
        if (const int bad = firstNotPositive(x, 1); bad >= 0)
            return QStringLiteral("Степенная модель определена только при x > 0, а у точки %1 x ≤ 0.")
                .arg(pointText(x[std::size_t(bad)], y[std::size_t(bad)]));
        const double sign = majoritySign(y);
        if (const int bad = firstNotPositive(y, sign); bad >= 0)
            return QStringLiteral("Начальные значения степенной модели находятся по логарифму y, а у точки "
                                  "%1 y %2 0. Введите начальные значения сами.")
                .arg(pointText(x[std::size_t(bad)], y[std::size_t(bad)]), sign > 0 ? "≤" : "≥");
        // Here both axes are logarithmic: ln|y| = ln|b1| + b2·ln x, so the slope is the exponent.
        std::vector<double> lx(x.size()), ly(y.size());
        std::transform(x.begin(), x.end(), lx.begin(), [](double v) { return std::log(v); });
        std::transform(y.begin(), y.end(), ly.begin(), [&](double v) { return std::log(sign * v); });
        const auto [c0, c1] = straightLine(lx, ly);
        return std::vector<double>{sign * std::exp(c0), c1};
    }
    case ModelKind::Gauss: {
        // The largest by absolute value, so that a dip below zero is found as well as a peak.
        const auto peak = std::max_element(y.begin(), y.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        const double height = *peak;
        const double centre = x[std::size_t(peak - y.begin())];
        double weight = 0, spread = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Dividing by the height makes points on the peak's side positive for a dip too, and
            // points on the other side get no weight. When every y is zero the quotient is NaN,
            // and with 0.0 as the first argument std::max returns 0, which leads to the fallback
            // width.
            const double w = std::max(0.0, y[i] / height);
            weight += w;
            spread += w * (x[i] - centre) * (x[i] - centre);
        }
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        // The weighted standard deviation about the centre. Values 1, 2, 1 at x = -1, 0, 1 weigh
        // 0.5, 1, 0.5, so the spread is 1, the weight 2 and the width about 0.71.
        double width = weight > 0 ? std::sqrt(spread / weight) : 0.0;
        // Only the peak itself had weight: a quarter of the range of x instead, and 1 when all x
        // are equal. The width must not be zero, since the formula divides by it.
        if (!(width > 0)) width = (*hi - *lo) / 4;
        if (!(width > 0)) width = 1;
        return std::vector<double>{height, centre, width};
    }
    case ModelKind::Sine: return sineStart(data);
    case ModelKind::Logistic: {
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        const double top = std::fabs(*hi) >= std::fabs(*lo) ? *hi : *lo;
        // The plateau is put 5 % beyond the extreme value. Otherwise that point would have q = 1
        // and the logarithm below would be of zero; now its q is about 0.952.
        const double level = top * 1.05;
        // Where the curve is halfway up, and how steeply it rises there.
        std::size_t middle = 0;
        for (std::size_t i = 0; i < y.size(); ++i)
            if (std::fabs(y[i] - level / 2) < std::fabs(y[middle] - level / 2)) middle = i;
        std::vector<double> t, z;
        for (std::size_t i = 0; i < y.size(); ++i) {
            const double q = y[i] / level;
            // Points outside the open interval from 0 to 1 have no finite logarithm and are left
            // out; a level of zero makes q NaN or infinite and leaves none.
            if (q > 0 && q < 1) {
                t.push_back(x[i]);
                // From y = level/(1 + e^(−b2·(x − b3))) follows ln(1/q − 1) = −b2·(x − b3), a
                // straight line whose slope is minus the rate.
                z.push_back(std::log(1 / q - 1));
            }
        }
        double rate = 0;
        if (t.size() >= 2) rate = -straightLine(t, z).second;
        // No usable slope: take a rate at which the exponent changes by 4 over the range of x. A
        // rate of zero would make the curve flat and leave b3 without any effect.
        if (!std::isfinite(rate) || rate == 0) {
            const auto [xl, xh] = std::minmax_element(x.begin(), x.end());
            rate = *xh > *xl ? 4 / (*xh - *xl) : 1;
        }
        return std::vector<double>{level, rate, x[middle]};
    }
    default: break;
    }
    return std::vector<double>(std::size_t(p), 1.0);
}

// ---- Solvers ------------------------------------------------------------------------------------

namespace {

// (JᵀJ)⁻¹ from the triangle of J's QR, by the singular values of its column-equilibrated form;
// directions the data cannot determine are left out, and the parameters they touch reported.
struct Inverse {
    MatrixL c;                     // p×p, without the factor s²
    std::vector<bool> undetermined;
};

// With the columns scaled to length 1, R = S·D and S = U·Σ·Vᵀ, so the inverse is D⁻¹·V·Σ⁻²·Vᵀ·D⁻¹,
// with the terms of too small singular values left out. The precision is the relative size below
// which a singular value counts as zero; callers choose it by the arithmetic the triangle was
// computed in.
Inverse inverseOf(const MatrixL& r, Real precision) {
    const Eigen::Index p = r.cols();
    VectorL norms(p);
    for (Eigen::Index j = 0; j < p; ++j)
        norms(j) = r.col(j).norm() > 0 ? r.col(j).norm() : Real(1);
    // Equal column lengths make the cut-off independent of the units of the parameters; without
    // this a parameter of very small effect per unit would look undetermined. A zero column keeps
    // the divisor 1.
    const MatrixL scaled = r * norms.cwiseInverse().asDiagonal();
    Eigen::JacobiSVD<MatrixL> svd(scaled, Eigen::ComputeFullV);
    const VectorL s = svd.singularValues();
    // Eigen sorts the singular values in decreasing order, so the first is the largest.
    const Real limit = s(0) * precision;
    MatrixL c = MatrixL::Zero(p, p);
    Inverse inv;
    inv.undetermined.assign(std::size_t(p), false);
    for (Eigen::Index k = 0; k < p; ++k) {
        const auto v = svd.matrixV().col(k);
        if (s(k) > limit && s(k) > 0) {
            c += v * v.transpose() / (s(k) * s(k));
            continue;
        }
        // A direction left out touches the parameters that have a noticeable part in it. For
        // b1*b2*x the data fix only the product, so the lost direction involves both and both are
        // reported.
        for (Eigen::Index j = 0; j < p; ++j)
            if (std::fabs(double(v(j))) > 1e-6) inv.undetermined[std::size_t(j)] = true;
    }
    inv.c = norms.cwiseInverse().asDiagonal() * c * norms.cwiseInverse().asDiagonal();
    return inv;
}

// A parameter the data does not determine: no error, and no part in the band.
void undetermined(Result& r, int i) {
    const int p = int(r.errors.size());
    r.errors[std::size_t(i)].reset();
    // Clears the row and the column alike, which keeps the matrix symmetric and removes the
    // parameter's cross terms from the band. The errors must already have their size when this is
    // called.
    for (int j = 0; j < p; ++j)
        r.covariance[std::size_t(i * p + j)] = r.covariance[std::size_t(j * p + i)] = 0;
}

// The figures of a fit, from its residual sum of squares and (JᵀJ)⁻¹.
Result statistics(const Model& model, const Data& data, std::vector<double> b, Real rss, const Inverse& inv,
                  int iterations, const QString& reason, std::optional<Real> knownTotal = {}) {
    // Common to all solvers. The inverse comes without s², which is applied here; b, the residual
    // sum and the inverse must belong to the same point. knownTotal lets a caller that has already
    // summed the squares of y save a pass.
    Result r;
    const int n = data.count(), p = model.parameterCount();
    r.values = std::move(b);
    r.points = n;
    r.degreesOfFreedom = n - p;
    r.rss = double(rss);
    r.iterations = iterations;
    r.stopReason = reason;
    const bool origin = model.choice().kind == ModelKind::LineThroughOrigin;
    Real total = knownTotal.value_or(0);
    // The total handed in already follows the convention of its model: about zero through the
    // origin, about the mean otherwise.
    if (knownTotal) {
    } else if (origin) {
        // Without a constant term the model is compared with y = 0 and not with the mean, so the
        // squares are taken as they are; the adjusted R² then divides by n instead of n − 1.
        for (double y : data.y) total += Real(y) * y;
    } else {
        Real mean = 0;
        for (double y : data.y) mean += y;
        mean /= n;
        for (double y : data.y) total += (y - mean) * (y - mean);
    }
    // A constant y has no spread to explain, so R² is not defined there and stays NaN.
    r.r2 = total > 0 ? double(1 - rss / total) : kNaN;
    const int dof = r.degreesOfFreedom;
    // Both sums are divided by their degrees of freedom. With 5 points, 2 parameters, a residual
    // sum of 1 and a total of 10 this is 1 − (1/3)/(10/4), about 0.867, against a plain R² of 0.9.
    r.adjustedR2 = dof > 0 && total > 0 ? double(1 - (rss / dof) / (total / (origin ? n : n - 1))) : kNaN;
    r.sigma = dof > 0 ? double(std::sqrt(rss / dof)) : kNaN;
    // With no spare points the scatter cannot be estimated: the covariance becomes zero and the
    // loop below leaves every error empty.
    const Real s2 = dof > 0 ? rss / dof : Real(0);
    r.covariance.assign(std::size_t(p * p), 0.0);
    r.errors.assign(std::size_t(p), std::nullopt);
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j < p; ++j)
            r.covariance[std::size_t(i * p + j)] = double(inv.c(i, j) * s2);
        if (dof > 0 && !inv.undetermined[std::size_t(i)])
            r.errors[std::size_t(i)] = double(std::sqrt(inv.c(i, i) * s2));
    }
    // An error beyond what a double holds (a column of J of 1e-1000, which long double still
    // tells from zero) says as much as none: the parameter is not determined, and it stays out of
    // the band, which would otherwise be infinite.
    for (int i = 0; i < p; ++i)
        if (!r.errors[std::size_t(i)] || !std::isfinite(*r.errors[std::size_t(i)])) undetermined(r, i);
    return r;
}

// A failure without a best point, which fitModel passes on at once instead of trying again.
Failure failure(QString message) {
    return Failure{std::move(message), std::nullopt, false};
}

// Catches the first point with x ≤ 0 before any logarithm or power is taken of it, so the user is
// told which point it is. The other built-in kinds and custom models are not checked here.
std::optional<Failure> checkDomain(const Model& model, const Data& data) {
    const ModelKind kind = model.choice().kind;
    if (kind != ModelKind::Power && kind != ModelKind::Logarithmic) return std::nullopt;
    for (int i = 0; i < data.count(); ++i)
        if (!(data.x[std::size_t(i)] > 0))
            return failure(QStringLiteral("%1 модель определена только при x > 0, а у точки %2 x ≤ 0.")
                               .arg(kind == ModelKind::Power ? QStringLiteral("Степенная")
                                                             : QStringLiteral("Логарифмическая"),
                                    pointText(data.x[std::size_t(i)], data.y[std::size_t(i)])));
    return std::nullopt;
}

// A straight line by centred sums in two passes, and a third for the residuals when they are
// below a millionth of the spread of y (there the short formula would cancel more than six of
// its sixteen digits). Centred, the sums
// keep the digits the QR decomposition would, at the cost of a plain pass or two.
std::optional<Result> straightLine(const Model& model, const Data& data, bool origin) {
    // Nothing is returned when x has no spread to divide by; fitModel then falls through to
    // linearModel, which can deal with undetermined parameters.
    const std::size_t n = data.x.size();
    const double* x = data.x.data();
    const double* y = data.y.data();
    const QString direct = QStringLiteral("решение найдено напрямую");
    if (origin) {
        double sxx = 0, sxy = 0, syy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sxx += x[i] * x[i];
            sxy += x[i] * y[i];
            syy += y[i] * y[i];
        }
        if (!(sxx > 0)) return std::nullopt;
        const double b1 = sxy / sxx;
        double rss = syy - b1 * sxy;
        // The negated comparison also sends a NaN or a slightly negative difference to the direct
        // sum.
        if (!(rss > syy * 1e-6)) {
            rss = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double e = y[i] - b1 * x[i];
                rss += e * e;
            }
        }
        // J is the single column x, so (JᵀJ)⁻¹ is just 1/Σx².
        Inverse inv{MatrixL::Constant(1, 1, 1 / Real(sxx)), {false}};
        return statistics(model, data, {b1}, std::max(rss, 0.0), inv, 0, direct, syy);
    }
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double mx = sx / double(n), my = sy / double(n);
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    if (!(sxx > 0)) return std::nullopt;
    const double b1 = sxy / sxx;
    // The fitted line passes through the point of the means.
    const double b0 = my - b1 * mx;
    // For x = 0, 1, 2 and y = 1, 3, 5 the sums are sxx = 2, sxy = 4 and syy = 8, so b1 = 2, b0 = 1
    // and this gives 8 − 2·4 = 0; the test below then recomputes it from the residuals.
    double rss = syy - b1 * sxy;
    if (!(rss > syy * 1e-6)) {
        rss = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Centred as well: the large parts of x and y are subtracted before the small residual
            // is formed.
            const double e = (y[i] - my) - b1 * (x[i] - mx);
            rss += e * e;
        }
    }
    MatrixL c(2, 2);
    const Real lx = mx, lsxx = sxx;
    // The inverse of JᵀJ for the columns 1 and x, in terms of the centred sums. For x = 1, 2, 3
    // the mean is 2 and sxx is 2, so the rows are 7/3, −1 and −1, 1/2.
    c << 1 / Real(n) + lx * lx / lsxx, -lx / lsxx, -lx / lsxx, 1 / lsxx;
    return statistics(model, data, {b0, b1}, std::max(rss, 0.0), Inverse{c, {false, false}}, 0, direct, syy);
}

// Folds rows [a | y] into the triangle of their QR decomposition, a block at a time: the whole
// matrix is never held, and orthogonal steps keep the digits the normal equations would lose.
template <class Scalar> class RowFolder {
public:
    using M = Eigen::Matrix<Scalar, Eigen::Dynamic, Eigen::Dynamic>;
    // The block has room for the old triangle and kChunk new rows, so fold must never be given
    // more than kChunk rows at a time.
    explicit RowFolder(int columns) : m_q(columns), m_r(M::Zero(columns, columns)), m_block(columns + Eigen::Index(kChunk), columns) {}
    // rows: row-major, count × columns.
    void fold(const Scalar* rows, std::size_t count) {
        // The old triangle stands in for all rows folded before: RᵀR equals the sum of their
        // products, so the decomposition of the triangle stacked on the new rows has the same R,
        // up to signs, as that of all rows together.
        m_block.topRows(m_q) = m_r;
        for (std::size_t i = 0; i < count; ++i)
            for (Eigen::Index j = 0; j < m_q; ++j)
                m_block(m_q + Eigen::Index(i), j) = rows[i * std::size_t(m_q) + std::size_t(j)];
        const Eigen::Index used = m_q + Eigen::Index(count);
        Eigen::HouseholderQR<M> qr(m_block.topRows(used));
        // Eigen keeps the Householder vectors below the diagonal of the same matrix; only the
        // upper part is R.
        m_r = qr.matrixQR().topRows(std::min(used, m_q)).template triangularView<Eigen::Upper>();
        if (used < m_q) m_r.conservativeResize(m_q, m_q);
    }
    // After rows [a | y] the top left block is R of a, and the last column above the corner is z =
    // Qᵀy, cut to the first p entries. The solvers need nothing else from the data to make a step.
    const M& triangle() const { return m_r; }
    // A zero triangle is the state of having seen no rows.
    void reset() { m_r.setZero(); }

private:
    Eigen::Index m_q;
    M m_r;
    M m_block;
};

// Linear models by the QR decomposition of the design matrix in long double, in powers of
// t = (u − m)/h, where u is x (ln x for the logarithm) and m, h centre and scale it to [−1, 1]:
// there the columns are far from parallel. The coefficients are then carried back to powers of u.
Result linearModel(const Model& model, const Data& data) {
    const ModelKind kind = model.choice().kind;
    const int p = model.parameterCount();
    const std::size_t n = data.x.size();
    const bool origin = kind == ModelKind::LineThroughOrigin;
    // Logarithms and powers are taken in long double, since rounding in the basis would pass
    // straight into the columns.
    auto basis = [&](double x) { return kind == ModelKind::Logarithmic ? std::log(Real(x)) : Real(x); };
    Real lo = std::numeric_limits<Real>::infinity(), hi = -lo;
    for (double x : data.x) {
        lo = std::min(lo, basis(x));
        hi = std::max(hi, basis(x));
    }
    // Through the origin there is no constant to absorb a shift, so only the scale applies.
    const Real m = origin ? Real(0) : (lo + hi) / 2;
    // For x from 10 to 30 the centre is 20 and h is 10, so t runs from −1 to 1. Through the origin
    // h is the largest |x|.
    Real h = origin ? std::max(std::fabs(lo), std::fabs(hi)) : (hi - lo) / 2;
    // With all x equal t is zero everywhere; dividing by 1 keeps it finite, and inverseOf finds
    // the columns that have become empty.
    if (!(h > 0)) h = 1;
    const int first = origin ? 1 : 0; // the lowest power
    auto row = [&](double x, Real* out) {
        const Real t = (basis(x) - m) / h;
        Real power = first == 1 ? t : Real(1);
        for (int k = 0; k < p; ++k) {
            out[k] = power;
            power *= t;
        }
    };
    // One column more than there are parameters: y is carried along as the last, so Qᵀy comes out
    // without storing Q.
    RowFolder<Real> folder(p + 1);
    std::vector<Real> rows(kChunk * std::size_t(p + 1));
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t count = std::min(kChunk, n - from);
        for (std::size_t i = 0; i < count; ++i) {
            Real* out = rows.data() + i * std::size_t(p + 1);
            row(data.x[from + i], out);
            out[p] = data.y[from + i];
        }
        folder.fold(rows.data(), count);
    }
    const MatrixL rAll = folder.triangle();
    const MatrixL r = rAll.topLeftCorner(p, p);
    const VectorL z = rAll.topRightCorner(p, 1);
    const Inverse inv = inverseOf(r, Real(1e-17));
    // The least-squares solution within the directions the data determines: c = (RᵀR)⁺Rᵀz.
    const VectorL c = inv.c * (r.transpose() * z);
    // b = T·c: (u − m)^j / h^j expanded by the binomial theorem.
    MatrixL t = MatrixL::Zero(p, p);
    for (int j = 0; j < p; ++j) {
        const int power = j + first;
        Real binomial = 1;
        // Step by step from the highest power down. For the square with m = 20 and h = 10 the
        // binomials are 1, 2, 1 and the column reads 0.01 for u², −0.4 for u and 4 for the
        // constant. With m = 0 the zeroth power is still 1, so only the scaling remains.
        for (int k = power; k >= first; --k) {
            // The coefficient of u^k in (u − m)^power / h^power.
            t(k - first, j) = binomial * std::pow(-m, Real(power - k)) / std::pow(h, Real(power));
            binomial = binomial * Real(k) / Real(power - k + 1);
        }
    }
    const VectorL bl = t * c;
    std::vector<double> b(static_cast<std::size_t>(p));
    for (int k = 0; k < p; ++k)
        b[std::size_t(k)] = double(bl(k));
    Inverse carried = inv;
    // As b = T·c, its covariance is T·C·Tᵀ, including the cross terms that the band needs.
    carried.c = t * inv.c * t.transpose();
    std::fill(carried.undetermined.begin(), carried.undetermined.end(), false);
    // A coefficient of u takes its value from every coefficient of t with a nonzero entry in its
    // row of T, so it is undetermined as soon as one of those is. The old flags refer to powers of
    // t and are cleared first.
    for (int j = 0; j < p; ++j)
        if (inv.undetermined[std::size_t(j)])
            for (int k = 0; k < p; ++k)
                if (t(k, j) != 0) carried.undetermined[std::size_t(k)] = true;
    // The residuals in the basis that was solved, where they keep their digits.
    std::vector<Real> one(static_cast<std::size_t>(p));
    Real rss = 0;
    for (std::size_t i = 0; i < n; ++i) {
        row(data.x[i], one.data());
        Real f = 0;
        for (int k = 0; k < p; ++k)
            f += one[std::size_t(k)] * c(k);
        const Real e = data.y[i] - f;
        rss += e * e;
    }
    return statistics(model, data, std::move(b), rss, carried, 0, QStringLiteral("решение найдено напрямую"));
}

// One pass over the data at b: the residual sum of squares, and with a folder the triangle of
// [J | r]. False when the model is undefined somewhere; then where gives the first such point.
template <class T> class Evaluator {
public:
    using Scratch = std::conditional_t<std::is_same_v<T, double>, ModelFormula::Scratch, ModelFormula::LongScratch>;
    // Holds references to the formula and the data, which must outlive it. The buffers are made
    // once for a full chunk and reused in every pass.
    Evaluator(const ModelFormula& formula, const Data& data) : m_formula(formula), m_data(data) {
        const std::size_t p = std::size_t(formula.parameterCount());
        m_y.resize(kChunk);
        m_j.resize(kChunk * p);
        m_rows.resize(kChunk * (p + 1));
    }
    // After false neither rss nor the folder can be used: they hold only the part summed before
    // the bad point.
    bool run(std::span<const T> b, Real& rss, RowFolder<T>* folder, int* where = nullptr) {
        const std::size_t n = m_data.x.size();
        const std::size_t p = std::size_t(m_formula.parameterCount());
        rss = 0;
        if (folder) folder->reset();
        for (std::size_t from = 0; from < n; from += kChunk) {
            const std::size_t m = std::min(kChunk, n - from);
            // Derivatives are asked for only when there is a folder to take them, so a plain
            // evaluation costs less.
            m_formula.evaluate({m_data.x.data() + from, m}, b, std::span<T>(m_y.data(), m),
                               folder ? m_j.data() : nullptr, m_scratch);
            for (std::size_t i = 0; i < m; ++i) {
                // Model minus data, not the reverse: the derivatives of e are then J itself, and
                // the steps solve for minus z.
                const T e = m_y[i] - T(m_data.y[from + i]);
                bool finite = std::isfinite(e);
                if (folder) {
                    T* out = m_rows.data() + i * (p + 1);
                    for (std::size_t k = 0; k < p; ++k) {
                        out[k] = m_j[i * p + k];
                        // A derivative that is not finite spoils the triangle as much as a bad
                        // value would, so it ends the pass too.
                        finite = finite && std::isfinite(out[k]);
                    }
                    out[p] = e;
                }
                if (!finite) {
                    if (where) *where = int(from + i);
                    return false;
                }
                // Summed in long double even when the model runs in double, so that the small
                // gains of late steps do not drown in the rounding of the sum.
                rss += Real(e) * Real(e);
            }
            if (folder) folder->fold(m_rows.data(), m);
        }
        return true;
    }

private:
    const ModelFormula& m_formula;
    const Data& m_data;
    Scratch m_scratch;
    std::vector<T> m_y, m_j, m_rows;
};

// Gauss–Newton steps in long double from where the damped run stopped: there the residuals keep
// the digits a double rounds away, which ill-conditioned problems need. A step is kept only when
// it lowers the sum of squares; b, rss and r (the triangle of J) become those of the point kept.
// False when the model cannot be evaluated there in long double, and nothing changes.
bool refine(const ModelFormula& formula, const Data& data, std::vector<double>& b, Real& rss, MatrixL& r) {
    const int p = formula.parameterCount();
    Evaluator<Real> evaluator(formula, data);
    RowFolder<Real> folder(p + 1);
    std::vector<Real> at(b.begin(), b.end()), trial(at.size());
    Real here = 0;
    if (!evaluator.run(at, here, &folder)) return false;
    const Real start = here;
    for (int step = 0; step < 4; ++step) {
        const MatrixL tri = folder.triangle().topLeftCorner(p, p);
        const VectorL z = folder.triangle().topRightCorner(p, 1);
        const Inverse inv = inverseOf(tri, Real(1e-17));
        // The full step without damping. Directions the data do not determine are missing from
        // inv.c, so the parameters do not drift along them.
        const VectorL delta = -(inv.c * (tri.transpose() * z));
        Real size = 0, move = 0;
        for (int k = 0; k < p; ++k) {
            trial[std::size_t(k)] = at[std::size_t(k)] + delta(k);
            size += at[std::size_t(k)] * at[std::size_t(k)];
            move += delta(k) * delta(k);
        }
        Real there = 0;
        RowFolder<Real> next(p + 1);
        // An equal sum is still accepted, while a NaN or an undefined point ends the loop with the
        // last good point in place.
        if (!evaluator.run(trial, there, &next) || !(there <= here)) break;
        at = trial;
        here = there;
        folder = next;
        // The squares are compared, so this means a step shorter than 1e-18 of the parameters.
        if (move <= Real(1e-36) * size) break;
    }
    // What is reported is the point in doubles, so its figures are those of that point.
    std::vector<Real> rounded(at.size());
    for (std::size_t k = 0; k < at.size(); ++k)
        rounded[k] = Real(double(at[k]));
    Real final = 0;
    RowFolder<Real> last(p + 1);
    if (!evaluator.run(rounded, final, &last)) return false;
    // Compared with the sum at the start, not at the refined point: rounding may lose a little of
    // the gain, but the result must not be worse than what came in.
    if (final <= start) {
        for (std::size_t k = 0; k < at.size(); ++k)
            b[k] = double(at[k]);
        rss = final;
        r = last.triangle().topLeftCorner(p, p);
        return true;
    }
    // Rounded back to doubles the refined point is no better: the figures of the start, in long
    // double.
    Real again = 0;
    RowFolder<Real> first(p + 1);
    std::vector<Real> original(b.begin(), b.end());
    if (!evaluator.run(original, again, &first)) return false;
    rss = again;
    r = first.triangle().topLeftCorner(p, p);
    return true;
}

} // namespace

// Gives the solver functions, which are not members of Model, the parsed formula held in its Impl.
struct ModelAccess {
    static const ModelFormula& formula(const Model& model) { return model.d->formula; }
};

namespace {

// One run of Levenberg–Marquardt (Nielsen's damping, Moré's scaling by the columns of J unless
// scaled is false) from start; firstIteration counts on from earlier runs for the progress shown.
std::variant<Result, Failure> levenbergMarquardt(const Model& model, const ModelFormula& formula, const Data& data,
                                                 std::span<const double> start, const Options& options,
                                                 double initialDamping, bool scaled, int firstIteration) {
    const int p = model.parameterCount();
    Evaluator<double> evaluator(formula, data);
    RowFolder<double> folder(p + 1);
    std::vector<double> b(start.begin(), start.end());
    Real rss = 0;
    int where = -1;
    // The start must have finite values and derivatives at every point. The failure carries no
    // best point, so fitModel does not repeat it with other damping, which could not help from the
    // same start.
    if (!evaluator.run(std::span<const double>(b), rss, &folder, &where)) {
        const std::size_t i = std::size_t(where);
        return failure(QStringLiteral("Модель не определена при начальных значениях параметров: в точке %1 "
                                      "её значение или производная — не число. Задайте другие начальные "
                                      "значения.")
                           .arg(pointText(data.x[i], data.y[i])));
    }
    // Copies of the blocks, because the folder itself is swapped with the trial one after each
    // accepted step.
    auto triangle = [&] { return Matrix(folder.triangle().topLeftCorner(p, p)); };
    auto rhs = [&] { return Vector(folder.triangle().topRightCorner(p, 1)); };
    Matrix r = triangle();
    Vector z = rhs();
    Vector scale = Vector::Zero(p);
    // A scale only grows during a run: a column that shrinks for a while does not suddenly free
    // its parameter for huge steps. A column that is zero gets 1, so the damping still holds that
    // parameter.
    auto updateScale = [&] {
        if (!scaled) {
            scale.setOnes();
            return;
        }
        for (int j = 0; j < p; ++j)
            scale(j) = std::max(scale(j), r.col(j).norm());
        for (int j = 0; j < p; ++j)
            if (!(scale(j) > 0)) scale(j) = 1;
    };
    updateScale();
    // How much each parameter mattered at the start: one whose column of J has since all but
    // vanished sits on a plateau (an exponent run off to infinity), which is no answer.
    Vector mattered(p);
    for (int j = 0; j < p; ++j)
        mattered(j) = r.col(j).norm();
    double mu = initialDamping, nu = 2;
    int iteration = 0;
    QString reason;
    Matrix a(2 * p, p);
    Vector w(2 * p);
    std::vector<double> trial(static_cast<std::size_t>(p));
    RowFolder<double> trialFolder(p + 1);
    int tiny = 0;
    for (;;) {
        // An exact fit ends the run at once; refine is skipped for it below as well.
        if (rss == 0) {
            reason = QStringLiteral("остатки равны нулю");
            break;
        }
        if (iteration >= options.maxIterations) {
            // The limit is a failure, but with the full figures of the best point, so that
            // fitModel can compare it with other attempts. 1e-14 suits a triangle computed in
            // double.
            Result best = statistics(model, data, b, rss, inverseOf(MatrixL(r.cast<Real>()), Real(1e-14)), iteration,
                                     QStringLiteral("достигнут предел итераций"));
            QStringList values;
            for (int k = 0; k < p; ++k)
                values << QStringLiteral("%1 = %2").arg(model.parameters()[k], numberText(b[std::size_t(k)]));
            return Failure{QStringLiteral("Решение не сошлось за %1 итераций. Лучшая найденная точка: %2; сумма "
                                          "квадратов остатков %3.")
                               .arg(iteration)
                               .arg(values.join(QStringLiteral(", ")), numberText(double(rss))),
                           std::move(best), false};
        }
        ++iteration;
        // The callback stops the run by returning false. The count includes earlier attempts, so
        // it does not go back when a new one begins.
        if (options.progress && !options.progress(firstIteration + iteration, double(rss)))
            return Failure{QStringLiteral("Подбор отменён."), std::nullopt, true};
        // The damped step: min ‖Rδ + z‖² + μ‖Dδ‖², by QR of the stacked system.
        a.topRows(p) = r;
        // The lower rows make the stacked matrix of full rank even when R is singular, since mu
        // and every scale are positive.
        a.bottomRows(p) = (std::sqrt(mu) * scale).asDiagonal();
        w.head(p) = -z;
        w.tail(p).setZero();
        const Vector step = a.householderQr().solve(w);
        const double stepNorm = (scale.asDiagonal() * step).norm();
        const double size = (scale.asDiagonal() * Eigen::Map<const Vector>(b.data(), p)).norm();
        if (!std::isfinite(stepNorm)) {
            reason = QStringLiteral("шаг не определён");
            break;
        }
        // Measured in the same scaled lengths as the damping. The tiny addend lets the test work
        // when all parameters are zero.
        if (stepNorm <= 1e-15 * (size + 1e-300)) {
            reason = QStringLiteral("шаг меньше точности вычислений");
            break;
        }
        for (int k = 0; k < p; ++k)
            trial[std::size_t(k)] = b[std::size_t(k)] + step(k);
        // The decrease the linearised model promises. The part of the residuals outside the
        // columns of J is the same before and after and cancels, so p numbers are enough.
        const double predicted = z.squaredNorm() - (r * step + z).squaredNorm();
        Real trialRss = 0;
        const bool defined = evaluator.run(std::span<const double>(trial), trialRss, &trialFolder);
        // A trial point where the model is undefined counts as a step that made things worse: the
        // damping grows and a shorter step follows.
        const double actual = defined ? double(rss - trialRss) : -1;
        const double ratio = predicted > 0 ? actual / predicted : -1;
        if (defined && actual > 0 && ratio > 0) {
            b = trial;
            // Taken before rss is replaced, as it needs both the old and the new sum.
            const bool small = double(rss - trialRss) <= 1e-15 * double(rss);
            rss = trialRss;
            std::swap(folder, trialFolder);
            r = triangle();
            z = rhs();
            updateScale();
            // A ratio of 1 cuts the damping to a third, 0.5 leaves it unchanged, and 0.1
            // multiplies it by about 1.51 although the step was accepted.
            mu *= std::max(1.0 / 3.0, 1 - std::pow(2 * ratio - 1, 3));
            nu = 2;
            // A few steps in a row that change nothing: as close as the arithmetic allows.
            tiny = small ? tiny + 1 : 0;
            if (tiny >= 3) {
                reason = QStringLiteral("сумма квадратов больше не уменьшается");
                break;
            }
        } else {
            // Each rejection in a row raises the damping faster: three of them multiply it by
            // 2·4·8 = 64. An accepted step sets the factor back to 2.
            mu *= nu;
            nu *= 2;
            // Even the shortest steps bring no gain, so the current point is returned as the
            // result.
            if (mu > 1e300 || !std::isfinite(mu)) {
                reason = QStringLiteral("сумма квадратов больше не уменьшается");
                break;
            }
        }
    }
    MatrixL final = r.cast<Real>();
    Real precision = Real(1e-14);
    // On success b, rss and the triangle have all been replaced by their long double versions, and
    // the finer cut-off applies; otherwise the double triangle keeps the coarser one.
    if (rss > 0 && refine(formula, data, b, rss, final)) precision = Real(1e-17);
    Result result = statistics(model, data, std::move(b), rss, inverseOf(final, precision), iteration, reason);
    // Such a parameter loses its error even if the inverse gave it one, which is how fitModel
    // recognises a plateau and tries again. A column that was zero from the start fails the test
    // too.
    for (int j = 0; j < p; ++j)
        if (!(r.col(j).norm() > 1e-25 * mattered(j))) undetermined(result, j);
    return result;
}

} // namespace

// Picks the solver: centred sums for the two straight lines, QR for the other linear kinds, and
// iterations from start for the rest. The data are checked first, and start matters only to the
// iterations.
std::variant<Result, Failure> fitModel(const Model& model, const Data& data, std::span<const double> start,
                                       const Options& options) {
    const int p = model.parameterCount();
    if (data.count() < p)
        return failure(QStringLiteral("Точек меньше, чем параметров: %1 точек на %2 параметров. Нужно хотя бы "
                                      "%2 точек.")
                           .arg(data.count())
                           .arg(p));
    if (auto bad = checkDomain(model, data)) return *bad;
    const ModelKind kind = model.choice().kind;
    // When all x are equal straightLine returns nothing, and the line goes on to linearModel, as
    // polynomials do.
    if (kind == ModelKind::Line || kind == ModelKind::LineThroughOrigin)
        if (auto line = straightLine(model, data, kind == ModelKind::LineThroughOrigin)) return *line;
    if (model.isLinear()) return linearModel(model, data);
    if (int(start.size()) != p) return failure(QStringLiteral("Начальные значения заданы не для всех параметров."));
    for (int k = 0; k < p; ++k)
        if (!std::isfinite(start[std::size_t(k)]))
            return failure(QStringLiteral("Начальное значение параметра %1 — не число.").arg(model.parameters()[k]));
    // A run may end on a plateau where a parameter no longer matters (an exponent run off to
    // infinity): then the same start is tried with other damping and scaling, and the best kept.
    struct Attempt {
        double damping;
        bool scaled;
    };
    // Tried in this order until one is sound: light damping, medium damping, light damping without
    // scaling, and heavy damping with short cautious steps.
    constexpr Attempt kAttempts[] = {{1e-3, true}, {1.0, true}, {1e-3, false}, {1e3, true}};
    std::optional<std::variant<Result, Failure>> best;
    // A run stopped by the limit competes with the sum of its best point.
    auto rssOf = [](const std::variant<Result, Failure>& r) {
        if (const auto* ok = std::get_if<Result>(&r)) return ok->rss;
        const auto& f = std::get<Failure>(r);
        return f.best ? f.best->rss : std::numeric_limits<double>::infinity();
    };
    // Every parameter must have an error. With as many points as parameters none has one, so no
    // outcome is sound and the smaller sum alone decides.
    auto sound = [](const std::variant<Result, Failure>& r) {
        const auto* ok = std::get_if<Result>(&r);
        return ok && std::all_of(ok->errors.begin(), ok->errors.end(), [](const auto& e) { return e.has_value(); });
    };
    int used = 0;
    for (const Attempt& attempt : kAttempts) {
        auto outcome = levenbergMarquardt(model, ModelAccess::formula(model), data, start, options, attempt.damping,
                                          attempt.scaled, used);
        // Cancelling ends everything, even if an earlier attempt gave a result. Past this line a
        // failure is certain to have a best point, which the next statement relies on.
        if (const auto* f = std::get_if<Failure>(&outcome); f && (f->cancelled || !f->best)) return outcome;
        used += std::holds_alternative<Result>(outcome) ? std::get<Result>(outcome).iterations
                                                        : std::get<Failure>(outcome).best->iterations;
        // A sound outcome beats one that is not, whatever their sums: a plateau can have a low sum
        // and still be no answer. Between equals the smaller sum wins, and a tie keeps the earlier
        // one.
        const bool better = !best || (sound(outcome) && !sound(*best)) ||
                            (sound(outcome) == sound(*best) && rssOf(outcome) < rssOf(*best));
        if (better) best = std::move(outcome);
        if (sound(*best) || !options.retry) break;
    }
    return std::move(*best);
}

// The 95 % band of the fitted curve itself: y ± t·√(gᵀ·C·g), where g is the gradient by the
// parameters and C the covariance, which already contains s². The scatter of single points around
// the curve is not added, so many of them may lie outside.
void confidenceBand(const Model& model, const Result& result, std::span<const double> x, std::span<double> lower,
                    std::span<double> upper) {
    const int p = model.parameterCount();
    // Leaves 2.5 % on each side, which makes the band two-sided at 95 %.
    const double t = studentQuantile(0.975, result.degreesOfFreedom);
    std::vector<double> g(static_cast<std::size_t>(p));
    for (std::size_t i = 0; i < x.size() && i < lower.size() && i < upper.size(); ++i) {
        const double y = model.gradient(x[i], result.values, g);
        double variance = 0;
        for (int a = 0; a < p; ++a)
            for (int c = 0; c < p; ++c)
                variance += g[std::size_t(a)] * result.covariance[std::size_t(a * p + c)] * g[std::size_t(c)];
        // Rounding can make the quadratic form slightly negative where the band is very narrow,
        // and the root must not turn that into NaN. Without spare points t is NaN and both bounds
        // become NaN, so no band exists.
        const double half = std::isfinite(t) ? t * std::sqrt(std::max(variance, 0.0)) : kNaN;
        lower[i] = y - half;
        upper[i] = y + half;
    }
}

} // namespace fit
