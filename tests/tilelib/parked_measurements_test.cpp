// The library's measurements given back while a mosaic is drawn and read back from the
// catalogue they were loaded from.

#include "tilelib/parked_measurements.h"

#include "tests/support/tilelib_fixtures.h"
#include "tilelib/tilelib.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<char> bytesOf(const TTilelib& lib)
{
    const auto* raw = reinterpret_cast<const char*>(static_cast<const TTilelibData*>(&lib));
    return std::vector<char>(raw, raw + kTilelibFileSize);
}

class ParkedMeasurements : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        std::vector<FixtureTile> tiles;
        const TAlphaColor colours[] = {0xFFE02020, 0xFF2020E0, 0xFF20C040, 0xFFF0F020, 0xFF806040};
        for (int i = 0; i < 5; ++i)
            tiles.push_back(FixtureTile{QStringLiteral("tile%1.png").arg(i), colours[i], {}});
        ASSERT_TRUE(MakeFixtureTilelib(dir.path(), tiles, {.widthPx = 16, .heightPx = 16}));
        catalogue = GetTilelibFileName(dir.path());
    }
    // A library loaded from the catalogue, as `mosaic create` loads it.
    std::unique_ptr<TTilelib> load()
    {
        auto lib = std::make_unique<TTilelib>();
        EXPECT_TRUE(lib->LoadTilelib(catalogue).ok());
        return lib;
    }
    QTemporaryDir dir;
    QString catalogue;
};

} // namespace

TEST_F(ParkedMeasurements, KeepTheDrawnFieldsAndComeBackByteForByte)
{
    std::unique_ptr<TTilelib> lib = load();
    ParkedTileMeasurements parked(*lib, catalogue);
    const std::vector<char> before = bytesOf(*lib);
    const std::size_t given = parked.park();
    // Each item's 32 KB of measurements span at least six whole pages.
    EXPECT_GE(given, std::size_t(5 * 6 * 4096));
    EXPECT_EQ(parked.parkedBytes(), given);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TTileItem& item = lib->items[i];
        EXPECT_EQ(item.FileName.get(), QStringLiteral("tile%1.png").arg(i));
        EXPECT_EQ(std::memcmp(&item.ColorInfo.ci1,
                              &reinterpret_cast<const TTilelibData*>(before.data())->items[i].ColorInfo.ci1,
                              sizeof item.ColorInfo.ci1),
                  0);
        // The turned measurements of the middle of the item are given back.
        EXPECT_EQ(item.RotColorInfo[6].ci64[10].rgb, 0u);
    }
    EXPECT_NE(bytesOf(*lib), before);
    ASSERT_TRUE(parked.restore().ok());
    EXPECT_EQ(parked.parkedBytes(), 0u);
    EXPECT_EQ(bytesOf(*lib), before);
}

TEST_F(ParkedMeasurements, WhatDiffersFromTheFileStaysAndACatalogueReplacedMeanwhileDoesNotMatter)
{
    std::unique_ptr<TTilelib> lib = load();
    ParkedTileMeasurements parked(*lib, catalogue);
    // Changed since it was loaded: this item is no longer what the file holds.
    lib->items[2].RotColorInfo[4].ci64[3].rgb ^= 0x00FFFFFFu;
    const std::vector<char> before = bytesOf(*lib);
    // A writer renames a new catalogue over the old one (here: an emptied library).
    auto other = std::make_unique<TTilelib>();
    other->setRootpath(dir.path());
    ASSERT_TRUE(other->SaveTilelib().ok());

    ASSERT_GT(parked.park(), 0u);
    EXPECT_EQ(lib->items[2].RotColorInfo[4].ci64[3].rgb,
              reinterpret_cast<const TTilelibData*>(before.data())->items[2].RotColorInfo[4].ci64[3].rgb)
        << "the changed item stays in memory";
    EXPECT_EQ(lib->items[1].RotColorInfo[4].ci64[3].rgb, 0u);
    ASSERT_TRUE(parked.restore().ok());
    EXPECT_EQ(bytesOf(*lib), before);
}

TEST_F(ParkedMeasurements, AMissingCatalogueParksNothingAndOneWrittenInPlaceIsReported)
{
    std::unique_ptr<TTilelib> lib = load();
    const std::vector<char> before = bytesOf(*lib);
    {
        ParkedTileMeasurements missing(*lib, dir.filePath("no-such-catalogue.dat"));
        EXPECT_EQ(missing.park(), 0u);
        EXPECT_EQ(bytesOf(*lib), before);
        EXPECT_TRUE(missing.restore().ok());
    }
    ParkedTileMeasurements parked(*lib, catalogue);
    ASSERT_GT(parked.park(), 0u);
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 at = qint64(offsetof(TTilelibData, items)) + qint64(sizeof(TTileItem)) * 3 +
                      qint64(offsetof(TTileItem, RotColorInfo)) + 8000;
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(QByteArray(64, '\x7f')), 64);
    file.close();
    const Status restored = parked.restore();
    ASSERT_FALSE(restored.ok());
    EXPECT_TRUE(restored.error().contains(catalogue)) << restored.error().toStdString();
    EXPECT_TRUE(restored.error().contains("changed")) << restored.error().toStdString();
}
