/*
 * Implements the "Image Editor" tool window, which crops a library tile's source photo. LoadTile
 * reads the source of m_tileIndex from mbrowselib, scales it into the crop view and sets up the
 * first crop state. The crop view's mouse signals drive CropMouseDown, CropMouseMove and
 * CropMouseUp on that state, and RedrawOverlay places the outline and four corner handles over the
 * view. Mouse release and Crop recompute the result at the library's tile pixel size. Image1 shows
 * the ready picture and Image2 shows the result.
 */
#include "windows/libraries/tile_crop_editor.h"

#include "imaging/picture_io.h"
#include "tilelib/tilelib.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_controls.h"
#include "windows/widgets/window_support.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

using named_controls::named;

namespace {

constexpr QColor kHandleColor = QColor(0x66, 0xCC, 0xFF);
// A handle is 25 pixels square and is moved back by 13. A corner at (100, 100) puts the handle at
// (87, 87), so its centre falls near the corner.
constexpr int kHandleSide = 25;
constexpr int kHandleOffset = 13;
// Top-left position of the crop view inside the window.
const QPoint kCropViewPos(8, 57);

// Rect_MIcrop: the crop rectangle's outline, thickness 2, no fill.
class CropOutline : public QWidget {
public:
    // Mouse events pass through the outline to the crop view beneath it, so drags keep reaching
    // ImageControl.
    explicit CropOutline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        // The rectangle is inset by 1 so that the 2-pixel pen stays inside the widget and is not
        // clipped.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// Circle0..3: the corner handles.
class CropHandle : public QWidget {
public:
    explicit CropHandle(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kHandleSide, kHandleSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kHandleColor);
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// The window has a fixed size and no layout. Every child is placed by absolute geometry.
TfCellImageEdit::TfCellImageEdit(WindowContext& app) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "fCellImageEdit", QStringLiteral("Image Editor"));
    setFixedSize(605, 480);
    // The device pixel ratio is taken once here and is used for every display picture later.
    m_scale = static_cast<float>(devicePixelRatioF());

    auto button = [this](const char* name, const QString& text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 12, 90, 32);
        return b;
    };
    QPushButton* reload = button("bt_reload", QStringLiteral("Reload"), 8);
    QPushButton* crop = button("bt_crop", QStringLiteral("Crop"), 106);
    QPushButton* close = button("bt_close", QStringLiteral("Close"), 507);

    m_cropView = named(new ImageControl(this), "Img_tilecrop");
    // The crop view is a square of kCropViewSize at kCropViewPos.
    m_cropView->setGeometry(QRect(kCropViewPos, QSize(kCropViewSize, kCropViewSize)));
    m_rect = named(new CropOutline(this), "Rect_MIcrop");
    // The outline and handles stay hidden until the first RedrawOverlay.
    m_rect->hide();
    for (int k = 0; k < 4; ++k) {
        m_circles[k] = new CropHandle(this);
        m_circles[k]->setObjectName(QStringLiteral("Circle%1").arg(k));
        m_circles[k]->hide();
    }
    m_image1 = named(new PictureView(this), "Image1");
    m_image1->setGeometry(416, 57, 180, 180);
    m_image2 = named(new PictureView(this), "Image2");
    m_image2->setGeometry(416, 277, 180, 180);

    connect(reload, &QPushButton::clicked, this, &TfCellImageEdit::LoadTile);
    connect(crop, &QPushButton::clicked, this, &TfCellImageEdit::Crop);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cropView, &ImageControl::pressed, this, &TfCellImageEdit::onPressed);
    connect(m_cropView, &ImageControl::moved, this, &TfCellImageEdit::onMoved);
    connect(m_cropView, &ImageControl::released, this, &TfCellImageEdit::onReleased);
    connect(m_cropView, &ImageControl::left, this, &TfCellImageEdit::onLeft);
}

