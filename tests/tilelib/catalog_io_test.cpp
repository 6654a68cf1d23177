/*
 * Checks how a tile library is saved to and loaded from its catalogue file. Saving writes a
 * fixed-size image of the library's data. Loading checks a file before copying it back, and free
 * functions read the settings or Count of a catalogue without loading it. In the layout traced
 * below, 800 bytes of settings (Count at 796) are followed by 2049 records of 32556 bytes from
 * offset 800, then 2049 enable bytes from 66708044, giving 66710093 bytes in all. snapshot and
 * sameData compare a TTilelib through its TTilelibData base, whose first kTilelibFileSize bytes
 * mirror the file. Write faults come from setWriteFaultHook, and each test sets it back to
 * nullptr.
 */
#include "tilelib/tilelib.h"

#include "imaging/color_convert.h"
#include "platform/file_io.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tilelib_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// Reads a T at any byte offset through memcpy, so unaligned offsets such as 796 work; the value is
// taken in the host byte order.
template <typename T> T at(const QByteArray& bytes, qint64 offset)
{
    T v;
    std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
}

// Copies the whole TTilelibData part of a library so a later sameData call can tell whether a
// refused load touched it; it is heap-allocated because the 2049 records alone take about 66.7 MB.
std::unique_ptr<TTilelibData> snapshot(const TTilelib& lib)
{
    auto copy = std::make_unique<TTilelibData>();
    std::memcpy(copy.get(), static_cast<const TTilelibData*>(&lib), sizeof(TTilelibData));
    return copy;
}

// Compares only the first kTilelibFileSize bytes, the part that mirrors the catalogue; any bytes
// of TTilelibData beyond them are not checked.
bool sameData(const TTilelib& lib, const TTilelibData& data)
{
    return std::memcmp(static_cast<const TTilelibData*>(&lib), &data, kTilelibFileSize) == 0;
}

// Three opaque ARGB tiles; the space in the third name shows that names are stored as given.
std::vector<FixtureTile> threeTiles()
{
    return {{"red.png", 0xFFFF0000, {}}, {"green.png", 0xFF00FF00, {}}, {"blue tile.png", 0xFF0000FF, {}}};
}

// Write fault hook that refuses every write; a hook lets a write through only when it returns
// true.
bool failEveryWrite(const QString&)
{
    return false;
}

} // namespace

TEST(SaveTilelib, AnEmptyLibraryIsStillTheFullSize)
{
    QTemporaryDir dir;
    auto lib = std::make_unique<TTilelib>();
    lib->emptytilelib();
    lib->setRootpath(dir.path());
    ASSERT_TRUE(lib->SaveTilelib().ok());
    // 66710093 = 800 + 2049 × 32556 + 2049: even with Count 0, every record and every enable byte
    // is written.
    EXPECT_EQ(QFileInfo(dir.filePath("imagelib.dat")).size(), 66710093);
}

