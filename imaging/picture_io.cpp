#include "imaging/picture_io.h"

#include "imaging/heif_encoding.h"
#include "imaging/jpeg_codec.h"
#include "imaging/vips_pictures.h"
#include "platform/file_io.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

QString cannotRead(const QString& name, const QString& reason)
{
    return QStringLiteral("%1: cannot read picture (%2)").arg(name, reason);
}

QString tooLarge(const QString& name, QSize size)
{
    const double megapixels = static_cast<double>(size.width()) * size.height() / 1e6;
    return QStringLiteral("%1: picture is %2 x %3 pixels (%4 megapixels), at most %5 megapixels allowed")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(megapixels, 0, 'f', 1)
        .arg(kMaxPicturePixels / 1'000'000);
}

bool exceedsPixelLimit(QSize size)
{
    return static_cast<std::int64_t>(size.width()) * size.height() > kMaxPicturePixels;
}

// The decode size for `options.minSize`, or an invalid size for a full decode. `stored` is
// the size as encoded, before the orientation is applied.
QSize scaledDecodeSize(QSize stored, bool quarterTurn, const PictureLoadOptions& options)
{
    if (options.minSize.isEmpty() || stored.isEmpty()) return QSize();
    const QSize need = quarterTurn ? options.minSize.transposed() : options.minSize;
    const double f = std::max(2.0 * need.width() / stored.width(), 2.0 * need.height() / stored.height());
    if (f > 0.5) return QSize();
    // Rounding noise must not cost a pixel below the promised twice-the-minimum.
    const int w = std::max(2 * need.width(), static_cast<int>(std::ceil(stored.width() * f - 1e-6)));
    const int h = std::max(2 * need.height(), static_cast<int>(std::ceil(stored.height() * f - 1e-6)));
    return QSize(w, h);
}

// The JPEG codec reports a stream that ends early only as a warning on Qt's log, and
// then fills the missing rows with grey. While a picture is being read on a thread, its
// warnings are collected here instead of reaching stderr without a file name.
thread_local QStringList* t_codecWarnings = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void collectCodecWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_codecWarnings && context.category && std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
        t_codecWarnings->append(message);
        return;
    }
    if (g_previousHandler) g_previousHandler(type, context, message);
}

void installCodecWarningCollector()
{
    static std::once_flag once;
    std::call_once(once, [] { g_previousHandler = qInstallMessageHandler(collectCodecWarnings); });
}

bool isTruncation(const QString& warning)
{
    return warning.contains(QLatin1String("remature end"), Qt::CaseInsensitive);
}

Result<QImage> readPicture(QImageReader& reader, const QString& name, const PictureLoadOptions& options)
{
    installCodecWarningCollector();
    // A 50-megapixel photo needs 200 MB as 32-bit pixels, above the codecs' default limit.
    QImageReader::setAllocationLimit(kPictureAllocationLimitMB);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return Result<QImage>::failure(cannotRead(name, reader.errorString()));

    const QSize stored = reader.size(); // from the header; invalid when the codec cannot tell
    if (stored.isValid()) {
        if (exceedsPixelLimit(stored)) return Result<QImage>::failure(tooLarge(name, stored));
        if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
            const bool quarterTurn = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            const QSize scaled = scaledDecodeSize(stored, quarterTurn, options);
            if (scaled.isValid()) reader.setScaledSize(scaled);
        }
    }

    QImage image;
    QStringList warnings;
    t_codecWarnings = &warnings;
    const bool read = reader.read(&image);
    t_codecWarnings = nullptr;
    if (!read) return Result<QImage>::failure(cannotRead(name, reader.errorString()));
    for (const QString& w : warnings) {
        if (!isTruncation(w)) continue;
        if (!options.truncationWarning)
            return Result<QImage>::failure(cannotRead(name, QStringLiteral("the file is cut short: %1").arg(w)));
        *options.truncationWarning =
            QStringLiteral("%1: the file is cut short (%2), the missing part of the picture is grey").arg(name, w);
        break;
    }
    // Some codecs (MNG among them) report success for a damaged stream and give no
    // pixels; every caller needs a picture with a size.
    if (image.isNull()) return Result<QImage>::failure(cannotRead(name, QStringLiteral("the data holds no picture")));
    if (exceedsPixelLimit(image.size())) return Result<QImage>::failure(tooLarge(name, image.size()));
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

