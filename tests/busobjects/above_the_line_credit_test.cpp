// The above-the-line credit object's boxes, its storage beside the older records, the carrying forward between
// CTAPs and periods, and the capital allowances' and reconciliation's additions the credit screens use.
#include <gtest/gtest.h>

#include "../base/base_test_folder.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "bustax/writeaccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"
#include "taxdata/RateChangeCollection.h"
#include "taxdata/daynumber.h"

namespace {

long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

const PMCO_INT_REF kClient{kClientKindCompany, 42};

class AboveTheLineCreditTest : public DataFolderTest {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        DataFolderTest::TearDown();
    }
    // A CTAP from 1 April 2023 (20% credit, 25% main rate) keyed with every input.
    static CAboveTheLine Keyed2023(int ctap = 1) {
        CAboveTheLine atl(kClient, 7, ctap);
        atl.SetCTAPDates(Day(2023, 4, 1), Day(2024, 3, 31));
        atl.SetPreApril2020QualifyingExpenditure(100000);
        atl.SetSurrenderedByGroupMember(1000);
        atl.SetDischargeAgainstCorporationTax(2000);
        atl.SetBfwdExpenditureCredit(500);
        atl.SetPAYEAndClass1Liabilities(10000);
        atl.SetCorpTaxLiabilityDischargedAnyOtherPeriod(1000);
        atl.SetSurrenderedToGroup(2000);
        atl.SetUsedToSettleOtherCompanyLiability(3000);
        atl.SetNotionalTaxBfwd(300);
        atl.SetCorpTaxDischarged(100);
        atl.SetNTaxCfwdSurrenderedToGroup(50);
        return atl;
    }
};

TEST_F(AboveTheLineCreditTest, TheBoxesFollowTheirCaptions) {
    const CAboveTheLine atl = Keyed2023();
    const struct {
        const char* box;
        double value, expected;
    } boxes[] = {
        {"B = A x 20%", atl.GetCalculatedTaxCredit(), 20000},
        {"B + C", atl.GetAvailBAndCExpenditureCredit(), 21000},
        {"E = (B + C) - D", atl.GetAmountRemaining(), 19000},
        {"F = B - B x 25%", atl.GetNetExpenditureCredit(), 15000},
        {"G = lower of E and F", atl.GetAvailableExpenditureCredit(), 15000},
        {"withheld = E - G", atl.GetNotionalTaxExpenditureCredit(), 4000},
        {"I = G + H", atl.GetAvailableExpenditureCreditGPlusH(), 15500},
        {"K = I - J", atl.GetExpenditureCreditCarriedForward(), 5500},
        {"L = I - K", atl.GetAdjustedExpenditureCredit(), 10000},
        {"P = L - (M + N + O)", atl.GetConditionalPayableTaxCredit(), 4000},
        {"notional tax subtotal", atl.GetNotionalTaxCfwdSubtotal(), 200},
        {"notional tax carried forward", atl.GetNotionalTaxCfwd(), 4150},
        {"credit = B + C + H + notional tax b/f", atl.GetAboveTheLineTaxCredit(), 21800},
    };
    for (const auto& b : boxes) EXPECT_DOUBLE_EQ(b.value, b.expected) << b.box;
}

TEST_F(AboveTheLineCreditTest, KeyedFiguresOverrideTheWorkedOutOnesAndKNeverFallsBelowNothing) {
    CAboveTheLine atl = Keyed2023();
    atl.SetNetExpenditureCreditOverrideFlag(true);
    atl.SetNetExpenditureCredit(18000);
    EXPECT_DOUBLE_EQ(atl.GetAvailableExpenditureCredit(), 18000);
    atl.SetATLTaxCreditOverrideFlag(true);
    atl.SetAboveTheLineTaxCredit(1234.56);
    atl.SetBfwdExpenditureCredit(900);
    EXPECT_DOUBLE_EQ(atl.GetAboveTheLineTaxCredit(), 1234.56);
    atl.SetPAYEAndClass1Liabilities(50000);  // above I
    EXPECT_DOUBLE_EQ(atl.GetExpenditureCreditCarriedForward(), 0);
    EXPECT_DOUBLE_EQ(atl.GetAdjustedExpenditureCredit(), 18900);
    // M + N + O above L leaves P negative, which the entry refuses.
    atl.SetCorpTaxLiabilityDischargedAnyOtherPeriod(20000);
    EXPECT_LT(atl.GetConditionalPayableTaxCredit(), 0);
}

