#include <gtest/gtest.h>

#include <cstring>

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "taxdata/daynumber.h"

namespace {

using taxdata::DayNumber;

ctap_datastruct MakeResult(std::uint32_t no, long start, long end) {
    ctap_datastruct r;
    std::memset(&r, 0, sizeof r);
    r.ctap_no = no;
    r.ctap_start.SetDay(static_cast<std::int32_t>(start));
    r.ctap_end.SetDay(static_cast<std::int32_t>(end));
    return r;
}

TEST(CCTAP, TakesNumberAndDatesFromItsResultRecord) {
    ctap_datastruct r = MakeResult(2, DayNumber(2021, 1, 1), DayNumber(2021, 6, 30));
    r.trading_days_fraction = 0.25;
    CCTAP c(&r);
    EXPECT_EQ(c.GetCTAPNo(), CTAPNo_2);
    EXPECT_EQ(c.GetStartDate(), DayNumber(2021, 1, 1));
    EXPECT_EQ(c.GetEndDate(), DayNumber(2021, 6, 30));
    EXPECT_EQ(c.GetDays(), 181);
    EXPECT_EQ(c.GetCTAXResult(), &r);
    EXPECT_DOUBLE_EQ(c.GetTradingPeriodFactor(), 0.25);
    EXPECT_TRUE(c.IsInPeriod(DayNumber(2021, 6, 30)));
    EXPECT_FALSE(c.IsInPeriod(DayNumber(2021, 7, 1)));
}

TEST(CCTAP, WithoutResultRecordHasNoTradingFactorAndNoRates) {
    CCTAP c(nullptr);
    EXPECT_EQ(c.GetCTAPNo(), CTAPNo_Invalid);
    EXPECT_EQ(c.GetDays(), 0);
    EXPECT_DOUBLE_EQ(c.GetTradingPeriodFactor(), 0.0);
    EXPECT_EQ(c.GetTaxRatesFY1(), nullptr);
    EXPECT_EQ(c.GetTaxRates(), nullptr);
    TAX_RATES t{};
    t.main_rate = 19;
    c.SetTaxRatesFY2(t);
    ASSERT_NE(c.GetTaxRatesFY2(), nullptr);
    EXPECT_DOUBLE_EQ(c.GetTaxRatesFY2()->main_rate, 19);
}

TEST(CCTAP, KeepsItsPracticeRowAndShare) {
    CCTAP c(CTAPNo_1, DayNumber(2020, 1, 1), DayNumber(2020, 12, 31));
    PAEH_CTAP_DATES row{};
    row.period_share = 0.75;
    row.ctap_no = 1;
    c.SetPAEHCTAPData(row);
    EXPECT_DOUBLE_EQ(c.GetPeriodShare(), 0.75);
    EXPECT_EQ(c.GetPAEHCTAPData().ctap_no, 1);
}

TEST(CCTAPCollection, FindsByNumberFirstLastAndTrading) {
    CCTAPCollection col;
    EXPECT_EQ(col.GetLast(), nullptr);
    EXPECT_EQ(col.GetLastCTAPNo(), CTAPNo_Invalid);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(col.Add(new CCTAP(static_cast<CTAPNo>(i), DayNumber(2020, i, 1), DayNumber(2020, i, 28))));
    col.Get(CTAPNo_1)->SetIsTrading(false);
    col.Get(CTAPNo_3)->SetIsTrading(false);
    EXPECT_EQ(col.GetNumberOfCTAPs(), 3);
    EXPECT_EQ(col.Get(CTAPNo_4), nullptr);
    EXPECT_EQ(col.GetLast()->GetCTAPNo(), CTAPNo_3);
    EXPECT_EQ(col.GetFirstTrading()->GetCTAPNo(), CTAPNo_2);
    EXPECT_EQ(col.GetLastTrading()->GetCTAPNo(), CTAPNo_2);
}

TEST(CCTAPCollection, KeepsEveryCTAPOfALongPeriodAndRefusesNull) {
    CCTAPCollection col;
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(col.Add(new CCTAP(static_cast<CTAPNo>(i), i, i)));
    EXPECT_FALSE(col.Add(static_cast<CCTAP*>(nullptr)));
    EXPECT_EQ(col.GetNumberOfCTAPs(), 5);
    EXPECT_EQ(col.GetLastCTAPNo(), static_cast<CTAPNo>(5));
}

TEST(CAccountPeriod, TradingDaysCountOnlyTradingCTAPs) {
    CAccountPeriod p(DayNumber(2020, 1, 1), DayNumber(2021, 6, 30), 77);
    EXPECT_EQ(p.GetPeriodRecNo(), 77u);
    EXPECT_EQ(p.GetTradingDays(), p.GetDays());  // no CTAPs yet: the whole period
    p.GetCTAPCollection()->Add(new CCTAP(CTAPNo_1, DayNumber(2020, 1, 1), DayNumber(2020, 12, 31)));
    p.GetCTAPCollection()->Add(new CCTAP(CTAPNo_2, DayNumber(2021, 1, 1), DayNumber(2021, 6, 30)));
    EXPECT_EQ(p.GetTradingDays(), 366 + 181);
    p.GetCTAPCollection()->Get(CTAPNo_2)->SetIsTrading(false);
    EXPECT_EQ(p.GetTradingDays(), 366);
    p.GetCTAPCollection()->Get(CTAPNo_1)->SetIsTrading(false);
    EXPECT_EQ(p.GetTradingDays(), 0);
}

TEST(CAccountPeriod, AUITF40PeriodEndsOnOrAfterTheAdoption) {
    struct Case {
        long start, end;
        bool uitf40;
    };
    const Case cases[] = {
        {DayNumber(2004, 6, 22), DayNumber(2005, 6, 21), false},  // the day before
        {DayNumber(2004, 6, 23), DayNumber(2005, 6, 22), true},   // the day itself
        {DayNumber(2005, 6, 23), DayNumber(2006, 6, 22), true},   // wholly after
        {0, DayNumber(2022, 12, 31), false},                      // no period
    };
    for (const Case& c : cases) EXPECT_EQ(CAccountPeriod(c.start, c.end, 1).IsUITF40Period(), c.uitf40) << c.end;
}

TEST(BusinessTypes, Table) {
    struct Case {
        std::int32_t type;
        bool other, sa700, charity, ct;
    } cases[] = {
        {8000, true, false, false, false}, {8001, true, false, false, false}, {8002, false, false, false, true},
        {8003, true, false, false, false}, {8004, false, true, false, true},  {8005, false, false, true, true},
        {0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(IsOtherModuleBusinessType(c.type), c.other);
        EXPECT_EQ(IsSA700(c.type), c.sa700);
        EXPECT_EQ(IsCharity(c.type), c.charity);
        EXPECT_EQ(IsCorporationTaxBusinessType(c.type), c.ct);
    }
    EXPECT_TRUE(IsCharityBaseChart("char"));
    EXPECT_TRUE(IsCharityBaseChart("CHARITY"));
    EXPECT_FALSE(IsCharityBaseChart("CHA"));
    EXPECT_FALSE(IsCharityBaseChart("ORBA"));
    EXPECT_FALSE(IsCharityBaseChart(nullptr));
}

}  // namespace
