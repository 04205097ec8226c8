// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds model texts, starting values and small point sets to the fitter and checks what it
// promises: a text it refuses names a place inside it; a fit ends within its iteration limit with
// a result of the right size or a message; a failure that offers a best point has one.
//
// Input: the first line is the model (y as a formula of x); then numbers, as many starting values
// as the model has parameters, then pairs x y (at most 64).

#include "analysis/Fit.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "fit invariant violated: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf(u'\n');
    const QString text = end < 0 ? input : input.left(end);
    const QStringList words =
        end < 0 ? QStringList() : input.mid(end + 1).split(QStringLiteral(" "), Qt::SkipEmptyParts);
    std::vector<double> numbers;
    for (const QString& w : words) {
        bool ok = false;
        const double v = w.trimmed().toDouble(&ok);
        if (ok) numbers.push_back(v);
    }
    // A small header byte picks the model kind; the text is the user's own model otherwise.
    const int kinds = int(fit::ModelKind::Custom) + 1;
    const auto kind = fit::ModelKind(size > 0 ? data[0] % (kinds + 4) : 0);
    const fit::ModelChoice choice{int(kind) < kinds ? kind : fit::ModelKind::Custom, 2 + int(size % 9), text};
    auto made = fit::Model::make(choice);
    if (const auto* e = std::get_if<expr::ExpressionError>(&made)) {
        const int characters = int(text.toUcs4().size());
        if (e->position < 1 || e->position > characters + 1) violated("a position outside the text");
        if (e->message.isEmpty()) violated("a refusal without words");
        return 0;
    }
    const fit::Model& model = std::get<fit::Model>(made);
    const std::size_t p = std::size_t(model.parameterCount());
    if (p == 0 || p > std::size_t(fit::kMaxParameters)) violated("a model without parameters or with too many");
    std::vector<double> start(p, 1.0);
    std::size_t at = 0;
    for (; at < p && at < numbers.size(); ++at)
        start[at] = numbers[at];
    fit::Data points;
    for (; at + 1 < numbers.size() && points.count() < 64; at += 2) {
        points.x.push_back(numbers[at]);
        points.y.push_back(numbers[at + 1]);
    }
    auto guess = fit::startingValues(model, points);
    if (const auto* values = std::get_if<std::vector<double>>(&guess); values && values->size() != p)
        violated("starting values of the wrong size");
    fit::Options options;
    options.maxIterations = 200;
    int calls = 0;
    options.progress = [&](int iteration, double) {
        if (iteration > 4 * options.maxIterations + 4) violated("more iterations than the limit allows");
        ++calls;
        return true;
    };
    auto outcome = fit::fitModel(model, points, start, options);
    if (const auto* f = std::get_if<fit::Failure>(&outcome)) {
        if (f->message.isEmpty()) violated("a failure without a message");
        if (f->best && f->best->values.size() != p) violated("a best point of the wrong size");
        return 0;
    }
    const fit::Result& r = std::get<fit::Result>(outcome);
    if (r.values.size() != p || r.errors.size() != p || r.covariance.size() != p * p)
        violated("a result of the wrong size");
    if (r.points != points.count() || r.degreesOfFreedom != points.count() - int(p))
        violated("counts that do not match the data");
    if (!(r.rss >= 0) && !std::isnan(r.rss)) violated("a negative sum of squares");
    std::vector<double> x{0.5, 1.0, 2.0}, lo(3), hi(3);
    fit::confidenceBand(model, r, x, lo, hi);
    (void)model.formula(r.values);
    return 0;
}
