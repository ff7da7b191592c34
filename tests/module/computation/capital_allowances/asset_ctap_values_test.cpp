/*
 * Checks how an asset's purchase, allowances and disposal are shared between the CTAPs of one
 * period. The cases fill an asset record and a period record, wrap them in their business objects
 * and ask CalculateAssetCTAPValues for one CTAP's figures. The period loaded in SetUp splits after
 * 31 December 2020, so dates on either side of that day decide which CTAP reports an addition or a
 * disposal.
 */
#include "../steps_fixture.h"

#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/AssetCTAPValues.h"

namespace {

class AssetCTAPValuesTest : public StepsFixture {
protected:
    // A period of fifteen months: CTAP 1 of a year, CTAP 2 of three months.
    void SetUp() override {
        StepsFixture::SetUp();
        LoadComputationClient(Day(2020, 1, 1), Day(2021, 3, 31), {0.8, 0.2});
    }
    // n must be 1 or 2, the CTAPs of the loaded period, because the pointer Get returns is
    // dereferenced at once.
    static const CCTAP& CTAP(int n) {
        return *g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }
    static AssetCTAPValues Values(int n, const CAsset& a, const CAssetPeriod& p) {
        AssetCTAPValues v{};
        CalculateAssetCTAPValues(&g_CTaxCurrency, CTAP(n), v, a, p);
        return v;
    }
};

TEST_F(AssetCTAPValuesTest, ValueRunsFromTheCTAPOfPurchaseToTheCTAPOfDisposal) {
    AssetData a;
    a.group = 100;
    a.asset_no = 1;
    a.price = 20000;
    a.purchase_date = static_cast<std::int32_t>(Day(2020, 3, 1));
    a.disposal_date = static_cast<std::int32_t>(Day(2021, 2, 1));
    AssetPeriodData pd;
    pd.add_value = 20000;
    pd.add_ctap[0] = 20000;
    // Index 0 is CTAP 1, so CTAP 2 opens at 20,000 - 3,600 = 16,400, and the sale for 9,000 gives
    // 9,000 - 16,400 = -7,400.
    pd.wda_ctap[0] = 3600;
    pd.disp = 9000;
    const CAsset asset(a);
    const CAssetPeriod period(pd);

    const AssetCTAPValues first = Values(1, asset, period);
    EXPECT_DOUBLE_EQ(first.wdv_bf, 0);
    EXPECT_DOUBLE_EQ(first.additions, 20000);
    EXPECT_EQ(first.has_additions, 1);
    EXPECT_DOUBLE_EQ(first.wda, 3600);
    EXPECT_EQ(first.disposed, 0);

    const AssetCTAPValues second = Values(2, asset, period);
    EXPECT_DOUBLE_EQ(second.wdv_bf, 16400);
    EXPECT_EQ(second.disposed, 1);
    EXPECT_DOUBLE_EQ(second.disposals, 9000);
    EXPECT_DOUBLE_EQ(second.balancing, -7400);  // a balancing allowance
}

TEST_F(AssetCTAPValuesTest, BoughtAndSoldInOneCTAPAndTransfers) {
    AssetData a;
    a.group = 100;
    a.asset_no = 2;
    a.purchase_date = static_cast<std::int32_t>(Day(2021, 1, 10));
    a.disposal_date = static_cast<std::int32_t>(Day(2021, 3, 1));
    AssetPeriodData pd;
    pd.add_value = 5000;
    // Index 1 is CTAP 2. The addition falls in the CTAP of the sale, so nothing is brought forward
    // and balancing is 6,000 - 5,000 = 1,000.
    pd.add_ctap[1] = 5000;
    pd.disp = 6000;
    const AssetCTAPValues v = Values(2, CAsset(a), CAssetPeriod(pd));
    EXPECT_DOUBLE_EQ(v.wdv_bf, 0);
    EXPECT_DOUBLE_EQ(v.balancing, 1000);  // a charge

    AssetData held;
    held.group = 100;
    held.asset_no = 3;
    held.purchase_date = static_cast<std::int32_t>(Day(2018, 1, 1));
    AssetPeriodData moved;
    moved.wdv_bf = 3000;
    moved.trans_to_pool = 'Y';
    moved.trans_ctap = 1;  // counted from 0: CTAP 2
    // The held asset has no disposal date; the transfer alone makes these 2,500 the disposals of
    // CTAP 2.
    moved.disp = 2500;
    EXPECT_EQ(Values(1, CAsset(held), CAssetPeriod(moved)).transferred, 0);
    const AssetCTAPValues t = Values(2, CAsset(held), CAssetPeriod(moved));
    EXPECT_EQ(t.transferred, 'Y');
    EXPECT_DOUBLE_EQ(t.disposals, 2500);
    EXPECT_DOUBLE_EQ(t.wdv_bf, 3000);
}

TEST_F(AssetCTAPValuesTest, AnAssetNotYetBoughtOrAlreadySoldIsNotInTheCTAP) {
    const CCTAP& c = CTAP(2);
    // Both end days count as inside: an asset bought on the last day or sold on the first day is
    // in the CTAP. A disposal date of 0 stands for an asset still held.
    EXPECT_FALSE(c.IsAssetInCTAP(c.GetEndDate() + 1, 0));
    EXPECT_TRUE(c.IsAssetInCTAP(c.GetEndDate(), 0));
    EXPECT_TRUE(c.IsAssetInCTAP(Day(2015, 1, 1), c.GetStartDate()));
    EXPECT_FALSE(c.IsAssetInCTAP(Day(2015, 1, 1), c.GetStartDate() - 1));
    AssetData gone;
    gone.group = 100;
    gone.asset_no = 4;
    gone.purchase_date = static_cast<std::int32_t>(Day(2015, 1, 1));
    gone.disposal_date = static_cast<std::int32_t>(Day(2020, 6, 1));
    AssetPeriodData pd;
    pd.wdv_bf = 100;
    pd.disp = 50;
    AssetCTAPValues v{};
    v.wda = 99;  // the CTAP wanted is found: the record is cleared
    CalculateAssetCTAPValues(&g_CTaxCurrency, CTAP(2), v, CAsset(gone), CAssetPeriod(pd));
    EXPECT_DOUBLE_EQ(v.wda, 0);
    EXPECT_EQ(v.disposed, 0);
}

}  // namespace
