// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis/FitPage.h"

#include "analysis/FitRecipe.h"
#include "app/points/TypedCurves.h"
#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/GraphWords.h"
#include "chart/GrafikChart.h"
#include "generators/TypedCurve.h"
#include "model/DocumentHistory.h"
#include "model/GraphDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Fits a chosen model to one graph's points and shows the parameters, figures and residuals, with
// the fitted curve added through the history. The window's thread reads the controls and starts
// one worker thread, which makes the data, the starting values, the fit and what is to be drawn,
// and touches no widget. The worker's results come back as a queued call, where they become the
// last fit. Copying, the band switch and the hand-over to the typed formula all work from that
// last fit, not from the controls. A fit under way is marked by the held job, and the table's own
// filling by a flag that keeps it from being taken for typing.
enum Column { kName, kStart, kValue, kError };

// Stands in the starting value's place for a linear model, both in the table and in the copied
// text.
const QString kDash = QStringLiteral("—");
// Shown and copied in place of a standard error that the fit gave no value for.
const QString kUndetermined = QStringLiteral("не определена");
// The order must follow Column, because the captions are set by position. The same list heads the
// copied table.
const QStringList kColumns{QStringLiteral("Параметр"), QStringLiteral("Начальное значение"), QStringLiteral("Значение"),
                           QStringLiteral("Стандартная ошибка")};
const QColor kResidualColour(0xd9, 0x53, 0x19);

// Without the editable flag a cell can still be selected but takes no typing. Only the starting
// values of a model that is not linear are made editable.
QTableWidgetItem* cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The results as caption and figure, in the order they are shown and copied.
QList<std::pair<QString, QString>> figures(const fit::Result& r) {
    return {
        {QStringLiteral("Число точек"), QString::number(r.points)},
        {QStringLiteral("R²"), fit::numberText(r.r2)},
        {QStringLiteral("Скорректированный R²"), fit::numberText(r.adjustedR2)},
        {QStringLiteral("Сумма квадратов остатков"), fit::numberText(r.rss)},
        {QStringLiteral("Стандартное отклонение остатков"), fit::numberText(r.sigma)},
        {QStringLiteral("Степени свободы (n − p)"), QString::number(r.degreesOfFreedom)},
        {QStringLiteral("Итераций"), QString::number(r.iterations)},
        {QStringLiteral("Остановка"), r.stopReason},
    };
}

} // namespace

