/*
 * Checks how a CTAP is found from its code, how its dates and tax rates are worked out, and how a
 * period is divided into CTAPs and financial years. The accessor tests hang a return chain, a
 * result chain and a CTAP collection on the session record g_CTaxCurrency, then compare each
 * lookup with a plain walk along the chains. Several functions also answer through globals, such
 * as the financial year dates and the first-CTAP flag, so these must be read before the next call
 * changes them.
 */
#include "records/client/CTAPAccessors.h"

#include "client_fixture.h"

namespace {

// Expected split of a period at 1 April. For 2 April 2020 to 1 April 2021 the first year starts on
// 1 April 2020 and ends on 31 March 2021, and the last day alone falls in the second. fy2 is 0
// when the period stays within one financial year.
struct SplitCase {
    long start, end;
    long fy1, fy2, fy1end;
    bool straddles;
};

TEST(FinancialYearSplit, Table) {
    const SplitCase cases[] = {
        {Day(2020, 1, 1), Day(2020, 12, 31), Day(2019, 4, 1), Day(2020, 4, 1), Day(2020, 3, 31), true},
        {Day(2020, 4, 1), Day(2021, 3, 31), Day(2020, 4, 1), 0, Day(2021, 3, 31), false},
        {Day(2020, 4, 2), Day(2021, 4, 1), Day(2020, 4, 1), Day(2021, 4, 1), Day(2021, 3, 31), true},
        {Day(2020, 3, 31), Day(2020, 3, 31), Day(2019, 4, 1), 0, Day(2020, 3, 31), false},
        {Day(2024, 2, 29), Day(2024, 3, 31), Day(2023, 4, 1), 0, Day(2024, 3, 31), false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(kq::DateText(c.start) + " - " + kq::DateText(c.end));
        SplitPeriodAtFinancialYear(c.start, c.end);
        EXPECT_EQ(g_FY1Start, c.fy1);
        EXPECT_EQ(g_FY2Start, c.fy2);
        EXPECT_EQ(fy1end, c.fy1end);
        EXPECT_EQ(FinancialYearHelper().StraddlesFinancialYear(c.start, c.end), c.straddles);
    }
}

// Codes 6, 7, 13 and 14 stand for CTAPs 1 to 4, so the numbering has a gap. Other values tried, 0
// and negatives included, fall back to the first CTAP.
TEST(CTAPCodes, NormaliseAndCurrentNumber) {
    for (std::int32_t code : {6, 7, 13, 14}) EXPECT_EQ(NormaliseCTAPCode(code), code);
    for (std::int32_t code : {0, 5, 8, 12, 15, -6}) EXPECT_EQ(NormaliseCTAPCode(code), 6) << code;
    const std::pair<std::int32_t, std::int32_t> numbers[] = {{6, 1}, {7, 2}, {13, 3}, {14, 4}, {0, 1}, {8, 1}};
    for (auto [code, number] : numbers) {
        g_ComputeCTAPCode = code;
        EXPECT_EQ(GetCurrentCTAPNumber(), number) << code;
    }
    // Puts the global back to its start value, since later tests in the same process read it.
    g_ComputeCTAPCode = 0;
}

class AccessorTest : public ClientFixture {
protected:
    // A period of `n` CTAPs: both chains and the CTAP collection, built directly.
    void BuildPeriod(int n) {
        ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).AllocateCTAPData(&g_CTaxCurrency, n));
        // Each CTAP is 100 days long with both ends included, hence the -1: CTAP 2 runs from day
        // 100 to day 199 counted from 1 January 2020.
        g_CTaxCurrency.account_period = new CAccountPeriod(Day(2020, 1, 1), Day(2020, 1, 1) + 100 * n - 1, 5);
        // Points at the place where the next record is to be attached: first the head of the
        // chain, then each record's next field. The first record therefore needs no special case.
        ctap_datastruct** link = &g_CTaxCurrency.ctap_data;
        ctap_datastruct* previous = nullptr;
        for (int i = 1; i <= n; ++i) {
            ctap_datastruct* r = AllocateResultRecord();
            ASSERT_NE(r, nullptr);
            r->ctap_no = static_cast<std::uint32_t>(i);
            r->ctap_start.SetDay(static_cast<std::int32_t>(Day(2020, 1, 1) + 100 * (i - 1)));
            r->ctap_end.SetDay(static_cast<std::int32_t>(Day(2020, 1, 1) + 100 * i - 1));
            r->previous = previous;
            *link = r;
            link = &r->next;
            previous = r;
            g_CTaxCurrency.account_period->GetCTAPCollection()->Add(new CCTAP(r));
        }
    }
    // Counts from 1 and returns null past the end. It walks the chain without using the accessors,
    // so it gives an independent answer to compare them with.
    static CT600Struct* NthReturn(int n) {
        CT600Struct* r = g_CTaxCurrency.ct600;
        while (r != nullptr && --n > 0) r = r->next;
        return r;
    }
    static ctap_datastruct* NthResult(int n) {
        ctap_datastruct* r = g_CTaxCurrency.ctap_data;
        while (r != nullptr && --n > 0) r = r->next;
        return r;
    }
};

