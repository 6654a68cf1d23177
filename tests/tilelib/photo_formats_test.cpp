// Library building from the photo formats users have: JPEG, PNG and BMP exactly as the Qt
// codecs have always given them, the phone formats through libvips.

#include "tilelib/library_building.h"

#include "imaging/picture_io.h"
#include "imaging/vips_pictures.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/phone_photos.h"
#include "tests/tilelib/library_test_support.h"
#include "tilelib/tilelib.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "JPEG") == 0) writer.setQuality(90);
    EXPECT_TRUE(writer.write(picture));
    return bytes;
}

// The item records 0..Count-1 of the saved catalogue and every ready tile, by name: what
// a library's photos became. The folder (Rootpath) is left out.
QByteArray libraryDigest(const QString& folder, int count)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray catalogue = ReadFileBytes(folder + "/imagelib.dat");
    hash.addData(catalogue.mid(796, 4 + qsizetype(count) * qsizetype(sizeof(TTileItem))));
    for (const QString& name : FilesIn(folder + "/ready")) {
        hash.addData(name.toUtf8());
        hash.addData(ReadFileBytes(folder + "/ready/" + name));
    }
    return hash.result().toHex();
}

} // namespace

TEST(PhotoFormats, JpegPngAndBmpGiveTheCatalogueTheyAlwaysGave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("photos"));
    // Photos of every road the Qt codecs take: a JPEG at full size, a large JPEG decoded
    // at reduced size, one turned by its EXIF orientation, a PNG and a BMP.
    struct Photo {
        const char* name;
        QByteArray bytes;
    };
    const Photo photos[] = {
        {"small.jpg", encoded(GradientPhoto(64, 48, 1), "JPEG")},
        {"large.jpeg", encoded(GradientPhoto(400, 300, 2), "JPEG")},
        {"portrait.jpg", WithExifOrientation(encoded(GradientPhoto(300, 200, 3), "JPEG"), 6)},
        {"drawing.png", encoded(GradientPhoto(50, 40, 4), "PNG")},
        {"scan.bmp", encoded(GradientPhoto(33, 21, 5), "BMP")},
    };
    QStringList paths;
    for (const Photo& p : photos) {
        paths << dir.filePath(QStringLiteral("photos/") + p.name);
        ASSERT_TRUE(WriteBytes(paths.back(), p.bytes));
    }
    const QString folder = dir.filePath("lib");
    auto lib = std::make_unique<TTilelib>();
    ASSERT_TRUE(CreateTileLibrary(*lib, folder, "Formats", 24, 16, 200).ok());
    const AddPhotosReport report = AddPhotos(*lib, paths, AddPhotosOptions{.threads = 1}, nullptr, {});
    ASSERT_EQ(report.added.size(), 5);
    ASSERT_TRUE(lib->SaveTilelib().ok());
    // Taken from the library these photos gave before the phone formats were added: the
    // catalogue records and ready tiles of JPEG, PNG and BMP photos must not move by a bit.
    EXPECT_EQ(libraryDigest(folder, lib->Count).toStdString(),
              "c058c681f321e70268f9db2e91f70cd8202557d8f2ec8a165c880d2968742e04");
}

TEST(PhotoFormats, PhonePhotosBecomeTilesInTheirOwnFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("photos"));
    const QImage photo = GradientPhoto(240, 160, 7);
    const QString folder = dir.filePath("lib");
    auto lib = std::make_unique<TTilelib>();
    ASSERT_TRUE(CreateTileLibrary(*lib, folder, "Phone", 24, 16, 200).ok());
    const QString reference = dir.filePath("photos/reference.png");
    ASSERT_TRUE(photo.save(reference, "PNG"));
    QStringList paths = {reference};
    QStringList lacking;
    for (const char* format : {"heic", "avif", "webp", "jxl", "tif"}) {
        const QString path = dir.filePath(QStringLiteral("photos/IMG_0001.%1").arg(QLatin1String(format)));
        QString why;
        if (qstrcmp(format, "heic") == 0 || qstrcmp(format, "avif") == 0)
            why = WriteWithHeifEnc(photo, path);
        else if (qstrcmp(format, "tif") != 0 && !imaging::VipsSavesSuffix(QLatin1String(format)))
            why = QStringLiteral("this libvips has no .%1 saver").arg(QLatin1String(format));
        else if (Status s = SavePicture(photo, path); !s.ok())
            why = s.error();
        if (!why.isEmpty()) {
            if (why.contains(QLatin1String("not installed")) || why.contains(QLatin1String("no .")))
                lacking << why;
            else
                ADD_FAILURE() << why.toStdString();
            continue;
        }
        paths << path;
    }
    const AddPhotosReport report = AddPhotos(*lib, paths, AddPhotosOptions{.threads = 2}, nullptr, {});
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).message.toStdString();
    ASSERT_EQ(report.added.size(), paths.size());
    const TColorInfo15& ref = lib->items[0].ColorInfo.ci1;
    for (int i = 1; i < lib->Count; ++i) {
        const QString name = lib->items[i].FileName.get();
        SCOPED_TRACE(name.toStdString());
        const QString ready = lib->GetFullName(i);
        // The ready tile is written in the format its name says, and reads back.
        const QByteArray head = ReadFileBytes(ready).left(4096);
        EXPECT_TRUE(imaging::IsVipsPicture(head));
        const Result<QImage> tile = LoadPicture(ready);
        ASSERT_TRUE(tile.ok()) << tile.error().toStdString();
        EXPECT_EQ(tile->size(), QSize(24, 16));
        // Lossy encoders move the average a little, never far.
        const TColorInfo15& got = lib->items[i].ColorInfo.ci1;
        EXPECT_NEAR(got.Lab.X, ref.Lab.X, 3.0);
        EXPECT_NEAR(got.Lab.Y, ref.Lab.Y, 4.0);
        EXPECT_NEAR(got.Lab.Z, ref.Lab.Z, 4.0);
    }
    if (!lacking.isEmpty()) GTEST_SKIP() << "formats not tested on this machine: " << lacking.join("; ").toStdString();
}
