// The corporation-tax, financial-years, associated-companies and advance corporation tax calculators of the
// computation report: the charge by financial year with its rate lines and marginal relief, the liability down to
// the net amount with the payment class, the financial-year split of the profits and franked investment income,
// the associated companies, and the ACT set-off apportioned at the ACT cut-off date.

#include "../../computation/steps_fixture.h"

#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "ctax/transactions.h"
#include "recordstore/btrieve.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"

namespace {

// ---- Associated companies (the result record alone) ----

struct AssociatesCase {
    const char* name;
    // The entered figures decide whether anything is shown; the used figures are the counts that
    // then appear. An entry for one year is enough to show both years, as 0 and 2 entered with 2
    // and 2 used gives a count of 2 on both lines.
    std::int32_t entered1, entered2, used1, used2;
    // A second year of 0 marks a CTAP inside one financial year, and its caption and count then
    // stay empty.
    std::uint16_t year1, year2;
    // Expected both as the return value of Calculate and as the calculator's own flag, which must
    // agree.
    std::uint8_t flag;
    const char* text1;
    const char* text2;
    double count1, count2;
};

TEST(AssociatedCompaniesCalculatorTest, CaptionsAndCountsFollowWhatWasEntered) {
    const AssociatesCase cases[] = {
        {"none entered gives nothing even with counts used", 0, 0, 3, 2, 2015, 2016, 0, "", "", 0, 0},
        {"two entered for the second year of a CTAP over two years", 0, 2, 2, 2, 2015, 2016, 1,
         "Number of associated companies in FY2015:", "Number of associated companies in FY2016:", 2, 2},
        {"a CTAP inside one year sets the first line only", 1, 0, 1, 0, 2023, 0, 1,
         "Number of associated companies in FY2023:", "", 1, 0},
    };
    for (const AssociatesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctap_datastruct result{};
        result.associates_fy1 = c.entered1;
        result.associates_fy2 = c.entered2;
        result.associates_used_fy1 = c.used1;
        result.associates_used_fy2 = c.used2;
        result.fy1_year = c.year1;
        result.fy2_year = c.year2;
        // The dates are the same for every case, even the one for 2023. The captions therefore
        // have to come from the years in the result record and not from the CTAP's dates.
        CCTAP ctap(CTAPNo_1, Day(2015, 10, 1), Day(2016, 9, 30), &result);
        CorpTaxCalcAssociatedCompanies calc(&ctap);
        EXPECT_EQ(calc.Calculate(), c.flag != 0);
        EXPECT_EQ(calc.has_associated_companies, c.flag);
        EXPECT_EQ(calc.GetFinancialYear1Text(), c.text1);
        EXPECT_EQ(calc.GetFinancialYear2Text(), c.text2);
        EXPECT_DOUBLE_EQ(calc.financial_year_count1, c.count1);
        EXPECT_DOUBLE_EQ(calc.financial_year_count2, c.count2);
    }
    // A CTAP without a result record is reported and sets nothing.
    CCTAP bare(CTAPNo_1, Day(2015, 10, 1), Day(2016, 9, 30));
    // The calculation must return false here and leave the texts empty, so a caller can go on to
    // read them.
    CorpTaxCalcAssociatedCompanies calc(&bare);
    EXPECT_FALSE(calc.Calculate());
    EXPECT_TRUE(calc.GetFinancialYear1Text().empty());
}

// ---- Financial years (the result record alone) ----

struct FinancialYearsCase {
    const char* name;
    double pcct, profit1, profit2, fii1, fii2;
    // This value steers the set-up too: with 0, all 366 days and the whole CTAP fall in the first
    // slice.
    std::uint16_t year2;
    // True needs both profits chargeable and franked investment income. The first two cases each
    // lack one of them, and then nothing is set, not even the single-year flag.
    bool figures;
    std::uint8_t single;
    const char* fy1;
    const char* days1;
    const char* days2;
    // In one year the sum is kept as it is: 1,000.4 + 200.3 = 1,200.7. Over two years the parts
    // become whole pounds: 24,864 + 100 = 24,964 and 75,136 + 301 = 75,437.
    double augmented1, augmented2;
};

TEST(FinancialYearsCalculatorTest, TheProfitsAndFrankedIncomeSplitByFinancialYear) {
    const FinancialYearsCase cases[] = {
        {"no franked investment income sets nothing", 100000, 25000, 75000, 0, 0, 2016, false, 0, "", "", "", 0, 0},
        {"no profits chargeable sets nothing", 0, 0, 0, 500, 500, 2016, false, 0, "", "", "", 0, 0},
        {"a CTAP inside one year keeps its sums unrounded", 1000.4, 1000.4, 0, 200.3, 0, 0, true, 1, "", "", "",
         1200.7, 0},
        {"a CTAP over two years rounds each year's parts", 100000, 24863.6, 75136.4, 100.4, 300.6, 2016, true, 0,
         "FY2015", "91/366", "275/366", 24964, 75437},
    };
    for (const FinancialYearsCase& c : cases) {
        SCOPED_TRACE(c.name);
        FinancialYearSlice slices[2]{};
        // 2016 is a leap year, so 1 January to 31 March has 91 days and the rest of the year 275.
        // The financial year changes on 1 April, which is why the first part belongs to 2015.
        slices[0].days = c.year2 != 0 ? 91 : 366;
        slices[1].days = c.year2 != 0 ? 275 : 0;
        slices[0].profits = c.profit1;
        slices[1].profits = c.profit2;
        slices[0].fii = c.fii1;
        slices[1].fii = c.fii2;
        ctap_datastruct result{};
        result.fy_slices = slices;
        result.pcct = c.pcct;
        result.fy1_year = 2015;
        result.fy2_year = c.year2;
        // The CTAP below is built from the record with no dates of its own, so they have to be in
        // the record before it is constructed.
        result.ctap_start.SetDay(static_cast<std::int32_t>(Day(2016, 1, 1)));
        result.ctap_end.SetDay(static_cast<std::int32_t>(Day(2016, 12, 31)));
        CCTAP ctap(&result);
        CorpTaxCalcFinancialYears calc(&ctap, nullptr);
        EXPECT_EQ(calc.Calculate(), c.figures);
        EXPECT_EQ(calc.has_figures, c.figures ? 1 : 0);
        EXPECT_EQ(calc.single_year, c.single);
        EXPECT_EQ(calc.GetFinancialYear1Text(), c.fy1);
        EXPECT_EQ(calc.GetApportionedDays1Text(), c.days1);
        EXPECT_EQ(calc.GetApportionedDays2Text(), c.days2);
        EXPECT_DOUBLE_EQ(calc.augmented_profits1, c.augmented1);
        EXPECT_DOUBLE_EQ(calc.augmented_profits2, c.augmented2);
        // The second caption is checked just where there are two years with figures.
        if (c.year2 != 0 && c.figures) {
            EXPECT_EQ(calc.GetFinancialYear2Text(), "FY2016");
        }
    }
}

// ---- Advance corporation tax (the result record alone) ----

constexpr long kCutOff = CDatesDEvu::ACTCutOffDate;

// The figures after pcct default to 0, so a case can stop as soon as the rest do not matter. They
// are filled by position in the tables below, so moving or inserting a field shifts the values of
// every longer case.
struct ActRecord {
    long start, end;
    // The second financial year has no field here and stays 0 in the record. A split over two
    // years shows in days2 being above 0.
    std::uint16_t year;
    std::uint32_t days1, days2;
    double pcct;
    double bf = 0, broughtBack = 0, paid = 0, writtenOff = 0, setOff = 0, carriedBack = 0;
    std::uint8_t limited = 0;
    double shadowBf = 0, shadowPaid = 0, shadowSetOff = 0;
};

ctap_datastruct ResultOf(const ActRecord& a) {
    // The record starts zeroed, and its slices stay null: what these tests expect has to come from
    // the fields copied here.
    ctap_datastruct r{};
    r.ctap_start.SetDay(static_cast<std::int32_t>(a.start));
    r.ctap_end.SetDay(static_cast<std::int32_t>(a.end));
    r.fy1_year = a.year;
    r.fy1_days = a.days1;
    r.fy2_days = a.days2;
    r.pcct = a.pcct;
    r.act_bf = a.bf;
    r.act_brought_back = a.broughtBack;
    r.act_paid = a.paid;
    r.act_written_off = a.writtenOff;
    r.act_set_off = a.setOff;
    r.act_carried_back = a.carriedBack;
    r.act_limited = a.limited;
    r.shadow_act_bf = a.shadowBf;
    r.shadow_act_paid = a.shadowPaid;
    r.shadow_act_set_off = a.shadowSetOff;
    return r;
}

TEST(AdvanceCorporationTaxCalculatorTest, ACTAPStraddlingTheCutOffIsApportionedByDays) {
    // Counting both ends, the CTAP has 366 days: 101 up to and including the cut-off date and 265
    // after it. The days per financial year are given as 0, so the split can come from the dates
    // alone.
    ActRecord a{kCutOff - 100, kCutOff + 265, 1998, 0, 0, 100000};
    a.paid = 5000;
    a.setOff = 1000;
    ctap_datastruct result = ResultOf(a);
    CCTAP ctap(&result);
    // The client and the return are passed as null, as these cases need nothing beyond the result
    // record.
    CorpTaxCalcAdvanceCorporationTax calc(nullptr, &ctap, nullptr);
    calc.Calculate();
    EXPECT_EQ(calc.straddles_cut_off, 1);
    EXPECT_EQ(calc.before_cut_off, 0);
    // The 1,000 set off is below the 5,000 of ACT paid.
    EXPECT_EQ(calc.set_off_below_available, 1);
    EXPECT_EQ(calc.days_text1, "101/366");
    EXPECT_EQ(calc.days_text2, "265/366");
    EXPECT_EQ(calc.set_off_text1, "Maximum set off 20.0% of profit for apportioned days");
    EXPECT_EQ(calc.set_off_text2, "Maximum set off 20.0% of profit for apportioned days");
    EXPECT_NEAR(calc.profit1, 100000.0 * 101 / 366, 1e-6);
    // The maximum covers both parts together: 20% of 100,000 is 20,000, however the days fall.
    EXPECT_NEAR(calc.maximum_act_set_off, 20000, 1e-6);
    // The surplus is measured against the maximum and is not cut off at 0, so it comes to -15,000
    // here.
    EXPECT_NEAR(calc.surplus_act_available, 5000 - 20000, 1e-6);
}

struct ActCase {
    const char* name;
    ActRecord record;
    // Counts the kinds of ACT with an amount. With one kind the available figure is left at 0, and
    // from two on it is shown: 400 brought forward and 600 paid give 1,000.
    std::int32_t items;
    // Below means less is set off than is available; restricted means it is also less than the
    // maximum worked out from the profits. The record's limited mark is not enough for that: in
    // the carry-back case 2,000 equals the maximum, so restricted stays 0.
    std::uint8_t below, restricted, carriedBack;
    // Zeros here also mean that a figure does not apply. When all the ACT is set off there is no
    // maximum and no surplus, and utilised holds the amount. After a restriction utilised is 0 and
    // the maximum and surplus are filled instead.
    double availableForOffset, utilised, maximumSetOff, surplusBefore, surplus;
    // Profits of the first financial year at the ACT rate. Over two years they are apportioned by
    // days, 15,000 x 90 / 365 = 3,698.63; in one year they appear whole.
    const char* rateText;
};

TEST(AdvanceCorporationTaxCalculatorTest, SetOffRestrictionAndSurplus) {
    // This CTAP has 90 days up to 31 March 1998 and 275 after it, matching the days given in the
    // cases.
    const long s1998 = Day(1998, 1, 1), e1998 = Day(1998, 12, 31);
    // In the first case the surplus is 5,000 - 2,000 = 3,000. With one financial year it is 5,000
    // less 20% of 10,000, also 3,000, although just 1,500 is set off. With a carry-back it is
    // 5,000 - 2,000 = 3,000 before and 2,000 after the 1,000 is taken back.
    const ActCase cases[] = {
        // 15,000 of profits at 20% over two financial years: a maximum of 3,000, cut to the 2,000 set off.
        {"restricted to the set off",
         {s1998, e1998, 1997, 90, 275, 15000, 0, 0, 5000, 0, 2000, 0, 1},
         1, 1, 1, 0, 0, 0, 3000, 0, 3000, "3,698.63 @ 20.0%"},
        {"only ACT paid, all set off",
         {s1998, e1998, 1997, 90, 275, 100000, 0, 0, 1000, 0, 1000},
         1, 0, 0, 0, 0, 1000, 0, 0, 0, ""},
        {"two items: the available ACT is shown",
         {s1998, e1998, 1997, 90, 275, 100000, 400, 0, 600, 0, 1000},
         2, 0, 0, 0, 1000, 1000, 0, 0, 0, ""},
        {"one financial year: a single maximum set-off row, nothing apportioned",
         {Day(1998, 4, 1), Day(1999, 3, 31), 1998, 365, 0, 10000, 0, 0, 5000, 0, 1500},
         1, 1, 0, 0, 0, 0, 0, 0, 3000, "10,000.00 @ 20.0%"},
        {"a surplus partly carried back",
         {s1998, e1998, 1997, 90, 275, 10000, 0, 0, 5000, 0, 2000, 1000, 1},
         1, 1, 0, 1, 0, 0, 2000, 3000, 2000, "2,465.75 @ 20.0%"},
        {"no ACT items", {s1998, e1998, 1997, 90, 275, 10000}, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
    };
    for (const ActCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctap_datastruct result = ResultOf(c.record);
        CCTAP ctap(&result);
        CorpTaxCalcAdvanceCorporationTax calc(nullptr, &ctap, nullptr);
        calc.Calculate();
        EXPECT_EQ(calc.act_item_count, c.items);
        EXPECT_EQ(calc.set_off_below_available, c.below);
        EXPECT_EQ(calc.restricted, c.restricted);
        EXPECT_EQ(calc.carried_back, c.carriedBack);
        EXPECT_NEAR(calc.act_available_for_offset, c.availableForOffset, 1e-6);
        EXPECT_NEAR(calc.act_utilised, c.utilised, 1e-6);
        EXPECT_NEAR(calc.maximum_act_set_off, c.maximumSetOff, 1e-6);
        EXPECT_NEAR(calc.surplus_before_carry_back, c.surplusBefore, 1e-6);
        EXPECT_NEAR(calc.surplus_act_available, c.surplus, 1e-6);
        EXPECT_EQ(calc.rate_text, c.rateText);
        // The days are shown only where the maximum is split over two financial years.
        EXPECT_EQ(calc.days_text1.empty(), c.maximumSetOff == 0);
    }
}

TEST(AdvanceCorporationTaxCalculatorTest, ShadowACTReducesTheMaximumByPosition) {
    // A CTAP wholly before the cut-off over two financial years, with shadow ACT set off of 500.
    ActRecord a{Day(1998, 1, 1), Day(1998, 12, 31), 1997, 90, 275, 36500};
    // Profits of 36,500 over 365 days are 100 a day. The first year's 90 days allow 20% of 9,000 =
    // 1,800 and the second year's 275 days 20% of 27,500 = 5,500.
    a.paid = 10000;
    a.setOff = 6800;
    a.shadowBf = 500;
    a.shadowSetOff = 500;
    ctap_datastruct result = ResultOf(a);
    CCTAP ctap(&result);
    CorpTaxCalcAdvanceCorporationTax calc(nullptr, &ctap, nullptr);
    calc.Calculate();
    EXPECT_EQ(calc.before_cut_off, 1);
    // One item, since of the shadow amounts just the 500 brought forward is filled.
    EXPECT_EQ(calc.shadow_item_count, 1);
    EXPECT_NEAR(calc.shadow_act_set_off, 500, 1e-6);
    EXPECT_NEAR(calc.maximum_set_off1, 1800, 1e-6);
    EXPECT_NEAR(calc.maximum_set_off2, 5500, 1e-6);
    // The shadow ACT is taken from the first year's maximum: 1,800 - 500 = 1,300, while the second
    // year keeps its 5,500. Together they leave 6,800.
    EXPECT_NEAR(calc.shadow_act1, 500, 1e-6);
    EXPECT_NEAR(calc.remaining_set_off1, 1300, 1e-6);
    EXPECT_NEAR(calc.remaining_set_off2, 5500, 1e-6);
    EXPECT_NEAR(calc.maximum_act_set_off, 6800, 1e-6);
    // The set-off equals the reduced maximum of 6,800, so it is not restricted, and 10,000 - 6,800
    // = 3,200 remains as surplus.
    EXPECT_EQ(calc.restricted, 0);
    EXPECT_NEAR(calc.surplus_act_available, 3200, 1e-6);
    // No result record: reported, nothing set.
    CCTAP bare(CTAPNo_1, Day(1998, 1, 1), Day(1998, 12, 31));
    CorpTaxCalcAdvanceCorporationTax none(nullptr, &bare, nullptr);
    none.Calculate();
    EXPECT_EQ(none.act_item_count, 0);
}

TEST(CorporationTaxCalculatorWithoutResultTest, ACTAPWithoutAResultRecordGetsNoLines) {
    CCTAP bare(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31));
    // The client and the return are null too, so the calculation has to stop at the absent result
    // record before it uses either of them.
    CorpTaxCalcCorporationTax calc(nullptr, &bare, nullptr);
    calc.Calculate();
    EXPECT_EQ(calc.has_profits, 0);
    EXPECT_EQ(calc.has_main_line[0], 0);
    EXPECT_TRUE(calc.financial_year_taxes.empty());
    EXPECT_DOUBLE_EQ(calc.net_liability, 0);
    EXPECT_EQ(calc.payment_class, 0);
    EXPECT_FALSE(calc.HasLinesAfterCharge());
}

// ---- Corporation tax over a loaded client ----

class CorporationTaxCalculatorTest : public StepsFixture {
protected:
    // A CTAP inside financial year 2023 with its profits charged at 25% and no band of marginal relief.
    void LoadYear(long start, long end, double profits) {
        // Loading comes first: the result record, its slices and the return filled below belong to
        // the CTAP it sets up.
        LoadOneCTAP(start, end);
        ctap_datastruct* r = Result(1);
        r->pcct = profits;
        // The year is fixed at 2023 whatever dates are passed, so a test that loads an earlier
        // CTAP still gets this year and its 25% rate.
        r->fy1_year = 2023;
        r->fy2_year = 0;
        r->fy1_rate = 25;
        // Both the first and the last day count, hence the + 1: 1/4/2023 to 31/3/2024 gives 366.
        r->fy1_days = static_cast<std::uint32_t>(end - start + 1);
        FinancialYearSlice& s = r->fy_slices[0];
        s.days = r->fy1_days;
        // The profits are written three times, to the result record, its slice and the return. A
        // test that changes one of them afterwards, as the payment class test does, has the others
        // still at the loaded value.
        s.profits = profits;
        s.rate = 25;
        s.rate_a = 25;
        Return()->deductions_and_reliefs.profits = profits;
    }
    std::unique_ptr<CorpTaxCalcCorporationTax> Calculate() {
        // The CTAP is fetched anew on each call, so a test can change the loaded figures and
        // calculate again, and still get a calculator of its own.
        CCTAP* ctap = g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1);
        auto calc = std::make_unique<CorpTaxCalcCorporationTax>(&g_CTaxCurrency, ctap, Return());
        calc->Calculate();
        return calc;
    }
};

