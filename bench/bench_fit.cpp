// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting: a straight line through a million points beside one plain pass of sums over them; the
// user's own model fitted to a million points beside GSL's trust-region Levenberg-Marquardt with
// the same model and its Jacobian written in C++; and the reference problems' table of digits.
#include "analysis/Fit.h"
#include "support/NistReference.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_blas.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Measures fit::fitModel against hand-written baselines on generated data, and its accuracy on
// reference problems. The line fit stands beside a bare loop of sums over the same points. The
// custom model stands beside GSL, with the same data and the same starting values, so the two
// times can be compared directly. The generators use fixed seeds, and the data is made before the
// timed loops. The last benchmark is about digits rather than speed: it fits the reference
// problems and prints a table.
constexpr int kMillion = 1'000'000;

// Noise with a deviation of 0.5 around 2.5 + 0.75x, for x from 0 to 999.999. At i = 2000, x is 2
// and y is 4 plus noise.
fit::Data lineData() {
    fit::Data d;
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.5);
    for (int i = 0; i < kMillion; ++i) {
        const double x = i * 1e-3;
        d.x.push_back(x);
        d.y.push_back(2.5 + 0.75 * x + noise(random));
    }
    return d;
}

// Noise with a deviation of 2 around 600(1 - exp(-0.0002x)). At the last x, 9999.99, the exponent
// is about -2 and the curve has reached only about 519, so the level 600 lies outside the data and
// the fit has to infer it.
fit::Data saturationData() {
    fit::Data d;
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 2);
    for (int i = 0; i < kMillion; ++i) {
        const double x = i * 0.01;
        d.x.push_back(x);
        d.y.push_back(600 * (1 - std::exp(-2e-4 * x)) + noise(random));
    }
    return d;
}

// std::get throws if make returns anything but a model, so a bad formula stops the benchmark
// instead of being timed.
fit::Model model(fit::ModelKind kind, const QString& text = {}) {
    return std::get<fit::Model>(fit::Model::make({kind, 2, text}));
}

// These four sums and the number of points are all that a least-squares line needs, which makes
// this pass a natural lower mark for the line fit.
void BM_PlainPassMillion(benchmark::State& state) {
    const fit::Data d = lineData();
    for (auto _ : state) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < d.x.size(); ++i) {
            sx += d.x[i];
            sy += d.y[i];
            sxx += d.x[i] * d.x[i];
            sxy += d.x[i] * d.y[i];
        }
        // Adding up all four sums keeps the compiler from dropping any of them as unused.
        benchmark::DoNotOptimize(sx + sy + sxx + sxy);
    }
}

void BM_FitLineMillion(benchmark::State& state) {
    const fit::Data d = lineData();
    const fit::Model m = model(fit::ModelKind::Line);
    for (auto _ : state) {
        auto r = fit::fitModel(m, d, {});
        benchmark::DoNotOptimize(r);
    }
}

void BM_FitOwnModelMillion(benchmark::State& state) {
    const fit::Data d = saturationData();
    const fit::Model m = model(fit::ModelKind::Custom, QStringLiteral("b1*(1-exp(-b2*x))"));
    for (auto _ : state) {
        // Starts away from the generating values 600 and 0.0002. BM_GslNlinearMillion must use the
        // same start for the comparison to hold.
        auto r = fit::fitModel(m, d, std::vector<double>{500, 1e-4});
        if (!std::holds_alternative<fit::Result>(r)) state.SkipWithError("the fit failed");
        else state.counters["iterations"] = std::get<fit::Result>(r).iterations;
        benchmark::DoNotOptimize(r);
    }
}

// Residuals are model minus data, so saturationJ can hold the model's derivatives without a change
// of sign. The data pointer is what fdf.params was set to.
int saturationF(const gsl_vector* b, void* data, gsl_vector* f) {
    const auto* d = static_cast<const fit::Data*>(data);
    const double b1 = gsl_vector_get(b, 0), b2 = gsl_vector_get(b, 1);
    for (std::size_t i = 0; i < d->x.size(); ++i)
        gsl_vector_set(f, i, b1 * (1 - std::exp(-b2 * d->x[i])) - d->y[i]);
    return GSL_SUCCESS;
}

// Column 0 is the derivative by b1, column 1 by b2. With b1 = 500, b2 = 0.0001 and x = 5000, e is
// about 0.607, so the row is about 0.393 and 1,516,000: the two columns differ greatly in scale.
int saturationJ(const gsl_vector* b, void* data, gsl_matrix* j) {
    const auto* d = static_cast<const fit::Data*>(data);
    const double b1 = gsl_vector_get(b, 0), b2 = gsl_vector_get(b, 1);
    for (std::size_t i = 0; i < d->x.size(); ++i) {
        const double e = std::exp(-b2 * d->x[i]);
        gsl_matrix_set(j, i, 0, 1 - e);
        gsl_matrix_set(j, i, 1, b1 * d->x[i] * e);
    }
    return GSL_SUCCESS;
}

