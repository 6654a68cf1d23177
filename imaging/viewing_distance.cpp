#include "imaging/viewing_distance.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The spatial kernels of Zhang and Wandell (1996), Table 1: per opponent channel the
// weights and spreads (degrees) of its Gaussians. The published weights of a channel sum
// to a little below one; they are divided by their sum, as the authors' own code does,
// so that a uniform area keeps its colour.
struct ChannelKernel {
    int count;
    double weight[3];
    double spread[3];
};
constexpr ChannelKernel kKernels[3] = {
    {3, {0.921, 0.105, -0.108}, {0.0283, 0.133, 4.336}}, // O1, luminance
    {2, {0.531, 0.330, 0}, {0.0392, 0.494, 0}},          // O2, red-green
    {2, {0.488, 0.371, 0}, {0.0536, 0.386, 0}},          // O3, blue-yellow
};

// CIE XYZ (D65) to the opponent space: the authors' own values for the 2-degree observer,
// of which the paper prints a rounding (0.279 0.72 -0.107 / -0.449 0.29 -0.077 / 0.086
// -0.59 0.501). The paper's sign of the red-green channel's Z weight is the exception:
// with -0.077 white would carry a quarter of its luminance as red-green, so every edge
// between light and dark would turn coloured once the colour channels blur.
constexpr double kXyzToOpp[3][3] = {
    {0.2787336, 0.7218031, -0.1065520},
    {-0.4487736, 0.2898056, 0.0771569},
    {0.0859513, -0.5899859, 0.5011089},
};
// Linear sRGB to CIE XYZ (IEC 61966-2-1).
constexpr double kRgbToXyz[3][3] = {
    {0.4124, 0.3576, 0.1805},
    {0.2126, 0.7152, 0.0722},
    {0.0193, 0.1192, 0.9505},
};
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883}; // D65, Y = 1

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 multiply(const double a[3][3], const double b[3][3])
{
    Mat3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

Mat3 inverse(const double m[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// The conversions the model needs, computed once.
struct Conversions {
    float rgbToOpp[3][3];
    float oppToXyz[3][3];
    float xyzToRgb[3][3];
    float linear[256]; // sRGB code value -> linear
};

const Conversions& conversions()
{
    static const Conversions c = [] {
        Conversions r{};
        const Mat3 rgbToOpp = multiply(kXyzToOpp, kRgbToXyz);
        const Mat3 oppToXyz = inverse(kXyzToOpp);
        const Mat3 xyzToRgb = inverse(kRgbToXyz);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                r.rgbToOpp[i][j] = float(rgbToOpp[i][j]);
                r.oppToXyz[i][j] = float(oppToXyz[i][j]);
                r.xyzToRgb[i][j] = float(xyzToRgb[i][j]);
            }
        for (int v = 0; v < 256; ++v) {
            const double s = v / 255.0;
            r.linear[v] = float(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
        }
        return r;
    }();
    return c;
}

// Area averaging along one axis: every target index covers srcN / dstN source samples,
// with fractional coverage at the ends. Listed by source index so that the source can
// be streamed.
struct AreaWeights {
    std::vector<int> src, dst;
    std::vector<float> weight;
};

// `footprint` 1 is the exact area average; 2 averages over twice the area, centred,
// whose first zero falls on the target's Nyquist frequency: a fine pattern reduced by a
// factor near 1 then leaves no beat that the eye's kernels would not have removed.
// Windows cut by the picture's edge are renormalised.
AreaWeights areaWeights(int srcN, int dstN, double footprint = 1.0)
{
    AreaWeights a;
    const double step = double(srcN) / dstN;
    const double half = 0.5 * footprint * step;
    std::vector<double> sum(dstN, 0.0);
    for (int k = 0; k < srcN; ++k) {
        // Target i's window is [(i + 0.5) step - half, (i + 0.5) step + half).
        const int first = std::max(0, int(std::floor((k - half) / step - 0.5)));
        const int last = std::min(dstN - 1, int(std::ceil((k + 1 + half) / step - 0.5)));
        for (int i = first; i <= last; ++i) {
            const double lo = (i + 0.5) * step - half, hi = (i + 0.5) * step + half;
            const double overlap = std::min<double>(k + 1, hi) - std::max<double>(k, lo);
            if (overlap > 1e-12) {
                a.src.push_back(k);
                a.dst.push_back(i);
                a.weight.push_back(float(overlap));
                sum[i] += overlap;
            }
        }
    }
    for (std::size_t e = 0; e < a.weight.size(); ++e)
        a.weight[e] = float(a.weight[e] / sum[a.dst[e]]);
    return a;
}

// Resamples `rows` source rows of `srcW` values (delivered one by one through `row`) to
// dstW x dstH, three planes at once.
template <typename RowFn>
OpponentPicture areaResample(int srcW, int srcH, int dstW, int dstH, double footprint, RowFn row)
{
    OpponentPicture out;
    out.width = dstW;
    out.height = dstH;
    for (auto& p : out.planes)
        p.assign(std::size_t(dstW) * dstH, 0.0f);
    const AreaWeights hw = areaWeights(srcW, dstW, footprint);
    const AreaWeights vw = areaWeights(srcH, dstH, footprint);
    std::vector<float> srcRow[3], dstRow[3];
    for (int c = 0; c < 3; ++c) {
        srcRow[c].resize(srcW);
        dstRow[c].resize(dstW);
    }
    std::size_t v = 0;
    for (int y = 0; y < srcH; ++y) {
        row(y, srcRow);
        for (int c = 0; c < 3; ++c) {
            std::fill(dstRow[c].begin(), dstRow[c].end(), 0.0f);
            const float* s = srcRow[c].data();
            float* d = dstRow[c].data();
            for (std::size_t i = 0; i < hw.src.size(); ++i)
                d[hw.dst[i]] += hw.weight[i] * s[hw.src[i]];
        }
        for (; v < vw.src.size() && vw.src[v] == y; ++v) {
            const float w = vw.weight[v];
            for (int c = 0; c < 3; ++c) {
                float* d = out.planes[c].data() + std::size_t(vw.dst[v]) * dstW;
                const float* s = dstRow[c].data();
                for (int x = 0; x < dstW; ++x)
                    d[x] += w * s[x];
            }
        }
    }
    return out;
}

// Symmetric mirror: ... 2 1 0 | 0 1 2 ... n-1 | n-1 n-2 ...
inline int mirror(int i, int n)
{
    const int period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

// exp(-x^2 / (2 sigma^2)) sampled at whole offsets out to 3 sigma, summing to one.
std::vector<float> gaussianKernel(double sigma)
{
    const int radius = sigma < 0.2 ? 0 : int(std::ceil(3.0 * sigma));
    std::vector<float> k(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double v = radius == 0 ? 1.0 : std::exp(-double(i) * i / (2 * sigma * sigma));
        k[i + radius] = float(v);
        sum += v;
    }
    for (float& v : k)
        v = float(v / sum);
    return k;
}

// `out` += weight * (in convolved with the separable kernel), mirrored edges.
void addConvolved(std::vector<float>& out, const std::vector<float>& in, int w, int h, const std::vector<float>& kernel,
                  float weight)
{
    const int r = int(kernel.size() / 2);
    std::vector<float> tmp(std::size_t(w) * h);
    std::vector<float> pad(std::size_t(w) + 2 * r);
    for (int y = 0; y < h; ++y) {
        const float* s = in.data() + std::size_t(y) * w;
        for (int i = -r; i < w + r; ++i)
            pad[i + r] = s[mirror(i, w)];
        float* d = tmp.data() + std::size_t(y) * w;
        std::fill(d, d + w, 0.0f);
        for (int j = 0; j <= 2 * r; ++j) {
            const float k = kernel[j];
            const float* p = pad.data() + j;
            for (int x = 0; x < w; ++x)
                d[x] += k * p[x];
        }
    }
    std::vector<float> acc(w);
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int j = 0; j <= 2 * r; ++j) {
            const float k = kernel[j];
            const float* s = tmp.data() + std::size_t(mirror(y - r + j, h)) * w;
            for (int x = 0; x < w; ++x)
                acc[x] += k * s[x];
        }
        float* d = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            d[x] += weight * acc[x];
    }
}

// Above this sigma (samples) a Gaussian is applied on a grid coarser by a whole factor
// and interpolated back: a wide Gaussian has nothing that the coarse grid loses.
constexpr double kDirectSigma = 4.0;

void addBlurred(std::vector<float>& out, const std::vector<float>& in, int w, int h, double sigma, float weight)
{
    // The coarse grid keeps at least 16 samples a side, so that its mirrored edges lie
    // close to the picture's.
    const int f = std::min({int(std::floor(sigma / kDirectSigma)), w / 16, h / 16});
    if (sigma <= kDirectSigma || f < 2) {
        addConvolved(out, in, w, h, gaussianKernel(sigma), weight);
        return;
    }
    // Block means on the coarse grid; a short last block is filled with the mirrored
    // picture, as the edges are.
    const int lw = (w + f - 1) / f, lh = (h + f - 1) / f;
    std::vector<float> low(std::size_t(lw) * lh, 0.0f);
    for (int y = 0; y < lh * f; ++y) {
        const float* s = in.data() + std::size_t(mirror(y, h)) * w;
        float* d = low.data() + std::size_t(y / f) * lw;
        for (int x = 0; x < lw * f; ++x)
            d[x / f] += s[x < w ? x : mirror(x, w)];
    }
    const float inv = 1.0f / float(f * f);
    for (float& v : low)
        v *= inv;
    // The block mean (variance (f^2 - 1) / 12) and the linear interpolation back (about
    // f^2 / 6) blur too; the coarse Gaussian supplies the rest of the variance.
    const double rest = sigma * sigma - (double(f) * f - 1) / 12.0 - double(f) * f / 6.0;
    const double lowSigma = std::sqrt(std::max(rest, 0.0)) / f;
    std::vector<float> blurred(low.size(), 0.0f);
    addConvolved(blurred, low, lw, lh, gaussianKernel(lowSigma), 1.0f);
    // Linear interpolation between block centres, clamped at the outer centres.
    auto axis = [f](int n, int ln, std::vector<int>& i0, std::vector<float>& t) {
        i0.resize(n);
        t.resize(n);
        for (int x = 0; x < n; ++x) {
            const double u = (x + 0.5) / f - 0.5;
            int j = int(std::floor(u));
            double frac = u - j;
            if (j < 0) {
                j = 0;
                frac = 0;
            }
            if (j >= ln - 1) {
                j = ln - 1;
                frac = 0;
            }
            i0[x] = j;
            t[x] = float(frac);
        }
    };
    std::vector<int> xi, yi;
    std::vector<float> xt, yt;
    axis(w, lw, xi, xt);
    axis(h, lh, yi, yt);
    std::vector<float> wide(std::size_t(lh) * w); // every coarse row interpolated to full width
    for (int ly = 0; ly < lh; ++ly) {
        const float* s = blurred.data() + std::size_t(ly) * lw;
        float* d = wide.data() + std::size_t(ly) * w;
        for (int x = 0; x < w; ++x) {
            const int j = xi[x];
            const float a = s[j];
            const float b = j + 1 < lw ? s[j + 1] : a;
            d[x] = a + xt[x] * (b - a);
        }
    }
    for (int y = 0; y < h; ++y) {
        const float* a = wide.data() + std::size_t(yi[y]) * w;
        const float* b = wide.data() + std::size_t(std::min(yi[y] + 1, lh - 1)) * w;
        const float t = yt[y];
        float* d = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            d[x] += weight * (a[x] + t * (b[x] - a[x]));
    }
}

double channelWeightSum(const ChannelKernel& k)
{
    double s = 0;
    for (int i = 0; i < k.count; ++i)
        s += k.weight[i];
    return s;
}

template <typename AddGaussian>
OpponentPicture filterWith(const OpponentPicture& picture, double samplesPerDegree, AddGaussian add)
{
    OpponentPicture out;
    out.width = picture.width;
    out.height = picture.height;
    if (picture.isNull()) return out;
    const auto filterChannel = [&](int c) {
        const ChannelKernel& k = kKernels[c];
        const double sum = channelWeightSum(k);
        std::vector<float> acc(picture.planes[c].size(), 0.0f);
        for (int i = 0; i < k.count; ++i) {
            // exp(-x^2 / s^2) is a Gaussian of sigma s / sqrt(2).
            const double sigma = k.spread[i] * samplesPerDegree / std::sqrt(2.0);
            add(acc, picture.planes[c], picture.width, picture.height, sigma, float(k.weight[i] / sum));
        }
        out.planes[c] = std::move(acc);
    };
    // The three channels are independent: the two colour channels run beside the
    // luminance channel, whose wide kernels cost the most.
    {
        std::jthread o2(filterChannel, 1);
        std::jthread o3(filterChannel, 2);
        filterChannel(0);
    }
    return out;
}

// Cube root for CIELAB's f(t): a bit-level first guess and three Newton steps, within
// 1e-6 relative for t > 1e-10 (enough for Delta E; std::cbrt dominated the score).
inline float cubeRoot(float t)
{
    if (t <= 0.0f) return 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    bits = bits / 3 + 709921077u;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    for (int i = 0; i < 3; ++i)
        y = y - (y * y * y - t) / (3.0f * y * y);
    return y;
}

inline float labF(float t)
{
    constexpr float d = 6.0f / 29.0f;
    return t > d * d * d ? cubeRoot(t) : t / (3.0f * d * d) + 4.0f / 29.0f;
}

// The kernels' negative lobe darkens a dark pixel beside a bright one below black;
// CIELAB's linear segment would turn that into a colour hundreds of units away, so light
// is clipped at zero first.
inline void oppToLab(const Conversions& cv, float o1, float o2, float o3, float lab[3])
{
    float xyz[3];
    for (int i = 0; i < 3; ++i)
        xyz[i] = std::max(0.0f, cv.oppToXyz[i][0] * o1 + cv.oppToXyz[i][1] * o2 + cv.oppToXyz[i][2] * o3);
    const float fx = labF(xyz[0] / float(kWhite[0]));
    const float fy = labF(xyz[1] / float(kWhite[1]));
    const float fz = labF(xyz[2] / float(kWhite[2]));
    lab[0] = 116.0f * fy - 16.0f;
    lab[1] = 500.0f * (fx - fy);
    lab[2] = 200.0f * (fy - fz);
}

} // namespace

QSize ViewingPictureSize(QSize pictureSize, int maxSide)
{
    const int longer = std::max(pictureSize.width(), pictureSize.height());
    if (longer <= 0) return {};
    if (longer <= maxSide) return pictureSize;
    const double k = double(maxSide) / longer;
    return QSize(std::max(1, int(std::lround(pictureSize.width() * k))),
                 std::max(1, int(std::lround(pictureSize.height() * k))));
}

OpponentPicture PrepareViewingPicture(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty()) return {};
    const QImage src = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    const Conversions& cv = conversions();
    return areaResample(
        src.width(), src.height(), size.width(), size.height(), 1.0, [&](int y, std::vector<float>* row) {
            const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const float r = cv.linear[qRed(line[x])], g = cv.linear[qGreen(line[x])], b = cv.linear[qBlue(line[x])];
                for (int c = 0; c < 3; ++c)
                    row[c][x] = cv.rgbToOpp[c][0] * r + cv.rgbToOpp[c][1] * g + cv.rgbToOpp[c][2] * b;
            }
        });
}