TEST(SaveTilelib, WritesTheRecordsAtTheirFileOffsets)
{
    QTemporaryDir dir;
    auto lib = MakeFixtureTilelib(dir.path(), threeTiles(), {.save = false});
    ASSERT_TRUE(lib);
    lib->items[0].Usecount = 7;
    lib->items[2].Usecount = 0x01020304;
    // Each item gets a distinct value so it can be found at its own offset, and 0x01020304 has
    // four different bytes, so the stored byte order shows.
    lib->ItemEnable[1] = 0;
    // Insignificant bytes in memory must not reach the file.
    lib->items[1].NewFlag = 1;
    lib->items[1].DelFlag = 1;
    lib->items[1].gap258[0] = 0x55;
    lib->items[0].ColorInfo.ci4[2].hsl.s = 3.5f;
    // Byte 200 of the name lies past its 7 characters, and the file must hold zero there (checked
    // at 512 + 1 + 200).
    lib->cfg.name.chars[200] = 'x';
    ASSERT_TRUE(lib->SaveTilelib().ok());

    const QByteArray f = ReadFileBytes(dir.filePath("imagelib.dat"));
    ASSERT_EQ(f.size(), 66710093);
    // Count takes the last four bytes of the 800-byte settings block.
    EXPECT_EQ(at<std::int32_t>(f, 796), 3);
    EXPECT_EQ(at<std::int32_t>(f, 784), 24); // widthPx
    EXPECT_EQ(at<std::int32_t>(f, 788), 16); // heightPx
    EXPECT_EQ(at<std::int32_t>(f, 776), 2);  // SizeUnit mm
    EXPECT_EQ(at<float>(f, 768), 8.5f);      // Widthf
    EXPECT_EQ(at<float>(f, 780), 200.0f);    // DPI
    // Short strings are stored as a length byte followed by the characters: 7 then Fixture at 512,
    // and 3 then N/A at 256.
    EXPECT_EQ(f.mid(512, 8), QByteArray("\x07"
                                        "Fixture"));
    EXPECT_EQ(f.mid(256, 4), QByteArray("\x03N/A"));
    EXPECT_EQ(f.at(512 + 1 + 200), '\0');

    // Records are 32556 bytes apart from 800, so record 1 begins at 33356 and record 2 at 65912.
    const qint64 item1 = 800 + 32556;
    EXPECT_EQ(f.mid(800, 8), QByteArray("\x07red.png"));
    EXPECT_EQ(f.mid(item1, 10), QByteArray("\x09green.png"));
    EXPECT_EQ(f.mid(800 + 2 * 32556, 14), QByteArray("\x0d"
                                                     "blue tile.png"));
    // Usecount lies at +260 in each record, and record 2's 0x01020304 must come back whole.
    EXPECT_EQ(at<std::int32_t>(f, 800 + 260), 7);
    EXPECT_EQ(at<std::int32_t>(f, 800 + 2 * 32556 + 260), 0x01020304);
    // Bytes +256 to +259 of record 1 come out zero although NewFlag and DelFlag were 1 in memory.
    EXPECT_EQ(f.mid(item1 + 256, 4), QByteArray(4, '\0'));

    // ColorInfo at 264: ci1.rgb at +28 (bytes B, G, R, A), the first RotColorInfo at 2748.
    EXPECT_EQ(at<TAlphaColor>(f, 800 + 264 + 28), 0xFFFF0000u);
    EXPECT_EQ(at<TAlphaColor>(f, item1 + 264 + 28), 0xFF00FF00u);
    // A TimgColorInfo takes 2484 bytes (ci1 of 36, four ci4 of 36, 64 ci64 of 36).
    // RotColorInfo[11] therefore starts at 2748 + 11 × 2484 = 30072 and ends the record at exactly
    // 32556. A uniform tile has the same rgb in every turn.
    EXPECT_EQ(at<TAlphaColor>(f, item1 + 2748 + 11 * 2484 + 28), 0xFF00FF00u);
    EXPECT_EQ(at<float>(f, 800 + 264), 53.0f); // red's L
    // ci4[2] starts at 264 + 36 + 72, its hsl at +16 and hsl.s 4 bytes further; the 3.5 set in
    // memory must be stored as 0.
    EXPECT_EQ(at<float>(f, 800 + 264 + 36 + 2 * 36 + 16 + 4), 0.0f);

    // Enable bytes start at 800 + 2049 × 32556 = 66708044. Items 0 and 2 are enabled, item 1 was
    // disabled, and item 3, past Count, is zero.
    EXPECT_EQ(f.at(66708044), 1);
    EXPECT_EQ(f.at(66708045), 0);
    EXPECT_EQ(f.at(66708046), 1);
    EXPECT_EQ(f.at(66708047), 0);
}

TEST(SaveTilelib, RefusesALibraryWithoutAFolder)
{
    auto lib = std::make_unique<TTilelib>();
    lib->emptytilelib();
    const Status st = lib->SaveTilelib();
    ASSERT_FALSE(st.ok());
    // With no folder set, the save fails and the message names the catalogue file.
    EXPECT_TRUE(st.error().contains("imagelib.dat")) << st.error().toStdString();
}

