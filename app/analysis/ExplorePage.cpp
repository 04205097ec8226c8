// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis/ExplorePage.h"

#include "analysis/Fit.h"
#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/GraphWords.h"
#include "chart/ChartNavigation.h"
#include "chart/GrafikChart.h"
#include "chart/ResultMarkers.h"
#include "generators/Expression.h"
#include "generators/TypedCurve.h"
#include "model/DocumentHistory.h"
#include "model/GraphDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum Column { kWhat, kX, kY, kValue, kHow };
// show() fills the cells of a row in this order and copy() writes these titles as its first line,
// so a new column here needs a cell there.
const QStringList kColumns{QStringLiteral("Что"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Значение"),
                           QStringLiteral("Как")};

// NaN and infinity become an empty cell; a finding carries NaN where it has no value to give.
QString number(double v) {
    return std::isfinite(v) ? fit::numberText(v) : QString();
}

// The graph of the other list, which questions about two graphs ask against.
GraphSlot otherList(GraphSlot slot) {
    // Compares lists rather than slots, since the formula graph shares the list of graph 1 and
    // would otherwise count as a second graph.
    for (GraphSlot other : kGraphSlots)
        if (slotTraits(other).list != slotTraits(slot).list) return other;
    return slot;
}

} // namespace

// Lays out the page from top to bottom and binds the signals last, when each widget they name
// exists. The widgets are stored in the shared form, and the page adds itself as a tab of the
// analysis dock, whose tab widget must therefore have been made before.
ExplorePage::ExplorePage(House& house) : Room(house) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("СтраницаИсследования"));
    // The page follows the width of the dock, so with the horizontal bar switched off only the
    // height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    w.СтраницаИсследования = scroll;
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    // Returns the widget with its own type, so that one expression can create it, name it and
    // store it.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = named(new QPushButton(text, page), name);
        b->setToolTip(tip);
        return b;
    };

    auto* grid = new QGridLayout;
    w.ИсточникИсследования = named(new QComboBox(page), "ИсточникИсследования");
    // source() relies on this order: index 0 is graph 1 and index 1 is graph 2.
    w.ИсточникИсследования->addItems({graphwords::title(GraphSlot::Graph1), graphwords::title(GraphSlot::Graph2)});
    w.ИсточникИсследования->setToolTip(QStringLiteral("Точки графика по формуле — это точки графика 1"));
    w.НачалоИсследования = named(new QLineEdit(page), "НачалоИсследования");
    w.КонецИсследования = named(new QLineEdit(page), "КонецИсследования");
    for (QLineEdit* edit : {w.НачалоИсследования, w.КонецИсследования}) {
        edit->setPlaceholderText(QStringLiteral("весь график"));
        edit->setToolTip(QStringLiteral("Число или выражение (например, pi/2); пусто — до края графика"));
    }
    w.ВзятьВидимыйДиапазон = button("ВзятьВидимыйДиапазон", QStringLiteral("Видимый"),
                                    QStringLiteral("Взять диапазон X, видимый на графике"));
    grid->addWidget(new QLabel(QStringLiteral("График:"), page), 0, 0);
    grid->addWidget(w.ИсточникИсследования, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("X от:"), page), 1, 0);
    grid->addWidget(w.НачалоИсследования, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("до:"), page), 1, 2);
    grid->addWidget(w.КонецИсследования, 1, 3);
    grid->addWidget(w.ВзятьВидимыйДиапазон, 2, 1, 1, 3, Qt::AlignLeft);
    outer->addLayout(grid);

    w.НайтиНули = button("НайтиНули", QStringLiteral("Нули"), QStringLiteral("Где график пересекает ось X"));
    w.НайтиЭкстремумы = button("НайтиЭкстремумы", QStringLiteral("Экстремумы"),
                               QStringLiteral("Минимумы и максимумы, наибольшее и наименьшее значения"));
    w.НайтиПересечения = button("НайтиПересечения", QStringLiteral("Пересечения"),
                                QStringLiteral("Где встречаются графики 1 и 2"));
    w.ВычислитьПлощадь = button("ВычислитьПлощадь", QStringLiteral("Площадь"),
                                QStringLiteral("Площадь под графиком, площадь модуля и площадь между графиками"));
    w.ПостроитьПроизводную = button("ПостроитьПроизводную", QStringLiteral("Производная"),
                                    QStringLiteral("Построить производную графика"));
    w.ПостроитьПервообразную = button("ПостроитьПервообразную", QStringLiteral("Первообразная"),
                                      QStringLiteral("Построить интеграл от начала диапазона"));
    auto* questions = new QGridLayout;
    questions->addWidget(w.НайтиНули, 0, 0);
    questions->addWidget(w.НайтиЭкстремумы, 0, 1);
    questions->addWidget(w.НайтиПересечения, 1, 0);
    questions->addWidget(w.ВычислитьПлощадь, 1, 1);
    questions->addWidget(w.ПостроитьПроизводную, 2, 0);
    questions->addWidget(w.ПостроитьПервообразную, 2, 1);
    outer->addLayout(questions);

    w.ТочкаКасания = named(new QLineEdit(page), "ТочкаКасания");
    w.ТочкаКасания->setPlaceholderText(QStringLiteral("x"));
    w.ПостроитьКасательную = button("ПостроитьКасательную", QStringLiteral("Касательная"),
                                    QStringLiteral("Построить касательную в этой точке X"));
    auto* touch = new QHBoxLayout;
    touch->addWidget(new QLabel(QStringLiteral("Касательная в x ="), page));
    touch->addWidget(w.ТочкаКасания, 1);
    touch->addWidget(w.ПостроитьКасательную);
    outer->addLayout(touch);

    w.РезультатыИсследования = named(new QTableWidget(0, int(kColumns.size()), page), "РезультатыИсследования");
    w.РезультатыИсследования->setHorizontalHeaderLabels(kColumns);
    w.РезультатыИсследования->verticalHeader()->hide();
    w.РезультатыИсследования->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.РезультатыИсследования->setSelectionBehavior(QAbstractItemView::SelectRows);
    w.РезультатыИсследования->setSelectionMode(QAbstractItemView::SingleSelection);
    w.РезультатыИсследования->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    w.РезультатыИсследования->horizontalHeader()->setStretchLastSection(true);
    w.РезультатыИсследования->setWordWrap(false);
    // Keeps the table readable in a low dock: the page then scrolls instead of squeezing the table
    // to nothing.
    w.РезультатыИсследования->setMinimumHeight(200);
    outer->addWidget(w.РезультатыИсследования, 1);

    w.ОчиститьРезультаты = button("ОчиститьРезультаты", QStringLiteral("Очистить"),
                                  QStringLiteral("Убрать результаты из таблицы и с графика"));
    w.КопироватьИсследование = button("КопироватьИсследование", QStringLiteral("Копировать"),
                                      QStringLiteral("Таблицу результатов — в буфер обмена, через табуляцию"));
    auto* after = new QHBoxLayout;
    after->addWidget(w.ОчиститьРезультаты);
    after->addWidget(w.КопироватьИсследование);
    after->addStretch(1);
    outer->addLayout(after);

    // The page is handed over with its layout already in place; a layout added after setWidget()
    // would leave the page invisible. The scroll area owns the page from here on.
    scroll->setWidget(page);
    w.ЗакладкиАнализа->addTab(scroll, QStringLiteral("Исследование"));
    m_markers = new ResultMarkers(w.Chart1);

    bind(w.НайтиНули, &QPushButton::clicked, &ExplorePage::findZeros);
    bind(w.НайтиЭкстремумы, &QPushButton::clicked, &ExplorePage::findExtremes);
    bind(w.НайтиПересечения, &QPushButton::clicked, &ExplorePage::findIntersections);
    bind(w.ВычислитьПлощадь, &QPushButton::clicked, &ExplorePage::computeAreas);
    bind(w.ПостроитьПроизводную, &QPushButton::clicked, &ExplorePage::drawDerivative);
    bind(w.ПостроитьПервообразную, &QPushButton::clicked, &ExplorePage::drawAntiderivative);
    bind(w.ПостроитьКасательную, &QPushButton::clicked, &ExplorePage::drawTangent);
    bind(w.ТочкаКасания, &QLineEdit::returnPressed, &ExplorePage::drawTangent);
    bind(w.ВзятьВидимыйДиапазон, &QPushButton::clicked, &ExplorePage::takeVisibleRange);
    bind(w.ОчиститьРезультаты, &QPushButton::clicked, &ExplorePage::clearResults);
    bind(w.КопироватьИсследование, &QPushButton::clicked, &ExplorePage::copy);
    // The signal also carries the column and the previous cell; the slot takes only its first
    // argument, the new row, which is -1 when no cell is current.
    connect(w.РезультатыИсследования, &QTableWidget::currentCellChanged, this,
            [this](int row) { guarded([&] { rowChosen(row); }); });
}

