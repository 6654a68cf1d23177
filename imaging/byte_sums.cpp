#include "imaging/byte_sums.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>

namespace {

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define QUILLARY_HAS_AVX2_PATH 1
// Sets sums[c] to the sum of byte c of `rows` rows (at most 257, so 16 bits hold it).
// The sums stay in registers over all rows and every byte is read once: even and odd
// bytes are widened in place by a mask and a shift, then put back in byte order.
__attribute__((target("avx2"))) void sumRowBytesAvx2(const std::uint8_t* const* lines, int rows, int bytes,
                                                     std::uint16_t* sums)
{
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const auto store = [&](int c, __m256i even, __m256i odd) __attribute__((target("avx2")))
    {
        // Unpacking works within each 128-bit half: lo holds bytes 0-7 and 16-23, hi 8-15 and 24-31.
        const __m256i lo = _mm256_unpacklo_epi16(even, odd), hi = _mm256_unpackhi_epi16(even, odd);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + c), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + c + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
    };
    int c = 0;
    // Two cache lines of every row at a time.
    for (; c + 128 <= bytes; c += 128) {
        __m256i e0 = _mm256_setzero_si256(), o0 = e0, e1 = e0, o1 = e0, e2 = e0, o2 = e0, e3 = e0, o3 = e0;
        for (int j = 0; j < rows; ++j) {
            const auto* p = reinterpret_cast<const __m256i*>(lines[j] + c);
            const __m256i v0 = _mm256_loadu_si256(p), v1 = _mm256_loadu_si256(p + 1);
            const __m256i v2 = _mm256_loadu_si256(p + 2), v3 = _mm256_loadu_si256(p + 3);
            e0 = _mm256_add_epi16(e0, _mm256_and_si256(v0, low));
            o0 = _mm256_add_epi16(o0, _mm256_srli_epi16(v0, 8));
            e1 = _mm256_add_epi16(e1, _mm256_and_si256(v1, low));
            o1 = _mm256_add_epi16(o1, _mm256_srli_epi16(v1, 8));
            e2 = _mm256_add_epi16(e2, _mm256_and_si256(v2, low));
            o2 = _mm256_add_epi16(o2, _mm256_srli_epi16(v2, 8));
            e3 = _mm256_add_epi16(e3, _mm256_and_si256(v3, low));
            o3 = _mm256_add_epi16(o3, _mm256_srli_epi16(v3, 8));
        }
        store(c, e0, o0);
        store(c + 32, e1, o1);
        store(c + 64, e2, o2);
        store(c + 96, e3, o3);
    }
    for (; c + 32 <= bytes; c += 32) {
        __m256i even = _mm256_setzero_si256(), odd = even;
        for (int j = 0; j < rows; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines[j] + c));
            even = _mm256_add_epi16(even, _mm256_and_si256(v, low));
            odd = _mm256_add_epi16(odd, _mm256_srli_epi16(v, 8));
        }
        store(c, even, odd);
    }
    for (; c < bytes; ++c) {
        std::uint16_t sum = 0;
        for (int j = 0; j < rows; ++j)
            sum = std::uint16_t(sum + lines[j][c]);
        sums[c] = sum;
    }
}
#endif

void sumRowBytesPortable(const std::uint8_t* const* lines, int rows, int bytes, std::uint16_t* sums)
{
    std::memset(sums, 0, sizeof(std::uint16_t) * std::size_t(bytes));
    for (int j = 0; j < rows; ++j) {
        const std::uint8_t* __restrict row = lines[j];
        for (int c = 0; c < bytes; ++c)
            sums[c] = std::uint16_t(sums[c] + row[c]);
    }
}

} // namespace

void SumRowBytes(const std::uint8_t* const* lines, int rows, int bytes, std::uint16_t* sums)
{
#ifdef QUILLARY_HAS_AVX2_PATH
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return sumRowBytesAvx2(lines, rows, bytes, sums);
#endif
    sumRowBytesPortable(lines, rows, bytes, sums);
}

bool AllOpaque(const std::uint32_t* pixels, int n)
{
    // Eight independent lanes, so the loop runs as vector ANDs.
    std::uint32_t lanes[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] &= pixels[i + k];
    std::uint32_t all = ~0u;
    for (; i < n; ++i)
        all &= pixels[i];
    for (std::uint32_t v : lanes)
        all &= v;
    return (all >> 24) == 0xFF;
}