TEST(SaveTilelib, AFailedWriteKeepsThePreviousCatalogue)
{
    QTemporaryDir dir;
    auto lib = MakeFixtureTilelib(dir.path(), threeTiles());
    ASSERT_TRUE(lib);
    const QByteArray before = ReadFileBytes(dir.filePath("imagelib.dat"));
    // Changing Count makes the new catalogue differ, so an unchanged file proves the old one was
    // kept rather than rewritten with equal bytes.
    lib->Count = 1;
    setWriteFaultHook(&failEveryWrite);
    const Status st = lib->SaveTilelib();
    // The hook is reset before any assertion, so a failing ASSERT cannot leave writes failing for
    // later tests.
    setWriteFaultHook(nullptr);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("imagelib.dat"));
    EXPECT_EQ(ReadFileBytes(dir.filePath("imagelib.dat")), before);
}

TEST(LoadTilelib, ReadsBackWhatWasSaved)
{
    QTemporaryDir dir;
    auto saved = MakeFixtureTilelib(dir.path(), threeTiles());
    ASSERT_TRUE(saved);
    auto loaded = std::make_unique<TTilelib>();
    ASSERT_TRUE(loaded->LoadTilelib(dir.filePath("imagelib.dat")).ok());
    EXPECT_EQ(loaded->Count, 3);
    EXPECT_EQ(loaded->cfg.name.get(), "Fixture");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Whole records must round-trip byte for byte, colour data included.
        EXPECT_EQ(std::memcmp(&loaded->items[i], &saved->items[i], sizeof(TTileItem)), 0);
        EXPECT_EQ(loaded->ItemEnable[i], 1);
        EXPECT_TRUE(QFileInfo::exists(loaded->GetFullName(i)));
        EXPECT_TRUE(QFileInfo::exists(loaded->GetsourceName(i)));
    }
    // The folder comes from where the catalogue file is and ends in a separator.
    EXPECT_EQ(loaded->cfg.Rootpath.get(), QDir(dir.path()).absolutePath() + "/");
}

TEST(LoadTilelib, TakesTheFolderFromWhereTheCatalogueIsNow)
{
    QTemporaryDir root;
    const QString first = root.filePath("first");
    const QString moved = root.filePath("moved");
    ASSERT_TRUE(MakeFixtureTilelib(first, threeTiles()));
    // Renaming after the save leaves the stored Rootpath pointing at a folder that no longer
    // exists.
    ASSERT_TRUE(QDir().rename(first, moved));

    auto lib = std::make_unique<TTilelib>();
    ASSERT_TRUE(lib->LoadTilelib(moved + "/imagelib.dat").ok());
    EXPECT_EQ(lib->cfg.Rootpath.get(), moved + "/");
    EXPECT_EQ(lib->GetFullName(2), moved + "/ready/blue tile.png");
    EXPECT_EQ(lib->GetsourceName(0), moved + "/source/red.png");
    EXPECT_TRUE(QFileInfo::exists(lib->GetFullName(1)));
}

