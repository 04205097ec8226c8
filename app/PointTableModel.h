#pragma once

// The points of one graph as a table: №, X, Y and the colour. A view over the document's list,
// never a copy: a change of the whole list resets the table, a moved point updates its row, and a
// million points cost nothing until their rows are shown. Typed X and Y are read here; the
// document changes only through the window, which is told what was typed.

#include "model/GraphDocument.h"

#include <QAbstractTableModel>

#include <optional>

class QTableView;

// The shortest text that reads back as exactly this value, with the given decimal mark.
QString pointNumberText(double value, QChar decimal);
// A number typed with a decimal comma or point; none for anything else, infinities and NaN
// included. tooLarge (when given) tells a number beyond what a double holds (1e400, 1e-400).
std::optional<double> readPointNumber(const QString& text, bool* tooLarge = nullptr);

class PointTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, X, Y, Colour, ColumnCount };
    struct Range {
        double min = 0.0;
        double max = 0.0;
    };

    PointTableModel(const GraphDocument& document, GraphSlot slot, QObject* parent = nullptr);

    GraphSlot slot() const { return m_slot; }
    // What a typed X and Y may be.
    void setRanges(Range x, Range y);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Reads the typed text; announces a number within the range through editRequested, anything
    // else through refused. The list itself changes only when the document does.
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
    Range m_x{0.0, 100000.0};
    Range m_y{0.0, 100000.0};
};

// A view of the table as the window shows it: whole rows picked one at a time, cells edited on a
// double click or F2, and fixed row heights and column widths, so that the view never measures
// its rows and a million of them cost nothing until shown.
void setUpPointTableView(QTableView* view, PointTableModel* model);
