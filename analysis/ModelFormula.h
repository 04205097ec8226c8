// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A model's formula compiled to a list of steps over blocks of points, with the derivatives by
// each parameter carried along (forward-mode automatic differentiation): exact to rounding, as
// the standard errors need, and one pass per block for the value and the whole gradient.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fit {

class ModelFormula {
public:
    // text: the checked ASCII text (expr::checkModel); parameters: the names, in the order the
    // values come in. None when the text does not parse, which the check has ruled out.
    static std::optional<ModelFormula> parse(const std::string& text, const std::vector<std::string>& parameters);

    int parameterCount() const { return m_parameters; }
    // Where the values go while evaluating; one per thread.
    struct Scratch {
        std::vector<double> values;
        std::vector<double> gradients;
    };
    // y[i] = f(x[i]; b); with jacobian (row-major, x.size() × parameterCount()), also ∂f/∂b_k.
    void evaluate(std::span<const double> x, std::span<const double> b, std::span<double> y,
                  double* jacobian, Scratch& scratch) const;
    double at(double x, std::span<const double> b) const;
    // The same in long double, for the last steps of a fit, where the residuals' own digits count.
    struct LongScratch {
        std::vector<long double> values;
        std::vector<long double> gradients;
    };
    void evaluate(std::span<const double> x, std::span<const long double> b, std::span<long double> y,
                  long double* jacobian, LongScratch& scratch) const;

    enum class Op : std::uint8_t {
        Constant, X, Parameter, Negate, Add, Subtract, Multiply, Divide, Power,
        Sin, Cos, Tan, Cot, Asin, Acos, Atan, Ln, Lg, Log2, Exp, Sqrt, Abs, Sign, Floor, Ceil
    };
    struct Step {
        Op op;
        bool varies; // depends on a parameter
        int a = -1, b = -1; // earlier steps it reads
        double value = 0;   // Constant
        int parameter = -1; // Parameter
    };

private:
    template <class T>
    void evaluateIn(std::span<const double> x, std::span<const T> b, std::span<T> y, T* jacobian,
                    std::vector<T>& values, std::vector<T>& gradients) const;

    std::vector<Step> m_steps;
    int m_parameters = 0;
};

} // namespace fit