// Builds the whole page first and connects the signals last, so that filling the boxes does not
// call modelChanged() on widgets not yet made. The call at the end then fills the parameter table
// for the model chosen at the start.
FitPage::FitPage(House& house) : Room(house) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("СтраницаАппроксимации"));
    scroll->setWidgetResizable(true);
    // Only up and down: the page takes the dock's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    w.СтраницаАппроксимации = scroll;
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);

    // Gives the widget back in its own type, so it can be made, named and stored in one statement.
    // The names are Cyrillic, hence the reading as UTF-8.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    // Holds everything a fit is set up with. setRunning() disables this one widget to lock all of
    // it, so a control that must stay usable during a fit belongs outside.
    auto* inputs = named(new QWidget(page), "ВыборАппроксимации");
    auto* grid = new QGridLayout(inputs);
    grid->setContentsMargins(0, 0, 0, 0);
    w.ДанныеАппроксимации = named(new QComboBox(inputs), "ДанныеАппроксимации");
    // The order matters: run() takes index 1 as graph 2 and any other index as graph 1.
    w.ДанныеАппроксимации->addItems({graphwords::title(GraphSlot::Graph1), graphwords::title(GraphSlot::Graph2)});
    w.ДанныеАппроксимации->setToolTip(QStringLiteral("Точки графика по формуле — это точки графика 1"));
    w.ТолькоВидимые = named(new QCheckBox(QStringLiteral("Только видимые точки"), inputs), "ТолькоВидимые");
    w.ТолькоВидимые->setToolTip(QStringLiteral("Только точки в пределах оси X, видимых на графике"));
    w.МодельАппроксимации = named(new QComboBox(inputs), "МодельАппроксимации");
    // The index in this box is cast straight to fit::ModelKind, so the titles must stand in the
    // order of that enum.
    w.МодельАппроксимации->addItems(fit::modelTitles());
    w.СтепеньМногочлена = named(new QSpinBox(inputs), "СтепеньМногочлена");
    w.СтепеньМногочлена->setRange(fit::kMinDegree, fit::kMaxDegree);
    w.ВыражениеМодели = named(new QLineEdit(inputs), "ВыражениеМодели");
    w.ВыражениеМодели->setPlaceholderText(QStringLiteral("например: a*exp(-k*x) + c"));
    w.ВыражениеМодели->setToolTip(QStringLiteral("y как формула от x; любое другое имя — параметр"));
    grid->addWidget(new QLabel(QStringLiteral("Данные:"), inputs), 0, 0);
    grid->addWidget(w.ДанныеАппроксимации, 0, 1, 1, 3);
    grid->addWidget(w.ТолькоВидимые, 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Модель:"), inputs), 2, 0);
    grid->addWidget(w.МодельАппроксимации, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Степень:"), inputs), 3, 0);
    grid->addWidget(w.СтепеньМногочлена, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("y ="), inputs), 4, 0);
    grid->addWidget(w.ВыражениеМодели, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    // The dock is narrow: long entries are cut rather than widening it past the window.
    for (QComboBox* box : {w.ДанныеАппроксимации, w.МодельАппроксимации})
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    w.МодельАппроксимации->setMinimumContentsLength(12);
    w.ДанныеАппроксимации->setMinimumContentsLength(8);

    // The table must stay a direct child of the inputs widget: setRunning() finds that widget as
    // the table's parent.
    w.ПараметрыМодели = named(new QTableWidget(0, 4, inputs), "ПараметрыМодели");
    // Two lines a caption, so that the narrow dock shows them whole.
    QStringList captions;
    // Works on copies. kColumns keeps its spaces, as copy() writes it out in one line, where a
    // line break would split the header row.
    for (const QString& caption : kColumns)
        captions << QString(caption).replace(QLatin1Char(' '), QLatin1Char('\n'));
    w.ПараметрыМодели->setHorizontalHeaderLabels(captions);
    w.ПараметрыМодели->verticalHeader()->hide();
    w.ПараметрыМодели->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Set after the line above, which gives every column the same mode and would undo this one.
    w.ПараметрыМодели->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::ResizeToContents);
    w.ПараметрыМодели->horizontalHeader()->setMinimumSectionSize(40);
    w.ПараметрыМодели->setWordWrap(false);
    w.ПараметрыМодели->setMinimumHeight(120);
    w.ПараметрыМодели->setMaximumHeight(180);
    grid->addWidget(w.ПараметрыМодели, 5, 0, 1, 4);
    outer->addWidget(inputs);

    w.Аппроксимировать = named(new QPushButton(QStringLiteral("Аппроксимировать"), page), "Аппроксимировать");
    w.ОтменитьАппроксимацию = named(new QPushButton(QStringLiteral("Отмена"), page), "ОтменитьАппроксимацию");
    // There is nothing to cancel until run() starts a fit; from then on setRunning() switches this
    // button opposite to the fit button.
    w.ОтменитьАппроксимацию->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(w.Аппроксимировать);
    buttons->addWidget(w.ОтменитьАппроксимацию);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    w.ХодАппроксимации = named(new QLabel(page), "ХодАппроксимации");
    outer->addWidget(w.ХодАппроксимации);
    w.ДоверительнаяПолоса =
        named(new QCheckBox(QStringLiteral("Доверительная полоса 95 %"), page), "ДоверительнаяПолоса");
    // Placed outside the inputs, so the band can be switched while a fit runs; finished()
    // therefore looks at the box again.
    outer->addWidget(w.ДоверительнаяПолоса);

    w.РезультатАппроксимации = named(new QPlainTextEdit(page), "РезультатАппроксимации");
    w.РезультатАппроксимации->setReadOnly(true);
    w.РезультатАппроксимации->setFixedHeight(170);
    w.РезультатАппроксимации->setLineWrapMode(QPlainTextEdit::NoWrap);
    outer->addWidget(w.РезультатАппроксимации);

    outer->addWidget(new QLabel(QStringLiteral("Остатки: y − модель"), page));
    w.ГрафикОстатков = named(new QCustomPlot(page), "ГрафикОстатков");
    w.ГрафикОстатков->setFixedHeight(130);
    // showResiduals() uses graph 0 without checking for it, so it has to be made here.
    w.ГрафикОстатков->addGraph();
    // Residuals are separate points; a line joining them would suggest a course between them.
    w.ГрафикОстатков->graph(0)->setLineStyle(QCPGraph::lsNone);
    w.ГрафикОстатков->graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    w.ГрафикОстатков->graph(0)->setPen(QPen(kResidualColour));
    outer->addWidget(w.ГрафикОстатков);

    w.КопироватьАппроксимацию = named(new QPushButton(QStringLiteral("Копировать"), page), "КопироватьАппроксимацию");
    w.КопироватьАппроксимацию->setToolTip(QStringLiteral("Параметры и показатели — в буфер обмена, через табуляцию"));
    w.ВСвоюФормулу = named(new QPushButton(QStringLiteral("В свою формулу"), page), "ВСвоюФормулу");
    w.ВСвоюФормулу->setToolTip(QStringLiteral("Формулу с найденными значениями — на страницу «Своя формула»"));
    auto* after = new QHBoxLayout;
    after->addWidget(w.КопироватьАппроксимацию);
    after->addWidget(w.ВСвоюФормулу);
    after->addStretch(1);
    outer->addLayout(after);
    outer->addStretch(1);

    // The scroll area takes ownership of the page, and the tab widget below takes ownership of the
    // scroll area, which was made without a parent.
    scroll->setWidget(page);
    w.ЗакладкиАнализа->addTab(scroll, QStringLiteral("Аппроксимация"));

    bind(w.МодельАппроксимации, &QComboBox::currentIndexChanged, &FitPage::modelChanged);
    bind(w.СтепеньМногочлена, &QSpinBox::valueChanged, &FitPage::modelChanged);
    // Waits for Enter or the loss of focus, so a formula is not parsed, nor the table rebuilt, at
    // each key.
    bind(w.ВыражениеМодели, &QLineEdit::editingFinished, &FitPage::modelChanged);
    bind(w.ОтменитьАппроксимацию, &QPushButton::clicked, &FitPage::cancel);
    bind(w.ДоверительнаяПолоса, &QCheckBox::toggled, &FitPage::bandToggled);
    // Keeps m_typed in step with the starting values the user types, by parameter name and not by
    // row. An emptied cell removes the entry, which leaves the choice to the program again.
    // Changes made by the page itself arrive here too and are turned away by m_filling.
    connect(w.ПараметрыМодели, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != kStart || item->row() >= m_parameters.size()) return;
        const QString& name = m_parameters[item->row()];
        const QString text = item->text().trimmed();
        if (text.isEmpty())
            m_typed.remove(name);
        else
            m_typed.insert(name, text);
        // Typed, the value is the user's own again.
        m_filling = true;
        // Resetting the colour and the tooltip changes the item and so calls this handler again;
        // m_filling, set just above, stops it at once.
        item->setData(Qt::ForegroundRole, QVariant());
        item->setToolTip(QString());
        m_filling = false;
    });
    modelChanged();
}

