/*
 * Converts text between QString and Windows-1252 bytes: bytes below 0x80 and from 0xA0 up stand
 * for the code point of the same value, and bytes 0x80..0x9F go through kHigh. toCp1252 writes '?'
 * for any character it cannot encode, and fitsCp1252 runs that conversion only to learn whether it
 * kept every character.
 */
#include "platform/cp1252.h"

#include <array>

namespace {

// Unicode code points of bytes 0x80..0x9F; 0 marks the five bytes the code page leaves
// undefined, which we read as their C1 control characters.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Returns the byte for `u`, or -1 when there is none: for example U+00E9 gives 0xE9, U+20AC is
// found at kHigh[0] and gives 0x80, and U+0100 gives -1.
int byteFor(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u && u != 0) return 0x80 + i;
    return -1;
}

} // namespace

QByteArray toCp1252(const QString& text, bool* exact)
{
    QByteArray out;
    out.reserve(text.size());
    bool allKept = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair becomes a single '?', so "a" followed by an emoji gives the two bytes
        // "a?"; a lone surrogate also gives '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one replacement for the whole pair
        const int b = c.isSurrogate() ? -1 : byteFor(c.unicode());
        if (b < 0) {
            out.append('?');
            allKept = false;
        } else {
            out.append(static_cast<char>(b));
        }
    }
    // `exact` may be null when the caller only wants the bytes.
    if (exact) *exact = allKept;
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Undefined bytes in 0x80..0x9F, and every byte outside that range, become the code point
        // of the same value: 0x81 gives U+0081 and 0xE9 gives U+00E9.
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

bool fitsCp1252(const QString& text)
{
    bool exact = false;
    toCp1252(text, &exact);
    return exact;
}
