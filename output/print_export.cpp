// The print-size export. The picture exists only as a libvips image whose pixels are
// produced on request: libvips asks for rows top to bottom (one worker asks), and each
// request is served from the current strip, a few hundred rows of the mosaic rendered
// with QPainter by the final render's own per-cell drawing. So the memory is a strip or
// two of a bounded size in bytes, the cache of prepared tile bitmaps (bounded in bytes)
// and the encoder's buffers (a band of rows per pyramid level, growing with the width
// only), whatever the picture's height. This is the one file of the output layer that
// talks to libvips.

#include "output/print_export.h"

#include "engine/grid_bounds.h"
#include "engine/project.h"
#include "imaging/canvas.h"
#include "imaging/vips_pictures.h"
#include "platform/services.h"
#include "render/final_mosaic.h"

// glib has members named "signals", which Qt defines as a keyword; libvips is used in C
// style here and this file declares no signals of its own.
#undef signals
#include <vips/vips.h>

#include <immintrin.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kJpegQuality = 90;
// Output rows per strip at least, however wide the picture: fewer would prepare the
// cells crossing strip borders too often.
constexpr int kMinStripRows = 64;
// TIFF offsets are 32-bit below this size.
constexpr double kClassicTiffLimit = 3.5e9;

int truncSide(double v)
{
    if (!(v > 0) || !std::isfinite(v)) return 0;
    return static_cast<int>(std::min(v, double(kPrintMaxSide) + 1));
}

// Prepared tile bitmaps by tile index, least recently used dropped first once the bytes
// pass the budget. Safe to use from the render's worker threads.
class TileBitmapCache {
public:
    // `originals`, when not null, holds the photos to prepare tiles from (see
    // PrintExportSettings::originals).
    TileBitmapCache(const RenderInputs& in, std::int64_t budget, const TileOriginals* originals)
        : m_in(in), m_budget(budget), m_originals(originals),
          m_readySize(in.mtilelib.cfg.widthPx, in.mtilelib.cfg.heightPx),
          m_seen(std::size_t(tileRecordCount(in.mtilelib)), 0)
    {
    }

    Result<QImage> get(int tileIndex, QSize size)
    {
        {
            std::lock_guard lock(m_mutex);
            if (auto it = m_entries.find(tileIndex); it != m_entries.end() && it->second.image.size() == size) {
                m_order.splice(m_order.begin(), m_order, it->second.position);
                return it->second.image;
            }
        }
        // Loaded outside the lock, so the workers load different tiles at once; two
        // workers asking for the same tile both load it, which is rare and harmless.
        bool fromOriginal = false;
        Result<QImage> loaded = load(tileIndex, size, fromOriginal);
        if (!loaded) return loaded;
        std::lock_guard lock(m_mutex);
        ++m_loads;
        // Tiles are counted once, however often they leave the cache and come back.
        if (tileIndex >= 0 && std::size_t(tileIndex) < m_seen.size()) {
            char& seen = m_seen[std::size_t(tileIndex)];
            if (!(seen & 1)) ++m_tilesDrawn;
            if (fromOriginal && !(seen & 2)) ++m_tilesFromOriginals;
            seen |= fromOriginal ? 3 : 1;
        }
        if (m_entries.count(tileIndex)) return loaded;
        m_order.push_front(tileIndex);
        const std::int64_t bytes = loaded->sizeInBytes();
        m_entries.emplace(tileIndex, Entry{*loaded, m_order.begin()});
        m_bytes += bytes;
        while (m_bytes > m_budget && m_order.size() > 1) {
            const int oldest = m_order.back();
            m_order.pop_back();
            auto it = m_entries.find(oldest);
            m_bytes -= it->second.image.sizeInBytes();
            m_entries.erase(it);
        }
        return loaded;
    }

    std::int64_t loads() const
    {
        std::lock_guard lock(m_mutex);
        return m_loads;
    }
    int tilesFromOriginals() const
    {
        std::lock_guard lock(m_mutex);
        return m_tilesFromOriginals;
    }
    int tilesDrawn() const
    {
        std::lock_guard lock(m_mutex);
        return m_tilesDrawn;
    }

private:
    // The original photo when there is one and it can be used, else the ready picture.
    Result<QImage> load(int tileIndex, QSize size, bool& fromOriginal) const
    {
        if (m_originals && tileIndex >= 0 && std::size_t(tileIndex) < m_originals->paths.size()) {
            const QString& path = m_originals->paths[std::size_t(tileIndex)];
            if (!path.isEmpty()) {
                Result<QImage> tile = PrepareTileBitmapFromOriginal(path, m_readySize, size, m_in.moptions.Grayscale);
                if (tile) {
                    fromOriginal = true;
                    return tile;
                }
            }
        }
        return PrepareTileBitmap(m_in, tileIndex, size);
    }

