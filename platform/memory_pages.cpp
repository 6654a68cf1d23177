/*
 * Finds the whole pages inside a byte range and returns them to the system with madvise.
 * SparseParkedPages does this only for ranges that are mostly zero: it keeps their non-zero 64-bit
 * words in a vector and writes them back in restore, which also runs on destruction. An object
 * parks only one range at a time.
 */
#include "platform/memory_pages.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::uintptr_t pageSize()
{
    // The page size is asked for once; if sysconf fails, 4096 is used.
    static const std::uintptr_t page = [] {
        const long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? std::uintptr_t(n) : std::uintptr_t(4096);
    }();
    return page;
}

} // namespace

ReleasedPages WholePagesWithin(void* data, std::size_t size)
{
    const std::uintptr_t page = pageSize();
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t to = from + size;
    // Rounds the start up and the end down to page boundaries: with 4096-byte pages, start 0x1010
    // and size 0x2000 give first 0x2000 and last 0x3000, which is one page.
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t last = to / page * page;
    if (last <= first) return {};
    return {reinterpret_cast<std::byte*>(first), std::size_t(last - first)};
}

ReleasedPages ReleaseWholePages(void* data, std::size_t size)
{
    const ReleasedPages pages = WholePagesWithin(data, size);
    if (pages.size == 0) return {};
    // Private memory given back this way reads zero the next time it is touched.
    if (::madvise(pages.start, pages.size, MADV_DONTNEED) != 0) return {};
    return pages;
}

std::size_t SparseParkedPages::park(void* data, std::size_t size)
{
    restore();
    const ReleasedPages pages = WholePagesWithin(data, size);
    if (pages.size == 0) return 0;
    const std::size_t words = pages.size / sizeof(std::uint64_t);
    std::vector<std::pair<std::size_t, std::uint64_t>> kept;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t w;
        std::memcpy(&w, pages.start + i * sizeof w, sizeof w);
        if (w == 0) continue;
        // With 4096-byte pages there are 512 words, so at most 16 may be non-zero; on the 17th the
        // method returns 0 before anything is given back.
        if (kept.size() >= words / kMostWordsPerNonZero) return 0; // not sparse: keep it as it is
        kept.emplace_back(i * sizeof w, w);
    }
    if (ReleaseWholePages(pages.start, pages.size).size != pages.size) return 0;
    m_start = pages.start;
    m_words = std::move(kept);
    return pages.size;
}

void SparseParkedPages::restore()
{
    // With nothing parked this returns at once, so a destructor that runs after an explicit
    // restore writes nothing.
    if (!m_start) return;
    for (const auto& [offset, value] : m_words)
        std::memcpy(m_start + offset, &value, sizeof value);
    m_start = nullptr;
    m_words.clear();
}
