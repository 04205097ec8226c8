// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary UTF-8 to the typed formulas and checks what they promise: a refusal names a
// position inside the text (or just after it) and says so first; an accepted expression
// evaluates anywhere, in bulk exactly as one by one; a stored formula text written again reads
// back to the same formula, and its curve keeps to its own rules.

#include "generators/Expression.h"
#include "generators/TypedCurve.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "typed formula invariant violated: %s\n", what);
    std::abort();
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameRecipe(const expr::CurveRecipe& a, const expr::CurveRecipe& b) {
    return a.kind == b.kind && a.y == b.y && a.x == b.x && a.r == b.r && sameBits(a.from, b.from) &&
           sameBits(a.to, b.to) && a.count == b.count;
}

void checkExpression(const QString& text, expr::Variable v) {
    const int characters = int(text.toUcs4().size());
    auto compiled = expr::Expression::compile(text, v);
    if (const auto* e = std::get_if<expr::ExpressionError>(&compiled)) {
        if (e->position < 1 || e->position > characters + 1) violated("a position outside the text");
        if (e->length < 0 || e->position - 1 + e->length > characters)
            violated("a selection outside the text");
        if (!e->message.startsWith(QStringLiteral("Позиция %1: ").arg(e->position)))
            violated("a refusal that does not start with its position");
        return;
    }
    const expr::Expression& e = std::get<expr::Expression>(compiled);
    const std::vector<double> in{0.0,
                                 1.0,
                                 -2.5,
                                 1e300,
                                 -1e-300,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()};
    std::vector<double> out(in.size());
    e.evaluate(in, out);
    for (std::size_t i = 0; i < in.size(); ++i)
        if (!sameBits(out[i], e.at(in[i])) && !(std::isnan(out[i]) && std::isnan(e.at(in[i]))))
            violated("bulk and single evaluation differ");
}

void checkCurve(expr::CurveRecipe recipe) {
    // A stored text may ask for ten million points; a few are enough to check the rules.
    recipe.count = std::clamp<qint64>(recipe.count, 0, 64);
    const auto built = expr::buildCurve(recipe);
    const auto* curve = std::get_if<expr::Curve>(&built);
    if (!curve) {
        if (std::get<expr::CurveError>(built).message.isEmpty()) violated("refused without a word");
        return;
    }
    if (curve->points.empty()) violated("built without a point");
    qint64 defined = 0;
    for (std::size_t i = 0; i < curve->points.size(); ++i) {
        const QPointF p = curve->points[i];
        if (!std::isfinite(p.x())) violated("an x that is not finite");
        if (std::isnan(p.y())) {
            if (i == 0 || i + 1 == curve->points.size()) violated("a break at an end");
            if (std::isnan(curve->points[i + 1].y())) violated("two breaks in a row");
        } else if (!std::isfinite(p.y())) {
            violated("an infinite y");
        } else {
            ++defined;
        }
    }
    if (defined + curve->leftOut != recipe.count) violated("samples lost or added");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (expr::Variable v : {expr::Variable::X, expr::Variable::T, expr::Variable::Phi})
        checkExpression(text, v);
    if (const auto recipe = expr::parseFormulaText(text)) {
        const auto again = expr::parseFormulaText(expr::formulaText(*recipe));
        if (!again || !sameRecipe(*again, *recipe)) violated("a formula text does not read back the same");
        checkCurve(*recipe);
    }
    return 0;
}
