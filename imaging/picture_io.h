#pragma once
// The one picture reader and writer of the system.
//
// Reading: the format is recognised from the content, whatever the file is called. JPEG,
// PNG, BMP and the other formats of the installed Qt codecs are read by those codecs;
// the phone and camera formats HEIF/HEIC, AVIF, WebP, JPEG XL and TIFF are read through
// libvips (imaging/vips_pictures), converted to sRGB. Either way the orientation (EXIF,
// or HEIF's own transform) is applied, so a portrait phone photo comes out upright. Pictures up to 200 megapixels are
// read (the codecs' allocation limit is raised to kPictureAllocationLimitMB); larger ones
// are refused from their header, before anything is decoded. The result is
// Format_ARGB32_Premultiplied with device pixel ratio 1, the working format of the bitmap
// operations.
//
// Writing: the codec is chosen by the file name's extension (.jpg/.jpeg JPEG at quality
// 90, .png, .bmp, .tif/.tiff through Qt; .heic/.heif at quality 90 through libheif with
// x265's fastest preset (imaging/heif_encoding); .webp, .avif and .jxl at quality 90
// through libvips, when it has the encoder), so a library's ready tile keeps the format
// its photo's name says; the picture is encoded in memory and the file replaced
// through writeFileAtomically, so a failed save leaves the previous file intact.
//
// Messages name the file: "<path>: cannot read picture (<reason>)". The codec's own
// warnings about a stream cut short are turned into that message (or, on request, a
// warning) instead of reaching the log without the file's name.

#include "platform/result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

inline constexpr std::int64_t kMaxPicturePixels = 200'000'000;
inline constexpr int kPictureAllocationLimitMB = 1024;
inline constexpr int kJpegQuality = 90;

// The file name suffixes (lower case, no dot) of the photos a folder scan or a drop
// takes: every format the reader knows, from camera JPEG to phone HEIC.
const QStringList& PhotoFileSuffixes();

struct PictureLoadOptions {
    // The smallest upright size the caller will draw the picture at. When valid and the
    // codec decodes scaled (JPEG does, in its DCT), a picture at least four times larger in
    // both dimensions is decoded at scale f = max(2 * minW / W, 2 * minH / H) of its upright
    // W x H, each side rounded up: at least twice minSize in each dimension, so later area
    // averaging still has detail to work with. Pictures read through libvips are shrunk to
    // that size too, from the format's reduced decode where it has one (a HEIF file's
    // stored thumbnail when it is large enough, WebP's scaled decode). The scaled size applies before the EXIF
    // orientation, so it is swapped for quarter turns. Smaller pictures, codecs without
    // scaled decoding and an invalid minSize give the full picture.
    QSize minSize;
    // A picture whose data ends early (a JPEG cut short) is refused unless this is set;
    // then it is read with the missing part grey and the message naming the file is
    // stored here.
    QString* truncationWarning = nullptr;
};

// Reads the picture file at `path`. Fails for a missing, unreadable, corrupt or oversized
// file, with the path in the message.
Result<QImage> LoadPicture(const QString& path, const PictureLoadOptions& options = {});

// The checks LoadPicture makes before it decodes: the file exists, is a file, holds a
// picture format it reads (decided by the content) and its size, read from the header,
// is within the limit. Fails with the message LoadPicture would give for each of these.
// A file that passes can still fail to decode (damaged data after the header).
Status CheckPictureHeader(const QString& path);

// The bytes the pixels of LoadPicture(path, options) take (4 per pixel of the size it
// decodes at, scaled decoding included), read from the file's header without decoding,
// so that callers can bound the memory of decodes running at once. 0 when the header
// does not tell (the file is missing or not a picture).
std::int64_t PictureDecodeBytes(const QString& path, const PictureLoadOptions& options = {});

// The same from bytes in memory; `sourceName` stands for the path in messages (empty:
// "picture data").
Result<QImage> LoadPictureFromBytes(const QByteArray& bytes, const QString& sourceName = QString(),
                                    const PictureLoadOptions& options = {});

// Writes `image` to `path` in the format its extension names (case-insensitive). Refuses a
// null image and an unsupported extension, naming the path and the extensions expected.
Status SavePicture(const QImage& image, const QString& path);
// The bytes SavePicture would write to `path` (the format from its extension), with the
// same refusals; nothing is written.
Result<QByteArray> EncodePicture(const QImage& image, const QString& path);