void TfCellImageEdit::OpenTile(int index)
{
    const TTilelib& lib = m_app.ws().mbrowselib;
    // An index outside the library, or a tile whose source file is missing, is ignored. In that
    // case m_tileIndex is unchanged and the window is not shown.
    if (index < 0 || index >= lib.Count || !QFileInfo::exists(lib.GetsourceName(index))) return;
    m_tileIndex = index;
    LoadTile();
    show();
    raise();
    activateWindow();
}

void TfCellImageEdit::LoadTile()
{
    const TTilelib& lib = m_app.ws().mbrowselib;
    const int i = m_tileIndex;
    // The same check runs again here because Reload can come after the source file is gone.
    if (i < 0 || i >= lib.Count || !QFileInfo::exists(lib.GetsourceName(i))) return;
    Result<QImage> photo = LoadPicture(lib.GetsourceName(i));
    if (!photo) {
        m_app.message(MessageKind::Error, photo.error(), MessageButtons::OK);
        return;
    }
    m_photo = std::move(*photo);
    QImage ready;
    // The ready picture is optional. When it is missing or cannot be read, Image1 shows the source
    // photo instead.
    if (QFileInfo::exists(lib.GetFullName(i))) {
        if (Result<QImage> r = LoadPicture(lib.GetFullName(i))) ready = std::move(*r);
    }
    m_image1->setPicture(ready.isNull() ? m_photo : ready);

    // The crop state is kept in the display picture's device-independent units, the same
    // coordinates the crop view reports. A null display gives a zero size.
    m_display = CropDisplayPicture(m_photo, m_scale);
    m_cropView->setPicture(m_display);
    const QSizeF d = m_display.isNull() ? QSizeF() : m_display.deviceIndependentSize();
    // The first crop rectangle comes from the display size and the library's tile width and height
    // in pixels.
    m_crop = InitialTileCrop(static_cast<float>(d.width()), static_cast<float>(d.height()), lib.cfg.widthPx,
                             lib.cfg.heightPx);
    RedrawOverlay();
    ComputeResult();
    m_image2->setPicture(m_result);
}

void TfCellImageEdit::Crop()
{
    ComputeResult();
    // After Crop, both views show the result, and the ready picture returns to Image1 only on
    // Reload.
    m_image1->setPicture(m_result);
    m_image2->setPicture(m_result);
}

void TfCellImageEdit::ComputeResult()
{
    // Without a loaded photo, the previous m_result is left as it is.
    if (m_photo.isNull()) return;
    const TTilelib& lib = m_app.ws().mbrowselib;
    // CropResult receives the full photo, its display picture and the rectangle in display
    // coordinates, together with the library's tile size.
    m_result = CropResult(m_photo, m_display, m_crop.rect, lib.cfg.widthPx, lib.cfg.heightPx);
}

void TfCellImageEdit::RedrawOverlay()
{
    // The outline and handles are siblings of the crop view, so crop coordinates are shifted by
    // the view's position.
    const QPointF origin = m_cropView->pos();
    const TRectF& r = m_crop.rect;
    m_rect->setGeometry(QRectF(origin + QPointF(r.Left, r.Top), QSizeF(r.Width(), r.Height())).toRect());
    m_rect->show();
    m_rect->raise();
    for (int k = 0; k < 4; ++k) {
        const TPointF c = m_crop.corners[k];
        m_circles[k]->move((origin + QPointF(c.X - kHandleOffset, c.Y - kHandleOffset)).toPoint());
        m_circles[k]->show();
        m_circles[k]->raise();
    }
}

void TfCellImageEdit::onPressed(QPointF p)
{
    CropMouseDown(m_crop, static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TfCellImageEdit::onMoved(QPointF p)
{
    CropMouseMove(m_crop, static_cast<float>(p.x()), static_cast<float>(p.y()));
    // Moves only redraw the overlay. The result is recomputed on release.
    RedrawOverlay();
}

void TfCellImageEdit::onReleased(QPointF)
{
    CropMouseUp(m_crop);
    ComputeResult();
    m_image2->setPicture(m_result);
}

void TfCellImageEdit::onLeft()
{
    // Leaving the view ends the drag without recomputing, so Image2 keeps the result of the last
    // release.
    CropMouseUp(m_crop);
}