// Enough of a JPEG file's start to hold its header (an EXIF block with a thumbnail
// comes before the frame header and can be 64 KB).
constexpr qint64 kJpegHeaderBytes = 256 * 1024;

// A plain JPEG file (see DecodePlainJpeg) that is to be decoded whole, read directly into
// the result's format: the same pixels as readPicture gives, without Qt's conversions.
// Nothing for every other file, which readPicture then reads as before.
std::optional<QImage> readPlainJpeg(const QString& path, const PictureLoadOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.read(kJpegHeaderBytes);
    const auto whole = [&options](QSize stored) {
        return !scaledDecodeSize(stored, /*quarterTurn=*/false, options).isValid();
    };
    // A photo to be decoded scaled is left to the reader before the rest is read.
    const std::optional<QSize> stored = ReadJpegSize(bytes);
    if (!stored || !whole(*stored)) return std::nullopt;
    bytes += file.readAll();
    return DecodePlainJpeg(bytes, kMaxPicturePixels, whole);
}

// Enough of a file's start for every format's signature.
constexpr qint64 kSniffBytes = 4096;

QByteArray headOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.read(kSniffBytes);
}

// The decode size libvips is asked for: the scaled size turned upright, or invalid for
// the full picture.
QSize vipsUprightSize(const imaging::VipsPictureHeader& header, const PictureLoadOptions& options)
{
    const QSize scaled = scaledDecodeSize(header.stored, header.quarterTurn, options);
    if (!scaled.isValid()) return QSize();
    return header.quarterTurn ? scaled.transposed() : scaled;
}

// The photo formats the Qt codecs do not read (or that libvips reads better): the same
// limit from the header before decoding, the same messages, the same result format.
Result<QImage> readVipsPicture(const imaging::VipsPictureSource& source, const QString& name,
                               const PictureLoadOptions& options)
{
    const Result<imaging::VipsPictureHeader> header = imaging::ReadVipsPictureHeader(source);
    if (!header.ok()) return Result<QImage>::failure(cannotRead(name, header.error()));
    if (header->stored.isEmpty())
        return Result<QImage>::failure(cannotRead(name, QStringLiteral("the data holds no picture")));
    if (exceedsPixelLimit(header->stored)) return Result<QImage>::failure(tooLarge(name, header->stored));
    Result<QImage> image = imaging::LoadVipsPicture(source, vipsUprightSize(*header, options));
    if (!image.ok()) return Result<QImage>::failure(cannotRead(name, image.error()));
    if (image->isNull()) return Result<QImage>::failure(cannotRead(name, QStringLiteral("the data holds no picture")));
    if (exceedsPixelLimit(image->size())) return Result<QImage>::failure(tooLarge(name, image->size()));
    return image;
}

// Lossy like the JPEG tiles.
constexpr int kHeicQuality = kJpegQuality;

// Qt's writer format for a file extension, or nullptr.
const char* writerFormat(const QString& suffix)
{
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "JPEG";
    if (suffix == QLatin1String("png")) return "PNG";
    if (suffix == QLatin1String("bmp")) return "BMP";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) return "TIFF";
    return nullptr;
}

} // namespace

Result<QImage> LoadPicture(const QString& path, const PictureLoadOptions& options)
{
    const QFileInfo info(path);
    if (!info.exists()) return Result<QImage>::failure(cannotRead(path, QStringLiteral("file not found")));
    if (!info.isFile()) return Result<QImage>::failure(cannotRead(path, QStringLiteral("not a file")));
    if (imaging::IsVipsPicture(headOfFile(path))) return readVipsPicture({path, QByteArray()}, path, options);
    if (std::optional<QImage> plain = readPlainJpeg(path, options)) return std::move(*plain);
    QImageReader reader(path);
    return readPicture(reader, path, options);
}

