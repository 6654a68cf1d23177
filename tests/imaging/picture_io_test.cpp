/*
 * Checks the picture file functions end to end. SavePicture must pick the format from the
 * extension and keep the old file when a write fails. LoadPicture and LoadPictureFromBytes must
 * recognise formats by content, apply the EXIF orientation, decode JPEG scaled to a requested
 * minimum, and refuse oversized or unreadable data with messages naming the source and the reason.
 * The test pictures use flat colour regions, so a few pixels compared with a per-channel tolerance
 * show whether the whole picture came back the right way round. Small PNG and BMP builders make
 * files that declare huge sizes but carry no pixels, so any size refusal can only come from the
 * header.
 */
#include "imaging/picture_io.h"

#include "platform/file_io.h"
#include "tests/support/exif_bytes.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Opaque ARGB values. colourNear also compares alpha, so the leading FF matters.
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
    // The right and bottom parts take w - w / 2 and h - h / 2, so odd sizes leave no row or column
    // unpainted. For w = 5 the left part is 2 wide and the right part starts at x = 2 and is 3
    // wide.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor::fromRgba(kGreen));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor::fromRgba(kBlue));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor::fromRgba(kWhite));
    return img;
}

// Left half red, right half blue.
QImage halves(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    // Same split as quadrants: a width of 40 gives red on x 0 to 19 and blue on x 20 to 39.
    p.fillRect(0, 0, w / 2, h, QColor::fromRgba(kRed));
    p.fillRect(w / 2, 0, w - w / 2, h, QColor::fromRgba(kBlue));
    return img;
}

::testing::AssertionResult colourNear(const QImage& img, int x, int y, QRgb expected, int tolerance)
{
    // pixelColor returns unpremultiplied values, so premultiplied pictures are compared against
    // plain colours.
    const QRgb got = img.pixelColor(x, y).rgba();
    const int d[] = {qRed(got) - qRed(expected), qGreen(got) - qGreen(expected), qBlue(got) - qBlue(expected),
                     qAlpha(got) - qAlpha(expected)};
    // Every channel, alpha included, must be within the tolerance. The first channel outside it
    // fails with both values printed in hex.
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << expected;
    return ::testing::AssertionSuccess();
}

QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
    return bytes;
}

void putFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(writeFileAtomically(path, bytes).ok());
}

