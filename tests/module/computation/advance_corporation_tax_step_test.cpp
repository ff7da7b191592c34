#include <gtest/gtest.h>

#include "records/client/ClientRecord.h"
#include "computation/AdvanceCorporationTax.h"
#include "computation/CTAPComputation.h"
#include "computation_fixture.h"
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

// A loaded client of one CTAP whose corporation tax chargeable the computation works out from its slices.
class DoACTAgainstTheTax : public ComputationFixture {
protected:
    // One CTAP from `start` to `end` with profits chargeable `pcct`, its slices' profits and rates as given (a
    // second slice only with days).
    ctap_datastruct* Load(long start, long end, int fy1Year, std::uint32_t days1, std::uint32_t days2, double pcct,
                          double profits1, double profits2, double rate) {
        LoadComputationClient(start, end, {1.0});
        ctap_datastruct* r = Result(1);
        if (r == nullptr || r->fy_slices == nullptr) return nullptr;
        r->fy1_year = static_cast<std::uint16_t>(fy1Year);
        r->fy2_year = days2 != 0 ? static_cast<std::uint16_t>(fy1Year + 1) : 0;
        r->fy1_days = days1;
        r->fy2_days = days2;
        r->pcct = pcct;
        r->fy_slices[0].days = days1;
        r->fy_slices[0].profits = profits1;
        r->fy_slices[0].rate = rate;
        r->fy_slices[1].days = days2;
        r->fy_slices[1].profits = profits2;
        r->fy_slices[1].rate = rate;
        return r;
    }
};

TEST_F(DoACTAgainstTheTax, TheComputedTaxCutsTheLimitWhetherOrNotTheReturnWasRead) {
    // FY2000, profits 10,000 in the starting-rate band at 10%: tax 1,000 against a limit of 20% = 2,000.
    ctap_datastruct* r = Load(Day(2000, 4, 1), Day(2001, 3, 31), 2000, 365, 0, 10000, 10000, 0, 10);
    ASSERT_NE(r, nullptr);
    r->act_bf = 5000;
    // The return's own figure was never filled (no page read): the computed tax still decides.
    GetCT600StructForCTAP(6)->tax_calculation.corporation_tax_chargeable = 0;
    DoACT(&g_CTaxCurrency, r);
    EXPECT_DOUBLE_EQ(r->act_set_off, 1000);
    EXPECT_DOUBLE_EQ(r->act_cf, 4000);
    EXPECT_EQ(r->act_limited, 1);
    // A stale figure on the return makes no difference either.
    GetCT600StructForCTAP(6)->tax_calculation.corporation_tax_chargeable = 99999;
    DoACT(&g_CTaxCurrency, r);
    EXPECT_DOUBLE_EQ(r->act_set_off, 1000);
    // Less ACT than the tax: the cut took nothing off and the flag stays 0.
    r->act_bf = 600;
    DoACT(&g_CTaxCurrency, r);
    EXPECT_DOUBLE_EQ(r->act_set_off, 600);
    EXPECT_EQ(r->act_limited, 0);
    // No ACT at all: nothing set off, nothing limited.
    r->act_bf = 0;
    DoACT(&g_CTaxCurrency, r);
    EXPECT_DOUBLE_EQ(r->act_set_off, 0);
    EXPECT_EQ(r->act_limited, 0);
}

TEST_F(DoACTAgainstTheTax, TaxAboveTheLimitLeavesTheLimit) {
    // FY1998 at 21%: tax 2,100 against a limit of 2,000.
    ctap_datastruct* r = Load(Day(1998, 4, 1), Day(1999, 3, 31), 1998, 365, 0, 10000, 10000, 0, 21);
    ASSERT_NE(r, nullptr);
    r->act_paid = 5000;
    DoACT(&g_CTaxCurrency, r);
    EXPECT_DOUBLE_EQ(r->act_set_off, 2000);
    EXPECT_DOUBLE_EQ(r->act_cf, 3000);
    EXPECT_EQ(r->act_limited, 0);
}

TEST_F(DoACTAgainstTheTax, OverTwoYearsWithShadowACTNoMoreACTThanTheTaxLeaves) {
    // The calendar year 2002: 90 days in FY2001, 275 in FY2002; profits 100,000 at 19% give tax 4,685.02 +
    // 14,314.98 = 19,000 against a limit of 4,931.51 + 15,068.49 = 20,000. Shadow ACT of 100 is set off first;
    // the parts' own rooms would take 19,900 of ACT, but only the 18,900 of tax left may be.
    ctap_datastruct* r = Load(Day(2002, 1, 1), Day(2002, 12, 31), 2001, 90, 275, 100000, 24658, 75342, 19);
    ASSERT_NE(r, nullptr);
    r->shadow_act_paid = 100;
    r->act_bf = 100000;
    DoACT(&g_CTaxCurrency, r);
    EXPECT_DOUBLE_EQ(r->shadow_act_set_off, 100);
    EXPECT_DOUBLE_EQ(r->act_set_off, 18900);
    EXPECT_DOUBLE_EQ(r->act_cf, 81100);
    EXPECT_EQ(r->act_limited, 1);
}

}  // namespace
