/*
 * Tests for the code-page conversion helpers and the fixed-capacity ShortString. toCp1252 and
 * fromCp1252 must round-trip every listed character and report through the exact flag whether
 * anything was replaced. ShortString must cut text to its capacity, zero its unused characters and
 * read a stored length larger than its capacity as the capacity.
 */
#include "platform/cp1252.h"
#include "platform/short_string.h"

#include <gtest/gtest.h>

TEST(Cp1252, RoundTripsEveryCharacterTheCodePageHolds)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"ascii", QStringLiteral("a.jpg"), QByteArray("a.jpg")},
        {"latin-1", QString::fromUtf8("Größe"),
         QByteArray("Gr\xF6\xDF"
                    "e")},
        {"euro sign", QString::fromUtf8("€5"),
         QByteArray("\x80"
                    "5")},
        {"curly quotes", QString::fromUtf8("“x”"), QByteArray("\x93x\x94")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool exact = false;
        EXPECT_EQ(toCp1252(c.text, &exact), c.bytes);
        EXPECT_TRUE(exact);
        EXPECT_EQ(fromCp1252(c.bytes), c.text);
    }
}

TEST(Cp1252, ReplacesWhatItCannotHoldAndSaysSo)
{
    bool exact = true;
    // A character outside the code page becomes a single '?' and clears exact, while the rest of
    // the name is kept.
    EXPECT_EQ(toCp1252(QString::fromUtf8("猫.jpg"), &exact), QByteArray("?.jpg"));
    EXPECT_FALSE(exact);
    EXPECT_FALSE(fitsCp1252(QString::fromUtf8("😀")));
    EXPECT_EQ(toCp1252(QString::fromUtf8("😀")), QByteArray("?")); // one mark for a surrogate pair
}

TEST(ShortString, CutsToCapacityAndZeroesTheTail)
{
    ShortString<10> s;
    // Filling the struct with a nonzero pattern first shows that set itself zeroes the tail,
    // rather than the test relying on a freshly zeroed object.
    std::memset(&s, 0xAB, sizeof s);
    s.set(QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(s.len, 10);
    EXPECT_EQ(s.get(), QStringLiteral("abcdefghij"));
    s.set(QStringLiteral("ab"));
    EXPECT_EQ(s.len, 2);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(s.chars[i], 0) << i;
}

TEST(ShortString, ReadsAnOversizedLengthAsCapacity)
{
    ShortString<4> s;
    // A length of 200 in a 4-character buffer must read as 4 characters instead of running past
    // chars.
    s.len = 200;
    std::memcpy(s.chars, "wxyz", 4);
    EXPECT_EQ(s.get(), QStringLiteral("wxyz"));
}