void BM_GslNlinearMillion(benchmark::State& state) {
    fit::Data d = saturationData();
    for (auto _ : state) {
        gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
        params.trs = gsl_multifit_nlinear_trs_lm;
        // Zeroed first, so the optional second-derivative callback stays null.
        gsl_multifit_nlinear_fdf fdf{};
        fdf.f = saturationF;
        fdf.df = saturationJ;
        fdf.n = d.x.size();
        fdf.p = 2;
        fdf.params = &d;
        // Allocated inside the loop, so the cost of the workspace counts in every iteration.
        gsl_multifit_nlinear_workspace* w =
            gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, d.x.size(), 2);
        double start[] = {500, 1e-4};
        // The view only points at start, so the array has to outlive it.
        gsl_vector_view b0 = gsl_vector_view_array(start, 2);
        gsl_multifit_nlinear_init(&b0.vector, &fdf, w);
        int info = 0;
        // At most 200 iterations. The tolerances of 1e-15 are close to the precision of a double,
        // so the solver may stop because no step improves the result; that is why GSL_ENOPROG is
        // accepted below.
        const int status = gsl_multifit_nlinear_driver(200, 1e-15, 1e-15, 1e-15, nullptr, nullptr, &info, w);
        // The covariance too, as the fit gives its standard errors.
        gsl_matrix* covariance = gsl_matrix_alloc(2, 2);
        gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(w), 0.0, covariance);
        state.counters["iterations"] = double(gsl_multifit_nlinear_niter(w));
        if (status != GSL_SUCCESS && status != GSL_ENOPROG) state.SkipWithError("GSL did not converge");
        // w->x belongs to the workspace and must be read before that is freed.
        benchmark::DoNotOptimize(gsl_vector_get(w->x, 0));
        gsl_matrix_free(covariance);
        gsl_multifit_nlinear_free(w);
    }
}

// Every reference problem from each of its starts, as the panel fits it; the table is printed once.
void BM_FitReferenceProblems(benchmark::State& state) {
    const auto problems = nist::readAll(QStringLiteral(GRAFIKI_NIST_DATA));
    if (problems.empty()) {
        state.SkipWithError("no reference problems");
        return;
    }
    // Static, so it also holds if the library calls this function more than once.
    static bool printed = false;
    for (auto _ : state) {
        double sum = 0;
        int count = 0;
        QString table = QStringLiteral("\n| problem | start | parameters | standard errors | residual sum of squares |\n"
                                       "|---|---|---|---|---|\n");
        for (const auto& p : problems) {
            const fit::Model m = std::get<fit::Model>(fit::Model::make(p.model));
            // Linear problems are fitted once, from zeros; nonlinear ones once from each listed
            // start.
            const int starts = p.linear ? 1 : int(p.starts.size());
            for (int s = 0; s < starts; ++s) {
                const std::vector<double> from = p.linear ? std::vector<double>(p.certified.size(), 0.0)
                                                          : p.starts[std::size_t(s)];
                auto r = fit::fitModel(m, p.data, from);
                // If the fit fails, the row shows the values of a default Accuracy.
                nist::Accuracy a;
                if (const auto* ok = std::get_if<fit::Result>(&r)) a = nist::accuracy(p, *ok);
                if (!p.linear) {
                    const auto* ok = std::get_if<fit::Result>(&r);
                    for (std::size_t k = 0; k < p.certified.size(); ++k) {
                        // A failed fit adds 0 for each parameter but is still counted, so it
                        // lowers the mean. Two parameters at 8 from one start and a failure from
                        // another give (8 + 8 + 0 + 0) / 4 = 4.
                        sum += ok ? nist::lre(ok->values[k], p.certified[k], p.digits) : 0;
                        ++count;
                    }
                }
                // Each arg call fills the lowest markers left, so the calls must follow the column
                // order.
                table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                             .arg(p.name, p.linear ? QStringLiteral("—") : QString::number(s + 1))
                             .arg(a.values, 0, 'f', 1)
                             .arg(a.errors, 0, 'f', 1)
                             .arg(a.rss, 0, 'f', 1);
            }
        }
        // The count stays 0 when all problems are linear, hence the guard against dividing by
        // zero.
        state.counters["mean_lre"] = count ? sum / count : 0;
        if (!printed) {
            printed = true;
            std::printf("%s| mean over the nonlinear parameters | | %.2f | | |\n\n", qPrintable(table),
                        count ? sum / count : 0);
        }
    }
}

} // namespace

BENCHMARK(BM_PlainPassMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitLineMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitOwnModelMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GslNlinearMillion)->Unit(benchmark::kMillisecond);
// One pass is enough, since the table of digits is the result and not the time.
BENCHMARK(BM_FitReferenceProblems)->Unit(benchmark::kMillisecond)->Iterations(1);