TEST(LoadTilelib, AcceptsAnOlder1025RecordCatalogue)
{
    // Built here byte by byte: settings, Count 131, 1025 item records, 1025 enable bytes.
    QTemporaryDir dir;
    // 33371725 = 800 + 1025 × 32556 + 1025, the size of a catalogue with 1025 records.
    QByteArray f(33371725, '\0');
    TtileLibCfg cfg = DefaultTilelibCfg();
    // A foreign folder in the record, which the load must replace with the file's real folder.
    cfg.Rootpath.set("C:\\Somewhere\\Else\\");
    cfg.name.set("Sample");
    cfg.Widthf = cfg.Heightf = 8.5f;
    cfg.SizeUnit = kTileUnitMm;
    cfg.DPI = 200;
    // 66 × 66 differs from the 400 × 300 defaults, so the values read back must come from the
    // file.
    cfg.widthPx = cfg.heightPx = 66;
    std::memcpy(f.data(), &cfg, sizeof cfg);
    const std::int32_t count = 131;
    std::memcpy(f.data() + 796, &count, 4);
    for (int i = 0; i < 1025; ++i) {
        TTileItem item;
        std::memset(&item, 0, sizeof item);
        item.FileName.set(QStringLiteral("t%1.jpg").arg(i));
        item.Usecount = i;
        // Record i gets red value i % 256, so record 300 reads back 44.
        CompleteColorInfo(item.ColorInfo.ci1, i % 256, 0, 0);
        std::memcpy(f.data() + 800 + qint64(i) * 32556, &item, sizeof item);
    }
    for (int i = 0; i < 1025; ++i)
        f[800 + 1025 * 32556 + i] = char(i % 2 ? 1 : 2);
    const QString path = dir.filePath("imagelib.dat");
    ASSERT_TRUE(writeFileAtomically(path, f).ok());

    auto lib = std::make_unique<TTilelib>();
    // Every enable byte is set to 7 and two records past 1025 are filled, to show the short file
    // overwrites only the bytes it covers.
    std::memset(lib->ItemEnable, 7, sizeof lib->ItemEnable);
    lib->items[1026].FileName.set("kept.png");
    lib->items[2048].Usecount = 99;
    ASSERT_TRUE(lib->LoadTilelib(path).ok());

    EXPECT_EQ(lib->Count, 131);
    EXPECT_EQ(lib->cfg.widthPx, 66);
    EXPECT_EQ(lib->cfg.heightPx, 66);
    EXPECT_EQ(lib->cfg.SizeUnit, 2);
    EXPECT_EQ(lib->cfg.DPI, 200.0f);
    EXPECT_EQ(lib->cfg.name.get(), "Sample");
    EXPECT_EQ(lib->items[0].FileName.get(), "t0.jpg");
    EXPECT_EQ(lib->items[1024].FileName.get(), "t1024.jpg");
    EXPECT_EQ(lib->items[1024].Usecount, 1024);
    EXPECT_EQ(lib->items[300].ColorInfo.ci1.rgba.r, 300 % 256);
    // The file's enable bytes land at the start of record 1025; ItemEnable is untouched.
    const auto* rec1025 = reinterpret_cast<const unsigned char*>(&lib->items[1025]);
    EXPECT_EQ(rec1025[0], 2);
    EXPECT_EQ(rec1025[1], 1);
    EXPECT_EQ(rec1025[1024], 2);
    for (int i = 0; i < kTileCapacity; ++i)
        ASSERT_EQ(lib->ItemEnable[i], 7) << i;
    EXPECT_EQ(lib->items[1026].FileName.get(), "kept.png");
    EXPECT_EQ(lib->items[2048].Usecount, 99);
    // The stored folder is not relied on.
    EXPECT_EQ(lib->cfg.Rootpath.get(), QDir(dir.path()).absolutePath() + "/");
}

TEST(LoadTilelib, ReadsALongerFileUpToTheCurrentSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(MakeFixtureTilelib(dir.path(), threeTiles()));
    const QString path = dir.filePath("imagelib.dat");
    QByteArray f = ReadFileBytes(path);
    // 100 bytes past the full size, which the load must ignore while still succeeding.
    f.append(QByteArray(100, '\x5A'));
    ASSERT_TRUE(writeFileAtomically(path, f).ok());
    auto lib = std::make_unique<TTilelib>();
    ASSERT_TRUE(lib->LoadTilelib(path).ok());
    EXPECT_EQ(lib->Count, 3);
    EXPECT_EQ(lib->ItemEnable[2], 1);
}

