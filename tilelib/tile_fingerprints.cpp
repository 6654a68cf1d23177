/*
 * Computes perceptual fingerprints of tile pictures, stores them in a file in each library folder
 * and groups tiles that look alike. FingerprintOfTile averages a tile down to 32 x 32 per channel.
 * It takes a fast path for opaque 32-bit images and the plain path otherwise.
 * fingerprintOfAverages then turns those averages into a 64-bit hash of brightness frequencies and
 * a 4 x 4 colour layout. LoadTileFingerprints reuses the stored entries whose name, file size and
 * byte hash still match each tile, computes the rest and rewrites the file through
 * SaveTileFingerprints. SimilarGroups links every pair that looks alike in a union-find, so each
 * tile maps to its group's lowest index.
 */
#include "tilelib/tile_fingerprints.h"

#include "imaging/byte_sums.h"
#include "imaging/picture_io.h"
#include "platform/file_io.h"
#include "tilelib/tilelib.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr int kSide = 32;   // the tile is averaged down to kSide x kSide
constexpr int kLow = 8;     // the hash keeps the kLow x kLow lowest frequencies
constexpr int kLayout = 4;  // colour layout cells per side
constexpr char kMagic[4] = {'Q', 'L', 'F', 'P'};
constexpr std::uint32_t kVersion = 1;
// The magic (4 bytes), the version (4) and the entry count (4).
constexpr int kHeaderBytes = 12;
constexpr int kNameBytes = 256;
// Name 256 + size 8 + hash 8 + DCT hash 8 + layout 48 + valid 1 + padding 7 = 336.
constexpr int kEntryBytes = 336;
// The limit passed to readWholeFile; a tile file that cannot be read within it gets size and hash
// 0.
constexpr qint64 kMaxTileFileBytes = qint64(64) * 1024 * 1024;

// Box average of `tile` down to kSide x kSide, per channel, in 0..255: the definition.
void averageDownPlain(const QImage& tile, float (&rgb)[3][kSide][kSide])
{
    const QImage src = tile.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    for (int oy = 0; oy < kSide; ++oy) {
        // The rows of band oy; e.g. h = 100 and oy = 1 give y0 = 3 and y1 = 6, so rows 3 to 5.
        // When h < kSide, the max keeps each band at one row and rows repeat.
        const int y0 = oy * h / kSide, y1 = std::max(y0 + 1, (oy + 1) * h / kSide);
        for (int ox = 0; ox < kSide; ++ox) {
            const int x0 = ox * w / kSide, x1 = std::max(x0 + 1, (ox + 1) * w / kSide);
            double sum[3] = {0, 0, 0};
            for (int y = y0; y < std::min(y1, h); ++y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                for (int x = x0; x < std::min(x1, w); ++x) {
                    sum[0] += qRed(row[x]);
                    sum[1] += qGreen(row[x]);
                    sum[2] += qBlue(row[x]);
                }
            }
            // n counts only the pixels summed inside the picture, and is at least 1.
            const double n = double(std::max(1, std::min(y1, h) - y0)) * std::max(1, std::min(x1, w) - x0);
            for (int c = 0; c < 3; ++c)
                rgb[c][oy][ox] = float(sum[c] / n);
        }
    }
}