TEST_F(AboveTheLineCreditTest, EachColumnOfAStraddlingCTAPTakesItsOwnRate) {
    const struct {
        long start, end;
        bool ringFence;
        int change;
        double pre, post;
    } cases[] = {
        // 1 April 2017 to 31 March 2018 straddles 1 January 2018: 11% then 12%.
        {Day(2017, 4, 1), Day(2018, 3, 31), false, 127, 1100, 2400},
        // 1 January 2015 to 31 December 2015 straddles 1 April 2015: 10% then 11%.
        {Day(2015, 1, 1), Day(2015, 12, 31), false, 117, 1000, 2200},
        // 1 January 2023 to 31 December 2023 straddles 1 April 2023: 13% then 20%.
        {Day(2023, 1, 1), Day(2023, 12, 31), false, 152, 1300, 4000},
        // A ring-fence trade has 49% in both columns.
        {Day(2017, 4, 1), Day(2018, 3, 31), true, 127, 4900, 9800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(CBusinessTaxLegislation::GetDateIdIfPeriodStraddlesATLLegislationChange(
                      static_cast<std::int32_t>(c.start), static_cast<std::int32_t>(c.end)),
                  c.change);
        CAboveTheLine atl(kClient, 7, 1);
        atl.SetCTAPDates(c.start, c.end);
        atl.SetRingFenceTradeFlag(c.ringFence);
        atl.SetPreApril2015QualifyingExpenditure(10000);
        atl.SetPreApril2020QualifyingExpenditure(20000);
        EXPECT_DOUBLE_EQ(atl.GetCalculatedTaxCreditPreLegislationChangeDate(c.change), c.pre);
        EXPECT_DOUBLE_EQ(atl.GetCalculatedTaxCreditPostLegislationChangeDate(c.change), c.post);
        EXPECT_DOUBLE_EQ(atl.GetCalculatedTaxCredit(), c.pre + c.post);
    }
    // No change inside a CTAP, and none before the credit began.
    EXPECT_EQ(CBusinessTaxLegislation::GetDateIdIfPeriodStraddlesATLLegislationChange(
                  static_cast<std::int32_t>(Day(2023, 4, 1)), static_cast<std::int32_t>(Day(2024, 3, 31))),
              -1);
    EXPECT_EQ(CBusinessTaxLegislation::GetATLLegislationChangeDateId(static_cast<std::int32_t>(Day(2012, 4, 1))), -1);
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislation::GetATLCreditPercentage(static_cast<std::int32_t>(Day(2020, 4, 1))), 13);
}

