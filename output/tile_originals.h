#pragma once
// The original photos behind a project's tiles, for pictures whose cells are larger than
// the library's ready tile pictures. A ready picture is the largest centred part of its
// photo with the library's tile proportions, scaled down to the tile size; taking that
// same part from the photo at the cell's size keeps detail the ready picture lost.
//
// A project folder holds only the ready pictures, so the photos are looked for in the
// library folders on disk, and a folder is believed only when its own ready picture of
// the tile is the same file, byte for byte, as the project's (a project's copy is a byte
// copy or a link). Anything missing, changed or unreadable leaves that tile to its ready
// picture; nothing here fails an export.

#include "platform/result.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class TTilelib;
struct DataFolders;
struct TprojectCFG;

struct TileOriginals {
    std::vector<QString> paths; // per tile index: its original photo, empty when none was found
    int found = 0;              // paths that are not empty
};

// For each tile of `lib`, the photo its ready picture was made from: in the library's own
// folder ("source" beside "ready") when it has one, else in the first of `libraryFolders`
// whose "source" holds a file of the tile's name and whose "ready" holds the same bytes
// as the tile's ready picture.
TileOriginals FindTileOriginals(const TTilelib& lib, const QStringList& libraryFolders);

// The library folders of both library roots (the program's, then the user's).
QStringList LibraryFoldersOf(const DataFolders& folders);

// Whether a picture at `scale` draws its cells larger than the ready tile pictures
// (`readySize`) in either direction: only then are the original photos worth reading.
bool CellsLargerThanReadyTiles(const TprojectCFG& cfg, double scale, QSize readySize);

// The tile bitmap of `size` from the photo at `path`: the part the ready picture of
// `readySize` was made from, and of it the centred part a tile bitmap of `size` takes
// from the ready picture, drawn at `size` from the photo's own pixels; grey when
// `grayscale`. Fails when the photo cannot be read or holds fewer pixels than the ready
// picture in either direction (the caller then uses the ready picture).
Result<QImage> PrepareTileBitmapFromOriginal(const QString& path, QSize readySize, QSize size, bool grayscale);

// What the tiles of a picture are drawn from, `fromOriginals` of `tiles` from their
// photos, as the export's window and command say it: "from the original photos", "from
// the library's tile pictures", or for a part of the tiles "from the original photos (N
// of M tiles; the rest from the library's tile pictures)".
QString TileSourceText(int fromOriginals, int tiles);
