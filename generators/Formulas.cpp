// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/Formulas.h"

#include "base/GrafikiError.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace formulas {

// A text's position is the index compute() switches on, so inserting or reordering entries here
// must be matched there and in kHyperbola and kInvolute.
const QStringList& itemTexts() {
    static const QStringList items{
        QStringLiteral("y=sin(x)"),
        QStringLiteral("y=cos(x)"),
        QStringLiteral("y=tan(x)"),
        QStringLiteral("y=ArcTan(x)"),
        QStringLiteral("y=ArcSin(x)"),
        QStringLiteral("y=ArcCos(x)"),
        QStringLiteral("Гипербола y=k/x"),
        QStringLiteral("Порабола y=x2"),
        QStringLiteral("Экспонента y=ex"),
        QStringLiteral("Обратная экспонента y=ln(x)"),
        QStringLiteral("Корень квадратный y=Sqrt(x)"),
        QStringLiteral("Эвольвента"),
    };
    return items;
}

namespace {

const QString kDivByZero = QStringLiteral("Деление на ноль при вычислении значения функции.");
const QString kInvalid =
    QStringLiteral("Недопустимая операция с плавающей точкой: функция не определена в этой точке.");
const QString kOverflow = QStringLiteral("Переполнение при вычислении с плавающей точкой.");

// Turns the status flags and a non-finite result into our error, so that no NaN or infinity
// ever reaches a list, the chart or the database.
double checked(double value, int flags) {
    // The order picks the message: ln(0) raises divide-by-zero and returns minus infinity, so
    // testing isinf first would report an overflow.
    if (flags & FE_INVALID || std::isnan(value)) throw FloatingPointError(kInvalid);
    if (flags & FE_DIVBYZERO) throw FloatingPointError(kDivByZero);
    if (flags & FE_OVERFLOW || std::isinf(value)) throw FloatingPointError(kOverflow);
    return value;
}

double compute(int index, float x, float k) {
    const double xd = x;
    switch (index) {
    case 0:
        return std::sin(xd);
    case 1:
        return std::cos(xd);
    case 2:
        // Passing x instead of xd selects the float overload, so the result is rounded to single
        // precision before it is widened.
        return static_cast<double>(std::tan(x));
    case 3:
        return std::atan(xd);
    case 4:
        return static_cast<double>(std::asin(x));
    case 5:
        return static_cast<double>(std::acos(x));
    case kHyperbola:
        return static_cast<double>(k) / xd;
    case 7:
        return static_cast<double>(x * x);
    case 8:
        return std::exp(xd);
    case 9:
        return std::log(xd);
    case 10:
        return std::sqrt(xd);
    default:
        // The involute's index and any unknown one give 0 without raising a flag, so evaluate()
        // returns it as an ordinary value.
        return 0.0;
    }
}

} // namespace

double evaluate(int index, float x, float k) {
    // The flags are sticky: one left by earlier arithmetic would otherwise be blamed on this call.
    std::feclearexcept(FE_ALL_EXCEPT);
    // The volatile store makes the value complete before the flags are read. Underflow is not
    // tested, so exp(-800) simply gives 0.
    volatile double y = compute(index, x, k);
    const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    return checked(y, flags);
}

float advance(float x, float increment, float low, float high) {
    const double sum = static_cast<double>(x) + static_cast<double>(increment);
    // From 99.5 a step of 1 gives 100, and further positive steps stay there, so a caller's loop
    // needs its own stop. low must not exceed high.
    return std::clamp(static_cast<float>(sum), low, high);
}

std::vector<QPointF> involutePoints(double radius, int count, double stepDegrees) {
    std::vector<QPointF> points;
    // Returning here keeps a negative count from becoming a huge size in reserve().
    if (count < 1) return points;
    points.reserve(static_cast<std::size_t>(count));
    double angle = 0.0;
    for (int i = 0; i < count; ++i) {
        const double theta = angle * 3.141592653589793 / 180.0;
        // Angle 0 gives (radius, 0); radius 1 at 90 degrees gives about (1.571, 1).
        points.emplace_back(radius * (std::cos(theta) + theta * std::sin(theta)),
                            radius * (std::sin(theta) - theta * std::cos(theta)));
        angle += stepDegrees;
    }
    return points;
}

int parseWholeNumber(const QString& text) {
    bool ok = false;
    // Empty text, "1,5" and numbers beyond int all clear ok; the message quotes the text
    // untrimmed.
    const int n = text.trimmed().toInt(&ok);
    if (!ok) throw GrafikiError(QStringLiteral("«%1» не является правильным целым числом.").arg(text));
    return n;
}

} // namespace formulas