    struct Entry {
        QImage image;
        std::list<int>::iterator position;
    };
    const RenderInputs& m_in;
    std::int64_t m_budget;
    const TileOriginals* m_originals;
    QSize m_readySize;
    std::vector<char> m_seen; // per tile: 1 loaded, 2 prepared from its photo
    int m_tilesDrawn = 0;
    int m_tilesFromOriginals = 0;
    mutable std::mutex m_mutex;
    std::list<int> m_order; // most recently used first
    std::unordered_map<int, Entry> m_entries;
    std::int64_t m_bytes = 0;
    std::int64_t m_loads = 0;
};

// The tile bitmaps' size for a render at `scale`: the whole render's size, so that at
// the main view's scale the picture is the main view's; when that is smaller than a cell
// is drawn (a print-size export), the drawn size, so the tile is scaled up once per tile
// and every cell's work is at the output's resolution.
QSize exportTileSize(const RenderInputs& in, double scale, bool alignToPixels)
{
    const TprojectCFG& cfg = in.mproject.cfg;
    QSize size = FinalTileSize(in, scale);
    const double drawnW = std::ceil(std::max(cfg.CellWdf, 0.0) * scale);
    const double drawnH = std::ceil(std::max(cfg.CellHtf, 0.0) * scale);
    // Cells placed on whole pixels are prepared at their drawn size: every pixel of the
    // per-cell work lands in the output once.
    if (!size.isEmpty() && (size.width() < drawnW || size.height() < drawnH || alignToPixels)) {
        double w = drawnW, h = drawnH;
        const double pixels = w * h;
        if (pixels > double(kMaxTileBitmapPixels)) {
            const double f = std::sqrt(double(kMaxTileBitmapPixels) / pixels);
            w *= f;
            h *= f;
        }
        size = QSize(std::max(1, int(w)), std::max(1, int(h)));
    }
    return size;
}

// The first rows of the strips: strips of at most `rows` rows (at least kMinStripRows),
// each ending at the row in its lower half that the fewest cells cross. A cell crossing
// a strip's border is prepared once for each strip; in a grid, the border then falls in
// the gap between two rows of cells, and each cell is prepared once.
std::vector<int> planStrips(const RenderInputs& in, double scale, QSize size, int rows)
{
    const int height = size.height();
    if (rows >= height) return {0};
    const TMosaicProject& prj = in.mproject;
    const TprojectCFG& cfg = prj.cfg;
    // crossing[y]: how many cells a border between rows y - 1 and y would cut, built as
    // a difference array over the cells' vertical reach.
    std::vector<int> crossing(std::size_t(height) + 1, 0);
    const double radius = std::hypot(std::max(cfg.CellWdf, 0.0), std::max(cfg.CellHtf, 0.0)) * scale / 2;
    // Cells drawn into their own rectangle (unturned grid cells, add-on cells of a grid)
    // reach no further; the others as far as their picture turned about its centre.
    const auto add = [&](const TCell& c, bool turned) {
        double top = c.CellRectReal.Top * scale, bottom = c.CellRectReal.Bottom * scale;
        if (turned) {
            top = std::min(top, c.CellCenterReal.Y * scale - radius);
            bottom = std::max(bottom, c.CellCenterReal.Y * scale + radius);
        }
        // The margin the render gives each placement when it picks the cells of a part.
        if (!std::isfinite(top) || !std::isfinite(bottom)) return;
        const int lo = int(std::clamp(std::floor(top - 2) + 1, 1.0, double(height)));
        const int hi = int(std::clamp(std::ceil(bottom + 2) - 1, 0.0, double(height - 1)));
        if (lo > hi) return;
        ++crossing[std::size_t(lo)];
        --crossing[std::size_t(hi) + 1];
    };
    const int count = tileRecordCount(in.mtilelib);
    const auto placed = [count](const TCell& c) { return c.enable && c.TileID >= 0 && c.TileID < count; };
    for (int y = 0; y < gridRowCount(cfg); ++y)
        for (int x = 0; x < gridColumnCount(cfg); ++x)
            if (const TCell& c = prj.Cells[y][x]; placed(c)) add(c, c.Rotate >= 0.01);
    for (int j = 0; j < addonCellCount(cfg); ++j)
        if (const TCell& c = prj.AddonTiles[j]; placed(c)) add(c, cfg.ProjectPatternType != kPatternGrid);
    for (int y = 1; y <= height; ++y)
        crossing[std::size_t(y)] += crossing[std::size_t(y) - 1];

    std::vector<int> tops;
    for (int top = 0;;) {
        tops.push_back(top);
        if (height - top <= rows) break;
        const int from = top + std::min(rows, std::max(kMinStripRows, rows / 2)), to = top + rows;
        int best = to;
        for (int y = to - 1; y >= from; --y)
            if (crossing[std::size_t(y)] < crossing[std::size_t(best)]) best = y;
        top = best;
    }
    return tops;
}

} // namespace