// Any index but 1 means graph 1, including the -1 of a box with nothing chosen.
GraphSlot ExplorePage::source() const {
    return w.ИсточникИсследования->currentIndex() == 1 ? GraphSlot::Graph2 : GraphSlot::Graph1;
}

// Gathers what a question needs to know about a graph: its points and, if one of the known
// formulas is accepted for them, that formula. The points are read from the document at each call,
// so a question sees the list as it is now.
ExplorePage::Source ExplorePage::sourceOf(GraphSlot slot) const {
    Source s{slot, document().list(slot).coordinates(), std::nullopt, {}};
    // The formula a build gave the points, or the one the loaded graph keeps.
    QStringList texts;
    // Candidates are tried in the order they are added: the formula text of the first point, then
    // the headers of the slots that share this list. An empty list has no point 0 to ask.
    const PointList& list = document().list(slot);
    if (!list.isEmpty()) texts << list.texts(0).Формула;
    for (GraphSlot other : kGraphSlots)
        if (listIndex(other) == listIndex(slot)) texts << document().header(other).formula;
    for (const QString& text : texts) {
        if (text.isEmpty() || !expr::parseFormulaText(text)) continue;
        // The first text that parses is kept even if no candidate is accepted for the points. The
        // text can thus be filled while the formula is empty, and the recipes still receive it.
        if (s.formulaText.isEmpty()) s.formulaText = text;
        // The first accepted formula wins and replaces the text kept above. If "sin(x)" parses but
        // is refused and "x^2" is accepted, both the formula and its text come from "x^2".
        if (auto formula = explore::Formula::of(s.points, text)) {
            s.formula = std::move(formula);
            s.formulaText = text;
            break;
        }
    }
    return s;
}