// averageDownPlain without the converted copy and with whole-number sums. The plain
// sums are whole numbers far below 2^53, so the doubles hold them exactly and the
// quotients are the same. The converted copy differs from the tile only where a pixel
// is not opaque, and then the plain definition runs instead. False when it did not run.
bool averageDownOpaque(const QImage& tile, float (&rgb)[3][kSide][kSide])
{
    const QImage::Format format = tile.format();
    // RGB32 is opaque by its format; the two ARGB formats are checked row by row below.
    const bool opaqueFormat = format == QImage::Format_RGB32;
    if (!opaqueFormat && format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32)
        return false;
    const int w = tile.width(), h = tile.height();
    // Taller bands than kMaxSummedRows allows make this fast path decline, and the plain path
    // runs.
    if (w <= 0 || h <= 0 || h / kSide + 1 > kMaxSummedRows) return false;
    // One 16-bit column sum per byte of a row, four bytes per pixel.
    std::vector<std::uint16_t> columns(std::size_t(w) * 4);
    std::vector<const std::uint8_t*> lines;
    for (int oy = 0; oy < kSide; ++oy) {
        const int y0 = oy * h / kSide, y1 = std::min(h, std::max(y0 + 1, (oy + 1) * h / kSide));
        lines.clear();
        for (int y = y0; y < y1; ++y) {
            const uchar* line = tile.constScanLine(y);
            // A pixel that is not opaque would make the converted copy differ, so the plain
            // definition must run instead.
            if (!opaqueFormat && !AllOpaque(reinterpret_cast<const std::uint32_t*>(line), w)) return false;
            lines.push_back(line);
        }
        // Adds the band's rows byte by byte into columns, so each pixel column's channel totals
        // are ready for the x loop.
        SumRowBytes(lines.data(), y1 - y0, w * 4, columns.data());
        for (int ox = 0; ox < kSide; ++ox) {
            const int x0 = ox * w / kSide, x1 = std::max(x0 + 1, (ox + 1) * w / kSide);
            std::uint64_t sum[3] = {0, 0, 0}; // memory order b, g, r
            for (int x = x0; x < std::min(x1, w); ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += columns[std::size_t(x) * 4 + std::size_t(c)];
            const double n = double(std::max(1, y1 - y0)) * std::max(1, std::min(x1, w) - x0);
            // rgb index 0 is red, stored as memory byte 2, hence sum[2 - c].
            for (int c = 0; c < 3; ++c)
                rgb[c][oy][ox] = float(double(sum[2 - c]) / n);
        }
    }
    return true;
}

// cos((2x + 1) u pi / 2 kSide), worked out once.
struct CosineTable {
    double v[kLow][kSide];
};

const CosineTable& dctCosines()
{
    // Built on first use; C++ initialises a function-local static only once, even across threads.
    static const CosineTable table = [] {
        CosineTable t;
        for (int u = 0; u < kLow; ++u)
            for (int x = 0; x < kSide; ++x)
                t.v[u][x] = std::cos((2 * x + 1) * u * M_PI / (2.0 * kSide));
        return t;
    }();
    return table;
}

std::uint64_t fnv1a(const QByteArray& bytes)
{
    // Each byte is XORed in and then multiplied, so the hash depends on every byte and on their
    // order.
    std::uint64_t h = 1469598103934665603ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

void putLE(QByteArray& out, std::uint64_t v, int bytes)
{
    // Lowest byte first: putLE(out, 1, 4) appends 01 00 00 00; getLE below reads it back.
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

std::uint64_t getLE(const char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// What identifies the picture an entry was made from.
struct TileIdentity {
    QByteArray name; // kNameBytes, as stored in the catalogue
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
};

QByteArray storedName(const TTilelib& lib, int i)
{
    // A length byte, then the characters, zero-padded to kNameBytes, so two names compare with one
    // memcmp.
    QByteArray name(kNameBytes, '\0');
    const auto& s = lib.items[i].FileName;
    // Names longer than 255 bytes are cut, so two names that differ only past that point store
    // alike.
    const int n = std::clamp(int(s.length()), 0, kNameBytes - 1);
    name[0] = char(n);
    std::memcpy(name.data() + 1, s.chars, size_t(n));
    return name;
}

TileIdentity identityOf(const TTilelib& lib, int i, QByteArray* bytesOut)
{
    TileIdentity id;
    id.name = storedName(lib, i);
    // When the read fails, size and hash stay 0 and bytesOut is left as it was.
    Result<QByteArray> bytes = readWholeFile(lib.GetFullName(i), kMaxTileFileBytes);
    if (bytes.ok()) {
        id.size = std::uint64_t(bytes->size());
        id.hash = fnv1a(*bytes);
        // Handed back so the caller decodes the picture without reading the file a second time.
        if (bytesOut) *bytesOut = std::move(*bytes);
    }
    return id;
}

TileFingerprint fingerprintOfAverages(const float (&local)[3][kSide][kSide])
{
    TileFingerprint f;

    // Brightness, then the 2-D DCT-II of its lowest kLow x kLow frequencies.
    float luma[kSide][kSide];
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            luma[y][x] = 0.299f * local[0][y][x] + 0.587f * local[1][y][x] + 0.114f * local[2][y][x];
    const auto& cosTable = dctCosines().v;
    // The separable DCT: each row is transformed along x first, then each column along y, keeping
    // only kLow frequencies each way.
    double rows[kSide][kLow]; // each row transformed along x
    for (int y = 0; y < kSide; ++y)
        for (int u = 0; u < kLow; ++u) {
            double s = 0;
            for (int x = 0; x < kSide; ++x)
                s += luma[y][x] * cosTable[u][x];
            rows[y][u] = s;
        }
    double coef[kLow * kLow];
    for (int v = 0; v < kLow; ++v)
        for (int u = 0; u < kLow; ++u) {
            double s = 0;
            for (int y = 0; y < kSide; ++y)
                s += rows[y][u] * cosTable[v][y];
            coef[v * kLow + u] = s;
        }
    // The mean brightness (coefficient 0) says nothing about the picture's structure and
    // would dominate the median; every other coefficient against the median of them.
    double sorted[kLow * kLow - 1];
    std::copy(coef + 1, coef + kLow * kLow, sorted);
    // 63 coefficients, so index 31 is the median.
    std::nth_element(sorted, sorted + (kLow * kLow - 1) / 2, sorted + kLow * kLow - 1);
    const double median = sorted[(kLow * kLow - 1) / 2];
    // A margin of one grey level over the tile keeps the rounding noise of flat tiles
    // (all coefficients near zero) from setting bits at random.
    for (int i = 1; i < kLow * kLow; ++i)
        if (coef[i] > median + kSide) f.dctHash |= std::uint64_t(1) << i;
    // Bit 0 stands for a picture brighter than mid-grey.
    if (coef[0] / kSide > 128.0) f.dctHash |= 1;

    // With kSide 32 and kLayout 4, each cell averages 8 x 8 of the 32 x 32 values.
    const int cell = kSide / kLayout;
    for (int cy = 0; cy < kLayout; ++cy)
        for (int cx = 0; cx < kLayout; ++cx)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int y = cy * cell; y < (cy + 1) * cell; ++y)
                    for (int x = cx * cell; x < (cx + 1) * cell; ++x)
                        s += local[c][y][x];
                // Cells in reading order, R, G, B per cell: cell row 1, column 2, red lands at
                // (1*4+2)*3+0 = 18.
                f.layout[size_t((cy * kLayout + cx) * 3 + c)] =
                    std::uint8_t(std::clamp(std::lround(s / (cell * cell)), 0L, 255L));
            }
    f.valid = true;
    return f;
}

} // namespace

TileFingerprint FingerprintOfTile(const QImage& tile)
{
    if (tile.isNull()) return TileFingerprint{};
    float local[3][kSide][kSide];
    // The fast path may have written some averages before it declined; the plain path overwrites
    // all of them.
    if (!averageDownOpaque(tile, local)) averageDownPlain(tile, local);
    return fingerprintOfAverages(local);
}

// Kept so the fast path can be compared with the plain definition bit for bit.
TileFingerprint FingerprintOfTilePlain(const QImage& tile)
{
    if (tile.isNull()) return TileFingerprint{};
    float local[3][kSide][kSide];
    averageDownPlain(tile, local);
    return fingerprintOfAverages(local);
}

int HashDistance(const TileFingerprint& a, const TileFingerprint& b)
{
    // The count of bits set in the XOR is the number of hash bits that differ.
    return std::popcount(a.dctHash ^ b.dctHash);
}

int LayoutDistance(const TileFingerprint& a, const TileFingerprint& b)
{
    int sum = 0;
    for (size_t i = 0; i < a.layout.size(); ++i)
        sum += std::abs(int(a.layout[i]) - int(b.layout[i]));
    // Integer division rounds down: a total of 48*14 = 672 gives 14, which is still alike.
    return sum / int(a.layout.size());
}

bool LooksAlike(const TileFingerprint& a, const TileFingerprint& b)
{
    // An invalid fingerprint is never alike to anything, not even to another invalid one.
    return a.valid && b.valid && HashDistance(a, b) <= kSimilarHashBits && LayoutDistance(a, b) <= kSimilarLayoutMean;
}

QString GetFingerprintFileName(const QString& folder)
{
    return joinPath(folder, QStringLiteral("fingerprints.dat"));
}

std::vector<TileFingerprint> LoadTileFingerprints(const TTilelib& lib, Progress* progress)
{
    // A library without a folder has no tiles on disk to describe.
    const int count = lib.rootPath().isEmpty() ? 0 : std::clamp(lib.Count, 0, kTileCountMax);
    std::vector<TileFingerprint> out(static_cast<size_t>(count));
    if (count == 0) return out;
    const QString file = GetFingerprintFileName(lib.rootPath());
    QByteArray stored;
    int storedCount = 0;
    // A wrong magic, a wrong version or a short header counts as no file, and every tile is
    // computed.
    if (Result<QByteArray> bytes = readWholeFile(file, kHeaderBytes + qint64(kEntryBytes) * kTileCapacity);
        bytes.ok() && bytes->size() >= kHeaderBytes && std::memcmp(bytes->constData(), kMagic, 4) == 0 &&
        getLE(bytes->constData() + 4, 4) == kVersion) {
        stored = std::move(*bytes);
        const std::uint64_t n = getLE(stored.constData() + 8, 4);
        const std::uint64_t fits = std::uint64_t(stored.size() - kHeaderBytes) / kEntryBytes;
        // The least of the header count, the whole entries that fit and the capacity, so a
        // truncated file uses only its complete entries.
        storedCount = int(std::min<std::uint64_t>({n, fits, std::uint64_t(kTileCapacity)}));
    }
    int computed = 0;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        // Every tile is read even when its entry may match, since the match needs the file's size
        // and hash.
        const TileIdentity id = identityOf(lib, i, &bytes);
        if (i < storedCount) {
            const char* e = stored.constData() + kHeaderBytes + qsizetype(i) * kEntryBytes;
            if (std::memcmp(e, id.name.constData(), kNameBytes) == 0 && getLE(e + 256, 8) == id.size &&
                getLE(e + 264, 8) == id.hash) {
                out[size_t(i)].dctHash = getLE(e + 272, 8);
                std::memcpy(out[size_t(i)].layout.data(), e + 280, 48);
                // Only the byte 1 means valid.
                out[size_t(i)].valid = e[328] == 1;
                continue;
            }
        }
        // A tile that cannot be decoded keeps the default, invalid fingerprint and still counts as
        // computed.
        if (Result<QImage> tile = LoadPictureFromBytes(bytes, lib.GetFullName(i)); tile.ok())
            out[size_t(i)] = FingerprintOfTile(*tile);
        ++computed;
        // E.g. tile 49 of 200 sets 25 percent; tiles whose entries are reused move no progress.
        SetProgress(progress, int(qint64(i + 1) * 100 / std::max(1, count)));
    }
    // Also rewritten when the file held a different number of entries; a failed write is ignored
    // and the fingerprints are returned anyway.
    if (computed > 0 || storedCount != count) (void)SaveTileFingerprints(lib, out);
    SetProgress(progress, 0);
    return out;
}

