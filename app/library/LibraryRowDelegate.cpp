// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/library/LibraryRowDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>
#include <QtMath>

// Draws one cell in two steps: the content, by paintPlain() or, when that declines, by the style,
// and then the grid lines on the right and bottom edges. The lines are drawn only when the table
// hides its own grid. A cell of 100 by 38 pixels at the origin then gives its content 99 by 37,
// the vertical line x = 99 and the horizontal line y = 37.
void LibraryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const auto* table = qobject_cast<const QTableView*>(widget);
    const bool grid = table && !table->showGrid();
    QStyleOptionViewItem opt = option;
    // The cell's last column and row are the grid's, as when the view draws it.
    if (grid) opt.rect.adjust(0, 0, -1, -1);
    initStyleOption(&opt, index);
    if (!paintPlain(painter, opt)) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!grid) return;
    const QColor line = QColor::fromRgba(
        static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
    const QRect& r = option.rect;
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
    // One pixel short of the right edge, so the corner is not painted twice.
    painter->fillRect(QRect(r.left(), r.bottom(), r.width() - 1, 1), line);
}

// Returns true when the cell is done. Each false comes before the painter is touched, so the style
// can still draw the whole cell.
bool LibraryRowDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& opt) const {
    constexpr QStyle::State kNotPlain =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Editing;
    if (opt.state & kNotPlain) return false;
    // A thumbnail, a check box or any other feature besides text goes to the style.
    if (opt.features & ~QStyleOptionViewItem::ViewItemFeatures(QStyleOptionViewItem::HasDisplay))
        return false;
    if (opt.backgroundBrush.style() != Qt::NoBrush || opt.direction != Qt::LeftToRight) return false;
    // An empty plain cell has nothing to draw and counts as done.
    if (opt.text.isEmpty()) return true;
    for (QChar c : opt.text)
        if (c == u'\n' || c == QChar::LineSeparator) return false;
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // For a style margin of 2 the text is set in by 3 pixels on both sides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
    const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);

    QTextLayout layout(opt.text, opt.font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    layout.setTextOption(textOption);
    // Keeps the shaped glyphs past endLayout(), so drawing does not shape the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The full box width, so that right-aligned numbers end at its right edge.
    line.setLineWidth(box.width());
    layout.endLayout();
    // A text that does not fit is elided by the style.
    if (line.naturalTextWidth() > box.width()) return false;

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QPen pen = painter->pen();
    painter->setPen(opt.palette.color(group, QPalette::Text));
    // Placed on whole pixels as the style places it.
    const int top = box.top() + (box.height() - qCeil(line.height())) / 2;
    line.draw(painter, QPointF(box.left(), top));
    // The painter is shared with the cells drawn next, so its pen is put back.
    painter->setPen(pen);
    return true;
}
