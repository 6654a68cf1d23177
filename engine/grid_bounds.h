#pragma once
// The counts the engine loops over, held inside the arrays they index. The model checks
// nothing (a project file or a caller may carry any value), so every loop over cells or
// tiles goes through these instead of reading Vcc, Hcc, AddonTilesCount or Count raw:
// at most 100 x 100 grid cells laid out (the 101st row and column are spare), 5001
// add-on cells, 2048 library pictures (tileCount, in tilelib/tilelib_records.h).

#include "engine/project_records.h"
#include "tilelib/tilelib_records.h"

#include <algorithm>

inline int gridRowCount(const TprojectCFG& cfg)
{
    return std::clamp(cfg.Vcc, 0, kGridCountMax);
}
inline int gridColumnCount(const TprojectCFG& cfg)
{
    return std::clamp(cfg.Hcc, 0, kGridCountMax);
}
inline int addonCellCount(const TprojectCFG& cfg)
{
    return std::clamp(cfg.AddonTilesCount, 0, kAddonCapacity);
}
// The same counts held to the capacities of the arrays instead (101 x 101 grid cells,
// 2049 item records), for the loops that visit every stored record a count may name
// whatever it says: clearing the cells' tiles, the working views, the colour
// histograms, the final render's tiles.
inline int gridRowsStored(const TprojectCFG& cfg)
{
    return std::clamp(cfg.Vcc, 0, kGridCapacity);
}
inline int gridColumnsStored(const TprojectCFG& cfg)
{
    return std::clamp(cfg.Hcc, 0, kGridCapacity);
}
inline int tileRecordCount(const TTilelibData& lib)
{
    return std::clamp(lib.Count, 0, kTileCapacity);
}

// A TileID that names an item of the library; anything else counts as no tile.
inline bool isLibraryTile(const TTilelibData& lib, int tileID)
{
    return tileID >= 0 && tileID < tileCount(lib);
}
