// The direct JPEG read against Qt's reader: for every file, LoadPicture must give what
// the general reader gives (pixels, format, resolution, colour space, messages), whether
// the direct read took the file or left it to Qt.

#include "imaging/jpeg_codec.h"
#include "imaging/picture_io.h"

#include "tests/support/exif_bytes.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Smooth colour ramps with speckles: every chroma and DCT path has work to do.
QImage photoLike(int w, int h, unsigned seed)
{
    // Format_RGB32 keeps every pixel opaque, so the JPEG round trip has no alpha to lose. The
    // gradient runs corner to corner through three colours.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(250, 20, 40));
    g.setColorAt(0.4, QColor(30, 200, 90));
    g.setColorAt(1, QColor(20, 40, 240));
    p.fillRect(img.rect(), g);
    p.end();
    std::mt19937 rng(seed);
    // There is about one speckle per seven pixels: 400 x 400 gets 22857, and 1 x 1 gets none
    // because 1 / 7 is 0. The fixed seed makes every run produce the same bytes.
    for (int i = 0; i < w * h / 7; ++i)
        img.setPixel(int(rng() % unsigned(w)), int(rng() % unsigned(h)), 0xFF000000u | (rng() & 0xFFFFFF));
    return img;
}

// Brace initialisation fills fields in order, so {img, 10} changes only the quality and {img, 90,
// true} also asks for a progressive scan.
struct Written {
    QImage image;
    int quality = 90;
    bool progressive = false;
    bool optimized = false;
};

// Encodes in memory through Qt's JPEG writer. A failed write is recorded as a test failure, but
// the bytes, possibly empty, are still returned.
QByteArray jpegOf(const Written& w)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(w.quality);
    writer.setProgressiveScanWrite(w.progressive);
    writer.setOptimizedWrite(w.optimized);
    EXPECT_TRUE(writer.write(w.image));
    return bytes;
}

// The table below labels this picture "a comment" and expects the direct read to refuse it.
QImage withText(QImage img)
{
    img.setText(QStringLiteral("Description"), QStringLiteral("a tile"));
    return img;
}

// An explicit sRGB colour space is what the "a colour profile" case writes, and the direct read
// must refuse it.
QImage withProfile(QImage img)
{
    img.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return img;
}

QImage withDotsPerCm(QImage img)
{
    img.setDotsPerMeterX(4000); // 40 dots per cm, not a whole number of dots per inch
    // Y differs from X, so a swapped or averaged resolution would show up in the comparisons
    // below.
    img.setDotsPerMeterY(6000);
    return img;
}

QImage grey(int w, int h)
{
    // Grayscale8 gives a one-channel picture. Seed 9 keeps it apart from the colour cases.
    return photoLike(w, h, 9).convertToFormat(QImage::Format_Grayscale8);
}

TEST(DecodePlainJpeg, GivesWhatQtsReaderGives)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool plain; // the direct read takes it
        QSize minSize = QSize();
    };
    // Encoded once and reused: the two scaled cases, the cut-short case and the damaged case all
    // start from these same bytes.
    const QByteArray tile = jpegOf({photoLike(400, 400, 1)});
    const Case cases[] = {
        {"a ready tile, 400 x 400 at quality 90", tile, true},
        {"odd size, 37 x 23", jpegOf({photoLike(37, 23, 2)}), true},
        {"one pixel", jpegOf({photoLike(1, 1, 3)}), true},
        {"quality 10", jpegOf({photoLike(121, 77, 4), 10}), true},
        {"quality 100", jpegOf({photoLike(121, 77, 5), 100}), true},
        {"progressive", jpegOf({photoLike(130, 90, 6), 90, true}), true},
        {"optimised Huffman tables", jpegOf({photoLike(130, 90, 7), 90, false, true}), true},
        {"grey", jpegOf({grey(65, 33)}), true},
        {"resolution in dots per cm", jpegOf({withDotsPerCm(photoLike(40, 40, 8))}), true},
        {"small enough not to be decoded scaled", tile, true, QSize(120, 120)},
        {"decoded scaled for a small drawing", tile, false, QSize(50, 50)},
        {"a comment", jpegOf({withText(photoLike(40, 40, 10))}), false},
        {"a colour profile", jpegOf({withProfile(photoLike(40, 40, 11))}), false},
        {"an EXIF orientation", WithExifOrientation(jpegOf({photoLike(40, 24, 12)}), 6), false},
        {"cut short", tile.left(tile.size() / 2), false},
        {"damaged after the header", tile.left(tile.size() / 2) + QByteArray(tile.size() / 2, '\x55'), false},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'), false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file (p0.jpg, p1.jpg and so on) inside the temporary folder,
        // which is removed along with dir.
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();

        PictureLoadOptions options;
        // The default minSize is empty, which means no scaled decode is asked for.
        options.minSize = c.minSize;
        // The callback decides from the stored size. It returns true when there is no minimum or
        // when a stored side is under four times the minimum. For the 400 x 400 tile, 120 x 120
        // gives 400 < 480, so true, and a direct result is expected. 50 x 50 fails 400 < 200 on
        // both sides, so false, and no direct result is expected.
        const std::optional<QImage> direct = DecodePlainJpeg(c.bytes, kMaxPicturePixels, [&](QSize stored) {
            return c.minSize.isEmpty() || stored.width() < 4 * c.minSize.width() ||
                   stored.height() < 4 * c.minSize.height();
        });
        EXPECT_EQ(direct.has_value(), c.plain);

        // LoadPicture reads the file from disk, which is the path on which the direct read can
        // take part.
        const Result<QImage> loaded = LoadPicture(path, options);
        // Qt's reader: the bytes go through LoadPictureFromBytes, which never reads directly.
        const Result<QImage> qt = LoadPictureFromBytes(c.bytes, path, options);
        // If one side succeeds and the other fails, the whole test stops, because the checks below
        // would dereference a missing image.
        ASSERT_EQ(loaded.ok(), qt.ok());
        if (!qt.ok()) {
            // On failure the two messages must match word for word; both failing is not enough.
            EXPECT_EQ(loaded.error(), qt.error());
            continue;
        }
        // Whichever reader took the file, the result must come out as premultiplied ARGB32.
        EXPECT_EQ(loaded->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(loaded->format(), qt->format());
        EXPECT_EQ(loaded->size(), qt->size());
        // QImage equality compares format, size and every pixel, so even a one-level rounding
        // difference between the decoders fails here.
        EXPECT_TRUE(*loaded == *qt) << "pixels differ";
        EXPECT_EQ(loaded->dotsPerMeterX(), qt->dotsPerMeterX());
        EXPECT_EQ(loaded->dotsPerMeterY(), qt->dotsPerMeterY());
        EXPECT_EQ(loaded->colorSpace(), qt->colorSpace());
        EXPECT_EQ(loaded->devicePixelRatio(), qt->devicePixelRatio());
        // When the direct read took the file, its own result is also compared with Qt's, not only
        // through LoadPicture.
        if (direct) {
            EXPECT_TRUE(*direct == *qt) << "the direct read differs from Qt's";
        }
    }
}

