/*
 * A spin box whose text is never validated or repaired: validate accepts everything and fixup does
 * nothing. Stepping parses the text with ParseUserNumber, adds the steps and writes the result
 * back through setValue, which clamps it to the range.
 */
#include "windows/widgets/text_spin_box.h"

#include "platform/number_format.h"

#include <QLineEdit>

#include <algorithm>

TextSpinBox::TextSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {}

void TextSpinBox::setRange(double minimum, double maximum)
{
    // Arguments may come in either order: setRange(10, 2) gives the range 2..10.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
}

void TextSpinBox::setValue(double value)
{
    lineEdit()->setText(format(std::clamp(value, m_minimum, m_maximum)));
}

QString TextSpinBox::format(double value) const
{
    // Uses the widget's locale with up to 15 significant digits, so the text uses that locale's
    // decimal separator.
    return locale().toString(value, 'g', 15);
}

void TextSpinBox::stepBy(int steps)
{
    double value = 0;
    // A text that is not a number starts again from the bottom of the range.
    if (ParseUserNumber(text(), value, locale()))
        setValue(value + steps);
    else
        setValue(m_minimum);
    selectAll();
}

QValidator::State TextSpinBox::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

void TextSpinBox::fixup(QString&) const {}

QSize TextSpinBox::sizeHint() const
{
    QSize s = QAbstractSpinBox::sizeHint();
    // Wide enough for the formatted maximum plus two extra digits, with 24 pixels added, and never
    // narrower than the base hint.
    const int digits = fontMetrics().horizontalAdvance(format(m_maximum) + QStringLiteral("00"));
    s.setWidth(std::max(s.width(), digits + 24));
    return s;
}

QAbstractSpinBox::StepEnabled TextSpinBox::stepEnabled() const
{
    double value = 0;
    // Text that is not a number enables only the up step, which stepBy turns into the minimum.
    if (!ParseUserNumber(text(), value, locale())) return StepUpEnabled;
    StepEnabled e = StepNone;
    if (value > m_minimum) e |= StepDownEnabled;
    if (value < m_maximum) e |= StepUpEnabled;
    return e;
}
