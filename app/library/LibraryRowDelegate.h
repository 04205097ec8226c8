// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

// Paints the library table's cells. A plain cell (one line of text that fits, no thumbnail, not
// chosen) is drawn with one text layout, where the style's own path lays the text out three times
// over; every other cell goes to the style. It also draws the table's grid lines, since the view
// strokes each line pixel by pixel, so the table is set not to show its own grid.
class LibraryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option) const;
};
