// Rounding and comparison of money amounts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"

namespace {

// Checks kqround, which rounds a double to a number of decimal places, and kqdoubcmp, which orders
// two doubles as -1, 0 or 1 with a tolerance. The table of RoundCase rows runs once for each of
// the modes 0, 1 and 2 and expects the same results from them all. The other tests take what a
// table of plain amounts leaves out: noise from arithmetic, negative zero, huge and tiny values,
// bad arguments, infinities and NaN.
struct RoundCase {
    double value;
    int places;
    double expected;
};

// Every mode rounds to the nearest with halves away from zero; the table runs in all three.
const RoundCase kRoundCases[] = {
    {246.58, 0, 247.0},
    {10.40, 0, 10.0},
    {2.5, 0, 3.0},
    {-2.5, 0, -3.0},
    {1234.5, 0, 1235.0},
    {-1234.5, 0, -1235.0},
    {0.49, 0, 0.0},
    {0.5, 0, 1.0},
    {-0.4, 0, 0.0},
    {2.675, 2, 2.68},
    {-2.675, 2, -2.68},
    {1.005, 2, 1.01},
    {-1.005, 2, -1.01},
    {1.004, 2, 1.0},
    {0.125, 2, 0.13},
    {0.005, 2, 0.01},
    {0.0049, 2, 0.0},
    {8.345, 2, 8.35},
    {1.015, 2, 1.02},
    {123456789.125, 2, 123456789.13},
    {-123456789.125, 2, -123456789.13},
    {123456789.5, 0, 123456790.0},
    {99999999999.5, 0, 100000000000.0},
    {19.00005, 4, 19.0001},
    {0.33335, 4, 0.3334},
    {-0.33335, 4, -0.3334},
    {12.34564, 4, 12.3456},
    {7.0, 2, 7.0},
    {0.0, 2, 0.0},
    {9.995, 2, 10.0},
    {-9.995, 2, -10.0},
};

class RoundModes : public ::testing::TestWithParam<int> {};

TEST_P(RoundModes, HalvesAwayFromZeroOnTheDecimalValue) {
    const int mode = GetParam();
    for (const auto& c : kRoundCases) {
        // The comparison is exact, so the result must be the very double the decimal literal
        // gives. 2.675 is stored slightly below its written value, yet must give 2.68 and not
        // 2.67.
        EXPECT_EQ(kqround(c.value, c.places, mode), c.expected)
            << c.value << " to " << c.places << " places in mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, RoundModes, ::testing::Values(0, 1, 2));

TEST(Round, ComputedValuesWithBinaryNoiseRoundAsWritten) {
    // Arithmetic leaves values a unit or two of the last binary place off the decimal half.
    EXPECT_EQ(kqround(0.1 + 0.2, 2, 2), 0.3);        // 0.30000000000000004
    EXPECT_EQ(kqround(1.1 * 1.1, 2, 2), 1.21);       // 1.2100000000000002
    EXPECT_EQ(kqround(4.35 * 100.0, 0, 2), 435.0);   // 434.99999999999994
    EXPECT_EQ(kqround(1.15 * 100.0, 0, 2), 115.0);   // 114.99999999999999
    EXPECT_EQ(kqround(-4.35 * 100.0, 0, 2), -435.0);
}

TEST(Round, ZeroIsNeverNegative) {
    const double r = kqround(-0.004, 2, 2);
    EXPECT_EQ(r, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(r));
    EXPECT_FALSE(std::signbit(kqround(-0.0, 0, 2)));
}

TEST(Round, ValuesBeyondPrecisionComeBackUnchanged) {
    // Doubles of this size lie 16 apart, so there are no decimal places left to round.
    const double big = 1e17 + 16;
    EXPECT_EQ(kqround(big, 2, 2), big);
    EXPECT_EQ(kqround(1e300, 0, 2), 1e300);
    EXPECT_TRUE(std::isnan(kqround(std::nan(""), 2, 2)));
    EXPECT_EQ(kqround(std::numeric_limits<double>::infinity(), 0, 2), std::numeric_limits<double>::infinity());
}

TEST(Round, TinyValuesGoToZero) {
    EXPECT_EQ(kqround(1e-300, 2, 2), 0.0);
    EXPECT_EQ(kqround(4e-3, 2, 2), 0.0);
}

TEST(Round, BadPlacesOrModeAreReportedAndChangeNothing) {
    // The error list outlasts a single call; cleared here, it holds just the four refusals below,
    // one for each call.
    kq::ClearErrors();
    EXPECT_EQ(kqround(2.675, -1, 2), 2.675);
    EXPECT_EQ(kqround(2.675, 16, 2), 2.675);
    EXPECT_EQ(kqround(2.675, 2, 3), 2.675);
    EXPECT_EQ(kqround(2.675, 2, -1), 2.675);
    EXPECT_EQ(kq::Errors().size(), 4u);
    kq::ClearErrors();
}

struct CompareCase {
    double a;
    double b;
    int expected;
};

TEST(Compare, ToleranceEdges) {
    // At 1e12 a gap of 0.005 is equal and one of 0.02 is not, so a fixed millionth cannot be the
    // whole rule.
    const CompareCase cases[] = {
        {1.0, 1.0, 0},
        {0.0, -0.0, 0},
        {1.0, 2.0, -1},
        {2.0, 1.0, 1},
        {-5.0, 5.0, -1},
        {100.0, 100.0000009, 0},      // within a millionth
        {100.0000009, 100.0, 0},
        {100.0, 100.0000011, -1},     // just beyond
        {100.0000011, 100.0, 1},
        {0.0, 0.000001, 0},           // the edge itself is equal
        {0.0, 0.0000011, -1},
        {0.0, -0.0000011, 1},
        {0.1 + 0.2, 0.3, 0},
        {123456789.12, 123456789.12 + 1e-7, 0},
        {1e12, 1e12 + 0.005, 0},      // relative tolerance for large amounts
        {1e12, 1e12 + 0.02, -1},
        {-1e12 - 0.02, -1e12, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(kqdoubcmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Compare, InfinitiesAndNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    EXPECT_EQ(kqdoubcmp(inf, inf), 0);
    EXPECT_EQ(kqdoubcmp(1e308, inf), -1);
    EXPECT_EQ(kqdoubcmp(inf, 1.0), 1);
    EXPECT_EQ(kqdoubcmp(-inf, 1.0), -1);
    // NaN equals itself and sorts below everything, even minus infinity, which keeps the order
    // usable where plain comparisons with NaN are all false.
    EXPECT_EQ(kqdoubcmp(nan, nan), 0);
    EXPECT_EQ(kqdoubcmp(nan, -inf), -1);
    EXPECT_EQ(kqdoubcmp(0.0, nan), 1);
}

TEST(Compare, IsAntisymmetric) {
    // Pairs such as 0.0000005 and 0.0000015 lie about a millionth apart, right at the edge, where
    // swapping the arguments could most easily change the answer. Each value also meets itself,
    // which must give 0.
    const double values[] = {-1e9, -3.5, -0.0000005, 0.0, 0.0000005, 0.0000015, 2.675, 1e9, 1e9 + 1e-6};
    for (double a : values)
        for (double b : values) EXPECT_EQ(kqdoubcmp(a, b), -kqdoubcmp(b, a)) << a << " vs " << b;
}

}  // namespace