TEST(DecodePlainJpeg, RefusesPicturesAboveTheLimit)
{
    const QByteArray bytes = jpegOf({photoLike(64, 48, 13)});
    // 64 x 48 is 3072 pixels. A limit one below refuses the picture and a limit equal to it
    // accepts it, so the limit is inclusive.
    EXPECT_FALSE(DecodePlainJpeg(bytes, 64 * 48 - 1).has_value());
    EXPECT_TRUE(DecodePlainJpeg(bytes, 64 * 48).has_value());
}

} // namespace

namespace {

// CheckPictureHeader passes what LoadPicture can start to read and refuses the rest
// with LoadPicture's message.
TEST(CheckPictureHeader, AgreesWithLoadPictureBeforeDecoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 50 x 30 JPEG and a 20 x 10 PNG give one valid file in each of two formats Qt's reader
    // knows.
    const QByteArray jpeg = jpegOf({photoLike(50, 30, 20)});
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        photoLike(20, 10, 21).save(&b, "PNG");
    }
    // A JPEG frame header claiming 20000 x 20000 pixels (400 megapixels).
    QByteArray hugeJpeg = jpeg;
    // Finds the first baseline start-of-frame marker. ASSERT_GT also fails when the marker is
    // absent and indexOf returns -1.
    const int sof = hugeJpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // The marker is followed by a two-byte length and a one-byte precision, so offsets 5 to 8 hold
    // the height and then the width, each big-endian.
    hugeJpeg[sof + 5] = char(0x4E);
    hugeJpeg[sof + 6] = char(0x20);
    hugeJpeg[sof + 7] = char(0x4E);
    hugeJpeg[sof + 8] = char(0x20);
    struct Case {
        const char* name;
        QByteArray bytes; // null: no file
        bool passes;
    };
    const Case cases[] = {
        {"a JPEG", jpeg, true},
        {"a JPEG with an EXIF orientation", WithExifOrientation(jpeg, 6), true},
        {"a JPEG cut short after its header", jpeg.left(jpeg.size() / 2), true},
        {"a PNG", png, true},
        {"a JPEG above the pixel limit", hugeJpeg, false},
        // Qt's reader knows a JPEG by its signature and can tell no size: only the decode fails.
        {"a JPEG signature and nothing else", QByteArray("\xFF\xD8\xFF\xE0", 4), true},
        {"text", QByteArray("just some words"), false},
        {"an empty file", QByteArray(""), false},
        {"missing", QByteArray(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("c%1.jpg").arg(n++));
        // A null array writes no file at all. The empty case's array is empty but not null, so it
        // writes a zero-length file.
        if (!c.bytes.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // Only the header is read here, so files cut short after their header still pass even
        // though a full decode of them fails.
        const Status checked = CheckPictureHeader(path);
        EXPECT_EQ(checked.ok(), c.passes);
        // A refusal must carry exactly the message LoadPicture gives for the same file, so
        // checking first never changes the error a user sees.
        if (!checked.ok()) {
            const Result<QImage> loaded = LoadPicture(path);
            ASSERT_FALSE(loaded.ok());
            EXPECT_EQ(checked.error(), loaded.error());
        }
    }
    // A folder path is refused by both functions, again with the same message.
    const Status folder = CheckPictureHeader(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), LoadPicture(dir.path()).error());
}

} // namespace
