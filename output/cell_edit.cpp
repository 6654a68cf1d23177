/*
 * Checks a cell address and a tile index, applies a pen or picker edit to a copy of the cell,
 * repaints that copy on the main view and only then writes it back, so a failed repaint leaves the
 * project as it was. The picker side fills ws.pickerList with GetGoodTileList. The caption, scroll
 * maximum, hit test and strip builder all read that list's Count, and all but the hit test cap it
 * at kPickerStripCards. BuildCandidateStrip has to run before ShowCandidateStrip, which only
 * copies a scrolled window of the finished strip onto the target.
 */
#include "output/cell_edit.h"

#include "engine/grid_bounds.h"
#include "engine/workspace.h"
#include "imaging/bitmap_ops.h"
#include "imaging/canvas.h"
#include "imaging/color_cards.h"
#include "imaging/picture_io.h"
#include "render/cell_text.h"
#include "render/final_mosaic.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 50 cards of 128 pixels make a strip 6400 pixels wide.
constexpr int kStripWidth = kPickerStripCards * kPickerCardWidth;
// Four cards give a 512-pixel window, which ShowCandidateStrip takes starting at the scroll
// offset.
constexpr int kVisibleWidth = kPickerVisibleCards * kPickerCardWidth;
// The visible window is stretched by four rows over the candidate image.
constexpr int kVisibleHeight = kPickerCardHeight + 4;

QString cellName(int x, int y)
{
    // Add-on cells come with y == -1, so their text drops the row: (3, -1) reads "add-on cell 3".
    return y == -1 ? QStringLiteral("add-on cell %1").arg(x) : QStringLiteral("cell (%1, %2)").arg(x).arg(y);
}

// Used only after EditedCell has returned null. The message gives the valid ranges; a 10 x 8 grid,
// for example, allows columns 0..9 and rows 0..7.
Status refuseCell(const TMosaicProject& project, int x, int y)
{
    const TprojectCFG& c = project.cfg;
    if (y == -1)
        return Failure(QStringLiteral("%1: the project has %2 add-on cells (0..%3 allowed)")
                           .arg(cellName(x, y))
                           .arg(addonCellCount(c))
                           .arg(addonCellCount(c) - 1));
    return Failure(QStringLiteral("%1: outside the %2 x %3 grid (columns 0..%4, rows 0..%5 allowed)")
                       .arg(cellName(x, y))
                       .arg(gridColumnCount(c))
                       .arg(gridRowCount(c))
                       .arg(gridColumnCount(c) - 1)
                       .arg(gridRowCount(c) - 1));
}

Status checkTile(const TTilelib& library, int tile)
{
    const int count = tileCount(library);
    if (tile >= 0 && tile < count) return {};
    // An empty library gets its own message, since a range of 0..-1 would mean nothing.
    if (count == 0) return Failure(QStringLiteral("tile %1: the working library holds no tiles").arg(tile));
    return Failure(QStringLiteral("tile %1: the working library holds %2 tiles (0..%3 allowed)")
                       .arg(tile)
                       .arg(count)
                       .arg(count - 1));
}

Status repaint(Workspace& ws, const TCell& cell, QImage* mainView)
{
    // Having no view, or a null view, counts as success: the edit is still stored, just not drawn.
    if (!mainView || mainView->isNull()) return {};
    Canvas canvas(*mainView);
    return Draw_FinalMosaic_OneCell(ws, canvas, cell, ws.mproject.cfg.PreviewScale, QPointF(0, 0));
}

// Repaints the changed copy first and only then stores it, so that a tile photo that
// cannot be loaded leaves the cell (and the use counts) as they were.
Status commitEdit(Workspace& ws, TCell& cell, const TCell& changed, QImage* mainView, int usedTile,
                  std::int32_t usecountBefore)
{
    // Cell_SetTile_R raises the tile's Usecount in the library even though it changes only the
    // copy, so a failed repaint puts that count back. A usedTile of -1 means no count was touched.
    if (Status st = repaint(ws, changed, mainView); !st) {
        if (usedTile >= 0) ws.mtilelib.items[usedTile].Usecount = usecountBefore;
        return st;
    }
    cell = changed;
    return {};
}

} // namespace

TCell* EditedCell(TMosaicProject& project, int x, int y)
{
    // Delegates to the const overload. The project is non-const here, so casting the result back
    // to a writable pointer is sound.
    return const_cast<TCell*>(EditedCell(static_cast<const TMosaicProject&>(project), x, y));
}

const TCell* EditedCell(const TMosaicProject& project, int x, int y)
{
    const TprojectCFG& c = project.cfg;
    if (y == -1) {
        if (x >= 0 && x < addonCellCount(c)) return &project.AddonTiles[x];
        return nullptr;
    }
    // Cells is indexed row first, so column x of row y is Cells[y][x].
    if (x >= 0 && y >= 0 && x < gridColumnCount(c) && y < gridRowCount(c)) return &project.Cells[y][x];
    return nullptr;
}