// Without the painter's set-up and hand-offs to its thread pool for each cell.
void BlendOnWholePixels(QImage& canvas, const QImage& picture, QPoint at)
{
    const QRect area = QRect(at, picture.size()).intersected(canvas.rect());
    if (area.isEmpty()) return;
    assert(canvas.format() == QImage::Format_ARGB32_Premultiplied &&
           picture.format() == QImage::Format_ARGB32_Premultiplied && "strips and cell pictures are premultiplied");
    const int w = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y - at.y())) + (area.left() - at.x());
        QRgb* dst = reinterpret_cast<QRgb*>(canvas.scanLine(y)) + area.left();
        // Most rows of most cells are opaque: copied.
        QRgb all = 0xff000000;
        for (int x = 0; x < w; ++x)
            all &= src[x];
        if (qAlpha(all) == 255) {
            std::memcpy(dst, src, std::size_t(w) * sizeof(QRgb));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const QRgb s = src[x];
            const std::uint32_t a = 255 - qAlpha(s);
            if (a == 0) {
                dst[x] = s;
            } else if (a < 255 || s != 0) {
                std::uint32_t d = dst[x];
                std::uint32_t t = (d & 0xff00ff) * a;
                t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
                d = ((d >> 8) & 0xff00ff) * a;
                d = (d + ((d >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
                dst[x] = s + (d | t);
            }
        }
    }
}

namespace {

// Rows of the picture: `rows` rows from `top`, the first rows of `pixels`.
struct Strip {
    QImage pixels; // ARGB32 premultiplied, opaque
    int top = 0;
    int rows = 0;
};

// Renders strips of the picture; one strip is rendered at a time.
class StripRenderer {
public:
    StripRenderer(const RenderInputs& in, double scale, QSize size, int threads, std::int64_t cacheBytes,
                  const TileOriginals* originals)
        : m_in(in, m_noPlatform), m_scale(scale), m_size(size), m_threads(threads),
          // At the main view's scale and below the picture is the main view's exactly;
          // above it, cells are placed on whole pixels (see FinalMosaicPart).
          m_alignToPixels(scale > in.mproject.cfg.PreviewScale * std::max(1.0f, in.screenScale) * 1.01),
          m_tileSize(exportTileSize(in, scale, m_alignToPixels)),
          m_cache(m_in, cacheBytes,
                  originals && CellsLargerThanReadyTiles(in.mproject.cfg, scale,
                                                         QSize(in.mtilelib.cfg.widthPx, in.mtilelib.cfg.heightPx))
                      ? originals
                      : nullptr)
    {
    }

    QSize tileSize() const { return m_tileSize; }
    std::int64_t tilesLoaded() const { return m_cache.loads(); }
    int tilesFromOriginals() const { return m_cache.tilesFromOriginals(); }
    int tilesDrawn() const { return m_cache.tilesDrawn(); }
    std::int64_t cellsDrawn() const { return m_counters.cellsDrawn; }
    const FinalMosaicCounters& counters() const { return m_counters; }
    double renderSeconds() const { return m_renderNanos / 1e9; }

    // Rows top..top+rows-1 of the picture into the first `rows` rows of `strip.pixels`
    // (ARGB32 premultiplied, as wide as the picture; made when too small).
    Status render(Strip& strip, int top, int rows)
    {
        const auto start = std::chrono::steady_clock::now();
        const struct AddTime {
            std::int64_t& sink;
            std::chrono::steady_clock::time_point start;
            ~AddTime()
            {
                sink += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                            .count();
            }
        } addTime{m_renderNanos, start};
        if (strip.pixels.width() != m_size.width() || strip.pixels.height() < rows)
            strip.pixels = QImage(m_size.width(), rows, QImage::Format_ARGB32_Premultiplied);
        if (strip.pixels.isNull())
            return Failure(
                QStringLiteral("cannot make a %1 x %2 pixel strip of the picture").arg(m_size.width()).arg(rows));
        strip.top = top;
        strip.rows = rows;
        // The first rows of the buffer, drawn in place: the buffer is reused from strip to
        // strip, so its pages are not faulted in again for every strip.
        QImage view(strip.pixels.bits(), m_size.width(), rows, strip.pixels.bytesPerLine(),
                    QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::white);
        {
            Canvas canvas(view);
            PaintMosaicBackground(m_in, canvas, QRectF(0, -top, m_size.width(), m_size.height()));
            FinalMosaicPart part;
            part.area = QRectF(0, top, m_size.width(), rows);
            part.tileSize = m_tileSize;
            part.tileSource = [this](int i, QSize s) { return m_cache.get(i, s); };
            part.alignToPixels = m_alignToPixels;
            part.drawAligned = BlendOnWholePixels;
            if (Status st = DrawFinalMosaicPart(m_in, canvas, m_scale, part, &m_counters, m_threads); !st)
                return st;
        }
        return {};
    }

private:
    Platform m_noPlatform; // the strips are rendered on libvips' threads: no event pumping there
    RenderInputs m_in;
    double m_scale;
    QSize m_size;
    int m_threads;
    bool m_alignToPixels;
    QSize m_tileSize;
    TileBitmapCache m_cache;
    FinalMosaicCounters m_counters;
    std::int64_t m_renderNanos = 0;
};

// Renders the strips top to bottom on a thread of its own, at most one ahead of the
// strip being encoded, so that rendering and encoding run at the same time. The strips'
// buffers go round: the one the encoder is done with is the next one rendered into.
class StripProducer {
public:
    StripProducer(StripRenderer& renderer, std::vector<int> tops, int height, const std::atomic<bool>* cancel)
        : m_renderer(renderer), m_tops(std::move(tops)), m_height(height), m_cancel(cancel)
    {
    }
    ~StripProducer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    StripProducer(const StripProducer&) = delete;
    StripProducer& operator=(const StripProducer&) = delete;

    // The strip whose first row is `top`, waiting for it; `done`, the strip the caller
    // is finished with, is given back for reuse. Strips are asked for in order.
    Result<Strip> take(int top, Strip&& done)
    {
        std::unique_lock lock(m_mutex);
        if (!done.pixels.isNull()) m_spare.push_back(std::move(done.pixels));
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_ready.empty() || !m_error.isEmpty(); });
        if (m_ready.empty()) return Result<Strip>::failure(m_error);
        if (m_ready.front().top != top)
            return Result<Strip>::failure(QStringLiteral("rows %1 and on were asked for out of order").arg(top));
        Strip strip = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return strip;
    }

private:
    void run()
    {
        for (std::size_t k = 0; k < m_tops.size(); ++k) {
            Strip strip;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || m_ready.empty(); });
                if (m_stop) return;
                if (!m_spare.empty()) {
                    strip.pixels = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            if (m_cancel && m_cancel->load()) return fail(PrintExportCancelledText());
            const int top = m_tops[k];
            const int end = k + 1 < m_tops.size() ? m_tops[k + 1] : m_height;
            if (Status st = m_renderer.render(strip, top, end - top); !st) return fail(st.error());
            std::lock_guard lock(m_mutex);
            m_ready.push_back(std::move(strip));
            m_changed.notify_all();
        }
    }
    void fail(const QString& message)
    {
        std::lock_guard lock(m_mutex);
        m_error = message;
        m_changed.notify_all();
    }

    StripRenderer& m_renderer;
    std::vector<int> m_tops;
    int m_height;
    const std::atomic<bool>* m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Strip> m_ready;
    std::vector<QImage> m_spare;
    QString m_error;
    bool m_stop = false;
    std::thread m_thread;
};

