// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fitting a model y = f(x; b) to a graph's points by least squares: the models the panel offers
// and the user's own formula, starting values, the solvers, the statistics of the result and the
// 95 % confidence band. Free of widgets; one fit may run on a worker thread while the window
// evaluates the same Model elsewhere (a Model is immutable once made).

#include "generators/Expression.h"
#include "model/StoredGraph.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace fit {

// In the panel's order.
enum class ModelKind {
    Line,              // y = b0 + b1·x
    LineThroughOrigin, // y = b1·x
    Polynomial,        // y = b0 + b1·x + … + bn·xⁿ
    Exponential,       // y = b1·e^(b2·x)
    Power,             // y = b1·x^b2
    Logarithmic,       // y = b0 + b1·ln x
    Gauss,             // y = b1·e^(−(x − b2)²/(2·b3²))
    Sine,              // y = b1·sin(b2·x + b3) + b4
    Logistic,          // y = b1/(1 + e^(−b2·(x − b3)))
    Custom             // the user's formula of x; every other name is a parameter
};

constexpr int kMinDegree = 2;
constexpr int kMaxDegree = 10;
constexpr int kMaxParameters = expr::kMaxParameters;

// The models' names as the panel lists them, in ModelKind order.
QStringList modelTitles();

struct ModelChoice {
    ModelKind kind = ModelKind::Line;
    int degree = 2;      // Polynomial only
    QString expression;  // Custom only
};

class Model {
public:
    // A Custom text with a mistake gives the error with its place, as typed formulas do.
    static std::variant<Model, expr::ExpressionError> make(const ModelChoice& choice);

    Model(const Model&);
    Model(Model&&) noexcept;
    Model& operator=(const Model&);
    Model& operator=(Model&&) noexcept;
    ~Model();

    const ModelChoice& choice() const;
    // In natural order of names (b2 before b10).
    const QStringList& parameters() const;
    int parameterCount() const { return int(parameters().size()); }
    // Linear in its parameters: solved directly, with no starting values.
    bool isLinear() const;
    // The model's value at x; NaN where it is undefined.
    double at(double x, std::span<const double> b) const;
    void evaluate(std::span<const double> x, std::span<const double> b, std::span<double> y) const;
    // The value and its derivatives by each parameter at x (gradient as long as parameters()).
    double gradient(double x, std::span<const double> b, std::span<double> gradient) const;
    // The formula with these values written in full, in the language of typed formulas, e.g.
    // "3,5*exp(-0,25*x)"; it builds the same curve.
    QString formula(std::span<const double> b) const;

    struct Impl;

private:
    friend struct ModelAccess;
    explicit Model(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> d;
};

// The points a fit uses, in list order: breaks (NaN Y) and points outside the range left out.
struct Data {
    std::vector<double> x, y;
    int count() const { return int(x.size()); }
};
Data dataOf(std::span<const StoredPoint> points, std::optional<std::pair<double, double>> xRange = {});

// The program's own starting values for a built-in nonlinear model (from a linearised fit or the
// data's shape); for a Custom model every parameter starts at 1; for a linear model, none needed
// (zeros). A message naming the first point when the data cannot give them (y ≤ 0 for a
// logarithm, x ≤ 0 for a power).
std::variant<std::vector<double>, QString> startingValues(const Model& model, const Data& data);

struct Options {
    int maxIterations = 10000;
    // A run that ends on a plateau is tried again with other damping and scaling; a fit made again
    // from its own last answer has no need of that.
    bool retry = true;
    // Called now and then from the fitting thread with the iteration and the residual sum of
    // squares; false cancels the fit.
    std::function<bool(int iteration, double rss)> progress;
};

struct Result {
    std::vector<double> values;
    // Standard errors; none where the data cannot determine the parameter.
    std::vector<std::optional<double>> errors;
    // The parameters' covariance, row-major p×p (zeros in rows of undetermined parameters).
    std::vector<double> covariance;
    int points = 0;
    int degreesOfFreedom = 0; // n − p
    double rss = 0;
    double r2 = 0;         // 1 − RSS/Σ(y − ȳ)², or 1 − RSS/Σy² for the line through the origin
    double adjustedR2 = 0; // with n − p
    double sigma = 0;      // √(RSS/(n − p))
    int iterations = 0;
    QString stopReason; // Russian, for the panel
    bool singular() const;
};

struct Failure {
    QString message; // Russian, for a message box
    // No convergence within the iteration limit: the best point reached, which the user may keep.
    std::optional<Result> best;
    bool cancelled = false;
};

std::variant<Result, Failure> fitModel(const Model& model, const Data& data, std::span<const double> start,
                                       const Options& options = {});

// Student's t quantile: P(T ≤ t) = probability with that many degrees of freedom.
double studentQuantile(double probability, int degreesOfFreedom);

// The 95 % confidence band of the fitted curve at each x: the covariance carried through the
// model's gradient, times Student's t for n − p degrees of freedom.
void confidenceBand(const Model& model, const Result& result, std::span<const double> x,
                    std::span<double> lower, std::span<double> upper);

// A number in the shortest form that reads back as the same double, with the decimal comma.
QString numberText(double value);

// The fitted curve as an analysis curve's recipe: fits again (from the last values) whenever the
// source's points change, over the same X range of data. Declared in analysis/FitRecipe.h.

} // namespace fit
