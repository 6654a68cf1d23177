/*
 * Shows a colour as a swatch icon on a tool button. A click opens the colour dialog with alpha,
 * and a confirmed choice goes through setColor. setColor repaints the swatch and tooltip and emits
 * colorChanged.
 */
#include "windows/widgets/color_button.h"

#include "imaging/canvas.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

ColorButton::ColorButton(TAlphaColor color, QWidget* parent) : QToolButton(parent), m_color(color)
{
    setIconSize(QSize(48, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    showSwatch();
    connect(this, &QToolButton::clicked, this, &ColorButton::choose);
}

void ColorButton::setColor(TAlphaColor color)
{
    // An equal colour neither repaints nor emits, so a colorChanged handler that sets the same
    // value back does not loop.
    if (color == m_color) return;
    m_color = color;
    showSwatch();
    emit colorChanged(m_color);
}

void ColorButton::choose()
{
    const QColor chosen = QColorDialog::getColor(toQColor(m_color), this, QString(), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, leaving the colour unchanged.
    if (chosen.isValid()) setColor(chosen.rgba());
}

void ColorButton::showSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    // The -1 keeps the outline's right and bottom edges inside the 48x16 pixmap.
    p.fillRect(swatch.rect().adjusted(0, 0, -1, -1), toQColor(m_color));
    p.setPen(Qt::black);
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(swatch));
    // Zero-padded to 8 hex digits, so a small value still shows every digit.
    setToolTip(QStringLiteral("#%1").arg(m_color, 8, 16, QLatin1Char('0')).toUpper());
}