TEST_F(AboveTheLineCreditTest, WithTheLiabilityGivenTheCreditDischargesTheTaxUnlessADischargeWasKeyed) {
    // B 20,000 and C 1,000: a liability of 50,000 takes all 21,000; one of 8,000 (less 100 of notional tax brought
    // forward that discharged it) takes 7,900; none is known until the computation gives it.
    const struct {
        double keyed, liability, discharge, remaining;
    } cases[] = {
        {0, -1, 0, 21000}, {0, 50000, 21000, 0}, {0, 8000, 7900, 13100}, {0, 0, 0, 21000}, {2000, 50000, 2000, 19000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.liability);
        CAboveTheLine atl = Keyed2023();
        atl.SetDischargeAgainstCorporationTax(c.keyed);
        atl.SetCorporationTaxLiability(c.liability);
        EXPECT_DOUBLE_EQ(atl.GetDischargeAgainstCorporationTax(), c.discharge);
        EXPECT_DOUBLE_EQ(atl.GetAmountRemaining(), c.remaining);
        EXPECT_EQ(atl.IsDischargeWorkedOut(), c.keyed == 0 && c.liability >= 0);
    }
    // The worked-out discharge is not stored: the object read again holds the keyed figure (none).
    CAboveTheLine atl = Keyed2023(2);
    atl.SetDischargeAgainstCorporationTax(0);
    atl.SetCorporationTaxLiability(50000);
    ASSERT_TRUE(atl.EnsurePersisted());
    CAboveTheLine read(kClient, 7, 2);
    ASSERT_TRUE(read.EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(read.GetDischargeAgainstCorporationTax(), 0);
    // Without qualifying expenditure a credit keyed as the add-back is the period's credit.
    CAboveTheLine keyed(kClient, 7, 3);
    keyed.SetCTAPDates(Day(2023, 4, 1), Day(2024, 3, 31));
    keyed.SetAdditionalAddBackToProfits(6000);
    keyed.SetCorporationTaxLiability(4000);
    EXPECT_DOUBLE_EQ(keyed.GetDischargeAgainstCorporationTax(), 4000);
    EXPECT_DOUBLE_EQ(keyed.GetAmountRemaining(), 2000);
    EXPECT_TRUE(keyed.GetShouldPrintReport());
}

// What a period before carried forward is this period's (CTA 2009 s.104N): the notional tax it held back at step 2
// (12,500) discharges the liability first, then the credit it held back at its PAYE cap (H, 37,500) is set against
// what is left, and only the rest goes on to this period's cap (K = I - J, J none) or is carried forward again.
//   liability 60,000: 12,500 + 37,500 discharged, nothing carried forward;
//   liability 30,000: 12,500 + 17,500 discharged, K = 20,000;
//   liability 5,000: 5,000 of the notional tax discharged, 7,500 of it and all of H carried forward;
//   liability not known: nothing discharged.
TEST_F(AboveTheLineCreditTest, WhatAPeriodBeforeCarriedForwardDischargesTheTaxFirst) {
    const struct {
        double liability, notional, credit, k, notionalCarried;
    } cases[] = {
        {60000, 12500, 37500, 0, 0},
        {30000, 12500, 17500, 20000, 0},
        {5000, 5000, 0, 37500, 7500},
        {-1, 0, 0, 37500, 12500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.liability);
        CAboveTheLine atl(kClient, 8, 1);
        atl.SetCTAPDates(Day(2024, 4, 1), Day(2025, 3, 31));
        atl.SetBfwdExpenditureCredit(37500);
        atl.SetNotionalTaxBfwd(12500);
        atl.SetCorporationTaxLiability(c.liability, c.liability);
        EXPECT_DOUBLE_EQ(atl.GetNotionalTaxDischarged(), c.notional);
        EXPECT_DOUBLE_EQ(atl.GetBfwdExpenditureCreditDischarged(), c.credit);
        EXPECT_DOUBLE_EQ(atl.GetExpenditureCreditCarriedForward(), c.k);
        EXPECT_DOUBLE_EQ(atl.GetNotionalTaxCfwd(), c.notionalCarried);
    }
    // A part of the notional tax keyed as discharged stands, never above what was brought forward.
    CAboveTheLine keyed(kClient, 8, 1);
    keyed.SetCTAPDates(Day(2024, 4, 1), Day(2025, 3, 31));
    keyed.SetNotionalTaxBfwd(12500);
    keyed.SetCorpTaxDischarged(20000);
    keyed.SetCorporationTaxLiability(60000, 60000);
    EXPECT_DOUBLE_EQ(keyed.GetNotionalTaxDischarged(), 12500);
    EXPECT_DOUBLE_EQ(keyed.GetNotionalTaxCfwd(), 0);
}

TEST_F(AboveTheLineCreditTest, StoredFiguresReadBackAndOlderRecordsStillRead) {
    // A record of the figures alone, as stored before the settings were kept, reads as it was.
    AboveTheLineFigures older;
    older.AboveTheLineTaxCredit = 777;
    older.QualifyingExpenditurePreApril2020 = 5000;
    ASSERT_TRUE(CAboveTheLine::Store(kClient, 7, 2, older));
    CAboveTheLine read(kClient, 7, 2);
    EXPECT_TRUE(read.EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(read.GetAboveTheLineTaxCredit(), 777);
    EXPECT_FALSE(read.GetRingFenceTradeFlag());

    CAboveTheLine atl = Keyed2023();
    atl.SetRingFenceTradeFlag(true);
    ASSERT_TRUE(atl.EnsurePersisted());
    CAboveTheLine again(kClient, 7, 1);
    ASSERT_TRUE(again.EnsurePopulated(false));
    EXPECT_TRUE(again.GetRingFenceTradeFlag());
    EXPECT_DOUBLE_EQ(again.GetCalculatedTaxCredit(), atl.GetCalculatedTaxCredit());
    EXPECT_DOUBLE_EQ(again.GetConditionalPayableTaxCredit(), atl.GetConditionalPayableTaxCredit());
    EXPECT_DOUBLE_EQ(again.GetNotionalTaxCfwd(), atl.GetNotionalTaxCfwd());
    // The company's reconciliation answers box P of the stored credit.
    EXPECT_DOUBLE_EQ(CReconciliation(kClient, 7, 1).GetAboveTheLineConditionalTaxCredit(),
                     atl.GetConditionalPayableTaxCredit());

    // Edits dropped with Reset: the object reads what is stored again.
    again.SetPAYEAndClass1Liabilities(1);
    again.Reset();
    EXPECT_DOUBLE_EQ(again.GetPAYEAndClass1Liabilities(), 0);
    ASSERT_TRUE(again.EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(again.GetPAYEAndClass1Liabilities(), 10000);
}

TEST_F(AboveTheLineCreditTest, WithoutWriteAccessNothingIsStored) {
    CAboveTheLine atl = Keyed2023();
    bustax::WithdrawWriteAccess(true);
    EXPECT_FALSE(atl.EnsurePersisted());
    CCapitalAllowances allowances(kClient, 7, 1);
    allowances.SetRAndDEnhancedExpenditureAdjDI(13000);
    EXPECT_FALSE(allowances.EnsurePersisted());
    bustax::WithdrawWriteAccess(false);
    CAboveTheLine read(kClient, 7, 1);
    EXPECT_FALSE(read.EnsurePopulated(false));
    EXPECT_FALSE(CCapitalAllowances(kClient, 7, 1).IsPopulated());
}

TEST_F(AboveTheLineCreditTest, CarriedForwardFiguresReachTheNextCTAPsAndTheNextPeriod) {
    // CTAP 2 of the period holds figures; CTAP 3 has none and is left alone.
    CAboveTheLine second(kClient, 7, 2);
    second.SetCTAPDates(Day(2024, 4, 1), Day(2024, 9, 30));
    second.SetPAYEAndClass1Liabilities(0);
    ASSERT_TRUE(second.EnsurePersisted());

    CAboveTheLine first = Keyed2023();
    ASSERT_TRUE(first.EnsurePersisted());
    ASSERT_TRUE(first.BringForwardToNextCTAPs());
    CAboveTheLine read(kClient, 7, 2);
    ASSERT_TRUE(read.EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(read.GetBfwdExpenditureCredit(), 5500);
    EXPECT_DOUBLE_EQ(read.GetNotionalTaxBfwd(), 4150);
    EXPECT_DOUBLE_EQ(read.GetExpenditureCreditCarriedForward(), 5500);  // nothing of it used: J is 0
    EXPECT_FALSE(CAboveTheLine(kClient, 7, 3).EnsurePopulated(false));

    // What the previous CTAP, and the last CTAP of the previous period, carried forward.
    EXPECT_DOUBLE_EQ(read.GetPrevExpenditureCreditCfwd(0), 5500);
    EXPECT_DOUBLE_EQ(read.GetPrevNotionalTaxCfwd(0), 4150);
    CAboveTheLine nextPeriod(kClient, 8, 1);
    EXPECT_DOUBLE_EQ(nextPeriod.GetPrevExpenditureCreditCfwd(0), 0);
    EXPECT_DOUBLE_EQ(nextPeriod.GetPrevExpenditureCreditCfwd(7), 5500);
    EXPECT_DOUBLE_EQ(nextPeriod.GetPrevNotionalTaxCfwd(7), 4150);
    EXPECT_DOUBLE_EQ(nextPeriod.GetPrevNotionalTaxCfwd(-1), 0);
    EXPECT_DOUBLE_EQ(nextPeriod.GetPrevNotionalTaxCfwd(99), 0);
}

TEST_F(AboveTheLineCreditTest, CapitalAllowancesKeepTheirNewFiguresBesideTheOlderRecord) {
    CCapitalAllowances a(kClient, 7, 1);
    a.SetCompanySize(kCompanySizeSmall);
    a.SetRAndDEnhancedExpenditureCT600(40000);
    a.SetRAndDEnhancedExpenditureAdjDI(13000);
    a.SetRAndDPostLegislation(25000);
    a.SetEnhancedExpenditureCT600(EnhancedSector::Films, 50000);
    ASSERT_TRUE(a.EnsurePersisted());
    CCapitalAllowances trade(kClient, 7, 1, 3);
    trade.SetRAndDEnhancedExpenditureAdjDI(600);
    ASSERT_TRUE(trade.EnsurePersisted());

    const CCapitalAllowances read(kClient, 7, 1);
    EXPECT_EQ(read.GetCompanySize(), kCompanySizeSmall);
    EXPECT_DOUBLE_EQ(read.GetRAndDEnhancedExpenditureCT600(), 40000);
    EXPECT_DOUBLE_EQ(read.GetRAndDEnhancedExpenditureAdjDI(), 13000);
    EXPECT_DOUBLE_EQ(read.GetRAndDPostLegislation(), 25000);
    EXPECT_DOUBLE_EQ(read.GetFilmsEnhancedExpenditureCT600(), 50000);
    EXPECT_DOUBLE_EQ(busobjects::GetCapitalAllowances(kClient, 7, 1, 3)->GetRAndDEnhancedExpenditureAdjDI(), 600);
    EXPECT_DOUBLE_EQ(busobjects::GetCapitalAllowances(kClient, 7, 1, 4)->GetRAndDEnhancedExpenditureAdjDI(), 0);
    // A working copy is independent; Copy takes every figure.
    const counted_ptr<CCapitalAllowances> copy = read.Clone();
    copy->SetRAndDEnhancedExpenditureAdjDI(1);
    EXPECT_DOUBLE_EQ(read.GetRAndDEnhancedExpenditureAdjDI(), 13000);
    CCapitalAllowances other(kClient, 7, 2);
    other.Copy(*copy);
    EXPECT_DOUBLE_EQ(other.GetRAndDEnhancedExpenditureAdjDI(), 1);
}

TEST_F(AboveTheLineCreditTest, LegislationYearsAndTheSMEPayableCreditRates) {
    const CCapitalAllowances sme(kClient, 7, 1);
    const struct {
        long start, end;
        int year;
        std::int32_t change;
    } years[] = {
        {Day(2008, 1, 1), Day(2008, 7, 31), 0, 0},
        {Day(2008, 1, 1), Day(2008, 12, 31), 30, std::int32_t(Day(2008, 8, 1))},
        {Day(2013, 4, 1), Day(2014, 3, 31), 33, 0},
        {Day(2014, 1, 1), Day(2014, 12, 31), 34, std::int32_t(Day(2014, 4, 1))},
        {Day(2022, 4, 1), Day(2023, 3, 31), 34, 0},
        {Day(2023, 4, 1), Day(2024, 3, 31), 38, 0},
    };
    for (const auto& y : years) {
        SCOPED_TRACE(y.start);
        EXPECT_EQ(sme.GetLegislationYear(y.start, y.end), y.year);
        EXPECT_EQ(sme.GetLegislationDateAllYears(y.start, y.end), y.change);
    }
    const CRateChangeCollection payable(RateChangeType::SMEPayableCredit);
    const CRateChange straddle = payable.GetRateChange(std::int32_t(Day(2014, 1, 1)), std::int32_t(Day(2014, 12, 31)));
    EXPECT_EQ(straddle.GetDate(), std::int32_t(Day(2014, 4, 1)));
    EXPECT_DOUBLE_EQ(straddle.GetBefore(), 0.11);
    EXPECT_DOUBLE_EQ(straddle.GetAfter(), 0.145);
    // The change of 1 August 2008 (16% to 14%, with the 175% deduction) is one of the table's, as is 1 April 2011's.
    const CRateChange august2008 =
        payable.GetRateChange(std::int32_t(Day(2008, 1, 1)), std::int32_t(Day(2008, 12, 31)));
    EXPECT_EQ(august2008.GetDate(), std::int32_t(Day(2008, 8, 1)));
    EXPECT_DOUBLE_EQ(august2008.GetBefore(), 0.16);
    EXPECT_DOUBLE_EQ(august2008.GetAfter(), 0.14);
    EXPECT_DOUBLE_EQ(payable.GetRateChange(std::int32_t(Day(2011, 4, 1)), std::int32_t(Day(2012, 3, 31))).GetAfter(),
                     0.125);
    const CRateChange inForce = payable.GetRateChange(std::int32_t(Day(2021, 4, 1)), std::int32_t(Day(2022, 3, 31)));
    EXPECT_DOUBLE_EQ(inForce.GetAfter(), 0.145);
    EXPECT_DOUBLE_EQ(payable.GetRateChange(std::int32_t(Day(2023, 4, 1)), std::int32_t(Day(2024, 3, 31))).GetAfter(),
                     0.10);
    // The collection and the rate on each day are one table (CTA 2009 s.1058; HMRC's rate table): the day before and
    // the day of each change.
    const struct {
        int y, m, d;
        double percent;
    } days[] = {{2000, 3, 31, 0},    {2000, 4, 1, 16},    {2008, 7, 31, 16},   {2008, 8, 1, 14},
                {2011, 3, 31, 14},   {2011, 4, 1, 12.5},  {2012, 3, 31, 12.5}, {2012, 4, 1, 11},
                {2014, 3, 31, 11},   {2014, 4, 1, 14.5},  {2023, 3, 31, 14.5}, {2023, 4, 1, 10}};
    for (const auto& d : days) {
        const std::int32_t day = std::int32_t(Day(d.y, d.m, d.d));
        EXPECT_DOUBLE_EQ(CBusinessTaxLegislation::SMEPayableCreditPercent(day), d.percent) << d.y << "-" << d.m;
        if (d.percent > 0)
            EXPECT_DOUBLE_EQ(payable.GetRateChange(day, day).GetAfter() * 100.0, d.percent) << d.y << "-" << d.m;
    }
    const CRateChangeCollection large(RateChangeType::LargeCompanyCredit);
    EXPECT_DOUBLE_EQ(large.GetRateChange(std::int32_t(Day(2018, 4, 1)), std::int32_t(Day(2019, 3, 31))).GetAfter(),
                     0.12);
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislationValues::GetPercentage(17), 49);
}

TEST_F(AboveTheLineCreditTest, AReconciliationResetReadsItsStoredFiguresAgainWhileSetFiguresStay) {
    CReconciliation r(kClient, 7, 1);
    r.SetFilmTaxCredit(2500);
    r.SetDramaPayableCreditRate(25);
    ASSERT_TRUE(r.EnsurePersisted());
    r.SetVaccineTaxCredit(9);
    r.EnsurePopulated(true);  // figures set since the read stay
    EXPECT_DOUBLE_EQ(r.GetVaccineTaxCredit(), 9);
    r.Reset();
    EXPECT_TRUE(r.EnsurePopulated(true));
    EXPECT_DOUBLE_EQ(r.GetVaccineTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(r.GetFilmTaxCredit(), 2500);
    EXPECT_DOUBLE_EQ(r.GetDramaPayableCreditRate(), 25);
}

}  // namespace
