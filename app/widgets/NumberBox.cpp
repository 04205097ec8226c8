// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/NumberBox.h"

#include "model/RussianLocale.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// The value as a box shows it: rounded to the digits a box keeps, so that the value held and the
// text shown read back as each other.
double keptDigits(double value) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                                         NumberBox::kSignificantDigits);
    if (ec != std::errc()) return value;
    double kept = value;
    std::from_chars(buf, end, kept);
    return kept == 0.0 ? 0.0 : kept; // no "-0"
}

// A number for the user: the decimal mark and minus sign of the locale.
QString localised(QString text, const QLocale& locale) {
    text.replace(u'.', locale.decimalPoint());
    text.replace(u'-', locale.negativeSign());
    return text;
}
} // namespace

NumberBox::NumberBox(QWidget* parent, double minimum, double maximum, int decimals, double value)
    : QAbstractSpinBox(parent), m_min(minimum), m_max(maximum), m_decimals(decimals) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(true);
    m_value = keptDigits(std::clamp(value, m_min, m_max));
    lineEdit()->setText(textFor(m_value));
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { takeTypedText(); });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { showRefusal(); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        if (m_keepTyped) return;
        commitTypedText();
        lineEdit()->setText(textFor(m_value));
    });
}

QString NumberBox::textFor(double value) const {
    QLocale locale = russianLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (m_decimals == 0) return locale.toString(value, 'f', 0);
    char buf[40];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, kSignificantDigits);
    if (ec != std::errc()) return locale.toString(value, 'f', m_decimals);
    QString text = QString::fromLatin1(buf, int(end - buf));
    if (!text.contains(u'e')) {
        // At least the decimals the box always showed: 1 reads "1,00", 0,0628 stays itself.
        const qsizetype point = text.indexOf(u'.');
        const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
        if (point < 0) text += u'.';
        text += QString(std::max<qsizetype>(0, m_decimals - decimals), u'0');
    }
    return localised(text, locale);
}

double NumberBox::fromSingle(float value) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    double shortest = value;
    if (ec == std::errc()) std::from_chars(buf, end, shortest);
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

void NumberBox::setValue(double value) {
    if (std::isnan(value)) return;
    value = keptDigits(std::clamp(value, m_min, m_max));
    const bool changed = value != m_value;
    m_value = value;
    lineEdit()->setText(textFor(m_value));
    if (changed) emit valueChanged(m_value);
}

bool NumberBox::parseExact(const QString& text, double* out) const {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    t.replace(QChar(0x2212), u'-');
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty()) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return false;
    if (m_decimals == 0 && v != std::trunc(v)) return false;
    *out = keptDigits(v);
    return true;
}

bool NumberBox::parse(const QString& text, double* out) const {
    double v;
    if (!parseExact(text, &v)) return false;
    *out = std::clamp(v, m_min, m_max);
    return true;
}

void NumberBox::takeTypedText() {
    // A refused text leaves the value alone: the commands refuse it rather than use a limit.
    double v;
    if (!parseExact(lineEdit()->text(), &v) || !inRange(v)) return;
    if (v != m_value) {
        m_value = v;
        emit valueChanged(m_value);
    }
}

void NumberBox::commitTypedText() {
    double v;
    if (parse(lineEdit()->text(), &v) && v != m_value) {
        m_value = v;
        emit valueChanged(m_value);
    }
}

QString NumberBox::allowedText() const {
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto number = [&](double v) {
        // A limit of 16 digits reads better as a power of ten, which can be typed so too.
        if (std::abs(v) >= 1e7) return localised(QString::number(v, 'g', kSignificantDigits), russian);
        return russian.toString(v, 'f', QLocale::FloatingPointShortest);
    };
    return QStringLiteral("%1 от %2 до %3")
        .arg(m_decimals == 0 ? QStringLiteral("целое число") : QStringLiteral("число"), number(m_min),
             number(m_max));
}

void NumberBox::showRefusal() {
    double v;
    const bool refused = !parseExact(lineEdit()->text(), &v) || !inRange(v);
    if (refused == m_refused) return;
    m_refused = refused;
    setProperty("refused", refused);
    update();
    setToolTip(refused ? QStringLiteral("Допустимо ") + allowedText() + u'.' : QString());
    if (refused && hasFocus() && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    else if (!refused)
        QToolTip::hideText();
}

void NumberBox::stepBy(int steps) {
    setValue(m_value + steps * (m_decimals == 0 ? 1.0 : 0.1));
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const {
    StepEnabled e = StepNone;
    if (m_value < m_max) e |= StepUpEnabled;
    if (m_value > m_min) e |= StepDownEnabled;
    return e;
}

QValidator::State NumberBox::validate(QString& input, int&) const {
    if (input.isEmpty() || input == u"-") return QValidator::Intermediate;
    bool seenSeparator = false;
    qsizetype exponent = -1;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c.isDigit()) continue;
        // A minus sign is let in even where no negative number is: it is then refused visibly
        // rather than dropped unseen.
        if ((c == u'-' || c == QChar(0x2212)) && (i == 0 || i == exponent + 1)) continue;
        if (c == u'+' && exponent >= 0 && i == exponent + 1) continue;
        if ((c == u'.' || c == u',') && m_decimals > 0 && !seenSeparator && exponent < 0) {
            seenSeparator = true;
            continue;
        }
        if ((c == u'e' || c == u'E') && m_decimals > 0 && exponent < 0 && i > 0) {
            exponent = i;
            continue;
        }
        return QValidator::Invalid;
    }
    double v;
    return parseExact(input, &v) && inRange(v) ? QValidator::Acceptable : QValidator::Intermediate;
}

bool NumberBox::event(QEvent* event) {
    // Undoing the typing of one number is seldom wanted here; undoing the point it just added is.
    // The keys go to the window's undo and redo instead.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
            event->ignore();
            return true;
        }
    }
    return QAbstractSpinBox::event(event);
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    // A menu, a list or a message box takes the focus only for a while: the text stays as typed,
    // refused or not, until the user leaves the box.
    m_keepTyped = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
    QAbstractSpinBox::focusOutEvent(event);
    m_keepTyped = false;
}

void NumberBox::fixup(QString& input) const {
    if (m_keepTyped) return;
    // Leaving the box commits as Enter does: a number beyond the range becomes its limit.
    double v;
    input = textFor(parse(input, &v) ? v : m_value);
}

void NumberBox::paintEvent(QPaintEvent* event) {
    QAbstractSpinBox::paintEvent(event);
    if (!m_refused) return;
    // Drawn over the box's own frame, which every style leaves around the text: a style sheet
    // would have to restyle the arrows as well.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(kRefusedFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}

QSize NumberBox::sizeHint() const {
    QSize s = QAbstractSpinBox::sizeHint();
    // Room for the widest limit, or for 100000 with its decimals where the limits are
    // powers of ten.
    int text = 0;
    for (double v : {m_min, m_max, std::clamp(100000.0, m_min, m_max)})
        text = std::max(text, fontMetrics().horizontalAdvance(textFor(v)));
    s.setWidth(std::max(s.width(), text + 48));
    return s;
}