// Reads both fields afresh at each question. If they cannot be read, the reason is shown here, so
// callers just return on an empty result without a message of their own.
std::optional<explore::Range> ExplorePage::range() {
    auto read = explore::readRange(w.НачалоИсследования->text(), w.КонецИсследования->text());
    if (const auto* why = std::get_if<QString>(&read)) {
        seams().showMessage(window(), *why);
        return std::nullopt;
    }
    return std::get<explore::Range>(read);
}

void ExplorePage::findZeros() {
    const auto r = range();
    if (!r) return;
    std::size_t total = 0;
    // The search has a statement of its own because it writes total: as an argument of show()
    // beside total it might run after total had been read, since C++ leaves the order of arguments
    // open.
    const auto found = explore::zeros(sourceOf(source()).curve(), *r, kMaxShown, &total);
    show(found, total);
}

void ExplorePage::findExtremes() {
    const auto r = range();
    if (!r) return;
    std::size_t total = 0;
    const auto found = explore::extremes(sourceOf(source()).curve(), *r, kMaxShown, &total);
    show(found, total);
}

// Takes both graphs whatever the source box says. No total is passed, so show() counts the
// findings themselves.
void ExplorePage::findIntersections() {
    const auto r = range();
    if (!r) return;
    const Source a = sourceOf(GraphSlot::Graph1), b = sourceOf(GraphSlot::Graph2);
    show(explore::intersections(a.curve(), b.curve(), *r));
}

void ExplorePage::computeAreas() {
    const auto r = range();
    if (!r) return;
    const Source s = sourceOf(source());
    const Source other = sourceOf(otherList(source()));
    const explore::Curve otherCurve = other.curve();
    // Null stands for the other graph when its list has no points. The curve has a name above
    // because its address is passed here.
    show(explore::areas(s.curve(), *r, other.points.empty() ? nullptr : &otherCurve));
}

