#pragma once
// libheif's HEVC encoder lives behind this header (libvips reads the phone formats, but
// its HEIF saver leaves x265 on its slow default preset, which costs more per library
// tile than decoding the photo). No libheif type reaches another file.

#include "platform/result.h"

#include <QByteArray>
#include <QImage>

namespace imaging {

// Whether this libheif has an HEVC encoder (x265).
bool HeicEncoderAvailable();

// Encodes `image` as a HEIC file in memory at `quality` (0..100), with x265's fastest
// preset: a library tile is small and written once per photo, so encoder effort buys a
// few per cent of file size at many times the time. At quality 90 and above the colour
// planes are kept at full resolution (4:4:4), below that halved (4:2:0), as libvips does.
// The alpha channel is kept only when some pixel is not opaque. Fails with libheif's
// reason.
Result<QByteArray> EncodeHeicPicture(const QImage& image, int quality);

} // namespace imaging
