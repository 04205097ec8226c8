// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ModelFormula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace fit {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// Needed by the derivative of lg, which is da / (a * ln 10).
constexpr double kLn10 = 2.302585092994046;

// Ties a spelling to its op. Spellings may share an op, as tg and tan do, and name() compares
// whole words, so the order of the rows does not matter.
struct FunctionName {
    const char* name;
    ModelFormula::Op op;
    int args;
};

// The log row serves the form with one argument, the natural logarithm; name() handles log(a;b)
// itself.
constexpr FunctionName kFunctions[] = {
    {"sin", ModelFormula::Op::Sin, 1},      {"cos", ModelFormula::Op::Cos, 1},
    {"tg", ModelFormula::Op::Tan, 1},       {"tan", ModelFormula::Op::Tan, 1},
    {"ctg", ModelFormula::Op::Cot, 1},      {"arcsin", ModelFormula::Op::Asin, 1},
    {"arccos", ModelFormula::Op::Acos, 1},  {"arctg", ModelFormula::Op::Atan, 1},
    {"atan", ModelFormula::Op::Atan, 1},    {"ln", ModelFormula::Op::Ln, 1},
    {"lg", ModelFormula::Op::Lg, 1},        {"log", ModelFormula::Op::Ln, 1},
    {"exp", ModelFormula::Op::Exp, 1},      {"sqrt", ModelFormula::Op::Sqrt, 1},
    {"abs", ModelFormula::Op::Abs, 1},      {"sign", ModelFormula::Op::Sign, 1},
    {"floor", ModelFormula::Op::Floor, 1},  {"ceil", ModelFormula::Op::Ceil, 1},
};

// Recursive descent with the typed formulas' precedence: signs bind like * and /, ^ binds
// tighter and to the right, and its exponent may carry a sign.
class Parser {
public:
    // Only references are kept, so the text and the parameter list must outlive the parser.
    Parser(const std::string& text, const std::vector<std::string>& parameters)
        : m_text(text), m_parameters(parameters) {}

    // Succeeds only when the whole text was used: the x left over in 2x is an error, as no
    // multiplication is implied. The steps are moved out, so a parser serves one run.
    std::optional<std::vector<ModelFormula::Step>> run() {
        const int root = sum();
        skip();
        if (!m_ok || root < 0 || m_at != m_text.size()) return std::nullopt;
        return std::move(m_steps);
    }

private:
    using Op = ModelFormula::Op;