// The common end of the three drawing commands. The recipe is computed once before anything is
// added, so one that fails leaves the document as it was and only shows the reason.
void ExplorePage::addCurve(const QString& label, const std::shared_ptr<const AnalysisRecipe>& recipe,
                           GraphSlot slot) {
    auto made = recipe->compute(document().list(slot).coordinates());
    if (const auto* why = std::get_if<QString>(&made)) {
        seams().showMessage(window(), QStringLiteral("«%1» не построить: %2").arg(label, *why));
        return;
    }
    AnalysisCurve curve;
    curve.source = slot;
    curve.label = label;
    curve.style = Qt::DashLine;
    curve.shape = std::get<AnalysisShape>(std::move(made));
    // The recipe stays with the curve: AnalysisCurves computes it again whenever the points of the
    // source list change, and skips curves that have none.
    curve.recipe = recipe;
    history().addAnalysisCurve(std::move(curve));
    w.StatusBar1->showMessage(QStringLiteral("Построено: %1.").arg(label));
}

void ExplorePage::drawDerivative() {
    const auto r = range();
    if (!r) return;
    const Source s = sourceOf(source());
    // The recipe receives the formula text and the range as they are when the button is pressed;
    // the slot tells which points it is computed from.
    addCurve(QStringLiteral("Производная %1").arg(graphwords::numberedGenitive(s.slot)),
             explore::derivedRecipe(explore::Derived::Derivative, s.formulaText, *r), s.slot);
}

void ExplorePage::drawAntiderivative() {
    const auto r = range();
    if (!r) return;
    const Source s = sourceOf(source());
    addCurve(QStringLiteral("Первообразная %1").arg(graphwords::numberedGenitive(s.slot)),
             explore::derivedRecipe(explore::Derived::Antiderivative, s.formulaText, *r), s.slot);
}

void ExplorePage::drawTangent() {
    const QString text = w.ТочкаКасания->text().trimmed();
    // A plain number is tried first; a text that gives NaN gets a second try as a constant
    // expression, such as pi/2.
    double x = expr::readTypedNumber(text);
    if (std::isnan(x) && !text.isEmpty()) {
        const auto constant = expr::evaluateConstant(text);
        if (const double* v = std::get_if<double>(&constant)) x = *v;
    }
    // One test stops NaN, left by an empty or unreadable text, and also an expression whose result
    // is infinite. The field gets the focus with its text selected, so that typing replaces it.
    if (!std::isfinite(x)) {
        seams().showMessage(window(), text.isEmpty() ? QStringLiteral("Введите X точки касания.")
                                                     : QStringLiteral("Точка касания — не число: «%1».").arg(text));
        w.ТочкаКасания->setFocus(Qt::OtherFocusReason);
        w.ТочкаКасания->selectAll();
        return;
    }
    const Source s = sourceOf(source());
    auto touch = explore::tangent(s.curve(), x);
    if (const auto* why = std::get_if<QString>(&touch)) {
        seams().showMessage(window(), *why);
        return;
    }
    const explore::Finding f = std::get<explore::Finding>(touch);
    // The tangent is y = value * x + intercept. With y = 9 and slope 6 at x = 3 the intercept is 9
    // - 18 = -9. The tolerance below is relative to the larger term: for terms near 300000 a
    // remainder up to 3e-7 counts as zero.
    double intercept = f.y - f.value * f.x;
    // Cancelled to rounding, the line goes through the origin.
    if (std::fabs(intercept) <= 1e-12 * std::max(std::fabs(f.y), std::fabs(f.value * f.x))) intercept = 0;
    // The recipe takes its ends from the X range visible at this moment.
    const QCPRange view = w.Chart1->xAxis->range();
    addCurve(QStringLiteral("Касательная в x = %1: %2").arg(fit::numberText(f.x), explore::lineText(f.value, intercept)),
             explore::tangentRecipe(s.formulaText, f.x, view.lower, view.upper), s.slot);
    // Replaces the earlier results with a single row, the point of contact, and marks it on the
    // chart.
    show(std::vector<explore::Finding>{f});
}

// Only fills the two fields; range() reads them back when the next question is asked.
void ExplorePage::takeVisibleRange() {
    const QCPRange view = w.Chart1->xAxis->range();
    w.НачалоИсследования->setText(fit::numberText(view.lower));
    w.КонецИсследования->setText(fit::numberText(view.upper));
}

