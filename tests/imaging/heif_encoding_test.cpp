// HEIC pictures written through libheif's encoder read back through libvips as they were.

#include "imaging/heif_encoding.h"
#include "imaging/picture_io.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(HeifEncoding, HeicTilesReadBackWithTheirColoursAndAlpha)
{
    // The test is skipped rather than failed when the linked libheif cannot encode HEVC.
    if (!imaging::HeicEncoderAvailable()) GTEST_SKIP() << "this libheif has no HEVC encoder";
    struct Case {
        const char* name;
        QRgb left, right; // the picture's two halves
        bool alphaKept;
    };
    // The second case has a fully transparent right half, so its alpha must survive the round
    // trip.
    const Case cases[] = {
        {"opaque", 0xFFD02010, 0xFF1040C0, false},
        {"half transparent", 0xFFD02010, 0x00000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(c.left);
        for (int y = 0; y < 48; ++y)
            for (int x = 32; x < 64; ++x)
                picture.setPixel(x, y, c.right);
        // The name ends in .heic, and the brand check below confirms that HEIC was written.
        const Result<QByteArray> bytes = EncodePicture(picture, QStringLiteral("tile.heic"));
        ASSERT_TRUE(bytes.ok()) << bytes.error().toStdString();
        // Bytes 4 to 11 of an ISO base media file hold the ftyp box type and its major brand.
        EXPECT_TRUE(bytes->mid(4, 8) == QByteArray("ftypheic")) << bytes->left(12).toHex().toStdString();
        const Result<QImage> back = LoadPictureFromBytes(*bytes);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        ASSERT_EQ(back->size(), QSize(64, 48));
        // Pixels are sampled at the middle of each half, away from the x = 32 boundary, where
        // lossy coding blurs colours.
        for (const auto& [x, expected] : {std::pair{8, c.left}, std::pair{56, c.right}}) {
            const QRgb got = back->pixelColor(x, 24).rgba();
            EXPECT_NEAR(qAlpha(got), qAlpha(expected), 2) << "x " << x;
            // Colours are compared only for opaque pixels, with a tolerance of 12 allowed for
            // lossy compression.
            if (qAlpha(expected) == 255) {
                EXPECT_NEAR(qRed(got), qRed(expected), 12) << "x " << x;
                EXPECT_NEAR(qGreen(got), qGreen(expected), 12) << "x " << x;
                EXPECT_NEAR(qBlue(got), qBlue(expected), 12) << "x " << x;
            }
        }
        // An opaque picture must come back fully opaque, and a transparent half must come back
        // below 255.
        EXPECT_EQ(back->pixelColor(56, 24).alpha() < 255, c.alphaKept);
    }
}
