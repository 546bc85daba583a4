/*
 * Pins down the integer scaling and the colour layout of WinColor with tables of worked values.
 * mulDiv multiplies, divides and rounds to the nearest integer, with -1 for a zero denominator or
 * a result that does not fit. The colour tests cover plain values, packed with red in the lowest
 * byte, and system colours, which are told by the high byte and carry an index in the low one.
 */
#include "core/WinColor.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();

struct MulDivCase
{
    int number;
    int numerator;
    int denominator;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MulDivCase. A failure then shows the call itself instead of raw bytes.
void PrintTo(const MulDivCase &c, std::ostream *out)
{
    *out << "mulDiv(" << c.number << ", " << c.numerator << ", " << c.denominator << ")";
}

class MulDivTable : public ::testing::TestWithParam<MulDivCase>
{
};

// For example 31 * -255 / 62 is -127.5 and gives -128, while 5 * -3 / -2 is 7.5 and gives 8.
TEST_P(MulDivTable, RoundsHalvesAwayFromZero)
{
    const MulDivCase &c = GetParam();
    EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator), c.expected);
}

// -1 is also an ordinary result, as for 1 * -1 / 2, so it does not by itself tell a failure. The
// limit is exact: 65536 * 65536 / 2 is 2147483648, one more than an int holds, and gives -1.
// intMax * 2 / 4 is 1073741823.5, which fits once rounded up.
INSTANTIATE_TEST_SUITE_P(
    Values, MulDivTable,
    ::testing::Values(
        // Exact halves, in every sign combination.
        MulDivCase { 1, 1, 2, 1 }, MulDivCase { 1, -1, 2, -1 }, MulDivCase { -1, 1, 2, -1 },
        MulDivCase { -1, -1, 2, 1 }, MulDivCase { 1, 1, -2, -1 }, MulDivCase { -1, 1, -2, 1 },
        MulDivCase { 31, -255, 62, -128 }, MulDivCase { 31, 255, 62, 128 },
        MulDivCase { 5, -3, -2, 8 }, MulDivCase { 7, 1, -2, -4 },
        // Nearest, below and above the half.
        MulDivCase { 1, 1, 3, 0 }, MulDivCase { 2, 1, 3, 1 }, MulDivCase { -2, 1, 3, -1 },
        MulDivCase { 3, 433, 63, 21 }, MulDivCase { 1, 237, 62, 4 },
        // The banner's band edges across 433 pixels.
        MulDivCase { 0, 433, 63, 0 }, MulDivCase { 1, 433, 63, 7 }, MulDivCase { 62, 433, 63, 426 },
        MulDivCase { 63, 433, 63, 433 }, MulDivCase { 0, 0, 63, 0 },
        // The product needs 64 bits; the result does not.
        MulDivCase { 100000, 100000, 100000, 100000 },
        MulDivCase { intMax, intMax, intMax, intMax }, MulDivCase { intMax, 2, 4, 1073741824 },
        MulDivCase { intMax, 1, -1, -intMax }, MulDivCase { -intMax, 2, 2, -intMax },
        // Results beyond 32 bits.
        MulDivCase { intMax, 2, 1, -1 }, MulDivCase { 65536, 65536, 2, -1 },
        MulDivCase { -intMax, 3, 1, -1 },
        // Zero denominator.
        MulDivCase { 1, 5, 0, -1 }, MulDivCase { 0, 0, 0, -1 }, MulDivCase { -7, 3, 0, -1 }));

TEST(WinColor, SplitsAPlainColourRedFirst)
{
    // From the low byte up: 0x12 is red 18, 0x81 is green 129, 0xB5 is blue 181.
    constexpr quint32 value = 0x00B58112;
    EXPECT_EQ(redOf(value), 18);
    EXPECT_EQ(greenOf(value), 129);
    EXPECT_EQ(blueOf(value), 181);
    EXPECT_EQ(winRgb(18, 129, 181), value);
    EXPECT_EQ(winRgb(51, 102, 204), 0x00CC6633u);
}

struct SystemColorCase
{
    quint32 value;
    bool system;
};

class SystemColorTable : public ::testing::TestWithParam<SystemColorCase>
{
};

TEST_P(SystemColorTable, TellsByTheHighByte)
{
    EXPECT_EQ(isSystemColor(GetParam().value), GetParam().system);
}

// A high byte other than zero is not enough: 0xFF marks a system colour, 0x02 and 0x7F do not,
// even with the same low byte as clBtnFace.
INSTANTIATE_TEST_SUITE_P(
    Values, SystemColorTable,
    ::testing::Values(SystemColorCase { clBtnFace, true }, SystemColorCase { 0xFF000000, true },
                      SystemColorCase { 0xFFFFFFFF, true }, SystemColorCase { clWhite, false },
                      SystemColorCase { 0x00000000, false }, SystemColorCase { 0x0200000F, false },
                      SystemColorCase { 0x7F00000F, false }));

TEST(WinColor, SystemColourIndexIsTheLowByte)
{
    EXPECT_EQ(systemColorIndex(clBtnFace), 15);
    EXPECT_EQ(systemColorIndex(clBtnShadow), 16);
    EXPECT_EQ(systemColorIndex(clBtnHighlight), 20);
}

} // namespace
