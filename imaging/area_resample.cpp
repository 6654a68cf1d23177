#include "imaging/area_resample.h"

#include "imaging/byte_sums.h"
#include "imaging/kernel_clones.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The source pixels one target pixel covers along one axis, with their coverage
// already divided by the target pixel's extent (so a span wholly inside the bitmap has
// weights summing to 1, and the parts outside the bitmap simply have no taps).
struct AxisTaps {
    std::vector<int> first;  // first source index of target i
    std::vector<int> count;  // number of taps of target i
    std::vector<int> offset; // start of target i's weights in `weights`
    std::vector<double> weights;
    int maxCount = 0;
    int lo = 0; // smallest source index used by any target
    int hi = 0; // one past the largest
};

AxisTaps makeTaps(double start, double extent, int targets, int sourceSize)
{
    AxisTaps t;
    t.first.resize(targets);
    t.count.resize(targets);
    t.offset.resize(targets);
    t.lo = sourceSize;
    t.hi = 0;
    const double scale = extent / targets;
    // A target has at most ceil(scale) + 1 taps, and never more than the bitmap has pixels.
    t.weights.reserve(static_cast<std::size_t>(std::min(std::ceil(scale) + 2.0, double(sourceSize) + 2.0) * targets));
    for (int i = 0; i < targets; ++i) {
        // Boundaries from the exact fraction, so the last edge is start + extent exactly.
        const double a = start + extent * i / targets;
        const double b = start + extent * (i + 1) / targets;
        // Clamped as doubles first: a rectangle far outside must not overflow an int.
        const int s0 = static_cast<int>(std::clamp(std::floor(a), 0.0, double(sourceSize)));
        const int s1 = static_cast<int>(std::clamp(std::ceil(b), 0.0, double(sourceSize)));
        t.offset[i] = static_cast<int>(t.weights.size());
        int first = -1;
        int n = 0;
        for (int s = s0; s < s1; ++s) {
            const double cover = std::min<double>(s + 1, b) - std::max<double>(s, a);
            if (cover <= 0) continue;
            if (first < 0) first = s;
            // Taps are contiguous: only the two ends can have partial (never zero) cover.
            t.weights.push_back(cover / scale);
            ++n;
        }
        t.first[i] = first < 0 ? 0 : first;
        t.count[i] = n;
        t.maxCount = std::max(t.maxCount, n);
        if (n > 0) {
            t.lo = std::min(t.lo, first);
            t.hi = std::max(t.hi, first + n);
        }
    }
    if (t.hi <= t.lo) t.lo = t.hi = 0;
    return t;
}

inline std::uint32_t packPremultiplied(double a, double r, double g, double b)
{
    auto q = [](double v) {
        const double c = std::clamp(v + 0.5, 0.0, 255.0);
        return static_cast<std::uint32_t>(c);
    };
    const std::uint32_t qa = q(a);
    // Rounding is monotonic, so colour never exceeds alpha; the min only guards that.
    const std::uint32_t qr = std::min(q(r), qa);
    const std::uint32_t qg = std::min(q(g), qa);
    const std::uint32_t qb = std::min(q(b), qa);
    return (qa << 24) | (qr << 16) | (qg << 8) | qb;
}

// Four doubles in one vector, the channels in memory order (b, g, r, a); plain IEEE
// operations per lane.
typedef double Quad __attribute__((vector_size(32), aligned(8))); // any 8-byte aligned storage
typedef std::uint8_t Bytes4 __attribute__((vector_size(4), aligned(1)));

