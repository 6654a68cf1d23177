// Giving pages of a large record back to the system and getting its bytes back.

#include "platform/memory_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The tests assume 4096-byte pages.
constexpr std::size_t kPage = 4096;

// A buffer of `pages` pages starting on a page boundary, filled by `fill(i)`.
struct PageBuffer {
    // One extra page is allocated so that the start can be rounded up to a multiple of kPage and
    // still leave pages * kPage bytes. For example, storage at 0x1010 rounds up to 0x2000.
    explicit PageBuffer(std::size_t pages)
        : storage(std::make_unique<std::byte[]>((pages + 1) * kPage)),
          data(reinterpret_cast<std::byte*>((reinterpret_cast<std::uintptr_t>(storage.get()) + kPage - 1) / kPage *
                                            kPage)),
          size(pages * kPage)
    {
    }
    // Owns the allocation. data points into it and is valid only while storage lives.
    std::unique_ptr<std::byte[]> storage;
    std::byte* data;
    std::size_t size;
    std::vector<std::byte> copy() const { return std::vector<std::byte>(data, data + size); }
};

} // namespace

TEST(MemoryPages, ReleasedWholePagesReadZeroAndThePartialEndsKeepTheirBytes)
{
    PageBuffer buffer(6);
    std::memset(buffer.data, 0x5A, buffer.size);
    // From the middle of page 1 to the middle of page 4: pages 2 and 3 are whole.
    const ReleasedPages released = ReleaseWholePages(buffer.data + kPage + 100, 3 * kPage);
    // The start, 4096 + 100, rounds up to 8192, and the end, 4 * 4096 + 100, rounds down to 16384,
    // giving this start and 8192 bytes.
    ASSERT_EQ(released.start, buffer.data + 2 * kPage);
    ASSERT_EQ(released.size, 2 * kPage);
    for (std::size_t i = 0; i < buffer.size; ++i) {
        const bool inside = i >= 2 * kPage && i < 4 * kPage;
        // Released pages read back as zero, while the bytes around them keep their fill.
        ASSERT_EQ(buffer.data[i], inside ? std::byte{0} : std::byte{0x5A}) << "byte " << i;
    }
    // A range starting 10 bytes in and one page long spans no whole page, so nothing is released.
    EXPECT_EQ(ReleaseWholePages(buffer.data + 10, kPage).size, 0u) << "no whole page inside";
}

TEST(MemoryPages, SparsePagesComeBackExactlyAndDensePagesAreKept)
{
    struct Case {
        const char* name;
        std::size_t everyNthWordSet; // 0: every word
        bool parked;
    };
    const Case cases[] = {
        {"a few words a page", 333, true},
        {"one word in 32", 32, true},
        {"one word in 8", 8, false},
        {"every word", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageBuffer buffer(8);
        std::memset(buffer.data, 0, buffer.size);
        const std::size_t words = buffer.size / 8;
        // Of the 4096 words, a stride of 333 sets 13 words, 32 sets 128 (16 per page) and 8 sets
        // 512 (64 per page). The expectations say the first two are parked and the denser ones are
        // kept.
        for (std::size_t w = 0; w < words; w += c.everyNthWordSet) {
            // Multiplying by w + 1 makes every set word nonzero and different from the others.
            const std::uint64_t v = 0x0102030405060708ull * (w + 1);
            std::memcpy(buffer.data + w * 8, &v, 8);
        }
        const std::vector<std::byte> before = buffer.copy();
        SparseParkedPages parked;
        // park returns the number of bytes it gave back: the whole buffer when the pages are
        // sparse enough, and 0 when it leaves them as they were.
        const std::size_t given = parked.park(buffer.data, buffer.size);
        if (c.parked) {
            EXPECT_EQ(given, buffer.size);
            EXPECT_NE(buffer.copy(), before) << "the words were given back with their pages";
        } else {
            EXPECT_EQ(given, 0u);
            EXPECT_EQ(buffer.copy(), before);
        }
        // restore must put back every set word of the parked pages, and must leave the buffer as
        // it is when nothing was parked.
        parked.restore();
        EXPECT_EQ(buffer.copy(), before);
        parked.restore(); // a second restore changes nothing
        EXPECT_EQ(buffer.copy(), before);
    }
}

TEST(MemoryPages, SparsePagesAreRestoredWhenTheKeeperGoes)
{
    PageBuffer buffer(4);
    std::memset(buffer.data, 0, buffer.size);
    buffer.data[kPage + 7] = std::byte{9};
    const std::vector<std::byte> before = buffer.copy();
    {
        SparseParkedPages parked;
        ASSERT_EQ(parked.park(buffer.data, buffer.size), buffer.size);
        EXPECT_EQ(buffer.data[kPage + 7], std::byte{0});
    }
    // Leaving the block destroyed the keeper, which put the byte back without an explicit restore.
    EXPECT_EQ(buffer.copy(), before);
}