// The order counts. The flag goes up first, so the join need not wait for a long fit to run its
// full course. The join must come before the members go, since the worker uses this page, and
// destroying a thread that is still joinable ends the program.
FitPage::~FitPage() {
    if (m_stop) m_stop->store(true);
    if (m_worker.joinable()) m_worker.join();
}

// Enables the degree or the expression only for the model that uses it, then lays out the
// parameter rows for the new choice. Nothing is fitted here, and the last fit stays as it was.
void FitPage::modelChanged() {
    const auto kind = fit::ModelKind(w.МодельАппроксимации->currentIndex());
    w.СтепеньМногочлена->setEnabled(kind == fit::ModelKind::Polynomial);
    w.ВыражениеМодели->setEnabled(kind == fit::ModelKind::Custom);
    fit::ModelChoice choice;
    choice.kind = kind;
    choice.degree = w.СтепеньМногочлена->value();
    choice.expression = w.ВыражениеМодели->text();
    // A formula still being written keeps the rows it had; its mistake is shown when it is fitted.
    const auto made = fit::Model::make(choice);
    if (const auto* model = std::get_if<fit::Model>(&made)) fillParameters(*model);
}

// Rebuilds the rows for the model and empties the value and error columns. What the user typed
// survives for names the new model also has: with a and k typed, going over to a model of a and b
// keeps a, leaves b empty and forgets k.
void FitPage::fillParameters(const fit::Model& model) {
    const QStringList& names = model.parameters();
    const bool linear = model.isLinear();
    // Each setItem() below reports a change. Without the flag the handler would match the new
    // cells against the old m_parameters and write them into m_typed.
    m_filling = true;
    w.ПараметрыМодели->clearContents();
    w.ПараметрыМодели->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        w.ПараметрыМодели->setItem(row, kName, cell(names[row], false));
        // A linear model is solved directly: there is nothing to start from.
        w.ПараметрыМодели->setItem(row, kStart, linear ? cell(kDash, false) : cell(m_typed.value(names[row]), true));
        w.ПараметрыМодели->setItem(row, kValue, cell(QString(), false));
        w.ПараметрыМодели->setItem(row, kError, cell(QString(), false));
    }
    m_filling = false;
    for (auto it = m_typed.begin(); it != m_typed.end();)
        it = names.contains(it.key()) ? std::next(it) : m_typed.erase(it);
    // Remembered so that the change handler can turn a row into a name, and so that chosenModel()
    // can tell whether the table still fits the model.
    m_parameters = names;
    m_parametersLinear = linear;
}