void filterRowQuadPortable(const std::uint32_t* line, int W, const AxisTaps& tx, QImage::Format format, Quad* dst)
{
    const bool opaque = format == QImage::Format_RGB32;
    const bool straight = format == QImage::Format_ARGB32;
    for (int x = 0; x < W; ++x) {
        Quad acc = {0, 0, 0, 0};
        const double* wt = tx.weights.data() + tx.offset[x];
        const std::uint32_t* p = line + tx.first[x];
        for (int k = 0, n = tx.count[x]; k < n; ++k) {
            std::uint32_t px = p[k];
            if (opaque)
                px |= 0xFF000000u;
            else if (straight)
                px = qPremultiply(px);
            Bytes4 bytes;
            std::memcpy(&bytes, &px, sizeof px);
            acc += wt[k] * __builtin_convertvector(bytes, Quad);
        }
        dst[x] = acc;
    }
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target("avx2"), always_inline)) inline __m256d widenAvx2(std::uint32_t px)
{
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(px))));
}

// The four bytes of the pixel at p as doubles, exactly and with one shuffle: each byte
// is put in the low mantissa bits of 2^52 (`bits`), and 2^52 is taken off again. For an
// opaque format `bits` also sets the alpha lane's low byte, so alpha reads 255.
template <bool kStraight>
__attribute__((target("avx2"), always_inline)) inline __m256d pixelAvx2(const std::uint32_t* p, __m256i bits,
                                                                        __m256d twoTo52)
{
    if constexpr (kStraight) {
        return widenAvx2(qPremultiply(*p));
    } else {
        const __m256i v = _mm256_cvtepu8_epi64(_mm_loadu_si32(p));
        return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, bits)), twoTo52);
    }
}

__attribute__((target("avx2"), always_inline)) inline __m256i magicBitsAvx2(QImage::Format format)
{
    const long long m = 0x4330000000000000LL; // 2^52
    return _mm256_set_epi64x(format == QImage::Format_RGB32 ? m | 0xFF : m, m, m, m);
}

// The same with the bytes widened by vector instructions; multiply and add stay separate
// operations (no fused multiply-add), so every lane rounds as above.
template <bool kStraight>
__attribute__((target("avx2"))) void filterRowQuadAvx2(const std::uint32_t* line, int W, const AxisTaps& tx,
                                                       QImage::Format format, Quad* dst)
{
    const __m256i bits = magicBitsAvx2(format);
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    for (int x = 0; x < W; ++x) {
        __m256d acc = _mm256_setzero_pd();
        const double* wt = tx.weights.data() + tx.offset[x];
        const std::uint32_t* p = line + tx.first[x];
        for (int k = 0, n = tx.count[x]; k < n; ++k)
            acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_set1_pd(wt[k]), pixelAvx2<kStraight>(p + k, bits, twoTo52)));
        _mm256_storeu_pd(reinterpret_cast<double*>(dst + x), acc);
    }
}
#endif

