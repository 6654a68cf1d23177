#pragma once
// Giving memory back to the system in the middle of a large record.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Gives back the whole pages inside the `size` bytes at `data` (the partial pages at
// either end keep their bytes). Afterwards those pages read zero and cost no memory
// until written again. Returns where the pages given back start and how many bytes
// they cover (0 when the range holds no whole page, or the system keeps them).
struct ReleasedPages {
    std::byte* start = nullptr;
    std::size_t size = 0;
};
ReleasedPages ReleaseWholePages(void* data, std::size_t size);

// The whole pages inside the range, without giving them back: what ReleaseWholePages
// would give back.
ReleasedPages WholePagesWithin(void* data, std::size_t size);

// The whole pages of a record that is mostly zeros, given back to the system with their
// few non-zero words kept aside, and written back by restore: unused add-on cells, for
// instance, hold five small fields in 2664 bytes each.
class SparseParkedPages {
public:
    // Gives back the whole pages inside the range when at most one word in
    // kMostWordsPerNonZero is not zero there; otherwise keeps everything. Returns the
    // bytes given back. A range already parked is restored first.
    std::size_t park(void* data, std::size_t size);
    // Writes the kept words back; the rest of the pages reads zero, as it did.
    void restore();
    ~SparseParkedPages() { restore(); }

    static constexpr std::size_t kMostWordsPerNonZero = 32;

private:
    std::byte* m_start = nullptr;
    std::vector<std::pair<std::size_t, std::uint64_t>> m_words; // offset, value
};
