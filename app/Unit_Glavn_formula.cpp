#include "app/Unit_Glavn.h"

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

void TForm_Glavn::SpeedButton1Click() {
    const int index = ComboBoxFun->currentIndex();
    if (index < 0) return seams().showMessage(this, kNoFormula);
    if (EditНазГрафФор->text() == kUntouchedName) return seams().showMessage(this, kNameUnchanged);
    if (numbersRefused({NE_X, NE_Колич, NE_Приращение, NE_K})) return;

    const int n = formulas::parseWholeNumber(NE_Колич->text());
    // Points made by one build share their texts.
    PointTexts texts;
    texts.Dat = nowText();
    texts.Name_Grafika = EditНазГрафФор->text();
    texts.Opisanie = ПояснКГрафФор->toPlainText();
    const qint32 colour = ColorComboBox2->color();
    std::vector<StoredPoint> points;
    points.reserve(std::size_t(std::max(n, -1) + 1));
    // The formulas take x, K and the increment in single precision.
    const auto single = [](const NumberBox* box) { return static_cast<float>(box->value()); };
    try {
        for (int i = 0; i <= n; ++i) {
            const float x = single(NE_X);
            if (index == formulas::kHyperbola && single(NE_K) == 0.0f)
                return seams().showMessage(this, QStringLiteral("Коэф. К не может быть =0"));
            points.push_back({x, formulas::evaluate(index, x, single(NE_K)), colour});
            NE_X->setValue(NumberBox::fromSingle(formulas::advance(x, single(NE_Приращение),
                                                                   static_cast<float>(NE_X->minimum()),
                                                                   static_cast<float>(NE_X->maximum()))));
        }
    } catch (...) {
        // The points made before a failure stay in the graph, as when each went in as it was made.
        m_history.insertPoints(GraphSlot::Formula, points, texts, DocumentHistory::Build::Formula);
        throw;
    }
    m_history.insertPoints(GraphSlot::Formula, points, texts, DocumentHistory::Build::Formula);
}

void TForm_Glavn::ComboBoxFunChange() {
    if (ComboBoxFun->currentIndex() == formulas::kInvolute) ЗакладкиФормул->setCurrentWidget(Эвольвента);
}

void TForm_Glavn::ПостроитьЭвольвентуClick() {
    if (ComboBoxFun->currentIndex() < 0) return seams().showMessage(this, kNoFormula);
    if (EditНазГрафФор->text() == kUntouchedName) return seams().showMessage(this, kNameUnchanged);
    if (numbersRefused({NE_РадОснОкр, NE_количТочЭв, NE_ШагУгла})) return;

    const int n = formulas::parseWholeNumber(NE_количТочЭв->text());
    const auto curve = formulas::involutePoints(NE_РадОснОкр->value(), n, NE_ШагУгла->value());
    PointTexts texts;
    texts.Dat = nowText();
    texts.Name_Grafika = EditНазГрафФор->text();
    texts.Формула = ComboBoxFun->currentText();
    texts.Opisanie = ПояснКГрафФор->toPlainText();
    const qint32 colour = ColorComboBox2->color();
    std::vector<StoredPoint> points;
    points.reserve(curve.size());
    for (const QPointF& p : curve)
        points.push_back({p.x(), p.y(), colour});
    // The curve turns back past a quarter turn: it goes in as one ordered block in the order of its
    // angles, where its first point belongs, or it would be drawn as lines back and forth.
    const int at =
        findInsertIndex(m_document.list(GraphSlot::Formula), points.empty() ? 0.0 : points.front().Koordin_X);
    m_history.insertPoints(GraphSlot::Formula, points, texts, DocumentHistory::Build::Involute, at);
}
