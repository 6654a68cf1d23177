#pragma once
// The final mosaic at print size: a picture of any size, rendered strip by strip and
// streamed to the encoder, so that memory stays bounded whatever the output's size.
//
// Rules shared by the family:
// - `scale` is output pixels per layout unit (the unit of CellRectReal and FullWidthF).
//   The picture is Trunc(FullWidthF * scale) x Trunc(FullHeightF * scale) pixels, RGB.
//   At the main view's own scale (PreviewScale * screenScale) it is the main view's
//   picture.
// - The format follows the file name's extension: ".jpg"/".jpeg" (JPEG, quality 90, at
//   most 65,500 pixels a side), ".png", ".tif"/".tiff" (tiled, pyramidal, JPEG-compressed
//   tiles, BigTIFF when the picture could pass 4 GB) and ".dzi" (Deep Zoom: the ".dzi"
//   file and its "NAME_files" folder of JPEG tiles).
// - The picture is written under a temporary name in the target folder and renamed when
//   complete; a failure or a cancel removes what was written, and the final name is never
//   left holding a partial picture. An existing file of the final name is replaced.

#include "output/tile_originals.h"
#include "platform/result.h"
#include "render/render_inputs.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

class Progress;

enum class PrintFormat { Jpeg, Png, Tiff, DeepZoom };

// The format of a file name by its extension (case-insensitive); nullopt when unknown.
std::optional<PrintFormat> PrintFormatOf(const QString& path);

// The largest side JPEG allows.
inline constexpr int kJpegMaxSide = 65500;
// The largest side any export is allowed (a bound against typing errors: 10 m at 2,500 DPI).
inline constexpr int kPrintMaxSide = 1'000'000;

// Output pixels per layout unit for the three ways to ask for a size. Zero when the
// project has no size.
double PrintScaleForWidth(const TprojectCFG& cfg, double widthPx);
double PrintScaleForPrintWidth(const TprojectCFG& cfg, double widthMm, double dpi);
double PrintScaleForHeight(const TprojectCFG& cfg, double heightPx);
double PrintScaleForCellPx(const TprojectCFG& cfg, double cellPx);
// The output picture's size at `scale`.
QSize PrintPictureSize(const TprojectCFG& cfg, double scale);

// Whether a picture of `size` can be written as `format`: a message naming the limit
// when not (empty pictures, sides above kPrintMaxSide, JPEG above kJpegMaxSide).
Status CheckPrintSize(QSize size, PrintFormat format);

// A rough size of the file: JPEG-like formats at about 1.2 bits per pixel (photo
// mosaics are busy pictures), PNG at about 14; the Deep Zoom and TIFF pyramids add a
// third.
std::int64_t EstimatedPrintFileBytes(QSize size, PrintFormat format);

struct PrintExportSettings {
    double scale = 0;                          // output pixels per layout unit
    double dpi = 0;                            // stored in the file when > 0
    int threads = 0;                           // render threads; 0: one per core
    std::int64_t stripBytes = 64ll << 20;      // the rendered strip's size, about
    std::int64_t tileCacheBytes = 160ll << 20; // prepared tile bitmaps kept between strips
    const std::atomic<bool>* cancel = nullptr; // set from any thread to stop the export
    // The tiles' original photos (FindTileOriginals). When the cells are drawn larger than
    // the ready tile pictures (CellsLargerThanReadyTiles), a tile with a photo here is
    // prepared from it, and from its ready picture when the photo cannot be used.
    TileOriginals originals;
};

// What an export did.
struct PrintExportReport {
    QSize size;
    QSize tileSize; // the prepared tile bitmaps' size
    int strips = 0;
    std::int64_t tilesLoaded = 0; // tile pictures read (a tile may be read again after leaving the cache)
    std::int64_t cellsDrawn = 0;
    int tilesDrawn = 0;         // different tiles drawn
    int tilesFromOriginals = 0; // of which: prepared from their original photo at least once
    double renderSeconds = 0;  // rendering strips (on the producer thread)
    double prepareSeconds = 0; // of which: cell pictures prepared on the render's workers (summed over them)
    double drawSeconds = 0;    // of which: placing them on the strips
};

// The text an export stopped by its cancel flag fails with.
QString PrintExportCancelledText();

// Renders the final mosaic at `settings.scale` into `path`. Progress runs 0..100 by
// rows written and goes back to 0 at the end; the calling thread waits for the encoder
// and pumps `in.platform`'s events every 50 ms, so a window stays responsive and its
// Cancel can set the flag. Fails with the reason (a refused size, a tile that cannot be
// loaded, the encoder's message, PrintExportCancelledText()) naming the file.
Result<PrintExportReport> ExportMosaicForPrint(const RenderInputs& in, const QString& path,
                                               const PrintExportSettings& settings, Progress* progress = nullptr);

// The same renderer into memory for a small region of the picture (pixels of the output
// at `scale`), for tests and previews: what the export writes there, as RGB888.
// `originals` as in PrintExportSettings.
Result<QImage> RenderPrintRegion(const RenderInputs& in, double scale, const QRect& region, int threads = 0,
                                 const TileOriginals* originals = nullptr);

// The size of a picture file as the encoder's library reads its header (for ".dzi" the
// full-resolution level), to check what an export wrote without decoding it.
Result<QSize> ReadPictureFileSize(const QString& path);

// `picture` drawn over `canvas` with its top-left corner at `at` (whole pixels, clipped
// to the canvas), both ARGB32 premultiplied: what QPainter's source-over draws there,
// byte for byte. The export draws its cell pictures placed on whole pixels with it.
void BlendOnWholePixels(QImage& canvas, const QImage& picture, QPoint at);

// Writes a picture of `size` made of rows of `pixels` (stretched to the width, repeated
// down) with the export's encoder settings: the floor an export of that size is measured
// against, encoding with no rendering (benchmarks).
Status WriteEncoderFloorPicture(const QString& path, QSize size, const QImage& pixels);