Status PaintCell(Workspace& ws, int x, int y, int tile, QImage* mainView)
{
    TCell* cell = EditedCell(ws.mproject, x, y);
    if (!cell) return refuseCell(ws.mproject, x, y);
    if (Status st = checkTile(ws.mtilelib, tile); !st) return st;
    TCell changed = *cell;
    changed.TileID = tile;
    // The pen changes only TileID and passes -1, so commitEdit has no use count to restore.
    return commitEdit(ws, *cell, changed, mainView, -1, 0);
}

Status PickCandidate(Workspace& ws, int x, int y, const TGoodTileList::Entry& entry, QImage* mainView)
{
    TCell* cell = EditedCell(ws.mproject, x, y);
    if (!cell) return refuseCell(ws.mproject, x, y);
    if (Status st = checkTile(ws.mtilelib, entry.tileid); !st) return st;
    TCell changed = *cell;
    if (y == -1) {
        // Add-on cells bypass Cell_SetTile_R, so their rotation and the use counts stay untouched.
        changed.TileID = entry.tileid;
        return commitEdit(ws, *cell, changed, mainView, -1, 0);
    }
    // Read before Cell_SetTile_R raises it, so that commitEdit can restore it.
    const std::int32_t before = ws.mtilelib.items[entry.tileid].Usecount;
    ws.mproject.Cell_SetTile_R(changed, entry.tileid, entry.RotateID);
    return commitEdit(ws, *cell, changed, mainView, entry.tileid, before);
}

bool FillPickerCandidates(Workspace& ws, int x, int y)
{
    const TCell* cell = EditedCell(ws.mproject, x, y);
    if (!cell) return false;
    const TCell copy = *cell;
    ws.mproject.GetGoodTileList(copy, ws.pickerList, /*bypassAC=*/true);
    return true;
}

QString CandidateCaption(const TGoodTileList& list)
{
    return QStringLiteral("Images Match the Cell: %1").arg(std::min(list.Count, kPickerStripCards));
}

int CandidateScrollMaximum(const TGoodTileList& list)
{
    // For example, 10 candidates give (10 - 4) * 128 = 768, while four or fewer give 0, because
    // the window already shows them all.
    return std::max(0, (std::min(list.Count, kPickerStripCards) - kPickerVisibleCards) * kPickerCardWidth);
}

int CandidateIndexAt(const TGoodTileList& list, int scroll, double x)
{
    const double position = scroll + x;
    // A negative position fails this test, and so does NaN.
    if (!(position >= 0)) return -1;
    // For example, scroll 256 and x 70 give position 326, and trunc(326 / 128) = 2, the third
    // card.
    const double a = std::trunc(position / kPickerCardWidth);
    // Count is clamped to 0..kCapacity first, so a negative Count makes every position miss.
    if (a >= std::clamp(list.Count, 0, TGoodTileList::kCapacity)) return -1;
    return static_cast<int>(a);
}

Status BuildCandidateStrip(const RenderInputs& in, const TGoodTileList& list, QImage& strip)
{
    // The buffer is reused when it already has the strip's size and premultiplied format.
    if (strip.size() != QSize(kStripWidth, kPickerCardHeight) || strip.format() != QImage::Format_ARGB32_Premultiplied)
        strip = QImage(kStripWidth, kPickerCardHeight, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    const int n = std::min(std::clamp(list.Count, 0, TGoodTileList::kCapacity), kPickerStripCards);
    QPainter painter(&strip);
    for (int i = 0; i < n; ++i) {
        const TTileItem* tile = WorkingTile(in.mtilelib, list.Tiles[i].tileid);
        // A candidate whose tile WorkingTile does not return is skipped and its slot stays white.
        // A failed picture load, by contrast, stops the whole strip.
        if (!tile) continue;
        Result<QImage> picture = LoadPicture(in.mtilelib.GetFullName(list.Tiles[i].tileid));
        if (!picture) return Failure(picture.error());
        const QImage card = MakeColorInfoCard(tile->ColorInfo, *picture);
        painter.drawImage(QRect(i * kPickerCardWidth, 0, kPickerCardWidth, kPickerCardHeight), card,
                          QRect(0, 0, kPickerCardWidth, kPickerCardHeight));
    }
    return {};
}

void ShowCandidateStrip(QImage& target, const QImage& strip, int scroll)
{
    if (target.isNull() || strip.isNull()) return;
    QPainter painter(&target);
    // The scroll value picks the source's left edge; scroll 768, for example, shows cards 6 to 9.
    DrawScaled(painter, QRectF(0, 0, kVisibleWidth, kVisibleHeight), strip,
               QRectF(scroll, 0, kVisibleWidth, kPickerCardHeight));
}

Result<QImage> CellInfoCard(const RenderInputs& in, int x, int y)
{
    const TCell* cell = EditedCell(in.mproject, x, y);
    // A missing cell or tile is no error: it gives a successful result holding a null QImage.
    if (!cell || !WorkingTile(in.mtilelib, cell->TileID)) return QImage();
    Result<QImage> picture = LoadPicture(in.mtilelib.GetFullName(cell->TileID));
    if (!picture) return Result<QImage>::failure(picture.error());
    // Uses the cell's ICinfo, whereas the strip uses each tile's ColorInfo.
    return MakeColorInfoCard(cell->ICinfo, *picture);
}