// What the generate callback reads and changes; guarded by `mutex`.
struct StreamState {
    StripProducer* producer = nullptr;
    const QImage* pattern = nullptr; // instead of a renderer: rows repeated from this picture (the floor)
    int height = 0;
    const std::atomic<bool>* cancel = nullptr;
    // libvips 8.14.1 crashes when a pyramid TIFF save is stopped half way (it closes the
    // pyramid's files through targets it has already let go of), so a TIFF is never
    // stopped: after a cancel or a failure of ours its remaining rows are black, the save
    // runs to its end and the caller throws the file away.
    bool finishOnStop = false;

    std::mutex mutex;
    bool stopped = false; // finishOnStop: the rows from here on are black
    Strip strip; // rows 0 from the start: the first request takes the first strip
    int strips = 0;
    QString error;
    std::atomic<int> rowsDone{0};
};

bool cancelled(const StreamState& s)
{
    return s.cancel && s.cancel->load();
}

// `n` premultiplied pixels as RGB bytes, unpremultiplied as Qt converts them. Four bytes
// are stored per pixel, the fourth overwritten by the next pixel, so the loop has no
// byte shuffling; the last pixel is stored byte by byte.
// Four opaque pixels at a time with one byte shuffle: 16 bytes stored, the last 4
// overwritten by the next group. Leaves the last `n % 4` pixels, and at least 2, to the
// caller, so that no store passes the row's end.
__attribute__((target("ssse3"))) int packOpaqueRgbSsse3(const QRgb* in, int n, std::uint8_t* out)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(p, order));
    }
    return x;
}