// The common end of the questions: puts the findings into the table, marks them on the chart and
// reports the count. A refusal shows its reason and leaves the previous results standing.
void ExplorePage::show(const explore::Outcome& outcome, std::size_t total) {
    if (const auto* why = std::get_if<QString>(&outcome)) {
        seams().showMessage(window(), *why);
        return;
    }
    const auto& found = std::get<std::vector<explore::Finding>>(outcome);
    // The limit is applied here again, because intersections and areas are asked for without it.
    const int shown = std::min(int(found.size()), kMaxShown);
    // Row n of the table is m_shown[n]; rowChosen() depends on the two being filled and cleared
    // together.
    m_shown.assign(found.begin(), found.begin() + shown);
    QTableWidget* table = w.РезультатыИсследования;
    // Rebuilding the rows can move the current cell, and the signal for that would make
    // rowChosen() shift the chart without a click. The table stays silent until this method
    // returns.
    const QSignalBlocker quiet(table);
    table->clearContents();
    table->setRowCount(shown);
    std::vector<ResultMarkers::Marker> markers;
    markers.reserve(std::size_t(shown));
    for (int row = 0; row < shown; ++row) {
        const explore::Finding& f = m_shown[std::size_t(row)];
        // X is shown for a finding without a value, which is a place on the graph, and for a
        // tangent, which has both a place and a slope. Any other finding with a value, such as an
        // area of 2.5, leaves the X cell empty.
        const bool point = std::isnan(f.value) || f.what == explore::What::Tangent;
        const QStringList cells{explore::whatText(f.what), point ? number(f.x) : QString(), number(f.y),
                                number(f.value), f.byFormula ? QStringLiteral("по формуле") : QStringLiteral("по точкам")};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            table->setItem(row, column, item);
        }
        // A finding that lacks a finite coordinate still gets its row, but there is no place on
        // the chart to mark.
        if (std::isfinite(f.x) && std::isfinite(f.y)) markers.push_back({f.x, f.y, explore::whatText(f.what)});
    }
    m_markers->setMarkers(std::move(markers));
    // The larger of the two counts covers callers that pass no total as well as searches that
    // stopped listing at the limit. If the limit were 200 and the total 260, the note would give
    // 260 found, the first 200 shown and 60 left out.
    const qint64 all = qint64(std::max(total, found.size()));
    QString note = all == 0 ? QStringLiteral("Ничего не найдено в выбранном диапазоне.")
                            : QStringLiteral("Найдено: %1.").arg(all);
    if (all > shown)
        note += QStringLiteral(" Показаны первые %1, ещё %2 не показаны.").arg(shown).arg(all - shown);
    w.StatusBar1->showMessage(note);
}

// Moves the chart to the finding of the chosen row. The row is -1 when the table loses its current
// cell, and a finding without a finite X has nowhere to go; both are ignored.
void ExplorePage::rowChosen(int row) {
    if (row < 0 || row >= int(m_shown.size())) return;
    const explore::Finding& f = m_shown[std::size_t(row)];
    if (!std::isfinite(f.x)) return;
    w.Chart1->navigation()->centreOn(f.x, f.y);
}

void ExplorePage::clearResults() {
    // Emptied before the table: dropping the rows can report a change of the current cell, and
    // rowChosen() then finds no finding to move to. Curves already drawn belong to the document
    // and stay.
    m_shown.clear();
    w.РезультатыИсследования->setRowCount(0);
    m_markers->setMarkers({});
    w.StatusBar1->clearMessage();
}

// Copies the texts as the table shows them, not the numbers behind them, so the digits match what
// the user sees.
void ExplorePage::copy() {
    QTableWidget* table = w.РезультатыИсследования;
    if (table->rowCount() == 0) {
        seams().showMessage(window(), QStringLiteral("Копировать нечего: результатов нет."));
        return;
    }
    // The titles come first, then a line per row. With two results the clipboard gets three lines,
    // each ended by a line break, the last one too.
    QStringList lines{kColumns.join(QLatin1Char('\t'))};
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    w.StatusBar1->showMessage(QStringLiteral("Результаты исследования скопированы."));
}
