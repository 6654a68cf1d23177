/*
 * Builds test workspaces without real pictures. LayGridProject sets up a gap-free grid of square
 * cells and recomputes the project sizes. It marks every cell as holding no tile and installs
 * plain options and a grey picture. ColourTiles then fills the tile library with one flat colour
 * per tile, taken from FixtureTileColor. LoadPictureLibrary instead writes a library of those
 * colours to disk and loads it. MarkRendered sets the two flags that say a mosaic has been made.
 * The robot window tests call LayGridProject, then ColourTiles, then MarkRendered, so the tile
 * count and the flags are set on a laid-out grid.
 */
#include "tests/windows/support/assembly_fixtures.h"

#include "engine/patterns.h"
#include "engine/workspace.h"
#include "imaging/color_convert.h"
#include "tests/windows/support/window_fixtures.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

// Sets a grid with no gaps and square cells of the given size. The full size is taken from
// GetProjectSize before MainSize_Update and Cell_Reset rebuild the derived sizes and cells. Every
// cell then holds -1, so only cells a test assigns hold a tile.
void LayGridProject(Workspace& ws, int cols, int rows, double cell)
{
    TMosaicProject& prj = ws.mproject;
    TprojectCFG& cfg = prj.cfg;
    prj.patterncfg = DefaultPattern();
    cfg.ProjectPatternType = kPatternGrid;
    cfg.Hcc = cols;
    cfg.Vcc = rows;
    cfg.CellWdf = cfg.CellHtf = cell;
    cfg.CellgapwdF = cfg.CellgaphtF = 0;
    const TPointF size = prj.GetProjectSize();
    cfg.FullWidthF = size.X;
    cfg.FullHeightF = size.Y;
    cfg.CanvasUnit = kUnitPixel;
    cfg.CanvasPPI = 100;
    cfg.PreviewBMPsize = static_cast<std::int32_t>(std::max(size.X, size.Y));
    cfg.CellPlanBMPsizeWD = cfg.CellPlanBMPsizeHT = 100;
    prj.SizeUnitStr.set(QStringLiteral("pixel"));
    prj.MainSize_Update();
    prj.Cell_Reset();
    BuildPatternShapeMasks(ws.shapeMasks, prj.patterncfg);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            prj.Cells[y][x].TileID = -1;

    // The options are zeroed first, so every field not set below is 0.
    std::memset(&ws.moptions, 0, sizeof ws.moptions);
    ws.moptions.BgColor = 0xFF202020;
    ws.moptions.AlphaBlend = 0.05; // both adjustments off: tiles keep their colours
    ws.moptions.ColorAdjust = 0.05;
    // The grey full-size picture is half the project's pixel size, at least 1 x 1. mainImageScale
    // is derived from its width.
    ws.fullSizeImage = SolidPicture(std::max(1, int(cfg.WidthPx / 2)), std::max(1, int(cfg.HeightPx / 2)), 0xFF808080)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ws.mainImageScale = ws.fullSizeImage.width() / cfg.WidthPx;
}

TAlphaColor FixtureTileColor(int i)
{
    // Each channel stays in a fixed band: r 40 to 239, g 41 to 220, b 60 to 249. Tile 0 gives r
    // 40, g 220, b 60; tile 1 gives 77, 197, 113. The colour is always opaque.
    const int r = 40 + (i * 37) % 200, g = 220 - (i * 23) % 180, b = 60 + (i * 53) % 190;
    return 0xFF000000u | (TAlphaColor(r) << 16) | (TAlphaColor(g) << 8) | TAlphaColor(b);
}

void ColourTiles(Workspace& ws, int count)
{
    TTilelib& lib = ws.mtilelib;
    lib.emptytilelib();
    for (int i = 0; i < count; ++i) {
        const TAlphaColor c = FixtureTileColor(i);
        TimgColorInfo& info = lib.items[i].ColorInfo;
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        // The same colour fills the whole-tile, 4-part and 64-part colour infos, so each
        // comparison sees one flat colour.
        CompleteColorInfo(info.ci1, r, g, b);
        for (TColorInfo15& part : info.ci4)
            CompleteColorInfo(part, r, g, b);
        for (TColorInfo15& part : info.ci64)
            CompleteColorInfo(part, r, g, b);
        // The file names match those LoadPictureLibrary writes, tile0.png onward.
        lib.items[i].FileName.set(QStringLiteral("tile%1.png").arg(i));
        lib.ItemEnable[i] = 1;
    }
    lib.Count = count;
}

// Returns an empty string on success, or the first error from writing or loading the library. No
// source pictures are written.
QString LoadPictureLibrary(Workspace& ws, const QString& folder, int count)
{
    std::vector<LibraryFixtureTile> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back({QStringLiteral("tile%1.png").arg(i), FixtureTileColor(i), {}});
    LibraryFixtureOptions options;
    options.writeSource = false;
    if (QString e = WriteFixtureLibrary(folder, tiles, options); !e.isEmpty()) return e;
    if (Status st = ws.mtilelib.LoadTilelib(GetTilelibFileName(folder)); !st) return st.error();
    return {};
}

void MarkRendered(Workspace& ws)
{
    ws.mproject.cfg.searchDone = 1;
    ws.mproject.Rendered = true;
}

QStringList FileNamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