TEST_F(CorporationTaxCalculatorTest, ACTAPInsideOneYearHasOneColumnOfLinesAndNoCaptions) {
    LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 100000);
    const auto calc = Calculate();
    EXPECT_EQ(calc->has_profits, 1);
    EXPECT_EQ(calc->second_year_reported, 0);
    EXPECT_TRUE(calc->GetFinancialYearText(0).empty());
    EXPECT_TRUE(calc->GetApportionedDaysText(0).empty());
    // There is no eighth column; an index outside the columns must give an empty text and not an
    // access past them.
    EXPECT_TRUE(calc->GetFinancialYearText(7).empty());
    EXPECT_EQ(calc->has_main_line[0], 1);
    EXPECT_DOUBLE_EQ(calc->main_rate[0], 25);
    EXPECT_DOUBLE_EQ(calc->main_rate_tax[0], 25000);
    EXPECT_DOUBLE_EQ(calc->main_rate_profit[0], 100000);
    // With one year there is nothing to split, so the 25,000 stands as the main line and the
    // charge, and the amounts by year stay at 0.
    EXPECT_EQ(calc->has_financial_year_taxes, 0);
    for (double tax : calc->financial_year_taxes) EXPECT_DOUBLE_EQ(tax, 0);
    EXPECT_DOUBLE_EQ(calc->corporation_tax_chargeable, 25000);
    EXPECT_DOUBLE_EQ(calc->net_liability, 25000);
}