// Makes the model from the controls as they are now. A formula with a mistake is reported at its
// place in the expression box and gives nothing, which ends run() before any thread is started.
std::optional<fit::Model> FitPage::chosenModel() {
    fit::ModelChoice choice;
    choice.kind = fit::ModelKind(w.МодельАппроксимации->currentIndex());
    choice.degree = w.СтепеньМногочлена->value();
    choice.expression = w.ВыражениеМодели->text();
    auto made = fit::Model::make(choice);
    if (const auto* error = std::get_if<expr::ExpressionError>(&made)) {
        showTypedError(seams(), window(), w.ВыражениеМодели, error->message, error->position, error->length);
        return std::nullopt;
    }
    fit::Model model = std::get<fit::Model>(std::move(made));
    // The table may still show the rows of an earlier model, since modelChanged() leaves them
    // alone when the formula does not parse. They must match before typedStarts() points at a row
    // by its index.
    if (model.parameters() != m_parameters || model.isLinear() != m_parametersLinear) fillParameters(model);
    return model;
}

// Gives one entry per parameter, in the model's order, empty where nothing was typed. The first
// text that does not read as a finite number is reported, its cell is selected, and no result is
// returned.
std::optional<FitPage::Typed> FitPage::typedStarts(const fit::Model& model) {
    const QStringList& names = model.parameters();
    Typed typed(static_cast<std::size_t>(names.size()));
    // A linear model is solved directly: what is typed for it means nothing.
    if (model.isLinear()) return typed;
    for (int i = 0; i < names.size(); ++i) {
        const auto text = m_typed.constFind(names[i]);
        if (text == m_typed.constEnd()) continue;
        const double value = expr::readTypedNumber(*text);
        if (!std::isfinite(value)) {
            seams().showMessage(window(), QStringLiteral("Начальное значение параметра %1 — не число: «%2».")
                                              .arg(names[i], *text));
            w.ПараметрыМодели->setCurrentCell(i, kStart);
            w.ПараметрыМодели->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        typed[std::size_t(i)] = value;
    }
    return typed;
}

// Puts the full set of starting values together on the worker thread: typed ones win, the rest
// come from fit::startingValues(). With a typed as 2, k left empty and 5 and 0.3 offered, the
// start is 2 and 0.3, and only k goes into chosen. A message from startingValues() is returned in
// place of the values.
std::variant<std::vector<double>, QString> FitPage::ownStarts(const fit::Model& model, const fit::Data& data,
                                                              const Typed& typed, QHash<QString, double>& chosen) {
    std::vector<double> start(typed.size(), 0.0);
    bool all = true;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i]) start[i] = *typed[i];
        all = all && typed[i].has_value();
    }
    // With every value typed, or with no parameters at all, the program's own estimate is not
    // needed, and its failure cannot stop the fit.
    if (all) return start;
    auto own = fit::startingValues(model, data);
    if (auto* message = std::get_if<QString>(&own)) return std::move(*message);
    const std::vector<double>& values = std::get<std::vector<double>>(own);
    for (std::size_t i = 0; i < start.size() && i < values.size(); ++i) {
        if (typed[i]) continue;
        start[i] = values[i];
        // Recorded so that showResult() can mark these values as the program's. A linear model
        // shows a dash there, so nothing is recorded for it.
        if (!model.isLinear()) chosen.insert(model.parameters()[int(i)], values[i]);
    }
    return start;
}

