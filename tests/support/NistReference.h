// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads a StRD reference problem in NIST's own text format: data, model, starting values and the
// certified results. The model's text is turned into the language of typed formulas, so a problem
// that is not among ours is read the same way.

#include "analysis/Fit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <optional>
#include <vector>

namespace nist {

// One problem as read fills it and accuracy judges it. The entries of certified, certifiedErrors
// and each inner vector of starts belong to the same parameter at the same index, in the order of
// the file's rows.
struct Problem {
    QString name;
    bool linear = false;
    fit::ModelChoice model;
    std::vector<std::vector<double>> starts; // per start, a value per parameter
    std::vector<double> certified, certifiedErrors;
    double certifiedRss = 0;
    std::optional<double> certifiedR2; // linear problems
    int digits = 11; // how many the certified values have
    fit::Data data;
};

// Returns the numbers as text, signs and exponents included. Digits in a label such as b1 would
// count too, so callers cut the label off first.
inline QStringList numbersIn(const QString& line) {
    static const QRegularExpression number(QStringLiteral(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    QStringList out;
    for (auto it = number.globalMatch(line); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

// The log relative error: correct significant digits of q against c, capped at digits.
inline double lre(double q, double c, int digits) {
    // NaN would pass through the clamp below, so it is scored here as no correct digit.
    if (std::isnan(q)) return 0;
    // A certified zero allows no relative error, so the absolute one stands in. For q = 1.001 and
    // c = 1 the error is 0.001, which gives about 3 digits.
    const double e = c == 0 ? std::fabs(q) : std::fabs(q - c) / std::fabs(c);
    if (e == 0) return digits;
    return std::clamp(-std::log10(e), 0.0, double(digits));
}

// Goes through the lines once, collecting model text, parameter rows and data, and builds the
// model afterwards. Gives nothing when the file can't be opened or yields no data or no certified
// values.
inline std::optional<Problem> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
    Problem p;
    p.name = QFileInfo(path).completeBaseName();
    // Settled before the main loop, since the two kinds of problem lay out their parameter rows
    // differently.
    p.linear = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QLatin1String("Procedure:")) && l.contains(QLatin1String("Linear Least Squares"));
    });
    p.digits = p.linear ? 15 : 11;
    QString modelText;
    bool inModel = false, inData = false;
    int linearParameters = 0;
    bool hasB0 = false;
    static const QRegularExpression nonlinearRow(QStringLiteral(R"(^\s*b(\d+)\s*=)"));
    static const QRegularExpression linearRow(QStringLiteral(R"(^\s*B(\d+)\s+[-+\d.])"));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        // Once the table has begun, every later line is taken as data. The response comes first
        // and the predictor second; rows without exactly two numbers are dropped.
        if (inData) {
            const QStringList n = numbersIn(t);
            if (n.size() == 2) {
                p.data.y.push_back(n[0].toDouble());
                p.data.x.push_back(n[1].toDouble());
            }
            continue;
        }
        // Another line may start with Data: to describe the variables. It speaks of the Response,
        // which tells it from the table's heading.
        if (t.startsWith(QLatin1String("Data:")) && t.contains(u'y') && !t.contains(QLatin1String("Response"))) {
            inData = true;
            continue;
        }
        if (!p.linear) {
            static const QRegularExpression modelStart(QStringLiteral(R"(^y\s*=)"));
            if (modelStart.match(t).hasMatch()) inModel = true;
            // The model may run over several lines: they are joined until one ends in the error
            // term "+ e" or is blank. The starting line is tested too, so a model on one line
            // closes at once.
            if (inModel) {
                modelText += u' ' + t;
                static const QRegularExpression end(QStringLiteral(R"(\+\s*e\s*$)"));
                if (end.match(t).hasMatch() || t.isEmpty()) inModel = false;
            }
            if (const auto m = nonlinearRow.match(line); m.hasMatch()) {
                const QStringList n = numbersIn(line.mid(line.indexOf(u'=') + 1));
                if (n.size() >= 4) {
                    // The last two numbers are the certified value and its error, the ones before
                    // them starting values: a row of 4 numbers has 2 starts. Each row adds one
                    // value to every start, which turns the file's rows into a vector per start.
                    const int starts = int(n.size()) - 2;
                    p.starts.resize(std::size_t(starts));
                    for (int s = 0; s < starts; ++s)
                        p.starts[std::size_t(s)].push_back(n[s].toDouble());
                    p.certified.push_back(n[starts].toDouble());
                    p.certifiedErrors.push_back(n[starts + 1].toDouble());
                }
            }
            if (t.startsWith(QLatin1String("Residual Sum of Squares:")))
                p.certifiedRss = numbersIn(t).constLast().toDouble();
        } else {
            if (const auto m = linearRow.match(line); m.hasMatch()) {
                // Cuts after the parameter's index, not after the whole match, because the pattern
                // has already consumed the first character of the estimate.
                const QStringList n = numbersIn(line.mid(m.capturedEnd(1)));
                if (n.size() >= 2) {
                    hasB0 = hasB0 || m.captured(1) == QLatin1String("0");
                    ++linearParameters;
                    p.certified.push_back(n[0].toDouble());
                    p.certifiedErrors.push_back(n[1].toDouble());
                }
            }
            if (t.startsWith(QLatin1String("R-Squared"))) p.certifiedR2 = numbersIn(t).constLast().toDouble();
            if (t.startsWith(QLatin1String("Residual"))) {
                const QStringList n = numbersIn(t);
                // The variance table gives the degrees of freedom first and the sum of squares
                // second.
                if (n.size() >= 2) p.certifiedRss = n[1].toDouble();
            }
        }
    }
    if (p.linear) {
        // No B0 row means no intercept. With B0 and B1 the model is a line; rows B0 to B5 make 6
        // parameters and so degree 5.
        if (!hasB0) p.model.kind = fit::ModelKind::LineThroughOrigin;
        else if (linearParameters == 2) p.model.kind = fit::ModelKind::Line;
        else {
            p.model.kind = fit::ModelKind::Polynomial;
            p.model.degree = linearParameters - 1;
        }
    } else {
        QString text = modelText.trimmed();
        // Only the right-hand side is kept, then the error term goes and the notation is changed:
        // "y = b1*(1-exp[-b2*x]) + e" becomes "b1*(1-exp(-b2*x))".
        text = text.mid(text.indexOf(u'=') + 1);
        static const QRegularExpression end(QStringLiteral(R"(\+\s*e\s*$)"));
        text.remove(end);
        text.replace(QLatin1String("**"), QLatin1String("^"));
        text.replace(u'[', u'(').replace(u']', u')');
        text.replace(QLatin1String("arctan"), QLatin1String("arctg"));
        p.model.kind = fit::ModelKind::Custom;
        p.model.expression = text.simplified();
    }
    // Rows with more than one predictor never have two numbers, so such files end here and readAll
    // leaves them out.
    if (p.data.x.empty() || p.certified.empty()) return std::nullopt;
    return p;
}

// Every problem of one predictor in the folder, by name.
inline std::vector<Problem> readAll(const QString& folder) {
    std::vector<Problem> all;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (auto p = read(QDir(folder).filePath(f))) all.push_back(std::move(*p));
    return all;
}

// The worst digits of one fit against the certificate.
struct Accuracy {
    double values = 0, errors = 0, rss = 0;
};

inline Accuracy accuracy(const Problem& p, const fit::Result& r) {
    // Values and errors start at full marks and only go down, so the worst parameter decides; the
    // residual sum is scored once.
    Accuracy a{double(p.digits), double(p.digits), lre(r.rss, p.certifiedRss, p.digits)};
    for (std::size_t k = 0; k < p.certified.size() && k < r.values.size(); ++k) {
        a.values = std::min(a.values, lre(r.values[k], p.certified[k], p.digits));
        // A missing error becomes NaN, which lre scores as 0 digits.
        a.errors = std::min(a.errors, lre(r.errors[k].value_or(NAN), p.certifiedErrors[k], p.digits));
    }
    return a;
}

} // namespace nist
