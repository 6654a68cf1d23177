#include "imaging/cell_reduce.h"

#include "imaging/bitmap_ops.h"
#include "imaging/canvas.h"
#include "imaging/kernel_clones.h"

#include <QTransform>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr QImage::Format kWorkingFormat = QImage::Format_ARGB32_Premultiplied;
// The reduction: every result pixel is the mean of 4 x 4 picture pixels.
constexpr int kFactor = 4;
// Qt's raster engine samples a scaled picture in 16.16 fixed point.
constexpr double kFixedScale = 65536.0;
constexpr int kHalfPoint = 32768;
// Qt cuts longer spans into pieces, and takes its fixed-point path only for coordinates
// far below these; cells stay well within both.
constexpr int kMaxWidth = 2048;
constexpr double kMaxCoordinate = 10000;

// Where the painter samples the photo for each picture column (the same for every row,
// the transform being a scale), with the 8-bit weights of the two photo columns it
// interpolates, repeated for the four channels of a pixel.
struct ColumnSampling {
    std::vector<int> left, right; // photo columns, clamped to the part's whole pixels
    std::vector<std::uint16_t> leftWeight, rightWeight;
};

// Qt's BYTE_MUL on one channel: x * a / 255, rounded the way its blend rounds.
inline std::uint16_t byteMul(std::uint16_t x, std::uint16_t a)
{
    const std::uint16_t t = std::uint16_t(x * a);
    return std::uint16_t(std::uint16_t(t + (t >> 8) + 0x80) >> 8);
}

// ShiftRGB's offsets for the four channel bytes of a pixel (blue, green, red, alpha in
// memory order): a saturating addition of `up`, then a saturating subtraction of `down`,
// which is ShiftRGB's rule for opaque pixels; alpha gets 0 and 0.
struct ShiftBytes {
    std::uint8_t up[4] = {0, 0, 0, 0};
    std::uint8_t down[4] = {0, 0, 0, 0};
};

// One picture row shifted by `shift` into `out` (n bytes, a multiple of 16). Returns
// whether every pixel of the row is opaque.
bool shiftRow(const std::uint8_t* picture, const ShiftBytes& shift, std::uint8_t* out, int n)
{
    int j = 0;
    std::uint8_t alpha = 0xFF;
#if defined(__SSE2__)
    std::uint8_t up[16], down[16];
    for (int k = 0; k < 16; ++k) {
        up[k] = shift.up[k % 4];
        down[k] = shift.down[k % 4];
    }
    const __m128i vUp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up));
    const __m128i vDown = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down));
    __m128i all = _mm_set1_epi8(char(0xFF));
    for (; j + 16 <= n; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + j));
        all = _mm_and_si128(all, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_subs_epu8(_mm_adds_epu8(v, vUp), vDown));
    }
    alignas(16) std::uint8_t kept[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(kept), all);
    for (int k = 3; k < 16; k += 4)
        alpha &= kept[k];
#endif
    for (; j < n; ++j) {
        const int ch = j % 4;
        if (ch == 3) alpha &= picture[j];
        const int raised = std::min(picture[j] + shift.up[ch], 255);
        out[j] = std::uint8_t(std::max(raised - shift.down[ch], 0));
    }
    return alpha == 0xFF;
}

// One shifted picture row blended with one row of the enlarged photo. The painter's
// first pass interpolates two photo rows vertically at weight `disty` of the lower one;
// its second pass interpolates horizontally between the left and right columns of each
// picture pixel with 8-bit weights, each pass truncating. The photo rows come here
// already spread to the picture's columns (topLeft and bottomLeft: each picture pixel's
// left column, the Right ones its right column), which gives the same values as
// spreading after the first pass. The photo pixel is then drawn source over at constant
// alpha `ca` (the photo is opaque, so the picture keeps 255 - ca). `n` is four channels
// per pixel. With `sums`, the row is also added to them (a row that needs no cut).
template <bool accumulate>
inline __attribute__((always_inline)) void
blendBody(const std::uint8_t* __restrict topLeft, const std::uint8_t* __restrict bottomLeft,
          const std::uint8_t* __restrict topRight, const std::uint8_t* __restrict bottomRight, std::uint16_t disty,
          const std::uint16_t* __restrict wl, const std::uint16_t* __restrict wr, const std::uint8_t* __restrict picture,
          std::uint8_t* __restrict out, std::uint16_t* __restrict sums, int n, std::uint16_t ca, std::uint16_t keep)
{
    const std::uint16_t idisty = std::uint16_t(256 - disty);
    for (int j = 0; j < n; ++j) {
        const std::uint16_t left = std::uint16_t(std::uint16_t(topLeft[j] * idisty + bottomLeft[j] * disty) >> 8);
        const std::uint16_t right = std::uint16_t(std::uint16_t(topRight[j] * idisty + bottomRight[j] * disty) >> 8);
        const std::uint16_t p = std::uint16_t(std::uint16_t(left * wl[j] + right * wr[j]) >> 8);
        const std::uint8_t v = std::uint8_t(byteMul(p, ca) + byteMul(picture[j], keep));
        out[j] = v;
        if constexpr (accumulate) sums[j] = std::uint16_t(sums[j] + v);
    }
}