// Reads all it needs from the controls on the window's thread, then leaves the work to a new
// thread. Any mistake in the formula or the typed values ends it before m_job is set, so the page
// never enters the running state for nothing.
void FitPage::run() {
    // One fit at a time. finished() joins the old thread before it clears m_job, so past this
    // check m_worker is free to be assigned; assigning over a joinable thread would end the
    // program.
    if (m_job) return;
    const std::optional<fit::Model> model = chosenModel();
    if (!model) return;
    Job job{*model, {}, w.ДанныеАппроксимации->currentIndex() == 1 ? GraphSlot::Graph2 : GraphSlot::Graph1,
            std::nullopt, {}, {}};
    if (w.ТолькоВидимые->isChecked()) {
        // The visible range is taken once, at the start: scrolling the chart during the fit does
        // not change which points it uses.
        const QCPRange range = w.Chart1->xAxis->range();
        job.xRange = std::pair{range.lower, range.upper};
    }
    std::optional<Typed> typed = typedStarts(job.model);
    if (!typed) return;

    // Each run has a flag of its own, shared with the worker, so a cancel from an earlier run
    // cannot stop this one.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    fit::Options options;
    // The window hears of the fit's progress at most twenty times a second, on its own thread.
    options.progress = [this, stop = m_stop, last = std::chrono::steady_clock::time_point()](int iteration,
                                                                                               double rss) mutable {
        const auto now = std::chrono::steady_clock::now();
        // Only the reports are thinned out. With one just sent and iterations ending 20, 40 and 60
        // ms later, the one at 60 ms is the next to be sent.
        if (now - last >= std::chrono::milliseconds(50)) {
            last = now;
            QMetaObject::invokeMethod(
                this,
                [this, iteration, rss] {
                    if (m_job)
                        w.ХодАппроксимации->setText(QStringLiteral("Итерация %1, сумма квадратов %2")
                                                        .arg(iteration)
                                                        .arg(fit::numberText(rss)));
                },
                Qt::QueuedConnection);
        }
        // Looked at on every call, whether or not progress was reported, as this answer is how the
        // fit learns that it was cancelled.
        return !stop->load();
    };
    m_job = std::move(job);
    setRunning(true);
    // The points go to the thread shared, not copied: the list copies them before its next change
    // while the thread still holds them. The data and the program's starting values are made there.
    m_worker = std::thread([this, model = m_job->model, points = document().list(m_job->source).sharedCoordinates(),
                            range = m_job->xRange, typed = std::move(*typed), options = std::move(options),
                            band = w.ДоверительнаяПолоса->isChecked()]() mutable {
        Prepared prepared;
        std::variant<fit::Result, fit::Failure> outcome = fit::Failure{};
        Drawn drawn;
        try {
            prepared.data = fit::dataOf(points, range);
            // Lets go of the shared points as soon as the data is made, so that the list need not
            // copy them if it changes during a long fit.
            points = StoredPoints();
            auto start = ownStarts(model, prepared.data, typed, prepared.chosen);
            if (auto* message = std::get_if<QString>(&start)) {
                outcome = fit::Failure{*message, std::nullopt, false};
            } else {
                prepared.start = std::get<std::vector<double>>(std::move(start));
                outcome = fit::fitModel(model, prepared.data, prepared.start, options);
                const auto* failure = std::get_if<fit::Failure>(&outcome);
                // A failed fit may still carry its best approximation. It is drawn as well,
                // because finished() offers to keep it.
                const fit::Result* result = failure ? (failure->best ? &*failure->best : nullptr)
                                                    : &std::get<fit::Result>(outcome);
                if (result) drawn = draw(model, prepared.data, *result, band);
            }
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the program, so it is turned
            // into a failure with a message.
            outcome = fit::Failure{QStringLiteral("Аппроксимация не удалась: %1").arg(QString::fromLocal8Bit(e.what())),
                                   std::nullopt, false};
        }
        // Hands everything over by moving it into a queued call, so finished() runs on the
        // window's thread, after the progress reports queued earlier.
        QMetaObject::invokeMethod(
            this,
            [this, prepared = std::move(prepared), outcome = std::move(outcome), drawn = std::move(drawn)]() mutable {
                guarded([&] { finished(std::move(prepared), std::move(outcome), std::move(drawn)); });
            },
            Qt::QueuedConnection);
    });
}

// Only raises the flag and does not wait. The page stays in its running state until the worker's
// last call reaches finished().
void FitPage::cancel() {
    if (m_stop) m_stop->store(true);
}

void FitPage::setRunning(bool running) {
    w.Аппроксимировать->setEnabled(!running);
    w.ОтменитьАппроксимацию->setEnabled(running);
    // The table's parent is the widget with all the inputs. While it is disabled the model cannot
    // be changed, so the rows still belong to the fitted model when the results arrive.
    w.ПараметрыМодели->parentWidget()->setEnabled(!running);
    w.ХодАппроксимации->setText(running ? QStringLiteral("Аппроксимация…") : QString());
}

