// SPDX-License-Identifier: GPL-3.0-or-later
// The eleven formulas with their precision and faults, the step of x and the involute.
#include "generators/Formulas.h"
#include "base/GrafikiError.h"

#include <QtTest>

#include <cmath>
#include <functional>

using DoubleFn = std::function<double(double)>;
using FloatFn = std::function<float(float)>;
// Makes the function types known to Qt's meta-type system, so addColumn and QFETCH can carry a
// formula through a data table like a number.
Q_DECLARE_METATYPE(DoubleFn)
Q_DECLARE_METATYPE(FloatFn)

class GeneratorsTest : public QObject {
    Q_OBJECT
private slots:
    // The size is compared first: a failed QCOMPARE leaves the slot, so at(11) is not reached on a
    // shorter list.
    void listHoldsTheTwelveEntries() {
        const QStringList& items = formulas::itemTexts();
        QCOMPARE(items.size(), 12);
        QCOMPARE(items.at(6), QStringLiteral("Гипербола y=k/x"));
        QCOMPARE(items.at(7), QStringLiteral("Порабола y=x2"));
        QCOMPARE(items.at(9), QStringLiteral("Обратная экспонента y=ln(x)"));
        QCOMPARE(items.at(11), QStringLiteral("Эвольвента"));
    }

    void doublePrecision_data() {
        // The index column is the position of the formula in itemTexts(); the f column is the
        // reference computed with the double overload.
        QTest::addColumn<int>("index");
        QTest::addColumn<DoubleFn>("f");
        QTest::newRow("sin") << 0 << DoubleFn([](double x) { return std::sin(x); });
        QTest::newRow("cos") << 1 << DoubleFn([](double x) { return std::cos(x); });
        QTest::newRow("arctan") << 3 << DoubleFn([](double x) { return std::atan(x); });
        QTest::newRow("exp") << 8 << DoubleFn([](double x) { return std::exp(x); });
        QTest::newRow("ln") << 9 << DoubleFn([](double x) { return std::log(x); });
        QTest::newRow("sqrt") << 10 << DoubleFn([](double x) { return std::sqrt(x); });
    }
    void doublePrecision() {
        QFETCH(int, index);
        QFETCH(DoubleFn, f);
        const float x = 0.7f;
        // The input is a float, so the reference widens the same 0.7f. The double literal 0.7
        // differs from it by about 1e-8, far more than QCOMPARE's tolerance for doubles.
        const double y = formulas::evaluate(index, x, 0.0f);
        QCOMPARE(y, f(static_cast<double>(x)));
        QVERIFY(y != static_cast<double>(static_cast<float>(y))); // not rounded to single
    }

    void singlePrecision_data() {
        // Here the references take and return float, which picks the single overloads of the
        // standard functions.
        QTest::addColumn<int>("index");
        QTest::addColumn<FloatFn>("f");
        QTest::newRow("tan") << 2 << FloatFn([](float x) { return std::tan(x); });
        QTest::newRow("arcsin") << 4 << FloatFn([](float x) { return std::asin(x); });
        QTest::newRow("arccos") << 5 << FloatFn([](float x) { return std::acos(x); });
        QTest::newRow("x squared") << 7 << FloatFn([](float x) { return x * x; });
    }
    void singlePrecision() {
        QFETCH(int, index);
        QFETCH(FloatFn, f);
        const float x = 0.7f;
        const double y = formulas::evaluate(index, x, 0.0f);
        QCOMPARE(y, static_cast<double>(f(x)));
        // A value that survives the trip through float unchanged carries no digits beyond single
        // precision; this is the opposite of the last check in doublePrecision().
        QCOMPARE(y, static_cast<double>(static_cast<float>(y)));
    }

    void hyperbolaDividesInDouble() {
        // The arguments are x = 3 and k = 2. A quotient rounded to float would miss 2/3 by about
        // 2e-8, which the comparison would notice.
        QCOMPARE(formulas::evaluate(formulas::kHyperbola, 3.0f, 2.0f), 2.0 / 3.0);
    }

    void involuteEntryGivesZero() { QCOMPARE(formulas::evaluate(formulas::kInvolute, 42.0f, 0.0f), 0.0); }

