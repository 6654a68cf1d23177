/*
 * Finds groups of look-alike tiles and removes chosen tiles from a library. FindSimilarTiles turns
 * the group leader of each tile from SimilarGroups into lists of two or more members, and
 * TileIndicesOfNames maps file names to indices. RemoveTiles compacts the item and enable arrays
 * and saves the catalogue, putting the arrays back if the save fails. It then deletes the removed
 * tiles' files, rewrites the fingerprint file to the new positions and rebuilds the preview. Any
 * problem after the catalogue is saved becomes a warning, not a failure.
 */
#include "tilelib/tile_removal.h"

#include "tilelib/tile_fingerprints.h"
#include "tilelib/tilelib.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <map>

std::vector<SimilarTileGroup> FindSimilarTiles(const TTilelib& lib, Progress* progress)
{
    const std::vector<std::int32_t> leader = SimilarGroups(LoadTileFingerprints(lib, progress));
    // Keyed by the group's first tile, so the groups come in catalogue order.
    std::map<int, SimilarTileGroup> byLeader;
    for (int i = 0; i < int(leader.size()); ++i)
        byLeader[leader[size_t(i)]].push_back(i);
    std::vector<SimilarTileGroup> groups;
    for (auto& [first, members] : byLeader)
        if (members.size() >= 2) groups.push_back(std::move(members));
    return groups;
}

Result<QList<int>> TileIndicesOfNames(const TTilelib& lib, const QStringList& names)
{
    QList<int> indices;
    const int n = tileCount(lib);
    for (const QString& name : names) {
        int found = -1;
        // The first match wins, and a name given twice yields the same index twice.
        for (int i = 0; i < n && found < 0; ++i)
            if (lib.items[i].FileName.get() == name) found = i;
        // One unknown name fails the whole lookup.
        if (found < 0)
            return Result<QList<int>>::failure(
                QStringLiteral("%1: no tile called \"%2\"").arg(GetTilelibFileName(lib.rootPath()), name));
        indices << found;
    }
    return indices;
}

Result<RemoveTilesReport> RemoveTiles(TTilelib& lib, const QList<int>& indices)
{
    using R = Result<RemoveTilesReport>;
    const QString folder = lib.rootPath();
    if (folder.isEmpty())
        return R::failure(QStringLiteral("imagelib.dat: the library has no folder (Rootpath is empty)"));
    const QString catalogue = GetTilelibFileName(folder);
    const int count = lib.Count;
    if (count < 0 || count > kTileCountMax)
        return R::failure(QStringLiteral("%1: Count is %2, expected 0 to %3").arg(catalogue).arg(count).arg(kTileCountMax));
    std::vector<char> gone(size_t(count), 0);
    for (int i : indices) {
        if (i < 0 || i >= count)
            return R::failure(
                QStringLiteral("%1: there is no tile %2, the library has tiles 0 to %3").arg(catalogue).arg(i).arg(count - 1));
        // A duplicate index just marks the same tile again.
        gone[size_t(i)] = 1;
    }
    RemoveTilesReport report;
    const auto first = std::find(gone.begin(), gone.end(), 1);
    // With no index given, nothing changes and the report stays empty.
    if (first == gone.end()) return report;
    // Items before `from` keep their place, so only the tail from here on is saved and moved.
    const int from = int(first - gone.begin());

    // Read before anything moves: the file's entries describe the tiles by position.
    std::vector<TileFingerprint> fingerprints = LoadTileFingerprints(lib);

    // What the move overwrites, to put back when the catalogue cannot be written.
    const std::vector<TTileItem> savedItems(lib.items + from, lib.items + count);
    const std::vector<std::uint8_t> savedEnable(lib.ItemEnable + from, lib.ItemEnable + count);
    QStringList removedNames, removedFiles;
    // `to` is the next free slot: with 5 items and tiles 1 and 3 removed, item 2 moves to 1, item
    // 4 to 2, and Count becomes 3.
    int to = from;
    for (int i = from; i < count; ++i) {
        if (gone[size_t(i)]) {
            removedNames << lib.items[i].FileName.get();
            // Both the ready tile and its source picture are deleted, but only after the catalogue
            // is saved.
            removedFiles << lib.GetFullName(i) << lib.GetsourceName(i);
            continue;
        }
        if (to != i) {
            std::memcpy(&lib.items[to], &lib.items[i], sizeof(TTileItem));
            lib.ItemEnable[to] = lib.ItemEnable[i];
        }
        ++to;
    }
    // The records freed at the end held tiles; nothing of them is kept.
    std::memset(&lib.items[to], 0, sizeof(TTileItem) * size_t(count - to));
    std::memset(&lib.ItemEnable[to], 0, size_t(count - to));
    lib.Count = to;

    // On failure the saved tail and Count are put back, leaving the library as it was before the
    // call.
    if (Status s = lib.SaveTilelib(); !s.ok()) {
        std::copy(savedItems.begin(), savedItems.end(), lib.items + from);
        std::copy(savedEnable.begin(), savedEnable.end(), lib.ItemEnable + from);
        lib.Count = count;
        return R::failure(s.error());
    }
    report.removed = removedNames;

    // The catalogue no longer lists them: a picture left behind is only a stray file.
    for (const QString& path : removedFiles)
        if (QFileInfo::exists(path) && !QFile::remove(path))
            report.warnings << QStringLiteral("%1: cannot delete the file").arg(path);

    // The old fingerprints are filtered in the same order as the items moved, so each entry
    // matches its tile's new position.
    if (fingerprints.size() == size_t(count)) {
        std::vector<TileFingerprint> kept;
        kept.reserve(size_t(to));
        for (int i = 0; i < count; ++i)
            if (!gone[size_t(i)]) kept.push_back(fingerprints[size_t(i)]);
        if (Status s = SaveTileFingerprints(lib, kept); !s.ok()) report.warnings << s.error();
    }
    // The preview shows the library's tiles, so it is rebuilt; a failure there is only a warning.
    if (Status s = lib.BuildPreview(); !s.ok()) report.warnings << s.error();
    return report;
}