    void skip() {
        while (m_at < m_text.size() && m_text[m_at] == ' ')
            ++m_at;
    }
    bool take(char c) {
        skip();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Appends a step and returns its index. Operands are already in the list, so a step reads only
    // smaller indices and one forward pass can evaluate them all. varies is worked out here,
    // whatever the caller passed. With parameters p and q, p+q*x becomes p, q, x, step 1 * step 2,
    // step 0 + step 3, where only x does not vary.
    int add(ModelFormula::Step step) {
        step.varies = (step.op == Op::Parameter) || (step.a >= 0 && m_steps[std::size_t(step.a)].varies) ||
                      (step.b >= 0 && m_steps[std::size_t(step.b)].varies);
        m_steps.push_back(step);
        return int(m_steps.size()) - 1;
    }
    int binary(Op op, int a, int b) {
        // A failed operand must be caught here, since in a stored step -1 means that there is no
        // operand.
        if (a < 0 || b < 0) return fail();
        return add({op, false, a, b});
    }
    // m_ok stays false once cleared. That stops the loops in sum() and product() and makes run()
    // return nothing, whatever callers do with the -1.
    int fail() {
        m_ok = false;
        return -1;
    }
    // Folds to the left, so 7-2-1 is (7-2)-1 = 4; product() does the same, and 8/4/2 is 1.
    int sum() {
        int left = product();
        while (m_ok) {
            if (take('+'))
                left = binary(Op::Add, left, product());
            else if (take('-'))
                left = binary(Op::Subtract, left, product());
            else
                break;
        }
        return left;
    }
    int product() {
        int left = sign();
        while (m_ok) {
            if (take('*'))
                left = binary(Op::Multiply, left, sign());
            else if (take('/'))
                left = binary(Op::Divide, left, sign());
            else
                break;
        }
        return left;
    }
    int sign() {
        // Brackets, function arguments, signs and exponents all nest through sign(), so this one
        // counter bounds the recursion and keeps a long run of ( or - from exhausting the stack.
        if (++m_depth > 2000) return fail();
        int result;
        if (take('-')) {
            const int a = sign();
            result = a < 0 ? fail() : add({Op::Negate, false, a});
        } else if (take('+')) {
            result = sign();
        } else {
            result = power();
        }
        --m_depth;
        return result;
    }
    // The base is a bare primary and the exponent goes back to sign(). So -x^2 is -(x^2), 2^3^2 is
    // 2^9 = 512, and 2^-1 is 0.5.
    int power() {
        const int base = primary();
        if (m_ok && take('^')) return binary(Op::Power, base, sign());
        return base;
    }
    int primary() {
        skip();
        if (m_at >= m_text.size()) return fail();
        const char c = m_text[m_at];
        if (c == '(') {
            ++m_at;
            const int inner = sum();
            return take(')') ? inner : fail();
        }
        if ((c >= '0' && c <= '9') || c == '.') return number();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name();
        return fail();
    }
    // Finds the end of the number first, then requires from_chars to use exactly that much.
    // from_chars ignores the locale, so the separator is a dot. A lone dot fails, and so does a
    // value beyond double's range such as 1e999.
    int number() {
        std::size_t end = m_at;
        auto digits = [&] {
            while (end < m_text.size() && m_text[end] >= '0' && m_text[end] <= '9')
                ++end;
        };
        digits();
        if (end < m_text.size() && m_text[end] == '.') {
            ++end;
            digits();
        }
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            std::size_t j = end + 1;
            if (j < m_text.size() && (m_text[j] == '+' || m_text[j] == '-')) ++j;
            // An e belongs to the number only when a digit follows it, with or without a sign. 2e3
            // is 2000, but 2e ends at the 2, and run() rejects the text for the e left over.
            if (j < m_text.size() && m_text[j] >= '0' && m_text[j] <= '9') {
                end = j;
                digits();
            }
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(m_text.data() + m_at, m_text.data() + end, value);
        if (ec != std::errc() || ptr != m_text.data() + end) return fail();
        m_at = end;
        return add({Op::Constant, false, -1, -1, value});
    }
    // Functions are tried first, then x, pi and e, then the parameters, so a parameter with one of
    // those names can never be reached.
    int name() {
        std::size_t end = m_at;
        while (end < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '_'))
            ++end;
        const std::string word = m_text.substr(m_at, end - m_at);
        m_at = end;
        for (const FunctionName& f : kFunctions) {
            if (word != f.name) continue;
            if (!take('(')) return fail();
            const int a = sum();
            if (a < 0) return fail();
            // log(8;2) becomes one Log2 step worth ln 8 / ln 2 = 3. A base that failed to parse is
            // caught in binary().
            if (word == "log" && take(';')) {
                const int base = sum();
                if (!take(')')) return fail();
                return binary(Op::Log2, a, base);
            }
            if (!take(')')) return fail();
            return add({f.op, false, a});
        }
        if (word == "x") return add({Op::X, false});
        if (word == "pi") return add({Op::Constant, false, -1, -1, kPi});
        if (word == "e") return add({Op::Constant, false, -1, -1, kE});
        const auto found = std::find(m_parameters.begin(), m_parameters.end(), word);
        if (found == m_parameters.end()) return fail();
        ModelFormula::Step step{Op::Parameter, true};
        step.parameter = int(found - m_parameters.begin());
        return add(step);
    }

    const std::string& m_text;
    const std::vector<std::string>& m_parameters;
    std::vector<ModelFormula::Step> m_steps;
    std::size_t m_at = 0;
    int m_depth = 0;
    bool m_ok = true;
};

// NaN is passed on; without the test both comparisons would be false and it would turn into 0.
template <class T> T signOf(T v) {
    if (std::isnan(v)) return v;
    return v > 0 ? T(1) : (v < 0 ? T(-1) : T(0));
}