void appendBE32(QByteArray& b, quint32 v)
{
    // Writes the most significant byte first: 0x01020304 appends 01 02 03 04, as PNG lengths,
    // sizes and CRCs require.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

quint32 crc32(const QByteArray& data)
{
    // Computes the CRC-32 that PNG chunks carry, one bit at a time with the reflected polynomial.
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only in that case.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void appendPngChunk(QByteArray& png, const QByteArray& typeAndData)
{
    // The length counts only the data, not the four-letter type, so it is the size minus 4. The
    // CRC covers both type and data.
    appendBE32(png, quint32(typeAndData.size() - 4));
    png += typeAndData;
    appendBE32(png, crc32(typeAndData));
}

// A PNG claiming w x h pixels whose image data is empty.
QByteArray pngHeaderOnly(quint32 w, quint32 h)
{
    // IHDR data is the width, the height, then five one-byte fields.
    QByteArray header("IHDR");
    appendBE32(header, w);
    appendBE32(header, h);
    header.append(QByteArray("\x08\x02\x00\x00\x00", 5)); // 8-bit RGB, no interlace
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    appendPngChunk(png, header);
    // The IDAT chunk has no data, so nothing can be decoded and any refusal must come from the
    // declared size.
    appendPngChunk(png, "IDAT");
    appendPngChunk(png, "IEND");
    return png;
}

// A BMP file and info header claiming w x h 24-bit pixels, with no pixel data.
QByteArray bmpHeaderOnly(quint32 w, quint32 h)
{
    QByteArray bmp("BM");
    // 54 is the 14-byte file header plus the 40-byte info header. The declared file size adds 3
    // bytes per pixel, which is 675000054 for 15000 x 15000 and still fits in 32 bits.
    AppendLE32(bmp, 54 + 3 * w * h);
    AppendLE32(bmp, 0);
    AppendLE32(bmp, 54);
    // These are the info header size, then width, height, one plane and 24 bits per pixel.
    AppendLE32(bmp, 40);
    AppendLE32(bmp, w);
    AppendLE32(bmp, h);
    AppendLE16(bmp, 1);
    AppendLE16(bmp, 24);
    // The info header's last six 32-bit fields are left at zero.
    for (int i = 0; i < 6; ++i)
        AppendLE32(bmp, 0);
    return bmp;
}

} // namespace

TEST(SavePicture, WritesTheFormatItsExtensionNamesAndReadsBack)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray magic, altMagic;
        int tolerance;
    };
    // TIFF may be written in either byte order, hence the second signature. Only the lossy JPEG
    // cases get a tolerance.
    const Case cases[] = {
        {"png", "out.png", QByteArray("\x89PNG", 4), {}, 0},
        {"upper-case png", "OUT.PNG", QByteArray("\x89PNG", 4), {}, 0},
        {"bmp", "out.bmp", "BM", {}, 0},
        {"tif", "out.tif", QByteArray("II\x2A\x00", 4), QByteArray("MM\x00\x2A", 4), 0},
        {"tiff", "out.tiff", QByteArray("II\x2A\x00", 4), QByteArray("MM\x00\x2A", 4), 0},
        {"jpg", "out.jpg", QByteArray("\xFF\xD8\xFF", 3), {}, 12},
        {"jpeg", "out.jpeg", QByteArray("\xFF\xD8\xFF", 3), {}, 12},
    };
    QTemporaryDir dir;
    // 64 x 48 splits at x 32 and y 24. Each sample point is 8 pixels from the outer edges, away
    // from JPEG blur along the quadrant borders.
    const QImage picture = quadrants(64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        const Status saved = SavePicture(picture, path);
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        const QByteArray bytes = ReadFileBytes(path);
        // The file's own signature is checked, because LoadPicture would read any format whatever
        // the extension says.
        EXPECT_TRUE(bytes.startsWith(c.magic) || (!c.altMagic.isEmpty() && bytes.startsWith(c.altMagic)));
        const Result<QImage> loaded = LoadPicture(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        EXPECT_EQ(loaded->format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(loaded->size(), QSize(64, 48));
        EXPECT_TRUE(colourNear(*loaded, 8, 8, kRed, c.tolerance));
        EXPECT_TRUE(colourNear(*loaded, 56, 8, kGreen, c.tolerance));
        EXPECT_TRUE(colourNear(*loaded, 8, 40, kBlue, c.tolerance));
        EXPECT_TRUE(colourNear(*loaded, 56, 40, kWhite, c.tolerance));
    }
}

TEST(SavePicture, JpegIsWrittenAtQuality90)
{
    // Quality shows in the size: a noisy picture at the codec's default (75) is smaller.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + y * 7) % 256, (x * y) % 256));
    QTemporaryDir dir;
    const QString path = dir.filePath("q.jpg");
    ASSERT_TRUE(SavePicture(noise, path).ok());
    QByteArray q90, q75;
    {
        QBuffer b(&q90);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "JPEG");
        w.setQuality(90);
        ASSERT_TRUE(w.write(noise));
    }
    // encode sets no quality, so this uses the writer's default.
    q75 = encode(noise, "JPEG");
    // The saved file must equal Qt's quality 90 output byte for byte. The next check shows that
    // quality changes the bytes, so this equality would not hold at just any quality.
    EXPECT_EQ(ReadFileBytes(path), q90);
    EXPECT_NE(q90.size(), q75.size());
}

TEST(SavePicture, PngAndTiffKeepAlpha)
{
    QImage translucent(8, 8, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 128));
    QTemporaryDir dir;
    for (const char* file : {"a.png", "a.tif"}) {
        SCOPED_TRACE(file);
        const QString path = dir.filePath(file);
        ASSERT_TRUE(SavePicture(translucent, path).ok());
        const Result<QImage> loaded = LoadPicture(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        // Alpha 128 must survive in both formats. A tolerance of 1 absorbs rounding from
        // premultiplying and unpremultiplying.
        EXPECT_TRUE(colourNear(*loaded, 3, 3, 0x80FF0000, 1));
    }
}

TEST(SavePicture, RefusesUnknownExtensionsAndNullPictures)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* file;
        const char* mentions;
    };
    // Each message must name the path and the bad extension (or say there is none), and must list
    // .jpg among the accepted extensions.
    const Case cases[] = {{"gif", "out.gif", ".gif"}, {"no extension", "out", "no extension"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        const Status st = SavePicture(quadrants(8, 8), path);
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(path)) << st.error().toStdString();
        EXPECT_TRUE(st.error().contains(c.mentions)) << st.error().toStdString();
        EXPECT_TRUE(st.error().contains(".jpg")) << "names what is expected";
        EXPECT_FALSE(QFile::exists(path));
    }
    // A null picture is refused as well, and it too leaves no file behind.
    const Status none = SavePicture(QImage(), dir.filePath("x.png"));
    EXPECT_FALSE(none.ok());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}

namespace {
// Used as the write fault hook below, where every save is expected to fail.
bool failEveryWrite(const QString&)
{
    return false;
}
} // namespace

