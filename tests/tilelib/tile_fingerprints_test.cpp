/*
 * Checks the fingerprints that tell look-alike tiles apart: each has a 64-bit hash (dctHash), a
 * colour layout and a valid flag, and LooksAlike judges two of them from a hash bit distance and a
 * layout distance. Two local helpers make the pictures. scene paints seeded random ellipses, and
 * reshoot copies a scene with a shift, a brightness change and per-pixel noise, so a seed always
 * gives the same picture. The tests start with single comparisons, then grouping with
 * SimilarGroups, then the fingerprint file kept beside a library's catalogue and the similarity
 * check while adding photos, and end by comparing the fast fingerprint with
 * FingerprintOfTilePlain.
 */
#include "tilelib/tile_fingerprints.h"

#include "imaging/picture_io.h"
#include "tests/tilelib/library_test_support.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A scene of soft coloured shapes, different for every seed.
QImage scene(int w, int h, quint32 seed)
{
    // The same seed draws the same numbers, so every scene is identical on every run; the
    // background uses the first three draws, giving saturation 80..199 and value 80..229.
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(int(rng.bounded(360)), 80 + int(rng.bounded(120)), 80 + int(rng.bounded(150))));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Seven ellipses, each centred anywhere in the picture, with radii from an eighth of the side
    // up to just under an eighth plus a third; for w = 200 that is rx 25..90.
    for (int i = 0; i < 7; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 60 + int(rng.bounded(190)), 40 + int(rng.bounded(215))));
        const int cx = int(rng.bounded(w)), cy = int(rng.bounded(h));
        const int rx = w / 8 + int(rng.bounded(w / 3)), ry = h / 8 + int(rng.bounded(h / 3));
        p.drawEllipse(QPoint(cx, cy), rx, ry);
    }
    return img;
}

// The same scene shot again: moved by (dx, dy) pixels, lighter by `light`, with noise.
QImage reshoot(const QImage& original, int dx, int dy, int light, quint32 seed)
{
    // Pixels the shifted copy does not cover stay black, so a move by (3, 2) leaves a black strip
    // 3 pixels wide on the left and 2 high at the top before the noise pass.
    QImage img(original.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter(&img).drawImage(QPoint(dx, dy), original);
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // One noise value in -4..4 per pixel is added, with `light`, to all three channels
            // alike and then clamped to 0..255; with light 10 each channel moves by 6 to 14.
            const int n = int(rng.bounded(9)) - 4;
            const auto ch = [&](int v) { return std::clamp(v + light + n, 0, 255); };
            row[x] = qRgb(ch(qRed(row[x])), ch(qGreen(row[x])), ch(qBlue(row[x])));
        }
    }
    return img;
}

} // namespace

TEST(TileFingerprints, ReshotScenesLookAlikeAndOtherScenesDoNot)
{
    const QImage original = scene(200, 150, 11);
    struct Case {
        const char* name;
        QImage other;
        bool alike;
    };
    const Case cases[] = {
        {"the same picture", original, true},
        {"moved by 3 pixels", reshoot(original, 3, 2, 0, 1), true},
        {"lighter and noisy", reshoot(original, 0, 0, 10, 2), true},
        {"half the size", original.scaled(100, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), true},
        {"mirrored", original.mirrored(true, false), false},
        {"another scene", scene(200, 150, 12), false},
        {"a third scene", scene(200, 150, 99), false},
        {"turned upside down", original.mirrored(false, true), false},
    };
    // The original is fingerprinted once, and every case, including an untouched copy, is measured
    // against it.
    const TileFingerprint a = FingerprintOfTile(original);
    ASSERT_TRUE(a.valid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TileFingerprint b = FingerprintOfTile(c.other);
        // Both argument orders are checked, so LooksAlike must be symmetric; on failure, the hash
        // bit distance and the layout distance show how close the case came to the line.
        EXPECT_EQ(LooksAlike(a, b), c.alike) << "hash bits " << HashDistance(a, b) << ", layout " << LayoutDistance(a, b);
        EXPECT_EQ(LooksAlike(b, a), c.alike);
    }
    // Flat tiles: their structure is nothing, so their colours decide.
    const auto flat = [](QRgb c) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(c);
        return FingerprintOfTile(img);
    };
    // A change of a few units per channel stays alike, while swapping red and blue does not.
    EXPECT_TRUE(LooksAlike(flat(qRgb(200, 30, 30)), flat(qRgb(205, 32, 28))));
    EXPECT_FALSE(LooksAlike(flat(qRgb(200, 30, 30)), flat(qRgb(30, 30, 200))));
    // A null QImage yields a fingerprint marked invalid.
    EXPECT_FALSE(FingerprintOfTile(QImage()).valid);
    EXPECT_FALSE(LooksAlike(FingerprintOfTile(QImage()), FingerprintOfTile(QImage())))
        << "two unreadable tiles are no group";
}

