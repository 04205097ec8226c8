// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting: the reference problems against their certified results, the models' formulas against
// the typed formulas' parser, derivatives, starting values, the band and the failures.
#include "analysis/Fit.h"
#include "analysis/FitRecipe.h"
#include "generators/Expression.h"
#include "support/NistReference.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace fit;

namespace {

// Bad model text ends the whole run through qFatal, so this is for texts a test expects to be
// accepted. The default degree of 2 gives a polynomial three parameters, which the "fewer points
// than parameters" row relies on.
Model makeModel(ModelKind kind, const QString& expression = {}, int degree = 2) {
    auto made = Model::make({kind, degree, expression});
    if (auto* e = std::get_if<expr::ExpressionError>(&made)) qFatal("model: %s", qPrintable(e->message));
    return std::get<Model>(std::move(made));
}

// For fits that must succeed: a Failure of whatever kind, a fit that did not converge included,
// stops the run with its message. The start may be empty, as the straight-line test passes it.
Result fitted(const Model& m, const Data& d, std::vector<double> start) {
    auto r = fitModel(m, d, start);
    if (auto* f = std::get_if<Failure>(&r)) qFatal("fit failed: %s", qPrintable(f->message));
    return std::get<Result>(std::move(r));
}

// GRAFIKI_TEST_DATA has to be a string literal, because it is joined to "/nist" at compile time.
QString nistFolder() { return QStringLiteral(GRAFIKI_TEST_DATA "/nist"); }

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data. The
// column names and types there must match the QFETCH lines, or the test stops at run time.
class TestFit : public QObject {
    Q_OBJECT
private slots:
    void reference_data();
    void reference();
    void sameValuesAsTypedFormulas_data();
    void sameValuesAsTypedFormulas();
    void derivativesMatchDifferences_data();
    void derivativesMatchDifferences();
    void builtInModelsFindTheirOwnStart_data();
    void builtInModelsFindTheirOwnStart();
    void parametersInNaturalOrder();
    void modelTextErrors_data();
    void modelTextErrors();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void noConvergenceOffersTheBestPoint();
    void undeterminedParameterHasNoError();
    void cancelChangesNothing();
    void formulaBuildsTheSameCurve();
    void bandOfALineMatchesItsTextbookForm();
    void recipeFitsAgainAndFails();
    void numbersReadBack();
};

void TestFit::reference_data() {
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("start");
    const auto problems = nist::readAll(nistFolder());
    // An empty folder fails here, rather than leaving the test below with no rows to fetch.
    QVERIFY(!problems.empty());
    for (const auto& p : problems) {
        // A linear problem gets a single row with start -1, which the test turns into zeros. The
        // others get one row per listed start; the label counts from 1 and the value from 0, so
        // "start 2" carries 1.
        if (p.linear)
            QTest::newRow(qPrintable(p.name)) << p.name << -1;
        else
            for (int s = 0; s < int(p.starts.size()); ++s)
                QTest::newRow(qPrintable(QStringLiteral("%1 start %2").arg(p.name).arg(s + 1))) << p.name << s;
    }
}

// Every certified value to the digits the goal asks: parameters and the residual sum of squares 6
// (7 for linear problems), standard errors 4 (7).
void TestFit::reference() {
    QFETCH(QString, problem);
    QFETCH(int, start);
    const auto p = nist::read(nistFolder() + u'/' + problem + QStringLiteral(".dat"));
    QVERIFY(p);
    // Calls Model::make itself instead of makeModel, so that a formula that does not compile fails
    // this one row and the remaining problems still run.
    auto made = Model::make(p->model);
    const auto* wrong = std::get_if<expr::ExpressionError>(&made);
    QVERIFY2(!wrong, wrong ? qPrintable(wrong->message + QStringLiteral(": ") + p->model.expression) : "");
    const Model model = std::get<Model>(made);
    // Starting values are matched to parameters by position, so the model has to find exactly as
    // many parameters as the problem certifies.
    QCOMPARE(model.parameterCount(), int(p->certified.size()));
    const std::vector<double> from = start < 0 ? std::vector<double>(p->certified.size(), 0.0)
                                               : p->starts[std::size_t(start)];
    // The panel's own limits.
    auto outcome = fitModel(model, p->data, from);
    const auto* failed = std::get_if<Failure>(&outcome);
    QVERIFY2(!failed, failed ? qPrintable(failed->message) : "");
    const Result r = std::get<Result>(outcome);
    const nist::Accuracy a = nist::accuracy(*p, r);
    const double valueGoal = p->linear ? 7 : 6, errorGoal = p->linear ? 7 : 4;
    // Built before the checks, so that whichever of them fails shows all three accuracies, the
    // iterations and the fitted numbers together.
    QString seen = QStringLiteral("LRE values %1, errors %2, RSS %3 after %4 iterations (%5)")
                             .arg(a.values, 0, 'f', 1)
                             .arg(a.errors, 0, 'f', 1)
                             .arg(a.rss, 0, 'f', 1)
                             .arg(r.iterations)
                             .arg(r.stopReason);
    QStringList got;
    for (std::size_t k = 0; k < r.values.size(); ++k)
        got << QStringLiteral("%1 ± %2").arg(r.values[k], 0, 'g', 12).arg(r.errors[k].value_or(NAN), 0, 'g', 12);
    // A parameter without a standard error was printed as nan above, so the list keeps one entry
    // per value.
    seen += QStringLiteral("; got %1, RSS %2").arg(got.join(QStringLiteral(", "))).arg(r.rss, 0, 'g', 12);
    // The parameters keep their full goal even where the data limit worked out below relaxes the
    // other two.
    QVERIFY2(a.values >= valueGoal, qPrintable(seen));
    // Where the residuals are within a thousand rounding steps of the data's own doubles (Lanczos1:
    // residuals near 8e-14 beside y near 2,5, stored to 4e-16), the doubles the graph holds carry
    // only a few digits of the certified sum of squares, which was worked out for the decimal data;
    // the standard errors, which scale with its root, follow it.
    const double maxY = std::fabs(*std::max_element(p->data.y.begin(), p->data.y.end(),
                                                    [](double u, double v) { return std::fabs(u) < std::fabs(v); }));
    // The gap between the largest |y| and the next double above it: for y near 2,5 it is 2^-51,
    // about 4,4e-16.
    const double step = std::nextafter(maxY, INFINITY) - maxY;
    // Compares the mean squared residual with (1000 steps)². With residuals near 8e-14 the mean
    // square is about 6,4e-27, below (4,4e-13)², about 2e-25, so the row counts as limited. A
    // certified sum of exactly zero is kept out and must meet the full goals.
    const bool dataLimited = p->certifiedRss > 0 && p->certifiedRss < p->data.count() * std::pow(1e3 * step, 2);
    QVERIFY2(a.errors >= (dataLimited ? 1 : errorGoal), qPrintable(seen));
    QVERIFY2(a.rss >= (dataLimited ? 2 : valueGoal), qPrintable(seen));
    // R² is optional in the reference data, so it is compared where a certified value exists.
    if (p->certifiedR2) QVERIFY2(nist::lre(r.r2, *p->certifiedR2, p->digits) >= valueGoal, qPrintable(seen));
}

void TestFit::sameValuesAsTypedFormulas_data() {
    QTest::addColumn<QString>("text");
    // Each text is also its row's name. They aim at places where two readers could part ways: -2^2
    // is -4 or 4, 2^3^2 is 512 or 64, x/-2*3 has a sign after the division. Decimal commas, ",5"
    // without a leading zero and ";" between arguments are covered too.
    for (const char* t : {"-2^2+x", "2^3^2*x", "-x^2*3", "2*-x", "x^-1", "x/-2*3", "ln(x)+lg(x)+log(x;2)",
                          "sin(x)^2+cos(x)^2-tg(x)+ctg(x)", "arcsin(x/10)+arccos(x/10)+arctg(x)+atan(x)",
                          "sign(x-1)*abs(x)-floor(x)+ceil(x)", "1,5e3*x+,5", "pi*e*x", "sqrt(x)*exp(-x)",
                          "-(x-2)^2/(2*3^2)", "+x--x"})
        QTest::newRow(t) << QString::fromUtf8(t);
}

// The fitter's own evaluator and the typed formulas' parser read a text the same way.
void TestFit::sameValuesAsTypedFormulas() {
    QFETCH(QString, text);
    auto typed = expr::Expression::compile(text, expr::Variable::X);
    QVERIFY(std::holds_alternative<expr::Expression>(typed));
    // A model without parameters is refused, so "+0*b" supplies one that adds nothing to the
    // value.
    const Model model = makeModel(ModelKind::Custom, text + QStringLiteral("+0*b"));
    // These points keep every row defined: they are positive for the logarithms, roots and x^-1,
    // and below 10 for arcsin(x/10). A NaN from either evaluator would fail the comparison, since
    // NaN <= limit is false.
    for (double x : {0.3, 1.7, 2.5, 7.25}) {
        const double want = std::get<expr::Expression>(typed).at(x);
        const double got = model.at(x, std::vector<double>{1.0});
        QVERIFY2(std::fabs(want - got) <= 1e-14 * std::max(1.0, std::fabs(want)),
                 qPrintable(QStringLiteral("x = %1: %2 against %3").arg(x).arg(got, 0, 'g', 17).arg(want, 0, 'g', 17)));
    }
}

void TestFit::derivativesMatchDifferences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<double>>("b");
    QTest::newRow("rational") << QStringLiteral("(b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)")
                              << std::vector<double>{1.5, -0.3, 0.2, 0.1, 0.05};
    QTest::newRow("power of a parameter") << QStringLiteral("b1*(b2+x)^(-1/b3)") << std::vector<double>{2, 3, 0.8};
    // With b2 = 5 and x no greater than 3, the base x-b2 is negative at every tested point. A
    // derivative that went through the logarithm of the base would be NaN here.
    QTest::newRow("negative base") << QStringLiteral("b1*(x-b2)^2") << std::vector<double>{2, 5};
    // The parameters are chosen to keep this defined: at x = 1,25 the divisor x-b2 is -0,05, small
    // but not zero, and b4 = 3 is a valid logarithm base.
    QTest::newRow("functions") << QStringLiteral("b1*sin(b2*x)+ln(b3*x)+sqrt(b4+x)+arctg(b1/(x-b2))-log(b3*x;b4)")
                               << std::vector<double>{0.7, 1.3, 2.0, 3.0};
    QTest::newRow("gauss") << QStringLiteral("b1*exp(-(x-b2)^2/(2*b3^2))") << std::vector<double>{4, 1, 0.5};
}

