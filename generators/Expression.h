// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

// Formulas the user types: one expression in one variable, compiled once and evaluated many
// times. The parser library stays inside Expression.cpp.
namespace expr {

// x for y = f(x), t for x(t) and y(t), φ for r(φ) (also typed as f or phi).
enum class Variable { X, T, Phi };

// The longest text and the deepest brackets we accept; both are far beyond anything typed by
// hand and keep compiling quick.
constexpr int kMaxLength = 10000;
constexpr int kMaxDepth = 500;

// Where a typed text is wrong. position is 1-based in characters as the user sees them (φ is
// one), length is how many characters to select (0 at the very end); message starts
// "Позиция N: " and gives the reason in Russian.
struct ExpressionError {
    int position = 0;
    int length = 0;
    QString message;
};

// The name of the variable as the program writes it.
QString variableName(Variable v);

// A constant expression such as "2*pi", "sqrt(2)" or "1,5e3": the same numbers, functions and
// constants, no variable. NaN or infinity where it is undefined or overflows.
std::variant<double, ExpressionError> evaluateConstant(const QString& text);

// A model y = f(x; parameters) in the same language: every name that is no function, constant or
// x is a parameter (Latin letters, digits and "_"; at most kMaxParameters). After the same checks
// as compile(), the text in ASCII with one byte per character the user sees (so positions carry
// over) and the parameters' names in order of first appearance.
constexpr int kMaxParameters = 20;
struct ModelText {
    std::string ascii;
    std::vector<std::string> parameters;
};
std::variant<ModelText, ExpressionError> checkModel(const QString& text);

class Expression {
public:
    static std::variant<Expression, ExpressionError> compile(const QString& text, Variable v);

    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    ~Expression();

    // NaN or infinity where the expression is undefined or overflows. Not for use from two
    // threads at once: the variable lives inside.
    double at(double v) const;
    // The same values for many points at once; out must be as long as in.
    void evaluate(std::span<const double> in, std::span<double> out) const;

private:
    struct Impl;
    explicit Expression(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace expr
