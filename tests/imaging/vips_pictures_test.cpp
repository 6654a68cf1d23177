// The phone and camera formats that picture_io reads through libvips: HEIC, AVIF, WebP,
// JPEG XL and TIFF, upright, shrunk on load, within the size limit, with the messages of
// the Qt road.

#include "imaging/picture_io.h"
#include "imaging/vips_pictures.h"

#include "tests/support/file_bytes.h"
#include "tests/support/phone_photos.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Every constant is fully opaque, because colourNear also compares alpha and the loaded pictures
// are expected to be opaque.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Four quadrants: red, green / blue, white.
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor::fromRgba(kRed));
    // w - w / 2 and h - h / 2 make the right and bottom quadrants absorb the odd pixel, so no
    // column or row is left unpainted when a size is odd.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor::fromRgba(kGreen));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor::fromRgba(kBlue));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor::fromRgba(kWhite));
    return img;
}

::testing::AssertionResult colourNear(const QImage& img, int x, int y, QRgb expected, int tolerance)
{
    // Each of the four channels must fall within the tolerance on its own; one channel out of
    // range is enough to fail.
    const QRgb got = img.pixelColor(x, y).rgba();
    const int d[] = {qRed(got) - qRed(expected), qGreen(got) - qGreen(expected), qBlue(got) - qBlue(expected),
                     qAlpha(got) - qAlpha(expected)};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << expected;
    return ::testing::AssertionSuccess();
}

// Writes `picture` as `path` in the format its extension names. HEIC and AVIF come from
// heif-enc, the others from the encoders of picture_io (WebP and JPEG XL through libvips,
// TIFF through Qt). `lacking` is set when the machine has no encoder for the format; the
// message says why it failed.
struct Fixture {
    bool lacking = false;
    QString why; // empty on success
};
Fixture writeFixture(const QImage& picture, const QString& path, int heifThumbnail = 0)
{
    // The text after the last dot, so "photo.heic" gives "heic".
    const QString suffix = path.section(QLatin1Char('.'), -1);
    if (suffix == QLatin1String("heic") || suffix == QLatin1String("avif")) {
        const QString why = WriteWithHeifEnc(picture, path, heifThumbnail);
        // Only a message mentioning "not installed" counts as a missing encoder. Any other
        // heif-enc error is a real failure.
        return {why.contains(QLatin1String("not installed")), why};
    }
    // WebP and JPEG XL are saved through libvips, so a libvips build without that saver is
    // recorded as lacking before SavePicture is ever called.
    if ((suffix == QLatin1String("webp") || suffix == QLatin1String("jxl")) && !imaging::VipsSavesSuffix(suffix))
        return {true, QStringLiteral("this libvips has no .%1 saver").arg(suffix)};
    const Status s = SavePicture(picture, path);
    // TIFF always goes through SavePicture, and its errors are never treated as a missing encoder.
    return {false, s.ok() ? QString() : s.error()};
}

// Reports a fixture that could not be made: a failure, unless the machine lacks the
// encoder, which is collected for a skip at the end of the test.
bool usable(const Fixture& fixture, QStringList& lacking)
{
    // An empty message is the only sign of success.
    if (fixture.why.isEmpty()) return true;
    if (fixture.lacking)
        lacking << fixture.why;
    else
        ADD_FAILURE() << "cannot make the fixture: " << fixture.why.toStdString();
    return false;
}

// Used at the end of a test, so that every available format is checked before the skip is
// reported.
#define SKIP_FOR_LACKING(lacking)                                                                                      \
    if (!(lacking).isEmpty()) GTEST_SKIP() << "formats not tested on this machine: " << (lacking).join("; ").toStdString()

const char* const kFormats[] = {"heic", "avif", "webp", "jxl", "tif"};

} // namespace

