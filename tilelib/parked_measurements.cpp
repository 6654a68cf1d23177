/*
 * Gives back the memory of each library item's tail while its bytes equal those at the same place
 * in the catalogue file, and reads it back later. park reads the file in chunks of items, compares
 * each item's whole pages in memory with the file, releases the pages that match and records
 * offset, size and hash in m_parked. restore reads each recorded range back into place and checks
 * its hash. One offset serves both memory and file, since both count from the start of the
 * library's data. park refuses to run while anything is parked, so park and restore must
 * alternate; the destructor restores.
 */
#include "tilelib/parked_measurements.h"

#include "platform/memory_pages.h"
#include "tilelib/tilelib.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace {

// Items read from the file at once while parking.
constexpr int kItemsPerRead = 32;

// Where an item's parkable bytes start: after its file name, flags, use count and the
// mean colour of the upright tile, which the drawing reads.
constexpr qint64 kKeptPerItem = qint64(offsetof(TTileItem, ColorInfo)) + qint64(sizeof(TColorInfo15));

// The library's data as bytes; every Range offset counts from here.
std::byte* dataOf(TTilelib& lib)
{
    return reinterpret_cast<std::byte*>(static_cast<TTilelibData*>(&lib));
}

std::size_t hashOf(const std::byte* data, qint64 size)
{
    // Seed 0 on both sides, so park and restore hash the same bytes to the same value.
    return qHashBits(data, std::size_t(size), 0);
}

} // namespace

ParkedTileMeasurements::ParkedTileMeasurements(TTilelib& lib, const QString& catalogue) : m_lib(lib), m_file(catalogue)
{
    (void)m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ParkedTileMeasurements::~ParkedTileMeasurements()
{
    (void)restore();
}

std::size_t ParkedTileMeasurements::parkedBytes() const
{
    std::size_t n = 0;
    for (const Range& r : m_parked)
        n += std::size_t(r.size);
    return n;
}

std::size_t ParkedTileMeasurements::park()
{
    // A second park while ranges are recorded would record them twice, and without the file there
    // is nothing to compare with.
    if (!m_file.isOpen() || !m_parked.empty()) return 0;
    std::byte* data = dataOf(m_lib);
    const int count = tileCount(m_lib);
    const qint64 fileSize = m_file.size();
    std::vector<std::byte> chunk;
    // Items go in chunks of kItemsPerRead, e.g. 70 items are read as items 0-31, 32-63 and 64-69.
    for (int first = 0; first < count; first += kItemsPerRead) {
        const int last = std::min(count, first + kItemsPerRead);
        const qint64 from = qint64(offsetof(TTilelibData, items)) + qint64(first) * qint64(sizeof(TTileItem));
        const qint64 to = qint64(offsetof(TTilelibData, items)) + qint64(last) * qint64(sizeof(TTileItem));
        // A file shorter than this chunk ends the loop, and items past that point stay in memory.
        if (to > fileSize || !m_file.seek(from)) break;
        chunk.resize(std::size_t(to - from));
        if (m_file.read(reinterpret_cast<char*>(chunk.data()), to - from) != to - from) break;
        for (int i = first; i < last; ++i) {
            const qint64 itemStart = qint64(offsetof(TTilelibData, items)) + qint64(i) * qint64(sizeof(TTileItem));
            const ReleasedPages pages =
                WholePagesWithin(data + itemStart + kKeptPerItem, sizeof(TTileItem) - std::size_t(kKeptPerItem));
            if (pages.size == 0) continue;
            const qint64 offset = pages.start - data;
            // The chunk starts at file offset `from`, so `offset - from` is where these pages lie
            // within it.
            const std::byte* onDisk = chunk.data() + (offset - from);
            // Bytes changed since loading differ from the file and stay in memory.
            if (std::memcmp(pages.start, onDisk, pages.size) != 0) continue;
            // Hashed before the release, while the bytes can still be read.
            const std::size_t hash = hashOf(pages.start, qint64(pages.size));
            // Only a release that covers the whole span is recorded.
            if (ReleaseWholePages(pages.start, pages.size).size != pages.size) continue;
            m_parked.push_back(Range{offset, qint64(pages.size), hash});
        }
    }
    return parkedBytes();
}

Status ParkedTileMeasurements::restore()
{
    std::byte* data = dataOf(m_lib);
    Status result;
    for (const Range& r : m_parked) {
        std::byte* at = data + r.offset;
        // A failed read moves on to the next range so the rest still comes back; only the first
        // failure is reported.
        if (!m_file.seek(r.offset) || m_file.read(reinterpret_cast<char*>(at), r.size) != r.size) {
            if (result.ok())
                result = Failure(QStringLiteral("%1: cannot read the tile measurements back (%2)")
                                     .arg(m_file.fileName(), m_file.errorString()));
            continue;
        }
        if (hashOf(at, r.size) != r.hash && result.ok())
            result = Failure(QStringLiteral("%1: the catalogue was changed while the mosaic was made; its tile "
                                            "measurements no longer match the library's")
                                 .arg(m_file.fileName()));
    }
    // Cleared even after a failure, so a later park can run again.
    m_parked.clear();
    return result;
}
