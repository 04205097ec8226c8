#include "app/Unit_Glavn.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <cmath>

int TForm_Glavn::FindInsertIndex1(double x) const {
    return findInsertIndex(List_Grafiki_1, x);
}

int TForm_Glavn::FindInsertIndex2(double x) const {
    return findInsertIndex(List_Grafiki_2, x);
}

// The chart follows every change of the document by itself; these show a list again on demand.
void TForm_Glavn::RedrawGrafik1() {
    Chart1->redraw(GraphSlot::Graph1);
}

void TForm_Glavn::RedrawGrafik2() {
    Chart1->redraw(GraphSlot::Graph2);
}

PointTexts TForm_Glavn::arbitraryPointTexts(GraphSlot slot) const {
    const SlotControls c = controls(slot);
    PointTexts texts;
    texts.Dat = nowText();
    texts.Name_Grafika = c.name->text();
    texts.Opisanie = c.description->toPlainText();
    texts.X = ОсьХ->text();
    texts.Y = ОсьY->text();
    return texts;
}

void TForm_Glavn::addPoint(GraphSlot slot, double x, double y) {
    m_history.addPoint(slot, {x, y, ColorComboBox1->color()}, arbitraryPointTexts(slot));
}

void TForm_Glavn::SpeedButton3Click() {
    if (numbersRefused({NumberBox2, NumberBox3})) return;
    addPoint(GraphSlot::Graph1, NumberBox2->value(), NumberBox3->value());
}

void TForm_Glavn::SpeedButton10Click() {
    if (numbersRefused({NE_X2, NE_Y2})) return;
    addPoint(GraphSlot::Graph2, NE_X2->value(), NE_Y2->value());
}

void TForm_Glavn::deleteSelectedPoint(GraphSlot slot) {
    // A selection that belongs to the other graph is not this button's business: nothing is asked.
    if (!Selected_Point || m_document.list(slot).indexOf(Selected_Point) < 0) return;
    if (!seams().askYesNo(this, QStringLiteral("Удалить точку?"))) return;
    m_history.removeSelectedPoint(slot);
}

void TForm_Glavn::SpeedButton6Click() {
    deleteSelectedPoint(GraphSlot::Graph1);
}

void TForm_Glavn::SpeedButton16Click() {
    deleteSelectedPoint(GraphSlot::Formula);
}

void TForm_Glavn::SpeedButton11Click() {
    deleteSelectedPoint(GraphSlot::Graph2);
}

void TForm_Glavn::clearGraph(GraphSlot slot) {
    m_history.clear(slot);
    // An empty graph is no saved graph to change; what is put in next is saved as a new one.
    for (GraphSlot other : kGraphSlots)
        if (listIndex(other) == listIndex(slot)) setSavedOrigin(other, {});
    Chart1->setTitleLines({});
    Chart1->setFootLines({});
}

void TForm_Glavn::SpeedButton4Click() {
    clearGraph(GraphSlot::Graph1);
}

void TForm_Glavn::SpeedButton17Click() {
    clearGraph(GraphSlot::Formula);
}

void TForm_Glavn::SpeedButton12Click() {
    clearGraph(GraphSlot::Graph2);
}

void TForm_Glavn::Chart1ClickSeries(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel) {
    m_history.pick(Chart1->slotOf(series), valueIndex);
    m_dragPress.reset();
    if (!Selected_Point) return;
    const TPointG p = Selected_Point.value();
    m_dragPress = DragPress{pressPixel.value_or(series->valueToPixel(p.Koordin_X, p.Koordin_Y)), p.Koordin_X,
                            p.Koordin_Y};
}

void TForm_Glavn::Chart1MouseMove(const QPointF& pixel) {
    if (!Selected_Point || !Drag_Active || !m_dragPress) return;
    // The point moves by the pointer's way since the press, both ends read on today's axes: a
    // press off the point's centre moves it no jump, and a straight vertical way leaves X as it
    // was to the last bit.
    const GraphSeries* s = Chart1->series(m_document.selectionSlot());
    const QPointF now = s->pixelToValue(pixel), pressed = s->pixelToValue(m_dragPress->pixel);
    const double x = m_dragPress->x + (now.x() - pressed.x());
    // A break has no Y to move from: it takes the pointer's.
    const double y = std::isfinite(m_dragPress->y) ? m_dragPress->y + (now.y() - pressed.y()) : now.y();
    m_history.dragTo(x, y);
}

void TForm_Glavn::Chart1MouseUp() {
    m_history.endDrag();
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
    connect(Chart1, &GrafikChart::seriesPressed, this, [this](GraphSeries* s, int i, const QPointF& p) {
        guarded([&] { Chart1ClickSeries(s, i, p); });
    });
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1MouseMove(p); }); });
    connect(Chart1, &GrafikChart::mouseReleased, this, [this] { guarded([this] { Chart1MouseUp(); }); });
}