void filterRowQuad(const std::uint32_t* line, int W, const AxisTaps& tx, QImage::Format format, Quad* dst)
{
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return format == QImage::Format_ARGB32 ? filterRowQuadAvx2<true>(line, W, tx, format, dst)
                                               : filterRowQuadAvx2<false>(line, W, tx, format, dst);
#endif
    filterRowQuadPortable(line, W, tx, format, dst);
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
// Four source rows at once: each row's lanes see exactly the operations of the one-row
// filter, but the four sums do not wait for each other.
template <bool kStraight>
__attribute__((target("avx2"))) void filterFourRowsQuadAvx2(const std::uint32_t* const* lines, int W,
                                                            const AxisTaps& tx, QImage::Format format, Quad* const* dst)
{
    const __m256i bits = magicBitsAvx2(format);
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    for (int x = 0; x < W; ++x) {
        __m256d acc0 = _mm256_setzero_pd(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
        const double* wt = tx.weights.data() + tx.offset[x];
        const int first = tx.first[x];
        const std::uint32_t *p0 = lines[0] + first, *p1 = lines[1] + first, *p2 = lines[2] + first,
                            *p3 = lines[3] + first;
        for (int k = 0, n = tx.count[x]; k < n; ++k) {
            const __m256d w = _mm256_set1_pd(wt[k]);
            acc0 = _mm256_add_pd(acc0, _mm256_mul_pd(w, pixelAvx2<kStraight>(p0 + k, bits, twoTo52)));
            acc1 = _mm256_add_pd(acc1, _mm256_mul_pd(w, pixelAvx2<kStraight>(p1 + k, bits, twoTo52)));
            acc2 = _mm256_add_pd(acc2, _mm256_mul_pd(w, pixelAvx2<kStraight>(p2 + k, bits, twoTo52)));
            acc3 = _mm256_add_pd(acc3, _mm256_mul_pd(w, pixelAvx2<kStraight>(p3 + k, bits, twoTo52)));
        }
        _mm256_storeu_pd(reinterpret_cast<double*>(dst[0] + x), acc0);
        _mm256_storeu_pd(reinterpret_cast<double*>(dst[1] + x), acc1);
        _mm256_storeu_pd(reinterpret_cast<double*>(dst[2] + x), acc2);
        _mm256_storeu_pd(reinterpret_cast<double*>(dst[3] + x), acc3);
    }
}
#endif

// Filters `rows` source rows (lines[i] into dst[i]), four at a time where it can.
void filterRowsQuad(const std::uint32_t* const* lines, int rows, int W, const AxisTaps& tx, QImage::Format format,
                    Quad* const* dst)
{
    int i = 0;
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        for (; i + 4 <= rows; i += 4)
            format == QImage::Format_ARGB32 ? filterFourRowsQuadAvx2<true>(lines + i, W, tx, format, dst + i)
                                            : filterFourRowsQuadAvx2<false>(lines + i, W, tx, format, dst + i);
#endif
    for (; i < rows; ++i)
        filterRowQuad(lines[i], W, tx, format, dst[i]);
}

QUILLARY_KERNEL
void accumulateRows(Quad* acc, const Quad* row, double f, int W)
{
    for (int i = 0; i < W; ++i)
        acc[i] += f * row[i];
}

typedef std::int32_t Int4 __attribute__((vector_size(16), aligned(4)));

// packPremultiplied on a whole row: the same clamp of v + 0.5 and truncation per lane.
QUILLARY_KERNEL
void packRow(const Quad* acc, int W, std::uint32_t* dst)
{
    for (int x = 0; x < W; ++x) {
        Quad c = acc[x] + 0.5;
        c = c < 0.0 ? Quad{0, 0, 0, 0} : c;
        c = c > 255.0 ? Quad{255, 255, 255, 255} : c;
        const Int4 q = __builtin_convertvector(c, Int4);
        const std::uint32_t qa = std::uint32_t(q[3]);
        const std::uint32_t qr = std::min(std::uint32_t(q[2]), qa);
        const std::uint32_t qg = std::min(std::uint32_t(q[1]), qa);
        const std::uint32_t qb = std::min(std::uint32_t(q[0]), qa);
        dst[x] = (qa << 24) | (qr << 16) | (qg << 8) | qb;
    }
}

// Target pixel (x, y) as the row filter, the vertical accumulation and packRow make it:
// per lane the same products and sums in the same order, for one pixel.
std::uint32_t exactSample(const QImage& src, QImage::Format format, const AxisTaps& tx, const AxisTaps& ty, int x,
                          int y)
{
    const bool opaque = format == QImage::Format_RGB32;
    const bool straight = format == QImage::Format_ARGB32;
    Quad acc = {0, 0, 0, 0};
    const double* wy = ty.weights.data() + ty.offset[y];
    const double* wx = tx.weights.data() + tx.offset[x];
    for (int j = 0; j < ty.count[y]; ++j) {
        const std::uint32_t* p =
            reinterpret_cast<const std::uint32_t*>(src.constScanLine(ty.first[y] + j)) + tx.first[x];
        Quad row = {0, 0, 0, 0};
        for (int k = 0; k < tx.count[x]; ++k) {
            std::uint32_t px = p[k];
            if (opaque)
                px |= 0xFF000000u;
            else if (straight)
                px = qPremultiply(px);
            Bytes4 bytes;
            std::memcpy(&bytes, &px, sizeof px);
            row += wx[k] * __builtin_convertvector(bytes, Quad);
        }
        acc += wy[j] * row;
    }
    std::uint32_t px;
    packRow(&acc, 1, &px);
    return px;
}

// Whole-pixel reductions: every target averages k source pixels along the axis, the
// targets side by side without gaps, each weight 1 / k as the division gives it. Then
// the filter's value for a target of N = kx * ky pixels whose channel sums to the
// integer S is S / N up to rounding errors below 255 * (kx + ky + 4) * 2^-53, far less
// than 1 / (2 N) for the sizes allowed here; and S / N + 0.5 lies at least 1 / (2 N) from
// a whole number unless it is one. So outside those ties, whole-number arithmetic
// gives the filter's bytes: floor((2 S + N) / (2 N)). At a tie the filter's rounding
// decides, and the pixel is worked out the filter's way. With kx and ky powers of two
// every weight, product and sum is exact and a tie rounds up, as the formula does.
constexpr int kMaxWholeTaps = 4096;

int wholeTaps(const AxisTaps& t)
{
    if (t.count.empty()) return 0;
    const int k = t.count[0];
    if (k < 1 || k > kMaxWholeTaps) return 0;
    const double w = 1.0 / k;
    for (std::size_t i = 0; i < t.count.size(); ++i)
        if (t.count[i] != k || t.first[i] != t.first[0] + int(i) * k) return 0;
    for (double v : t.weights)
        if (v != w) return 0;
    return k;
}

// Adds one source row's bytes (premultiplied or opaque pixels) to per-column sums.
QUILLARY_KERNEL
void addRowBytes16(const std::uint8_t* __restrict row, int n, std::uint16_t* __restrict sums)
{
    for (int i = 0; i < n; ++i)
        sums[i] = std::uint16_t(sums[i] + row[i]);
}

QUILLARY_KERNEL
void addRowBytes32(const std::uint8_t* __restrict row, int n, std::uint32_t* __restrict sums)
{
    for (int i = 0; i < n; ++i)
        sums[i] += row[i];
}

typedef std::uint32_t U32x4 __attribute__((vector_size(16), aligned(4)));
typedef std::uint16_t U16x4 __attribute__((vector_size(8), aligned(2)));

// The channel sums of each target's kx columns. While a target holds at most 257
// pixels its sums fit 16 bits and are added as such.
QUILLARY_KERNEL
void sumBlocksNarrow(const std::uint16_t* columns, int kx, int W, U32x4* sums)
{
    for (int x = 0; x < W; ++x) {
        U16x4 s = {0, 0, 0, 0};
        const std::uint16_t* c = columns + std::size_t(x) * kx * 4;
        for (int j = 0; j < kx; ++j, c += 4) {
            U16x4 v;
            std::memcpy(&v, c, sizeof v);
            s += v;
        }
        sums[x] = __builtin_convertvector(s, U32x4);
    }
}

QUILLARY_KERNEL
void sumBlocks16(const std::uint16_t* columns, int kx, int W, U32x4* sums)
{
    for (int x = 0; x < W; ++x) {
        U32x4 s = {0, 0, 0, 0};
        const std::uint16_t* c = columns + std::size_t(x) * kx * 4;
        for (int j = 0; j < kx; ++j, c += 4) {
            U16x4 v;
            std::memcpy(&v, c, sizeof v);
            s += __builtin_convertvector(v, U32x4);
        }
        sums[x] = s;
    }
}

void sumBlocks32(const std::uint32_t* columns, int kx, int W, U32x4* sums)
{
    for (int x = 0; x < W; ++x) {
        U32x4 s = {0, 0, 0, 0};
        const std::uint32_t* c = columns + std::size_t(x) * kx * 4;
        for (int j = 0; j < kx; ++j, c += 4) {
            U32x4 v;
            std::memcpy(&v, c, sizeof v);
            s += v;
        }
        sums[x] = s;
    }
}

inline std::uint32_t packBytes(U32x4 q, bool opaque)
{
    // Memory order b, g, r, a. An opaque format's alpha counts as 255 whatever its byte holds.
    const std::uint32_t qa = opaque ? 255u : std::min(q[3], 255u);
    return (qa << 24) | (std::min(q[2], qa) << 16) | (std::min(q[1], qa) << 8) | std::min(q[0], qa);
}

// floor((2 S + N) / 2 N) for N a power of two: (S + N / 2) >> log2(N).
QUILLARY_KERNEL
void packBlocksShift(const U32x4* sums, int W, int shift, bool opaque, std::uint32_t* dst)
{
    const std::uint32_t half = std::uint32_t(1) << shift >> 1;
    for (int x = 0; x < W; ++x)
        dst[x] = packBytes((sums[x] + half) >> shift, opaque);
}

// The bytes of a row of targets of N pixels each from their channel sums S (memory
// order b, g, r, a): floor((2 S + N) / 2 N), worked out in doubles. Every operand is a
// whole number below 2^34, and a quotient that is not whole lies at least 2^-25 below
// the next whole number, far more than the division's rounding, so truncating the
// quotient is exact. ties[x] tells whether a channel of target x is exactly halfway
// (an opaque format's alpha counts as 255 whatever its byte holds: exactly 255 after any
// averaging, never halfway); the result says whether any is.
QUILLARY_KERNEL
bool packBlocks(const U32x4* sums, int W, double N, bool opaque, std::uint32_t* dst, std::uint8_t* ties)
{
    const double twoN = 2.0 * N;
    bool any = false;
    for (int x = 0; x < W; ++x) {
        const Quad twice = 2.0 * __builtin_convertvector(sums[x], Quad) + N;
        const Int4 q = __builtin_convertvector(twice / twoN, Int4);
        const auto whole = __builtin_convertvector(q, Quad) * twoN == twice;
        const bool tie = (whole[0] | whole[1] | whole[2] | (opaque ? 0 : whole[3])) != 0;
        ties[x] = tie;
        any |= tie;
        dst[x] = packBytes(__builtin_convertvector(q, U32x4), opaque);
    }
    return any;
}

QImage boxAverage(const QImage& src, const AxisTaps& tx, const AxisTaps& ty, int kx, int ky, int W, int H, QImage out)
{
    const QImage::Format format = src.format();
    const bool opaque = format == QImage::Format_RGB32;
    const bool straight = format == QImage::Format_ARGB32;
    const std::uint64_t N = std::uint64_t(kx) * std::uint64_t(ky);
    const bool tiesRoundUp = std::has_single_bit(unsigned(kx)) && std::has_single_bit(unsigned(ky));
    const int x0 = tx.first[0], span = W * kx; // source columns x0 .. x0 + span - 1
    const bool narrow = ky <= kMaxSummedRows;
    std::vector<std::uint16_t> columns16(narrow ? std::size_t(span) * 4 : 0);
    std::vector<std::uint32_t> columns32(narrow ? 0 : std::size_t(span) * 4);
    std::vector<std::uint32_t> premultiplied(straight ? std::size_t(span) : 0);
    std::vector<std::uint32_t> blockStore(std::size_t(W) * 4);
    U32x4* blocks = reinterpret_cast<U32x4*>(blockStore.data());
    std::vector<std::uint8_t> ties(static_cast<std::size_t>(W));
    std::vector<const std::uint8_t*> lines(static_cast<std::size_t>(ky));
    // The column sums of the ky source rows of target row y.
    const auto sumColumns = [&](int y) {
        if (narrow && !straight) {
            for (int j = 0; j < ky; ++j)
                lines[std::size_t(j)] = src.constScanLine(ty.first[y] + j) + std::size_t(x0) * 4;
            SumRowBytes(lines.data(), ky, span * 4, columns16.data());
            return;
        }
        if (narrow)
            std::fill(columns16.begin(), columns16.end(), std::uint16_t(0));
        else
            std::fill(columns32.begin(), columns32.end(), 0u);
        for (int j = 0; j < ky; ++j) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(src.constScanLine(ty.first[y] + j)) + x0;
            if (straight) {
                for (int i = 0; i < span; ++i)
                    premultiplied[std::size_t(i)] = qPremultiply(line[i]);
                line = premultiplied.data();
            }
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(line);
            if (narrow)
                addRowBytes16(bytes, span * 4, columns16.data());
            else
                addRowBytes32(bytes, span * 4, columns32.data());
        }
    };
    for (int y = 0; y < H; ++y) {
        sumColumns(y);
        if (N <= kMaxSummedRows)
            sumBlocksNarrow(columns16.data(), kx, W, blocks);
        else if (narrow)
            sumBlocks16(columns16.data(), kx, W, blocks);
        else
            sumBlocks32(columns32.data(), kx, W, blocks);
        auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        if (tiesRoundUp)
            packBlocksShift(blocks, W, std::countr_zero(N), opaque, dst);
        else if (packBlocks(blocks, W, double(N), opaque, dst, ties.data()))
            for (int x = 0; x < W; ++x)
                if (ties[std::size_t(x)]) dst[x] = exactSample(src, format, tx, ty, x, y);
    }
    return out;
}

} // namespace