TEST_F(CorporationTaxCalculatorTest, NoProfitsGiveNoRateLinesWhileTheLiabilityStillRuns) {
    LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 0);
    // A tax that does not depend on profits. It shows that the liability is carried through to the
    // net amount even when the charge by rate is skipped: 0 + 1,000 = 1,000.
    Return()->deductions.TaxPayableOnLoansToParticipators = 1000;
    const auto calc = Calculate();
    EXPECT_EQ(calc->has_profits, 0);
    EXPECT_EQ(calc->has_main_line[0], 0);
    EXPECT_DOUBLE_EQ(calc->corporation_tax_chargeable, 0);
    EXPECT_DOUBLE_EQ(calc->loans_to_participators_tax_line, 1000);
    EXPECT_DOUBLE_EQ(calc->other_tax_total, 1000);
    EXPECT_DOUBLE_EQ(calc->net_liability, 1000);
}

struct BandCase {
    const char* name;
    double lower, upper;
    // The fraction by which the distance to the upper limit is multiplied. A denominator of 0 must
    // be recognised as no band before any division takes place.
    std::int32_t numerator, denominator;
    double relief;
    const char* caption;
};

TEST_F(CorporationTaxCalculatorTest, MarginalReliefOnlyInsideABandWithAFraction) {
    // Inside the band the relief is (250,000 - 100,000) x 3/200 = 2,250. Profits of exactly the
    // lower limit get none, so that limit lies outside the band. The caption is empty whenever
    // there is no relief.
    const BandCase cases[] = {
        {"inside the band", 50000, 250000, 3, 200, 2250, "Less: Marginal relief"},
        {"exactly at the lower limit", 100000, 250000, 3, 200, 0, ""},
        {"a 0/0 fraction is no band", 50000, 250000, 0, 0, 0, ""},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 100000);
        FinancialYearSlice& s = Result(1)->fy_slices[0];
        s.lower_limit = c.lower;
        s.upper_limit = c.upper;
        s.fraction_numerator = c.numerator;
        s.fraction_denominator = c.denominator;
        const auto calc = Calculate();
        EXPECT_NEAR(calc->marginal_relief[0], c.relief, 0.005);
        EXPECT_EQ(calc->GetRateLineText1(0), c.caption);
        EXPECT_TRUE(calc->GetRateLineText4(0).empty());
        if (c.relief != 0) {
            EXPECT_EQ(calc->GetRateLineText2(0), " (250,000.00 - 100,000.00)");
            // The ratio has the same figure above and below because these cases have no franked
            // investment income; it leaves the relief at 2,250.
            EXPECT_EQ(calc->GetRateLineText3(0), "  x 100,000.00/100,000.00 x 3/200");
            EXPECT_NEAR(calc->tax_after_marginal_relief[0], 25000 - 2250, 0.005);
            EXPECT_NEAR(calc->corporation_tax_chargeable, 25000 - 2250, 0.005);
        }
        // The fixture is taken down and set up by hand, so that the next case starts from a fresh
        // client. The last round ends with SetUp as well, because the framework runs its own
        // TearDown after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(CorporationTaxCalculatorTest, AReliefEndingInAHalfPennyIsTakenOffAsItsLineShowsIt) {
    // (250,000 - 171,831) x 3/200 = 1,172.535: the line shows 1,172.54 and the tax is 42,957.75 less that.
    LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 171831);
    FinancialYearSlice& s = Result(1)->fy_slices[0];
    s.lower_limit = 50000;
    s.upper_limit = 250000;
    s.fraction_numerator = 3;
    s.fraction_denominator = 200;
    const auto calc = Calculate();
    // The half penny has no exact binary form, so this depends on the rounding treating it as a
    // true half and going up.
    EXPECT_DOUBLE_EQ(calc->marginal_relief[0], 1172.54);
    // The tolerance is far below the half penny: taking off the unrounded relief would give
    // 41,785.215 and fail. Printed lines must add up to the penny.
    EXPECT_NEAR(calc->tax_after_marginal_relief[0], 41785.21, 1e-6);
    EXPECT_NEAR(calc->corporation_tax_chargeable, 41785.21, 1e-6);
    EXPECT_NEAR(calc->net_liability, 41785.21, 1e-6);
}

