/*
 * Writes one 1800 x 1200 JPEG card for each used library tile into a GuideCard folder under the
 * saved project's root. Each card holds the padded overview on the left, the tile photo in a
 * 500-pixel box on the right, and circles on the overview at cells holding the tile.
 * OutputGuideCards first renders the overview if the workspace has none. It maps project pixels
 * onto the fitted overview with GuideCardMappingFor and gathers each tile's grid cells once with
 * cellsByTile before the per-tile loop. A load or save failure ends the run, and the cards already
 * written stay on disk.
 */
#include "output/guide_cards.h"

#include "engine/grid_bounds.h"
#include "engine/workspace.h"
#include "imaging/bitmap_ops.h"
#include "imaging/picture_io.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "render/overview.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

constexpr int kCardWidth = 1800;
constexpr int kCardHeight = 1200;
constexpr int kOverviewBox = 1200;
constexpr int kTileBox = 500;
// The box starts 50 pixels right of the 1200-wide overview and is centred vertically: 250 + 500 +
// 250 = 1200.
constexpr QRect kTileRect(1250, 250, kTileBox, kTileBox);
constexpr TAlphaColor kPadColor = 0xFFFAFAFA;
constexpr double kCircleOpacity = 0.8;

// Grid cells holding each tile, row by row, gathered in one pass over the grid.
std::vector<std::vector<const TCell*>> cellsByTile(const TMosaicProject& project, int count)
{
    std::vector<std::vector<const TCell*>> cells(static_cast<std::size_t>(count));
    const int vcc = gridRowCount(project.cfg);
    const int hcc = gridColumnCount(project.cfg);
    for (int y = 0; y < vcc; ++y)
        for (int x = 0; x < hcc; ++x) {
            const int id = project.Cells[y][x].TileID;
            // Negative ids and ids past the library are left out.
            if (id >= 0 && id < count) cells[static_cast<std::size_t>(id)].push_back(&project.Cells[y][x]);
        }
    return cells;
}

} // namespace

QString GuideCardUnsavedText()
{
    return QStringLiteral("your project is not saved yet, please save your project before create the guide card");
}

QString GuideCardFinishedText()
{
    return QStringLiteral("GuideCard output finished, open card folder?");
}

GuideCardMapping GuideCardMappingFor(const QSize& overviewSize, double widthPx, double heightPx)
{
    GuideCardMapping m;
    double w = overviewSize.width(), h = overviewSize.height();
    // An overview without a size falls back to the project's pixel size.
    if (!(w > 0 && h > 0)) {
        w = widthPx;
        h = heightPx;
    }
    const QSizeF f = FitIntoSquare(w, h, kOverviewBox);
    // Returns the mapping unchanged when nothing fits or the width is not positive; this also
    // keeps the scale's division off zero.
    if (f.isEmpty() || !(widthPx > 0)) return m;
    // If FitIntoSquare gives 1200 x 800 for a 3000-pixel-wide mosaic, the origin is (0, 200) and
    // the scale 1200 / 3000 = 0.4.
    m.origin = QPointF((kOverviewBox - f.width()) / 2, (kOverviewBox - f.height()) / 2);
    m.scale = f.width() / widthPx;
    return m;
}