// Exact derivatives, within the error of a careful central difference.
void TestFit::derivativesMatchDifferences() {
    QFETCH(QString, text);
    QFETCH(std::vector<double>, b);
    const Model model = makeModel(ModelKind::Custom, text);
    // The gradient is written into this vector, one slot per parameter, so it is sized beforehand.
    std::vector<double> g(b.size());
    for (double x : {0.5, 1.25, 3.0}) {
        model.gradient(x, b, g);
        for (std::size_t k = 0; k < b.size(); ++k) {
            // The step grows with the parameter, 5e-6 for b = 5, but never falls below 1e-6, so a
            // parameter near zero still moves.
            const double h = 1e-6 * std::max(1.0, std::fabs(b[k]));
            // One parameter is moved at a time on fresh copies, so the difference belongs to b[k]
            // alone.
            auto up = b, down = b;
            up[k] += h;
            down[k] -= h;
            const double diff = (model.at(x, up) - model.at(x, down)) / (2 * h);
            QVERIFY2(std::fabs(diff - g[k]) <= 1e-6 * std::max(1.0, std::fabs(diff)),
                     qPrintable(QStringLiteral("x %1, b%2: %3 against %4").arg(x).arg(k).arg(g[k]).arg(diff)));
        }
    }
}

void TestFit::builtInModelsFindTheirOwnStart_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<std::vector<double>>("truth");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("exponential") << int(ModelKind::Exponential) << std::vector<double>{3.5, -0.4} << 0.0 << 10.0;
    QTest::newRow("exponential below zero") << int(ModelKind::Exponential) << std::vector<double>{-2, 0.3} << 0.0 << 5.0;
    // The power and logarithmic rows start at 0,5 rather than 0: the power model refuses x = 0,
    // and the logarithm is undefined there.
    QTest::newRow("power") << int(ModelKind::Power) << std::vector<double>{1.7, 2.3} << 0.5 << 8.0;
    QTest::newRow("gauss") << int(ModelKind::Gauss) << std::vector<double>{5, 2, 0.7} << -1.0 << 6.0;
    QTest::newRow("sine") << int(ModelKind::Sine) << std::vector<double>{2, 3, 0.5, 1} << 0.0 << 10.0;
    QTest::newRow("logistic") << int(ModelKind::Logistic) << std::vector<double>{10, 1.5, 4} << 0.0 << 8.0;
    QTest::newRow("logarithmic") << int(ModelKind::Logarithmic) << std::vector<double>{1, 2} << 0.5 << 9.0;
    QTest::newRow("cubic") << int(ModelKind::Polynomial) << std::vector<double>{1, -2, 0.5, 0.25} << -3.0 << 3.0;
}

