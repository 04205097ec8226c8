// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSpinBox>


// A number box: holds a double, holds anything typed or set beyond its range at the nearest
// limit, and shows the digits it holds, up to 15 significant, with at least a fixed number of
// decimals (none in a whole-number box, which takes only whole numbers). A decimal comma or point
// and, in a fractional box, an exponent (1,5e-8) are taken.
// A text that is no number within the range stays as typed, refused: a red frame and the allowed
// range as tooltip, until it is corrected or committed (Enter or leaving the box), which puts the
// nearest allowed value in. Commands check isRefused() first, then use value().
class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    NumberBox(QWidget* parent, double minimum, double maximum, int decimals, double value = 0.0);

    // What a box shows and holds: a double reads back from its text unchanged.
    static constexpr int kSignificantDigits = 15;

    double value() const { return m_value; }
    void setValue(double value);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // The text as shown for a value.
    QString textFor(double value) const;
    // A single-precision result as the shortest number that gives it back (0.2f as 0.2), so that
    // a box it is written into shows what a user would have typed for it.
    static double fromSingle(float value);
    bool isRefused() const { return m_refused; }
    // The colour of a refused box's frame.
    static constexpr QRgb kRefusedFrame = 0xFFD0021B;
    // What the box takes, in Russian with a decimal comma: "число от 0 до 100".
    QString allowedText() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    StepEnabled stepEnabled() const override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool parseExact(const QString& text, double* out) const;
    bool parse(const QString& text, double* out) const;
    bool inRange(double v) const { return v >= m_min && v <= m_max; }
    void takeTypedText();
    void commitTypedText();
    void showRefusal();

    double m_value = 0.0;
    bool m_refused = false;
    bool m_keepTyped = false;
    double m_min;
    double m_max;
    int m_decimals;
};