QUILLARY_KERNEL
void blendRow(const std::uint8_t* topLeft, const std::uint8_t* bottomLeft, const std::uint8_t* topRight,
              const std::uint8_t* bottomRight, std::uint16_t disty, const std::uint16_t* wl, const std::uint16_t* wr,
              const std::uint8_t* picture, std::uint8_t* out, std::uint16_t* sums, int n, std::uint16_t ca,
              std::uint16_t keep)
{
    if (sums)
        blendBody<true>(topLeft, bottomLeft, topRight, bottomRight, disty, wl, wr, picture, out, sums, n, ca, keep);
    else
        blendBody<false>(topLeft, bottomLeft, topRight, bottomRight, disty, wl, wr, picture, out, nullptr, n, ca,
                         keep);
}

QUILLARY_KERNEL
void subtractRow(const std::uint8_t* __restrict row, int n, std::uint16_t* __restrict sums)
{
    for (int j = 0; j < n; ++j)
        sums[j] = std::uint16_t(sums[j] - row[j]);
}

QUILLARY_KERNEL
void addRow(const std::uint8_t* __restrict row, int n, std::uint16_t* __restrict sums)
{
    for (int j = 0; j < n; ++j)
        sums[j] = std::uint16_t(sums[j] + row[j]);
}

// Qt's clamp of a sampled pixel and its neighbour to the part's whole pixels l1..l2.
void pixelBounds(int l1, int l2, int& v1, int& v2)
{
    if (v1 < l1)
        v2 = v1 = l1;
    else if (v1 >= l2)
        v2 = v1 = l2;
    else
        v2 = v1 + 1;
}

// The painter's sampling of `part` drawn over a W x H bitmap, or false when it would not
// take the enlarging fixed-point path this pass follows.
struct Sampling {
    QTransform inverse;
    QRect bounds; // the part's whole pixels, within the photo
    ColumnSampling columns;
};

bool makeSampling(const QImage& photo, const QRectF& part, int W, int H, Sampling& s)
{
    if (!IsDrawableRect(part) || !(part.width() < W) || !(part.height() < H)) return false;
    if (part.right() > kMaxCoordinate || part.bottom() > kMaxCoordinate) return false;
    // BlendBitmap hands the photo to the painter only when it does not shrink it.
    if (!ScaledDrawFilterSize(part, QRectF(0, 0, W, H), 1.0, 1.0).isEmpty()) return false;
    s.bounds = part.toAlignedRect();
    if (s.bounds.left() < 0 || s.bounds.top() < 0 || s.bounds.right() >= photo.width() ||
        s.bounds.bottom() >= photo.height() || s.bounds.isEmpty())
        return false;
    // The transform of QPainter::drawImage(target, image, source) and the raster
    // engine's inverse of it, shifted by 1/65536 so that its fixed point rounds off.
    QTransform m;
    m.scale(W / part.width(), H / part.height());
    m.translate(-part.x(), -part.y());
    QTransform delta;
    delta.translate(1.0 / kFixedScale, 1.0 / kFixedScale);
    bool invertible = false;
    s.inverse = (delta * m).inverted(&invertible);
    if (!invertible || s.inverse.m12() != 0 || s.inverse.m21() != 0 || !(s.inverse.m11() > 0) ||
        !(s.inverse.m22() > 0))
        return false;
    const int fdx = int(s.inverse.m11() * kFixedScale);
    if (fdx <= 0 || fdx > int(kFixedScale)) return false; // an enlargement in x
    const int fx0 = int((s.inverse.m11() * 0.5 + s.inverse.dx()) * kFixedScale) - kHalfPoint;

    ColumnSampling& c = s.columns;
    c.left.resize(std::size_t(W));
    c.right.resize(std::size_t(W));
    c.leftWeight.resize(std::size_t(W) * 4);
    c.rightWeight.resize(std::size_t(W) * 4);
    for (int x = 0; x < W; ++x) {
        const int fx = fx0 + x * fdx;
        int x1 = fx >> 16, x2 = 0;
        pixelBounds(s.bounds.left(), s.bounds.right(), x1, x2);
        const auto distx = std::uint16_t((fx & 0xffff) >> 8);
        c.left[std::size_t(x)] = x1;
        c.right[std::size_t(x)] = x2;
        for (int ch = 0; ch < 4; ++ch) {
            c.leftWeight[std::size_t(x) * 4 + ch] = std::uint16_t(256 - distx);
            c.rightWeight[std::size_t(x) * 4 + ch] = distx;
        }
    }
    return true;
}

} // namespace

