// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The points of one graph as a table: №, X, Y and the colour. A view over the document's list,
// never a copy: a change of the whole list resets the table, a moved point updates its row, and a
// million points cost nothing until their rows are shown. Typed X and Y are read here; the
// document changes only through the window, which is told what the user typed.

#include "model/GraphDocument.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <optional>

class QTableView;

// The shortest text that reads back as exactly this value, with the given decimal mark.
QString pointNumberText(double value, QChar decimal);
// The value's text for a room width pixels wide in the font: whole while it fits, else with as
// many digits of the mantissa as fit, never without its exponent or its digits ahead of the
// decimal mark (those go into an exponent first); "#" when not even one digit fits.
QString fitPointNumber(double value, QChar decimal, const QFontMetrics& metrics, int width);
// A number typed with a decimal comma or point; none for anything else, infinities and NaN
// included. tooLarge (when given) tells a number beyond what a double holds (1e400, 1e-400).
std::optional<double> readPointNumber(const QString& text, bool* tooLarge = nullptr);

class PointTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, X, Y, Colour, ColumnCount };

    PointTableModel(const GraphDocument& document, GraphSlot slot, QObject* parent = nullptr);

    GraphSlot slot() const { return m_slot; }
    // Without rows while the window's table is closed: a view keeps a header entry per row even
    // with the header hidden, which a million-point graph should not pay while nobody looks.
    void setShown(bool shown);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Reads the typed text; announces any finite number through editRequested, anything else
    // through refused. The list itself changes only when the document does.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The Russian name of a colour the pickers offer, or its #AARRGGBB.
    static QString colourName(qint32 colour);

signals:
    void editRequested(int row, int column, double value);
    void refused(const QModelIndex& index, const QString& why);

private:
    void follow(GraphSlot slot, GraphDocument::Changes what, int index);
    const PointList& list() const { return m_document.list(m_slot); }

    const GraphDocument& m_document;
    GraphSlot m_slot;
    bool m_shown = true;
};

// Shows a cell's number fitted to the cell's width by fitPointNumber rather than cut short with
// an ellipsis, which could make 1,0000019983e-08 read as about 1. A number shortened so shows
// whole in its tooltip.
class PointNumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text painted for the cell in the option's rectangle.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A view of the table as the window shows it: whole rows picked one at a time, cells edited on a
// double click or F2, and fixed row heights and column widths, so that the view never measures
// its rows and a million of them cost nothing until shown.
void setUpPointTableView(QTableView* view, PointTableModel* model);
