/*
 * Canvas lends its QImage one QPainter that exists only while the scene depth is above zero. The
 * outermost BeginScene creates and sets up that painter from the stored pen and font, and the
 * matching EndScene ends and frees it. The stroke and font setters store their values and also
 * apply them to a painter that is already open.
 */
#include "imaging/canvas.h"

#include "imaging/fonts.h"

#include <cassert>

Canvas::Canvas(QImage& image) : m_image(image), m_font(TextFontFamily()) {}

Canvas::~Canvas()
{
    assert(m_depth == 0 && "every BeginScene has its EndScene");
    if (m_painter && m_painter->isActive()) m_painter->end();
}

QPainter& Canvas::BeginScene()
{
    // Only the outermost call creates the painter; nested calls share it along with any state that
    // inner code left on it.
    if (m_depth++ == 0) {
        m_painter = std::make_unique<QPainter>();
        m_painter->begin(&m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        m_painter->setPen(pen());
        m_painter->setFont(m_font);
    }
    return *m_painter;
}

void Canvas::EndScene()
{
    assert(m_depth > 0 && "EndScene without BeginScene");
    if (--m_depth == 0) {
        m_painter->end();
        m_painter.reset();
    }
}

QSizeF Canvas::logicalSize() const
{
    return m_image.deviceIndependentSize();
}

void Canvas::setStroke(TAlphaColor color, double thickness)
{
    m_strokeColor = color;
    m_strokeThickness = thickness;
    // Pushing the new pen into an open scene makes it apply at once rather than only from the next
    // scene.
    if (m_painter) m_painter->setPen(pen());
}

QPen Canvas::pen() const
{
    QPen p(toQColor(m_strokeColor));
    p.setWidthF(m_strokeThickness);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

void Canvas::setFont(const QFont& font)
{
    m_font = font;
    if (m_painter) m_painter->setFont(m_font);
}

void Canvas::Clear(TAlphaColor color)
{
    if (m_painter) {
        // Inside a scene: replace every pixel, as a clear does, not blend over them.
        m_painter->save();
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        // Without the caller's transform, the logical-size rectangle covers exactly the whole
        // bitmap; save and restore keep that transform and the composition mode for the caller.
        m_painter->resetTransform();
        m_painter->fillRect(QRectF(QPointF(0, 0), logicalSize()), toQColor(color));
        m_painter->restore();
    } else {
        m_image.fill(toQColor(color));
    }
}