// Curves made by the models themselves, with a little noise: the program's own start leads to them.
void TestFit::builtInModelsFindTheirOwnStart() {
    QFETCH(int, kind);
    QFETCH(std::vector<double>, truth);
    QFETCH(double, from);
    QFETCH(double, to);
    // A polynomial has one coefficient more than its degree, so the four true values of the cubic
    // row give degree 3.
    const Model model = makeModel(ModelKind(kind), {}, int(truth.size()) - 1);
    Data data;
    // A fixed seed repeats the same noise on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1e-4);
    for (int i = 0; i < 200; ++i) {
        // Dividing by 199 puts the 200 points on both ends of the range. The product is already a
        // double when it is divided, so nothing is cut to whole numbers.
        const double x = from + (to - from) * i / 199;
        data.x.push_back(x);
        data.y.push_back(model.at(x, truth) + noise(random));
    }
    auto start = startingValues(model, data);
    // The starting values may come back as something other than a vector; checking first keeps
    // std::get below from throwing.
    QVERIFY(std::holds_alternative<std::vector<double>>(start));
    const Result r = fitted(model, data, std::get<std::vector<double>>(start));
    for (std::size_t k = 0; k < truth.size(); ++k)
        QVERIFY2(std::fabs(r.values[k] - truth[k]) <= 1e-3 * std::max(1.0, std::fabs(truth[k])),
                 qPrintable(QStringLiteral("b%1 = %2, want %3").arg(k).arg(r.values[k]).arg(truth[k])));
    QVERIFY(r.r2 > 0.999);
}

