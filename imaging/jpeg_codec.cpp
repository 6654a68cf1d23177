#include "imaging/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool warned = false;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning (corrupt data, a stream cut short); the rest is tracing.
    if (level < 0) reinterpret_cast<ErrorManager*>(info->err)->warned = true;
}

// Owns the decompressor, so that every way out of decode() releases it.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
    ~Decompressor()
    {
        if (created) jpeg_destroy_decompress(&info);
    }

    // Errors longjmp to the caller's setjmp, which must come between these two.
    void reportToUs()
    {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = onError;
        errors.base.emit_message = onMessage;
    }
    void readFrom(const QByteArray& bytes)
    {
        jpeg_create_decompress(&info);
        created = true;
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
    }
};

bool plainStream(const jpeg_decompress_struct& info)
{
    if (info.marker_list != nullptr || info.saw_Adobe_marker) return false;
    if (info.data_precision != 8) return false;
    if (info.num_components == 1) return info.jpeg_color_space == JCS_GRAYSCALE;
    // Colour as Qt's writer (and most cameras) store it: chroma halved both ways. Other
    // layouts are rare and left to the general reader.
    if (info.num_components != 3 || info.jpeg_color_space != JCS_YCbCr) return false;
    const jpeg_component_info* c = info.comp_info;
    return c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2 && c[1].h_samp_factor == 1 &&
           c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
}

// The decode proper. Nothing in this frame may need a destructor: an error longjmps back
// to the setjmp below. The picture lives in the caller's frame.
bool decode(Decompressor& d, const QByteArray& bytes, std::int64_t maxPixels,
            const std::function<bool(QSize)>& wholeSize, QImage& out, std::vector<JSAMPROW>& rows)
{
    jpeg_decompress_struct& info = d.info;
    d.reportToUs();
    if (setjmp(d.errors.jump)) return false;
    d.readFrom(bytes);
    // Remember the markers Qt's reader would act on (a byte of each is enough to see
    // them; a limit of 0 would skip them unseen).
    jpeg_save_markers(&info, JPEG_COM, 1);
    for (int m = 1; m < 16; ++m)
        jpeg_save_markers(&info, JPEG_APP0 + m, 1);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (!plainStream(info) || d.errors.warned) return false;
    if (wholeSize && !wholeSize(QSize(int(info.image_width), int(info.image_height)))) return false;
    // The default decoding Qt's reader uses at its default quality: accurate integer
    // DCT, smooth chroma upsampling; only the output's byte order differs.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    const std::int64_t w = info.output_width, h = info.output_height;
    if (w <= 0 || h <= 0 || w * h > maxPixels || info.output_components != 4) return false;
    out = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return false;
    rows.resize(std::size_t(h));
    for (int y = 0; y < int(h); ++y)
        rows[std::size_t(y)] = reinterpret_cast<JSAMPROW>(out.scanLine(y));
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const JDIMENSION got =
            jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
        if (got == 0) return false;
    }
    jpeg_finish_decompress(&info);
    if (d.errors.warned) return false;
    // As Qt's reader sets it.
    if (info.density_unit == 1) {
        out.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        out.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        out.setDotsPerMeterX(int(100. * info.X_density));
        out.setDotsPerMeterY(int(100. * info.Y_density));
    }
    return true;
}

bool readSize(Decompressor& d, const QByteArray& head, QSize& size)
{
    jpeg_decompress_struct& info = d.info;
    d.reportToUs();
    if (setjmp(d.errors.jump)) return false;
    d.readFrom(head);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || d.errors.warned) return false;
    size = QSize(int(info.image_width), int(info.image_height));
    return !size.isEmpty();
}

bool startsLikeJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

} // namespace

std::optional<QSize> ReadJpegSize(const QByteArray& head)
{
    if (!startsLikeJpeg(head)) return std::nullopt;
    Decompressor d;
    QSize size;
    if (!readSize(d, head, size)) return std::nullopt;
    return size;
}

std::optional<QImage> DecodePlainJpeg(const QByteArray& bytes, std::int64_t maxPixels,
                                      const std::function<bool(QSize)>& wholeSize)
{
    if (!startsLikeJpeg(bytes)) return std::nullopt;
    Decompressor d;
    QImage out;
    std::vector<JSAMPROW> rows;
    if (!decode(d, bytes, maxPixels, wholeSize, out, rows)) return std::nullopt;
    return out;
}