TEST_F(CorporationTaxCalculatorTest, ANonCorporateDistributionsCompanyHasNoRateLines) {
    LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 100000);
    // This mark alone removes the rate lines. The profits are still 100,000, but no 25,000 is
    // charged, and as no distribution figures are entered nothing takes its place.
    Return()->non_corporate_distributions.ncd_applies = 1;
    const auto calc = Calculate();
    EXPECT_EQ(calc->has_main_line[0], 0);
    EXPECT_EQ(calc->has_ring_fence_line[0], 0);
    EXPECT_DOUBLE_EQ(calc->corporation_tax_chargeable, 0);
    EXPECT_EQ(calc->ncd_override, 0);
    EXPECT_DOUBLE_EQ(calc->s13aa_amount, 0);
}

struct LiabilityCase {
    const char* name;
    // The three inputs. Profits are loaded as 0, so the tax on loans is the whole tax payable.
    double loansTax, incomeTaxDeducted, deduction;
    double setOff, repayable, deducted, deductionLine, net;
};

TEST_F(CorporationTaxCalculatorTest, IncomeTaxDeductedSetsOffTheTaxPayable) {
    // Income tax is set off up to the tax payable and the rest is repayable: of 1,500 against
    // 1,000, 500 comes back. In the third case the 200 still reduces the net amount to 800, but
    // has no line since no income tax was deducted. In the last, 1,000 - 400 - 100 = 500.
    const LiabilityCase cases[] = {
        {"more income tax deducted than the tax payable", 1000, 1500, 0, 1000, 500, 1500, 0, 0},
        {"less income tax deducted than the tax payable", 1000, 400, 0, 400, 0, 400, 0, 600},
        {"no income tax deducted: no line even with a deduction", 1000, 0, 200, 0, 0, 0, 0, 800},
        {"a further deduction with income tax deducted", 1000, 400, 100, 400, 0, 400, -100, 500},
    };
    for (const LiabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 0);
        Return()->deductions.TaxPayableOnLoansToParticipators = c.loansTax;
        Return()->deductions.LegacyDeduction = c.deduction;
        // The income tax deducted comes from the result record, while the other two inputs come
        // from the return.
        Result(1)->tax_calculation_figure = c.incomeTaxDeducted;
        const auto calc = Calculate();
        EXPECT_DOUBLE_EQ(calc->income_tax_set_off, c.setOff);
        EXPECT_DOUBLE_EQ(calc->income_tax_repayable, c.repayable);
        EXPECT_DOUBLE_EQ(calc->income_tax_deducted, c.deducted);
        // The line is held negated, so 100 entered is expected as -100.
        EXPECT_DOUBLE_EQ(calc->income_tax_deduction, c.deductionLine);
        EXPECT_DOUBLE_EQ(calc->net_liability, c.net);
        TearDown();
        SetUp();
    }
}

