#pragma once
// Whole-number sums of pixel bytes, the inner loops of exact box averages: the colour
// measurement of whole-pixel reductions and the tile fingerprint.

#include <cstdint>

// The most rows SumRowBytes adds: 257 bytes of 255 still fit 16 bits.
inline constexpr int kMaxSummedRows = 257;

// sums[c] = lines[0][c] + lines[1][c] + ... + lines[rows - 1][c] for every c < bytes,
// with 1 <= rows <= kMaxSummedRows.
void SumRowBytes(const std::uint8_t* const* lines, int rows, int bytes, std::uint16_t* sums);

// True when all n 32-bit pixels have 255 in their top (alpha) byte.
bool AllOpaque(const std::uint32_t* pixels, int n);
