/*
 * Paints a referenced image scaled by a zoom factor and reports mouse presses in image
 * coordinates. The widget sizes itself to the zoomed logical size. MakeScrolledImageView puts it,
 * unscaled by the box, into a scroll area whose scroll range follows that size.
 */
#include "windows/widgets/mosaic_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

// Only a reference to `image` is kept: the caller's image must outlive the view, and refresh() is
// needed after it changes size.
MosaicImageView::MosaicImageView(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image)
{
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MosaicImageView::setZoom(double zoom)
{
    // A zero, negative or unchanged zoom is ignored.
    if (zoom > 0 && zoom != m_zoom) {
        m_zoom = zoom;
        refresh();
    }
}

QSizeF MosaicImageView::logicalSize() const
{
    // Pixels divided by the device pixel ratio, so 2000x1000 pixels at ratio 2 gives 1000x500.
    return m_image.isNull() ? QSizeF() : m_image.deviceIndependentSize();
}

QSize MosaicImageView::sizeHint() const
{
    const QSizeF s = logicalSize() * m_zoom;
    // Rounded up so a partial pixel is not cut off: 1000x500 at zoom 0.333 gives 333.0x166.5, so
    // 333x167.
    return QSize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())));
}

void MosaicImageView::refresh()
{
    // The scroll box does not resize the view, so the widget's own size sets the scroll range.
    resize(sizeHint());
    update();
}

void MosaicImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull()) return;
    QPainter painter(this);
    // Smoothing only when shrinking, so enlarged pixels stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
    painter.scale(m_zoom, m_zoom);
    painter.drawImage(QPointF(0, 0), m_image);
}

void MosaicImageView::mousePressEvent(QMouseEvent* event)
{
    // At zoom 0.5, a press at (150, 75) is reported as (300, 150).
    const QPointF p = event->position() / m_zoom;
    emit pressed(p, event->button());
}

ScrolledImageView MakeScrolledImageView(const QImage& image, const char* viewName, const char* boxName)
{
    auto* view = new MosaicImageView(image);
    view->setObjectName(QLatin1String(viewName));
    auto* box = new QScrollArea;
    box->setObjectName(QLatin1String(boxName));
    box->setWidgetResizable(false);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setWidget(view);
    return {view, box};
}
