// SPDX-License-Identifier: GPL-3.0-or-later
// Typed formulas: values against the standard library, the user's positions in every refusal,
// the limits, bulk against single evaluation, left-out samples and breaks of built curves, and
// the formula text the database keeps.
#include "generators/Expression.h"
#include "generators/Formulas.h"
#include "generators/TypedCurve.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace expr;

// Checks the formula compiler and the curve builder on tables of cases run by Qt Test. A text goes
// through compiled() to an Expression that is evaluated at one point or many, while curve cases
// start from a CurveRecipe made by function(), parametric() or polar() and go through buildCurve()
// to either a Curve or a CurveError. Each slot with a namesake ending in _data runs once per row
// of that table and fetches its columns by name, so the names and types in QFETCH have to match
// addColumn. Variable, CurveRecipe and CurveField travel through those columns as table values,
// which is why they are declared to the Qt meta-type system here, ahead of any use. The cases
// share no state and can run in any order.
Q_DECLARE_METATYPE(expr::Variable)
Q_DECLARE_METATYPE(expr::CurveRecipe)
Q_DECLARE_METATYPE(expr::CurveField)

namespace {

constexpr double kPi = 3.141592653589793;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// For texts that are expected to be valid: a refusal ends the whole test program through qFatal,
// not just the current row, so texts meant to fail have to call Expression::compile themselves.
// After the check the variant is known to hold an Expression, which is moved out.
Expression compiled(const QString& text, Variable v) {
    auto r = Expression::compile(text, v);
    if (auto* e = std::get_if<ExpressionError>(&r))
        qFatal("%s does not compile: %s", qPrintable(text), qPrintable(e->message));
    return std::move(std::get<Expression>(r));
}

// Stricter than == in one way and looser in another: 0.0 and -0.0 differ here, while a NaN equals
// another NaN with the same bits.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The braces fill CurveRecipe by position: kind, y, x, r, from, to, count. The fields the kind
// does not use stay empty, and manyPointsEqualOneByOne_data relies on that to skip them.
CurveRecipe function(const QString& y, double from, double to, qint64 count) {
    return {CurveKind::Function, y, {}, {}, from, to, count};
}

// Takes x(t) first, as one reads it, but the recipe stores y ahead of x, so the two swap places in
// the braces.
CurveRecipe parametric(const QString& x, const QString& y, double from, double to, qint64 count) {
    return {CurveKind::Parametric, y, x, {}, from, to, count};
}

CurveRecipe polar(const QString& r, double from, double to, qint64 count) {
    return {CurveKind::Polar, {}, {}, r, from, to, count};
}

} // namespace

