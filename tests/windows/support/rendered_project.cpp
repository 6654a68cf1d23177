/*
 * Builds a grid project that counts as searched and rendered inside a running application, for
 * window tests. It writes flat-coloured tile pictures to disk and loads them as the library, then
 * lays out a grid in pixel units with the cell sizes and gap from the options. Every cell gets a
 * tile and one shared measured colour. ToolTileColour gives each tile's colour, so tests can
 * compare thumbnails and saved pages against it. An empty string means success; otherwise the
 * first error is returned, and steps already done stay applied.
 */
#include "tests/windows/support/rendered_project.h"

#include "engine/patterns.h"
#include "imaging/color_convert.h"
#include "imaging/color_measure.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"
#include "tests/windows/support/window_fixtures.h"
#include "tilelib/tilelib.h"
#include "windows/app/app_context.h"
#include "windows/main/main_window.h"

#include <QDir>

#include <algorithm>
#include <cstring>

TAlphaColor ToolTileColour(int i)
{
    // Tiles 0 to 2 get these three fixed colours, so the smallest libraries have colours that are
    // easy to tell apart.
    static constexpr TAlphaColor kFirst[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    if (i >= 0 && i < 3) return kFirst[i];
    // Later tiles get spread-out colours from a formula; for example, i = 3 gives red 40 + 111 %
    // 180 = 151, green 30 + 159 % 160 = 189 and blue 20 + 213 % 200 = 33, fully opaque.
    return MakeColor(40 + (i * 37) % 180, 30 + (i * 53) % 160, 20 + (i * 71) % 200, 255);
}

QString MakeRenderedProject(AppContext& app, const QString& folder, const RenderedProjectOptions& o)
{
    // The main window is needed later, for the optional draw and the guarded commands.
    if (!app.Form1) return QStringLiteral("no main window");
    std::vector<LibraryFixtureTile> tiles;
    for (int i = 0; i < o.tiles; ++i)
        tiles.push_back({QStringLiteral("t%1.png").arg(i), ToolTileColour(i), {}});
    LibraryFixtureOptions libraryOptions;
    // Only the tile pictures are written, which is all the library load and the tests need.
    libraryOptions.writeSource = false;
    libraryOptions.writePreview = false;
    const QString libFolder = QDir(folder).filePath(QStringLiteral("library"));
    if (QString e = WriteFixtureLibrary(libFolder, tiles, libraryOptions); !e.isEmpty()) return e;

    Workspace& ws = app.ws();
    if (Status st = ws.mtilelib.LoadTilelib(GetTilelibFileName(libFolder)); !st) return st.error();
    TMosaicProject& prj = ws.mproject;
    TprojectCFG& cfg = prj.cfg;
    prj.patterncfg = DefaultPattern();
    cfg.ProjectPatternType = kPatternGrid;
    cfg.Hcc = o.cols;
    cfg.Vcc = o.rows;
    cfg.CellWdf = o.cellWidth;
    cfg.CellHtf = o.cellHeight;
    cfg.CellgapwdF = cfg.CellgaphtF = o.gap;
    cfg.AddonTilesCount = 0;
    // The full size is taken from the grid just configured, so the cell counts, sizes and gap must
    // be set before this call.
    const TPointF size = prj.GetProjectSize();
    cfg.FullWidthF = size.X;
    cfg.FullHeightF = size.Y;
    cfg.CanvasUnit = kUnitPixel;
    cfg.CanvasPPI = 100;
    // The preview bitmap is as large as the longer side of the layout.
    cfg.PreviewBMPsize = static_cast<std::int32_t>(std::max(size.X, size.Y));
    cfg.CellPlanBMPsizeWD = cfg.CellPlanBMPsizeHT = 100;
    prj.MainSize_Update();
    prj.Cell_Reset();
    BuildPatternShapeMasks(ws.shapeMasks, prj.patterncfg);

    // Every option not set below starts from zero.
    std::memset(&ws.moptions, 0, sizeof ws.moptions);
    ws.moptions.BgColor = o.grout;
    ws.moptions.BgMainImage = o.bgMainImage ? 1 : 0;
    ws.moptions.AlphaBlend = 0.05; // both adjustments off: tiles keep their colours
    ws.moptions.ColorAdjust = 0.05;
    // The main image is half the canvas in each direction, at least 1 pixel, so a tiny grid still
    // gets a valid picture.
    ws.fullSizeImage = SolidPicture(std::max(1, static_cast<int>(cfg.WidthPx / 2)),
                                    std::max(1, static_cast<int>(cfg.HeightPx / 2)), o.mainImage)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ws.mainImageScale = ws.fullSizeImage.width() / cfg.WidthPx;

    // One colour measured from a 16 x 16 solid sample is shared by every cell, so all cells look
    // alike to anything that reads their colour.
    TimgColorInfo measured{};
    const QImage sample = SolidPicture(16, 16, o.measured);
    GetImgColorInfo8(measured, sample, TRectF{0, 0, 16, 16});
    for (int y = 0; y < o.rows; ++y)
        for (int x = 0; x < o.cols; ++x) {
            TCell& c = prj.Cells[y][x];
            // Without tileAt, tiles cycle diagonally; a 4 x 4 grid with 3 tiles gives the counts
            // 6, 5 and 5. With no tiles, every cell is left empty at -1.
            c.TileID = o.tileAt ? o.tileAt(x, y) : (o.tiles > 0 ? (x + y) % o.tiles : -1);
            c.ICinfo = measured;
            // Use counts are raised only for IDs inside the library, so an out-of-range ID from
            // tileAt is left in the cell but not counted.
            if (c.TileID >= 0 && c.TileID < ws.mtilelib.Count) ++ws.mtilelib.items[c.TileID].Usecount;
        }
    cfg.searchDone = 1;
    if (o.draw) {
        // Drawing is optional; callers that pass draw = false get a rendered flag without any
        // picture in the view.
        if (Status st = Draw_MosaicToView(ws, kDrawFinal, app.Form1->Image1(), cfg.PreviewScale, nullptr); !st)
            return st.error();
        app.Form1->ShowMosaicImage();
    }
    prj.Rendered = true;
    return {};
}
