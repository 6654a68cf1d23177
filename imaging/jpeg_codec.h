#pragma once
// The common JPEG read straight through libjpeg, for the render's tile photos: the
// pixels Qt's JPEG reader gives (the same library, the same default decoding), written
// as premultiplied 32-bit pixels directly, without Qt's row-by-row 24-to-32-bit
// conversion and the format change after it.
//
// Only plain files take this way: a JFIF or bare stream of 8-bit grey, or of YCbCr with
// chroma halved both ways (4:2:0, what Qt's writer makes), with no markers beyond APP0
// (so no EXIF orientation, colour profile, comment or Adobe transform that Qt would act
// on). Everything else, and any file libjpeg warns or fails on, is left to the caller's
// general reader, so messages and recovery stay Qt's.

#include <QByteArray>
#include <QImage>

#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>

// The picture in `bytes` as Format_ARGB32_Premultiplied (every pixel opaque) with the
// resolution Qt's reader sets, or nothing when the file is not a plain JPEG as above, is
// larger than `maxPixels`, `wholeSize` (given the stored size, read from the header)
// says the caller wants it decoded otherwise, or libjpeg reports any warning or error.
std::optional<QImage> DecodePlainJpeg(const QByteArray& bytes, std::int64_t maxPixels,
                                      const std::function<bool(QSize stored)>& wholeSize = {});

// The stored size of the JPEG stream at the start of `head` (a file's first bytes, enough
// to hold its header), read by libjpeg without decoding; nothing when the bytes are not
// a JPEG or libjpeg warns or fails before the size (the caller's general reader then
// says why).
std::optional<QSize> ReadJpegSize(const QByteArray& head);
