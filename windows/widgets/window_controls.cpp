/*
 * ImageControl draws its picture unscaled from the top-left corner and turns mouse events into
 * signals carrying logical positions. FractionSlider maps a double onto integer slider positions
 * (value × steps, rounded) and keeps the exact value it was given until the user moves the bar.
 * ColorPickerButton paints its ARGB colour inside its frame and replaces it with the colour chosen
 * in the colour dialog.
 */
#include "windows/widgets/window_controls.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    // Tracking is on so that moved is emitted even when no button is held.
    setMouseTracking(true);
}

void ImageControl::setPicture(const QImage& picture)
{
    m_picture = picture;
    // Resizes to the logical size, which is pixels divided by the device pixel ratio: 400×300
    // pixels at ratio 2 make a 200×150 control.
    if (m_sizeToPicture && !m_picture.isNull()) resize(m_picture.deviceIndependentSize().toSize());
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull()) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_picture);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    emit pressed(event->position());
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(event->position());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(event->position());
}

void ImageControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The base handler runs first, then left is emitted.
    emit left();
}

FractionSlider::FractionSlider(double minimum, double maximum, double stepsPerUnit, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_min(minimum), m_max(maximum), m_steps(stepsPerUnit), m_value(minimum)
{
    // With range 0..2 and 100 steps per unit, the positions run from 0 to 200.
    setRange(toPosition(minimum), toPosition(maximum));
    setSingleStep(1);
    // A page step is a tenth of a unit, never below 1: 100 steps per unit give 10, and 4 give 1.
    setPageStep(std::max(1, static_cast<int>(std::lround(m_steps / 10))));
    connect(this, &QSlider::valueChanged, this, &FractionSlider::onSliderValue);
}

int FractionSlider::toPosition(double value) const
{
    return static_cast<int>(std::lround(value * m_steps));
}

void FractionSlider::setFractionValue(double value)
{
    value = std::clamp(value, m_min, m_max);
    const bool changed = value != m_value;
    m_value = value;
    // m_setting makes onSliderValue ignore this move, so the rounded position does not overwrite
    // the exact value: 0.7951 at 100 steps sits at position 80 but stays 0.7951.
    m_setting = true;
    setValue(toPosition(value));
    m_setting = false;
    // fractionChanged is emitted after the position has moved, and only when the clamped value
    // differs.
    if (changed) emit fractionChanged(m_value);
}

void FractionSlider::onSliderValue(int position)
{
    if (m_setting) return;
    // The position is converted back to a value, so 80 at 100 steps gives 0.8 and the exact value
    // is replaced.
    const double value = std::clamp(position / m_steps, m_min, m_max);
    if (value == m_value) return;
    m_value = value;
    emit fractionChanged(m_value);
}

ColorPickerButton::ColorPickerButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(false);
    connect(this, &QToolButton::clicked, this, &ColorPickerButton::pick);
}

void ColorPickerButton::setColor(QRgb argb)
{
    // Setting the same colour emits nothing.
    if (argb == m_color) return;
    m_color = argb;
    update();
    emit colorChanged(m_color);
}

void ColorPickerButton::pick()
{
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgba(m_color), this, QString(), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, which leaves the current colour as it is.
    if (chosen.isValid()) setColor(chosen.rgba());
}

void ColorPickerButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor::fromRgba(m_color));
    // The colour is drawn over the button face, inset 4 pixels, with a black outline; its alpha is
    // kept in the brush.
    p.drawRect(rect().adjusted(4, 4, -5, -5));
}
