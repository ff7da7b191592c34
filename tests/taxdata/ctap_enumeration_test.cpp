/*
 * Checks the conversions between a CTAP and the codes that stand for it, and the stepping through
 * CTAPs 1 to 4 in both directions. Both belong to one class: its static functions convert, and its
 * objects act as the iterator. Codes that name no CTAP must give CTAPNo_Invalid, or 0 or -1 in the
 * other direction, without an error unless the caller asks for one. The error list is shared
 * state, so the test that counts errors clears it before and after.
 */
#include <gtest/gtest.h>

#include <vector>

#include "recordstore/kqerror.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

using E = CCTAPEnumerationSupport;

TEST(CTAPNumbering, EveryCodeOfEveryCTAP) {
    // Each row is converted both ways, so CTAP 3 must give 13, 17 and 2 and each of these must
    // lead back to CTAP 3. The page and pools codes jump between CTAP 2 and 3, so they cannot be
    // worked out by adding a constant.
    const struct {
        CTAPNo ctap;
        long page, pools, combo;
    } cases[] = {
        {CTAPNo_1, 6, 2, 0}, {CTAPNo_2, 7, 3, 1}, {CTAPNo_3, 13, 17, 2}, {CTAPNo_4, 14, 18, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(E::CTAPEnumToDvar1350Value(c.ctap), c.page);
        EXPECT_EQ(E::Dvar1350ValueToCTAPEnum(c.page), c.ctap);
        EXPECT_EQ(E::CTAPEnumToDvar1204Value(c.ctap), c.pools);
        EXPECT_EQ(E::CTAPEnumToDvar1204CTAPPoolsValue(c.ctap), c.pools);
        EXPECT_EQ(E::Dvar1204ValueToCTAPEnum(c.pools), c.ctap);
        EXPECT_EQ(E::CTAPEnumToComboIndex(c.ctap), c.combo);
        EXPECT_EQ(E::ComboIndexToCTAPNo(c.combo), c.ctap);
        EXPECT_EQ(E::CTAPEnumToNumericValue(c.ctap), static_cast<long>(c.ctap));
        EXPECT_EQ(E::NumericValueToCTAPEnum(c.ctap), c.ctap);
    }
    EXPECT_EQ(E::MAX_NUMBER_OF_CTAPS, 4);
}

TEST(CTAPNumbering, ValuesThatNameNoCTAP) {
    kq::ClearErrors();
    // 5, 8 and 15 lie right beside the valid codes 6, 7, 13 and 14, and -6 is a valid code with
    // its sign turned.
    for (long code : {0L, 1L, 5L, 8L, 15L, -6L}) EXPECT_EQ(E::Dvar1350ValueToCTAPEnum(code), CTAPNo_Invalid) << code;
    EXPECT_EQ(E::Dvar1204ValueToCTAPEnum(1), CTAPNo_Invalid);  // the period record
    EXPECT_EQ(E::Dvar1204ValueToCTAPEnum(6), CTAPNo_Invalid);
    EXPECT_EQ(E::CTAPEnumToDvar1350Value(CTAPNo_Invalid), 0);
    EXPECT_EQ(E::CTAPEnumToDvar1350Value(CTAPNo_End), 0);
    EXPECT_EQ(E::NumericValueToCTAPEnum(5), CTAPNo_Invalid);
    EXPECT_EQ(E::ComboIndexToCTAPNo(-1), CTAPNo_Invalid);
    EXPECT_EQ(E::ComboIndexToCTAPNo(4), CTAPNo_Invalid);
    EXPECT_EQ(E::CTAPEnumToComboIndex(CTAPNo_Invalid), -1);
    EXPECT_TRUE(kq::Errors().empty());  // quiet unless asked to report

    EXPECT_EQ(E::Dvar1350ValueToCTAPEnum(8, true), CTAPNo_Invalid);
    EXPECT_EQ(kq::Errors().size(), 1u);
    kq::ClearErrors();
}

std::vector<int> Forward(int count) {
    std::vector<int> seen;
    // The loop tests nothing but the count. With a count of 9 it therefore ends after CTAP 4 only
    // if the next value is already above 9.
    for (CCTAPEnumerationSupport it; it.enumVal() <= count; ++it) {
        seen.push_back(it.enumVal());
        if (seen.size() > 10) break;  // a stuck iterator would loop for ever
    }
    return seen;
}

TEST(CTAPIterator, ForwardStopsAtThePeriodCountAndAfterFour) {
    EXPECT_EQ(Forward(1), (std::vector<int>{1}));
    EXPECT_EQ(Forward(3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Forward(4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Forward(9), (std::vector<int>{1, 2, 3, 4}));  // never past CTAP 4, whatever the count
}

TEST(CTAPIterator, BackwardFromFourUntilInvalid) {
    std::vector<int> seen;
    for (CCTAPEnumerationSupport it(CTAPNo_4); it.IsValid(); --it) seen.push_back(it.enumVal());
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
    CCTAPEnumerationSupport it(CTAPNo_1);
    // The first step leaves CTAP 1 for the invalid value and the second must stay there.
    --it;
    --it;
    EXPECT_EQ(it.enumVal(), CTAPNo_Invalid);
}

}  // namespace
