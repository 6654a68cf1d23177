/*
 * Builds zip archives byte by byte and reads their headers back. buildStoredZip writes stored
 * entries with local headers, a central directory and an end record. locate walks the central
 * directory from the end record to find one entry's headers and data, and setClaimedSize patches
 * the uncompressed size in both headers. crc32 and the little-endian get/set helpers serve both
 * directions.
 */
#pragma once
// Hand-made zip bytes for the extraction tests: archives with entries a zip library
// refuses to write (traversing names, symbolic links) and patches that damage archives
// written by WriteZip in controlled ways.

#include "tests/support/file_bytes.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <stdexcept>

namespace zipbytes {

inline std::uint32_t crc32(const QByteArray& data)
{
    // Bitwise reflected CRC-32 as zip uses it: start at all ones, then per bit shift right and XOR
    // 0xEDB88320 when the dropped bit was 1. 0u - (crc & 1u) is either 0 or all ones, so it masks
    // the polynomial in without a branch. For empty data the result is ~0xFFFFFFFF = 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::uint32_t get16(const QByteArray& in, qsizetype at)
{
    // Reads two bytes little-endian through uint8_t so a negative char does not sign-extend: bytes
    // 0x34, 0x12 give 0x1234.
    return static_cast<std::uint8_t>(in[at]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + 1])) << 8);
}
inline std::uint32_t get32(const QByteArray& in, qsizetype at)
{
    // Low half first: bytes 78 56 34 12 give 0x12345678.
    return get16(in, at) | (get16(in, at + 2) << 16);
}
inline void set32(QByteArray& in, qsizetype at, std::uint32_t v)
{
    // Writes the low byte first over four existing bytes; at + 3 must lie inside the array.
    for (int k = 0; k < 4; ++k)
        in[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A stored entry with a raw name and raw attributes.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    // Unix mode bits live in the high 16 bits of the external attributes; 0100644 is a regular
    // file with mode 644.
    std::uint32_t externalAttributes = 0100644u << 16;
    // Host 3 in "version made by" tells readers to read those bits as a Unix mode.
    std::uint8_t opsys = 3; // Unix
};

inline RawEntry symlinkEntry(const QByteArray& name, const QByteArray& target)
{
    // Mode 0120777 marks a symbolic link, and the entry's data holds the link target.
    return RawEntry{name, target, 0120777u << 16, 3};
}

inline QByteArray buildStoredZip(const QList<RawEntry>& entries)
{
    QByteArray out, central;
    for (const RawEntry& e : entries) {
        // Each local header's offset is remembered for its central record, which is appended only
        // after all entries.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(e.data);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        // Local file header: signature, version 2.0 needed, no flags and method 0. Then come the
        // crc and the compressed and uncompressed sizes, equal for stored data, and the name
        // length with no extra field.
        AppendLE32(out, 0x04034b50);
        AppendLE16(out, 20);
        AppendLE16(out, 0);    // flags
        AppendLE16(out, 0);    // stored
        AppendLE16(out, 0);    // time
        AppendLE16(out, 0x21); // date 1980-01-01
        AppendLE32(out, crc);
        AppendLE32(out, size);
        AppendLE32(out, size);
        AppendLE16(out, static_cast<std::uint32_t>(e.name.size()));
        AppendLE16(out, 0);
        out += e.name;
        out += e.data;

        AppendLE32(central, 0x02014b50);
        // Version made by: host in the high byte, 20 in the low byte.
        AppendLE16(central, (static_cast<std::uint32_t>(e.opsys) << 8) | 20);
        AppendLE16(central, 20);
        AppendLE16(central, 0);
        AppendLE16(central, 0);
        AppendLE16(central, 0);
        AppendLE16(central, 0x21);
        AppendLE32(central, crc);
        AppendLE32(central, size);
        AppendLE32(central, size);
        AppendLE16(central, static_cast<std::uint32_t>(e.name.size()));
        AppendLE16(central, 0); // extra
        AppendLE16(central, 0); // comment
        AppendLE16(central, 0); // disk
        AppendLE16(central, 0); // internal attributes
        // Only the central record carries external attributes and the host, so this is where a
        // symbolic link mark is read from.
        AppendLE32(central, e.externalAttributes);
        AppendLE32(central, offset);
        central += e.name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    // End of central directory: disk numbers 0 and the entry count for this disk and in total.
    // Then come the directory size and offset and an empty comment.
    AppendLE32(out, 0x06054b50);
    AppendLE16(out, 0);
    AppendLE16(out, 0);
    AppendLE16(out, static_cast<std::uint32_t>(entries.size()));
    AppendLE16(out, static_cast<std::uint32_t>(entries.size()));
    AppendLE32(out, static_cast<std::uint32_t>(central.size()));
    AppendLE32(out, centralOffset);
    AppendLE16(out, 0);
    return out;
}

// Where one entry of an archive (without archive comment or zip64 records) lies.
struct EntryLocation {
    // Offsets into the archive bytes, -1 until locate fills them.
    qsizetype centralHeader = -1;
    qsizetype localHeader = -1;
    qsizetype dataStart = -1;
    std::uint32_t method = 0;
    std::uint32_t compressedSize = 0;
};

inline EntryLocation locate(const QByteArray& zip, const QByteArray& name)
{
    // The last match is taken as the end record, which holds while no archive comment follows it.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0) throw std::runtime_error("no end record");
    // In the end record, offset 10 is the total entry count and 16 the central directory offset.
    const std::uint32_t count = get16(zip, eocd + 10);
    qsizetype at = get32(zip, eocd + 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A central record is 46 fixed bytes. Method is at 10, compressed size at 20, the name,
        // extra and comment lengths at 28, 30 and 32, and the local header offset at 42.
        const std::uint32_t nameLen = get16(zip, at + 28);
        const std::uint32_t extraLen = get16(zip, at + 30);
        const std::uint32_t commentLen = get16(zip, at + 32);
        if (zip.mid(at + 46, nameLen) == name) {
            EntryLocation loc;
            loc.centralHeader = at;
            loc.localHeader = get32(zip, at + 42);
            loc.method = get16(zip, at + 10);
            loc.compressedSize = get32(zip, at + 20);
            // Data begins after the 30-byte local header plus that header's own name and extra
            // lengths, which need not match the central ones.
            loc.dataStart = loc.localHeader + 30 + get16(zip, loc.localHeader + 26) + get16(zip, loc.localHeader + 28);
            return loc;
        }
        at += 46 + nameLen + extraLen + commentLen;
    }
    throw std::runtime_error("entry not found");
}

// Makes an entry claim another uncompressed size, in both of its headers.
inline void setClaimedSize(QByteArray& zip, const QByteArray& name, std::uint32_t size)
{
    const EntryLocation loc = locate(zip, name);
    // The uncompressed size sits at 22 in the local header and at 24 in the central record; crc
    // and data stay as they were.
    set32(zip, loc.localHeader + 22, size);
    set32(zip, loc.centralHeader + 24, size);
}

} // namespace zipbytes
