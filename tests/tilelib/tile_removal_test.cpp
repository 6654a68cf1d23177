// Taking tiles out of a library: the others move down with their bytes unchanged, the
// folders, fingerprints and preview follow, and a refused removal changes nothing.

#include "tilelib/tile_removal.h"

#include "tests/support/tilelib_fixtures.h"
#include "tests/tilelib/library_test_support.h"
#include "tilelib/tile_fingerprints.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Seven tiles are enough for removals at the start, in the middle and at the end, for several at
// once, and for all.
constexpr int kTiles = 7;
// These are the byte offsets of the record array and of the enable bytes inside the saved
// catalogue; the tests read the file's raw bytes at them.
constexpr std::size_t kItemsAt = offsetof(TTilelibData, items);
constexpr std::size_t kEnableAt = offsetof(TTilelibData, ItemEnable);

// Tile i's file name, t0.png to t6.png, is used for its catalogue entry and for the ready and
// source folders.
QString tileName(int i)
{
    return QStringLiteral("t%1.png").arg(i);
}

// Fingerprints no tile picture would give, so that finding them after a removal proves
// they were carried over, not made again. Tiles 1, 3, 4 look alike, and 2, 5.
std::vector<TileFingerprint> plantedFingerprints()
{
    // a has all 64 bits set and b the upper 32. Tile 4 differs from a in three bits (0x10101),
    // tile 0 is all zero, and tile 6 holds the lower 32 bits, so it is 32 bits from both 0 and b.
    const std::uint64_t a = ~0ull, b = 0xFFFFFFFF00000000ull;
    const std::uint64_t hashes[kTiles] = {0, a, b, a, a ^ 0x10101ull, b, 0x00000000FFFFFFFFull};
    std::vector<TileFingerprint> out(kTiles);
    for (int i = 0; i < kTiles; ++i) {
        out[size_t(i)].dctHash = hashes[i];
        // Every layout is the same, so only the hashes decide the groups.
        out[size_t(i)].layout.fill(100);
        out[size_t(i)].valid = true;
    }
    return out;
}

// A library of kTiles tiles whose records all differ (colour, Usecount) and whose enable
// flags alternate, saved with the planted fingerprints.
std::unique_ptr<TTilelib> makeLibrary(const QString& folder)
{
    std::vector<FixtureTile> tiles;
    for (int i = 0; i < kTiles; ++i)
        tiles.push_back({tileName(i), 0xFF000000u | TAlphaColor(i * 30) << 16 | TAlphaColor(255 - i * 30), {}});
    auto lib = MakeFixtureTilelib(folder, tiles);
    if (!lib) return nullptr;
    for (int i = 0; i < kTiles; ++i) {
        // Usecount 10 + i and enable i % 2 (0 for even tiles) let each record and enable byte show
        // its original index after it has moved.
        lib->items[i].Usecount = 10 + i;
        lib->ItemEnable[i] = std::uint8_t(i % 2);
    }
    // EXPECT is used rather than ASSERT, because gtest's fatal assertions only work in functions
    // returning void.
    EXPECT_TRUE(lib->SaveTilelib().ok());
    EXPECT_TRUE(SaveTileFingerprints(*lib, plantedFingerprints()).ok());
    return lib;
}

QByteArray record(const QByteArray& catalogue, int i)
{
    // Records are compared as raw bytes, so a moved record must match its old bytes exactly.
    return catalogue.mid(qsizetype(kItemsAt + size_t(i) * sizeof(TTileItem)), qsizetype(sizeof(TTileItem)));
}

} // namespace