TEST(VipsPictures, ReadsEveryPhoneFormatAsTheWorkingBitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lacking;
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("photo.%1").arg(QLatin1String(format)));
        if (!usable(writeFixture(quadrants(64, 48), path), lacking)) continue;
        // Only the first 4096 bytes are passed in, so detection has to work from the start of the
        // file alone.
        EXPECT_TRUE(imaging::IsVipsPicture(ReadFileBytes(path).left(4096))) << "takes the libvips road";
        // From a file and from bytes in memory, whatever the name says.
        const Result<QImage> fromFile = LoadPicture(path);
        // The name says .jpg, so the decoder has to be chosen from the bytes and not from the
        // name.
        const Result<QImage> fromBytes = LoadPictureFromBytes(ReadFileBytes(path), QStringLiteral("x.jpg"));
        for (const Result<QImage>* loaded : {&fromFile, &fromBytes}) {
            ASSERT_TRUE(loaded->ok()) << loaded->error().toStdString();
            const QImage& img = **loaded;
            EXPECT_EQ(img.size(), QSize(64, 48));
            EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(img.devicePixelRatio(), 1.0);
            // Each probe sits in the middle of a 32 x 24 quadrant of the 64 x 48 picture. The
            // tolerance of 24 allows for lossy encoders.
            EXPECT_TRUE(colourNear(img, 8, 8, kRed, 24));
            EXPECT_TRUE(colourNear(img, 56, 8, kGreen, 24));
            EXPECT_TRUE(colourNear(img, 8, 40, kBlue, 24));
            EXPECT_TRUE(colourNear(img, 56, 40, kWhite, 24));
        }
    }
    SKIP_FOR_LACKING(lacking);
}

TEST(VipsPictures, JpegPngAndBmpStayWithTheQtCodecs)
{
    struct Case {
        const char* name;
        const char* format;
    };
    const Case cases[] = {{"JPEG", "JPEG"}, {"PNG", "PNG"}, {"BMP", "BMP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, c.format).write(quadrants(16, 16)));
        // Bytes encoded by Qt's own JPEG, PNG and BMP writers must not be claimed by libvips.
        EXPECT_FALSE(imaging::IsVipsPicture(bytes));
    }
    EXPECT_FALSE(imaging::IsVipsPicture(QByteArray("not a picture at all")));
}

TEST(VipsPictures, TurnsTiffPhotosUprightFromTheirOrientationTag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Stored 40 x 20, left half red, right half blue.
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(kBlue);
    // The temporary painter goes out of scope at the end of the statement, which ends the painting
    // before the image is written.
    QPainter(&stored).fillRect(0, 0, 20, 20, QColor::fromRgba(kRed));
    struct Case {
        const char* name;
        QImageIOHandler::Transformation transformation;
        QSize size;
        QPoint redAt, blueAt;
    };
    // A 90-degree clockwise turn puts the stored left half (red) on top and swaps the size to 20 x
    // 40. A 180-degree turn moves red to the right-hand side.
    const Case cases[] = {
        {"upright", QImageIOHandler::TransformationNone, QSize(40, 20), QPoint(5, 10), QPoint(35, 10)},
        {"rotate 90 clockwise", QImageIOHandler::TransformationRotate90, QSize(20, 40), QPoint(10, 5),
         QPoint(10, 35)},
        {"rotate 180", QImageIOHandler::TransformationRotate180, QSize(40, 20), QPoint(35, 10), QPoint(5, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("turned.tif"));
        QImageWriter writer(path, "TIFF");
        writer.setTransformation(c.transformation);
        ASSERT_TRUE(writer.write(stored)) << writer.errorString().toStdString();
        // An invalid size asks for a full decode, while 2 x 2 asks the loader to shrink on load.
        for (QSize minSize : {QSize(), QSize(2, 2)}) {
            SCOPED_TRACE(minSize.isValid() ? "shrunk on load" : "full decode");
            const Result<QImage> loaded = LoadPicture(path, PictureLoadOptions{minSize});
            ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
            // The scale is taken from the width actually decoded; the height and both probe points
            // must follow that same scale.
            const double f = minSize.isValid() ? double(loaded->width()) / c.size.width() : 1.0;
            EXPECT_EQ(loaded->height(), qRound(c.size.height() * f));
            EXPECT_TRUE(colourNear(*loaded, int(c.redAt.x() * f), int(c.redAt.y() * f), kRed, 30));
            EXPECT_TRUE(colourNear(*loaded, int(c.blueAt.x() * f), int(c.blueAt.y() * f), kBlue, 30));
        }
    }
}

TEST(VipsPictures, ShrinksOnLoadToTwiceTheRequestedSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lacking;
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("big.%1").arg(QLatin1String(format)));
        // A HEIC/AVIF with the thumbnail phones store beside the picture.
        if (!usable(writeFixture(quadrants(1200, 800), path, /*heifThumbnail=*/320), lacking)) continue;
        // A request of 60 x 40. The test name and the checks below expect at least 120 x 80 back.
        const PictureLoadOptions options{QSize(60, 40)};
        const Result<QImage> loaded = LoadPicture(path, options);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        EXPECT_GE(loaded->width(), 120);
        EXPECT_GE(loaded->height(), 80);
        // Anything under 600 wide proves the picture was reduced on load instead of being decoded
        // at 1200 x 800.
        EXPECT_LT(loaded->width(), 1200 / 2) << "decoded smaller than the photo";
        // The estimate must equal 4 bytes per pixel of the size actually returned.
        EXPECT_EQ(PictureDecodeBytes(path, options), 4LL * loaded->width() * loaded->height());
        EXPECT_TRUE(colourNear(*loaded, loaded->width() / 4, loaded->height() / 4, kRed, 30));
        EXPECT_TRUE(colourNear(*loaded, loaded->width() * 3 / 4, loaded->height() * 3 / 4, kWhite, 30));
        // Without a size the whole photo.
        EXPECT_EQ(PictureDecodeBytes(path), 4LL * 1200 * 800);
    }
    SKIP_FOR_LACKING(lacking);
}