double PixelsPerDegree(int widthPx, double printWidthMm, double distanceM)
{
    if (!(printWidthMm > 0) || !(distanceM > 0)) return 0;
    return widthPx / printWidthMm * 2.0 * distanceM * 1000.0 * std::tan(0.5 * kPi / 180.0);
}

OpponentPicture FilterOpponentPlain(const OpponentPicture& picture, double samplesPerDegree)
{
    return filterWith(picture, samplesPerDegree,
                      [](std::vector<float>& out, const std::vector<float>& in, int w, int h, double sigma,
                         float weight) { addConvolved(out, in, w, h, gaussianKernel(sigma), weight); });
}

OpponentPicture FilterOpponent(const OpponentPicture& picture, double samplesPerDegree)
{
    return filterWith(picture, samplesPerDegree, &addBlurred);
}

OpponentPicture SeenFromDistance(const OpponentPicture& picture, double printWidthMm, double distanceM)
{
    if (picture.isNull()) return {};
    const double ppd = PixelsPerDegree(picture.width, printWidthMm, distanceM);
    if (ppd <= kMaxSamplesPerDegree) return FilterOpponent(picture, ppd);
    const double k = kMaxSamplesPerDegree / ppd;
    const int w = std::max(1, int(std::lround(picture.width * k)));
    const int h = std::max(1, int(std::lround(picture.height * k)));
    const OpponentPicture reduced =
        areaResample(picture.width, picture.height, w, h, 2.0, [&](int y, std::vector<float>* row) {
            for (int c = 0; c < 3; ++c)
                std::memcpy(row[c].data(), picture.planes[c].data() + std::size_t(y) * picture.width,
                            sizeof(float) * picture.width);
        });
    return FilterOpponent(reduced, PixelsPerDegree(w, printWidthMm, distanceM));
}

