// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ValuesLegend.h"

#include "chart/GrafikChart.h"
#include "model/RussianLocale.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Paints a framed panel with a title and one right-aligned row per point, the first series ahead
// of the second, and keeps the result as an image. On each draw, shown() collects what the panel
// would show, and draw() compares it with m_shown, the state m_picture was made from. Only a
// difference sends paint() into a new picture; otherwise the old one is copied out. Targets that
// don't suit a pixel copy get paint() directly.
ValuesLegend::ValuesLegend(GrafikChart* chart) : QCPLayoutElement(chart), m_chart(chart) {
    setMargins(QMargins(6, 10, 8, 10));
}

namespace {
QFont valueFont() {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(12);
    font.setItalic(true);
    return font;
}
} // namespace

ValuesLegend::Shown ValuesLegend::shown() const {
    Shown s;
    s.size = rect().size();
    s.locale = russianLocale().name();
    // The total counts values beyond the visible rows too: adding one there leaves rows equal but
    // changes the number in the last row, so the picture must be made again.
    s.total = m_chart->series1()->count() + m_chart->series2()->count();
    // No more rows than the panel could ever hold.
    const int rows = int(rect().height() / QFontMetricsF(valueFont()).height()) + 1;
    for (const GraphSeries* g : {m_chart->series1(), m_chart->series2()})
        for (int i = 0; i < g->count() && int(s.rows.size()) < rows; ++i)
            // NaN equals nothing, so a break is kept as an infinity, which no point's Y is: the
            // picture is made again only when what it shows changes.
            s.rows.emplace_back(std::isnan(g->yValue(i)) ? std::numeric_limits<double>::infinity()
                                                         : g->yValue(i),
                                g->valueColor(i));
    return s;
}

void ValuesLegend::draw(QCPPainter* painter) {
    const QRect r = rect();
    const QPaintDevice* device = painter->device();
    // The picture holds one pixel per unit, so it serves only image and pixmap targets at ratio
    // 1.0 that are at most shifted. Scaled, rotated or other devices are painted directly and keep
    // their own resolution.
    const bool raster =
        device && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap) &&
        device->devicePixelRatioF() == 1.0 && painter->transform().type() <= QTransform::TxTranslate;
    if (!raster || r.isEmpty()) return paint(painter, r);
    Shown now = shown();

    // Before the first draw m_picture is null and its size is 0 by 0, which differs from the
    // non-empty r, so a picture is made.
    if (m_picture.size() != r.size() || !(now == m_shown)) {
        m_picture = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::transparent);
        QPainter p(&m_picture);
        p.setRenderHint(QPainter::Antialiasing, painter->testRenderHint(QPainter::Antialiasing));
        // paint() works in the panel's coordinates; the shift puts the panel's top left corner at
        // the picture's pixel 0, 0.
        p.translate(-r.topLeft());
        paint(&p, r);
        m_shown = std::move(now);
    }
    painter->drawImage(r.topLeft(), m_picture);
}

void ValuesLegend::paint(QPainter* painter, const QRectF& r) const {
    painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    painter->setBrush(QColor(0xE7, 0xDD, 0xDD, 140));
    // Inside the rectangle: a frame on its far edges would fall a pixel outside the panel's picture.
    painter->drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);

    QFont titleFont(QStringLiteral("DejaVu Serif"));
    titleFont.setPixelSize(12);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    painter->setFont(titleFont);
    painter->setPen(Qt::black);
    const QRectF titleBox = r.adjusted(6, 4, -6, 0);
    const QString title = QStringLiteral("Список значений точек графика по оси Y:");
    const QRectF used =
        painter->boundingRect(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
    painter->drawText(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);

    painter->setFont(valueFont());
    const double lineHeight = QFontMetricsF(valueFont()).height();
    double y = used.bottom() + 4;
    // Only whole rows count: 60 pixels left at a line height of 14 give 4 rows. A panel too low
    // for its title gives 0, not a negative number.
    const int rows = std::max(0, int((r.bottom() - 4 - y) / lineHeight));
    const int total = m_chart->series1()->count() + m_chart->series2()->count();
    // When not all fit, the last row tells how many values are left out.
    const int room = total > rows ? std::max(0, rows - 1) : total;
    int shown = 0;
    for (const GraphSeries* s : {m_chart->series1(), m_chart->series2()}) {
        for (int i = 0; i < s->count() && shown < room; ++i, ++shown) {
            painter->setPen(QColor::fromRgba(s->valueColor(i)).darker(115));
            painter->drawText(QRectF(r.left() + 8, y, r.width() - 16, lineHeight),
                              Qt::AlignRight | Qt::AlignVCenter, GraphSeries::markText(s->yValue(i)));
            y += lineHeight;
        }
    }
    // With 10 values and 4 rows, room is 3, so three values are drawn and this row says that 7
    // more are left out.
    if (shown < total && rows > 0) {
        painter->setPen(Qt::darkGray);
        painter->drawText(QRectF(r.left() + 8, y, r.width() - 16, lineHeight),
                          Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("… ещё %1").arg(total - shown));
    }
}