TEST_F(CorporationTaxCalculatorTest, ReliefsAndCreditsAreHeldNegatedAndTheLinesAddUp) {
    LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 100000);
    Result(1)->act_set_off = 1000;
    Return()->deductions.DTRBroughtBack = 500;
    Return()->reconciliation.ResearchDevTaxCredit = 300;
    Result(1)->reconciliation_figure = 2000;  // tax already paid
    const auto calc = Calculate();
    EXPECT_DOUBLE_EQ(calc->act_line, -1000);
    EXPECT_DOUBLE_EQ(calc->relief4_line, -500);
    EXPECT_DOUBLE_EQ(calc->reliefs_total, -1500);
    // Reliefs come off the tax first: 25,000 - 1,000 - 500 = 23,500. Credits and tax already paid
    // follow, which leaves 21,200. Since the lines are held negated, a total is reached by adding
    // them.
    EXPECT_DOUBLE_EQ(calc->net_corporation_tax_liability, 23500);
    EXPECT_DOUBLE_EQ(calc->rd_tax_credit_line, -300);
    EXPECT_DOUBLE_EQ(calc->tax_already_paid_line, -2000);
    EXPECT_DOUBLE_EQ(calc->net_liability, 23500 - 300 - 2000);
    EXPECT_TRUE(calc->HasReliefsInTermsOfTax());
    EXPECT_TRUE(calc->HasTaxCreditLines());
    EXPECT_FALSE(calc->HasOtherTaxPayable());
}