TEST_F(AccessorTest, ThreeCTAPsAnswerCodes6To13AndNullBeyond) {
    BuildPeriod(3);
    const std::int32_t codes[] = {6, 7, 13};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(GetCT600StructForCTAP(codes[i]), NthReturn(i + 1));
        EXPECT_EQ(GetCTAPDataForCTAP(codes[i]), NthResult(i + 1));
        // A successful lookup also sets the global flag: 1 for the first CTAP and 0 for the
        // others.
        EXPECT_EQ(g_IsFirstCTAP, i == 0 ? 1 : 0);
        EXPECT_EQ(GetCTAPStartDate(codes[i]), Day(2020, 1, 1) + 100 * i);
        EXPECT_EQ(GetCTAPEndDate(codes[i]), Day(2020, 1, 1) + 100 * (i + 1) - 1);
    }
    // Code 14 is valid but this period has no fourth CTAP. The others are unknown, and here they
    // give null or 0 and do not fall back to the first CTAP as NormaliseCTAPCode does.
    for (std::int32_t code : {14, 5, 0, 8}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(GetCT600StructForCTAP(code), nullptr);
        EXPECT_EQ(GetCTAPDataForCTAP(code), nullptr);
        EXPECT_EQ(GetCTAPStartDate(code), 0);
    }
    EXPECT_EQ(GetLastCTAPData(), NthResult(3));
    EXPECT_EQ(GetCTAPNumberOfCTAPData(NthResult(2)), 2);
    EXPECT_EQ(GetCTAPNumberOfCTAPData(nullptr), -1);
    EXPECT_EQ(GetCTAPDataForDvar1204Value(17), NthResult(3));  // period-pools code of CTAP 3
    EXPECT_EQ(GetCTAPDataForDvar1204Value(1), nullptr);         // the period record names no CTAP
}

TEST_F(AccessorTest, AMissedLookupLeavesTheFirstCTAPFlagAlone) {
    BuildPeriod(1);
    // The miss is tried with the flag at 1 and again at 0, because a lookup that wrote a fixed
    // value would pass one of the two by chance.
    g_IsFirstCTAP = 1;
    EXPECT_EQ(GetCTAPDataForCTAP(7), nullptr);
    EXPECT_EQ(g_IsFirstCTAP, 1);
    g_IsFirstCTAP = 0;
    EXPECT_EQ(GetCTAPDataForCTAP(13), nullptr);
    EXPECT_EQ(g_IsFirstCTAP, 0);
    EXPECT_NE(GetCTAPDataForCTAP(6), nullptr);
    EXPECT_EQ(g_IsFirstCTAP, 1);
}

// The fixture has just ended the session, so the record holds no chains. The date predicates
// answer false here, which means that false alone does not show that a CTAP exists.
TEST_F(AccessorTest, NoChainsAnswerNullEverywhere) {
    EXPECT_EQ(GetCT600StructForCTAP(6), nullptr);
    EXPECT_EQ(GetCTAPDataForCTAP(6), nullptr);
    EXPECT_EQ(GetLastCTAPData(), nullptr);
    EXPECT_EQ(GetCT600StructDoubleArray(CTAPNo_1), nullptr);
    EXPECT_EQ(GetCTAPStartDate(6), 0);
    EXPECT_FALSE(CTAPStartsBeforeLegislationDate(6));
    EXPECT_FALSE(CTAPStartsOnOrAfter1April2019(6));
}

TEST_F(AccessorTest, PeriodPredicatesReadTheReturnRecordsDates) {
    BuildPeriod(2);
    CT600Struct* first = GetCT600StructForCTAP(6);
    CT600Struct* second = GetCT600StructForCTAP(7);
    // The return records get dates that differ from the 2020 dates in the result chain, so the
    // predicates can pass only by reading the return. 31 March 2015 is the last day before the
    // first limit, and 1 April 2019 is the first day that meets the second.
    first->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2015, 3, 31)));
    first->company_information.ctap_end.SetDay(static_cast<std::int32_t>(Day(2016, 3, 30)));
    second->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2019, 4, 1)));
    second->company_information.ctap_end.SetDay(static_cast<std::int32_t>(Day(2020, 3, 31)));
    EXPECT_TRUE(CTAPStartsBeforeLegislationDate(6));   // before 1 April 2015
    EXPECT_FALSE(CTAPStartsBeforeLegislationDate(7));
    EXPECT_FALSE(CTAPStartsOnOrAfter1April2019(6));
    EXPECT_TRUE(CTAPStartsOnOrAfter1April2019(7));
}

