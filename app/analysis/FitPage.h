// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fitting a model to a graph's points: the analysis panel's page where the data, the model and its
// starting values are chosen. The fit runs on a thread of its own; its parameters, figures and
// residuals are shown, and its curve goes onto the chart as one undo step.

#include "app/window/Room.h"

#include "analysis/Fit.h"
#include "model/AnalysisCurve.h"

#include <QHash>
#include <QVector>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

class FitPage : public Room {
public:
    // Builds the page into the analysis panel's tabs.
    explicit FitPage(House& house);
    // Stops a fit still running and waits for its thread.
    ~FitPage() override;

    // Fits the chosen model to the chosen graph's points, off the window's thread.
    void run();
    // Stops the running fit; a stopped fit changes nothing.
    void cancel();
    // The parameters' table and the figures as tab-separated text on the clipboard.
    void copy();
    // The fitted formula onto the "Своя формула" page, built into the graph that does not hold the data.
    void toTypedFormula();
    // The last fit's curve with the band or without.
    void bandToggled();
    // The parameters' rows for the model, degree and expression chosen; typed starting values of
    // the names that stay are kept.
    void modelChanged();

private:
    struct Job {
        fit::Model model;
        fit::Data data;
        GraphSlot source = GraphSlot::Graph1;
        std::optional<std::pair<double, double>> xRange;
        std::vector<double> start;
        // The starting values the program chose, shown in the cells the user left empty.
        QHash<QString, double> chosenStart;
    };
    // What the fit's thread draws ahead for the window: the residuals (thinned to the extremes of
    // each of a thousand columns when there are many) and the curve.
    struct Drawn {
        QVector<double> residualX, residualY;
        AnalysisShape shape;
        bool band = false;
    };
    struct Fitted {
        Job job;
        fit::Result result;
        quint64 curveId = 0;
        Drawn drawn;
    };
    static Drawn draw(const fit::Model& model, const fit::Data& data, const fit::Result& result, bool band);

    void fillParameters(const fit::Model& model);
    // The model chosen; a mistake in the user's formula is shown and selected.
    std::optional<fit::Model> chosenModel();
    // The starting values typed for the model's parameters, none where nothing is typed; nothing
    // after a message about a value that is no number.
    using Typed = std::vector<std::optional<double>>;
    std::optional<Typed> typedStarts(const fit::Model& model);
    // The typed values and, for the rest, the program's own (recorded in chosen); a message when
    // the data cannot give them. On the fit's thread.
    static std::variant<std::vector<double>, QString> ownStarts(const fit::Model& model, const fit::Data& data,
                                                                const Typed& typed, QHash<QString, double>& chosen);
    // What the fit's thread made of the graph before fitting.
    struct Prepared {
        fit::Data data;
        std::vector<double> start;
        QHash<QString, double> chosen;
    };
    void finished(Prepared prepared, std::variant<fit::Result, fit::Failure> outcome, Drawn drawn);
    void showResult(const Fitted& fitted);
    void showResiduals(const Fitted& fitted);
    void setRunning(bool running);
    std::pair<double, double> dataRange(const fit::Data& data) const;
    AnalysisShape shapeOf(const Fitted& fitted) const;
    // The curve onto the chart through the history, one undo step.
    void showCurve(AnalysisCurve curve);

    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::optional<Job> m_job;
    std::optional<Fitted> m_last;
    // The parameters the table shows, and the starting values the user typed, by name.
    QStringList m_parameters;
    bool m_parametersLinear = false;
    QHash<QString, QString> m_typed;
    bool m_filling = false;
};