void TestFit::parametersInNaturalOrder() {
    // Digits are compared as numbers, so b2 comes before b10, where plain text order would give
    // b1, b10, b2. The order matters to callers because starts, values and errors are all matched
    // to parameters by position.
    const Model model = makeModel(ModelKind::Custom, QStringLiteral("b10*x + b2 + k*x^2 + b1"));
    QCOMPARE(model.parameters(), (QStringList{"b1", "b2", "b10", "k"}));
    QCOMPARE(makeModel(ModelKind::Polynomial, {}, 3).parameters(), (QStringList{"b0", "b1", "b2", "b3"}));
}

void TestFit::modelTextErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("words");
    // Positions count from 1: in "b1*exp + b2" the name exp begins at the fourth character. For
    // the trailing sign in "b1*x*" the position is that of the sign itself, 5.
    QTest::newRow("function as a name") << QStringLiteral("b1*exp + b2") << 4 << QStringLiteral("имя функции");
    QTest::newRow("no parameter") << QStringLiteral("2*x") << 1 << QStringLiteral("нет ни одного параметра");
    QTest::newRow("misplaced sign") << QStringLiteral("b1*x*") << 5 << QStringLiteral("не хватает значения");
    QTest::newRow("unknown function") << QStringLiteral("b1*foo(x)") << 4 << QStringLiteral("неизвестная функция");
    QString many;
    for (int k = 1; k <= 21; ++k)
        many += QStringLiteral("+p%1").arg(k);
    // The error must point at the first parameter over the limit. "+p1" to "+p20" take 9*3 + 11*4
    // = 71 characters, then comes a plus, so p21 begins at position 73.
    QTest::newRow("too many parameters") << many << int(many.indexOf(QStringLiteral("p21")) + 1)
                                         << QStringLiteral("больше 20 параметров");
}

void TestFit::modelTextErrors() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, words);
    auto made = Model::make({ModelKind::Custom, 2, text});
    const auto* error = std::get_if<expr::ExpressionError>(&made);
    QVERIFY(error);
    QCOMPARE(error->position, position);
    QVERIFY2(error->message.contains(words), qPrintable(error->message));
}

