/*
 * Counts how often each library tile is used in the project's grid and reports the counts as text
 * rows, an xlsx sheet or JPEG pages of thumbnails with captions. CountTileUse produces one entry
 * per library tile, indexed by its ID, and every report here builds on it. OrderByCount reorders
 * such a list so the most used tiles come first. SaveTileCountPages draws 50 tiles a page and
 * returns the paths of the files it wrote.
 */
#include "output/tile_statistics.h"

#include "engine/grid_bounds.h"
#include "engine/project.h"
#include "engine/workspace.h"
#include "imaging/bitmap_ops.h"
#include "imaging/fonts.h"
#include "imaging/picture_io.h"
#include "output/xlsx_writer.h"
#include "platform/file_io.h"
#include "platform/number_format.h"
#include "tilelib/tilelib.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

// Each page row is 32 pixels high. The thumbnail fills a 32 x 32 square at the left, and the
// caption starts 64 pixels in.
constexpr int kRowsPerPage = 50;
constexpr int kRowHeight = 32;
constexpr int kPageWidth = 512;
constexpr int kTextLeft = 64;
constexpr int kTextPixelSize = 13;

} // namespace

std::vector<TileUse> CountTileUse(const TMosaicProject& project, const TTilelib& library, bool includeAddon)
{
    const int count = tileCount(library);
    // Entry t holds tile t, so before any reordering a tile's count is found by its ID.
    std::vector<TileUse> uses(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t)
        uses[t] = TileUse{t, 0};
    // One pass over the cells gives the same counts as a pass per tile.
    auto add = [&](int id) {
        // Cell IDs outside the library, such as a negative ID, are skipped rather than counted.
        if (id >= 0 && id < count) ++uses[static_cast<std::size_t>(id)].count;
    };
    const int vcc = gridRowCount(project.cfg);
    const int hcc = gridColumnCount(project.cfg);
    for (int y = 0; y < vcc; ++y)
        for (int x = 0; x < hcc; ++x)
            add(project.Cells[y][x].TileID);
    // Addon cells are counted only on request, for as many as addonCellCount gives.
    if (includeAddon) {
        const int addons = addonCellCount(project.cfg);
        for (int i = 0; i < addons; ++i)
            add(project.AddonTiles[i].TileID);
    }
    return uses;
}

void OrderByCount(std::vector<TileUse>& uses)
{
    // Reorders the list in place with pairwise swaps, in time quadratic in the tile count, leaving
    // the counts in descending order. Ties do not keep their tile order: counts 1, 1, 2 for tiles
    // a, b, c end as c, b, a.
    for (std::size_t i = 0; i < uses.size(); ++i)
        for (std::size_t j = i; j < uses.size(); ++j)
            if (uses[i].count < uses[j].count) std::swap(uses[i], uses[j]);
}

QString TileListRow(const TileUse& use, const QString& fileName)
{
    // The tile ID is padded to width 4 and the count to width 6 by FormatInt, so the rows line up
    // in a fixed-width list.
    return QStringLiteral("ID:") + FormatInt(use.tile, 4) + QStringLiteral("   Count:") + FormatInt(use.count, 6) +
           QStringLiteral("   <File:") + fileName + QStringLiteral(">");
}

Status WriteTileStatisticsXlsx(const QString& path, const TMosaicProject& project, const TTilelib& library)
{
    // Rows follow tile ID order, not count order, and addon cells are left out.
    const std::vector<TileUse> uses = CountTileUse(project, library, /*includeAddon=*/false);
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(uses.size());
    for (const TileUse& u : uses)
        rows.push_back({QVariant(u.tile), QVariant(u.count), QVariant(library.GetFullName(u.tile))});
    return WriteXlsxSheet(path, {QStringLiteral("Tile ID"), QStringLiteral("Count"), QStringLiteral("File Name")},
                          rows);
}

QString TileCountPageText(const TileUse& use, const QString& fileName)
{
    return QStringLiteral("ID:%1 Count%2 File:").arg(use.tile).arg(use.count) + fileName;
}

Result<QStringList> SaveTileCountPages(const RenderInputs& in, const QString& folder, const QString& name,
                                       Progress* progress, const Platform& platform)
{
    const TTilelib& library = in.mtilelib;
    const std::vector<TileUse> uses = CountTileUse(in.mproject, library, /*includeAddon=*/false);
    const int count = static_cast<int>(uses.size());
    QStringList written;
    // An empty library writes no pages and returns an empty list.
    if (count == 0) return written;

    const int pages = (count + kRowsPerPage - 1) / kRowsPerPage;
    // The page height fits min(count, 50) rows. With 120 tiles there are three pages, each 1600
    // pixels high, holding 50, 50 and 20 rows; the last page's spare rows stay white.
    QImage page(kPageWidth, kRowHeight * std::min(count, kRowsPerPage), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QFont font(TextFontFamily());
    font.setPixelSize(kTextPixelSize);

    for (int p = 0; p < pages; ++p) {
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (int j = 0; j < kRowsPerPage; ++j) {
                const int id = p * kRowsPerPage + j;
                if (id >= count) break;
                // Progress is the share of tiles reached so far, from 0 to 99.
                SetProgress(progress, id * 100 / count);
                const QString picturePath = library.GetFullName(id);
                Result<QImage> picture = LoadPicture(picturePath);
                // A tile picture that cannot be read stops the whole run. Pages already saved stay
                // on disk and are not in the result.
                if (!picture) {
                    SetProgress(progress, 0);
                    return Result<QStringList>::failure(picture.error());
                }
                const QImage thumb = FitBitmapPadded(*picture, kRowHeight, kRowHeight, 0xFFFFFFFF);
                painter.drawImage(QPoint(0, kRowHeight * j), thumb);
                // The band ends 64 pixels before the page's right edge; a long file name is
                // cut there rather than wrapped onto the next row.
                const QRect band(kTextLeft, kRowHeight * j, kPageWidth - 2 * kTextLeft, kRowHeight);
                painter.save();
                painter.setClipRect(band);
                painter.drawText(
                    band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    TileCountPageText(uses[static_cast<std::size_t>(id)], library.items[id].FileName.get()));
                painter.restore();
            }
        }
        // Each page is named `name` followed by its 0-based page number, with the .jpg extension,
        // in `folder`.
        const QString path = joinPath(folder, name + QString::number(p) + QStringLiteral(".jpg"));
        if (Status st = SavePicture(page, path); !st) {
            SetProgress(progress, 0);
            return Result<QStringList>::failure(st.error());
        }
        written << path;
        // Cleared so the next page's unused rows stay white.
        page.fill(Qt::white);
        PumpEvents(platform);
    }
    SetProgress(progress, 0);
    return written;
}
