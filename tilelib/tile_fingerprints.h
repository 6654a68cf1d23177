#pragma once
// Perceptual fingerprints of tiles, to find photos that look alike (bursts, the same
// scene shot twice, a photo and its edited copy): a 64-bit hash of the low frequencies of
// the tile's brightness and a 4 x 4 colour layout. They are kept in "fingerprints.dat"
// beside a library's (or a project's) imagelib.dat, whose format they leave alone; the
// file is remade from the ready tiles when it is missing or describes other pictures.
//
// File "fingerprints.dat", little-endian: "QLFP", version 1 (uint32), entry count
// (uint32), then one 336-byte entry per item in catalogue order: the item's FileName as
// stored (length byte + 255 bytes), the ready tile's size in bytes (uint64) and FNV-1a
// hash of its bytes (uint64), the DCT hash (uint64), the layout (48 bytes: 16 cells of
// R, G, B in reading order), a valid byte (1; 0 for a tile that could not be read) and 7
// zero bytes. An entry is used only while its name, size
// and hash match the item's ready tile.

#include "platform/result.h"
#include "platform/services.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TTilelib;

struct TileFingerprint {
    std::uint64_t dctHash = 0;
    std::array<std::uint8_t, 48> layout{};
    bool valid = false; // false for a tile that could not be read: it looks like nothing
    bool operator==(const TileFingerprint&) const = default;
};

// Look-alike limits: at most this many of the 64 hash bits differ, and the colour layouts
// differ by at most this much on average per channel (0..255).
inline constexpr int kSimilarHashBits = 10;
inline constexpr int kSimilarLayoutMean = 14;

// The fingerprint of a tile picture of any size (the tile is averaged down to 32 x 32).
// A null picture gives an invalid fingerprint.
TileFingerprint FingerprintOfTile(const QImage& tile);

// FingerprintOfTile's definition, written plainly: the tile converted to RGB32 and its
// 32 x 32 averages summed in doubles. FingerprintOfTile gives the same bits faster.
TileFingerprint FingerprintOfTilePlain(const QImage& tile);

// Number of differing hash bits, and the mean absolute layout difference per channel.
int HashDistance(const TileFingerprint& a, const TileFingerprint& b);
int LayoutDistance(const TileFingerprint& a, const TileFingerprint& b);
bool LooksAlike(const TileFingerprint& a, const TileFingerprint& b);

QString GetFingerprintFileName(const QString& folder);

// The fingerprints of items 0..Count-1 of `lib`: read from the library folder's file
// where it still describes the ready tile, computed from the ready tile otherwise, and
// the file rewritten when anything was computed (a folder that cannot be written keeps
// its old file; the fingerprints are returned all the same). A ready tile that cannot be
// read gets an invalid fingerprint, which looks like nothing. Progress runs
// over the tiles computed. A library without a folder gives none.
std::vector<TileFingerprint> LoadTileFingerprints(const TTilelib& lib, Progress* progress = nullptr);

// Writes the file for items 0..Count-1 with the given fingerprints (one per item).
Status SaveTileFingerprints(const TTilelib& lib, const std::vector<TileFingerprint>& fingerprints);

// Groups of look-alike tiles: for each tile, the lowest index of the group it belongs
// to (itself when it looks like no other). Look-alike is made transitive, so a burst
// whose first and last shots differ more is still one group.
std::vector<std::int32_t> SimilarGroups(const std::vector<TileFingerprint>& fingerprints);
