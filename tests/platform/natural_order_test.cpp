// Names ordered as people expect, numbers compared as numbers.

#include "platform/natural_order.h"

#include <gtest/gtest.h>

namespace {

TEST(NaturalOrderTest, PairsCompareAsPeopleRead)
{
    // Each case carries a name for SCOPED_TRACE, so a failure reports which pair broke. less is
    // the expected value of NaturalLess(a, b).
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        bool less;
    };
    // "2_Brick.pat" comes before "10_Rectangle.pat" because 2 < 10 as numbers, although '1' < '2'
    // as characters. "007" and "7" have the same value 7, so the text decides and "007" comes
    // first. The last pair has numbers too long for any 64-bit integer, so the comparison must not
    // depend on parsing the digits into one.
    const Case cases[] = {
        {"numbers by value", "2_Brick.pat", "10_Rectangle.pat", true},
        {"larger number later", "10_Rectangle.pat", "9_Hexagon.pat", false},
        {"same number, then text", "10_A.pat", "10_B.pat", true},
        {"case ignored", "apple", "Banana", true},
        {"case ignored the other way", "Banana", "apple", false},
        {"prefix first", "Flowers", "Flowers2", true},
        {"equal is not less", "same", "same", false},
        {"leading zeros are the same value, ordered by text", "007", "7", true},
        {"digits before letters", "1x", "ax", true},
        {"long numbers beyond 64 bits", "99999999999999999999998", "99999999999999999999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NaturalLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less);
    }
}

TEST(NaturalOrderTest, SortsAPatternFolderAsThePackIntends)
{
    const QStringList names = {"40_Hexagon.pat", "100_Circle.pat", "10_Rectangle.pat", "20_Brick.pat", "11_Square.pat"};
    QStringList sorted;
    // NaturalOrder returns indices into names, not sorted strings, so the loop maps each index
    // back to its name. Here the first index must be 2 ("10_Rectangle.pat") and the last must be 1
    // ("100_Circle.pat").
    for (const qsizetype i : NaturalOrder(names))
        sorted << names[i];
    EXPECT_EQ(sorted,
              (QStringList{"10_Rectangle.pat", "11_Square.pat", "20_Brick.pat", "40_Hexagon.pat", "100_Circle.pat"}));
}

} // namespace
