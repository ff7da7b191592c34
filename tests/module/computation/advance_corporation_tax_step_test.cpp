#include <gtest/gtest.h>

#include "client/ClientRecord.h"
#include "computation/AdvanceCorporationTax.h"
#include "computation/CTAPComputation.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

namespace {

TEST(ACTLimit, ByFinancialYear) {
    EXPECT_DOUBLE_EQ(GetACTLimit(1990), 25.0);
    EXPECT_DOUBLE_EQ(GetACTLimit(1992), 25.0);
    EXPECT_DOUBLE_EQ(GetACTLimit(1993), 22.5);
    EXPECT_DOUBLE_EQ(GetACTLimit(1994), 20.0);
    EXPECT_DOUBLE_EQ(GetACTLimit(2010), 20.0);
}

// A CTAP's record with its dates and financial years; no client record, so nothing limits the set-off to the
// return's corporation tax.
ctap_datastruct Ctap(long start, long end, int fy1Year, std::uint32_t fy1Days, std::uint32_t fy2Days) {
    ctap_datastruct r{};
    r.ctap_start.SetDay(static_cast<std::int32_t>(start));
    r.ctap_end.SetDay(static_cast<std::int32_t>(end));
    r.fy1_year = static_cast<std::uint16_t>(fy1Year);
    r.fy2_year = fy2Days != 0 ? static_cast<std::uint16_t>(fy1Year + 1) : 0;
    r.fy1_days = fy1Days;
    r.fy2_days = fy2Days;
    return r;
}

TEST(DoACT, InOneYearShadowACTGoesFirstAndACTFillsTheRoomLeft) {
    ctap_datastruct r = Ctap(taxdata::DayNumber(1997, 4, 1), taxdata::DayNumber(1998, 3, 31), 1997, 365, 0);
    r.pcct = 100000;
    r.shadow_act_paid = 5000;
    r.act_paid = 30000;
    r.act_carried_back = 1000;
    DoACT(nullptr, &r);
    EXPECT_DOUBLE_EQ(r.shadow_act_set_off, 5000);
    EXPECT_DOUBLE_EQ(r.act_set_off, 15000);
    EXPECT_DOUBLE_EQ(r.act_cf, 14000);  // 30,000 − 15,000 − 1,000 carried back
    EXPECT_DOUBLE_EQ(r.shadow_act_cf, 0);
    EXPECT_DOUBLE_EQ(r.act_surplus, 15000);
    EXPECT_DOUBLE_EQ(r.act_bf_excess, 0);
    EXPECT_EQ(r.act_limited, 0);
}

TEST(DoACT, NothingAvailableSetsNothingOff) {
    ctap_datastruct r = Ctap(taxdata::DayNumber(1998, 1, 1), taxdata::DayNumber(1998, 12, 31), 1997, 90, 275);
    r.pcct = 50000;
    r.act_cf = 99;
    r.shadow_act_cf = 99;
    DoACT(nullptr, &r);
    EXPECT_DOUBLE_EQ(r.shadow_act_set_off, 0);
    EXPECT_DOUBLE_EQ(r.act_set_off, 0);
    EXPECT_DOUBLE_EQ(r.act_cf, 0);
    EXPECT_DOUBLE_EQ(r.shadow_act_cf, 0);
    EXPECT_DOUBLE_EQ(r.act_surplus, 0);
    EXPECT_DOUBLE_EQ(r.shadow_act_surplus, 0);
}

TEST(DoACT, ACTAPOverTheCutOffSplitsItsDaysThereAndUsesTheRoomAfterIt) {
    // 1 January to 31 December 1999: 95 days up to and including the cut-off (5 April), 270 after it.
    ctap_datastruct r = Ctap(taxdata::DayNumber(1999, 1, 1), taxdata::DayNumber(1999, 12, 31), 1998, 90, 275);
    ASSERT_EQ(CDatesDEvu::ACTCutOffDate - taxdata::DayNumber(1999, 1, 1) + 1, 95);
    r.pcct = 36500;
    r.shadow_act_paid = 100000;
    DoACT(nullptr, &r);
    // p1 = 36,500 × 95 / 365 = 9,500; p2 = 27,000; L1 = 1,900, L2 = 5,400: straddling takes L2.
    EXPECT_DOUBLE_EQ(r.shadow_act_set_off, 5400);
    EXPECT_DOUBLE_EQ(r.shadow_act_cf, 94600);
    // A CTAP starting on the cut-off day still straddles it.
    ctap_datastruct s = Ctap(CDatesDEvu::ACTCutOffDate, CDatesDEvu::ACTCutOffDate + 364, 1999, 361, 4);
    s.pcct = 36500;
    s.shadow_act_paid = 100000;
    DoACT(nullptr, &s);
    // d1 = 1, d2 = 364: p1 = 100, p2 = 36,400; L2 = 7,280.
    EXPECT_DOUBLE_EQ(s.shadow_act_set_off, 7280);
}

TEST(DoACT, TheReturnsCorporationTaxCutsTheLimit) {
    G_CURRENCY client{};
    CT600Struct ret{};
    client.ct600 = &ret;
    G_CURRENCY saved = g_CTaxCurrency;
    g_CTaxCurrency.ct600 = &ret;
    g_CurrentCTAPCode = 6;
    ctap_datastruct r = Ctap(taxdata::DayNumber(1997, 4, 1), taxdata::DayNumber(1998, 3, 31), 1997, 365, 0);
    r.pcct = 100000;
    r.act_paid = 30000;
    ret.tax_calculation.corporation_tax_chargeable = 12000;
    DoACT(&client, &r);
    EXPECT_EQ(r.act_limited, 1);
    EXPECT_DOUBLE_EQ(r.act_set_off, 12000);
    // A negative difference leaves the limit as it was.
    ret.tax_calculation.corporation_tax_chargeable = 100;
    r.marginal_relief_starting = 300;
    DoACT(&client, &r);
    EXPECT_EQ(r.act_limited, 0);
    EXPECT_DOUBLE_EQ(r.act_set_off, 20000);
    g_CTaxCurrency = saved;
}

}  // namespace