// Runs on the worker thread and works from its arguments alone. It makes the residuals, thinned
// out if there are many, and the curve's shape, so the window has only to show them. Without data
// both stay empty.
FitPage::Drawn FitPage::draw(const fit::Model& model, const fit::Data& data, const fit::Result& result, bool band) {
    Drawn drawn;
    // Kept with the shape, so that finished() can tell whether the box was switched in the
    // meantime.
    drawn.band = band;
    const int n = data.count();
    if (n == 0) return drawn;
    std::vector<double> residual(static_cast<std::size_t>(n));
    // The vector first takes the model's values; the loop below turns each into y minus the model
    // in place.
    model.evaluate(data.x, result.values, residual);
    for (int i = 0; i < n; ++i)
        residual[std::size_t(i)] = data.y[std::size_t(i)] - residual[std::size_t(i)];
    const auto [low, high] = std::minmax_element(data.x.begin(), data.x.end());
    constexpr int kColumns = 1000;
    // Up to 2000 points are drawn as they are, since 1000 columns of two points each would save
    // nothing. Points that all share one x also go this way, because the column scale would divide
    // by zero.
    if (n <= 2 * kColumns || !(*high > *low)) {
        drawn.residualX = QVector<double>(data.x.begin(), data.x.end());
        drawn.residualY = QVector<double>(residual.begin(), residual.end());
    } else {
        // The lowest and the highest residual of each column: a small plot shows no more, and an
        // outlier stays in sight.
        std::vector<int> lowest(static_cast<std::size_t>(kColumns), -1), highest(static_cast<std::size_t>(kColumns), -1);
        // With x from 0 to 10 the scale is 100, so x = 3.456 falls into column 345. The highest x,
        // 10, gives 1000 and is clamped to the last column, 999.
        const double scale = kColumns / (*high - *low);
        for (int i = 0; i < n; ++i) {
            const double r = residual[std::size_t(i)];
            // One residual that is not a number would spoil the comparisons of its column, as
            // nothing compares below or above it.
            if (!std::isfinite(r)) continue;
            const int c = std::clamp(int((data.x[std::size_t(i)] - *low) * scale), 0, kColumns - 1);
            int& lo = lowest[std::size_t(c)];
            int& hi = highest[std::size_t(c)];
            if (lo < 0 || r < residual[std::size_t(lo)]) lo = i;
            if (hi < 0 || r > residual[std::size_t(hi)]) hi = i;
        }
        // Columns without a finite residual keep -1 and add nothing. In the others the lowest goes
        // before the highest whatever their x, so the result need not be sorted by x; a column's
        // only point is added twice.
        for (int c = 0; c < kColumns; ++c)
            for (int i : {lowest[std::size_t(c)], highest[std::size_t(c)]})
                if (i >= 0) {
                    drawn.residualX << data.x[std::size_t(i)];
                    drawn.residualY << residual[std::size_t(i)];
                }
    }
    drawn.shape = fit::curveShape(model, result, *low, *high, band);
    return drawn;
}

// Ends the run on the window's thread: takes the worker's results over, leaves the running state,
// and either drops the fit or makes it the last one and adds its curve. A fit that is cancelled,
// failed or declined returns before m_last is touched, so the previous fit can still be copied.
void FitPage::finished(Prepared prepared, std::variant<fit::Result, fit::Failure> outcome, Drawn drawn) {
    // The worker has nothing left to do once this call is queued, so the join is short. It has to
    // come before m_job is cleared, which is what lets run() start another thread.
    if (m_worker.joinable()) m_worker.join();
    if (!m_job) return;
    Job job = std::move(*m_job);
    job.data = std::move(prepared.data);
    job.start = std::move(prepared.start);
    job.chosenStart = std::move(prepared.chosen);
    // Cleared before any message is shown, so the page is already usable again when the user has
    // answered.
    m_job.reset();
    setRunning(false);
    // Stopped by the user, a fit that ended all the same is dropped too: the user asked for nothing.
    const auto* failure = std::get_if<fit::Failure>(&outcome);
    if ((m_stop && m_stop->load()) || (failure && failure->cancelled)) {
        w.StatusBar1->showMessage(QStringLiteral("Аппроксимация отменена."));
        return;
    }
    fit::Result result;
    if (failure) {
        if (!failure->best) {
            seams().showMessage(window(), failure->message);
            return;
        }
        if (!seams().askYesNo(window(), failure->message +
                                            QStringLiteral("\n\nОставить лучшее найденное приближение?")))
            return;
        result = *failure->best;
    } else {
        result = std::get<fit::Result>(std::move(outcome));
    }

    // The curve's id is 0 until showCurve() sets it; bandToggled() takes 0 as no curve yet.
    m_last = Fitted{std::move(job), std::move(result), 0, std::move(drawn)};
    showResult(*m_last);

    const Job& fitted = m_last->job;
    AnalysisCurve curve;
    curve.source = fitted.source;
    // The model's name without the formula the list shows beside it: "Экспонента (График 1)".
    QString name = fit::modelTitles().value(int(fitted.model.choice().kind));
    if (const qsizetype formula = name.indexOf(QStringLiteral(" y =")); formula > 0) name.truncate(formula);
    curve.label = QStringLiteral("%1 (%2)").arg(name, graphwords::title(fitted.source));
    // No colour of its own: the document gives each curve the next of its palette, apart from the
    // graphs' colours.
    // The band may have been switched while the fit ran.
    curve.shape = m_last->drawn.band == w.ДоверительнаяПолоса->isChecked() ? m_last->drawn.shape : shapeOf(*m_last);
    // The recipe goes with the curve and carries the model, the found values, the X range and the
    // band, so the curve can be made again from the graph's points later.
    curve.recipe = fit::makeRecipe(fitted.model, m_last->result.values, fitted.xRange,
                                   w.ДоверительнаяПолоса->isChecked());
    showCurve(std::move(curve));
}