TEST(LoadTilelib, RefusesBrokenCataloguesAndLeavesTheLibraryAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(MakeFixtureTilelib(dir.filePath("good"), threeTiles()));
    const QByteArray good = ReadFileBytes(dir.filePath("good/imagelib.dat"));

    // Each lambda copies the good catalogue and patches one 4-byte field: Count at 796, or a float
    // at a given offset.
    auto withCount = [&](std::int32_t count) {
        QByteArray f = good;
        std::memcpy(f.data() + 796, &count, 4);
        return f;
    };
    auto withFloat = [&](qsizetype at, float v) {
        QByteArray f = good;
        std::memcpy(f.data() + at, &v, 4);
        return f;
    };
    // Offsets within a record: ColorInfo at 264, and RotColorInfo[11] at 264 + 12 × 2484 = 30072.
    // Its ci64[63].Lab.Z lies a further 180 + 63 × 36 + 8 bytes on.
    constexpr qsizetype item1 = 800 + 32556, colorInfo = 264, rot11 = 264 + 2484 * 12;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* mentions;
    };
    // Count must lie in 0 to 2048, so 2049 is refused. Floats must be finite and either 0 or
    // inside the stated range, which rules out 1e-40. Short files are refused by their byte count,
    // and errors inside a record name the tile and the field.
    const Case cases[] = {
        {"negative Count", withCount(-1), "Count is -1"},
        {"Count far too large", withCount(5000), "Count is 5000"},
        {"Count of the capacity", withCount(2049), "Count is 2049"},
        {"empty file", QByteArray(), "0 bytes"},
        {"cut inside the settings", good.left(700), "700 bytes"},
        {"cut before its items end", good.left(800 + 2 * 32556 + 10), "too short for its 3 tiles"},
        {"NaN width", withFloat(768, nan), "Widthf is nan, 0 or a finite value from 0.0001 to 100000 expected"},
        {"infinite DPI", withFloat(780, inf), "DPI is inf, 0 or a finite value from 1 to 100000 expected"},
        {"denormal height", withFloat(772, 1e-40f), "Heightf is 9.99995e-41"},
        {"tile pixels beyond a bitmap", withCount(3).replace(784, 4, QByteArray("\x00\x00\x01\x00", 4)),
         "widthPx is 65536, a finite value from 0 to 8192 expected"},
        {"NaN colour", withFloat(item1 + colorInfo, nan), "tile 1 ColorInfo.ci1.Lab.X is nan"},
        {"infinite rotated colour", withFloat(item1 + rot11 + 180 + 63 * 36 + 8, -inf),
         "tile 1 RotColorInfo[11].ci64[63].Lab.Z is -inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad/%1/imagelib.dat").arg(c.name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(writeFileAtomically(path, c.bytes).ok());

        auto lib = std::make_unique<TTilelib>();
        // Each case starts from a library loaded from the good file, then Usecount 42 makes memory
        // differ from that file, so any partial copy from the bad file would show in sameData.
        ASSERT_TRUE(lib->LoadTilelib(dir.filePath("good/imagelib.dat")).ok());
        lib->items[0].Usecount = 42;
        const auto before = snapshot(*lib);
        const Status st = lib->LoadTilelib(path);
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(path)) << st.error().toStdString();
        EXPECT_TRUE(st.error().contains(c.mentions)) << st.error().toStdString();
        EXPECT_TRUE(sameData(*lib, *before));
        // A refused load keeps the library's folder as well as its data.
        EXPECT_EQ(lib->rootPath(), QDir(dir.filePath("good")).absolutePath() + "/");
    }

    auto lib = std::make_unique<TTilelib>();
    // A missing file is refused with its path in the message.
    const Status missing = lib->LoadTilelib(dir.filePath("nowhere/imagelib.dat"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("nowhere/imagelib.dat"));
}

TEST(LoadTilelib, AcceptsAFullCount)
{
    QTemporaryDir dir;
    auto lib = std::make_unique<TTilelib>();
    lib->emptytilelib();
    lib->setRootpath(dir.path());
    // 2048 is the largest Count accepted, and item 2047 is the last counted record.
    lib->Count = 2048;
    lib->items[2047].FileName.set("last.png");
    ASSERT_TRUE(lib->SaveTilelib().ok());
    auto loaded = std::make_unique<TTilelib>();
    ASSERT_TRUE(loaded->LoadTilelib(dir.filePath("imagelib.dat")).ok());
    EXPECT_EQ(loaded->Count, 2048);
    EXPECT_EQ(loaded->items[2047].FileName.get(), "last.png");
}

