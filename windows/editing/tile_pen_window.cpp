/*
 * Shows the working library's tiles as a thumbnail list; a click stores that row as the main
 * view's PenTile and previews the tile's colour card. PaintCell hands one cell edit to the
 * cell-editing code under the long-command guard, passing the main view's picture when a main
 * window exists. Hiding the window from the program or by closing it clears PenMode and notifies
 * editModesChanged.
 */
#include "windows/editing/tile_pen_window.h"

#include "engine/workspace.h"
#include "imaging/color_cards.h"
#include "imaging/picture_io.h"
#include "output/cell_edit.h"
#include "render/cell_text.h"
#include "windows/editing/tile_thumbnails.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QHideEvent>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

using named_controls::named;

Tftilepen::Tftilepen(WindowContext& app) : QWidget(nullptr, kCloseOnlyWindow), m_app(app)
{
    NameWindow(this, "ftilepen", QStringLiteral("Tile Pen"));
    setFixedSize(242, 482);

    m_list = named(new QListWidget(this), "lv_pentiles");
    m_list->setGeometry(8, 8, 225, 393);
    m_list->setIconSize(QSize(kToolThumbnailSide, kToolThumbnailSide));
    m_list->setUniformItemSizes(true);

    m_preview = named(new PictureView(this), "Img_penpreview");
    m_preview->setGeometry(8, 409, 65, 65);

    auto* close = named(new QPushButton(QStringLiteral("CLOSE"), this), "bt_close");
    close->setGeometry(144, 428, 89, 28);

    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { PenItemClick(m_list->row(item)); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

Tftilepen::~Tftilepen() = default;

Workspace& Tftilepen::ws()
{
    return m_app.ws();
}

void Tftilepen::FillPenList()
{
    const TTilelib& lib = ws().mtilelib;
    m_list->clear();
    // Thumbnails are made at the window's device pixel ratio, so the icons stay sharp on
    // high-density screens.
    const qreal ratio = devicePixelRatioF();
    const int count = tileCount(lib);
    for (int i = 0; i < count; ++i) {
        const Result<QImage> thumb = TileThumbnail(lib, i, ratio);
        if (!thumb) {
            m_app.message(MessageKind::Error, thumb.error(), MessageButtons::OK);
            // Only the first failing thumbnail is reported, and the list ends there.
            break;
        }
        // Row i is tile i, which PenItemClick relies on when it takes the clicked row as the tile
        // index.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(*thumb)), QString::number(i));
        m_list->addItem(item);
    }
    // Selecting a row from code fires no itemClicked, so PenTile is left unchanged.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void Tftilepen::PenItemClick(int index)
{
    if (!m_app.mainWindow()) return;
    // PenTile is set before the tile check, so an index with no working tile still becomes the pen
    // tile but shows no preview.
    m_app.mainView.PenTile = index;
    const TTileItem* tile = WorkingTile(ws().mtilelib, index);
    if (!tile) return;
    const Result<QImage> picture = LoadPicture(ws().mtilelib.GetFullName(index));
    if (!picture) {
        m_app.message(MessageKind::Error, picture.error(), MessageButtons::OK);
        return;
    }
    m_preview->setPicture(MakeColorInfoCard(tile->ColorInfo, *picture));
}

void Tftilepen::PaintCell(int x, int y, int tile)
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // Without a main window, a null picture is passed.
    const Status st = ::PaintCell(ws(), x, y, tile, m_app.mainWindow() ? &m_app.mainView.picture : nullptr);
    // The main picture is shown even when the edit fails; only a successful edit marks the project
    // modified.
    m_app.showMainPicture();
    if (!st)
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
    else
        m_app.setProjectModified();
}

void Tftilepen::hideEvent(QHideEvent* event)
{
    // Hides from the window system, such as minimising, are spontaneous and leave PenMode set. The
    // callback is called only when one is set.
    if (!event->spontaneous() && m_app.mainView.PenMode) {
        m_app.mainView.PenMode = false;
        if (m_app.commands.editModesChanged) m_app.commands.editModesChanged();
    }
    QWidget::hideEvent(event);
}
