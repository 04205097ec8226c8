#include "app/Unit_Glavn.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

int TForm_Glavn::FindInsertIndex1(double x) const {
    return findInsertIndex(List_Grafiki_1, x);
}

int TForm_Glavn::FindInsertIndex2(double x) const {
    return findInsertIndex(List_Grafiki_2, x);
}

void TForm_Glavn::RedrawGrafik1() {
    Chart1->series1()->setPoints(List_Grafiki_1);
    Chart1->refresh();
}

void TForm_Glavn::RedrawGrafik2() {
    Chart1->series2()->setPoints(List_Grafiki_2);
    Chart1->refresh();
}

void TForm_Glavn::redraw(const PointList& list) {
    &list == &List_Grafiki_1 ? RedrawGrafik1() : RedrawGrafik2();
}

void TForm_Glavn::addPoint(PointList& list, float x, float y) {
    auto point = std::make_unique<TPointG>();
    point->Koordin_X = x;
    point->Koordin_Y = y;
    point->Dat = nowText();
    point->Name_Grafika = НазвГраф1->text();
    point->Opisanie = ПояснениеГраф1->toPlainText();
    point->Cvet = ColorComboBox1->color();
    point->X = ОсьХ->text();
    point->Y = ОсьY->text();
    const int at = findInsertIndex(list, point->Koordin_X);
    list.insert(at, std::move(point));
    redraw(list);
}

void TForm_Glavn::SpeedButton3Click() {
    addPoint(List_Grafiki_1, NumberBox2->value(), NumberBox3->value());
}

void TForm_Glavn::SpeedButton10Click() {
    addPoint(List_Grafiki_2, NE_X2->value(), NE_Y2->value());
}

void TForm_Glavn::deleteSelectedPoint(PointList& list) {
    // A selection that belongs to the other graph is not this button's business: nothing is asked.
    if (!Selected_Point || list.indexOf(Selected_Point) < 0) return;
    if (!seams().askYesNo(this, QStringLiteral("Удалить точку?"))) return;
    list.remove(Selected_Point);
    redraw(list);
}

void TForm_Glavn::SpeedButton6Click() {
    deleteSelectedPoint(List_Grafiki_1);
}

void TForm_Glavn::SpeedButton16Click() {
    deleteSelectedPoint(List_Grafiki_1);
}

void TForm_Glavn::SpeedButton11Click() {
    deleteSelectedPoint(List_Grafiki_2);
}

void TForm_Glavn::clearGraph(PointList& list) {
    list.clear();
    (&list == &List_Grafiki_1 ? Chart1->series1() : Chart1->series2())->clearValues();
    Chart1->setTitleLines({});
    Chart1->setFootLines({});
    redraw(list);
    Selected_Point = nullptr;
}

void TForm_Glavn::SpeedButton4Click() {
    clearGraph(List_Grafiki_1);
}

void TForm_Glavn::SpeedButton17Click() {
    clearGraph(List_Grafiki_1);
}

void TForm_Glavn::SpeedButton12Click() {
    clearGraph(List_Grafiki_2);
}

void TForm_Glavn::Chart1ClickSeries(GraphSeries* series, int valueIndex) {
    const PointList& list = series == Chart1->series1() ? List_Grafiki_1 : List_Grafiki_2;
    Selected_Index = valueIndex;
    Selected_Point = valueIndex >= 0 && valueIndex < list.count() ? list.at(valueIndex) : nullptr;
    Drag_Active = true;
}

void TForm_Glavn::Chart1MouseMove(const QPointF& pixel) {
    if (!Selected_Point || !Drag_Active) return;
    // The series of the drag is the one whose list holds the record; its place is normally the
    // value index picked, so the full search is only a fallback.
    GraphSeries* series = nullptr;
    for (auto [list, s] :
         {std::pair{&List_Grafiki_1, Chart1->series1()}, std::pair{&List_Grafiki_2, Chart1->series2()}}) {
        const bool atIndex = Selected_Index >= 0 && Selected_Index < list->count() &&
                             list->at(Selected_Index) == Selected_Point;
        const int at = atIndex ? Selected_Index : list->indexOf(Selected_Point);
        if (at >= 0) {
            // A command run while the button is held may have moved the record in its list.
            Selected_Index = at;
            series = s;
            break;
        }
    }
    if (!series) return;
    const QPointF value = series->pixelToValue(pixel);
    series->setValue(Selected_Index, value.x(), value.y());
    Selected_Point->Koordin_X = value.x();
    Selected_Point->Koordin_Y = value.y();
    Chart1->refreshValues(series);
}

void TForm_Glavn::Chart1MouseUp() {
    Drag_Active = false;
}

void TForm_Glavn::connectPointHandlers() {
    bind(SpeedButton3, &QToolButton::clicked, &TForm_Glavn::SpeedButton3Click);
    bind(SpeedButton10, &QToolButton::clicked, &TForm_Glavn::SpeedButton10Click);
    bind(SpeedButton6, &QToolButton::clicked, &TForm_Glavn::SpeedButton6Click);
    bind(SpeedButton9, &QToolButton::clicked, &TForm_Glavn::SpeedButton6Click);
    bind(SpeedButton16, &QToolButton::clicked, &TForm_Glavn::SpeedButton16Click);
    bind(SpeedButton11, &QToolButton::clicked, &TForm_Glavn::SpeedButton11Click);
    bind(SpeedButton4, &QToolButton::clicked, &TForm_Glavn::SpeedButton4Click);
    bind(SpeedButton8, &QToolButton::clicked, &TForm_Glavn::SpeedButton4Click);
    bind(SpeedButton17, &QToolButton::clicked, &TForm_Glavn::SpeedButton17Click);
    bind(SpeedButton12, &QToolButton::clicked, &TForm_Glavn::SpeedButton12Click);
    connect(Chart1, &GrafikChart::seriesPressed, this,
            [this](GraphSeries* s, int i) { guarded([&] { Chart1ClickSeries(s, i); }); });
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1MouseMove(p); }); });
    connect(Chart1, &GrafikChart::mouseReleased, this, [this] { guarded([this] { Chart1MouseUp(); }); });
}
