#pragma once
// Taking tiles out of a library, and the look-alike groups the library windows and the
// command line show so the user can choose which to take out.
//
// A library has no way to keep a tile but leave it unused: ItemEnable is set again for
// every tile before each mosaic is made, and the two flag bytes of an item are not read.
// So a tile the user does not want is removed: its record leaves the catalogue, the
// records after it move down to close the gap (their bytes unchanged), and its pictures
// leave the "source" and "ready" folders.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TTilelib;
class Progress;

// One group of look-alike tiles (tile_fingerprints.h): at least two tile indices, in
// catalogue order.
using SimilarTileGroup = std::vector<int>;

// The groups of look-alike tiles of `lib`, ordered by their first tile; tiles that look
// like no other are in none. The fingerprints come from the library's fingerprints.dat,
// made (and the file written) where missing; progress runs over the tiles made.
std::vector<SimilarTileGroup> FindSimilarTiles(const TTilelib& lib, Progress* progress = nullptr);

struct RemoveTilesReport {
    QStringList removed;  // FileNames of the tiles taken out, in catalogue order
    QStringList warnings; // files that could not be deleted or rewritten (the catalogue is right)
};

// Takes the items at `indices` (any order, repeats allowed) out of `lib` and puts the
// library on disk in step: imagelib.dat rewritten with Count lowered and the remaining
// items moved down in order (records and ItemEnable bytes unchanged; the records freed at
// the end zeroed), then the removed tiles' "ready" and "source" pictures deleted,
// fingerprints.dat rewritten with the remaining tiles' fingerprints (none made again) and
// preview.jpg drawn again. The catalogue written holds whatever `lib` holds, added photos
// not yet saved included. Refused, changing nothing: a library without a folder, an index
// outside 0..Count-1, and a catalogue that cannot be written (the library in memory is
// then as before). A picture that cannot be deleted, or a side file that cannot be
// written, is listed in the report's warnings.
Result<RemoveTilesReport> RemoveTiles(TTilelib& lib, const QList<int>& indices);

// The indices of the items called `names` (exact FileNames). Refused, naming it, for a
// name no item has.
Result<QList<int>> TileIndicesOfNames(const TTilelib& lib, const QStringList& names);
