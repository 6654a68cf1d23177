#include "imaging/vips_pictures.h"

#include <vips/vips8>

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>

namespace imaging {

namespace {

struct VipsStart {
    bool ok = false;
    std::string error;
};

const VipsStart& StartOnce()
{
    static const VipsStart start = [] {
        VipsStart s;
        // The program name only labels libvips' own messages.
        if (VIPS_INIT("quillary") != 0) {
            s.error = vips_error_buffer();
            vips_error_clear();
            return s;
        }
        // libvips would otherwise keep up to 100 MB of recently used operations alive for
        // reuse; our pictures are read once, so the cache only costs memory.
        vips_cache_set_max_mem(0);
        vips_cache_set_max(0);
        // libvips' warnings (a colour profile it ignores, a damaged row) would reach
        // stderr without the file's name; what matters comes back as a failure.
        g_log_set_handler(
            "VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        std::atexit([] { vips_shutdown(); });
        s.ok = true;
        return s;
    }();
    return start;
}

} // namespace

bool StartVips(const char** error)
{
    const VipsStart& s = StartOnce();
    if (!s.ok && error)
        *error = s.error.c_str();
    return s.ok;
}

// ---------------------------------------------------------------------------------------
// Pictures

namespace {

// Takes libvips' error text (it collects them process-wide) and clears it, so that the
// next failure reports only its own reason.
QString takeVipsError(const char* fallback)
{
    QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    // libvips prefixes each line with the operation's name; the first line is the cause.
    text = text.section(QLatin1Char('\n'), 0, 0);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Owns one reference of a VipsImage.
struct ImageRef {
    VipsImage* image = nullptr;
    ImageRef() = default;
    explicit ImageRef(VipsImage* i) : image(i) {}
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    ~ImageRef()
    {
        if (image) g_object_unref(image);
    }
    // Replaces the held image by the result of an operation on it.
    void replace(VipsImage* next)
    {
        if (image) g_object_unref(image);
        image = next;
    }
};

bool hasPrefix(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The loaders whose formats take this road. Others libvips may have (ImageMagick among
// them) are left alone: they read far more than a photo library needs.
bool isPhotoLoader(const char* loader)
{
    // The finder names the loader's class ("VipsForeignLoadHeifBuffer").
    for (const char* name : {"VipsForeignLoadHeif", "VipsForeignLoadWebp", "VipsForeignLoadJxl", "VipsForeignLoadTiff"})
        if (hasPrefix(loader, name)) return true;
    return false;
}

bool startsWith(const QByteArray& head, std::initializer_list<unsigned char> magic)
{
    if (head.size() < qsizetype(magic.size())) return false;
    int i = 0;
    for (unsigned char m : magic)
        if (static_cast<unsigned char>(head[i++]) != m) return false;
    return true;
}

VipsImage* openImage(const VipsPictureSource& source)
{
    // Random access: orientation and shrinking may read the picture in any order.
    if (!source.path.isEmpty())
        return vips_image_new_from_file(QFile::encodeName(source.path).constData(), "fail_on", VIPS_FAIL_ON_ERROR,
                                        nullptr);
    return vips_image_new_from_buffer(source.bytes.constData(), size_t(source.bytes.size()), "", "fail_on",
                                      VIPS_FAIL_ON_ERROR, nullptr);
}

bool quarterTurnOf(VipsImage* image)
{
    int orientation = 1;
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
        vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0)
        vips_error_clear();
    return orientation >= 5 && orientation <= 8;
}

// sRGB, 8 bits, four bands (straight alpha), whatever the file held: grey, CMYK, 16-bit,
// with or without alpha. False with libvips' error set.
bool toRgba8(ImageRef& ref)
{
    VipsImage* next = nullptr;
    if (vips_image_get_typeof(ref.image, VIPS_META_ICC_NAME)) {
        // A profile that cannot be used leaves the colours as stored, as the Qt codecs do.
        if (vips_icc_transform(ref.image, &next, "srgb", "embedded", TRUE, nullptr) == 0)
            ref.replace(next);
        else
            vips_error_clear();
    }
    if (vips_image_guess_interpretation(ref.image) != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace(ref.image, &next, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return false;
        ref.replace(next);
    }
    if (ref.image->BandFmt != VIPS_FORMAT_UCHAR) {
        if (vips_cast_uchar(ref.image, &next, nullptr) != 0) return false;
        ref.replace(next);
    }
    const int bands = ref.image->Bands;
    if (bands == 1 || bands == 2) {
        // A grey picture the colour-space step left alone.
        VipsImage* grey = nullptr;
        if (vips_extract_band(ref.image, &grey, 0, nullptr) != 0) return false;
        VipsImage* parts[3] = {grey, grey, grey};
        const int rc = vips_bandjoin(parts, &next, 3, nullptr);
        if (rc != 0) {
            g_object_unref(grey);
            return false;
        }
        if (bands == 2) {
            VipsImage* alpha = nullptr;
            VipsImage* rgb = next;
            if (vips_extract_band(ref.image, &alpha, 1, nullptr) != 0) {
                g_object_unref(grey);
                g_object_unref(rgb);
                return false;
            }
            const int rc2 = vips_bandjoin2(rgb, alpha, &next, nullptr);
            g_object_unref(alpha);
            g_object_unref(rgb);
            if (rc2 != 0) {
                g_object_unref(grey);
                return false;
            }
        }
        g_object_unref(grey);
        ref.replace(next);
    }
    if (ref.image->Bands == 3) {
        if (vips_addalpha(ref.image, &next, nullptr) != 0) return false;
        ref.replace(next);
    } else if (ref.image->Bands > 4) {
        if (vips_extract_band(ref.image, &next, 0, "n", 4, nullptr) != 0) return false;
        ref.replace(next);
    }
    return true;
}

Result<QImage> toQImage(ImageRef& ref)
{
    if (!toRgba8(ref)) return Result<QImage>::failure(takeVipsError("cannot convert the picture to RGB"));
    const int w = ref.image->Xsize;
    const int h = ref.image->Ysize;
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(ref.image, &size);
    if (!pixels) return Result<QImage>::failure(takeVipsError("cannot decode the picture"));
    if (size != size_t(w) * size_t(h) * 4) {
        g_free(pixels);
        return Result<QImage>::failure(QStringLiteral("the decoder gave an unexpected pixel layout"));
    }
    QImage image;
    {
        const QImage view(static_cast<const uchar*>(pixels), w, h, w * 4, QImage::Format_RGBA8888);
        image = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    g_free(pixels);
    if (image.isNull()) return Result<QImage>::failure(QStringLiteral("not enough memory for the picture"));
    image.setDevicePixelRatio(1.0);
    return image;
}

const char* saverSuffix(const QString& suffix)
{
    if (suffix == QLatin1String("heic")) return ".heic";
    if (suffix == QLatin1String("heif")) return ".heif";
    // The HEIF saver writes AVIF too (AV1 instead of HEVC); this libvips lists no buffer
    // saver under ".avif".
    if (suffix == QLatin1String("avif")) return ".heif";
    if (suffix == QLatin1String("webp")) return ".webp";
    if (suffix == QLatin1String("jxl")) return ".jxl";
    return nullptr;
}

constexpr int kLossyQuality = 90;

} // namespace

bool IsVipsPicture(const QByteArray& head)
{
    // The formats the Qt codecs have always read stay with them, decided without libvips.
    if (startsWith(head, {0xFF, 0xD8, 0xFF}) || startsWith(head, {0x89, 'P', 'N', 'G'}) || startsWith(head, {'B', 'M'}))
        return false;
    if (head.size() < 4 || !StartVips()) return false;
    // libtiff's own test wants the whole file (the directory may sit at its end), so a
    // TIFF is known by its byte-order mark and version: classic and BigTIFF.
    if (startsWith(head, {'I', 'I', 0x2A, 0x00}) || startsWith(head, {'M', 'M', 0x00, 0x2A}) ||
        startsWith(head, {'I', 'I', 0x2B, 0x00}) || startsWith(head, {'M', 'M', 0x00, 0x2B}))
        return vips_type_find("VipsForeignLoad", "tiffload_source") != 0;
    const char* loader = vips_foreign_find_load_buffer(head.constData(), size_t(head.size()));
    if (!loader) {
        vips_error_clear();
        return false;
    }
    return isPhotoLoader(loader);
}

Result<VipsPictureHeader> ReadVipsPictureHeader(const VipsPictureSource& source)
{
    const char* startError = nullptr;
    if (!StartVips(&startError))
        return Result<VipsPictureHeader>::failure(QStringLiteral("libvips cannot start: %1").arg(startError));
    ImageRef ref(openImage(source));
    if (!ref.image) return Result<VipsPictureHeader>::failure(takeVipsError("unknown picture format"));
    return VipsPictureHeader{QSize(ref.image->Xsize, ref.image->Ysize), quarterTurnOf(ref.image)};
}

Result<QImage> LoadVipsPicture(const VipsPictureSource& source, QSize uprightSize)
{
    const char* startError = nullptr;
    if (!StartVips(&startError)) return Result<QImage>::failure(QStringLiteral("libvips cannot start: %1").arg(startError));
    ImageRef ref;
    if (uprightSize.isValid()) {
        // The thumbnail operation picks the format's reduced decode and applies the
        // orientation before sizing, so the size asked for is the upright one.
        VipsImage* out = nullptr;
        int rc = 0;
        if (!source.path.isEmpty())
            rc = vips_thumbnail(QFile::encodeName(source.path).constData(), &out, uprightSize.width(), "height",
                                uprightSize.height(), "size", VIPS_SIZE_FORCE, "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
        else
            rc = vips_thumbnail_buffer(const_cast<char*>(source.bytes.constData()), size_t(source.bytes.size()), &out,
                                       uprightSize.width(), "height", uprightSize.height(), "size", VIPS_SIZE_FORCE,
                                       "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
        if (rc != 0) return Result<QImage>::failure(takeVipsError("cannot decode the picture"));
        ref.replace(out);
    } else {
        ref.replace(openImage(source));
        if (!ref.image) return Result<QImage>::failure(takeVipsError("unknown picture format"));
        VipsImage* upright = nullptr;
        if (vips_autorot(ref.image, &upright, nullptr) != 0)
            return Result<QImage>::failure(takeVipsError("cannot turn the picture upright"));
        ref.replace(upright);
    }
    return toQImage(ref);
}

bool VipsSavesSuffix(const QString& suffix)
{
    const char* name = saverSuffix(suffix);
    if (!name || !StartVips()) return false;
    const char* saver = vips_foreign_find_save_buffer(name);
    if (!saver) vips_error_clear();
    return saver != nullptr;
}

Result<QByteArray> EncodeVipsPicture(const QImage& image, const QString& suffix)
{
    if (!VipsSavesSuffix(suffix))
        return Result<QByteArray>::failure(QStringLiteral("this libvips cannot write .%1 pictures").arg(suffix));
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return Result<QByteArray>::failure(QStringLiteral("not enough memory for the picture"));
    bool opaque = true;
    for (int y = 0; y < rgba.height() && opaque; ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (row[4 * x + 3] != 255) {
                opaque = false;
                break;
            }
    }
    ImageRef ref(vips_image_new_from_memory_copy(rgba.constBits(), size_t(rgba.sizeInBytes()), rgba.width(),
                                                 rgba.height(), 4, VIPS_FORMAT_UCHAR));
    if (!ref.image) return Result<QByteArray>::failure(takeVipsError("cannot hand the picture to libvips"));
    VipsImage* next = nullptr;
    if (vips_copy(ref.image, &next, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
        return Result<QByteArray>::failure(takeVipsError("cannot hand the picture to libvips"));
    ref.replace(next);
    if (opaque) {
        if (vips_extract_band(ref.image, &next, 0, "n", 3, nullptr) != 0)
            return Result<QByteArray>::failure(takeVipsError("cannot drop the alpha channel"));
        ref.replace(next);
    }
    void* buffer = nullptr;
    size_t length = 0;
    int rc = 0;
    if (suffix == QLatin1String("webp"))
        rc = vips_webpsave_buffer(ref.image, &buffer, &length, "Q", kLossyQuality, nullptr);
    else if (suffix == QLatin1String("jxl"))
        rc = vips_jxlsave_buffer(ref.image, &buffer, &length, "Q", kLossyQuality, nullptr);
    else if (suffix == QLatin1String("avif"))
        // The AV1 encoder's default effort takes seconds for a library tile; its fastest
        // takes a twentieth of that for a file a few per cent larger.
        rc = vips_heifsave_buffer(ref.image, &buffer, &length, "Q", kLossyQuality, "compression",
                                  VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "effort", 0, nullptr);
    else
        rc = vips_heifsave_buffer(ref.image, &buffer, &length, "Q", kLossyQuality, "compression",
                                  VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr);
    if (rc != 0) return Result<QByteArray>::failure(takeVipsError("the encoder failed"));
    QByteArray bytes(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);
    return bytes;
}

} // namespace imaging
