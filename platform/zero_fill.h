#pragma once
// Zeroing large fixed-capacity records without making them resident.

#include <cstddef>
#include <cstring>

// Sets `size` bytes at `data` to zero, leaving alone every 4 KiB page that reads zero
// already. Memory fresh from the system reads zero without being backed by pages of its
// own; writing zeros into it would make all of it resident, so a 67 MB library record
// nobody fills would cost 67 MB of memory.
inline void ZeroFillSparingPages(void* data, std::size_t size)
{
    constexpr std::size_t kPage = 4096;
    auto* bytes = static_cast<unsigned char*>(data);
    for (std::size_t at = 0; at < size; at += kPage) {
        const std::size_t n = size - at < kPage ? size - at : kPage;
        const unsigned char* p = bytes + at;
        bool zero = true;
        // Word-wise: the page is mostly checked without a write, whatever it holds.
        std::size_t i = 0;
        for (; i + sizeof(unsigned long) <= n && zero; i += sizeof(unsigned long)) {
            unsigned long word;
            std::memcpy(&word, p + i, sizeof word);
            zero = word == 0;
        }
        for (; i < n && zero; ++i)
            zero = p[i] == 0;
        if (!zero) std::memset(bytes + at, 0, n);
    }
}