Status SaveTileFingerprints(const TTilelib& lib, const std::vector<TileFingerprint>& fingerprints)
{
    if (lib.rootPath().isEmpty())
        return Failure(QStringLiteral("fingerprints.dat: the library has no folder (Rootpath is empty)"));
    const int count = std::clamp(lib.Count, 0, kTileCountMax);
    // One fingerprint per item, in catalogue order, or the entries would sit at the wrong
    // positions.
    if (int(fingerprints.size()) != count)
        return Failure(QStringLiteral("%1: %2 fingerprints for %3 tiles")
                           .arg(GetFingerprintFileName(lib.rootPath()))
                           .arg(fingerprints.size())
                           .arg(count));
    QByteArray out;
    out.reserve(kHeaderBytes + count * kEntryBytes);
    out.append(kMagic, 4);
    putLE(out, kVersion, 4);
    putLE(out, std::uint64_t(count), 4);
    for (int i = 0; i < count; ++i) {
        // Reads each tile file again, so the stored size and hash describe the files as they are
        // now.
        const TileIdentity id = identityOf(lib, i, nullptr);
        const TileFingerprint& f = fingerprints[size_t(i)];
        out += id.name;
        putLE(out, id.size, 8);
        putLE(out, id.hash, 8);
        putLE(out, f.dctHash, 8);
        out.append(reinterpret_cast<const char*>(f.layout.data()), 48);
        out.append(char(f.valid ? 1 : 0));
        // Pads the entry to kEntryBytes.
        out.append(QByteArray(7, '\0'));
    }
    return writeFileAtomically(GetFingerprintFileName(lib.rootPath()), out);
}

std::vector<std::int32_t> SimilarGroups(const std::vector<TileFingerprint>& fingerprints)
{
    const int n = int(fingerprints.size());
    std::vector<std::int32_t> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    // Path halving: each step points a node at its grandparent, so later finds are shorter.
    const auto find = [&](int i) {
        while (parent[size_t(i)] != i) {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    };
    // Every pair is compared: 2000 tiles mean about two million comparisons.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (LooksAlike(fingerprints[size_t(i)], fingerprints[size_t(j)])) {
                const int a = find(i), b = find(j);
                // The lower index leads, so a group's id is its first tile.
                if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
            }
    std::vector<std::int32_t> group(static_cast<size_t>(n));
    // The final find gives each tile its root, which is the lowest index in its set because merges
    // always keep the smaller root.
    for (int i = 0; i < n; ++i)
        group[size_t(i)] = find(i);
    return group;
}
