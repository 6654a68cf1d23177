/*
 * Shows a picture fitted into the widget: setPicture stores it and schedules a repaint, and
 * paintEvent scales its logical size to fit, keeping proportions, and centres it.
 */
#include "windows/widgets/picture_view.h"

#include "imaging/bitmap_ops.h"

#include <QPainter>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull()) return;
    const QSizeF size = m_picture.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    // Centred on the spare axis: a 200×100 picture in a 300×300 control scales to 300×150 and is
    // placed at (0, 75).
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    DrawScaled(painter, target, m_picture);
}