TEST(VipsPictures, RefusesPicturesAbove200MegapixelsFromTheHeader)
{
    // A TIFF header for 20000 x 20000 grey pixels with no pixel data behind it: the
    // header alone must refuse it.
    QByteArray tiff("II\x2A\x00", 4);
    AppendLE32(tiff, 8);
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    // Standard TIFF tags: width, height, bits per sample, compression, photometric, strip offsets,
    // samples per pixel, rows per strip and strip byte counts. Type 3 is SHORT and type 4 is LONG.
    // 20000 * 20000 one-byte pixels gives the byte count of 400,000,000.
    const Entry entries[] = {{256, 4, 20000}, {257, 4, 20000}, {258, 3, 8},   {259, 3, 1},
                             {262, 3, 1},     {273, 4, 200},   {277, 3, 1},   {278, 4, 20000},
                             {279, 4, 400000000}};
    AppendLE16(tiff, quint16(std::size(entries)));
    for (const Entry& e : entries) {
        AppendLE16(tiff, e.tag);
        AppendLE16(tiff, e.type);
        AppendLE32(tiff, 1);
        // Each entry holds a count of 1. A SHORT value takes the first two bytes of the four-byte
        // value field, and the rest is padded with zeros.
        if (e.type == 3) {
            AppendLE16(tiff, quint16(e.value));
            AppendLE16(tiff, 0);
        } else {
            AppendLE32(tiff, e.value);
        }
    }
    // A next-directory offset of 0 ends the chain.
    AppendLE32(tiff, 0);
    tiff.append(QByteArray(64, '\0'));
    ASSERT_TRUE(imaging::IsVipsPicture(tiff));
    const Result<QImage> loaded = LoadPictureFromBytes(tiff, QStringLiteral("huge.tif"));
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().toStdString(),
              "huge.tif: picture is 20000 x 20000 pixels (400.0 megapixels), at most 200 megapixels allowed");
}

TEST(VipsPictures, DamagedPhonePhotosNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cut.heic"));
    const Fixture made = writeFixture(quadrants(256, 256), path);
    // Without heif-enc the file cannot be made, so the test is skipped rather than failed.
    if (made.lacking) GTEST_SKIP() << made.why.toStdString();
    ASSERT_TRUE(made.why.isEmpty()) << made.why.toStdString();
    const QByteArray whole = ReadFileBytes(path);
    const QString cut = dir.filePath(QStringLiteral("half.heic"));
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the first half of the file is kept, producing a truncated HEIC.
    f.write(whole.left(whole.size() / 2));
    f.close();
    const Result<QImage> loaded = LoadPicture(cut);
    ASSERT_FALSE(loaded.ok());
    // The error must begin with the full path of the cut file followed by ": cannot read picture
    // (".
    EXPECT_TRUE(loaded.error().startsWith(cut + QStringLiteral(": cannot read picture ("))) << loaded.error().toStdString();
}

TEST(VipsPictures, WritesThePhoneFormatsItsSaversHave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lacking;
    for (const char* format : {"heic", "heif", "avif", "webp", "jxl"}) {
        SCOPED_TRACE(format);
        // A missing saver is recorded for the skip at the end instead of failing the test.
        if (!imaging::VipsSavesSuffix(QLatin1String(format))) {
            lacking << QStringLiteral("this libvips has no .%1 saver").arg(QLatin1String(format));
            continue;
        }
        const QString path = dir.filePath(QStringLiteral("tile.%1").arg(QLatin1String(format)));
        const Status saved = SavePicture(quadrants(32, 32), path);
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        const Result<QImage> back = LoadPicture(path);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(back->size(), QSize(32, 32));
        EXPECT_TRUE(colourNear(*back, 4, 4, kRed, 30));
        EXPECT_TRUE(colourNear(*back, 28, 28, kWhite, 30));
    }
    SKIP_FOR_LACKING(lacking);
}