Status CheckPictureHeader(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return Failure(cannotRead(path, QStringLiteral("file not found")));
    if (!info.isFile()) return Failure(cannotRead(path, QStringLiteral("not a file")));
    if (imaging::IsVipsPicture(headOfFile(path))) {
        const Result<imaging::VipsPictureHeader> header = imaging::ReadVipsPictureHeader({path, QByteArray()});
        if (!header.ok()) return Failure(cannotRead(path, header.error()));
        if (header->stored.isEmpty()) return Failure(cannotRead(path, QStringLiteral("the data holds no picture")));
        if (exceedsPixelLimit(header->stored)) return Failure(tooLarge(path, header->stored));
        return {};
    }
    // A JPEG's header read by libjpeg directly, without the reader's plugin lookup. Only
    // a size within the limit passes this way; anything else gets the reader's answer.
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const std::optional<QSize> size = ReadJpegSize(file.read(kJpegHeaderBytes));
            if (size && !exceedsPixelLimit(*size)) return {};
        }
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return Failure(cannotRead(path, reader.errorString()));
    const QSize stored = reader.size();
    if (stored.isValid() && exceedsPixelLimit(stored)) return Failure(tooLarge(path, stored));
    return {};
}

std::int64_t PictureDecodeBytes(const QString& path, const PictureLoadOptions& options)
{
    if (imaging::IsVipsPicture(headOfFile(path))) {
        const Result<imaging::VipsPictureHeader> header = imaging::ReadVipsPictureHeader({path, QByteArray()});
        if (!header.ok()) return 0;
        QSize decoded = vipsUprightSize(*header, options);
        if (!decoded.isValid()) decoded = header->stored;
        return std::int64_t(4) * decoded.width() * decoded.height();
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) return 0;
    QSize decoded = stored;
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const bool quarterTurn = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        if (const QSize scaled = scaledDecodeSize(stored, quarterTurn, options); scaled.isValid()) decoded = scaled;
    }
    return std::int64_t(4) * decoded.width() * decoded.height();
}

Result<QImage> LoadPictureFromBytes(const QByteArray& bytes, const QString& sourceName,
                                    const PictureLoadOptions& options)
{
    const QString name = sourceName.isEmpty() ? QStringLiteral("picture data") : sourceName;
    if (bytes.isEmpty()) return Result<QImage>::failure(cannotRead(name, QStringLiteral("no data")));
    if (imaging::IsVipsPicture(bytes.left(kSniffBytes))) return readVipsPicture({QString(), bytes}, name, options);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readPicture(reader, name, options);
}

Result<QByteArray> EncodePicture(const QImage& image, const QString& path)
{
    if (image.isNull()) return Result<QByteArray>::failure(QStringLiteral("%1: no picture to save").arg(path));
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = writerFormat(suffix);
    // HEIC through libheif with a fast encoder preset; the other phone formats (and HEIC
    // when this libheif has no HEVC encoder) through libvips.
    const bool heic = suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
    if (!format && heic && imaging::HeicEncoderAvailable()) {
        Result<QByteArray> bytes = imaging::EncodeHeicPicture(image, kHeicQuality);
        if (!bytes.ok())
            return Result<QByteArray>::failure(QStringLiteral("%1: cannot write picture (%2)").arg(path, bytes.error()));
        return bytes;
    }
    if (!format && imaging::VipsSavesSuffix(suffix)) {
        Result<QByteArray> bytes = imaging::EncodeVipsPicture(image, suffix);
        if (!bytes.ok())
            return Result<QByteArray>::failure(QStringLiteral("%1: cannot write picture (%2)").arg(path, bytes.error()));
        return bytes;
    }
    if (!format) {
        const QString named = suffix.isEmpty() ? QStringLiteral("no extension") : QLatin1Char('.') + suffix;
        return Result<QByteArray>::failure(
            QStringLiteral("%1: cannot save a picture with %2, expected .jpg, .jpeg, .png, .bmp, .tif, "
                           ".tiff, .webp, .heic, .heif, .avif or .jxl")
                .arg(path, named));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "JPEG") == 0) writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return Result<QByteArray>::failure(
            QStringLiteral("%1: cannot write picture (%2)").arg(path, writer.errorString()));
    buffer.close();
    return bytes;
}

Status SavePicture(const QImage& image, const QString& path)
{
    Result<QByteArray> bytes = EncodePicture(image, path);
    if (!bytes) return Failure(bytes.error());
    return writeFileAtomically(path, *bytes);
}

const QStringList& PhotoFileSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("bmp"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("avif"), QStringLiteral("webp"), QStringLiteral("jxl")};
    return suffixes;
}
