// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table/PointTableModel.h"

#include "app/widgets/ColourNames.h"
#include "model/CurveBreak.h"
#include "model/RussianLocale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include <charconv>
#include <cmath>

// Serves a graph's points as table rows and turns typed text back into numbers. The cell text is
// read from the document's list at each request, and setData does not write to that list: a parsed
// number leaves through editRequested, rejected text through refused, and the cell changes once
// the document's changed signal reaches follow. The delegate on the X and Y columns parses the
// display text again and shortens it to the width of the cell. The model keeps a reference to the
// document, so the document must outlive it.
QString pointNumberText(double value, QChar decimal) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, ec == std::errc() ? int(end - buf) : 0);
    if (decimal != u'.') text.replace(u'.', decimal);
    return text;
}

// Tries the exact text first, then one significant digit fewer at a time, measuring each
// candidate, since a shortened text can gain an exponent and need not be narrower than the one
// before.
QString fitPointNumber(double value, QChar decimal, const QFontMetrics& metrics, int width) {
    QString text = pointNumberText(value, decimal);
    if (metrics.horizontalAdvance(text) <= width) return text;
    // With fewer significant digits the shortest of the fixed and the exponent forms is chosen,
    // so a large whole number turns into an exponent rather than losing its last digits.
    for (int digits = 16; digits >= 1; --digits) {
        char buf[40];
        // Sixteen digits is the first try because the exact text never needs more than seventeen.
        // 1234567 stays whole down to seven digits, and at six it becomes 1.23457e+06.
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
        if (ec != std::errc()) break;
        text = QString::fromLatin1(buf, int(end - buf));
        if (decimal != u'.') text.replace(u'.', decimal);
        if (metrics.horizontalAdvance(text) <= width) return text;
    }
    return QStringLiteral("#");
}

std::optional<double> readPointNumber(const QString& text, bool* tooLarge) {
    // Cleared first, so that the early return for empty text does not leave the caller's old value
    // in place.
    if (tooLarge) *tooLarge = false;
    // Both spaces used for grouping go and the comma becomes a point, so "1 234,5" reads as
    // 1234.5. "1,234.5" turns into "1.234.5", where parsing stops at the second point, and it is
    // refused.
    QString t = text.trimmed();
    t.replace(u',', u'.');
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    const QByteArray bytes = t.toLatin1();
    // An empty array has to leave here, because front() below needs at least one byte.
    if (bytes.isEmpty() || t.size() != bytes.size()) return std::nullopt;
    // from_chars takes no leading plus, which people type.
    const char* begin = bytes.constData() + (bytes.front() == '+' ? 1 : 0);
    const char* end = bytes.constData() + bytes.size();
    double v = 0.0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    // An out-of-range result still says where the number's text ended. "1e400" is too large, while
    // "1e400x" is simply not a number.
    if (tooLarge) *tooLarge = ec == std::errc::result_out_of_range && stop == end;
    // The whole text must be consumed, or "12abc" would pass as 12. from_chars also accepts "inf"
    // and "nan", which the finite test turns away.
    if (ec != std::errc() || stop != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

PointTableModel::PointTableModel(const GraphDocument& document, GraphSlot slot, QObject* parent)
    : QAbstractTableModel(parent), m_document(document), m_slot(slot) {
    connect(&document, &GraphDocument::changed, this, &PointTableModel::follow);
}

void PointTableModel::setShown(bool shown) {
    // A reset makes the view drop its selection, so an unchanged state must not cause one.
    if (shown == m_shown) return;
    // rowCount depends on m_shown, so the flag may change only between the two reset calls.
    beginResetModel();
    m_shown = shown;
    endResetModel();
}

void PointTableModel::follow(GraphSlot slot, GraphDocument::Changes what, int index) {
    // Changes missed while hidden do no harm: setShown(true) resets the model and the rows are
    // read anew. Slots are compared by their list, so a change announced for another slot of the
    // same list is followed too.
    if (!m_shown || listIndex(slot) != listIndex(m_slot)) return;
    if (what & GraphDocument::Points) {
        // The list has changed already; the rows are read afresh only as they are shown.
        beginResetModel();
        endResetModel();
    } else if (what & GraphDocument::PointMoved && index >= 0 && index < list().count()) {
        // X and Y are neighbouring columns, so one range covers what a move alters and leaves the
        // number and the colour alone.
        emit dataChanged(this->index(index, X), this->index(index, Y));
    }
}

int PointTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() || !m_shown ? 0 : list().count();
}

int PointTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PointTableModel::colourName(qint32 colour) {
    // Built at the first call and kept. If two names share a colour, the later one replaces the
    // earlier.
    static const QHash<QRgb, QString> names = [] {
        QHash<QRgb, QString> h;
        for (const NamedColour& c : namedColours())
            h.insert(QColor::fromString(QLatin1StringView(c.svgName)).rgba(),
                     QString::fromUtf16(c.russianName));
        return h;
    }();
    // The cast keeps the bits: -65536 becomes 0xFFFF0000, opaque red. Alpha is part of the key, so
    // a half-transparent red does not find the name of the opaque one.
    const QRgb rgba = QRgb(quint32(colour));
    const auto it = names.constFind(rgba);
    return it != names.cend() ? *it : QStringLiteral("#%1").arg(rgba, 8, 16, QLatin1Char('0')).toUpper();
}

QVariant PointTableModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // The row is checked against the list as it is now, so an index kept from before the list
    // shrank yields nothing.
    if (!index.isValid() || row >= list().count()) return {};
    const PointList& l = list();
    switch (index.column()) {
    case Number:
        if (role == Qt::DisplayRole) return row + 1;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case X:
    case Y:
        if (index.column() == Y && isBreakY(l.y(row))) {
            // The editor opens empty: a number typed there makes the break a point.
            if (role == Qt::DisplayRole) return breakText();
            if (role == Qt::EditRole) return QString();
            // A tooltip of its own also makes the delegate's helpEvent leave this cell alone.
            if (role == Qt::ToolTipRole) return QStringLiteral("Разрыв кривой: здесь она не определена");
            if (role == Qt::ForegroundRole) return QColor(Qt::darkGray);
        }
        // Display and edit get the same exact text, so the editor opens with the full value even
        // where the delegate paints a shortened one.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return pointNumberText(index.column() == X ? l.x(row) : l.y(row),
                                   russianLocale().decimalPoint().front());
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Colour:
        if (role == Qt::DecorationRole) return QColor::fromRgba(QRgb(quint32(l.color(row))));
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return colourName(l.color(row));
        break;
    }
    return {};
}