Result<GuideCardSummary> OutputGuideCards(Workspace& ws, const GuideCardOptions& options, Progress* progress,
                                          const Platform& platform)
{
    using R = Result<GuideCardSummary>;
    GuideCardSummary summary;
    TTilelib& lib = ws.mtilelib;
    const int count = tileCount(lib);
    // An empty library succeeds with an empty summary, and no folder is made.
    if (count == 0) return summary;
    const QString root = ws.mproject.cfg.RootPath.get();
    // An unset root, or one that is no folder, is taken to mean the project is unsaved.
    if (root.isEmpty() || !QFileInfo(root).isDir()) return R::failure(GuideCardUnsavedText());
    const QString folder = joinPath(root, QStringLiteral("GuideCard"));
    if (!QDir().mkpath(folder)) return R::failure(QStringLiteral("%1: cannot create the folder").arg(folder));
    summary.folder = folder;

    // Out-of-range options are clamped, not refused; a radius of 150, for example, draws circles
    // of 100.
    const int n = std::clamp(options.count, 1, 5);
    const int radius = std::clamp(options.radius, 20, 100);
    const int lineSize = std::clamp(options.lineSize, 1, 10);

    if (ws.overviewImage.isNull()) {
        if (Status st = RenderOverview(ws, ws.overviewImage, nullptr); !st) return R::failure(st.error());
    }
    // Fitted once and shared by every card.
    const QImage O = FitBitmapPadded(ws.overviewImage, kOverviewBox, kOverviewBox, kPadColor);
    const TprojectCFG& cfg = ws.mproject.cfg;
    const GuideCardMapping map = GuideCardMappingFor(ws.overviewImage.size(), cfg.WidthPx, cfg.HeightPx);
    const std::vector<std::vector<const TCell*>> holders = cellsByTile(ws.mproject, count);

    QImage card(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
    if (card.isNull())
        return R::failure(
            QStringLiteral("guide card: cannot make a %1 x %2 pixel card").arg(kCardWidth).arg(kCardHeight));
    QPen pen(toQColor(options.color));
    pen.setWidthF(lineSize);

    for (int i = 0; i < count; ++i) {
        if (progress) {
            progress->setText(QStringLiteral("Progress %1/%2").arg(i + 1).arg(count));
            progress->setValue(i * 100 / count);
        }
        PumpEvents(platform);
        const std::vector<const TCell*>& cells = holders[static_cast<std::size_t>(i)];
        const int cellCount = static_cast<int>(cells.size());
        const int usecount = lib.items[i].Usecount;
        // A tile neither counted as used nor found in a grid cell gets no card, so the file
        // numbers can have gaps.
        if (usecount <= 0 && cellCount == 0) continue;

        Result<QImage> picture = LoadPicture(lib.GetFullName(i));
        if (!picture) {
            SetProgress(progress, 0);
            return R::failure(picture.error());
        }
        const QImage T = FitBitmapPadded(*picture, kTileBox, kTileBox, kPadColor);
        card.fill(Qt::white);
        {
            QPainter painter(&card);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            DrawScaled(painter, QRectF(0, 0, kOverviewBox, kOverviewBox), O, QRectF(0, 0, kOverviewBox, kOverviewBox));
            DrawScaled(painter, QRectF(kTileRect), T, QRectF(0, 0, kTileBox, kTileBox));
            painter.setOpacity(kCircleOpacity);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Picks are drawn from Usecount when it is positive, otherwise from the holder count.
            // With Usecount 7, three cells and Random giving 4, r is 5 and wraps to (5 - 1) % 3 +
            // 1 = 2. The same cell can therefore be circled more than once.
            const int range = usecount > 0 ? usecount : cellCount;
            for (int k = 0; k < n; ++k) {
                int r = 1 + ws.random().Random(range);
                // The draw runs before this check. A used tile that is held by no grid cell, which
                // cellsByTile is the only place to look, gets a card without circles.
                if (cellCount == 0) continue;
                if (r > cellCount) r = (r - 1) % cellCount + 1;
                const TRectF& rect = cells[static_cast<std::size_t>(r - 1)]->CellRect;
                // The centre of the cell's rectangle in project pixels, moved onto the card by the
                // mapping.
                const QPointF p((double(rect.Left) + rect.Right) / 2, (double(rect.Top) + rect.Bottom) / 2);
                painter.drawEllipse(p * map.scale + map.origin, radius, radius);
            }
        }
        // Named by the tile index, for example "TileCard 12.jpg".
        const QString path = joinPath(folder, QStringLiteral("TileCard %1.jpg").arg(i));
        if (Status st = SavePicture(card, path); !st) {
            SetProgress(progress, 0);
            return R::failure(st.error());
        }
        summary.files << path;
    }
    SetProgress(progress, 0);
    return summary;
}