// The figure is handed out by reference, so one table entry serves to set the credit and later to
// turn it negative. The lambdas capture nothing, which lets them convert to this plain function
// type.
TEST_F(CorporationTaxCalculatorTest, EachCreditAloneIsSetAgainstTheTaxAndOnlyTheTelevisionCreditHasNoLine) {
    using Figure = double& (*)(CT600Reconciliation&);
    const struct {
        const char* name;
        Figure figure;
        double CorpTaxCalcCorporationTax::*line;  // null: no line of its own
    } cases[] = {
        {"orchestra", [](CT600Reconciliation& r) -> double& { return r.Orchestra.TaxCredit; },
         &CorpTaxCalcCorporationTax::orchestra_tax_credit_line},
        {"television", [](CT600Reconciliation& r) -> double& { return r.Television.TaxCredit; }, nullptr},
        {"construction industry deductions", [](CT600Reconciliation& r) -> double& { return r.CISDeductions; },
         &CorpTaxCalcCorporationTax::further_credit_line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 100000);
        // The reference must be taken after the load and dropped before the fixture is rebuilt,
        // since it points into the loaded return.
        double& figure = c.figure(Return()->reconciliation);
        figure = 700;
        const auto calc = Calculate();
        EXPECT_TRUE(calc->HasTaxCreditLines());
        // The credit reduces the liability, 25,000 - 700 = 24,300, whether or not it has a line.
        EXPECT_DOUBLE_EQ(calc->net_liability, 25000 - 700);
        if (c.line != nullptr) {
            EXPECT_DOUBLE_EQ((*calc).*c.line, -700);
        }
        // Adding up the lines also catches a credit that lands on a wrong one. For television the
        // sum must be 0 although the tax was reduced.
        double lines = 0;
        for (double v : {calc->rd_tax_credit_line, calc->orchestra_tax_credit_line, calc->further_credit_line,
                         calc->tax_already_paid_line, calc->film_tax_credit_line, calc->animation_tax_credit_line})
            lines += v;
        EXPECT_DOUBLE_EQ(lines, c.line != nullptr ? -700 : 0) << "the television credit prints no line";
        figure = -700;  // a negative credit is none
        // A second calculation on the same loaded CTAP, with just the figure changed.
        EXPECT_FALSE(Calculate()->HasTaxCreditLines());
        TearDown();
        SetUp();
    }
}