TEST(TileFingerprints, GroupsAreTransitiveAndNamedByTheirFirstTile)
{
    // Only dctHash and layout are set by hand; all five are marked valid, since an invalid
    // fingerprint matches nothing, as the test above shows.
    TileFingerprint f[5];
    for (int i = 0; i < 5; ++i)
        f[i].valid = true;
    // 0 and 3 differ by 16 bits (too many), but each is within 8 of 1: one group.
    f[0].dctHash = 0;
    f[1].dctHash = 0xFF;
    f[3].dctHash = 0xFFFF;
    // 2 and 4 are far from the rest and from each other in colour.
    f[2].dctHash = ~std::uint64_t(0);
    // This has the same hash as 2, but its layout filled with 200 keeps 4 apart from 2, so equal
    // hashes alone do not make a group.
    f[4].dctHash = ~std::uint64_t(0);
    f[4].layout.fill(200);
    // Each tile's entry is the index of the first tile of its group, and a tile alone names
    // itself: 0, 1 and 3 share 0 through the chain 0-1-3, while 2 and 4 keep their own indices.
    const std::vector<std::int32_t> groups = SimilarGroups({f[0], f[1], f[2], f[3], f[4]});
    EXPECT_EQ(groups, (std::vector<std::int32_t>{0, 0, 2, 0, 4}));
}

