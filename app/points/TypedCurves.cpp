// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/points/TypedCurves.h"
#include "app/widgets/ColorComboBox.h"

#include "app/points/PointStamp.h"
#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/SlotControls.h"
#include "chart/GrafikChart.h"
#include "model/DocumentHistory.h"

#include "generators/TypedCurve.h"
#include "model/RussianLocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
const QString kUntouchedName = QStringLiteral("Название графика:");
const QString kNameUnchanged = QStringLiteral("Точно название графика такое ?");

QString numberText(double v) {
    return russianLocale().toString(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

void showTypedError(UiSeams& seams, QWidget* parent, QLineEdit* field, const QString& message, int position,
                    int length) {
    seams.showMessage(parent, message);
    // The faulty part is shown selected, ready to be typed over.
    field->setFocus(Qt::OtherFocusReason);
    if (length > 0)
        field->setSelection(std::max(position - 1, 0), length);
    else
        field->selectAll();
}

TypedCurves::TypedCurves(House& house) : Room(house) {
    kindChosen();
}

expr::CurveKind TypedCurves::curveKind() const {
    switch (w.ВидКривой->currentIndex()) {
    case 1:
        return expr::CurveKind::Parametric;
    case 2:
        return expr::CurveKind::Polar;
    default:
        return expr::CurveKind::Function;
    }
}

void TypedCurves::kindChosen() {
    const expr::CurveKind kind = curveKind();
    const bool parametric = kind == expr::CurveKind::Parametric;
    const bool polar = kind == expr::CurveKind::Polar;
    w.МеткаВыраженияY->setText(parametric ? QStringLiteral("y(t) =") : QStringLiteral("y(x) ="));
    for (QWidget* c : {static_cast<QWidget*>(w.МеткаВыраженияY), static_cast<QWidget*>(w.ВыражениеY)})
        c->setVisible(!polar);
    for (QWidget* c : {static_cast<QWidget*>(w.МеткаВыраженияX), static_cast<QWidget*>(w.ВыражениеX)})
        c->setVisible(parametric);
    for (QWidget* c : {static_cast<QWidget*>(w.МеткаВыраженияR), static_cast<QWidget*>(w.ВыражениеR)})
        c->setVisible(polar);
    w.МеткаНачалаДиапазона->setText(kind == expr::CurveKind::Function ? QStringLiteral("x от:")
                                  : parametric                      ? QStringLiteral("t от:")
                                                                    : QStringLiteral("φ от:"));
}

void TypedCurves::showCurveRecipe(const expr::CurveRecipe& recipe) {
    w.ВидКривой->setCurrentIndex(recipe.kind == expr::CurveKind::Parametric ? 1
                               : recipe.kind == expr::CurveKind::Polar    ? 2
                                                                          : 0);
    w.ВыражениеY->setText(recipe.y);
    w.ВыражениеX->setText(recipe.x);
    w.ВыражениеR->setText(recipe.r);
    w.НачалоДиапазона->setText(numberText(recipe.from));
    w.КонецДиапазона->setText(numberText(recipe.to));
    w.ЧислоТочек->setText(QString::number(recipe.count));
    kindChosen();
}

void TypedCurves::exampleChosen() {
    const int i = w.ПримерыФормул->currentIndex() - 1; // the first entry only asks to choose
    const auto& examples = expr::curveExamples();
    if (i < 0 || i >= int(examples.size())) return;
    showCurveRecipe(examples[std::size_t(i)].recipe);
}

bool TypedCurves::showTypedFormula(const QString& formula) {
    const std::optional<expr::CurveRecipe> recipe = expr::parseFormulaText(formula);
    if (!recipe) return false;
    showCurveRecipe(*recipe);
    return true;
}

GraphSlot TypedCurves::target() const {
    // The choices are the lists in order. Graph 1's list is the formula graph's: a build into it
    // keeps the formula tab's texts.
    const int list = std::clamp(w.ЦельПостроения->currentIndex(), 0, kGraphLists - 1);
    for (GraphSlot slot : kGraphSlots)
        if (listIndex(slot) == list && slotTraits(slot).typedCurveTarget) return slot;
    return slotOfList(list);
}

void TypedCurves::showCurveError(const expr::CurveError& error) {
    QLineEdit* field = nullptr;
    switch (error.field) {
    case expr::CurveField::Y:
        field = w.ВыражениеY;
        break;
    case expr::CurveField::X:
        field = w.ВыражениеX;
        break;
    case expr::CurveField::R:
        field = w.ВыражениеR;
        break;
    case expr::CurveField::From:
        field = w.НачалоДиапазона;
        break;
    case expr::CurveField::To:
        field = w.КонецДиапазона;
        break;
    case expr::CurveField::Count:
        field = w.ЧислоТочек;
        break;
    }
    showTypedError(seams(), window(), field, error.message, error.position, error.length);
}

void TypedCurves::build() {
    const GraphSlot target = this->target();
    const SlotControls own = slotControls(w, target);
    // The user may mean the name as it stands; asked, not refused.
    if (own.name->text() == kUntouchedName && !seams().askYesNo(window(), kNameUnchanged)) {
        own.name->setFocus(Qt::OtherFocusReason);
        own.name->selectAll();
        return;
    }
    expr::CurveRecipe recipe;
    recipe.kind = curveKind();
    recipe.y = recipe.kind == expr::CurveKind::Polar ? QString() : w.ВыражениеY->text();
    recipe.x = recipe.kind == expr::CurveKind::Parametric ? w.ВыражениеX->text() : QString();
    recipe.r = recipe.kind == expr::CurveKind::Polar ? w.ВыражениеR->text() : QString();
    for (auto [field, edit, end] : {std::tuple{expr::CurveField::From, w.НачалоДиапазона, &recipe.from},
                                    std::tuple{expr::CurveField::To, w.КонецДиапазона, &recipe.to}}) {
        const auto read = expr::readRangeEnd(edit->text(), field);
        if (const auto* error = std::get_if<expr::CurveError>(&read)) return showCurveError(*error);
        *end = std::get<double>(read);
    }
    const double count = expr::readTypedNumber(w.ЧислоТочек->text());
    // A count that is no whole number, or far out of range, is refused by the builder as 0.
    recipe.count =
        std::isfinite(count) && count == std::floor(count) && std::abs(count) < 1e15 ? qint64(count) : 0;

    const auto built = expr::buildCurve(recipe);
    if (const auto* error = std::get_if<expr::CurveError>(&built)) return showCurveError(*error);
    const expr::Curve& curve = std::get<expr::Curve>(built);

    // A graph with axis captions gives them to its points, as to the points added by hand.
    PointTexts pointTexts;
    if (slotTraits(target).axisCaptions) {
        pointTexts = arbitraryPointTexts(w, target);
    } else {
        pointTexts.Dat = nowText();
        pointTexts.Name_Grafika = own.name->text();
        pointTexts.Opisanie = own.description->toPlainText();
    }
    pointTexts.Формула = expr::formulaText(recipe);
    const qint32 colour = w.ColorComboBox2->color();
    std::vector<StoredPoint> points;
    points.reserve(curve.points.size());
    for (const QPointF& p : curve.points)
        points.push_back({p.x(), p.y(), colour});
    // Near a pole the values run off far beyond the rest: the automatic view leaves them out, or
    // the curve would show as flat lines.
    w.Chart1->setPolesLeftOut(target, curve.poles > 0);
    const bool replace = w.ЗаменитьТочки->isChecked();
    // y = f(x) merges into the graph by x, as the fixed formulas do; a parametric or polar curve
    // keeps the order of its parameter, after the points already there.
    std::optional<int> at;
    if (recipe.kind != expr::CurveKind::Function) at = replace ? 0 : document().list(target).count();
    if (replace)
        history().replaceShared(target, std::move(points), pointTexts, DocumentHistory::Build::Expression,
                                at);
    else
        history().insertPoints(target, points, pointTexts, DocumentHistory::Build::Expression, at);

    // A break is no point of the curve, only where it stops.
    const auto breaks = std::count_if(curve.points.begin(), curve.points.end(),
                                      [](const QPointF& p) { return std::isnan(p.y()); });
    QString done = QStringLiteral("Построено точек: %1.")
                       .arg(QString::number(qint64(curve.points.size()) - qint64(breaks)));
    if (curve.leftOut > 0)
        done += QStringLiteral(" Пропущено точек, где формула не определена: %1.").arg(curve.leftOut);
    w.StatusBar1->showMessage(done);
}
