/*
 * Finds the original photos behind a library's tiles and redraws a tile bitmap from one when cells
 * are drawn larger than the ready pictures. FindTileOriginals builds a list of photo paths, one
 * per tile, and trusts a library folder other than the tile's own only when that folder's ready
 * picture matches the tile's byte for byte. CellsLargerThanReadyTiles decides whether the list is
 * worth using at a given scale. PrepareTileBitmapFromOriginal then cuts from the photo the same
 * part the ready picture shows, and TileSourceText puts the outcome into words.
 */
#include "output/tile_originals.h"

#include "engine/grid_bounds.h"
#include "engine/project.h"
#include "engine/workspace.h"
#include "imaging/bitmap_ops.h"
#include "imaging/canvas.h"
#include "imaging/picture_io.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Returns the canonical path, or, for a folder that does not exist (empty canonical path), the
// cleaned absolute path. This lets two spellings of one folder compare equal.
QString canonicalFolder(const QString& folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : c;
}

bool sameBytes(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    // Different sizes settle the answer before any byte is read. Equal sizes mean both files are
    // read whole and compared.
    if (!ia.isFile() || !ib.isFile() || ia.size() != ib.size()) return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.readAll() == fb.readAll();
}

} // namespace

TileOriginals FindTileOriginals(const TTilelib& lib, const QStringList& libraryFolders)
{
    TileOriginals out;
    const int count = tileRecordCount(lib);
    out.paths.resize(static_cast<std::size_t>(count));
    const QString ownRoot = lib.rootPath();
    const QString ownCanonical = ownRoot.isEmpty() ? QString() : canonicalFolder(ownRoot);
    QStringList others;
    // The library's own folder is left out of the others, and so are repeated entries. The own
    // folder is matched canonically, but repeats are matched by the folder text as given.
    for (const QString& folder : libraryFolders)
        if (!folder.isEmpty() && canonicalFolder(folder) != ownCanonical && !others.contains(folder))
            others.append(folder);

    for (int i = 0; i < count; ++i) {
        const QString name = lib.items[i].FileName.get();
        // Only tiles whose file name passes IsPlainTileFileName are looked up; all others keep an
        // empty path.
        if (!IsPlainTileFileName(name)) continue;
        QString found;
        // The library's own photos belong to its own ready pictures.
        if (!ownRoot.isEmpty() && QFileInfo(lib.GetsourceName(i)).isFile()) found = lib.GetsourceName(i);
        // The first matching folder wins, so the order of libraryFolders decides between copies.
        for (int f = 0; found.isEmpty() && f < others.size(); ++f) {
            const QDir dir(others[f]);
            const QString source = dir.filePath(QStringLiteral("source/") + name);
            if (QFileInfo(source).isFile() && sameBytes(dir.filePath(QStringLiteral("ready/") + name), lib.GetFullName(i)))
                found = source;
        }
        if (!found.isEmpty()) {
            out.paths[std::size_t(i)] = found;
            ++out.found;
        }
    }
    return out;
}

QStringList LibraryFoldersOf(const DataFolders& folders)
{
    QStringList names, paths;
    ListTilelibs(names, paths, folders.programLibraryFolder, folders.userLibraryFolder);
    return paths;
}

bool CellsLargerThanReadyTiles(const TprojectCFG& cfg, double scale, QSize readySize)
{
    // An empty ready size, a scale of zero or below, NaN or infinity all give false.
    if (readySize.isEmpty() || !(scale > 0) || !std::isfinite(scale)) return false;
    // Example: a cell 10 units wide at scale 12.5 is ceil(125) = 125 pixels, larger than a
    // 100-pixel ready picture, so the answer is true.
    return std::ceil(cfg.CellWdf * scale) > readySize.width() || std::ceil(cfg.CellHtf * scale) > readySize.height();
}

Result<QImage> PrepareTileBitmapFromOriginal(const QString& path, QSize readySize, QSize size, bool grayscale)
{
    using R = Result<QImage>;
    if (readySize.isEmpty() || size.isEmpty()) return R::failure(path + QStringLiteral(": no tile size"));
    PictureLoadOptions options;
    options.minSize = size; // decoded reduced when the photo is far larger than the cell
    Result<QImage> photo = LoadPicture(path, options);
    if (!photo) return photo;
    // This is the part of the photo the ready picture shows. If it has fewer pixels than the ready
    // picture, the photo adds no detail and is refused.
    const QRectF tilePart = CentredFillPart(photo->width(), photo->height(), readySize.width(), readySize.height());
    if (tilePart.width() < readySize.width() || tilePart.height() < readySize.height())
        return R::failure(path + QStringLiteral(": smaller than the library's tile picture"));
    // The part of the ready picture a tile bitmap of `size` takes, carried over to the photo.
    const QRectF readyPart = CentredFillPart(readySize.width(), readySize.height(), size.width(), size.height());
    // Photo pixels per ready pixel: a tilePart 3000 wide over a 100-pixel ready picture gives fx
    // 30, so a readyPart starting at x 10 starts 300 photo pixels into tilePart.
    const double fx = tilePart.width() / readySize.width(), fy = tilePart.height() / readySize.height();
    const QRectF part(tilePart.left() + readyPart.left() * fx, tilePart.top() + readyPart.top() * fy,
                      readyPart.width() * fx, readyPart.height() * fy);
    QImage tile(size, QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull()) return R::failure(path + QStringLiteral(": cannot make the tile bitmap"));
    // Cleared first, so any pixel the draw does not cover stays transparent.
    tile.fill(Qt::transparent);
    {
        // The canvas and scene close at the end of this block, before the greyscale pass changes
        // the pixels.
        Canvas canvas(tile);
        Canvas::Scene scene(canvas);
        DrawScaled(scene.painter(), QRectF(0, 0, size.width(), size.height()), *photo, part);
    }
    if (grayscale) GrayscaleBitmap(tile);
    return tile;
}

QString TileSourceText(int fromOriginals, int tiles)
{
    // No tiles, or none from photos, reads as all from the library. All or more from photos reads
    // as all from photos.
    if (fromOriginals <= 0 || tiles <= 0) return QStringLiteral("from the library's tile pictures");
    if (fromOriginals >= tiles) return QStringLiteral("from the original photos");
    return QStringLiteral("from the original photos (%1 of %2 tiles; the rest from the library's tile pictures)")
        .arg(fromOriginals)
        .arg(tiles);
}
