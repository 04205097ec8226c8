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

    const int n = formulas::parseWholeNumber(NE_Колич->text());
    for (int i = 0; i <= n; ++i) {
        auto point = std::make_unique<TPointG>();
        const float x = NE_X->value();
        point->Koordin_X = x;
        if (index == formulas::kHyperbola && NE_K->value() == 0.0f)
            return seams().showMessage(this, QStringLiteral("Коэф. К не может быть =0"));
        point->Koordin_Y = formulas::evaluate(index, x, NE_K->value());
        point->Dat = nowText();
        point->Name_Grafika = EditНазГрафФор->text();
        point->Opisanie = ПояснКГрафФор->toPlainText();
        point->Cvet = ColorComboBox2->color();
        const int at = FindInsertIndex1(point->Koordin_X);
        List_Grafiki_1.insert(at, std::move(point));
        NE_X->setValue(formulas::advance(x, NE_Приращение->value(), NE_X->minimum(), NE_X->maximum()));
    }
    RedrawGrafik1();
}

void TForm_Glavn::ComboBoxFunChange() {
    if (ComboBoxFun->currentIndex() == formulas::kInvolute) ЗакладкиФормул->setCurrentWidget(Эвольвента);
}

void TForm_Glavn::ПостроитьЭвольвентуClick() {
    if (ComboBoxFun->currentIndex() < 0) return seams().showMessage(this, kNoFormula);
    if (EditНазГрафФор->text() == kUntouchedName) return seams().showMessage(this, kNameUnchanged);

    const int n = formulas::parseWholeNumber(NE_количТочЭв->text());
    const auto points = formulas::involutePoints(static_cast<double>(NE_РадОснОкр->value()), n,
                                                 static_cast<double>(NE_ШагУгла->value()));
    for (const QPointF& p : points) {
        auto point = std::make_unique<TPointG>();
        point->Koordin_X = p.x();
        point->Koordin_Y = p.y();
        point->Dat = nowText();
        point->Name_Grafika = EditНазГрафФор->text();
        point->Формула = ComboBoxFun->currentText();
        point->Opisanie = ПояснКГрафФор->toPlainText();
        point->Cvet = ColorComboBox2->color();
        const int at = FindInsertIndex1(point->Koordin_X);
        List_Grafiki_1.insert(at, std::move(point));
    }
    RedrawGrafik1();
}