QImage AreaResampleVectorised(const QImage& src, const QRectF& srcRect, int W, int H)
{
    if (W <= 0 || H <= 0) return QImage();
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    out.fill(0);

    const double L = srcRect.left();
    const double T = srcRect.top();
    const double w = srcRect.width();
    const double h = srcRect.height();
    if (src.isNull() || !(w > 0) || !(h > 0) || !std::isfinite(L + T + w + h)) return out;
    QImage::Format format = src.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        return AreaResample(src, srcRect, W, H); // the conversion dominates anyway

    const AxisTaps tx = makeTaps(L, w, W, src.width());
    const AxisTaps ty = makeTaps(T, h, H, src.height());
    if (tx.hi == tx.lo || ty.hi == ty.lo) return out;
    if (const int kx = wholeTaps(tx), ky = wholeTaps(ty); kx > 0 && ky > 0)
        return boxAverage(src, tx, ty, kx, ky, W, H, out);

    const int ringRows = std::max(1, ty.maxCount);
    std::vector<double> ringStore(static_cast<std::size_t>(ringRows) * W * 4);
    std::vector<double> accStore(static_cast<std::size_t>(W) * 4);
    Quad* ring = reinterpret_cast<Quad*>(ringStore.data());
    Quad* acc = reinterpret_cast<Quad*>(accStore.data());
    int filteredUpTo = ty.lo;
    for (int y = 0; y < H; ++y) {
        const int n = ty.count[y];
        if (n == 0) continue;
        const int first = ty.first[y];
        // Rows below `first` that were never filtered are not needed by any target.
        const int from = std::max(filteredUpTo, first);
        for (int r = from; r < first + n;) {
            const std::uint32_t* lines[4];
            Quad* dst[4];
            int batch = 0;
            for (; batch < 4 && r < first + n; ++batch, ++r) {
                lines[batch] = reinterpret_cast<const std::uint32_t*>(src.constScanLine(r));
                dst[batch] = ring + static_cast<std::size_t>(r % ringRows) * W;
            }
            filterRowsQuad(lines, batch, W, tx, format, dst);
        }
        filteredUpTo = std::max(filteredUpTo, first + n);
        std::fill(accStore.begin(), accStore.end(), 0.0);
        const double* wt = ty.weights.data() + ty.offset[y];
        for (int k = 0; k < n; ++k)
            accumulateRows(acc, ring + static_cast<std::size_t>((first + k) % ringRows) * W, wt[k], W);
        packRow(acc, W, reinterpret_cast<std::uint32_t*>(out.scanLine(y)));
    }
    return out;
}