// Qt Test finds the cases as private slots through the meta-object, so a new case has to be
// declared under that section to run at all.
class ExpressionTest : public QObject {
    Q_OBJECT
private slots:
    // Rows whose formula has no variable still need a value for the column "at"; they use 0.0,
    // which does not affect the result.
    void values_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Variable>("variable");
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("expected");
        const auto X = Variable::X;
        QTest::newRow("sin") << "sin(x)" << X << 0.7 << std::sin(0.7);
        // The comma is a decimal mark, not an argument separator: this is the sine of 0.7 with one
        // argument. Arguments are separated by semicolons, as in log(8;2).
        QTest::newRow("sin, decimal comma") << "sin(0,7)" << X << 0.0 << std::sin(0.7);
        QTest::newRow("sin, decimal point") << "sin(0.7)" << X << 0.0 << std::sin(0.7);
        QTest::newRow("cos") << "cos(x)" << X << 2.5 << std::cos(2.5);
        QTest::newRow("tg") << "tg(x)" << X << 1.2 << std::tan(1.2);
        QTest::newRow("tan") << "tan(1,2)" << X << 0.0 << std::tan(1.2);
        QTest::newRow("ctg") << "ctg(x)" << X << 0.4 << 1 / std::tan(0.4);
        QTest::newRow("arcsin") << "arcsin(x)" << X << 0.3 << std::asin(0.3);
        // A number may begin with its decimal mark: ",3" is 0.3.
        QTest::newRow("arccos") << "arccos(,3)" << X << 0.0 << std::acos(0.3);
        QTest::newRow("arctg") << "arctg(x)" << X << 5.0 << std::atan(5.0);
        QTest::newRow("atan") << "atan(x)" << X << -5.0 << std::atan(-5.0);
        QTest::newRow("ln") << "ln(x)" << X << 3.5 << std::log(3.5);
        QTest::newRow("lg") << "lg(x)" << X << 1000.0 << 3.0;
        QTest::newRow("log of one argument is ln") << "log(x)" << X << 3.5 << std::log(3.5);
        QTest::newRow("log to a base") << "log(8;2)" << X << 0.0 << 3.0;
        // Both marks in one call: the semicolon separates the arguments and the comma belongs to
        // 2.5. Since 2.5 squared is 6.25, the logarithm is 2.
        QTest::newRow("log to a base, decimal comma") << "log(x; 2,5)" << X << 6.25 << 2.0;
        QTest::newRow("exp") << "exp(x)" << X << 1.5 << std::exp(1.5);
        QTest::newRow("sqrt") << "sqrt(x)" << X << 2.0 << std::sqrt(2.0);
        QTest::newRow("abs") << "abs(x)" << X << -4.25 << 4.25;
        QTest::newRow("sign of negative") << "sign(x)" << X << -0.1 << -1.0;
        QTest::newRow("sign of zero") << "sign(x)" << X << 0.0 << 0.0;
        QTest::newRow("floor") << "floor(x)" << X << -2.5 << -3.0;
        QTest::newRow("ceil") << "ceil(x)" << X << 2.1 << 3.0;
        QTest::newRow("power") << "2^x" << X << 10.0 << 1024.0;
        // At x = 3 this is -(3^2) = -9; were the minus applied first, the result would be 9.
        QTest::newRow("minus binds weaker than power") << "-x^2" << X << 3.0 << -9.0;
        QTest::newRow("pi and e") << "pi*e" << X << 0.0 << kPi * std::exp(1.0);
        QTest::newRow("exponent with comma") << "2,5e3+x" << X << 1.0 << 2501.0;
        // Evaluation follows floating-point rules and gives an infinity or a NaN instead of an
        // error. It is the curve builder that later leaves such points out.
        QTest::newRow("division by zero") << "1/x" << X << 0.0 << kInf;
        QTest::newRow("ln of zero") << "ln(x)" << X << 0.0 << -kInf;
        QTest::newRow("sqrt of negative") << "sqrt(x)" << X << -1.0 << kNaN;
        QTest::newRow("t") << "t^2 - 1" << Variable::T << 3.0 << 8.0;
        QTest::newRow("φ") << "cos(3*φ)" << Variable::Phi << 0.5 << std::cos(1.5);
        QTest::newRow("f") << "cos(3*f)" << Variable::Phi << 0.5 << std::cos(1.5);
        QTest::newRow("phi") << "cos(3*phi)" << Variable::Phi << 0.5 << std::cos(1.5);
        QTest::newRow("spaces and tabs") << " ( x +\t1 ) * 2 " << X << 1.0 << 4.0;
    }
    void values() {
        QFETCH(QString, text);
        QFETCH(Variable, variable);
        QFETCH(double, at);
        QFETCH(double, expected);
        const double got = compiled(text, variable).at(at);
        // NaN and the infinities need branches of their own. Any comparison with NaN is false, and
        // inf - inf is NaN, so the tolerance check below would fail even for a right answer.
        if (std::isnan(expected)) {
            QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        } else if (std::isinf(expected)) {
            QCOMPARE(got, expected);
        } else {
            // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-15 for an
            // expected 0.3, but about 1e-12 for 1024.
            QVERIFY2(std::fabs(got - expected) <= 1e-15 * std::max(1.0, std::fabs(expected)),
                     qPrintable(
                         QStringLiteral("%1 instead of %2").arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17)));
        }
    }

    // Positions count characters from 1, as the user sees them, and the length is the number of
    // characters at fault. In "2*x+sinn(x)" the unknown name starts at the fifth character and is
    // four long, hence 5 and 4.
    void errors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Variable>("variable");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("reason");
        const auto X = Variable::X;
        // Nothing can be marked in an empty text, so the length is 0 while the position stays 1. A
        // text of three spaces is marked whole.
        QTest::newRow("empty") << "" << X << 1 << 0 << "пустое выражение";
        QTest::newRow("only spaces") << "   " << X << 1 << 3 << "пустое выражение";
        // The blame goes to the bracket that was opened, the sixth character, not to the end of
        // the text where the closing one is missed.
        QTest::newRow("unclosed bracket") << "2*sin(x" << X << 6 << 1 << "не хватает закрывающей скобки";
        QTest::newRow("extra closing bracket") << "(x+1))" << X << 6 << 1 << "лишняя закрывающая скобка";
        QTest::newRow("unknown function") << "2*x+sinn(x)" << X << 5 << 4 << "неизвестная функция «sinn»";
        QTest::newRow("capitalised function") << "Sqrt(x)" << X << 1 << 4 << "строчными буквами: «sqrt»";
        QTest::newRow("unknown variable") << "x+y" << X << 3 << 1 << "неизвестная переменная «y»";
        QTest::newRow("x in a polar expression")
            << "cos(φ)+x" << Variable::Phi << 8 << 1
            << "переменная «x» здесь не подходит: в этой формуле переменная — φ";
        // φ takes two bytes in UTF-8 but is one character of a QString. Counting bytes would put
        // "sinn" at 7 instead of 5.
        QTest::newRow("φ before the fault counts as one")
            << "φ*φ+sinn(φ)" << Variable::Phi << 5 << 4 << "неизвестная функция «sinn»";
        // The operator left without a right-hand value is marked, since there is no character
        // after it to point at.
        QTest::newRow("trailing operator") << "x^2 +" << X << 5 << 1 << "после «+» не хватает значения";
        QTest::newRow("leading operator") << "*x" << X << 1 << 1 << "неожиданный знак операции «*»";
        QTest::newRow("missing operator") << "2x" << X << 2 << 1 << "не хватает знака операции перед «x»";
        QTest::newRow("function without bracket") << "sin x" << X << 1 << 3 << "нужна открывающая скобка";
        QTest::newRow("missing argument") << "sin()" << X << 5 << 1 << "не хватает аргумента функции «sin»";
        // The semicolon that starts the surplus argument is marked, here the sixth character. For
        // log, which accepts two arguments, it is the second semicolon.
        QTest::newRow("too many arguments")
            << "sin(x;2)" << X << 6 << 1 << "у функции «sin» только один аргумент";
        QTest::newRow("log takes two at most") << "log(8;2;3)" << X << 8 << 1 << "не больше 2 аргументов";
        QTest::newRow("semicolon outside a function")
            << "1;2" << X << 2 << 1 << "разделяет аргументы функции";
        // With the comma as a decimal mark, "1,5,2" is one number with two marks, and the second
        // comma, at position 8, is refused. A user who meant two arguments has to write a
        // semicolon.
        QTest::newRow("second decimal mark") << "log(1,5,2)" << X << 8 << 1 << "второй десятичный знак";
        QTest::newRow("comparison") << "x<2" << X << 2 << 1 << "недопустимый символ «<»";
        QTest::newRow("control character") << "x\x07" << X << 2 << 1 << "U+0007";
        QTest::newRow("number out of range") << "x+1e999" << X << 3 << 5 << "слишком велико";
        // This text breaks both limits, being 20001 characters long and 10000 brackets deep, and
        // the length is the one reported. The mark covers the excess: it starts at 10001 and runs
        // for 20001 - 10000 = 10001 characters.
        QTest::newRow("10 000 nested brackets") << QString(10000, u'(') + u'x' + QString(10000, u')') << X
                                                << kMaxLength + 1 << 10001 << "длиннее 10000";
        // At 9999 characters the text passes the length limit, so the depth limit is the one that
        // stops it, at bracket 501, the first one too deep.
        QTest::newRow("4 999 nested brackets") << QString(4999, u'(') + u'x' + QString(4999, u')') << X
                                               << kMaxDepth + 1 << 1 << "глубже 500 уровней";
        // Grows by two from one character, so its length is odd and ends at 100001. That is the
        // number quoted in the expected message.
        QString longText = QStringLiteral("x");
        while (longText.size() < 100000)
            longText += QStringLiteral("+x");
        QTest::newRow("100 000 characters")
            << longText << X << kMaxLength + 1 << int(longText.size()) - kMaxLength
            << "длиннее 10000 символов (в нём 100001)";
    }
    // The position is checked twice, in the message and in the field, because the two must agree:
    // one is read by the user, the other is available for marking the text.
    void errors() {
        QFETCH(QString, text);
        QFETCH(Variable, variable);
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, reason);
        auto r = Expression::compile(text, variable);
        // QVERIFY leaves the slot when it fails, so std::get below is reached only with an error
        // in the variant and cannot throw.
        QVERIFY(std::holds_alternative<ExpressionError>(r));
        const ExpressionError& e = std::get<ExpressionError>(r);
        QVERIFY2(e.message.startsWith(QStringLiteral("Позиция %1: ").arg(position)), qPrintable(e.message));
        QVERIFY2(e.message.contains(reason), qPrintable(e.message));
        QCOMPARE(e.position, position);
        QCOMPARE(e.length, length);
    }

    // The deepest accepted nesting and the longest accepted text still compile and evaluate.
    void limitsAreInclusive() {
        const QString deep = QString(kMaxDepth, u'(') + u'x' + QString(kMaxDepth, u')');
        QCOMPARE(compiled(deep, Variable::X).at(3.0), 3.0);
        // The length goes 1, 3, 5 and so on and stops at 9999, the longest odd length under the
        // limit of 10000. Such a text holds 1 + 4999 = 5000 terms, so at x = 1 the sum is
        // kMaxLength / 2.
        QString sum = QStringLiteral("x");
        while (sum.size() < kMaxLength - 1)
            sum += QStringLiteral("+x");
        QCOMPARE(sum.size(), kMaxLength - 1);
        QCOMPARE(compiled(sum, Variable::X).at(1.0), double(kMaxLength / 2));
    }

    void bulkEqualsSingle_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("mixed") << "sin(x)*exp(-x/10)+x^2";
        QTest::newRow("undefined in places") << "ln(x)+sqrt(x-1)/ctg(x)";
        QTest::newRow("constant") << "2,5+pi";
        QTest::newRow("two-argument log") << "log(abs(x)+1; 3)";
    }
    // Compares bits and not values within a tolerance, so a bulk path that rounds differently in
    // the last digit or loses the sign of a zero fails here.
    void bulkEqualsSingle() {
        QFETCH(QString, text);
        const Expression e = compiled(text, Variable::X);
        // Longer than one bulk chunk, so a chunk boundary is crossed.
        std::vector<double> in((1 << 20) + 5000), out(in.size());
        // The inputs run from -50 to about 55.36, so the logarithms and roots of the second row
        // meet both undefined and defined arguments.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = -50.0 + double(i) * 1e-4;
        // The output vector already has the size of the input; results are written into it in
        // place and matched to the inputs by index.
        e.evaluate(in, out);
        for (std::size_t i = 0; i < in.size(); ++i)
            if (!sameBits(out[i], e.at(in[i])))
                QFAIL(qPrintable(QStringLiteral("differs at x = %1").arg(in[i])));
    }

    // Many points at once give the very bits of one point at a time, for every example formula
    // and a few that use each kind of step: values, powers of x, functions of one and of two
    // arguments in their order, and points where the result is undefined or overflows.
    void manyPointsEqualOneByOne_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Variable>("variable");
        // Taking the formulas from curveExamples() means that a new example is covered here
        // without touching this test.
        for (const CurveExample& example : curveExamples()) {
            const CurveRecipe& r = example.recipe;
            // The letter must suit the kind of the recipe, or the text would be refused by the
            // compiler and compiled() would stop the whole program.
            const Variable v = r.kind == CurveKind::Function     ? Variable::X
                               : r.kind == CurveKind::Parametric ? Variable::T
                                                                 : Variable::Phi;
            // A parametric example gives two rows, one for y(t) and one for x(t); the other kinds
            // give one. Adding the text to the row name keeps the two apart.
            for (const QString& text : {r.y, r.x, r.r})
                if (!text.isEmpty())
                    QTest::newRow(qPrintable(example.name + QStringLiteral(": ") + text)) << text << v;
        }
        const auto X = Variable::X;
        QTest::newRow("powers and products of x") << "-x^3+x^4-2*x+1+3*x^2/5" << X;
        QTest::newRow("power of x by a fraction") << "x^0,5+2^x-x^x" << X;
        // log(x; 3) and log(3; x) are reciprocals, so a bulk step that took its two arguments in
        // the wrong order would change the result.
        QTest::newRow("two-argument log both ways") << "log(x; 3)-log(3; x)+log(x)" << X;
        QTest::newRow("the other functions") << "ctg(x)+lg(abs(x))+sign(x)*floor(x)-ceil(x/3)+tan(x)" << X;
        QTest::newRow("nested") << "exp(-sqrt(abs(sin(x)*cos(x^2)))/(1+x^2))" << X;
        QTest::newRow("signs") << "-(-x)+(+x)-(-(x-1))" << X;
        QTest::newRow("constant") << "2,5+pi*e" << X;
        QTest::newRow("x alone") << "x" << X;
    }
    void manyPointsEqualOneByOne() {
        QFETCH(QString, text);
        QFETCH(Variable, variable);
        const Expression e = compiled(text, variable);
        // Chosen for the edges of double: both zeros, huge and tiny values, infinities, NaN and
        // 5e-324, the smallest positive one. exp overflows at 710 and is barely above zero at
        // -745. The last two lie on either side of 1, where a logarithm changes sign.
        std::vector<double> in = {0.0,    -0.0,    1.0,    -1.0,   0.5,   -0.5,     2.0,     3.0,
                                  1e-300, -1e-300, 1e300,  -1e300, kInf,  -kInf,    kNaN,    kPi / 2,
                                  5e-324, 710.0,   -745.0, 1e15,   -1e15, 0.999999, 1.000001};
        for (int i = 0; i < 2500; ++i)
            in.push_back(-60.0 + i * 0.0487);
        // The whole run and short ones, each compared point by point.
        for (const std::size_t n : {std::size_t(1), std::size_t(5), in.size()}) {
            // Filled with -1 so that an element evaluate() failed to write stands out against the
            // single result instead of passing as a plausible zero.
            std::vector<double> out(n, -1.0);
            // The span covers the first n inputs only. Runs of 1 and 5 test short inputs, which a
            // loop working on blocks of values could handle by a separate path.
            e.evaluate({in.data(), n}, out);
            for (std::size_t i = 0; i < n; ++i) {
                const double one = e.at(in[i]);
                // Which of two NaNs an operation passes on is the compiler's choice of operand
                // order; any NaN is the same undefined point.
                if (!sameBits(out[i], one) && !(std::isnan(out[i]) && std::isnan(one)))
                    QFAIL(qPrintable(QStringLiteral("%1 at x = %2 of %3 points instead of %4")
                                         .arg(out[i], 0, 'g', 17)
                                         .arg(in[i], 0, 'g', 17)
                                         .arg(n)
                                         .arg(one, 0, 'g', 17)));
            }
        }
    }

    // Each row names the field that must carry the blame, so that the message can be tied to the
    // right input.
    void curveRefusals_data() {
        QTest::addColumn<CurveRecipe>("recipe");
        QTest::addColumn<CurveField>("field");
        QTest::addColumn<QString>("reason");
        QTest::newRow("from NaN") << function("x", kNaN, 1, 10) << CurveField::From << "конечным числом";
        QTest::newRow("to infinite") << function("x", 0, kInf, 10) << CurveField::To << "конечным числом";
        QTest::newRow("from equals to") << function("x", 2, 2, 10) << CurveField::To << "совпадают";
        // Both ends are finite, but their distance, 2e308, is above the largest double, about
        // 1.8e308, and would become infinite. Checking the ends alone does not catch it.
        QTest::newRow("range too wide")
            << function("x", -1e308, 1e308, 10) << CurveField::To << "слишком велик";
        QTest::newRow("count 0") << function("x", 0, 1, 0) << CurveField::Count
                                 << "от 2 до 10 000 000 (задано 0)";
        QTest::newRow("count 1") << function("x", 0, 1, 1) << CurveField::Count
                                 << "от 2 до 10 000 000 (задано 1)";
        QTest::newRow("count 10 000 001")
            << function("x", 0, 1, 10000001) << CurveField::Count << "от 2 до 10 000 000 (задано 10000001)";
        // x - x is 0 at each sample, so the quotient is infinite throughout. A curve without a
        // single finite point is refused rather than returned empty.
        QTest::newRow("division by zero everywhere")
            << function("1/(x-x)", -1, 1, 1000) << CurveField::Y << "не определено ни в одной точке";
        // The exponent lies between 999 and 1001, while exp already overflows near 709.8. Overflow
        // thus counts as undefined, the same as a division by zero.
        QTest::newRow("overflow everywhere")
            << function("exp(1000+x)", -1, 1, 1000) << CurveField::Y << "не определено ни в одной точке";
        QTest::newRow("syntax of y") << function("x+", 0, 1, 10) << CurveField::Y << "Позиция 2: ";
        // The texts are compiled with the variable of their kind, so x is refused in x(t). The
        // position counts within that one text, not within the whole formula.
        QTest::newRow("syntax of x(t)")
            << parametric("cos(x)", "sin(t)", 0, 1, 10) << CurveField::X << "Позиция 5: переменная «x»";
        // Each expression is defined on its own half and both only at t = 0. Ten samples from -1
        // to 1 step over 0, the nearest being -1/9 and 1/9; an odd count would hit it and the
        // refusal would not come.
        QTest::newRow("x(t) and y(t) never defined together")
            << parametric("sqrt(t)", "sqrt(-t)", -1, 1, 10) << CurveField::Y << "не определены вместе";
        QTest::newRow("syntax of r") << polar("cos(3*x)", 0, 1, 10) << CurveField::R << "Позиция 7: ";
    }
    // The variant is checked before std::get, and the field before the message, so a failure first
    // tells whether the right input was blamed.
    void curveRefusals() {
        QFETCH(CurveRecipe, recipe);
        QFETCH(CurveField, field);
        QFETCH(QString, reason);
        const auto r = buildCurve(recipe);
        QVERIFY(std::holds_alternative<CurveError>(r));
        const CurveError& e = std::get<CurveError>(r);
        QCOMPARE(e.field, field);
        QVERIFY2(e.message.contains(reason), qPrintable(e.message));
    }

    // The ends of a range: numbers and constant expressions, with the user's positions in every
    // refusal.
    void rangeEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("position"); // of a refusal; 0 when the text is read
        QTest::addColumn<QString>("reason");
        QTest::newRow("a plain number with a comma") << "-1,25" << -1.25 << 0 << "";
        // A space between groups of digits is accepted in a plain number, so this is 1000.5.
        QTest::newRow("thousands apart") << "1 000,5" << 1000.5 << 0 << "";
        QTest::newRow("2*pi") << "2*pi" << 2 * kPi << 0 << "";
        QTest::newRow("sqrt(2)") << "sqrt(2)" << std::sqrt(2.0) << 0 << "";
        // The first character is the typographic minus sign, not the ASCII hyphen, as happens with
        // pasted text.
        QTest::newRow("minus sign before pi") << "−pi/2" << -kPi / 2 << 0 << "";
        QTest::newRow("1,5e3 in an expression") << "1,5e3 + 1" << 1501.0 << 0 << "";
        // A range end has to be a constant, so even a known variable is refused, at its own
        // position. An unknown name gets a different reason.
        QTest::newRow("a variable") << "2*x" << 0.0 << 3 << "без переменной";
        QTest::newRow("phi") << "φ/2" << 0.0 << 1 << "без переменной";
        QTest::newRow("unknown name") << "2*tau" << 0.0 << 3 << "неизвестная переменная «tau»";
        QTest::newRow("bracket left open") << "sqrt(2" << 0.0 << 5 << "закрывающей скобки";
        QTest::newRow("empty") << "" << 0.0 << 1 << "пустое выражение";
    }
    void rangeEnds() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(int, position);
        QFETCH(QString, reason);
        // The field passed in does not change how the text is read; it comes back in the error, as
        // the check of e.field below shows.
        const auto read = readRangeEnd(text, CurveField::To);
        if (position == 0) {
            // get_if gives a null pointer on success, and the message is read only when there is a
            // refusal to describe.
            const auto* refused = std::get_if<CurveError>(&read);
            QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
            QCOMPARE(std::get<double>(read), value);
            return;
        }
        QVERIFY(std::holds_alternative<CurveError>(read));
        const CurveError& e = std::get<CurveError>(read);
        QCOMPARE(e.field, CurveField::To);
        QCOMPARE(e.position, position);
        QVERIFY2(e.message.contains(reason), qPrintable(e.message));
    }

    // A break is a point with a finite x and a NaN y, which keeps the chart from joining its
    // neighbours. leftOut counts the samples dropped as undefined; "poles" holds the x values no
    // segment may span, and poleCount what the curve itself reports.
    void leftOutAndBreaks_data() {
        QTest::addColumn<CurveRecipe>("recipe");
        QTest::addColumn<qint64>("leftOut");
        QTest::addColumn<QList<double>>("breaksNear");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QList<double>>("poles");
        QTest::addColumn<qint64>("poleCount"); // what the curve reports, for the chart's view
        // The samples are -1 + 2i/999, and i = 0 to 499 are negative, hence 500 left out. They all
        // come before the first drawn point, so there is nothing to separate and no break.
        QTest::newRow("ln on -1..1") << function("ln(x)", -1, 1, 1000) << qint64(500) << QList<double>{}
                                     << 0.0 << QList<double>{} << qint64(0);
        // All samples are finite here, as 0 falls midway between two of them. The break has to
        // come from recognising the pole itself, and it may lie anywhere within one step, about
        // 0.002.
        QTest::newRow("1/x on -1..1, no sample at 0")
            << function("1/x", -1, 1, 1000) << qint64(0) << QList<double>{0.0} << 0.002 << QList<double>{0.0}
            << qint64(1);
        // With an odd count the middle sample is exactly 0. It is left out and the break stands at
        // that x, hence the zero tolerance.
        QTest::newRow("1/x on -1..1, a sample at 0")
            << function("1/x", -1, 1, 1001) << qint64(1) << QList<double>{0.0} << 0.0 << QList<double>{0.0}
            << qint64(1);
        QTest::newRow("tan on -3..3")
            << function("tan(x)", -3, 3, 1000) << qint64(0) << QList<double>{-kPi / 2, kPi / 2} << 0.006
            << QList<double>{-kPi / 2, kPi / 2} << qint64(2);
        // The samples are about π/2 - 1e-9, π/2 + 0.5 and π/2 + 1. The tangent falls from about
        // 1e9 to about -1.8 over the first step, so the pole must be found although it is very
        // unevenly placed between its neighbours.
        QTest::newRow("tan, a pole right beside a sample")
            << function("tg(x)", kPi / 2 - 1e-9, kPi / 2 + 1, 3) << qint64(0) << QList<double>{kPi / 2} << 0.5
            << QList<double>{kPi / 2} << qint64(1);
        // The step is 0.5, so -0.5, 0 and 0.5 are undefined. Three dropped samples make one break,
        // not three, and no pole.
        QTest::newRow("gap in the middle: break at the first left-out x")
            << function("sqrt(x^2-1)", -2, 2, 9) << qint64(3) << QList<double>{-0.5} << 0.0 << QList<double>{}
            << qint64(0);
        // Same gap as above, but the break takes x = -1, that of the last point drawn before it.
        QTest::newRow("parametric gap: break at the previous point's x")
            << parametric("t", "sqrt(t^2-1)", -2, 2, 9) << qint64(3) << QList<double>{-1.0} << 0.0
            << QList<double>{} << qint64(0);
        // The function changes sign many times and reaches large values, so neither a sign change
        // nor a steep step alone may be taken for a pole.
        QTest::newRow("smooth zero crossings are no poles")
            << function("sin(x)*x^3", -30, 30, 777) << qint64(0) << QList<double>{} << 0.0 << QList<double>{}
            << qint64(0);
        // Here x = r·cos φ = 1 at every point, so the curve is a vertical line and the break has x
        // = 1. The pole belongs to φ = π/2 and not to an x, so the list of x values is empty while
        // the reported count is 1.
        QTest::newRow("polar pole of r") << polar("1/cos(φ)", 0, kPi, 100) << qint64(0) << QList<double>{1.0}
                                         << 1e-9 << QList<double>{} << qint64(1);
    }
    void leftOutAndBreaks() {
        QFETCH(CurveRecipe, recipe);
        QFETCH(qint64, leftOut);
        QFETCH(QList<double>, breaksNear);
        QFETCH(double, tolerance);
        QFETCH(QList<double>, poles);
        QFETCH(qint64, poleCount);
        const auto r = buildCurve(recipe);
        QVERIFY(std::holds_alternative<Curve>(r));
        const Curve& c = std::get<Curve>(r);
        QCOMPARE(c.leftOut, leftOut);
        QCOMPARE(c.poles, poleCount);
        QList<double> breaks;
        for (const QPointF& p : c.points) {
            QVERIFY(std::isfinite(p.x()));
            if (std::isnan(p.y()))
                breaks << p.x();
            else
                QVERIFY(std::isfinite(p.y()));
        }
        // The sizes must match first, as the loop below indexes both lists with the same i.
        QCOMPARE(breaks.size(), breaksNear.size());
        for (int i = 0; i < breaks.size(); ++i)
            QVERIFY2(std::fabs(breaks[i] - breaksNear[i]) <= tolerance,
                     qPrintable(QString::number(breaks[i])));
        // A break separates two drawn parts, so none may stand at either end. This also makes
        // reading points[i + 1] after a break in the loop below valid.
        QVERIFY(!std::isnan(c.points.front().y()));
        QVERIFY(!std::isnan(c.points.back().y()));
        qint64 defined = 0;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            if (std::isnan(c.points[i].y())) {
                QVERIFY2(!std::isnan(c.points[i + 1].y()), "two breaks in a row");
                continue;
            }
            ++defined;
            // The order by x is required of y(x) alone, since other kinds may turn back. It holds
            // for these rows because their ranges go from the smaller end to the larger.
            if (recipe.kind == CurveKind::Function && i > 0) QVERIFY(c.points[i - 1].x() <= c.points[i].x());
            // No drawn segment may span a pole.
            if (i > 0 && !std::isnan(c.points[i - 1].y()))
                for (double pole : poles)
                    QVERIFY2(!(c.points[i - 1].x() < pole && pole < c.points[i].x()),
                             qPrintable(QStringLiteral("segment over the pole at %1").arg(pole)));
        }
        // Each sample is either drawn or left out, and breaks are extra points that count as
        // neither. For the gap in sqrt(x^2-1) that is 6 + 3 = 9, though the curve holds 7 points.
        QCOMPARE(defined + c.leftOut, recipe.count);
    }

    // Parametric and polar curves keep the parameter's order: a circle stays a circle.
    void parameterOrderIsKept_data() {
        QTest::addColumn<CurveRecipe>("recipe");
        QTest::newRow("parametric circle") << parametric("cos(t)", "sin(t)", 0, 2 * kPi, 200);
        QTest::newRow("polar circle") << polar("1", 0, 2 * kPi, 200);
    }
    // Both recipes trace the unit circle, so one expected formula serves both. Sorting by x would
    // scramble it, and the full count shows that the last point stays although it falls on the
    // first.
    void parameterOrderIsKept() {
        QFETCH(CurveRecipe, recipe);
        const auto r = buildCurve(recipe);
        QVERIFY(std::holds_alternative<Curve>(r));
        const auto& points = std::get<Curve>(r).points;
        QCOMPARE(qint64(points.size()), recipe.count);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // 200 points make 199 steps, so the divisor is count - 1 and the last point lands on
            // the end of the range.
            const double t = std::lerp(0.0, 2 * kPi, double(i) / double(recipe.count - 1));
            QVERIFY(std::fabs(points[i].x() - std::cos(t)) < 1e-12);
            QVERIFY(std::fabs(points[i].y() - std::sin(t)) < 1e-12);
        }
    }

    // Five points give the quarters 0, 0.25, 0.5, 0.75, 1. For a range typed from 1 to 0 they come
    // in the reverse order: the builder neither swaps the ends nor sorts the points.
    void evenSamplesBothWays() {
        for (const auto& [from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
            const auto r = buildCurve(function("2*x", from, to, 5));
            const auto& points = std::get<Curve>(r).points;
            QCOMPARE(points.size(), std::size_t(5));
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(points[std::size_t(i)].x(), from + (to - from) * i / 4);
                QCOMPARE(points[std::size_t(i)].y(), 2 * points[std::size_t(i)].x());
            }
        }
    }

    // The text has three parts divided by " | ": the expressions, the range and the count. Because
    // databases keep these texts, a change of format would leave saved graphs unreadable, so the
    // expected strings are spelled out in full.
    void formulaTextRoundTrip_data() {
        QTest::addColumn<CurveRecipe>("recipe");
        QTest::addColumn<QString>("text");
        QTest::newRow("function") << function("sin(x)*x", 0, 100, 1000) << "y=sin(x)*x | x=0…100 | 1000";
        QTest::newRow("parametric") << parametric("cos(t)", "sin(t)", 0, 6.2832, 1000)
                                    << "x(t)=cos(t); y(t)=sin(t) | t=0…6,2832 | 1000";
        QTest::newRow("polar") << polar("cos(3*φ)", 0, 6.2832, 1000) << "r(φ)=cos(3*φ) | φ=0…6,2832 | 1000";
        QTest::newRow("0.1") << function("x", 0.1, 0.3, 3) << "y=x | x=0,1…0,3 | 3";
        // The sign of a zero is kept in the text, and the bit comparison in the test would notice
        // its loss.
        QTest::newRow("-0") << function("x", -0.0, 1, 2) << "y=x | x=-0…1 | 2";
        QTest::newRow("1e-300") << function("x", 1e-300, 2e-300, 2) << "y=x | x=1e-300…2e-300 | 2";
        // All 16 digits are needed here: a shorter text would read back as a neighbouring double.
        QTest::newRow("2π") << polar("φ", 0, 6.283185307179586, 2) << "r(φ)=φ | φ=0…6,283185307179586 | 2";
        QTest::newRow("large and negative")
            << function("x", -1.5e21, 123456789.125, 10000000) << "y=x | x=-1,5e+21…123456789,125 | 10000000";
        // "%1" and "%3" are also the place markers of QString::arg, so a formula inserted by
        // chained arg calls could be altered. The expression need not compile, as writing and
        // reading the text do not check its syntax.
        QTest::newRow("percent signs stay")
            << polar("cos(%3*φ)%1", 0, 1, 5) << "r(φ)=cos(%3*φ)%1 | φ=0…1 | 5";
        // The semicolon inside log(t;2) must not be taken for the one that separates x(t) from
        // y(t).
        QTest::newRow("semicolons inside x(t) and y(t)")
            << parametric("log(t;2)", "log(8;t)", 2, 3, 10) << "x(t)=log(t;2); y(t)=log(8;t) | t=2…3 | 10";
    }
    void formulaTextRoundTrip() {
        QFETCH(CurveRecipe, recipe);
        QFETCH(QString, text);
        QCOMPARE(formulaText(recipe), text);
        const auto back = parseFormulaText(text);
        QVERIFY(back.has_value());
        QCOMPARE(back->kind, recipe.kind);
        QCOMPARE(back->y, recipe.y);
        QCOMPARE(back->x, recipe.x);
        QCOMPARE(back->r, recipe.r);
        // Ends are compared by bits, because QCOMPARE on doubles allows a small relative
        // difference and would hide a lost last digit.
        QVERIFY(sameBits(back->from, recipe.from));
        QVERIFY(sameBits(back->to, recipe.to));
        QCOMPARE(back->count, recipe.count);
    }

    // parseFormulaText() has to tell typed formulas from other texts, so the built-in items of
    // formulas::itemTexts() must give no result, and so must texts that nearly fit the format.
    void otherTextsAreNoTypedFormula_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        for (const QString& item : formulas::itemTexts())
            QTest::newRow(qPrintable(item)) << item;
        QTest::newRow("no count") << "y=sin(x) | x=0…1";
        QTest::newRow("wrong variable in the range") << "y=sin(x) | t=0…1 | 5";
        QTest::newRow("negative count") << "y=sin(x) | x=0…1 | -5";
        // "inf" and "nan" are words that common number readers accept, so a successful conversion
        // is not enough: the ends must also be finite.
        QTest::newRow("infinite end") << "y=sin(x) | x=0…inf | 5";
        QTest::newRow("NaN start") << "y=sin(x) | x=nan…1 | 5";
        QTest::newRow("empty expression") << "y= | x=0…1 | 5";
        QTest::newRow("parametric without y(t)") << "x(t)=cos(t) | t=0…1 | 5";
    }
    void otherTextsAreNoTypedFormula() {
        QFETCH(QString, text);
        QVERIFY(!parseFormulaText(text).has_value());
    }

    // Each example has to build and to survive being saved as text and read back. The set drops
    // duplicates, so its size equals the number of examples only when all the names differ.
    void examplesBuild() {
        QSet<QString> names;
        for (const CurveExample& example : curveExamples()) {
            QVERIFY(!example.name.isEmpty());
            names << example.name;
            const auto r = buildCurve(example.recipe);
            QVERIFY2(std::holds_alternative<Curve>(r), qPrintable(example.name));
            QVERIFY(std::get<Curve>(r).points.size() > 10);
            QCOMPARE(parseFormulaText(formulaText(example.recipe)),
                     std::optional<CurveRecipe>(example.recipe));
        }
        QCOMPARE(names.size(), int(curveExamples().size()));
        // Fixes the number of examples; adding or removing one means changing this line as well.
        QCOMPARE(curveExamples().size(), std::size_t(15));
    }
};

// Runs the cases without creating an application object, so the code under test may not depend on
// one. The generated .moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_APPLESS_MAIN(ExpressionTest)
#include "tst_expression.moc"