void packRgb(const QRgb* in, int n, std::uint8_t* out)
{
    QRgb all = 0xff000000;
    for (int x = 0; x < n; ++x)
        all &= in[x];
    if (qAlpha(all) == 255) {
        static const bool ssse3 = __builtin_cpu_supports("ssse3");
        for (int x = ssse3 ? packOpaqueRgbSsse3(in, n, out) : 0; x + 1 < n; ++x) {
            const QRgb p = in[x];
            const std::uint32_t v = ((p >> 16) & 0xff) | (p & 0xff00) | ((p & 0xff) << 16);
            std::memcpy(out + 3 * x, &v, 4);
        }
    } else {
        for (int x = 0; x + 1 < n; ++x) {
            QRgb p = in[x];
            if (qAlpha(p) != 255) p = qUnpremultiply(p);
            const std::uint32_t v = ((p >> 16) & 0xff) | (p & 0xff00) | ((p & 0xff) << 16);
            std::memcpy(out + 3 * x, &v, 4);
        }
    }
    if (n > 0) {
        QRgb p = in[n - 1];
        if (qAlpha(p) != 255) p = qUnpremultiply(p);
        out[3 * (n - 1)] = std::uint8_t(qRed(p));
        out[3 * (n - 1) + 1] = std::uint8_t(qGreen(p));
        out[3 * (n - 1) + 2] = std::uint8_t(qBlue(p));
    }
}

// Fills the requested region row by row from the strip that holds each row.
int generateRows(VipsRegion* out_, void* /*seq*/, void* a, void* /*b*/, gboolean* /*stop*/)
{
    auto& s = *static_cast<StreamState*>(a);
    const VipsRect& r = out_->valid;
    std::lock_guard lock(s.mutex);
    for (int y = r.top; y < r.top + r.height; ++y) {
        std::uint8_t* out = static_cast<std::uint8_t*>(static_cast<void*>(VIPS_REGION_ADDR(out_, r.left, y)));
        if (cancelled(s) && !s.stopped) {
            if (!s.finishOnStop) {
                vips_error("quillary", "%s", "cancelled");
                return -1;
            }
            s.stopped = true;
        }
        if (s.stopped) {
            std::memset(out, 0, std::size_t(r.width) * 3);
        } else if (s.pattern) {
            std::memcpy(out, s.pattern->constScanLine(y % s.pattern->height()) + std::size_t(r.left) * 3,
                        std::size_t(r.width) * 3);
        } else {
            if (y < s.strip.top || y >= s.strip.top + s.strip.rows) {
                Result<Strip> made = s.producer->take(y, std::move(s.strip));
                s.strip = Strip{};
                if (!made) {
                    s.error = made.error();
                    if (s.finishOnStop) {
                        s.stopped = true;
                        std::memset(out, 0, std::size_t(r.width) * 3);
                        continue;
                    }
                    vips_error("quillary", "%s", made.error().toUtf8().constData());
                    return -1;
                }
                s.strip = std::move(*made);
                ++s.strips;
            }
            // The strip is opaque (drawn over an opaque background), so its premultiplied
            // pixels are the colours; a pixel that is not is unpremultiplied as Qt would.
            const QRgb* in = reinterpret_cast<const QRgb*>(s.strip.pixels.constScanLine(y - s.strip.top)) + r.left;
            packRgb(in, r.width, out);
        }
        if (y + 1 > s.rowsDone.load()) s.rowsDone.store(y + 1);
    }
    return 0;
}

// libvips warns once per unfinished tile when a render stops; after a cancel or a
// failure of ours (reported once, by the caller) those warnings say nothing new.
void filterVipsWarnings(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
{
    auto& s = *static_cast<StreamState*>(data);
    bool ours = cancelled(s);
    {
        std::lock_guard lock(s.mutex);
        ours = ours || !s.error.isEmpty();
    }
    if (!ours) g_log_default_handler(domain, level, message, nullptr);
}

// Takes the text libvips collected and clears it.
QString takeVipsError()
{
    QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    return text;
}

// The generated picture. One libvips worker asks for its rows, so they come top to
// bottom without a sequential line cache in front: such a cache, and every worker's
// buffers, hold a band of rows as wide as the picture, which is what grew with the
// output's size. The generator only copies rows; the rendering has threads of its own.
VipsImage* makeStreamImage(StreamState& state, QSize size, double dpi)
{
    VipsImage* image = vips_image_new();
    const double res = dpi > 0 ? dpi / 25.4 : 1.0; // libvips keeps pixels per millimetre
    vips_image_init_fields(image, size.width(), size.height(), 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_sRGB, res, res);
    if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr) ||
        vips_image_generate(image, nullptr, generateRows, nullptr, &state, nullptr)) {
        g_object_unref(image);
        return nullptr;
    }
    // The encoders' images copy this from ours. A request out of order would still fail
    // loudly in generateRows, never write wrong rows.
    vips_image_set_int(image, VIPS_META_CONCURRENCY, 1);
    return image;
}