QVariant PointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Number:
        return QStringLiteral("№");
    case X:
        return QStringLiteral("X");
    case Y:
        return QStringLiteral("Y");
    case Colour:
        return QStringLiteral("Цвет");
    }
    return {};
}

Qt::ItemFlags PointTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == X || index.column() == Y) f |= Qt::ItemIsEditable;
    return f;
}

bool PointTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= list().count() ||
        (index.column() != X && index.column() != Y))
        return false;
    const QString typed = value.toString().trimmed();
    bool tooLarge = false;
    const std::optional<double> v = readPointNumber(typed, &tooLarge);
    // Tested before the missing value, because a number out of range comes back without a value as
    // well and would be reported as no number.
    if (tooLarge) {
        emit refused(index, QStringLiteral("Число вне допустимого: оно слишком велико или слишком близко к "
                                           "нулю. Введите число."));
        return false;
    }
    if (!v) {
        emit refused(index, typed.isEmpty() ? QStringLiteral("Введите число.")
                                            : QStringLiteral("«%1» — не число. Введите число.").arg(typed));
        return false;
    }
    // No dataChanged is emitted here. The cell is refreshed by follow when the document reports
    // the change.
    emit editRequested(index.row(), index.column(), *v);
    return true;
}

void PointNumberDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Without a width there is nothing to fit into, and the text stays whole.
    if (option->rect.width() <= 0 || !option->features.testFlag(QStyleOptionViewItem::HasDisplay)) return;
    // A break's word is no number and stays as it is.
    const std::optional<double> value = readPointNumber(option->text);
    if (!value) return;
    const QWidget* widget = option->widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The style draws the text inside its rectangle less a margin on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The style's text rectangle already leaves out the room of other cell parts. With 90 pixels
    // there and a margin of 3, the number gets 84.
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() - 2 * margin;
    const QString decimal = russianLocale().decimalPoint();
    option->text = fitPointNumber(*value, decimal.front(), option->fontMetrics, width);
}

QString PointNumberDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Works on a copy, as initStyleOption overwrites the text of the option it is given.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    return o.text;
}

bool PointNumberDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
        const QString whole = index.data(Qt::DisplayRole).toString();
        // The tooltip appears only when the painted text differs from the exact one, that is, when
        // digits were dropped.
        if (shownText(option, index) != whole) {
            QToolTip::showText(event->globalPos(), whole, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void setUpPointTableView(QTableView* view, PointTableModel* model) {
    // The model comes first: the header has no sections to resize until a model supplies the
    // columns.
    view->setModel(model);
    // The view does not take ownership of a column delegate, so the delegate is made its child and
    // dies with it.
    auto* numbers = new PointNumberDelegate(view);
    view->setItemDelegateForColumn(PointTableModel::X, numbers);
    view->setItemDelegateForColumn(PointTableModel::Y, numbers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view->setWordWrap(false);
    // The № column is the row's number already.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    QHeaderView* columns = view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->resizeSection(PointTableModel::Number, 56);
    columns->resizeSection(PointTableModel::X, 96);
    columns->resizeSection(PointTableModel::Y, 96);
    // The colour column, being last, takes the remaining width, which is why it gets no size
    // above.
    columns->setStretchLastSection(true);
}
