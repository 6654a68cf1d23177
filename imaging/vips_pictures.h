#pragma once
// libvips, the library for pictures larger than memory and for the photo formats the Qt
// codecs do not read, lives behind this header: no vips type reaches another file of the
// imaging layer, and only one file of the output layer talks to it directly.
//
// The picture functions below serve imaging/picture_io, the one picture reader and
// writer: it decides from the content which pictures take this road (HEIF/HEIC, AVIF,
// WebP, JPEG XL, TIFF) and keeps its size limit and messages. A source is a file path or
// bytes in memory; exactly one of them is given.

#include "platform/result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace imaging {

// Starts libvips once per process (later calls return at once; safe from any thread) and
// shuts it down at process exit. Every entry point that hands work to libvips calls it
// first. Returns false, with the reason in *error when given, when libvips cannot start.
bool StartVips(const char** error = nullptr);

// Whether the first bytes of a picture (a few KB are enough) are one of the formats this
// file decodes: HEIF/HEIC, AVIF, WebP, JPEG XL or TIFF. JPEG, PNG and BMP are always
// false (they stay on the Qt codecs), and so is everything libvips cannot start for.
bool IsVipsPicture(const QByteArray& head);

struct VipsPictureSource {
    QString path;     // the file, or empty
    QByteArray bytes; // the data, when path is empty
};

// The size of the picture as stored, from its header without decoding, and whether its
// orientation (EXIF, or the HEIF transform) turns it a quarter. Fails with libvips'
// reason.
struct VipsPictureHeader {
    QSize stored;
    bool quarterTurn = false;
};
Result<VipsPictureHeader> ReadVipsPictureHeader(const VipsPictureSource& source);

// Decodes the picture upright (orientation applied), converted to sRGB with 8 bits per
// channel, as Format_ARGB32_Premultiplied. With a valid `uprightSize` the picture is
// shrunk to exactly that size while it is read, using the format's own reduced decode
// where it has one (the stored thumbnail of a HEIF file when it is large enough, WebP's
// scaled decode). A damaged stream is refused. Messages carry libvips' reason only; the
// caller names the file.
Result<QImage> LoadVipsPicture(const VipsPictureSource& source, QSize uprightSize = QSize());

// Whether `suffix` (lower case, no dot) names a format written here: heic, heif, avif,
// webp, jxl, when this libvips has the saver.
bool VipsSavesSuffix(const QString& suffix);

// Encodes `image` in the format `suffix` names, at quality 90 (lossy like the JPEG
// tiles; AVIF at the AV1 encoder's fastest effort); the alpha channel is kept only when
// some pixel is not opaque.
Result<QByteArray> EncodeVipsPicture(const QImage& image, const QString& suffix);

} // namespace imaging
