// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartLegend.h"

// Lays out and paints one row of the legend, icon on the left and text beside it. The size hint
// and the drawing measure the text in the same way, from the same font and icon size, so a change
// to one must be made in the other too. The hint adds the margins, while drawing happens in the
// inner rectangle without them.
LegendEntry::LegendEntry(QCPLegend* legend, const QString& text, const QPen& pen, const QBrush& band,
                         quint64 curveId)
    : QCPAbstractLegendItem(legend), m_text(text), m_pen(pen), m_band(band), m_curveId(curveId) {
    setLayer(legend->layer());
    setSelectable(false);
}

void LegendEntry::draw(QCPPainter* painter) {
    painter->setFont(font());
    painter->setPen(QPen(textColor()));
    const QSize icon = mParentLegend->iconSize();
    const QRect textRect =
        painter->fontMetrics().boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, m_text);
    const int height = std::max(textRect.height(), icon.height());
    painter->drawText(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y(),
                      textRect.width(), height, Qt::TextDontClip, m_text);
    const QRectF iconRect(mRect.topLeft(), QSizeF(icon));
    // The stroke is centred on the row, not on the icon: with an icon 18 high and text 30 high it
    // lies 15 below the top.
    const double middle = iconRect.top() + height / 2.0;
    painter->save();
    // A default brush stands for a curve or graph without a band.
    if (m_band != QBrush())
        painter->fillRect(QRectF(iconRect.left(), middle - 5, iconRect.width(), 10), m_band);
    painter->setPen(m_pen);
    painter->drawLine(QLineF(iconRect.left(), middle, iconRect.right(), middle));
    painter->restore();
}

QSize LegendEntry::minimumOuterSizeHint() const {
    const QSize icon = mParentLegend->iconSize();
    const QRect textRect =
        QFontMetrics(font()).boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, m_text);
    return {icon.width() + mParentLegend->iconTextPadding() + textRect.width() + mMargins.left() +
                mMargins.right(),
            std::max(textRect.height(), icon.height()) + mMargins.top() + mMargins.bottom()};
}
