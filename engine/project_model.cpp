/*
 * Holds a project's records and cell arrays. The constructor zeroes everything, loads the default
 * pattern and marks every cell empty. Placing a tile stores its index in the cell and counts one
 * use in the workspace's working library.
 */
#include "engine/project.h"

#include "engine/grid_bounds.h"
#include "engine/patterns.h"
#include "engine/workspace.h"
#include "platform/zero_fill.h"

#include <algorithm>
#include <cassert>
#include <cstring>

TMosaicProject::TMosaicProject(Workspace& workspace) : m_ws(&workspace)
{
    std::memset(&cfg, 0, sizeof cfg);
    std::memset(&patterncfg, 0, sizeof patterncfg);
    // Cells a layout never reaches cost no memory while they stay untouched.
    ZeroFillSparingPages(Cells, sizeof Cells);
    ZeroFillSparingPages(AddonTiles, sizeof AddonTiles);
    SizeUnitStr.clear();
    patterncfg = DefaultPattern();
    clear();
}

void TMosaicProject::clear()
{
    // Walks all 101 x 101 stored cells, not only the laid-out ones, so cells outside the layout
    // also read as empty.
    for (auto& row : Cells)
        for (TCell& cell : row)
            cell.TileID = -1;
    cfg.searchDone = 0;
}

void TMosaicProject::cell_ClearTileID()
{
    // Resets only the rows and columns a file carries and the add-on cells in use; cells beyond
    // them keep their TileID.
    const int rows = gridRowsStored(cfg), cols = gridColumnsStored(cfg);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            Cells[y][x].TileID = -1;
    const int addons = addonCellCount(cfg);
    for (int i = 0; i < addons; ++i)
        AddonTiles[i].TileID = -1;
}

void TMosaicProject::Cell_SetTile(TCell& cell, int TileID)
{
    assert(TileID >= 0 && TileID < kTileCapacity && "callers place only tiles of the working library");
    cell.TileID = TileID;
    // The range test repeats the assert so that a build without asserts never indexes outside
    // items.
    if (TileID >= 0 && TileID < kTileCapacity) ws().mtilelib.items[TileID].Usecount += 1;
}

// With Rid 3, 3 * 188.4955... / 360 ≈ 1.5708 radians, a quarter turn.
void TMosaicProject::Cell_SetTile_R(TCell& cell, int TileID, int Rid)
{
    Cell_SetTile(cell, TileID);
    // Rid steps of 30 degrees, with the constant the stored projects were made with.
    cell.Rotate = Rid * 188.49555921538757 / 360;
}