// Writes the image under `target` (for Deep Zoom the base name, without ".dzi").
int saveImage(VipsImage* image, PrintFormat format, const QString& target, QSize size)
{
    const QByteArray name = QFile::encodeName(target);
    switch (format) {
    case PrintFormat::Jpeg:
        // No optimized Huffman tables: libjpeg would hold the whole picture's coefficients.
        return vips_jpegsave(image, name.constData(), "Q", kJpegQuality, nullptr);
    case PrintFormat::Png:
        return vips_pngsave(image, name.constData(), nullptr);
    case PrintFormat::Tiff: {
        const bool big = double(size.width()) * size.height() * 3 * 4 / 3 > kClassicTiffLimit;
        return vips_tiffsave(image, name.constData(), "tile", TRUE, "tile_width", 256, "tile_height", 256, "pyramid",
                             TRUE, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_JPEG, "Q", kJpegQuality, "bigtiff",
                             big ? TRUE : FALSE, nullptr);
    }
    case PrintFormat::DeepZoom:
        return vips_dzsave(image, name.constData(), "suffix", ".jpg[Q=90]", nullptr);
    }
    return -1;
}

// The names an export writes: for Deep Zoom the ".dzi" file and the "_files" folder.
struct OutputNames {
    QString finalPath;   // what the user asked for
    QString finalFolder; // Deep Zoom: NAME_files
    QString tempTarget;  // what the encoder is given
    QString tempPath;    // the file it writes
    QString tempFolder;  // Deep Zoom: the folder it writes
};

OutputNames outputNames(const QString& path, PrintFormat format)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    const QString temp = QDir(dir).filePath(
        QStringLiteral(".%1.partial-%2").arg(info.completeBaseName()).arg(QCoreApplication::applicationPid()));
    OutputNames n;
    n.finalPath = info.absoluteFilePath();
    if (format == PrintFormat::DeepZoom) {
        n.finalFolder = QDir(dir).filePath(info.completeBaseName() + QStringLiteral("_files"));
        n.tempTarget = temp;
        n.tempPath = temp + QStringLiteral(".dzi");
        n.tempFolder = temp + QStringLiteral("_files");
    } else {
        n.tempTarget = n.tempPath = temp;
    }
    return n;
}

void removeTemporaries(const OutputNames& n)
{
    QFile::remove(n.tempPath);
    if (!n.tempFolder.isEmpty()) QDir(n.tempFolder).removeRecursively();
}

Status moveIntoPlace(const OutputNames& n)
{
    if (!n.finalFolder.isEmpty()) {
        if (QFileInfo::exists(n.finalFolder) && !QDir(n.finalFolder).removeRecursively())
            return Failure(QStringLiteral("%1: cannot replace the existing folder").arg(n.finalFolder));
        if (!QDir().rename(n.tempFolder, n.finalFolder))
            return Failure(QStringLiteral("%1: cannot rename the tile folder into place").arg(n.finalFolder));
    }
    // rename(2) replaces the old file in one step.
    if (std::rename(QFile::encodeName(n.tempPath).constData(), QFile::encodeName(n.finalPath).constData()) != 0)
        return Failure(QStringLiteral("%1: cannot rename the finished picture into place").arg(n.finalPath));
    return {};
}

// Runs the encoder on a thread of its own while the calling thread reports progress,
// pumps events and watches the cancel flag. Returns the encoder's result.
int encodeWatched(VipsImage* image, PrintFormat format, const OutputNames& names, QSize size, StreamState& state,
                  const Platform& platform, Progress* progress)
{
    std::mutex m;
    std::condition_variable finished;
    bool done = false;
    int result = 0;
    std::thread encoder([&] {
        const int r = saveImage(image, format, names.tempTarget, size);
        std::lock_guard lock(m);
        result = r;
        done = true;
        finished.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(m);
            if (finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) break;
        }
        if (cancelled(state) && !state.finishOnStop) vips_image_set_kill(image, TRUE);
        if (progress && size.height() > 0)
            progress->setValue(int(std::int64_t(state.rowsDone.load()) * 100 / size.height()));
        PumpEvents(platform);
    }
    encoder.join();
    return result;
}

} // namespace