QImage SeenPictureToImage(const OpponentPicture& picture)
{
    if (picture.isNull()) return {};
    const Conversions& cv = conversions();
    QImage img(picture.width, picture.height, QImage::Format_RGB32);
    auto encode = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(double(v), 1.0 / 2.4) - 0.055;
        return int(std::lround(s * 255.0));
    };
    for (int y = 0; y < picture.height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t i = std::size_t(y) * picture.width + x;
            const float o[3] = {picture.planes[0][i], picture.planes[1][i], picture.planes[2][i]};
            float xyz[3], rgb[3];
            for (int c = 0; c < 3; ++c)
                xyz[c] = cv.oppToXyz[c][0] * o[0] + cv.oppToXyz[c][1] * o[1] + cv.oppToXyz[c][2] * o[2];
            for (int c = 0; c < 3; ++c)
                rgb[c] = cv.xyzToRgb[c][0] * xyz[0] + cv.xyzToRgb[c][1] * xyz[1] + cv.xyzToRgb[c][2] * xyz[2];
            line[x] = qRgb(encode(rgb[0]), encode(rgb[1]), encode(rgb[2]));
        }
    }
    return img;
}

double MeanDeltaE76(const OpponentPicture& a, const OpponentPicture& b)
{
    if (a.isNull() || b.isNull()) return 0;
    assert(a.width == b.width && a.height == b.height && "pictures compared must have one size");
    const Conversions& cv = conversions();
    const std::size_t n = std::size_t(a.width) * a.height;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float la[3], lb[3];
        oppToLab(cv, a.planes[0][i], a.planes[1][i], a.planes[2][i], la);
        oppToLab(cv, b.planes[0][i], b.planes[1][i], b.planes[2][i], lb);
        const float d0 = la[0] - lb[0], d1 = la[1] - lb[1], d2 = la[2] - lb[2];
        sum += std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
    }
    return sum / double(n);
}