QImage AreaResample(const QImage& src, const QRectF& srcRect, int W, int H)
{
    if (W <= 0 || H <= 0) return QImage();
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    out.fill(0);

    const double L = srcRect.left();
    const double T = srcRect.top();
    const double w = srcRect.width();
    const double h = srcRect.height();
    // NaN fails every comparison, so it lands here too.
    if (src.isNull() || !(w > 0) || !(h > 0) || !std::isfinite(L + T + w + h)) return out;

    // Read the three 32-bit layouts in place; anything else is converted, but only the
    // part the rectangle touches, so measuring a small region of a large picture stays
    // cheap.
    const QImage* pixels = &src;
    QImage converted;
    int originX = 0;
    int originY = 0;
    QImage::Format format = src.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32) {
        auto clampTo = [](double v, int size) { return static_cast<int>(std::clamp(v, 0.0, double(size))); };
        const int x0 = clampTo(std::floor(L), src.width());
        const int y0 = clampTo(std::floor(T), src.height());
        const int x1 = clampTo(std::ceil(L + w), src.width());
        const int y1 = clampTo(std::ceil(T + h), src.height());
        if (x1 <= x0 || y1 <= y0) return out;
        converted = src.copy(x0, y0, x1 - x0, y1 - y0).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (converted.isNull()) return QImage();
        pixels = &converted;
        originX = x0;
        originY = y0;
        format = QImage::Format_ARGB32_Premultiplied;
    }

    const AxisTaps tx = makeTaps(L - originX, w, W, pixels->width());
    const AxisTaps ty = makeTaps(T - originY, h, H, pixels->height());
    if (tx.hi == tx.lo || ty.hi == ty.lo) return out;

    // Horizontal pass per source row into a ring of the rows the current target row
    // needs; target rows move monotonically, so every source row is filtered once.
    const int ringRows = std::max(1, ty.maxCount);
    // Double sums keep a uniform colour exact even over spans of many thousand pixels.
    std::vector<double> ring(static_cast<std::size_t>(ringRows) * W * 4);
    std::vector<double> acc(static_cast<std::size_t>(W) * 4);
    int filteredUpTo = ty.lo; // rows below this are in the ring (or were dropped)

    auto filterRow = [&](int y) {
        double* dst = ring.data() + static_cast<std::size_t>(y % ringRows) * W * 4;
        const auto* line = reinterpret_cast<const std::uint32_t*>(pixels->constScanLine(y));
        const bool opaque = format == QImage::Format_RGB32;
        const bool straight = format == QImage::Format_ARGB32;
        for (int x = 0; x < W; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            const double* wt = tx.weights.data() + tx.offset[x];
            const std::uint32_t* p = line + tx.first[x];
            for (int k = 0, n = tx.count[x]; k < n; ++k) {
                std::uint32_t px = p[k];
                if (opaque)
                    px |= 0xFF000000u;
                else if (straight)
                    px = qPremultiply(px);
                const double f = wt[k];
                a += f * double(px >> 24);
                r += f * double((px >> 16) & 0xFF);
                g += f * double((px >> 8) & 0xFF);
                b += f * double(px & 0xFF);
            }
            dst[4 * x + 0] = a;
            dst[4 * x + 1] = r;
            dst[4 * x + 2] = g;
            dst[4 * x + 3] = b;
        }
    };

    for (int y = 0; y < H; ++y) {
        const int n = ty.count[y];
        if (n == 0) continue;
        const int first = ty.first[y];
        for (; filteredUpTo < first + n; ++filteredUpTo)
            if (filteredUpTo >= first) filterRow(filteredUpTo);
        std::fill(acc.begin(), acc.end(), 0.0);
        const double* wt = ty.weights.data() + ty.offset[y];
        for (int k = 0; k < n; ++k) {
            const double f = wt[k];
            const double* row = ring.data() + static_cast<std::size_t>((first + k) % ringRows) * W * 4;
            for (int i = 0; i < W * 4; ++i)
                acc[i] += f * row[i];
        }
        auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < W; ++x)
            dst[x] = packPremultiplied(acc[4 * x], acc[4 * x + 1], acc[4 * x + 2], acc[4 * x + 3]);
    }
    return out;
}