std::optional<PrintFormat> PrintFormatOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return PrintFormat::Jpeg;
    if (ext == QLatin1String("png")) return PrintFormat::Png;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) return PrintFormat::Tiff;
    if (ext == QLatin1String("dzi")) return PrintFormat::DeepZoom;
    return std::nullopt;
}

double PrintScaleForWidth(const TprojectCFG& cfg, double widthPx)
{
    return cfg.FullWidthF > 0 && widthPx > 0 ? widthPx / cfg.FullWidthF : 0;
}

double PrintScaleForHeight(const TprojectCFG& cfg, double heightPx)
{
    return cfg.FullHeightF > 0 && heightPx > 0 ? heightPx / cfg.FullHeightF : 0;
}

double PrintScaleForPrintWidth(const TprojectCFG& cfg, double widthMm, double dpi)
{
    return PrintScaleForWidth(cfg, widthMm / 25.4 * dpi);
}

double PrintScaleForCellPx(const TprojectCFG& cfg, double cellPx)
{
    return cfg.CellWdf > 0 && cellPx > 0 ? cellPx / cfg.CellWdf : 0;
}

QSize PrintPictureSize(const TprojectCFG& cfg, double scale)
{
    return QSize(truncSide(cfg.FullWidthF * scale), truncSide(cfg.FullHeightF * scale));
}

Status CheckPrintSize(QSize size, PrintFormat format)
{
    if (size.width() < 1 || size.height() < 1)
        return Failure(QStringLiteral("the picture would be %1 x %2 pixels; at least 1 x 1 expected")
                           .arg(size.width())
                           .arg(size.height()));
    if (size.width() > kPrintMaxSide || size.height() > kPrintMaxSide)
        return Failure(QStringLiteral("the picture would be %1 x %2 pixels; at most %3 pixels a side allowed")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(kPrintMaxSide));
    if (format == PrintFormat::Jpeg && (size.width() > kJpegMaxSide || size.height() > kJpegMaxSide))
        return Failure(QStringLiteral("the picture would be %1 x %2 pixels; JPEG allows at most %3 pixels a side "
                                      "(choose TIFF or Deep Zoom for larger pictures)")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(kJpegMaxSide));
    return {};
}

std::int64_t EstimatedPrintFileBytes(QSize size, PrintFormat format)
{
    const double pixels = double(std::max(0, size.width())) * std::max(0, size.height());
    switch (format) {
    case PrintFormat::Jpeg:
        return std::int64_t(pixels * 1.2 / 8);
    case PrintFormat::Png:
        return std::int64_t(pixels * 14 / 8);
    case PrintFormat::Tiff:
    case PrintFormat::DeepZoom:
        return std::int64_t(pixels * 1.2 / 8 * 4 / 3);
    }
    return 0;
}

QString PrintExportCancelledText()
{
    return QStringLiteral("the export was cancelled");
}

Result<PrintExportReport> ExportMosaicForPrint(const RenderInputs& in, const QString& path,
                                               const PrintExportSettings& settings, Progress* progress)
{
    using R = Result<PrintExportReport>;
    const std::optional<PrintFormat> format = PrintFormatOf(path);
    if (!format)
        return R::failure(QStringLiteral("%1: unknown picture format; .jpg, .png, .tif or .dzi expected").arg(path));
    const QSize size = PrintPictureSize(in.mproject.cfg, settings.scale);
    if (Status st = CheckPrintSize(size, *format); !st) return R::failure(path + QStringLiteral(": ") + st.error());
    const char* vipsError = nullptr;
    if (!imaging::StartVips(&vipsError))
        return R::failure(QStringLiteral("%1: the picture library cannot start: %2").arg(path, vipsError));

    StripRenderer renderer(in, settings.scale, size, settings.threads, settings.tileCacheBytes, &settings.originals);
    StreamState state;
    state.height = size.height();
    state.cancel = settings.cancel;
    const int stripRows = std::max(
        1, int(std::clamp<std::int64_t>(settings.stripBytes / (std::int64_t(size.width()) * 4), kMinStripRows,
                                        size.height())));
    StripProducer producer(renderer, planStrips(in, settings.scale, size, stripRows), size.height(), settings.cancel);
    state.producer = &producer;
    state.finishOnStop = *format == PrintFormat::Tiff;

    VipsImage* image = makeStreamImage(state, size, settings.dpi);
    if (!image) return R::failure(QStringLiteral("%1: %2").arg(path, takeVipsError()));
    const OutputNames names = outputNames(path, *format);
    removeTemporaries(names);
    if (progress) progress->setValue(0);
    const guint handler = g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, filterVipsWarnings, &state);
    const int failed = encodeWatched(image, *format, names, size, state, in.platform, progress);
    g_log_remove_handler("VIPS", handler);
    g_object_unref(image);
    if (progress) progress->setValue(0);

    const QString encoderError = takeVipsError();
    if (failed || cancelled(state) || !state.error.isEmpty()) {
        removeTemporaries(names);
        if (cancelled(state)) return R::failure(PrintExportCancelledText());
        return R::failure(QStringLiteral("%1: %2").arg(path, state.error.isEmpty() ? encoderError : state.error));
    }
    if (Status st = moveIntoPlace(names); !st) {
        removeTemporaries(names);
        return R::failure(st.error());
    }
    PrintExportReport report;
    report.size = size;
    report.tileSize = renderer.tileSize();
    report.strips = state.strips;
    report.tilesLoaded = renderer.tilesLoaded();
    report.cellsDrawn = renderer.cellsDrawn();
    report.tilesFromOriginals = renderer.tilesFromOriginals();
    report.tilesDrawn = renderer.tilesDrawn();
    report.renderSeconds = renderer.renderSeconds();
    report.prepareSeconds = double(renderer.counters().prepareNanos + renderer.counters().loadNanos) / 1e9;
    report.drawSeconds = double(renderer.counters().drawNanos) / 1e9;
    return report;
}

