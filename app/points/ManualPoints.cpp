// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/points/ManualPoints.h"
#include "app/widgets/ColorComboBox.h"

#include "app/points/PointStamp.h"
#include "app/seams/UiSeams.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/RefusedNumbers.h"
#include "app/window/FormWidgets.h"
#include "chart/GrafikChart.h"
#include "chart/GraphSeries.h"
#include "model/DocumentHistory.h"

#include <array>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <cmath>

namespace {
// Each arbitrary graph's point boxes, in the order of kGraphSlots; the formula graph has none.
struct PointBoxes {
    NumberBox* FormWidgets::*x;
    NumberBox* FormWidgets::*y;
};
constexpr std::array<std::optional<PointBoxes>, 3> kPointBoxes{
    PointBoxes{&FormWidgets::NumberBox2, &FormWidgets::NumberBox3},
    PointBoxes{&FormWidgets::NE_X2, &FormWidgets::NE_Y2},
    std::nullopt,
};
} // namespace

void ManualPoints::addFromBoxes(GraphSlot slot) {
    const PointBoxes boxes = *kPointBoxes[std::size_t(slot)];
    NumberBox* x = w.*boxes.x;
    NumberBox* y = w.*boxes.y;
    if (numbersRefused(seams(), window(), {x, y})) return;
    history().addPoint(slot, {x->value(), y->value(), w.ColorComboBox1->color()}, arbitraryPointTexts(w, slot));
}

void ManualPoints::deleteSelected(GraphSlot slot) {
    // A selection that belongs to the other graph is not this button's business: nothing is asked.
    const PointRef& selected = document().selectedPoint();
    if (!selected || document().list(slot).indexOf(selected) < 0) return;
    if (!seams().askYesNo(window(), QStringLiteral("Удалить точку?"))) return;
    history().removeSelectedPoint(slot);
}

void ManualPoints::clear(GraphSlot slot) {
    history().clear(slot);
    emit cleared(slot);
    w.Chart1->setTitleLines({});
    w.Chart1->setFootLines({});
}

void ManualPoints::pick(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel) {
    history().pick(w.Chart1->slotOf(series), valueIndex);
    m_dragPress.reset();
    if (!document().selectedPoint()) return;
    const TPointG p = document().selectedPoint().value();
    m_dragPress = DragPress{pressPixel.value_or(series->valueToPixel(p.Koordin_X, p.Koordin_Y)), p.Koordin_X,
                            p.Koordin_Y};
}

void ManualPoints::drag(const QPointF& pixel) {
    if (!document().selectedPoint() || !document().dragActive() || !m_dragPress) return;
    // The point moves by the pointer's way since the press, both ends read on today's axes: a
    // press off the point's centre moves it no jump, and a straight vertical way leaves X as it
    // is to the last bit.
    const GraphSeries* s = w.Chart1->series(document().selectionSlot());
    const QPointF now = s->pixelToValue(pixel), pressed = s->pixelToValue(m_dragPress->pixel);
    const double x = m_dragPress->x + (now.x() - pressed.x());
    // A break has no Y to move from: it takes the pointer's.
    const double y = std::isfinite(m_dragPress->y) ? m_dragPress->y + (now.y() - pressed.y()) : now.y();
    history().dragTo(x, y);
}

void ManualPoints::release() {
    history().endDrag();
}