// The curve enters through the history, so it can be undone. Its id is kept with the last fit for
// bandToggled() to find it by.
void FitPage::showCurve(AnalysisCurve curve) {
    const quint64 id = history().addAnalysisCurve(std::move(curve));
    if (m_last) m_last->curveId = id;
}

// The smallest and largest x of the points that were fitted, found by a scan that does not rely on
// their order. Without points it is 0 to 0.
std::pair<double, double> FitPage::dataRange(const fit::Data& data) const {
    if (data.x.empty()) return {0.0, 0.0};
    const auto [low, high] = std::minmax_element(data.x.begin(), data.x.end());
    return {*low, *high};
}

// The same shape draw() makes, but with the band as the box stands now; needed when the box was
// switched during the fit.
AnalysisShape FitPage::shapeOf(const Fitted& fitted) const {
    const auto [from, to] = dataRange(fitted.job.data);
    return fit::curveShape(fitted.job.model, fitted.result, from, to, w.ДоверительнаяПолоса->isChecked());
}

// Writes the values, errors and figures of a finished fit into the rows already there, and draws
// its residuals. The rows are not rebuilt, so the starting values the user typed stay in view.
void FitPage::showResult(const Fitted& fitted) {
    const fit::Result& r = fitted.result;
    const QStringList& names = fitted.job.model.parameters();
    // Without the flag the program's starting values written below would land in m_typed and count
    // as typed by the user in the next fit.
    m_filling = true;
    for (int row = 0; row < names.size() && row < w.ПараметрыМодели->rowCount(); ++row) {
        const std::size_t i = std::size_t(row);
        // An error may be missing for a single parameter or for all of them; either way the cell
        // says so instead of showing a number.
        const bool known = i < r.errors.size() && r.errors[i].has_value();
        const QString value = i < r.values.size() ? fit::numberText(r.values[i]) : QString();
        const QString error = known ? fit::numberText(*r.errors[i]) : kUndetermined;
        // In full on hovering, where the column is too narrow for all the digits.
        for (auto [column, text] : {std::pair{kValue, value}, std::pair{kError, error}}) {
            w.ПараметрыМодели->item(row, column)->setText(text);
            w.ПараметрыМодели->item(row, column)->setToolTip(text);
        }
        const auto chosen = fitted.job.chosenStart.constFind(names[row]);
        if (chosen != fitted.job.chosenStart.constEnd()) {
            // The program's own choice, shown apart from what the user typed.
            QTableWidgetItem* start = w.ПараметрыМодели->item(row, kStart);
            start->setText(fit::numberText(*chosen));
            start->setForeground(w.ПараметрыМодели->palette().color(QPalette::Disabled, QPalette::Text));
            start->setToolTip(QStringLiteral("Выбрано программой; введите своё, чтобы начать с него"));
        }
    }
    m_filling = false;

    QStringList lines;
    for (const auto& [caption, figure] : figures(r))
        lines << QStringLiteral("%1: %2").arg(caption, figure);
    w.РезультатАппроксимации->setPlainText(lines.join(QLatin1Char('\n')));
    showResiduals(fitted);
}

