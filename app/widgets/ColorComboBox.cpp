// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ColorComboBox.h"

#include "app/widgets/ColourNames.h"

#include <QIconEngine>
#include <QPainter>
#include <QStandardItemModel>

namespace {
// A colour swatch with a thin black frame, painted only when the list is shown.
class SwatchEngine : public QIconEngine {
public:
    explicit SwatchEngine(const QColor& color) : m_color(color) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode, QIcon::State) override {
        p->fillRect(rect, m_color);
        p->setPen(Qt::black);
        p->setBrush(Qt::NoBrush);
        p->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    QIconEngine* clone() const override { return new SwatchEngine(m_color); }

private:
    QColor m_color;
};
} // namespace

ColorComboBox::ColorComboBox(QWidget* parent, const QString& initialName) : QComboBox(parent) {
    setIconSize(QSize(22, 14));
    // The longest colour names would otherwise push the labels beside the picker out of the panel.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(9);
    // The items go into a model of their own first: added one by one to the box, each would
    // make it measure its list again.
    auto* items = new QStandardItemModel(this);
    QList<QStandardItem*> rows;
    for (const NamedColour& named : namedColours()) {
        const QColor c = QColor::fromString(QLatin1StringView(named.svgName));
        auto* item = new QStandardItem(QIcon(new SwatchEngine(c)), QString::fromUtf16(named.russianName));
        item->setData(QVariant::fromValue<qint32>(static_cast<qint32>(c.rgba())), Qt::UserRole);
        item->setData(QString::fromLatin1(named.svgName), SvgNameRole);
        rows << item;
    }
    items->appendColumn(rows);
    setModel(items);
    setColorName(initialName);
}

qint32 ColorComboBox::color() const {
    return currentData().value<qint32>();
}

bool ColorComboBox::setColorName(const QString& name) {
    for (int i = 0; i < count(); ++i)
        if (itemData(i, SvgNameRole).toString().compare(name, Qt::CaseInsensitive) == 0 ||
            itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return true;
        }
    // The other spelling of a colour listed once (grey, cyan, magenta) finds it by its value.
    const QColor c = QColor::fromString(name);
    const int i =
        c.isValid() ? findData(QVariant::fromValue<qint32>(static_cast<qint32>(c.rgba())), Qt::UserRole) : -1;
    if (i < 0) return false;
    setCurrentIndex(i);
    return true;
}
