/*
 * Tests locale-aware number text. FormatFixed writes a fixed number of decimals, right-aligned to
 * a minimum width, using the locale's decimal separator and no thousands grouping. FormatInt
 * right-aligns integers. ParseUserNumber reads locale-formatted text into an out parameter and
 * returns whether that worked.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

TEST(FormatFixed, PadsAndUsesTheLocaleSeparator)
{
    struct Case {
        const char* name;
        double v;
        int dec, width;
        QLocale locale;
        const char* text;
    };
    const Case cases[] = {
        {.name = "two decimals", .v = 2974.0, .dec = 2, .width = 4, .locale = QLocale::c(), .text = "2974.00"},
        {.name = "negative", .v = -380.0, .dec = 2, .width = 4, .locale = QLocale::c(), .text = "-380.00"},
        {.name = "zero never pads", .v = 0.0, .dec = 2, .width = 4, .locale = QLocale::c(), .text = "0.00"},
        {.name = "right-aligned in six", .v = 7.25, .dec = 2, .width = 6, .locale = QLocale::c(), .text = "  7.25"},
        {.name = "german comma",
         .v = -400.0,
         .dec = 2,
         .width = 4,
         .locale = QLocale(QLocale::German, QLocale::Germany),
         .text = "-400,00"},
        {.name = "no thousands separator",
         .v = 12345.5,
         .dec = 2,
         .width = 4,
         .locale = QLocale(QLocale::German, QLocale::Germany),
         .text = "12345,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatFixed(c.v, c.dec, c.width, c.locale), QString(c.text));
    }
}

TEST(FormatInt, RightAlignsLikePrintf)
{
    EXPECT_EQ(FormatInt(1, 3), QString("  1"));
    EXPECT_EQ(FormatInt(12, 4), QString("  12"));
    // A number wider than the field is printed whole and is not truncated: seven digits in a width
    // of 3 gives "1234567".
    EXPECT_EQ(FormatInt(1234567, 3), QString("1234567"));
}

TEST(ParseUserNumber, AcceptsTheLocaleFormatAndRefusesText)
{
    double v = 0;
    EXPECT_TRUE(ParseUserNumber("18", v, QLocale::c()));
    EXPECT_EQ(v, 18.0);
    // The same v is reused across calls. A German locale reads the comma as the decimal point, so
    // "2,5" becomes 2.5.
    EXPECT_TRUE(ParseUserNumber("2,5", v, QLocale(QLocale::German)));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(ParseUserNumber("abc", v, QLocale::c()));
    // Only the return value is checked for the refused inputs. What v holds after a failure is not
    // tested.
    EXPECT_FALSE(ParseUserNumber("", v, QLocale::c()));
}