TEST_F(CorporationTaxCalculatorTest, TheJobRetentionOverpaymentShowsFromApril2015) {
    const struct {
        long start, end;
        double expected;
    } cases[] = {{Day(2015, 4, 1), Day(2016, 3, 31), 300}, {Day(2015, 3, 31), Day(2016, 3, 30), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        LoadYear(c.start, c.end, 0);
        Return()->deductions.CoronavirusOverpaymentsDue = 300;
        const auto calc = Calculate();
        EXPECT_DOUBLE_EQ(calc->job_retention_overpayment, c.expected);
        // The overpayment is added after the net liability, which therefore does not contain it.
        EXPECT_DOUBLE_EQ(calc->total_payable, calc->net_liability + c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(CorporationTaxCalculatorTest, ThePaymentClassFollowsTheLargeCompanyThreshold) {
    const double threshold = CBusinessTaxLegislationValues::GetValue(13);
    // The cases below are built on this limit, so a changed legislation value stops the test here
    // and does not show up as puzzling payment classes.
    ASSERT_DOUBLE_EQ(threshold, 1500000);
    const struct {
        const char* name;
        double profits;
        bool transactions;
        std::int32_t paymentClass;
        std::size_t payments;
    } cases[] = {
        {"exactly at the threshold: quarterly instalments", threshold, true, 3, 2},
        {"just below: one due date", threshold - 0.01, true, 2, 1},
        {"no matching transactions", threshold, false, 0, 0},
        {"negative profits: no payments", -1000, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadYear(Day(2023, 4, 1), Day(2024, 3, 31), 0);
        // Set after the load, which left the slices and the return at 0. The class is thus tested
        // on the record's profits chargeable alone.
        Result(1)->pcct = c.profits;
        // The transactions are filed under the last day of the CTAP, which must match its end date
        // for them to be found.
        const auto key = static_cast<std::uint32_t>(Day(2024, 3, 31));
        if (c.transactions) {
            // The file has to exist before transactions can be added. The case without
            // transactions does not create it, so the calculator must also cope with its absence.
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar4002.kql", owner, true), kBsOk);
            ASSERT_TRUE(AddClientTransaction(g_CTaxCurrency.client_ref, key, 15, key + 270, 5000));
            ASSERT_TRUE(AddClientTransaction(g_CTaxCurrency.client_ref, key, 16, key - 100, 1000));
            ASSERT_TRUE(AddClientTransaction(g_CTaxCurrency.client_ref, key, 21, key + 10, 1000));
        }
        const auto calc = Calculate();
        EXPECT_EQ(calc->payment_class, c.paymentClass);
        // The same three transactions give two payments in one class and one in the other, so the
        // class also selects which of them are listed.
        EXPECT_EQ(calc->payments.size(), c.payments);
        TearDown();
        SetUp();
    }
}

}  // namespace