TEST(TileFingerprints, KeptBesideTheCatalogueAndRemadeWhenATileChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("lib");
    QDir().mkpath(dir.filePath("photos"));
    auto lib = std::make_unique<TTilelib>();
    ASSERT_TRUE(CreateTileLibrary(*lib, folder, "Prints", 48, 36, 200).ok());
    QStringList photos;
    for (int i = 0; i < 4; ++i) {
        photos << dir.filePath(QStringLiteral("photos/p%1.png").arg(i));
        ASSERT_TRUE(scene(160, 120, 40 + i).save(photos.back(), "PNG"));
    }
    ASSERT_EQ(AddPhotos(*lib, photos, AddPhotosOptions{.threads = 1}, nullptr, {}).added.size(), 4);
    ASSERT_TRUE(lib->SaveTilelib().ok());
    const QByteArray catalogue = ReadFileBytes(folder + "/imagelib.dat");
    EXPECT_FALSE(QFileInfo::exists(GetFingerprintFileName(folder))) << "made on first use, not before";

    // The first load finds no file, fingerprints every ready tile and writes the file: a 12-byte
    // header beginning with QLFP, then 336 bytes per tile, which is 1356 bytes for 4 tiles.
    const std::vector<TileFingerprint> first = LoadTileFingerprints(*lib);
    ASSERT_EQ(first.size(), 4u);
    const QByteArray file = ReadFileBytes(GetFingerprintFileName(folder));
    EXPECT_EQ(file.size(), 12 + 4 * 336);
    EXPECT_TRUE(file.startsWith("QLFP"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(first[size_t(i)].valid);
        // Each stored entry must equal what FingerprintOfTile gives for the ready tile read back
        // from disk.
        EXPECT_EQ(first[size_t(i)], FingerprintOfTile(*LoadPicture(lib->GetFullName(i))));
    }
    EXPECT_EQ(LoadTileFingerprints(*lib), first) << "read back from the file";
    EXPECT_EQ(ReadFileBytes(GetFingerprintFileName(folder)), file) << "nothing to remake, nothing written";

    // A ready tile replaced by another picture (the crop editor does that): only its
    // entry is remade.
    ASSERT_TRUE(SavePicture(scene(48, 36, 77), lib->GetFullName(2)).ok());
    // Loading again notices that tile 2's picture changed and recomputes that entry; tile 0 keeps
    // its stored value.
    const std::vector<TileFingerprint> after = LoadTileFingerprints(*lib);
    EXPECT_EQ(after[0], first[0]);
    EXPECT_EQ(after[2], FingerprintOfTile(*LoadPicture(lib->GetFullName(2))));
    EXPECT_NE(after[2], first[2]);
    // A stored entry that lies about its tile is not believed.
    QByteArray forged = ReadFileBytes(GetFingerprintFileName(folder));
    // Entry 1 begins 12 + 336 bytes into the file; two of its bytes are flipped, so the stored
    // entry no longer agrees with tile 1.
    forged[12 + 336 + 272] = char(forged[12 + 336 + 272] ^ 0x5A);
    forged[12 + 336 + 264] = char(forged[12 + 336 + 264] ^ 0x01); // and its hash of the tile
    ASSERT_TRUE(WriteBytes(GetFingerprintFileName(folder), forged));
    // The load must still return tile 1's true fingerprint, as first computed, rather than the
    // altered bytes.
    EXPECT_EQ(LoadTileFingerprints(*lib)[1], first[1]);
    EXPECT_EQ(ReadFileBytes(folder + "/imagelib.dat"), catalogue) << "the catalogue is never touched";
}

TEST(TileFingerprints, AddingReportsLookAlikesAndCanLeaveThemOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("photos"));
    // Already in the library: scenes 0 and 1. The batch: a reshot of scene 0, a new
    // scene 2, a reshot of scene 2 (earlier in the same batch), and scene 3.
    const auto photo = [&](const QString& name, const QImage& img) {
        const QString path = dir.filePath("photos/" + name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    };
    const QStringList first = {photo("s0.png", scene(200, 150, 100)), photo("s1.png", scene(200, 150, 101))};
    const QStringList batch = {photo("s0-again.png", reshoot(scene(200, 150, 100), 2, 1, 6, 5)),
                               photo("s2.png", scene(200, 150, 102)),
                               photo("s2-again.png", reshoot(scene(200, 150, 102), -3, 0, -5, 6)),
                               photo("s3.png", scene(200, 150, 103))};
    struct Case {
        const char* name;
        bool skip;
        int count;
    };
    // Both cases add the same batch to a fresh library that holds s0 and s1. Reporting keeps all
    // four photos (2 + 4 = 6 tiles), while leaving out drops the two look-alikes (2 + 2 = 4).
    const Case cases[] = {{"reported", false, 6}, {"left out", true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own library folder, named from skip, so the two runs share no
        // files.
        const QString folder = dir.filePath(QStringLiteral("lib-%1").arg(c.skip));
        auto lib = std::make_unique<TTilelib>();
        ASSERT_TRUE(CreateTileLibrary(*lib, folder, "Alike", 60, 45, 200).ok());
        ASSERT_EQ(AddPhotos(*lib, first, AddPhotosOptions{.threads = 1}, nullptr, {}).added.size(), 2);
        AddPhotosOptions options{.threads = 2};
        options.checkSimilar = true;
        options.skipSimilar = c.skip;
        const AddPhotosReport report = AddPhotos(*lib, batch, options, nullptr, {});
        // Both look-alikes are reported whether kept or not, in batch order: s0-again against a
        // tile already in the library, and s2-again against s2, added earlier in the same batch.
        EXPECT_EQ(report.similar, (QStringList{batch[0], batch[2]}));
        EXPECT_TRUE(report.failed.isEmpty());
        EXPECT_EQ(lib->Count, c.count);
        EXPECT_EQ(report.added.size(), c.count - 2);
        // The file now describes every tile, so the next use reads it.
        EXPECT_EQ(ReadFileBytes(GetFingerprintFileName(folder)).size(), 12 + c.count * 336);
    }
}

// The fast fingerprint (whole-number sums read in place) against the plain definition
// (a converted copy summed in doubles), on tiles of every size and layout a library or a
// project meets, including pictures with transparent pixels, where the copy differs.
TEST(TileFingerprints, TheFastFingerprintIsThePlainOne)
{
    struct Case {
        const char* name;
        int w, h;
        QImage::Format format;
        bool holes; // some pixels half or fully transparent
    };
    const Case cases[] = {
        {"400 x 400 ready tile", 400, 400, QImage::Format_ARGB32_Premultiplied, false},
        {"200 x 200, opaque format", 200, 200, QImage::Format_RGB32, false},
        {"straight alpha, all opaque", 333, 250, QImage::Format_ARGB32, false},
        {"odd sizes", 97, 61, QImage::Format_ARGB32_Premultiplied, false},
        {"smaller than the 32 x 32 grid", 17, 9, QImage::Format_RGB32, false},
        {"one pixel", 1, 1, QImage::Format_ARGB32_Premultiplied, false},
        {"a thin strip", 1000, 3, QImage::Format_ARGB32_Premultiplied, false},
        {"transparent pixels, premultiplied", 120, 90, QImage::Format_ARGB32_Premultiplied, true},
        {"transparent pixels, straight", 120, 90, QImage::Format_ARGB32, true},
        {"another format", 150, 100, QImage::Format_RGB888, false},
    };
    // Each case uses seed for the scene and seed + 1 for the noise, then moves on by two for the
    // next case.
    quint32 seed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is drawn at least 8 x 8 and cropped to the case size with copy. It is then
        // converted to straight-alpha ARGB32, so setPixel below can write alpha before the final
        // conversion to the case's format.
        QImage img = reshoot(scene(std::max(c.w, 8), std::max(c.h, 8), seed), 0, 0, 0, seed + 1)
                         .copy(0, 0, c.w, c.h)
                         .convertToFormat(QImage::Format_ARGB32);
        seed += 2;
        // On every third row, starting at x = y % 7 and stepping by 5, pixels keep their colour
        // but get alpha 0x80 at odd x and 0 at even x; on row 3 that is x = 3 (half), 8 (clear),
        // 13 (half) and so on.
        if (c.holes)
            for (int y = 0; y < img.height(); y += 3)
                for (int x = y % 7; x < img.width(); x += 5)
                    img.setPixel(x, y, (img.pixel(x, y) & 0x00FFFFFFu) | (x % 2 ? 0x80000000u : 0u));
        img = img.convertToFormat(c.format);
        const TileFingerprint fast = FingerprintOfTile(img);
        const TileFingerprint plain = FingerprintOfTilePlain(img);
        EXPECT_TRUE(plain.valid);
        // dctHash and layout are compared on their own first, so a failure names the part that
        // differs; then the whole fingerprint is compared.
        EXPECT_EQ(fast.dctHash, plain.dctHash);
        EXPECT_EQ(fast.layout, plain.layout);
        EXPECT_EQ(fast, plain);
    }
}