// The points of one block: small enough that the block's steps stay in the cache.
std::size_t blockSize(std::size_t steps, int parameters) {
    // A lane is one block's run of numbers: a step has one for its value and one for each
    // parameter. 40 steps with 3 parameters make 160 lanes, so a block has 32768 / 160 = 204
    // points. Short formulas stop at 256 points, and long ones keep at least 8 even if that
    // exceeds the budget.
    const std::size_t lanes = steps * std::size_t(parameters + 1);
    return std::clamp<std::size_t>((std::size_t(1) << 15) / std::max<std::size_t>(lanes, 1), 8, 256);
}

} // namespace

std::optional<ModelFormula> ModelFormula::parse(const std::string& text, const std::vector<std::string>& parameters) {
    auto steps = Parser(text, parameters).run();
    // evaluateIn() reads the last step without a check, so an empty list must not get out.
    if (!steps || steps->empty()) return std::nullopt;
    ModelFormula formula;
    formula.m_steps = std::move(*steps);
    // The number of names given, not of names used: a parameter absent from the formula still has
    // its Jacobian column, filled with zeros.
    formula.m_parameters = int(parameters.size());
    return formula;
}

// Allocates fresh buffers on each call; for many points, evaluate() with a kept Scratch avoids
// that.
double ModelFormula::at(double x, std::span<const double> b) const {
    double y = 0;
    Scratch scratch;
    evaluate({&x, 1}, b, {&y, 1}, nullptr, scratch);
    return y;
}