TEST_F(AccessorTest, CTAPCountsComeFromThePeriodsRows) {
    const PMCO_INT_REF client{kClientKindCompany, kClient};
    // A CTAP covers at most twelve months: these eighteen months split into the year 2020 and the
    // six months to 30 June 2021. One day beyond a year, as in the last case below, is enough to
    // need a second CTAP.
    EXPECT_EQ(GetNumberOfCTAPs(client, Day(2020, 1, 1), Day(2021, 6, 30)), 2);
    EXPECT_TRUE(HasSingleCTAP(client, Day(2020, 1, 1), Day(2020, 12, 31)));
    EXPECT_FALSE(HasSingleCTAP(client, Day(2020, 1, 1), Day(2021, 1, 1)));

    AddIncorporation(kClient, Day(2020, 1, 1));
    AddPeriod(kClient, Day(2021, 6, 30), 1001);
    // Values that no lookup would return, so that a written output can be told from an untouched
    // one.
    std::int32_t number = -7;
    long start = -7, end = -7;
    ASSERT_TRUE(GetLastCTAPDatesOfPeriod(client, 1001, &number, &start, &end));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(start, Day(2021, 1, 1));
    EXPECT_EQ(end, Day(2021, 6, 30));
    number = -7;
    EXPECT_FALSE(GetLastCTAPDatesOfPeriod(client, 999, &number, &start, &end));
    EXPECT_EQ(number, -7);  // untouched

    g_CTaxCurrency.client_no = kClient;
    // The current period is looked up by client number and end date. An end date that matches no
    // stored period gives a count of 0, not an estimate from the dates.
    g_CTaxCurrency.period_no_end.SetDay(static_cast<std::int32_t>(Day(2021, 6, 30)));
    EXPECT_EQ(GetNumberOfCTAPsInCurrentPeriod(), 2);
    g_CTaxCurrency.period_no_end.SetDay(static_cast<std::int32_t>(Day(2021, 7, 31)));  // no such period
    EXPECT_EQ(GetNumberOfCTAPsInCurrentPeriod(), 0);
}

TEST(TaxRateHelpers, CTAPRatesForBothYearsAndTheEndDate) {
    CCTAP ctap(CTAPNo_1, Day(2022, 7, 1), Day(2023, 6, 30));
    EXPECT_TRUE(SetCTAPTaxRates(&ctap));
    ASSERT_NE(ctap.GetTaxRatesFY1(), nullptr);
    EXPECT_DOUBLE_EQ(ctap.GetTaxRatesFY1()->main_rate, 19);
    EXPECT_DOUBLE_EQ(ctap.GetTaxRatesFY2()->main_rate, 25);
    // The rates without a year are those in force on the CTAP's end date, 30 June 2023, and so
    // match the second year's 25.
    EXPECT_DOUBLE_EQ(ctap.GetTaxRates()->main_rate, 25);

    CCTAP early(CTAPNo_1, Day(1991, 7, 1), Day(1992, 6, 30));
    // This CTAP ends after 1 April 1992, but its first financial year has no rates, and one
    // missing year is enough to fail the call.
    EXPECT_FALSE(SetCTAPTaxRates(&early));  // no rates before 1 April 1992
    EXPECT_FALSE(TaxRatesExistForDate(Day(1992, 3, 31)));
    EXPECT_TRUE(TaxRatesExistForDate(Day(1992, 4, 1)));
    EXPECT_TRUE(TaxRatesExistForDate(Day(2008, 4, 1)));

    TAX_RATES fy1{}, fy2{};
    int y1 = 0, y2 = 0;
    EXPECT_TRUE(GetTaxRatesForFinancialYears(Day(2008, 1, 1), Day(2008, 12, 31), &fy1, &fy2, &y1, &y2));
    // A financial year is named by the calendar year in which it starts, so 1 January 2008 belongs
    // to 2007.
    EXPECT_EQ(y1, 2007);
    EXPECT_EQ(y2, 2008);
    EXPECT_DOUBLE_EQ(fy1.main_rate, 30);
    EXPECT_DOUBLE_EQ(fy2.main_rate, 28);
    EXPECT_TRUE(GetTaxRatesForFinancialYears(Day(2008, 4, 1), Day(2009, 3, 31), &fy1, &fy2, &y1, &y2));
    // The period fills exactly one financial year, so the second year is reported as 0. Callers
    // should test for this before using the second set of rates.
    EXPECT_EQ(y2, 0);
    EXPECT_TRUE(TaxRatesEqual(&fy1, &fy1));
    EXPECT_FALSE(TaxRatesEqual(&fy1, nullptr));
}

}  // namespace
