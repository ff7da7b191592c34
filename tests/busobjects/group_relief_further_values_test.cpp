// The group relief values' further surrenderable amounts brought forward, kept beside the CTAP's other values.
#include <gtest/gtest.h>

#include "../base/base_test_folder.h"
#include "busobjects/GroupReliefValues.h"

namespace {

const PMCO_INT_REF kCompany{kClientKindCompany, 43};

class GroupReliefFurtherValuesTest : public DataFolderTest {};

TEST_F(GroupReliefFurtherValuesTest, TradingLossesAndManagementExpensesSurrenderableAreKeptPerCTAP) {
    // Nothing has been stored yet for period 9, CTAP 1, so this pins down that an absent amount
    // reads as zero.
    CGroupReliefValues v = GetGroupReliefValues(kCompany, 9, 1);
    EXPECT_DOUBLE_EQ(v.GetBroughtForwardTradingLossSurrenderable(), 0);
    EXPECT_DOUBLE_EQ(v.GetBroughtForwardExcessManagementExpensesSurrenderable(), 0);
    // All four amounts differ (500, 12.5, 600, 75.25), so a value kept in another's place would
    // fail the checks after the read.
    v.SetProfitWithoutGroupRelief(500);
    v.SetBroughtForwardPropertyLossSurrenderable(12.5);
    v.SetBroughtForwardTradingLossSurrenderable(600);
    v.SetBroughtForwardExcessManagementExpensesSurrenderable(75.25);
    ASSERT_TRUE(v.EnsurePersisted());
    // Fetched afresh by the same client, period and CTAP, so the checks don't look at v itself.
    const CGroupReliefValues read = GetGroupReliefValues(kCompany, 9, 1);
    EXPECT_DOUBLE_EQ(read.GetBroughtForwardTradingLossSurrenderable(), 600);
    EXPECT_DOUBLE_EQ(read.GetBroughtForwardExcessManagementExpensesSurrenderable(), 75.25);
    EXPECT_DOUBLE_EQ(read.GetBroughtForwardPropertyLossSurrenderable(), 12.5);
    EXPECT_DOUBLE_EQ(read.GetProfitWithoutGroupRelief(), 500);
    // Another CTAP and another period hold none of them.
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(kCompany, 9, 2).GetBroughtForwardTradingLossSurrenderable(), 0);
    // Only the period differs here, as only the CTAP does in the check before, so each part of the
    // key is tested alone.
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(kCompany, 10, 1).GetBroughtForwardExcessManagementExpensesSurrenderable(), 0);
    // Set back to nothing, the amounts read as nothing again.
    CGroupReliefValues cleared = read;
    cleared.SetBroughtForwardTradingLossSurrenderable(0);
    cleared.SetBroughtForwardExcessManagementExpensesSurrenderable(0);
    ASSERT_TRUE(cleared.EnsurePersisted());
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(kCompany, 9, 1).GetBroughtForwardTradingLossSurrenderable(), 0);
    // The zero checked before would also be read if the whole record had been lost; the 500 still
    // there shows that only the cleared amounts changed.
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(kCompany, 9, 1).GetProfitWithoutGroupRelief(), 500);
}

}  // namespace