Result<QImage> RenderPrintRegion(const RenderInputs& in, double scale, const QRect& region, int threads,
                                 const TileOriginals* originals)
{
    const QSize size = PrintPictureSize(in.mproject.cfg, scale);
    const QRect wanted = region.intersected(QRect(QPoint(0, 0), size));
    if (wanted.isEmpty()) return Result<QImage>::failure(QStringLiteral("the region lies outside the picture"));
    StripRenderer renderer(in, scale, size, threads, 64ll << 20, originals);
    Strip strip;
    if (Status st = renderer.render(strip, wanted.top(), wanted.height()); !st)
        return Result<QImage>::failure(st.error());
    return strip.pixels.copy(QRect(wanted.left(), 0, wanted.width(), wanted.height()))
        .convertToFormat(QImage::Format_RGB888);
}

Result<QSize> ReadPictureFileSize(const QString& path)
{
    if (PrintFormatOf(path) == PrintFormat::DeepZoom) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return Result<QSize>::failure(path + QStringLiteral(": cannot be read"));
        static const QRegularExpression re(QStringLiteral("<Size[^>]*Height=\"(\\d+)\"[^>]*Width=\"(\\d+)\""));
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(f.readAll()));
        if (!m.hasMatch())
            return Result<QSize>::failure(path + QStringLiteral(": no <Size Height=... Width=...> element"));
        return QSize(m.captured(2).toInt(), m.captured(1).toInt());
    }
    const char* vipsError = nullptr;
    if (!imaging::StartVips(&vipsError))
        return Result<QSize>::failure(QStringLiteral("%1: the picture library cannot start: %2").arg(path, vipsError));
    VipsImage* image = vips_image_new_from_file(QFile::encodeName(path).constData(), nullptr);
    if (!image) return Result<QSize>::failure(QStringLiteral("%1: %2").arg(path, takeVipsError()));
    const QSize size(vips_image_get_width(image), vips_image_get_height(image));
    g_object_unref(image);
    return size;
}

Status WriteEncoderFloorPicture(const QString& path, QSize size, const QImage& pixels)
{
    const std::optional<PrintFormat> format = PrintFormatOf(path);
    if (!format) return Failure(QStringLiteral("%1: unknown picture format").arg(path));
    if (Status st = CheckPrintSize(size, *format); !st) return st;
    if (!imaging::StartVips()) return Failure(QStringLiteral("the picture library cannot start"));
    // The rows come from a picture already in memory, as wide as the output.
    const QImage rows = pixels.convertToFormat(QImage::Format_RGB888)
                            .scaled(size.width(), std::max(1, std::min(pixels.height(), size.height())));
    StreamState state;
    state.pattern = &rows;
    state.height = size.height();
    VipsImage* image = makeStreamImage(state, size, 0);
    if (!image) return Failure(takeVipsError());
    const OutputNames names = outputNames(path, *format);
    const int failed = saveImage(image, *format, names.tempTarget, size);
    g_object_unref(image);
    if (failed) {
        removeTemporaries(names);
        return Failure(QStringLiteral("%1: %2").arg(path, takeVipsError()));
    }
    return moveIntoPlace(names);
}
