// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/points/FunctionCurves.h"
#include "app/widgets/ColorComboBox.h"

#include "app/points/PointStamp.h"
#include "app/seams/UiSeams.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/RefusedNumbers.h"
#include "app/window/FormWidgets.h"
#include "model/DocumentHistory.h"
#include "model/PointList.h"

#include "generators/Formulas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {
const QString kUntouchedName = QStringLiteral("Название графика:");
const QString kNoFormula = QStringLiteral("Вы не выбрали формулу!");
const QString kNameUnchanged = QStringLiteral("Точно название графика такое ?");
} // namespace

void FunctionCurves::buildFunction() {
    const int index = w.ComboBoxFun->currentIndex();
    if (index < 0) return seams().showMessage(window(), kNoFormula);
    if (w.EditНазГрафФор->text() == kUntouchedName) return seams().showMessage(window(), kNameUnchanged);
    if (numbersRefused(seams(), window(), {w.NE_X, w.NE_Колич, w.NE_Приращение, w.NE_K})) return;

    const int n = formulas::parseWholeNumber(w.NE_Колич->text());
    // Points made by one build share their texts.
    PointTexts texts;
    texts.Dat = nowText();
    texts.Name_Grafika = w.EditНазГрафФор->text();
    texts.Opisanie = w.ПояснКГрафФор->toPlainText();
    const qint32 colour = w.ColorComboBox2->color();
    std::vector<StoredPoint> points;
    points.reserve(std::size_t(std::max(n, -1) + 1));
    // The formulas take x, K and the increment in single precision.
    const auto single = [](const NumberBox* box) { return static_cast<float>(box->value()); };
    try {
        for (int i = 0; i <= n; ++i) {
            const float x = single(w.NE_X);
            if (index == formulas::kHyperbola && single(w.NE_K) == 0.0f)
                return seams().showMessage(window(), QStringLiteral("Коэф. К не может быть =0"));
            points.push_back({x, formulas::evaluate(index, x, single(w.NE_K)), colour});
            w.NE_X->setValue(NumberBox::fromSingle(formulas::advance(x, single(w.NE_Приращение),
                                                                   static_cast<float>(w.NE_X->minimum()),
                                                                   static_cast<float>(w.NE_X->maximum()))));
        }
    } catch (...) {
        // The points made ahead of a failure stay in the graph, as when each goes in as it is made.
        history().insertPoints(GraphSlot::Formula, points, texts, DocumentHistory::Build::Formula);
        throw;
    }
    history().insertPoints(GraphSlot::Formula, points, texts, DocumentHistory::Build::Formula);
}

void FunctionCurves::functionChosen() {
    if (w.ComboBoxFun->currentIndex() == formulas::kInvolute) w.ЗакладкиФормул->setCurrentWidget(w.Эвольвента);
}

void FunctionCurves::buildInvolute() {
    if (w.ComboBoxFun->currentIndex() < 0) return seams().showMessage(window(), kNoFormula);
    if (w.EditНазГрафФор->text() == kUntouchedName) return seams().showMessage(window(), kNameUnchanged);
    if (numbersRefused(seams(), window(), {w.NE_РадОснОкр, w.NE_количТочЭв, w.NE_ШагУгла})) return;

    const int n = formulas::parseWholeNumber(w.NE_количТочЭв->text());
    const auto curve = formulas::involutePoints(w.NE_РадОснОкр->value(), n, w.NE_ШагУгла->value());
    PointTexts texts;
    texts.Dat = nowText();
    texts.Name_Grafika = w.EditНазГрафФор->text();
    texts.Формула = w.ComboBoxFun->currentText();
    texts.Opisanie = w.ПояснКГрафФор->toPlainText();
    const qint32 colour = w.ColorComboBox2->color();
    std::vector<StoredPoint> points;
    points.reserve(curve.size());
    for (const QPointF& p : curve)
        points.push_back({p.x(), p.y(), colour});
    // The curve turns back past a quarter turn: it goes in as one ordered block in the order of its
    // angles, where its first point belongs, or it would be drawn as lines back and forth.
    const int at =
        findInsertIndex(document().list(GraphSlot::Formula), points.empty() ? 0.0 : points.front().Koordin_X);
    history().insertPoints(GraphSlot::Formula, points, texts, DocumentHistory::Build::Involute, at);
}
