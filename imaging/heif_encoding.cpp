/*
 * Encodes a QImage as HEIC bytes in memory through libheif. The image is converted to RGBA8888 and
 * scanned for any non-opaque pixel, then copied into an interleaved RGB or RGBA plane and encoded
 * with the HEVC encoder. The container is written through a callback that appends to a QByteArray.
 * Each libheif handle is held by a unique_ptr with the library's own release function, so every
 * early failure return frees what was made. Failures carry libheif's message or a fixed fallback.
 */
#include "imaging/heif_encoding.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace imaging {

namespace {

template <typename T, void (*Free)(T*)> struct HeifDeleter {
    void operator()(T* p) const
    {
        if (p) Free(p);
    }
};
using ContextPtr = std::unique_ptr<heif_context, HeifDeleter<heif_context, heif_context_free>>;
using EncoderPtr = std::unique_ptr<heif_encoder, HeifDeleter<heif_encoder, heif_encoder_release>>;
using ImagePtr = std::unique_ptr<heif_image, HeifDeleter<const heif_image, heif_image_release>>;

QString reason(const heif_error& error, const char* fallback)
{
    // Uses libheif's message only when it is non-null and non-empty, otherwise the caller's
    // fallback text.
    return error.message && *error.message ? QString::fromUtf8(error.message) : QString::fromLatin1(fallback);
}

// The writer callback: `userdata` is the QByteArray handed to heif_context_write, and each chunk
// is appended to it in order.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool isOpaque(const QImage& rgba)
{
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (row[4 * x + 3] != 255) return false;
    }
    return true;
}

} // namespace

bool HeicEncoderAvailable()
{
    const heif_encoder_descriptor* found[1] = {nullptr};
    // At most one descriptor is asked for; a count above zero means an HEVC encoder exists.
    return heif_get_encoder_descriptors(heif_compression_HEVC, nullptr, found, 1) > 0;
}

Result<QByteArray> EncodeHeicPicture(const QImage& image, int quality)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return Result<QByteArray>::failure(QStringLiteral("not enough memory for the picture"));
    const bool alpha = !isOpaque(rgba);
    const int w = rgba.width(), h = rgba.height();

    ContextPtr context(heif_context_alloc());
    if (!context) return Result<QByteArray>::failure(QStringLiteral("not enough memory for the encoder"));
    heif_encoder* rawEncoder = nullptr;
    heif_error err = heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder);
    // Wrapped before the error check, so whatever was returned is released on every path.
    EncoderPtr encoder(rawEncoder);
    if (err.code != heif_error_Ok) return Result<QByteArray>::failure(reason(err, "no HEVC encoder"));
    heif_encoder_set_lossy_quality(encoder.get(), quality);
    // Parameters an encoder lacks are left at its defaults; the picture is still written.
    (void)heif_encoder_set_parameter_string(encoder.get(), "preset", "ultrafast");
    (void)heif_encoder_set_parameter_string(encoder.get(), "chroma", quality >= 90 ? "444" : "420");

    heif_image* rawImage = nullptr;
    // Alpha decides the layout: 4 bytes per pixel with alpha, 3 without.
    err = heif_image_create(w, h, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage);
    ImagePtr picture(rawImage);
    if (err.code != heif_error_Ok) return Result<QByteArray>::failure(reason(err, "cannot make the picture"));
    err = heif_image_add_plane(picture.get(), heif_channel_interleaved, w, h, 8);
    if (err.code != heif_error_Ok) return Result<QByteArray>::failure(reason(err, "cannot make the picture"));
    int stride = 0;
    // Rows are addressed through libheif's stride, which may exceed the row's byte width.
    uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    if (!plane) return Result<QByteArray>::failure(QStringLiteral("cannot make the picture"));
    for (int y = 0; y < h; ++y) {
        const uchar* from = rgba.constScanLine(y);
        uint8_t* to = plane + qsizetype(y) * stride;
        if (alpha) {
            std::memcpy(to, from, size_t(w) * 4);
        } else {
            // Without alpha, pixel x moves from from[4x..4x+2] to to[3x..3x+2], dropping its alpha
            // byte.
            for (int x = 0; x < w; ++x) {
                to[3 * x] = from[4 * x];
                to[3 * x + 1] = from[4 * x + 1];
                to[3 * x + 2] = from[4 * x + 2];
            }
        }
    }
    err = heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, nullptr);
    if (err.code != heif_error_Ok) return Result<QByteArray>::failure(reason(err, "the encoder failed"));
    QByteArray bytes;
    heif_writer writer{};
    // API version 1 of the writer; `bytes` is passed as userdata and reaches appendTo.
    writer.writer_api_version = 1;
    writer.write = appendTo;
    err = heif_context_write(context.get(), &writer, &bytes);
    if (err.code != heif_error_Ok) return Result<QByteArray>::failure(reason(err, "cannot write the file"));
    return bytes;
}

} // namespace imaging