double ViewingScore(const OpponentPicture& reference, const OpponentPicture& test, double printWidthMm,
                    double distanceM)
{
    if (reference.isNull() || test.isNull()) return 0;
    assert(reference.width == test.width && reference.height == test.height && "pictures compared must have one size");
    return MeanDeltaE76(SeenFromDistance(reference, printWidthMm, distanceM),
                        SeenFromDistance(test, printWidthMm, distanceM));
}

QString ViewingScoreBand(double score)
{
    if (score < 5) return QStringLiteral("indistinguishable from the photo");
    if (score < 10) return QStringLiteral("the photo; the tiles are hardly noticed");
    if (score < kPhotoAppearsScore) return QStringLiteral("reads as the photo, the tiles as its texture");
    if (score < 30) return QStringLiteral("tiles first, the photo shows through them");
    return QStringLiteral("mostly tiles");
}

std::optional<double> PhotoAppearsFrom(const OpponentPicture& reference, const OpponentPicture& test,
                                       double printWidthMm, double threshold, double minM, double maxM)
{
    auto below = [&](double d) { return ViewingScore(reference, test, printWidthMm, d) < threshold; };
    if (!below(maxM)) return std::nullopt;
    if (below(minM)) return minM;
    double lo = minM, hi = maxM;
    while (hi / lo > 1.02) {
        const double mid = std::sqrt(lo * hi);
        (below(mid) ? hi : lo) = mid;
    }
    return hi;
}

double TilesRecognisableUpTo(double cellWidthMm)
{
    return cellWidthMm / (2.0 * std::tan(0.5 * kTileRecognisableDegrees * kPi / 180.0)) / 1000.0;
}