TEST(LoadTilelib, AFolderTheStoredTextCannotHoldStillGivesWorkingPaths)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString folder;
    };
    // Neither folder can be stored exactly in the 255-character record text: one has Cyrillic
    // letters, the other runs past 240 characters plus the temporary folder.
    const Case cases[] = {
        {"characters outside the code page", dir.filePath(QStringLiteral("Библиотека"))},
        {"longer than 255 characters", dir.filePath(QString(120, 'a') + "/" + QString(120, 'b') + "/lib")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MakeFixtureTilelib(c.folder, threeTiles()));
        auto lib = std::make_unique<TTilelib>();
        ASSERT_TRUE(lib->LoadTilelib(c.folder + "/imagelib.dat").ok());
        // The record holds some other text of at most 255 characters, yet rootPath() and
        // GetFullName still give the real folder.
        EXPECT_NE(lib->cfg.Rootpath.get(), c.folder + "/");
        EXPECT_LE(lib->cfg.Rootpath.length(), 255);
        EXPECT_EQ(lib->rootPath(), c.folder + "/");
        EXPECT_TRUE(QFileInfo::exists(lib->GetFullName(0))) << lib->GetFullName(0).toStdString();
        // Writing another folder into the record takes over.
        lib->cfg.Rootpath.set("/elsewhere");
        EXPECT_EQ(lib->GetFullName(0), "/elsewhere/ready/red.png");
    }
}

TEST(GetFullName, JoinsTheFolderWithOrWithoutATrailingSeparator)
{
    auto lib = std::make_unique<TTilelib>();
    lib->Count = 1;
    lib->items[0].FileName.set("a.jpg");
    lib->cfg.Rootpath.set("/data/lib");
    // Rootpath is joined with ready/ or source/ and the item's name, with one separator added only
    // when Rootpath lacks it.
    const QString typed = lib->GetFullName(0);
    const QString typedSource = lib->GetsourceName(0);
    lib->cfg.Rootpath.set("/data/lib/");
    EXPECT_EQ(lib->GetFullName(0), typed);
    EXPECT_EQ(lib->GetsourceName(0), typedSource);
    EXPECT_EQ(typed, "/data/lib/ready/a.jpg");
    EXPECT_EQ(typedSource, "/data/lib/source/a.jpg");
}

TEST(Emptytilelib, KeepsColourDataButClearsNamesCountAndSettings)
{
    QTemporaryDir dir;
    auto lib = std::make_unique<TTilelib>();
    ASSERT_TRUE(MakeFixtureTilelib(dir.path(), threeTiles()));
    ASSERT_TRUE(lib->LoadTilelib(dir.filePath("imagelib.dat")).ok());
    // A named record past Count shows that the names of all kTileCapacity records are cleared, not
    // only the counted ones.
    lib->items[2000].FileName.set("stale.png");
    lib->emptytilelib();
    EXPECT_EQ(lib->Count, 0);
    for (int i = 0; i < kTileCapacity; ++i)
        ASSERT_TRUE(lib->items[i].FileName.empty()) << i;
    // Colour data and enable bytes survive, while the settings return to the 400 × 300 N/A
    // defaults and the folder is forgotten.
    EXPECT_EQ(lib->items[1].ColorInfo.ci1.rgb, 0xFF00FF00u);
    EXPECT_EQ(lib->ItemEnable[2], 1);
    EXPECT_EQ(lib->cfg.widthPx, 400);
    EXPECT_EQ(lib->cfg.heightPx, 300);
    EXPECT_EQ(lib->cfg.shape, 0);
    EXPECT_EQ(lib->cfg.name.get(), "N/A");
    EXPECT_EQ(lib->cfg.brand.get(), "N/A");
    EXPECT_TRUE(lib->rootPath().isEmpty());
}