void TestFit::badInputIsRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<std::vector<double>>("start");
    QTest::addColumn<QString>("words");
    // The default degree of 2 asks for three coefficients, and there are two points.
    QTest::newRow("fewer points than parameters") << int(ModelKind::Polynomial) << QString()
                                                  << std::vector<double>{1, 2} << std::vector<double>{} << "Точек меньше";
    // The message has to name the offending point, which is deliberately not the first one. Its y
    // is 1 because the test gives every point that value.
    QTest::newRow("power at x = 0") << int(ModelKind::Power) << QString() << std::vector<double>{1, 0, 2}
                                    << std::vector<double>{1, 1} << "(x = 0; y = 1)";
    QTest::newRow("logarithm at x < 0") << int(ModelKind::Logarithmic) << QString() << std::vector<double>{1, 2, -3}
                                        << std::vector<double>{} << "(x = -3; y = 1)";
    // With b = 1 the root is of -9, so the formula has no value at any point before the first step
    // is taken.
    QTest::newRow("undefined at the start") << int(ModelKind::Custom) << QStringLiteral("sqrt(b - 10)*x")
                                            << std::vector<double>{1, 2, 3} << std::vector<double>{1}
                                            << "не определена при начальных";
}

// A clear message, and nothing to keep.
void TestFit::badInputIsRefused() {
    QFETCH(int, kind);
    QFETCH(QString, expression);
    QFETCH(std::vector<double>, xs);
    QFETCH(std::vector<double>, start);
    QFETCH(QString, words);
    const Model model = makeModel(ModelKind(kind), expression);
    Data data{xs, std::vector<double>(xs.size(), 1.0)};
    auto r = fitModel(model, data, start);
    const auto* f = std::get_if<Failure>(&r);
    QVERIFY(f);
    QVERIFY2(f->message.contains(words), qPrintable(f->message));
    // No best point and no cancelled mark set a refusal apart from a fit that ran out of
    // iterations, which offers a best point, and from one the user stopped.
    QVERIFY(!f->best);
    QVERIFY(!f->cancelled);
}

void TestFit::noConvergenceOffersTheBestPoint() {
    const auto p = nist::read(nistFolder() + QStringLiteral("/MGH10.dat"));
    QVERIFY(p);
    const Model model = makeModel(ModelKind::Custom, p->model.expression);
    Options options;
    // Five iterations are too few for this problem from its first start, so the fit has to stop
    // short.
    options.maxIterations = 5;
    auto r = fitModel(model, p->data, p->starts[0], options);
    const auto* f = std::get_if<Failure>(&r);
    QVERIFY(f);
    QVERIFY(f->best);
    QVERIFY(f->message.contains(QStringLiteral("не сошлось за 5 итераций")));
    // The best point is better than the start, and the message gives it.
    QVERIFY(f->message.contains(numberText(f->best->values[0])));
    Data d = p->data;
    // The sum of squares at the start is worked out here from the model's own values, so the
    // comparison does not lean on a figure reported by the fitter.
    double startRss = 0;
    for (int i = 0; i < d.count(); ++i)
        startRss += std::pow(model.at(d.x[std::size_t(i)], p->starts[0]) - d.y[std::size_t(i)], 2);
    QVERIFY(f->best->rss < startRss);
}

// b1 and b2 only ever appear as their product: the data cannot tell them apart.
void TestFit::undeterminedParameterHasNoError() {
    const Model model = makeModel(ModelKind::Custom, QStringLiteral("b1*b2*x + b3"));
    Data data{{1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.8, 10.1}};
    const Result r = fitted(model, data, {1, 1, 0});
    QVERIFY(!r.errors[0]);
    QVERIFY(!r.errors[1]);
    QVERIFY(r.errors[2]);
    QVERIFY(r.singular());
    // The product is still determined, as the slope of the least-squares line: the sum of (x-3)*y
    // is 19,9 and the sum of (x-3)² is 10, which gives 1,99.
    QVERIFY(std::fabs(r.values[0] * r.values[1] - 1.99) < 1e-9);
}

void TestFit::cancelChangesNothing() {
    const Model model = makeModel(ModelKind::Custom, QStringLiteral("b1*(1-exp(-b2*x))"));
    Data data{{1, 2, 3, 4}, {1, 2, 2.5, 2.8}};
    Options options;
    int calls = 0;
    // Returning false asks the fitter to stop. The first call makes the count 1 and goes on; the
    // second makes it 2 and cancels, so the stop comes after the fit has begun.
    options.progress = [&](int, double) { return ++calls < 2; };
    auto r = fitModel(model, data, std::vector<double>{1, 1}, options);
    const auto* f = std::get_if<Failure>(&r);
    QVERIFY(f && f->cancelled && !f->best);
}