void FitPage::showResiduals(const Fitted& fitted) {
    const QVector<double>& x = fitted.drawn.residualX;
    // The last argument tells the plot whether it may skip sorting. The thinned points of draw()
    // can be out of order, so it is checked and not assumed.
    w.ГрафикОстатков->graph(0)->setData(x, fitted.drawn.residualY, std::is_sorted(x.begin(), x.end()));
    w.ГрафикОстатков->rescaleAxes();
    // The zero line in the middle, so that the residuals' sign reads at a glance.
    const QCPRange r = w.ГрафикОстатков->yAxis->range();
    // Residuals spanning -2 to 3 give a reach of 3.3 and an axis from -3.3 to 3.3. The tiny floor
    // keeps the reach above zero when both ends are zero.
    const double reach = std::max({std::abs(r.lower), std::abs(r.upper), 1e-300}) * 1.1;
    w.ГрафикОстатков->yAxis->setRange(-reach, reach);
    w.ГрафикОстатков->replot();
}

// Switches the band of the last fit's curve by updating that curve under the same id, not by
// adding another.
void FitPage::bandToggled() {
    if (!m_last || m_last->curveId == 0) return;
    // Undone, the curve is gone; the band follows the next fit.
    if (!document().analysisCurve(m_last->curveId)) return;
    // Made again by a recipe with the band set so, over the graph's points as they are now (they
    // may have changed since the fit); the curve keeps the band when they change again.
    const Job& job = m_last->job;
    auto recipe = fit::makeRecipe(job.model, m_last->result.values, job.xRange, w.ДоверительнаяПолоса->isChecked());
    // Either a new shape or a message comes back. With a message the curve is given an empty shape
    // and that text, and it takes the new recipe in both cases.
    auto made = recipe->compute(document().list(job.source).coordinates());
    if (auto* shape = std::get_if<AnalysisShape>(&made))
        history().updateAnalysisCurve(m_last->curveId, std::move(*shape), {}, std::move(recipe));
    else
        history().updateAnalysisCurve(m_last->curveId, {}, std::get<QString>(made), std::move(recipe));
}

// Writes the header, one line per parameter, an empty line and then the figures, all parted by
// tabs so that they fall into a spreadsheet's columns.
void FitPage::copy() {
    if (!m_last) {
        seams().showMessage(window(), QStringLiteral("Копировать нечего: аппроксимации ещё не было."));
        return;
    }
    QStringList lines;
    lines << kColumns.join(QLatin1Char('\t'));
    // From the last fit, which the table no longer shows once another model is chosen.
    const Fitted& last = *m_last;
    const QStringList& names = last.job.model.parameters();
    for (int row = 0; row < names.size(); ++row) {
        const std::size_t i = std::size_t(row);
        const bool known = i < last.result.errors.size() && last.result.errors[i].has_value();
        // The starting value is the one the fit really began from, typed or chosen by the program.
        // A linear model gets a dash, as in the table.
        lines << QStringList{names[row],
                             last.job.model.isLinear() || i >= last.job.start.size() ? kDash
                                                                                    : fit::numberText(last.job.start[i]),
                             i < last.result.values.size() ? fit::numberText(last.result.values[i]) : QString(),
                             known ? fit::numberText(*last.result.errors[i]) : kUndetermined}
                     .join(QLatin1Char('\t'));
    }
    lines << QString();
    for (const auto& [caption, figure] : figures(m_last->result))
        lines << caption + QLatin1Char('\t') + figure;
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    w.StatusBar1->showMessage(QStringLiteral("Результаты аппроксимации скопированы."));
}

// Fills in the typed formula page and turns to it, but builds nothing: the user can still change
// the formula, the range or the target first.
void FitPage::toTypedFormula() {
    if (!m_last) {
        seams().showMessage(window(), QStringLiteral("Формулы ещё нет: сначала аппроксимируйте точки."));
        return;
    }
    // The range of the fitted points, so a fit of the visible points alone gives a formula over
    // that part only.
    const auto [from, to] = dataRange(m_last->job.data);
    w.ВидКривой->setCurrentIndex(0);
    w.ВыражениеY->setText(m_last->job.model.formula(m_last->result.values));
    w.НачалоДиапазона->setText(fit::numberText(from));
    w.КонецДиапазона->setText(fit::numberText(to));
    // Built over the data's own graph, the curve would take the place of the points it came from.
    const int target = listIndex(m_last->job.source) == 0 ? 1 : 0;
    w.ЦельПостроения->setCurrentIndex(target);
    w.Закладки->setCurrentWidget(w.TabItem_grafik_formula);
    w.ЗакладкиФормул->setCurrentWidget(w.СвояФормула);
    w.StatusBar1->showMessage(
        QStringLiteral("Формула аппроксимации — на странице «Своя формула»; кривая будет построена в «%1».")
            .arg(w.ЦельПостроения->currentText()));
}
