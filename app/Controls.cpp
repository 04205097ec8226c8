/*
 * Provides the input widgets: a number box, an on/off switch, a scaled slider and a colour picker.
 * The number box keeps a float within its limits and its text beside it. Typing updates the number
 * but leaves the text alone, while stepping, setValue() and the end of editing write the text
 * anew. Its change signal is sent only when the number really differs. The colour picker fills its
 * list once, at construction, and stores each colour as a 32-bit integer in the item's data.
 */
#include "app/Controls.h"

#include <QIconEngine>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

// minimum must not exceed maximum, as std::clamp requires.
NumberBox::NumberBox(QWidget* parent, float minimum, float maximum, int decimals, float value)
    : QAbstractSpinBox(parent), m_min(minimum), m_max(maximum), m_decimals(decimals) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(true);
    m_value = std::clamp(value, m_min, m_max);
    lineEdit()->setText(textFor(m_value));
    // textEdited comes only from the user's edits, not from setText(), so text written by the code
    // does not come back here.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { takeTypedText(); });
    // Brings text and number together again: with a maximum of 100, a typed 250 counts as 100 at
    // once but stays visible until editing ends.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        takeTypedText();
        lineEdit()->setText(textFor(m_value));
    });
}

// Group separators are left out because parse() turns commas into dots and would read 1,234 as
// 1.234.
QString NumberBox::textFor(float value) const {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'f', m_decimals);
}

void NumberBox::setValue(float value) {
    // NaN would pass through the clamp and differ from every value, itself included.
    if (std::isnan(value)) return;
    value = std::clamp(value, m_min, m_max);
    const bool changed = value != m_value;
    m_value = value;
    // Written even when the number is unchanged, which replaces half-typed text.
    lineEdit()->setText(textFor(m_value));
    if (changed) emit valueChanged(m_value);
}

// Accepts a comma or a dot whatever the locale, and drops blanks and no-break spaces. A number
// outside the limits is clamped, not refused. On failure out is left untouched.
bool NumberBox::parse(const QString& text, float* out) const {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty()) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Qt also reads inf and nan as numbers, so they are refused here.
    if (!ok || !std::isfinite(v)) return false;
    // With no decimals 2.0 passes, but 2.5 is refused rather than rounded.
    if (m_decimals == 0 && v != std::trunc(v)) return false;
    *out = static_cast<float>(std::clamp(v, static_cast<double>(m_min), static_cast<double>(m_max)));
    return true;
}

void NumberBox::takeTypedText() {
    float v;
    if (parse(lineEdit()->text(), &v) && v != m_value) {
        // Set directly, since setValue() would rewrite the text while the user is typing.
        m_value = v;
        emit valueChanged(m_value);
    }
}

// steps is negative for downward moves, and setValue() keeps the result within the limits.
void NumberBox::stepBy(int steps) {
    const float step = m_decimals == 0 ? 1.0f : 0.1f;
    setValue(static_cast<float>(static_cast<double>(m_value) + steps * static_cast<double>(step)));
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const {
    StepEnabled e = StepNone;
    if (m_value < m_max) e |= StepUpEnabled;
    if (m_value > m_min) e |= StepDownEnabled;
    return e;
}

// Invalid makes Qt reject the edit, while Intermediate lets typing go on. Numbers outside the
// limits count as acceptable because parse() clamps them.
QValidator::State NumberBox::validate(QString& input, int&) const {
    if (input.isEmpty() || input == u"-") return QValidator::Intermediate;
    bool seenSeparator = false;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c.isDigit()) continue;
        if (c == u'-' && i == 0 && m_min < 0) continue;
        if ((c == u'.' || c == u',') && m_decimals > 0 && !seenSeparator) {
            seenSeparator = true;
            continue;
        }
        return QValidator::Invalid;
    }
    float v;
    return parse(input, &v) ? QValidator::Acceptable : QValidator::Intermediate;
}

// Qt calls this when editing ends on text that is not acceptable, so the last good number returns.
void NumberBox::fixup(QString& input) const {
    input = textFor(m_value);
}

QSize NumberBox::sizeHint() const {
    QSize s = QAbstractSpinBox::sizeHint();
    s.setWidth(std::max(s.width(), fontMetrics().horizontalAdvance(textFor(m_max)) + 48));
    return s;
}

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    // Being checkable lets QAbstractButton toggle the state on a click; paintEvent() only shows
    // it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const double r = track.height() / 2;
    p.setPen(QPen(QColor(0x2B, 0x57, 0x9A), 1.5));
    p.setBrush(isChecked() ? QColor(0x3A, 0x7B, 0xD5) : QColor(0xD9, 0xE2, 0xEF));
    p.drawRoundedRect(track, r, r);
    const double d = track.height() - 4;
    // The knob keeps 2 pixels from the track's end. In a widget of 50 by 28 the track runs from x
    // = 2 to 48 and the knob is 16 wide, so it starts at 4 when off and at 30 when on.
    const double x = isChecked() ? track.right() - d - 2 : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x2B, 0x57, 0x9A), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 2, r + 2);
    }
}

// QSlider holds whole numbers, so kScale positions stand for one unit: the range is 0 to 10 units,
// with steps of a tenth and pages of one. A kScale below 10 would make the single step zero.
TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 10 * kScale);
    setSingleStep(kScale / 10);
    setPageStep(kScale);
    setValue(0);
}

namespace {
// A colour swatch with a thin black frame, painted only when the list is shown.
class SwatchEngine : public QIconEngine {
public:
    explicit SwatchEngine(const QColor& color) : m_color(color) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode, QIcon::State) override {
        p->fillRect(rect, m_color);
        p->setPen(Qt::black);
        p->setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel past the rectangle's size, hence the smaller
        // rectangle.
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
    for (const QString& name : QColor::colorNames()) {
        const QColor c = QColor::fromString(name);
        // Qt lists transparent among its names and counts it as valid, so it is excluded by name.
        if (name == u"transparent" || !c.isValid()) continue;
        QString shown = name;
        shown[0] = shown[0].toUpper();
        // The icon takes ownership of the engine, and the model later owns the item.
        auto* item = new QStandardItem(QIcon(new SwatchEngine(c)), shown);
        // Opaque colours come out negative, as alpha fills the top bits: red, 0xFFFF0000, is
        // stored as -65536.
        item->setData(QVariant::fromValue<qint32>(static_cast<qint32>(c.rgba())), Qt::UserRole);
        rows << item;
    }
    items->appendColumn(rows);
    setModel(items);
    // Must follow setModel(), since it searches the box's rows. An unknown name leaves the
    // selection as setModel() set it.
    setColorName(initialName);
}

// Gives 0 when no row is selected.
qint32 ColorComboBox::color() const {
    return currentData().value<qint32>();
}

// Ignores case, so red finds the row shown as Red. Returns false and keeps the selection when
// nothing matches.
bool ColorComboBox::setColorName(const QString& name) {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return true;
        }
    return false;
}