CutRows::CutRows(const QImage& cut) : m_key(cut.cacheKey())
{
    m_kinds.resize(std::size_t(std::max(cut.height(), 0)), kMixed);
    for (int y = 0; y < cut.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(cut.constScanLine(y));
        bool inside = true, outside = true;
        for (int x = 0; x < cut.width(); ++x) {
            const int a = qAlpha(line[x]);
            inside = inside && a == 255;
            outside = outside && a < 128;
        }
        m_kinds[std::size_t(y)] = outside ? kOutside : inside ? kInside : kMixed;
    }
}

int CutRows::kind(const QImage& cut, int y) const
{
    if (cut.cacheKey() != m_key || y < 0 || std::size_t(y) >= m_kinds.size()) return kMixed;
    return m_kinds[std::size_t(y)];
}

void BlendPhotoOverlay(QImage& picture, const PhotoOverlay& overlay)
{
    if (!overlay.photo) return;
    BlendBitmap(picture, *overlay.photo, overlay.part,
                TRectF{0, 0, static_cast<float>(picture.width()), static_cast<float>(picture.height())},
                overlay.opacity);
}

QImage BlendCutReduce4(const QImage& picture, const PhotoOverlay& overlay, const QImage& cut, ChannelShift shift,
                       const CutRows* cutRows)
{
    const int W = picture.width(), H = picture.height();
    if (picture.isNull() || picture.format() != kWorkingFormat || picture.devicePixelRatio() != 1.0 || W % kFactor ||
        H % kFactor || W > kMaxWidth)
        return QImage();
    const bool cutting = !cut.isNull() && cut.size() == picture.size();

    Sampling sampling;
    std::uint16_t ca = 0, keep = 0;
    const QImage* photo = overlay.photo;
    if (photo) {
        if (photo->isNull() || photo->format() != kWorkingFormat || photo->devicePixelRatio() != 1.0) return QImage();
        const double opacity = overlay.opacity;
        if (!(opacity > 0) || !(opacity < 1)) return QImage();
        // The painter's opacity as the raster engine's whole-span constant alpha.
        const int intOpacity = int(opacity * 256);
        if (intOpacity <= 0 || intOpacity > 255) return QImage();
        ca = std::uint16_t((255 * intOpacity) >> 8);
        if (!makeSampling(*photo, toQRectF(overlay.part), W, H, sampling)) return QImage();
        keep = std::uint16_t(255 - byteMul(255, ca));
        // The cells of a tile lie anywhere on the photo, so its part is rarely cached: ask
        // for all its rows at once rather than waiting for each in turn below.
        const QRect& b = sampling.bounds;
        for (int y = b.top(); y <= b.bottom(); ++y) {
            const auto* line = reinterpret_cast<const std::uint8_t*>(photo->constScanLine(y));
            for (int x = b.left() * 4; x < (b.right() + 1) * 4; x += 64)
                __builtin_prefetch(line + x);
            __builtin_prefetch(line + b.right() * 4);
        }
    }

    const int n = W * 4;
    ShiftBytes shiftBytes;
    {
        // ShiftRGB's offsets: any shift beyond a full channel saturates the same way.
        const int d[3] = {std::clamp(shift.blue, -255, 255), std::clamp(shift.green, -255, 255),
                          std::clamp(shift.red, -255, 255)};
        for (int ch = 0; ch < 3; ++ch) {
            shiftBytes.up[ch] = std::uint8_t(std::max(d[ch], 0));
            shiftBytes.down[ch] = std::uint8_t(std::max(-d[ch], 0));
        }
    }
    const bool shifting = shift.on;

    QImage out(W / kFactor, H / kFactor, kWorkingFormat);
    if (out.isNull()) return out;
    std::vector<std::uint16_t> sums(std::size_t(n), 0);
    std::vector<QRgb> row(static_cast<std::size_t>(W)), shiftedRow(static_cast<std::size_t>(W));
    // The part's photo rows spread to the picture's columns, left and right pixel.
    std::vector<std::uint32_t> spreadLeft, spreadRight;
    const QRect& bounds = sampling.bounds;
    const ColumnSampling& columns = sampling.columns;
    if (photo) {
        spreadLeft.resize(std::size_t(bounds.height()) * W);
        spreadRight.resize(std::size_t(bounds.height()) * W);
        std::uint32_t photoAlpha = 0xFF000000u;
        for (int r = 0; r < bounds.height(); ++r) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(photo->constScanLine(bounds.top() + r));
            std::uint32_t* l = spreadLeft.data() + std::size_t(r) * W;
            std::uint32_t* rr = spreadRight.data() + std::size_t(r) * W;
            for (int x = 0; x < W; ++x) {
                l[x] = line[columns.left[std::size_t(x)]];
                rr[x] = line[columns.right[std::size_t(x)]];
                photoAlpha &= l[x] & rr[x];
            }
        }
        // The blend is followed for an opaque photo only: every pixel sampled must be.
        if (photoAlpha != 0xFF000000u) return QImage();
    }
    const auto spread = [&](const std::vector<std::uint32_t>& rows, int photoRow) {
        return reinterpret_cast<const std::uint8_t*>(rows.data() + std::size_t(photoRow - bounds.top()) * W);
    };
    for (int y = 0; y < H; ++y) {
        const int kind = !cutting ? CutRows::kInside : cutRows ? cutRows->kind(cut, y) : CutRows::kMixed;
        if (kind != CutRows::kOutside) {
            const auto* source = reinterpret_cast<const std::uint8_t*>(picture.constScanLine(y));
            auto* line = reinterpret_cast<std::uint8_t*>(row.data());
            // A row inside the shape (or with no cut) is added as it is made; it keeps that
            // unless it turns out not to be opaque.
            const bool addNow = kind == CutRows::kInside;
            // The picture row shifted (with no shift, copied); it tells whether the row is
            // opaque, and an opaque row stays opaque through the blend.
            auto* shifted = reinterpret_cast<std::uint8_t*>(shiftedRow.data());
            const bool opaque = shiftRow(source, shiftBytes, shifted, n);
            // Shifted on the fly as ShiftRGB shifts opaque pixels: others take the steps.
            if (shifting && !opaque) return QImage();
            if (photo) {
                const QTransform& inv = sampling.inverse;
                const int fy = int((inv.m22() * (y + 0.5) + inv.dy()) * kFixedScale) - kHalfPoint;
                int y1 = fy >> 16, y2 = 0;
                pixelBounds(bounds.top(), bounds.bottom(), y1, y2);
                blendRow(spread(spreadLeft, y1), spread(spreadLeft, y2), spread(spreadRight, y1),
                         spread(spreadRight, y2), std::uint16_t((fy & 0xffff) >> 8), columns.leftWeight.data(),
                         columns.rightWeight.data(), shifted, line, addNow ? sums.data() : nullptr, n, ca, keep);
            } else {
                std::memcpy(line, shifted, std::size_t(n));
                if (addNow) addRow(line, n, sums.data());
            }
            if (!addNow) {
                if (cutting) CutLineToMask(row.data(), reinterpret_cast<const QRgb*>(cut.constScanLine(y)), W);
                addRow(line, n, sums.data());
            } else if (cutting && !opaque) {
                // Inside the shape a cut leaves only opaque pixels as they are: this row is
                // taken back out, cut and added again.
                subtractRow(line, n, sums.data());
                CutLineToMask(row.data(), reinterpret_cast<const QRgb*>(cut.constScanLine(y)), W);
                addRow(line, n, sums.data());
            }
        }
        // Outside the shape every pixel is cut to 0 and adds nothing.

        if (y % kFactor == kFactor - 1) {
            // AreaResampleVectorised's whole-number box average of 4 x 4 pixels.
            auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y / kFactor));
            for (int x = 0; x < W / kFactor; ++x) {
                // The four pixels' channel sums side by side in 16-bit fields: 16 x 255 fits.
                std::uint64_t quad[kFactor];
                std::memcpy(quad, sums.data() + std::size_t(x) * kFactor * 4, sizeof quad);
                const std::uint64_t total = quad[0] + quad[1] + quad[2] + quad[3];
                const auto channel = [total](int ch) { return std::uint32_t((total >> (16 * ch)) & 0xFFFF); };
                const std::uint32_t qa = std::min<std::uint32_t>((channel(3) + 8) >> 4, 255);
                const std::uint32_t qr = std::min((channel(2) + 8) >> 4, qa);
                const std::uint32_t qg = std::min((channel(1) + 8) >> 4, qa);
                const std::uint32_t qb = std::min((channel(0) + 8) >> 4, qa);
                dst[x] = (qa << 24) | (qr << 16) | (qg << 8) | qb;
            }
            std::fill(sums.begin(), sums.end(), std::uint16_t(0));
        }
    }
    return out;
}