TEST(TileRemoval, TheOtherTilesMoveDownUnchangedAndEverythingFollows)
{
    struct Case {
        const char* name;
        QList<int> remove;
        std::vector<int> kept;
    };
    // Each kept list gives, in order, the old index each surviving tile must come from; the order
    // of the removal list and repeats in it must not matter.
    const Case cases[] = {
        {"the first", {0}, {1, 2, 3, 4, 5, 6}},
        {"one in the middle", {3}, {0, 1, 2, 4, 5, 6}},
        {"the last", {6}, {0, 1, 2, 3, 4, 5}},
        {"several, unordered, one twice", {5, 1, 5, 2}, {0, 3, 4, 6}},
        {"all", {0, 1, 2, 3, 4, 5, 6}, {}},
    };
    const std::vector<TileFingerprint> planted = plantedFingerprints();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("lib");
        auto lib = makeLibrary(folder);
        ASSERT_TRUE(lib);
        // The catalogue has the fixed size kTilelibFileSize whatever the count, and it must keep
        // that size after a removal.
        const QByteArray before = ReadFileBytes(GetTilelibFileName(folder));
        ASSERT_EQ(before.size(), qsizetype(kTilelibFileSize));

        const Result<RemoveTilesReport> report = RemoveTiles(*lib, c.remove);
        ASSERT_TRUE(report.ok()) << report.error().toStdString();
        EXPECT_TRUE(report->warnings.isEmpty()) << report->warnings.join("; ").toStdString();
        QStringList removedNames;
        // Removed names are expected in ascending index order, whatever the order or repeats in
        // c.remove: for {5, 1, 5, 2} that is t1, t2, t5.
        for (int i = 0; i < kTiles; ++i)
            if (std::find(c.kept.begin(), c.kept.end(), i) == c.kept.end()) removedNames << tileName(i);
        EXPECT_EQ(report->removed, removedNames);

        const int n = int(c.kept.size());
        const QByteArray after = ReadFileBytes(GetTilelibFileName(folder));
        ASSERT_EQ(after.size(), qsizetype(kTilelibFileSize));
        // The settings block at the start of the file, sizeof(TtileLibCfg) bytes, must not change.
        EXPECT_EQ(after.left(sizeof(TtileLibCfg)), before.left(sizeof(TtileLibCfg))) << "settings unchanged";
        std::int32_t count = -1;
        // Count is read as a std::int32_t from its offset in the raw file bytes.
        std::memcpy(&count, after.constData() + offsetof(TTilelibData, Count), 4);
        EXPECT_EQ(count, n);
        // Survivor k must hold the exact record and enable byte of old tile kept[k]; for {5, 1, 5,
        // 2}, slot 1 holds old tile 3.
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(record(after, k), record(before, c.kept[size_t(k)])) << "record " << k;
            EXPECT_EQ(after[qsizetype(kEnableAt) + k], before[qsizetype(kEnableAt) + c.kept[size_t(k)]]);
        }
        // The slots vacated by the move, from n up to the old count, are zeroed, both the record
        // and the enable byte.
        for (int k = n; k < kTiles; ++k) {
            EXPECT_EQ(record(after, k), QByteArray(sizeof(TTileItem), '\0')) << "freed record " << k;
            EXPECT_EQ(after[qsizetype(kEnableAt) + k], '\0');
        }
        // Nothing past the old tiles changes: the unused records and enable bytes.
        const qsizetype unusedAt = qsizetype(kItemsAt + kTiles * sizeof(TTileItem));
        const qsizetype unusedLength = qsizetype(kEnableAt) - unusedAt;
        EXPECT_EQ(after.mid(unusedAt, unusedLength), before.mid(unusedAt, unusedLength));
        EXPECT_EQ(after.mid(qsizetype(kEnableAt) + kTiles), before.mid(qsizetype(kEnableAt) + kTiles));

        QStringList keptNames;
        for (int i : c.kept)
            keptNames << tileName(i);
        // Both the ready and the source folder must hold exactly the kept tiles' files, in sorted
        // name order.
        for (const char* sub : {"ready", "source"}) {
            QStringList expected = keptNames;
            expected.sort();
            EXPECT_EQ(FilesIn(QDir(folder).filePath(sub)), expected) << sub;
        }

        // Reopened from disk: valid, the kept tiles in order, their fingerprints carried.
        auto reopenedLib = std::make_unique<TTilelib>(); // 67 MB: not on the stack
        TTilelib& reopened = *reopenedLib;
        ASSERT_TRUE(reopened.LoadTilelib(GetTilelibFileName(folder)).ok());
        ASSERT_EQ(reopened.Count, n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(reopened.items[k].FileName.get(), keptNames[k]);
        // The planted fingerprints match no picture, so finding them at the kept tiles' new
        // indices shows that the entries were moved, not recomputed.
        const std::vector<TileFingerprint> fingerprints = LoadTileFingerprints(reopened);
        ASSERT_EQ(int(fingerprints.size()), n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(fingerprints[size_t(k)], planted[size_t(c.kept[size_t(k)])]) << "fingerprint " << k;
        // The preview file must exist after the removal, even when every tile was removed.
        EXPECT_TRUE(QFileInfo(GetPreviewFileName(folder)).isFile());
    }
}