TEST(SavePicture, AFailedWriteKeepsThePreviousPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mainimage.png");
    // A first, successful save gives the bytes that the failing save must leave untouched.
    ASSERT_TRUE(SavePicture(quadrants(16, 16), path).ok());
    const QByteArray before = ReadFileBytes(path);
    setWriteFaultHook(&failEveryWrite);
    const Status st = SavePicture(halves(32, 32), path);
    // The hook is process-wide, so it is cleared before any check runs and later tests write
    // normally.
    setWriteFaultHook(nullptr);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(LoadPicture, RecognisesTheFormatFromTheContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    // PNG bytes are stored under a .jpg name, so only the content can decide the format.
    putFile(path, encode(quadrants(20, 10), "PNG"));
    const Result<QImage> loaded = LoadPicture(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(loaded->size(), QSize(20, 10));
    // A tolerance of 0 would fail a JPEG decode, so passing shows the PNG reader was used.
    EXPECT_TRUE(colourNear(*loaded, 2, 2, kRed, 0)) << "decoded losslessly as the PNG it is";
}

TEST(LoadPicture, AppliesTheExifOrientation)
{
    // Stored 40 x 20, left half red, right half blue.
    const QByteArray plain = encode(halves(40, 20), "JPEG");
    struct Case {
        const char* name;
        int orientation;
        QSize size;
        QPoint redAt, blueAt;
    };
    // EXIF orientation values 1, 6, 3 and 8 cover upright, clockwise, half turn and anticlockwise.
    const Case cases[] = {
        {"upright", 1, QSize(40, 20), QPoint(5, 10), QPoint(35, 10)},
        // A phone held upright: turn clockwise, the left edge comes to the top.
        {"rotate 90 clockwise", 6, QSize(20, 40), QPoint(10, 5), QPoint(10, 35)},
        {"rotate 180", 3, QSize(40, 20), QPoint(35, 10), QPoint(5, 10)},
        {"rotate 90 anticlockwise", 8, QSize(20, 40), QPoint(10, 35), QPoint(10, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QImage> loaded = LoadPictureFromBytes(WithExifOrientation(plain, c.orientation), "phone.jpg");
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        ASSERT_EQ(loaded->size(), c.size);
        // A tolerance of 40 allows for JPEG colour bleed in the flat halves.
        EXPECT_TRUE(colourNear(*loaded, c.redAt.x(), c.redAt.y(), kRed, 40));
        EXPECT_TRUE(colourNear(*loaded, c.blueAt.x(), c.blueAt.y(), kBlue, 40));
    }
}

TEST(LoadPicture, RefusesPicturesAbove200MegapixelsFromTheHeader)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        const char* size;
    };
    // 15000 x 14000 is 210 million pixels and 15000 x 15000 is 225 million, both over the 200
    // megapixel limit.
    const Case cases[] = {
        {"png of 210 megapixels", "huge.png", pngHeaderOnly(15000, 14000), "15000 x 14000"},
        {"bmp of 225 megapixels", "huge.bmp", bmpHeaderOnly(15000, 15000), "15000 x 15000"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        putFile(path, c.bytes);
        const Result<QImage> loaded = LoadPicture(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().contains(path)) << loaded.error().toStdString();
        EXPECT_TRUE(loaded.error().contains(c.size)) << loaded.error().toStdString();
        EXPECT_TRUE(loaded.error().contains("at most 200 megapixels")) << loaded.error().toStdString();
    }
}

TEST(LoadPicture, ReadsPhotosBeyondTheCodecsDefaultAllocationLimit)
{
    // 6000 x 6000 is 144 MB as 32-bit pixels, above Qt's default limit of 128 MB.
    QImage big(6000, 6000, QImage::Format_RGB32);
    big.fill(QColor(10, 200, 30));
    const QByteArray jpeg = encode(big, "JPEG");
    // The source picture is freed before decoding, so two 144 MB pictures are never held at once.
    big = QImage();
    QTemporaryDir dir;
    const QString path = dir.filePath("big.jpg");
    putFile(path, jpeg);

    const int previous = QImageReader::allocationLimit();
    // The limit is in megabytes. Setting it explicitly makes the plain reader refuse the file
    // whatever the process default is.
    QImageReader::setAllocationLimit(128);
    {
        QImageReader plainReader(path);
        EXPECT_TRUE(plainReader.read().isNull()) << "the default limit refuses it";
    }
    const Result<QImage> loaded = LoadPicture(path);
    // Restored before the ASSERT below, which would otherwise return early and leave the lowered
    // limit in place for later tests.
    QImageReader::setAllocationLimit(previous);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(loaded->size(), QSize(6000, 6000));
    EXPECT_TRUE(colourNear(*loaded, 3000, 3000, qRgb(10, 200, 30), 4));
}

TEST(LoadPicture, ScaledDecodingKeepsTwiceTheRequestedSize)
{
    const QByteArray landscape = encode(quadrants(800, 400), "JPEG");
    const QByteArray portraitPhone = WithExifOrientation(landscape, 6); // upright 400 x 800
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize minSize;
        QSize expected;
    };
    // Worked examples: a minimum of 60 x 10 on 800 x 400 keeps twice the width, 120, and the
    // height follows the aspect, 60. For 7 x 7, twice the height (14) is the binding side and the
    // width becomes 28. For 150 x 150 the 400 side is under 4 x 150, so nothing is scaled.
    const Case cases[] = {
        {"no minimum", landscape, QSize(), QSize(800, 400)},
        {"width limits", landscape, QSize(60, 10), QSize(120, 60)},
        {"sides rounded up", landscape, QSize(7, 7), QSize(28, 14)},
        {"not four times larger", landscape, QSize(150, 150), QSize(800, 400)},
        // The minimum is upright; the decoder works on the stored, sideways picture.
        {"quarter turn, wide minimum", portraitPhone, QSize(100, 50), QSize(200, 400)},
        {"quarter turn, tall minimum", portraitPhone, QSize(50, 100), QSize(100, 200)},
        {"quarter turn, too large", portraitPhone, QSize(150, 150), QSize(400, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QImage> loaded = LoadPictureFromBytes(c.bytes, "photo.jpg", PictureLoadOptions{c.minSize});
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        EXPECT_EQ(loaded->size(), c.expected);
        // An invalid QSize means no minimum, so there is nothing to compare against.
        if (c.minSize.isValid()) {
            EXPECT_GE(loaded->width(), 2 * c.minSize.width());
            EXPECT_GE(loaded->height(), 2 * c.minSize.height());
        }
        // Still the whole picture, the right way up.
        const QImage& img = *loaded;
        // Only the quarter-turn cases come out taller than wide. There the clockwise turn has
        // moved red from the top left to the top right.
        const bool turned = img.height() > img.width();
        const QPoint red(turned ? img.width() * 3 / 4 : img.width() / 4, img.height() / 4);
        EXPECT_TRUE(colourNear(img, red.x(), red.y(), kRed, 40));
    }
}

TEST(LoadPicture, CodecsWithoutScaledDecodingGiveTheFullPicture)
{
    const Result<QImage> loaded =
        LoadPictureFromBytes(encode(quadrants(400, 200), "BMP"), "photo.bmp", PictureLoadOptions{QSize(10, 10)});
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(loaded->size(), QSize(400, 200));
}

TEST(LoadPicture, UnreadableFilesNameThePathAndTheReason)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.jpg");
    putFile(garbage, QByteArray(500, '\x5A'));
    const QString empty = dir.filePath("empty.png");
    putFile(empty, QByteArray());
    QByteArray brokenPng = encode(quadrants(64, 64), "PNG");
    // Overwrites up to 32 bytes with 0xFF, starting 8 bytes past the IDAT type, while the
    // signature and header stay intact. The size bound keeps the writes inside the array.
    const int idat = brokenPng.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    for (int i = idat + 8; i < idat + 40 && i < brokenPng.size(); ++i)
        brokenPng[i] = char(0xFF);
    const QString broken = dir.filePath("broken.png");
    putFile(broken, brokenPng);
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {{"garbage", garbage},
                          {"empty file", empty},
                          {"corrupt data", broken},
                          {"missing", dir.filePath("missing.jpg")},
                          {"a folder", dir.path()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QImage> loaded = LoadPicture(c.path);
        ASSERT_FALSE(loaded.ok());
        const QString expectedStart = c.path + ": cannot read picture (";
        EXPECT_TRUE(loaded.error().startsWith(expectedStart)) << loaded.error().toStdString();
        EXPECT_TRUE(loaded.error().endsWith(")")) << loaded.error().toStdString();
        // The message must be longer than the opening plus the closing parenthesis, so the reason
        // is not empty.
        EXPECT_GT(loaded.error().size(), expectedStart.size() + 1) << "a reason is given";
    }
}

TEST(LoadPictureFromBytes, NamesTheSourceInMessages)
{
    // With no source name, messages say "picture data", and empty input gives the reason "no
    // data".
    const Result<QImage> none = LoadPictureFromBytes(QByteArray());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), QStringLiteral("picture data: cannot read picture (no data)"));
    const Result<QImage> bad = LoadPictureFromBytes(QByteArray(64, 'x'), "sample1.jpg");
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().startsWith("sample1.jpg: cannot read picture (")) << bad.error().toStdString();
}