TEST(ZeroUsecount, ClearsTheCountsOfTheLibrarysItemsOnly)
{
    auto lib = std::make_unique<TTilelib>();
    // Only the first Count items are reset, so items 3 and 4 keep 13 and 14.
    lib->Count = 3;
    for (int i = 0; i < 5; ++i)
        lib->items[i].Usecount = 10 + i;
    lib->ZeroUsecount();
    EXPECT_EQ(lib->items[0].Usecount, 0);
    EXPECT_EQ(lib->items[2].Usecount, 0);
    EXPECT_EQ(lib->items[3].Usecount, 13);
    EXPECT_EQ(lib->items[4].Usecount, 14);
}

TEST(CatalogueFunctions, NameAndReadPartsOfALibraryFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("lib");
    EXPECT_EQ(GetTilelibFileName(folder), folder + "/imagelib.dat");
    EXPECT_EQ(GetTilelibFileName(folder + "/"), folder + "/imagelib.dat");
    EXPECT_EQ(GetPreviewFileName(folder), folder + "/preview.jpg");

    EXPECT_FALSE(IsTilelibFolder(folder));
    // Before the library exists, the readers give Count 0 and the default settings instead of an
    // error.
    EXPECT_EQ(ReadTilelibCount(GetTilelibFileName(folder)), 0);
    TtileLibCfg missing = ReadTilelibCfg(GetTilelibFileName(folder));
    EXPECT_EQ(missing.name.get(), "N/A");
    EXPECT_EQ(missing.widthPx, 400);

    ASSERT_TRUE(MakeFixtureTilelib(folder, threeTiles(), {.name = "Three", .widthPx = 30, .heightPx = 20}));
    EXPECT_TRUE(IsTilelibFolder(folder));
    EXPECT_EQ(ReadTilelibCount(GetTilelibFileName(folder)), 3);
    const TtileLibCfg cfg = ReadTilelibCfg(GetTilelibFileName(folder));
    EXPECT_EQ(cfg.name.get(), "Three");
    EXPECT_EQ(cfg.widthPx, 30);
    EXPECT_EQ(cfg.heightPx, 20);
    EXPECT_EQ(cfg.DPI, 200.0f);

    // A folder merely named like the catalogue is not a library.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("odd/imagelib.dat")));
    EXPECT_FALSE(IsTilelibFolder(dir.filePath("odd")));

    // A file cut inside the settings keeps the fields it covers (name and brand end
    // before byte 700) and the defaults for the rest.
    const QString cut = dir.filePath("cut.dat");
    ASSERT_TRUE(writeFileAtomically(cut, ReadFileBytes(GetTilelibFileName(folder)).left(700)).ok());
    EXPECT_EQ(ReadTilelibCfg(cut).name.get(), "Three");
    EXPECT_EQ(ReadTilelibCfg(cut).widthPx, 400);

    // A stub shorter than the settings keeps the defaults and counts nothing.
    const QString stub = dir.filePath("stub.dat");
    // 500 bytes end before the name at 512 and before Count at 796.
    ASSERT_TRUE(writeFileAtomically(stub, QByteArray(500, '\x01')).ok());
    EXPECT_EQ(ReadTilelibCfg(stub).name.get(), "N/A");
    EXPECT_EQ(ReadTilelibCount(stub), 0);
}

TEST(DefaultTilelibCfg, IsNamedNAAt400By300)
{
    const TtileLibCfg c = DefaultTilelibCfg();
    EXPECT_EQ(c.brand.get(), "N/A");
    EXPECT_EQ(c.name.get(), "N/A");
    EXPECT_EQ(c.widthPx, 400);
    EXPECT_EQ(c.heightPx, 300);
    EXPECT_EQ(c.shape, 0);
    EXPECT_TRUE(c.Rootpath.empty());
}