TEST(TileRemoval, SimilarTilesAreListedByGroupAndFollowARemoval)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("lib");
    auto lib = makeLibrary(folder);
    ASSERT_TRUE(lib);
    // Groups list tile indices in ascending order; tiles 0 and 6 have no look-alike and appear in
    // none.
    EXPECT_EQ(FindSimilarTiles(*lib), (std::vector<SimilarTileGroup>{{1, 3, 4}, {2, 5}}));

    // Indices come back in the order the names were given, 3 then 2, not sorted.
    const Result<QList<int>> named = TileIndicesOfNames(*lib, {tileName(3), tileName(2)});
    ASSERT_TRUE(named.ok()) << named.error().toStdString();
    EXPECT_EQ(*named, (QList<int>{3, 2}));
    ASSERT_TRUE(RemoveTiles(*lib, *named).ok());
    // Left: t0 t1 t4 t5 t6; t1 and t4 still look alike, t5 now has no partner.
    EXPECT_EQ(FindSimilarTiles(*lib), (std::vector<SimilarTileGroup>{{1, 2}}));

    // One unknown name fails the whole lookup, even next to a known one, and the error names it.
    const Result<QList<int>> unknown = TileIndicesOfNames(*lib, {tileName(0), QStringLiteral("t3.png")});
    ASSERT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.error().contains("no tile called \"t3.png\"")) << unknown.error().toStdString();
}

TEST(TileRemoval, ARefusedRemovalChangesNothing)
{
    struct Case {
        const char* name;
        QList<int> remove;
        bool blockCatalogue; // imagelib.dat cannot be replaced
        const char* message;
    };
    // The error text must name the bad index and, for a negative index, the valid range.
    const Case cases[] = {
        {"a negative index", {1, -1}, false, "there is no tile -1, the library has tiles 0 to 6"},
        {"an index past the last tile", {kTiles}, false, "there is no tile 7"},
        {"a catalogue that cannot be written", {2, 4}, true, "imagelib.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("lib");
        auto lib = makeLibrary(folder);
        ASSERT_TRUE(lib);
        const QString catalogue = GetTilelibFileName(folder);
        if (c.blockCatalogue) {
            // A folder in the catalogue's place: the new file cannot be renamed over it.
            ASSERT_TRUE(QFile::remove(catalogue));
            ASSERT_TRUE(QDir().mkpath(catalogue + "/keep"));
        }
        // Everything a removal could touch is captured first: the catalogue bytes, the fingerprint
        // file, an in-memory snapshot of the library and the ready folder listing.
        const QByteArray catalogueBefore = ReadFileBytes(catalogue);
        const QByteArray fingerprintsBefore = ReadFileBytes(GetFingerprintFileName(folder));
        const auto memoryBefore = Snapshot(*lib);
        const QStringList readyBefore = FilesIn(QDir(folder).filePath("ready"));

        const Result<RemoveTilesReport> report = RemoveTiles(*lib, c.remove);
        ASSERT_FALSE(report.ok());
        EXPECT_TRUE(report.error().contains(QLatin1String(c.message))) << report.error().toStdString();
        // Even when only replacing the catalogue fails, the library in memory must still be byte
        // for byte as it was.
        EXPECT_TRUE(SameBytes(*lib, *memoryBefore)) << "the library in memory is as before";
        EXPECT_EQ(ReadFileBytes(catalogue), catalogueBefore);
        EXPECT_EQ(ReadFileBytes(GetFingerprintFileName(folder)), fingerprintsBefore);
        EXPECT_EQ(FilesIn(QDir(folder).filePath("ready")), readyBefore);
        // The source folder is compared with the ready listing because the fixture gives both
        // folders the same file names.
        EXPECT_EQ(FilesIn(QDir(folder).filePath("source")), readyBefore);
    }
}