    void faults_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("k");
        QTest::addColumn<QString>("word");
        QTest::newRow("ln at zero") << 9 << 0.0f << 0.0f << QStringLiteral("Деление на ноль");
        // k is 2 and not 0 here, because 0/0 is an invalid operation in floating point, not a
        // division by zero.
        QTest::newRow("k/x at zero") << 6 << 0.0f << 2.0f << QStringLiteral("Деление на ноль");
        QTest::newRow("arcsin past 1") << 4 << 1.5f << 0.0f << QStringLiteral("Недопустимая операция");
        QTest::newRow("arccos past 1") << 5 << 1.5f << 0.0f << QStringLiteral("Недопустимая операция");
    }
    void faults() {
        QFETCH(int, index);
        QFETCH(float, x);
        QFETCH(float, k);
        QFETCH(QString, word);
        try {
            formulas::evaluate(index, x, k);
            // Reached only when evaluate() returns normally. The catch takes FloatingPointError
            // alone, so an exception of an unrelated type also fails the row.
            QFAIL("no error raised");
        } catch (const FloatingPointError& e) {
            QVERIFY2(e.message().contains(word), qPrintable(e.message()));
        }
    }

    void arcsinAtOneIsHalfPiInSingle() {
        // The end of the domain is still valid input: 1 gives pi/2 rounded to float, while 1.5 in
        // the faults table raises an error.
        QCOMPARE(formulas::evaluate(4, 1.0f, 0.0f), static_cast<double>(static_cast<float>(M_PI / 2)));
    }

    void advance_data() {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("step");
        QTest::addColumn<float>("expected");
        QTest::newRow("plain") << 0.5f << 0.25f << 0.75f;
        // 95 + 5 lands exactly on 100, and from 100 a further step of 5 stays there.
        QTest::newRow("reaches the limit") << 95.0f << 5.0f << 100.0f;
        QTest::newRow("held at 100") << 100.0f << 5.0f << 100.0f;
        // The sum is formed in double and rounded to float once.
        QTest::newRow("rounded to single")
            << 0.1f << 0.2f << static_cast<float>(0.1f + static_cast<double>(0.2f));
    }
    void advance() {
        QFETCH(float, x);
        QFETCH(float, step);
        QFETCH(float, expected);
        QCOMPARE(formulas::advance(x, step), expected);
    }

    void involuteOfTheInitialInputs() {
        // 44.401f is exactly 44.4010009765625. Five points at 1 degree apart end at 4 degrees, t =
        // 0.0698, where r(cos t + t sin t) gives 44.50907.
        const auto pts = formulas::involutePoints(static_cast<double>(44.401f), 5, 1.0);
        QCOMPARE(pts.size(), std::size_t(5));
        QCOMPARE(pts.front().x(), 44.4010009765625);
        QCOMPARE(pts.front().y(), 0.0);
        QVERIFY(std::abs(pts.back().x() - 44.50907) < 1e-5);
        QVERIFY(std::abs(pts.back().y() - 0.0050335) < 1e-7);
    }

    void involuteQuarterTurns() {
        const auto pts = formulas::involutePoints(10.0, 3, 90.0);
        QCOMPARE(pts.size(), std::size_t(3));
        QCOMPARE(pts[0], QPointF(10, 0));
        // At 90 degrees x is r times pi/2 = 15.708 and y is r; at 180 degrees x is -r and y is r
        // times pi = 31.416.
        QVERIFY(std::abs(pts[1].x() - 15.70796) < 1e-5 && std::abs(pts[1].y() - 10) < 1e-9);
        QVERIFY(std::abs(pts[2].x() + 10) < 1e-9 && std::abs(pts[2].y() - 31.41593) < 1e-5);
    }

    void involuteEdges() {
        // A count of zero or below yields no points and no error; a zero step repeats the starting
        // point (r, 0) as often as asked.
        QVERIFY(formulas::involutePoints(10.0, 0, 1.0).empty());
        QVERIFY(formulas::involutePoints(10.0, -3, 1.0).empty());
        for (const QPointF& p : formulas::involutePoints(7.0, 4, 0.0))
            QCOMPARE(p, QPointF(7, 0));
    }

    void wholeNumbers() {
        QCOMPARE(formulas::parseWholeNumber(QStringLiteral("5")), 5);
        // Spaces around the digits are accepted, but a decimal comma or an empty text raises
        // GrafikiError.
        QCOMPARE(formulas::parseWholeNumber(QStringLiteral(" 0 ")), 0);
        QVERIFY_THROWS_EXCEPTION(GrafikiError, formulas::parseWholeNumber(QStringLiteral("5,5")));
        QVERIFY_THROWS_EXCEPTION(GrafikiError, formulas::parseWholeNumber(QString()));
    }
};

// The class is defined in a .cpp, so the moc output has to be included below it for its
// meta-object to be linked.
QTEST_MAIN(GeneratorsTest)
#include "tst_generators.moc"