// Runs the whole step list on one block of points before the next. In values, step s owns the B
// numbers from s*B; in gradients, its derivatives by parameter k start at (s*P+k)*B. B stays the
// stride even when the last block is shorter. b needs a value for each parameter, and jacobian
// needs room for n*P numbers. Domains are not checked: the square root of a negative number gives
// NaN, not an error.
template <class T>
void ModelFormula::evaluateIn(std::span<const double> xs, std::span<const T> b, std::span<T> ys, T* jacobian,
                              std::vector<T>& values, std::vector<T>& gradients) const {
    const std::size_t steps = m_steps.size();
    const std::size_t P = std::size_t(m_parameters);
    const bool withGradient = jacobian != nullptr && P > 0;
    const std::size_t B = blockSize(steps, withGradient ? m_parameters : 0);
    // Resizing does not clear numbers from an earlier call, so a lane must be written before it is
    // read.
    values.resize(steps * B);
    if (withGradient) gradients.resize(steps * P * B);
    T* V = values.data();
    T* G = withGradient ? gradients.data() : nullptr;
    const std::size_t n = std::min(xs.size(), ys.size());

    for (std::size_t from = 0; from < n; from += B) {
        // With B = 256, 600 points are done as 256, 256 and 88.
        const std::size_t m = std::min(B, n - from);
        const double* x = xs.data() + from;
        for (std::size_t s = 0; s < steps; ++s) {
            const Step& st = m_steps[s];
            T* v = V + s * B;
            // The second operand is called c because b holds the parameter values. Both point to
            // lanes of earlier steps, already finished for this block.
            const T* a = st.a >= 0 ? V + std::size_t(st.a) * B : nullptr;
            const T* c = st.b >= 0 ? V + std::size_t(st.b) * B : nullptr;
            // Values.
            switch (st.op) {
            case Op::Constant: std::fill_n(v, m, T(st.value)); break;
            case Op::X: std::copy_n(x, m, v); break;
            case Op::Parameter: std::fill_n(v, m, b[std::size_t(st.parameter)]); break;
            case Op::Negate: for (std::size_t i = 0; i < m; ++i) v[i] = -a[i]; break;
            case Op::Add: for (std::size_t i = 0; i < m; ++i) v[i] = a[i] + c[i]; break;
            case Op::Subtract: for (std::size_t i = 0; i < m; ++i) v[i] = a[i] - c[i]; break;
            case Op::Multiply: for (std::size_t i = 0; i < m; ++i) v[i] = a[i] * c[i]; break;
            case Op::Divide: for (std::size_t i = 0; i < m; ++i) v[i] = a[i] / c[i]; break;
            case Op::Power: for (std::size_t i = 0; i < m; ++i) v[i] = std::pow(a[i], c[i]); break;
            case Op::Sin: for (std::size_t i = 0; i < m; ++i) v[i] = std::sin(a[i]); break;
            case Op::Cos: for (std::size_t i = 0; i < m; ++i) v[i] = std::cos(a[i]); break;
            case Op::Tan: for (std::size_t i = 0; i < m; ++i) v[i] = std::tan(a[i]); break;
            case Op::Cot: for (std::size_t i = 0; i < m; ++i) v[i] = std::cos(a[i]) / std::sin(a[i]); break;
            case Op::Asin: for (std::size_t i = 0; i < m; ++i) v[i] = std::asin(a[i]); break;
            case Op::Acos: for (std::size_t i = 0; i < m; ++i) v[i] = std::acos(a[i]); break;
            case Op::Atan: for (std::size_t i = 0; i < m; ++i) v[i] = std::atan(a[i]); break;
            case Op::Ln: for (std::size_t i = 0; i < m; ++i) v[i] = std::log(a[i]); break;
            case Op::Lg: for (std::size_t i = 0; i < m; ++i) v[i] = std::log10(a[i]); break;
            case Op::Log2: for (std::size_t i = 0; i < m; ++i) v[i] = std::log(a[i]) / std::log(c[i]); break;
            case Op::Exp: for (std::size_t i = 0; i < m; ++i) v[i] = std::exp(a[i]); break;
            case Op::Sqrt: for (std::size_t i = 0; i < m; ++i) v[i] = std::sqrt(a[i]); break;
            case Op::Abs: for (std::size_t i = 0; i < m; ++i) v[i] = std::fabs(a[i]); break;
            case Op::Sign: for (std::size_t i = 0; i < m; ++i) v[i] = signOf(a[i]); break;
            case Op::Floor: for (std::size_t i = 0; i < m; ++i) v[i] = std::floor(a[i]); break;
            case Op::Ceil: for (std::size_t i = 0; i < m; ++i) v[i] = std::ceil(a[i]); break;
            }
            // The gradient lanes of a step that does not vary stay unwritten and may hold old
            // numbers. Whoever reads them must test varies first and take zero instead, as is done
            // for the arguments below and for the last step at the end.
            if (!withGradient || !st.varies) continue;
            // Derivatives: each step's by every parameter, from its arguments' (zero for an
            // argument that does not vary).
            const bool av = st.a >= 0 && m_steps[std::size_t(st.a)].varies;
            const bool cv = st.b >= 0 && m_steps[std::size_t(st.b)].varies;
            // v already holds this step's values, and several rules below reuse it instead of
            // calling the function again.
            for (std::size_t k = 0; k < P; ++k) {
                T* g = G + (s * P + k) * B;
                const T* ga = av ? G + (std::size_t(st.a) * P + k) * B : nullptr;
                const T* gc = cv ? G + (std::size_t(st.b) * P + k) * B : nullptr;
                auto da = [&](std::size_t i) { return ga ? ga[i] : T(0); };
                auto dc = [&](std::size_t i) { return gc ? gc[i] : T(0); };
                switch (st.op) {
                // Sign, floor and ceil are flat between their jumps; at a jump, where no
                // derivative exists, zero is used too.
                case Op::Constant:
                case Op::X:
                case Op::Sign:
                case Op::Floor:
                case Op::Ceil: std::fill_n(g, m, T(0)); break;
                // The chain rule starts here: a parameter's derivative is 1 by itself and 0 by the
                // others.
                case Op::Parameter: std::fill_n(g, m, T(std::size_t(st.parameter) == k ? 1 : 0)); break;
                case Op::Negate: for (std::size_t i = 0; i < m; ++i) g[i] = -da(i); break;
                case Op::Add: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) + dc(i); break;
                case Op::Subtract: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) - dc(i); break;
                case Op::Multiply: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) * c[i] + a[i] * dc(i); break;
                // The quotient rule, using v = a/c. For a = 6, c = 3, da = 0 and dc = 1 it gives
                // (0 - 2) / 3 = -2/3, the same as -a/(c*c).
                case Op::Divide: for (std::size_t i = 0; i < m; ++i) g[i] = (da(i) - v[i] * dc(i)) / c[i]; break;
                case Op::Power:
                    for (std::size_t i = 0; i < m; ++i) {
                        // Each term only where its derivative is not zero: a negative base with a
                        // constant exponent has a derivative, though its logarithm has none.
                        T d = 0;
                        // (-2)^3 with da = 1 gives 3 * (-2)^2 = 12. The other term would bring in
                        // ln(-2) = NaN, and multiplying that by dc = 0 still leaves NaN.
                        if (da(i) != 0) d += c[i] * std::pow(a[i], c[i] - 1) * da(i);
                        if (dc(i) != 0) d += v[i] * std::log(a[i]) * dc(i);
                        g[i] = d;
                    }
                    break;
                case Op::Sin: for (std::size_t i = 0; i < m; ++i) g[i] = std::cos(a[i]) * da(i); break;
                case Op::Cos: for (std::size_t i = 0; i < m; ++i) g[i] = -std::sin(a[i]) * da(i); break;
                case Op::Tan:
                    for (std::size_t i = 0; i < m; ++i) g[i] = da(i) * (1 + v[i] * v[i]);
                    break;
                case Op::Cot:
                    for (std::size_t i = 0; i < m; ++i) g[i] = -da(i) * (1 + v[i] * v[i]);
                    break;
                case Op::Asin: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) / std::sqrt(1 - a[i] * a[i]); break;
                case Op::Acos: for (std::size_t i = 0; i < m; ++i) g[i] = -da(i) / std::sqrt(1 - a[i] * a[i]); break;
                case Op::Atan: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) / (1 + a[i] * a[i]); break;
                case Op::Ln: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) / a[i]; break;
                case Op::Lg: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) / (a[i] * T(kLn10)); break;
                case Op::Log2:
                    for (std::size_t i = 0; i < m; ++i) {
                        const T lb = std::log(c[i]);
                        // Follows from v = ln a / ln c. For a = 8, c = 2, da = 0 and dc = 1 it is
                        // (0 - 3 / 2) / 0.693 = -2.16.
                        g[i] = (da(i) / a[i] - v[i] * dc(i) / c[i]) / lb;
                    }
                    break;
                case Op::Exp: for (std::size_t i = 0; i < m; ++i) g[i] = v[i] * da(i); break;
                // Not finite at a = 0, where the divisor is zero.
                case Op::Sqrt: for (std::size_t i = 0; i < m; ++i) g[i] = da(i) / (2 * v[i]); break;
                // At a = 0, where abs has a kink, signOf() makes the factor 0.
                case Op::Abs: for (std::size_t i = 0; i < m; ++i) g[i] = signOf(a[i]) * da(i); break;
                }
            }
        }
        // The parser appends the outermost operation last, so the last step holds the formula's
        // value.
        const std::size_t last = steps - 1;
        std::copy_n(V + last * B, m, ys.data() + from);
        if (!withGradient) continue;
        // In a formula such as 2*x nothing depends on a parameter and no gradient lane was
        // written, so the zeros are set here.
        if (!m_steps[last].varies) {
            std::fill_n(jacobian + from * P, m * P, T(0));
            continue;
        }
        // Turns lanes, one per parameter, into rows, one per point: with P = 3, point 5 and
        // parameter 1 go to 5*3 + 1 = 16.
        for (std::size_t k = 0; k < P; ++k) {
            const T* g = G + (last * P + k) * B;
            for (std::size_t i = 0; i < m; ++i)
                jacobian[(from + i) * P + k] = g[i];
        }
    }
}

void ModelFormula::evaluate(std::span<const double> x, std::span<const double> b, std::span<double> y,
                            double* jacobian, Scratch& scratch) const {
    evaluateIn<double>(x, b, y, jacobian, scratch.values, scratch.gradients);
}

// x and the formula's constants come in as double and are widened; the parameters and the
// arithmetic are long double.
void ModelFormula::evaluate(std::span<const double> x, std::span<const long double> b, std::span<long double> y,
                            long double* jacobian, LongScratch& scratch) const {
    evaluateIn<long double>(x, b, y, jacobian, scratch.values, scratch.gradients);
}

} // namespace fit
