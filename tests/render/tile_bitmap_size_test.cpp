// Tile bitmaps are sized from the output they serve: four times the cell's print pixels
// (as the full-size render has it) but never more than four times what the cell covers
// on the device, however large a file or the size controls make the print size.

#include "engine/workspace.h"
#include "render/final_mosaic.h"

#include <gtest/gtest.h>

#include <memory>

TEST(FinalTileSize, IsBoundedByTheCellsDrawnSize)
{
    struct Case {
        const char* name;
        double cellWdf, cellHtf;    // layout units
        double cellWdPx, cellHtPx;  // print pixels
        double devicePerLayoutUnit; // the render's scale times the device pixel ratio
        QSize expected;
    };
    const Case cases[] = {
        {"full size: the print pixels, four times", 60, 60, 60, 60, 1.0, QSize(240, 240)},
        {"drawn larger than printed: unchanged", 60, 40, 60, 40, 2.0, QSize(240, 160)},
        {"60 inches at 300 PPI drawn 60 pixels wide", 60, 60, 18000, 18000, 1.0, QSize(240, 240)},
        {"the same at a quarter", 60, 60, 18000, 18000, 0.25, QSize(60, 60)},
        {"proportions kept", 60, 30, 18000, 9000, 1.0, QSize(240, 120)},
    };
    auto ws = std::make_unique<Workspace>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TprojectCFG& cfg = ws->mproject.cfg;
        cfg.CellWdf = c.cellWdf;
        cfg.CellHtf = c.cellHtf;
        cfg.CellWdPx = c.cellWdPx;
        cfg.CellHtPx = c.cellHtPx;
        EXPECT_EQ(FinalTileSize(*ws, c.devicePerLayoutUnit), c.expected);
    }
}