// The fitted model written out builds the same curve through the typed formulas.
void TestFit::formulaBuildsTheSameCurve() {
    const Model model = makeModel(ModelKind::Custom, QStringLiteral("b1*exp(-k*x) + x0"));
    // In the model's parameter order these are b1, k and x0. The small 1e-7 needs an exponent in
    // the text, and -0,1 puts a negative number after a plus; both must survive being read back.
    const std::vector<double> b{3.25, 1e-7, -0.1};
    const QString text = model.formula(b);
    // Numbers are written with a decimal comma. The formula's one function, exp, has no letter b,
    // so a b in the text would mean that b1 was not replaced.
    QVERIFY2(text.contains(u',') && !text.contains(u'b'), qPrintable(text));
    auto typed = expr::Expression::compile(text, expr::Variable::X);
    QVERIFY2(std::holds_alternative<expr::Expression>(typed), qPrintable(text));
    for (double x : {0.0, 1.5, 40.0})
        QCOMPARE(std::get<expr::Expression>(typed).at(x), model.at(x, b));
}

void TestFit::bandOfALineMatchesItsTextbookForm() {
    const Model model = makeModel(ModelKind::Line);
    Data data{{1, 2, 3, 4, 5, 6}, {1.1, 1.9, 3.2, 3.9, 5.1, 5.8}};
    const Result r = fitted(model, data, {});
    // For x = 1 to 6 the mean is 3,5 and the squared distances from it add up to 2*(6,25 + 2,25 +
    // 0,25) = 17,5.
    const double n = 6, mx = 3.5, sxx = 17.5;
    const double t = 2.7764451051977987; // Student, 97,5 %, 4 degrees of freedom
    // The middle point is the mean, where the band is narrowest; 0 and 9 lie outside the data,
    // where the distance term takes over. The outputs are sized before the call.
    std::vector<double> x{0, 3.5, 9}, lo(3), hi(3);
    confidenceBand(model, r, x, lo, hi);
    for (int i = 0; i < 3; ++i) {
        const double half = t * r.sigma * std::sqrt(1 / n + std::pow(x[std::size_t(i)] - mx, 2) / sxx);
        // Compares half the band's width, so it checks the spread and not where the band is
        // centred.
        QVERIFY(std::fabs((hi[std::size_t(i)] - lo[std::size_t(i)]) / 2 - half) < 1e-12);
    }
}

void TestFit::recipeFitsAgainAndFails() {
    const Model model = makeModel(ModelKind::Line);
    auto recipe = makeRecipe(model, {}, std::pair{0.0, 10.0}, true);
    // Three points lie exactly on y = 2x. The one at x = 20 is outside the range 0 to 10, and the
    // one at x = 4 is inside it but has no y.
    std::vector<StoredPoint> points{{1, 2, 0}, {2, 4, 0}, {3, 6, 0}, {20, 0, 0}, {4, NAN, 0}};
    auto shape = recipe->compute(points);
    QVERIFY(std::holds_alternative<AnalysisShape>(shape));
    const AnalysisShape& s = std::get<AnalysisShape>(shape);
    // Over the data within the range only; the point at 20 and the break are left out.
    QCOMPARE(s.x.front(), 1.0);
    // The curve ends at the last point used, not at the range's end of 10; had the break at x = 4
    // been counted, this would be 4.
    QCOMPARE(s.x.back(), 3.0);
    QVERIFY(std::fabs(s.y.back() - 6) < 1e-12);
    QVERIFY(s.hasBand());
    // One point is left for a line's two parameters, so the recipe has to return a message in
    // place of a shape.
    points.resize(1);
    auto failed = recipe->compute(points);
    QVERIFY(std::holds_alternative<QString>(failed));
}

void TestFit::numbersReadBack() {
    // 0,1 and 1/3 have no exact binary form, and the others are very small, very large or long, so
    // a text with too few digits or a lost exponent would show.
    for (double v : {0.1, -2.5e-300, 1.0 / 3, 6.02214076e23, 123456789.125}) {
        const QString text = numberText(v);
        QVERIFY(!text.contains(u'.'));
        QCOMPARE(QString(text).replace(u',', u'.').toDouble(), v);
    }
}

// Nothing here opens a window, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestFit)
#include "tst_fit.moc"
