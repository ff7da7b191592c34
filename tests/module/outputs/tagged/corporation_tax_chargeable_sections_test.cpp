// The corporation tax chargeable note with its financial-year blocks, and the shadow ACT calculation note: which
// tables and rows print, in which columns, what they are tagged with, when a note prints at all, and that the
// summary's row refers to the corporation tax chargeable note.
#include "note_section_fixture.h"

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;
using Figures = std::function<void(CTAPReportData&)>;

// The helpers read section_ and report_ as the latest Run left them, so a test calls Run first and
// fetches its tables again after each further Run instead of reusing a reference from the one
// before.
class CorporationTaxChargeableSectionTest : public NoteSectionTest {
protected:
    std::vector<const CXBRLTable*> Tables() const { return TablesOf(*section_); }
    const CXBRLReportContext* Ctx() const { return report_->GetContext(); }
    // at() checks the index, and a negative index becomes a huge unsigned one. The -1 that FindRow
    // gives for an absent label therefore throws here instead of reading outside the table, which
    // is why the tests mostly assert the index first.
    static const CXBRLTableRow& RowOf(const CXBRLTable& t, int i) { return *t.GetRows().at(static_cast<std::size_t>(i)); }
    // The columns of a row that hold a value (rules included).
    static std::vector<int> FilledColumns(const CXBRLTable& t, int row) {
        // Columns are visited from left to right, so the result is in ascending order and can be
        // compared with a literal list such as {0, 1, 2}. A spacer row gives an empty list.
        std::vector<int> out;
        for (int c = 0; c < static_cast<int>(t.GetColumns().size()); ++c)
            if (!RowOf(t, row).ValuesIn(c).empty()) out.push_back(c);
        return out;
    }
    // Looks up a fact that the report states without printing it. The first tag with this element
    // name is returned, as a pointer into the context's own list, and nullptr means that the
    // report does not state the fact out of sight.
    const CXBRLHiddenTag* Hidden(const std::string& element) const {
        for (const CXBRLHiddenTag& h : Ctx()->GetHiddenTags())
            if (h.tag.element == element) return &h;
        return nullptr;
    }
    // Backs result_record in the shadow ACT test. It is a member because the figures lambda stores
    // its address in the report data, and a local of that lambda would be gone by the time the
    // note is built.
    ctap_datastruct shadow_record_{};
};

// Nothing but the total: no franked investment income, no associated companies, no profits.
const Figures kNoFigures = [](CTAPReportData& d) {
    // This resets flags, counts, captions and the total, but not the profit, rate and tax of each
    // rate line. A test that switches a line on must therefore set that line's figures as well.
    d.financialYears->has_figures = 0;
    d.associatedCompanies->has_associated_companies = 0;
    d.associatedCompanies->group_companies = 0;
    // This flag stays off here. The April 2023 test switches it on to have associated companies
    // and 51% group companies reported side by side.
    d.associatedCompanies->associates_share_limits = false;
    d.corporationTax->has_profits = 0;
    d.corporationTax->corporation_tax_chargeable = 0;
    auto* c = d.corporationTax;
    c->s13aa_amount = c->s13ab_amount = c->use_higher_amount = 0;
    c->second_year_reported = c->marginal_relief_applies = c->has_financial_year_taxes = 0;
    c->financial_year_taxes.clear();
    // Both year slots are cleared even for one-year cases, so that nothing loaded for the second
    // year can bring in a line or caption the test did not ask for.
    for (int i = 0; i < 2; ++i) {
        c->financial_year_text[i].clear();
        c->apportioned_days_text[i].clear();
        c->marginal_relief_caption[i].clear();
        c->non_ring_fence_caption[i].clear();
        c->has_main_line[i] = c->has_ring_fence_line[i] = c->has_northern_ireland_line[i] = c->ncd_rate_line[i] = 0;
    }
};

const Figures kSingleYearIncome = [](CTAPReportData& d) {
    // The reset comes first because it would otherwise undo the values set below. The other figure
    // sets built on kNoFigures keep the same order.
    kNoFigures(d);
    auto* f = d.financialYears;
    f->has_figures = 1;
    f->single_year = 1;
    // A nil profit makes the augmented profits equal to the income, 0 + 5000 = 5000, and lets the
    // test check that the "Profit" row is dropped.
    f->profit1 = 0;
    f->franked_investment_income1 = 5000;
    f->augmented_profits1 = 5000;
};

TEST_F(CorporationTaxChargeableSectionTest, FrankedInvestmentIncomeOfOneYearBeforeTheVersion3Date) {
    LoadOneYear(Day(2014, 4, 1), Day(2015, 3, 31));
    Run<CCorpTaxSectionCorporationTaxChargeable>(kSingleYearIncome, Day(2014, 4, 1));
    // The companies table is there although the figures have no companies, because it then carries
    // a memo row. The income table comes first and the tax table last, which is why the tests
    // reach the tax table with back().
    ASSERT_EQ(Tables().size(), 3u) << "income, companies and tax tables";
    const CXBRLTable& income = *Tables()[0];
    ASSERT_EQ(income.GetColumns().size(), 4u);
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Corporation Tax Chargeable");
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 CORPORATION TAX CHARGEABLE"});
    // An empty row, the heading, no "Profit" row for a nil profit, the income, a rule, the total, a double rule and
    // an empty row.
    ASSERT_EQ(income.GetRows().size(), 7u);
    EXPECT_TRUE(FilledColumns(income, 0).empty());
    EXPECT_EQ(CellText(RowOf(income, 1), 0, Ctx()), "FRANKED INVESTMENT INCOME");
    EXPECT_EQ(FindRow(income, "Profit", Ctx()), -1);
    EXPECT_EQ(CellText(RowOf(income, 2), 0, Ctx()), "Franked investment income");
    // In the one-year layout the amounts stand in column 2, and so do the rules and the total
    // beneath them.
    const CXBRLDataValue* fii = CellValue(RowOf(income, 2), 2);
    ASSERT_NE(fii, nullptr);
    EXPECT_DOUBLE_EQ(fii->GetNumericValue(), 5000);
    EXPECT_EQ(TagOf(fii).element, "FrankedInvestmentIncomeArising");
    EXPECT_EQ(TagOf(fii).attributes, Context().MoneyAttributes.get());
    // GetRule tells the kind of line drawn in a cell: 1 is the single rule above a total and 2 the
    // double rule below it.
    EXPECT_EQ(CellValue(RowOf(income, 3), 2)->GetRule(), 1);
    const CXBRLDataValue* total = CellValue(RowOf(income, 4), 2);
    ASSERT_NE(total, nullptr);
    EXPECT_DOUBLE_EQ(total->GetNumericValue(), 5000);
    EXPECT_EQ(total->GetUsingString().GetSpec(), "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk");
    // Only the income is a tagged fact. The total is a printed sum with no concept of its own in
    // this table, so it must stay untagged even though it shows the same 5000.
    EXPECT_TRUE(total->GetTags().empty());
    EXPECT_EQ(CellValue(RowOf(income, 5), 2)->GetRule(), 2);
    EXPECT_TRUE(FilledColumns(income, 6).empty());
}

TEST_F(CorporationTaxChargeableSectionTest, FrankedInvestmentIncomeFromTheVersion3DateAndNone) {
    // From the version-3 date the heading and label name the exempt ABGH distributions too, and a profit shows.
    LoadOneYear();
    Run<CCorpTaxSectionCorporationTaxChargeable>(
        [](CTAPReportData& d) {
            // Starts from the one-year income and changes two values: 1000 of profit plus the 5000
            // of income gives augmented profits of 6000. The profit is no longer nil, so its row
            // must print.
            kSingleYearIncome(d);
            d.financialYears->profit1 = 1000;
            d.financialYears->augmented_profits1 = 6000;
        },
        Day(2020, 4, 1));
    const CXBRLTable& later = *Tables().at(0);
    EXPECT_EQ(CellText(RowOf(later, 1), 0, Ctx()), "FRANKED INVESTMENT INCOME AND EXEMPT ABGH DISTRIBUTIONS");
    const int profit = FindRow(later, "Profit", Ctx());
    ASSERT_GE(profit, 0);
    // The profit is printed to show how the total is made up and carries no tag.
    EXPECT_TRUE(CellValue(RowOf(later, profit), 2)->GetTags().empty());
    EXPECT_GE(FindRow(later, "Franked investment income and Exempt ABGH distributions", Ctx()), 0);

    // Without franked investment income there is no such table, not even its empty rows.
    Run<CCorpTaxSectionCorporationTaxChargeable>(kNoFigures, Day(2020, 4, 1));
    // The companies and tax tables remain, so index 0 is now the companies table. The label search
    // below confirms that the income heading has not moved into it.
    ASSERT_EQ(Tables().size(), 2u);
    EXPECT_EQ(FindRow(*Tables()[0], "FRANKED INVESTMENT INCOME AND EXEMPT ABGH DISTRIBUTIONS", Ctx()), -1);
}

TEST_F(CorporationTaxChargeableSectionTest, FrankedInvestmentIncomeOverTwoYearsIsPrintedUntagged) {
    LoadOneYear();
    Run<CCorpTaxSectionCorporationTaxChargeable>(
        [](CTAPReportData& d) {
            kNoFigures(d);
            auto* f = d.financialYears;
            f->has_figures = 1;
            // Clearing single_year selects the layout with one column per financial year: the
            // label in column 0, the first year in column 1 and the second in column 2.
            f->single_year = 0;
            f->financial_year_text1 = "FY2020";
            f->financial_year_text2 = "FY2021";
            f->apportioned_days_text1 = "365/365";
            f->apportioned_days_text2 = "0/365";
            f->profit1 = 100;
            f->franked_investment_income1 = 50;
            // The first year adds up as 100 + 50 = 150.
            f->augmented_profits1 = 150;
        },
        Day(2020, 4, 1));
    const CXBRLTable& income = *Tables().at(0);
    // The remaining rows are addressed by their distance from this one: days at +1, profit at +2,
    // and the double rule at +6 as the last of the seven. The other three of the ten rows lie
    // outside that run.
    const int years = FindRow(income, "Financial year", Ctx());
    ASSERT_GE(years, 0);
    EXPECT_EQ(CellText(RowOf(income, years), 1, Ctx()), "FY2020");
    EXPECT_EQ(CellText(RowOf(income, years), 2, Ctx()), "FY2021");
    EXPECT_EQ(CellText(RowOf(income, years + 1), 0, Ctx()), "Apportioned days");
    EXPECT_EQ(CellText(RowOf(income, years + 2), 0, Ctx()), "Profit (apportioned)");
    // All seven rows print, the second year's zeros included; none is tagged.
    ASSERT_EQ(income.GetRows().size(), 10u);
    // Looks through the whole table, because a tag on any single cell would break the rule that
    // the two-year layout states no facts.
    for (const auto& row : income.GetRows())
        for (int c = 0; c < 4; ++c)
            for (const CXBRLDataValue* v : row->ValuesIn(c)) EXPECT_TRUE(v->GetTags().empty());
    EXPECT_EQ(CellValue(RowOf(income, years + 6), 1)->GetRule(), 2);
    EXPECT_EQ(CellValue(RowOf(income, years + 6), 2)->GetRule(), 2);
}

// Holds the associated company counts by year and the 51% group count together, so that the same
// figures serve both sides of the version-3 date. The date, not the data, then decides which of
// them prints.
const Figures kTwoCounts = [](CTAPReportData& d) {
    kNoFigures(d);
    auto* a = d.associatedCompanies;
    a->has_associated_companies = 1;
    a->financial_year_count1 = 2;
    a->financial_year_count2 = 3;
    a->financial_year_text1 = "Number of associated companies in FY2014:";
    a->financial_year_text2 = "Number of associated companies in FY2015:";
    a->group_companies = 2;
};

TEST_F(CorporationTaxChargeableSectionTest, AssociatedCompaniesBeforeTheVersion3DateUnderTaxonomy12) {
    // Associated companies over two years, both counts tagged by year.
    LoadOneYear(Day(2014, 10, 1), Day(2015, 9, 30));
    Run<CCorpTaxSectionCorporationTaxChargeable>(kTwoCounts, Day(2014, 10, 1));
    // Pins the taxonomy in force for this run, since the concept names expected below are checked
    // against that one.
    ASSERT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 12);
    const CXBRLTable& older = *Tables().at(0);
    EXPECT_EQ(CellText(RowOf(older, 0), 0, Ctx()), "ASSOCIATED COMPANIES");
    EXPECT_EQ(CellText(RowOf(older, 1), 0, Ctx()), "Number of associated companies in FY2014:");
    // The year is part of the concept name, FY1 or FY2, so the two counts can stand in the same
    // column without stating one fact twice.
    EXPECT_EQ(TagOf(CellValue(RowOf(older, 1), 1)).element, "NumberOfAssociatedCompaniesInFY1");
    EXPECT_EQ(CellText(RowOf(older, 2), 0, Ctx()), "Number of associated companies in FY2015:");
    EXPECT_EQ(TagOf(CellValue(RowOf(older, 2), 1)).element, "NumberOfAssociatedCompaniesInFY2");
}

TEST_F(CorporationTaxChargeableSectionTest, GroupCompaniesFromTheVersion3DateMemoAndOption) {
    const Figures& two = kTwoCounts;
    // From the version-3 date: 51% group companies, one count row, no heading.
    LoadOneYear();
    Run<CCorpTaxSectionCorporationTaxChargeable>(two, Day(2020, 4, 1));
    const CXBRLTable& companies = *Tables().at(0);
    EXPECT_EQ(FindRow(companies, "ASSOCIATED COMPANIES", Ctx()), -1);
    // The two yearly counts in the figures are left out altogether: from this date only
    // group_companies is printed, as a single row.
    ASSERT_EQ(companies.GetRows().size(), 2u) << "the count and an empty row";
    EXPECT_EQ(CellText(RowOf(companies, 0), 0, Ctx()), "Number of 51% group companies");
    const CXBRLTag count = TagOf(CellValue(RowOf(companies, 0), 1));
    EXPECT_EQ(count.element, "NumberOf51PercentGroupCompanies");
    EXPECT_EQ(count.attributes, Context().IntegerAttributes.get());
    EXPECT_DOUBLE_EQ(CellValue(RowOf(companies, 0), 1)->GetNumericValue(), 2);

    // No companies: one memo row, nothing tagged.
    Run<CCorpTaxSectionCorporationTaxChargeable>(kNoFigures, Day(2020, 4, 1));
    const CXBRLTable& memo = *Tables().at(0);
    ASSERT_EQ(memo.GetRows().size(), 2u);
    EXPECT_EQ(CellText(RowOf(memo, 0), 0, Ctx()), "MEMO: No 51% group companies");
    // The memo is text in column 0 only. No zero is printed beside it, so there is no cell that
    // could carry a tag.
    EXPECT_EQ(FilledColumns(memo, 0), std::vector<int>{0});

    // The option leaves the companies table out, its empty row too.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressAssociatedCompanies(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionCorporationTaxChargeable>(two, Day(2020, 4, 1));
    // The same figures gave a companies table earlier in this test, so its absence here is due to
    // the option alone.
    ASSERT_EQ(Tables().size(), 1u) << "only the tax table";
}

TEST_F(CorporationTaxChargeableSectionTest, FromApril2023AssociatedAndGroupCompaniesEachHaveTheirRowAndTag) {
    LoadOneYear(Day(2023, 4, 1), Day(2024, 3, 31));
    // Builds the figures for one combination of counts. The inner lambda captures both numbers by
    // value because it is used after this call has returned.
    const auto figures = [](double associates, double group) {
        return [associates, group](CTAPReportData& d) {
            kNoFigures(d);
            auto* a = d.associatedCompanies;
            a->associates_share_limits = true;
            // The flag follows from the count: figures(0, 1) leaves it at 0 and figures(2, 3) sets
            // it to 1, so the flag and the count cannot disagree.
            a->has_associated_companies = associates >= 1 ? 1 : 0;
            a->financial_year_count1 = associates;
            a->financial_year_text1 = "Number of associated companies in FY2023:";
            a->group_companies = group;
        };
    };
    // One associated company and no 51% group company: the associated companies alone.
    Run<CCorpTaxSectionCorporationTaxChargeable>(figures(1, 0), Day(2023, 4, 1));
    const CXBRLTable& associated = *Tables().at(0);
    // Three rows also rule out a memo about missing 51% group companies: with associated companies
    // present, a nil group count simply has no row.
    ASSERT_EQ(associated.GetRows().size(), 3u) << "the heading, the count and an empty row";
    EXPECT_EQ(CellText(RowOf(associated, 0), 0, Ctx()), "ASSOCIATED COMPANIES");
    EXPECT_EQ(CellText(RowOf(associated, 1), 0, Ctx()), "Number of associated companies in FY2023:");
    EXPECT_EQ(TagOf(CellValue(RowOf(associated, 1), 1)).element, "NumberOfAssociatedCompaniesInFY1");
    EXPECT_DOUBLE_EQ(CellValue(RowOf(associated, 1), 1)->GetNumericValue(), 1);
    EXPECT_EQ(FindRow(associated, "Number of 51% group companies", Ctx()), -1);

    // The reverse: the 51% group companies alone, under their own concept.
    Run<CCorpTaxSectionCorporationTaxChargeable>(figures(0, 1), Day(2023, 4, 1));
    const CXBRLTable& grouped = *Tables().at(0);
    // The heading belongs to the associated companies and goes when they do. The group row is
    // therefore found by its label, not by a fixed index.
    EXPECT_EQ(FindRow(grouped, "ASSOCIATED COMPANIES", Ctx()), -1);
    const int row = FindRow(grouped, "Number of 51% group companies", Ctx());
    ASSERT_GE(row, 0);
    EXPECT_EQ(TagOf(CellValue(RowOf(grouped, row), 1)).element, "NumberOf51PercentGroupCompanies");
    EXPECT_DOUBLE_EQ(CellValue(RowOf(grouped, row), 1)->GetNumericValue(), 1);

    // Both: two counts, two concepts.
    Run<CCorpTaxSectionCorporationTaxChargeable>(figures(2, 3), Day(2023, 4, 1));
    const CXBRLTable& both = *Tables().at(0);
    // The heading, the associated companies, the 51% group companies and an empty row. The counts
    // differ, 2 and 3, so a mix-up of the two sources would show.
    ASSERT_EQ(both.GetRows().size(), 4u);
    EXPECT_DOUBLE_EQ(CellValue(RowOf(both, 1), 1)->GetNumericValue(), 2);
    EXPECT_EQ(TagOf(CellValue(RowOf(both, 2), 1)).element, "NumberOf51PercentGroupCompanies");
    EXPECT_DOUBLE_EQ(CellValue(RowOf(both, 2), 1)->GetNumericValue(), 3);
}

TEST_F(CorporationTaxChargeableSectionTest, NilProfitsStillTagTheTotalAndTheSummaryRefersToTheNote) {
    LoadOneYear();
    Run<CCorpTaxSectionCorporationTaxChargeable>(kNoFigures, Day(2020, 4, 1));
    const CXBRLTable& tax = *Tables().back();
    // Column 0 holds captions or profits, column 1 the rate, columns 2 and 3 the workings of a
    // two-year table, and column 4 the one-year amounts and the totals.
    ASSERT_EQ(tax.GetColumns().size(), 5u);
    // The total, then the double rule: no year blocks and no rule before the total.
    ASSERT_EQ(tax.GetRows().size(), 2u);
    const CXBRLDataValue* total = CellValue(RowOf(tax, 0), 4);
    ASSERT_NE(total, nullptr);
    // A nil charge is still a fact to be reported, so the zero must be printed and tagged, not
    // left blank.
    EXPECT_DOUBLE_EQ(total->GetNumericValue(), 0);
    EXPECT_EQ(TagOf(total).element, "CorporationTaxChargeablePayable");
    EXPECT_TRUE(TagOf(total).flag);
    EXPECT_EQ(CellValue(RowOf(tax, 1), 4)->GetRule(), 2);
    // The number is the one the note took when it was built, so the summary row leads the reader
    // to this note.
    EXPECT_EQ(SummaryNote("CORPORATION TAX CHARGEABLE"), "1");
}

// The financial years a CTAP covers are stated whatever the tax table prints: from its dates when the table shows no
// year rows (nil profits here; a CTAP of one year, one rate: OneYearMarginalReliefSecondLinesAndNCDLine).
TEST_F(CorporationTaxChargeableSectionTest, TheFinancialYearsCoveredAreStatedFromTheCTAPsDates) {
    // A financial year runs from 1 April to 31 March and is named after the year it starts in. 1
    // January 2020 therefore lies in 2019 and 31 December 2020 in 2020, which gives the two values
    // expected below.
    LoadOneYear(Day(2020, 1, 1), Day(2020, 12, 31));
    Run<CCorpTaxSectionCorporationTaxChargeable>(kNoFigures, Day(2020, 1, 1));
    ASSERT_NE(Hidden("FinancialYear1CoveredByTheReturn"), nullptr);
    EXPECT_EQ(Hidden("FinancialYear1CoveredByTheReturn")->value, "2019");
    ASSERT_NE(Hidden("FinancialYear2CoveredByTheReturn"), nullptr);
    EXPECT_EQ(Hidden("FinancialYear2CoveredByTheReturn")->value, "2020");
    EXPECT_EQ(FindRow(*Tables().back(), "Financial Year", Ctx()), -1) << "the years are not printed";
    // Checks the finished document as a whole, so that facts stated out of sight are covered as
    // well as those in table cells.
    const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
}

// The marginal relief of ring fence profits is tagged; the relief of other profits has no concept and is not. With
// a ring fence relief in both years, the rows stay untagged and their sum is stated once.
TEST_F(CorporationTaxChargeableSectionTest, RingFenceMarginalReliefIsTagged) {
    constexpr const char* kRelief = "MarginalRateReliefForRingFenceTradesPayable";
    const auto figures = [](bool ringFence, bool twoYears) {
        return [ringFence, twoYears](CTAPReportData& d) {
            kNoFigures(d);
            auto* c = d.corporationTax;
            c->has_profits = 1;
            c->second_year_reported = twoYears ? 1 : 0;
            c->marginal_relief_applies = 1;
            // Only the years the case reports are filled. The second slot otherwise stays as
            // kNoFigures left it, without a line or a caption.
            for (int i = 0; i < (twoYears ? 2 : 1); ++i) {
                c->has_main_line[i] = 1;
                c->main_rate_profit[i] = 100000;
                c->main_rate[i] = 25;
                c->main_rate_tax[i] = 25000;
                c->marginal_relief_caption[i] = ringFence ? "Marginal relief on ring fence profits" : "Less: Marginal relief";
                // The yearly reliefs differ so that the sum can be recognised: 1172.54 + 300.10 =
                // 1472.64, the hidden value expected in the last case.
                c->marginal_relief[i] = i == 0 ? 1172.54 : 300.10;
                c->marginal_relief_on_ring_fence[i] = ringFence ? 1 : 0;
                c->tax_after_marginal_relief[i] = 25000 - c->marginal_relief[i];
            }
            // The first year's tax after relief: 25000 - 1172.54 = 23827.46.
            c->corporation_tax_chargeable = 23827.46;
        };
    };
    // An empty rowTag means that the printed relief must carry no tag. The second case has neither
    // a tag nor a hidden fact, since relief on other profits is not reported as a fact at all.
    const struct {
        bool ringFence, twoYears;
        const char* rowTag;  // of the first year's relief row
        const char* hidden;  // the sum stated out of sight, or null
    } cases[] = {
        {true, false, kRelief, nullptr},
        {false, false, "", nullptr},
        {true, true, "", "1472.64"},
    };
    LoadOneYear();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ringFence) + std::to_string(c.twoYears));
        Run<CCorpTaxSectionCorporationTaxChargeable>(figures(c.ringFence, c.twoYears), Day(2020, 4, 1));
        const CXBRLTable& tax = *Tables().back();
        const int row = FindRow(tax, c.ringFence ? "Marginal relief on ring fence profits" : "Less: Marginal relief", Ctx());
        ASSERT_GE(row, 0);
        const CXBRLDataValue* relief = nullptr;
        // The column of the amount depends on whether the table covers one year or two, so the
        // first filled one of columns 2 to 4 is taken. Column 0 is left out because it holds the
        // caption.
        for (int col = 2; col <= 4 && relief == nullptr; ++col) relief = CellValue(RowOf(tax, row), col);
        ASSERT_NE(relief, nullptr);
        // A value without tags is turned into an empty string, so that tagged and untagged rows go
        // through the same comparison with rowTag.
        EXPECT_EQ(relief->GetTags().empty() ? std::string() : relief->GetTags()[0].element, c.rowTag);
        if (c.hidden == nullptr) EXPECT_EQ(Hidden(kRelief), nullptr);
        else {
            ASSERT_NE(Hidden(kRelief), nullptr);
            EXPECT_EQ(Hidden(kRelief)->value, c.hidden);
        }
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
}

// Two financial years, first 2019, one main-rate line each, no marginal relief.
const Figures kTwoYears = [](CTAPReportData& d) {
    kNoFigures(d);
    auto* c = d.corporationTax;
    c->has_profits = 1;
    c->second_year_reported = 1;
    c->marginal_relief_applies = 0;
    c->financial_year[0] = 2019;
    c->financial_year[1] = 2020;
    c->financial_year_text[0] = "FY2019";
    c->financial_year_text[1] = "FY2020";
    c->apportioned_days_text[0] = "  275/366";
    c->apportioned_days_text[1] = "   91/366";
    for (int i = 0; i < 2; ++i) {
        c->has_main_line[i] = 1;
        c->has_ring_fence_line[i] = 0;
        c->has_northern_ireland_line[i] = 0;
        c->ncd_rate_line[i] = 0;
        c->main_rate[i] = 19;
    }
    c->main_rate_profit[0] = 75000;
    c->main_rate_tax[0] = 14250;
    c->main_rate_profit[1] = 25000;
    c->main_rate_tax[1] = 4750;
    // One entry per year, in year order. These are the amounts that close each year's block in the
    // last column, and has_financial_year_taxes goes with them.
    c->financial_year_taxes = {14250, 4750};
    c->has_financial_year_taxes = 1;
    c->corporation_tax_chargeable = 19000;
};

TEST_F(CorporationTaxChargeableSectionTest, TwoFinancialYearsTagEachYearsLinesInItsOwnColumn) {
    LoadOneYear();
    Run<CCorpTaxSectionCorporationTaxChargeable>(kTwoYears, Day(2020, 4, 1));
    const CXBRLTable& tax = *Tables().back();
    // Each block is read by its distance from the "Financial Year" row: days at +1, the rate line
    // at +2 and the year's tax at +3. A row added inside a block would shift the checks that
    // follow it.
    const int year1 = FindRow(tax, "Financial Year", Ctx());
    ASSERT_GE(year1, 0);
    EXPECT_EQ(CellText(RowOf(tax, year1), 2, Ctx()), "FY2019");
    // The years come from the figures here and not from the dates. The same loaded period gives
    // 2020 and no second year in the one-year test, while kTwoYears sets 2019 and 2020.
    const CXBRLHiddenTag* fy1 = Hidden("FinancialYear1CoveredByTheReturn");
    ASSERT_NE(fy1, nullptr);
    EXPECT_EQ(fy1->value, "2019");
    ASSERT_NE(Hidden("FinancialYear2CoveredByTheReturn"), nullptr);
    EXPECT_EQ(Hidden("FinancialYear2CoveredByTheReturn")->value, "2020");

    EXPECT_EQ(CellText(RowOf(tax, year1 + 1), 0, Ctx()), "Apportioned days");
    const CXBRLTableRow& line1 = RowOf(tax, year1 + 2);
    EXPECT_EQ(TagOf(CellValue(line1, 0)).element, "FY1AmountOfProfitChargeableAtFirstRate");
    const CXBRLDataValue* rate = CellValue(line1, 1);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(TagOf(rate).element, "FY1FirstRateOfTax");
    EXPECT_EQ(TagOf(rate).attributes, Context().PercentAttributes.get());
    // The "@ " and "%" are held apart from the number, so the cell reads as a rate while its
    // tagged value stays a plain figure.
    EXPECT_EQ(rate->GetPrefix(), "@ ");
    EXPECT_EQ(rate->GetSuffix(), "%");
    EXPECT_EQ(rate->GetUsingString().GetSpec(), "de:2 dz:nt ne:no ro:no co:ye ze:ze");
    // The first year's tax stands in column 2 and the second year's in column 3. Column 4 is kept
    // for the yearly totals and the final charge.
    EXPECT_EQ(TagOf(CellValue(line1, 2)).element, "FY1TaxAtFirstRate");
    EXPECT_DOUBLE_EQ(CellValue(line1, 2)->GetNumericValue(), 14250);
    // The year's tax closes its block, unlabelled, in the last column.
    EXPECT_EQ(FilledColumns(tax, year1 + 3), std::vector<int>{4});
    EXPECT_DOUBLE_EQ(CellValue(RowOf(tax, year1 + 3), 4)->GetNumericValue(), 14250);

    // The search starts one row below the first hit, because both blocks use the same label and a
    // search from the top would find the first year again.
    const int year2 = FindRow(tax, "Financial Year", Ctx(), year1 + 1);
    ASSERT_GE(year2, 0);
    EXPECT_EQ(CellText(RowOf(tax, year2), 3, Ctx()), "FY2020");
    const CXBRLTableRow& line2 = RowOf(tax, year2 + 2);
    EXPECT_EQ(TagOf(CellValue(line2, 0)).element, "FY2AmountOfProfitChargeableAtFirstRate");
    EXPECT_EQ(TagOf(CellValue(line2, 1)).element, "FY2FirstRateOfTax");
    EXPECT_EQ(TagOf(CellValue(line2, 3)).element, "FY2TaxAtFirstRate");
    EXPECT_DOUBLE_EQ(CellValue(RowOf(tax, year2 + 3), 4)->GetNumericValue(), 4750);
    // A rule, then the total tagged with the flag, then the double rule.
    EXPECT_EQ(CellValue(RowOf(tax, year2 + 4), 4)->GetRule(), 1);
    const CXBRLDataValue* total = CellValue(RowOf(tax, year2 + 5), 4);
    EXPECT_DOUBLE_EQ(total->GetNumericValue(), 19000);
    EXPECT_EQ(TagOf(total).element, "CorporationTaxChargeablePayable");
    // The last index is year2 + 6, the double rule, so this count also shows that nothing is
    // printed after it.
    EXPECT_EQ(static_cast<int>(tax.GetRows().size()), year2 + 7);
}

// The taxonomy has two rates a year: whichever of the ring fence and Northern Ireland lines prints first states the
// second rate's profit, rate and tax, once, with its own figures; a line after it is printed untagged.
TEST_F(CorporationTaxChargeableSectionTest, TheSecondRateIsStatedOnceAYear) {
    LoadOneYear();
    // The expected facts follow from the line that prints first: 30% of 1000 is 300 for the ring
    // fence and 12.5% of 2000 is 250 for Northern Ireland. In the third case both lines print, yet
    // the facts are those of the ring fence alone.
    const struct {
        const char* name;
        bool ringFence;
        bool northernIreland;
        double profit, rate, tax;  // the second rate's facts
    } cases[] = {
        {"ring fence alone", true, false, 1000, 30, 300},
        {"Northern Ireland alone", false, true, 2000, 12.5, 250},
        {"both: the ring fence line states them", true, true, 1000, 30, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run<CCorpTaxSectionCorporationTaxChargeable>(
            [&c](CTAPReportData& d) {
                kNoFigures(d);
                auto* t = d.corporationTax;
                t->has_profits = 1;
                t->has_main_line[0] = 1;
                t->main_rate_profit[0] = 100000;
                t->main_rate[0] = 19;
                t->main_rate_tax[0] = 19000;
                // Only the two flags change between cases. The figures of both lines are set each
                // time, so a line that is switched off still has amounts that must not reach the
                // facts.
                t->has_ring_fence_line[0] = c.ringFence ? 1 : 0;
                t->ring_fence_profit[0] = 1000;
                t->ring_fence_rate[0] = 30;
                t->ring_fence_tax[0] = 300;
                t->has_northern_ireland_line[0] = c.northernIreland ? 1 : 0;
                t->northern_ireland_profit[0] = 2000;
                t->northern_ireland_rate[0] = 12.5;
                t->northern_ireland_tax[0] = 250;
                // With both lines on, this comes to 19000 + 300 + 250 = 19550.
                t->corporation_tax_chargeable = 19000 + (c.ringFence ? 300 : 0) + (c.northernIreland ? 250 : 0);
            },
            Day(2020, 4, 1));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        ASSERT_TRUE(check.ok) << ctaxtest::Describe(check);
        // The reference id of the company's period context without qualifiers. It forms part of
        // the key below, so a fact stated in some other context is not accepted.
        const std::string company =
            report_->ReportContext().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers)->GetContextRefId();
        // Reads a fact back from the checked document by concept and context. A missing fact gives
        // -1, which no case expects, so it shows up as a failed comparison.
        const auto fact = [&](const char* element) {
            const auto at = check.values.find(std::string("ct-comp:") + element + " in context \"" + company + "\"");
            return at != check.values.end() ? at->second.amount : -1.0;
        };
        EXPECT_EQ(fact("FY1AmountOfProfitChargeableAtSecondRate"), c.profit);
        // The table prints a percentage but the fact is a fraction: 30 is reported as 0.3 and 12.5
        // as 0.125.
        EXPECT_DOUBLE_EQ(fact("FY1SecondRateOfTax"), c.rate / 100);
        EXPECT_EQ(fact("FY1TaxAtSecondRate"), c.tax);
        EXPECT_EQ(fact("FY1TaxAtFirstRate"), 19000);
        // The lookup above shows that the fact exists, not how many cells state it. Counting the
        // tags in the cells shows that the line after the first has none; each comparison adds 1
        // or 0.
        int secondRateTags = 0;
        for (const auto& row : Tables().back()->GetRows())
            for (const auto& cell : row->GetCells())
                for (const CXBRLTag& tag : cell.value->GetTags()) secondRateTags += tag.element == "FY1SecondRateOfTax";
        EXPECT_EQ(secondRateTags, 1);
    }
}

TEST_F(CorporationTaxChargeableSectionTest, OneYearMarginalReliefSecondLinesAndNCDLine) {
    LoadOneYear();
    // One year: no year rows, the CTAP's year stated out of sight; the ring fence line takes the second-rate names and the Northern
    // Ireland line after it prints untagged; marginal relief with its non-ring fence block first.
    Run<CCorpTaxSectionCorporationTaxChargeable>(
        [](CTAPReportData& d) {
            kNoFigures(d);
            auto* c = d.corporationTax;
            c->has_profits = 1;
            c->second_year_reported = 0;
            c->has_main_line[0] = 1;
            c->main_rate_profit[0] = 100000;
            c->main_rate[0] = 25;
            c->main_rate_tax[0] = 25000;
            c->has_ring_fence_line[0] = 1;
            c->ring_fence_profit[0] = 1000;
            c->ring_fence_rate[0] = 30;
            c->ring_fence_tax[0] = 300;
            c->has_northern_ireland_line[0] = 1;
            c->northern_ireland_profit[0] = 2000;
            c->northern_ireland_rate[0] = 12.5;
            c->northern_ireland_tax[0] = 250;
            c->non_ring_fence_caption[0] = "Less: Marginal relief on non-ring fence profits";
            // This relief has a value of its own, 200, so it cannot be confused with the 2250 of
            // the main relief block.
            c->non_ring_fence_marginal_relief[0] = 200;
            c->non_ring_fence_limit_text[0] = " (250000.00 - 100000.00)";
            c->non_ring_fence_fraction_text[0] = "  x 100000.00/100000.00 x 3/200";
            c->marginal_relief_caption[0] = "Less: Marginal relief";
            // The amount agrees with the two working texts: 250000 - 100000 = 150000, times
            // 100000/100000, times 3/200, is 2250. Taken from the main line's 25000, it leaves
            // 22750.
            c->marginal_relief[0] = 2250;
            c->marginal_relief_limit_text[0] = " (250000.00 - 100000.00)";
            c->tax_after_marginal_relief[0] = 22750;
            c->marginal_relief_fraction_text[0] = "  x 100000.00/100000.00 x 3/200";
            c->corporation_tax_chargeable = 22750;
        },
        Day(2020, 4, 1));
    const CXBRLTable& tax = *Tables().back();
    EXPECT_EQ(FindRow(tax, "Financial Year", Ctx()), -1);
    EXPECT_EQ(FindRow(tax, "Apportioned days", Ctx()), -1);
    ASSERT_NE(Hidden("FinancialYear1CoveredByTheReturn"), nullptr);
    EXPECT_EQ(Hidden("FinancialYear1CoveredByTheReturn")->value, "2020");
    // The whole period lies in one financial year, so a second year must not be stated, not even
    // as an empty or repeated value.
    EXPECT_EQ(Hidden("FinancialYear2CoveredByTheReturn"), nullptr);
    ASSERT_GE(tax.GetRows().size(), 3u);
    EXPECT_EQ(TagOf(CellValue(RowOf(tax, 0), 4)).element, "FY1TaxAtFirstRate");
    EXPECT_EQ(TagOf(CellValue(RowOf(tax, 1), 0)).element, "FY1AmountOfProfitChargeableAtSecondRate");
    EXPECT_EQ(TagOf(CellValue(RowOf(tax, 1), 1)).element, "FY1SecondRateOfTax");
    EXPECT_EQ(TagOf(CellValue(RowOf(tax, 1), 4)).element, "FY1TaxAtSecondRate");
    // The Northern Ireland row is printed in full, so these three cells must exist. Only their
    // tags are missing, because the ring fence line above has already used the second-rate
    // concepts.
    for (int c : {0, 1, 4}) EXPECT_TRUE(CellValue(RowOf(tax, 2), c)->GetTags().empty()) << "column " << c;
    const int nonRingFence = FindRow(tax, "Less: Marginal relief on non-ring fence profits", Ctx());
    // This caption is also the beginning of the non-ring fence one. The assertions below therefore
    // rely on FindRow matching the whole label, as a match on the beginning would return the
    // earlier row.
    const int relief = FindRow(tax, "Less: Marginal relief", Ctx());
    ASSERT_GE(nonRingFence, 0);
    ASSERT_GT(relief, nonRingFence) << "the non-ring fence working prints first";
    // The non-ring fence block takes four rows and ends with an empty one. The block after it
    // takes five, since it also has a rule and states the tax left after relief.
    EXPECT_EQ(relief, nonRingFence + 4);
    EXPECT_TRUE(FilledColumns(tax, nonRingFence + 3).empty());
    EXPECT_DOUBLE_EQ(CellValue(RowOf(tax, relief), 4)->GetNumericValue(), 2250);
    EXPECT_EQ(CellValue(RowOf(tax, relief + 1), 4)->GetRule(), 1);
    EXPECT_EQ(CellText(RowOf(tax, relief + 2), 0, Ctx()), " (250000.00 - 100000.00)");
    // The tax after relief shares its row with the first working text, so the caption column and
    // the amount column of this row belong to different things.
    EXPECT_DOUBLE_EQ(CellValue(RowOf(tax, relief + 2), 4)->GetNumericValue(), 22750);
    EXPECT_EQ(CellText(RowOf(tax, relief + 3), 0, Ctx()), "  x 100000.00/100000.00 x 3/200");
    EXPECT_TRUE(FilledColumns(tax, relief + 4).empty());

    // Under the non-corporate distribution rules with marginal relief applying the single line's tax stands in
    // the third column even for the second year; the S13 lines follow the total.
    Run<CCorpTaxSectionCorporationTaxChargeable>(
        [](CTAPReportData& d) {
            kNoFigures(d);
            auto* c = d.corporationTax;
            c->has_profits = 1;
            // Two years are reported here, yet the lines are expected at rows 0 and 1: this layout
            // puts no "Financial Year" or days rows above them.
            c->second_year_reported = 1;
            c->marginal_relief_applies = 1;
            for (int i = 0; i < 2; ++i) {
                c->ncd_rate_line[i] = 1;
                c->has_main_line[i] = 1;
                c->main_rate_profit[i] = 1000;
                c->main_rate[i] = 19;
                c->main_rate_tax[i] = 190;
            }
            c->corporation_tax_chargeable = 380;
            c->s13ab_amount = 400;
            c->s13aa_amount = 380;
            // Holds the amount to be used, not a yes or no: the higher of 400 and 380.
            c->use_higher_amount = 400;
        },
        Day(2020, 4, 1));
    const CXBRLTable& ncd = *Tables().back();
    EXPECT_EQ(FilledColumns(ncd, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(FilledColumns(ncd, 1), (std::vector<int>{0, 1, 2}));
    // Both years share column 2 here, so the column no longer tells them apart and the concept
    // name has to carry the year.
    EXPECT_EQ(TagOf(CellValue(RowOf(ncd, 1), 2)).element, "FY2TaxAtFirstRate");
    const int s13ab = FindRow(ncd, "Corporation tax chargeable under S13AB ICTA 1988:", Ctx());
    ASSERT_GE(s13ab, 0);
    // The tagged total stands directly above the S13 lines. The double rule that otherwise follows
    // the total moves to the end, below the higher amount.
    EXPECT_EQ(TagOf(CellValue(RowOf(ncd, s13ab - 1), 4)).element, "CorporationTaxChargeablePayable");
    EXPECT_EQ(CellText(RowOf(ncd, s13ab + 1), 0, Ctx()), "Net corporation tax chargeable under S13AA ICTA 1988:");
    EXPECT_EQ(CellText(RowOf(ncd, s13ab + 2), 0, Ctx()), "Use higher amount");
    EXPECT_DOUBLE_EQ(CellValue(RowOf(ncd, s13ab + 3), 4)->GetNumericValue(), 400);
    EXPECT_EQ(CellValue(RowOf(ncd, s13ab + 4), 4)->GetRule(), 2);
}

// ---- Shadow ACT ----------------------------------------------------------------------------------------------

TEST_F(CorporationTaxChargeableSectionTest, ShadowACTRowsFollowTheCountOfItsSources) {
    LoadOneYear();
    // The labels list column 0 of the whole table from top to bottom, with an empty string for a
    // rule or spacer row. sourceColumn is where the brought forward amount is expected.
    struct Case {
        const char* name;
        double broughtForward, broughtBack, treatedAsPaid;
        std::int32_t count;
        std::vector<std::string> labels;
        int sourceColumn;
    };
    // With two sources the amounts stand in column 1 and are added up into column 2. A single
    // source goes straight to column 2 and needs no subtotal. In the third case the -50 raises the
    // count to 2, so the subtotal prints although only one source has a row.
    const Case cases[] = {
        {"brought forward and treated as paid", 1000, 0, 500, 2,
         {"Shadow ACT brought forward", "Shadow ACT treated as paid in year", "",
          "Shadow ACT available for set off", "Less shadow ACT utilised", "", "Shadow ACT carried forward", ""},
         1},
        {"only brought forward", 1000, 0, 0, 1,
         {"Shadow ACT brought forward", "Less shadow ACT utilised", "", "Shadow ACT carried forward", ""}, 2},
        {"a negative figure counts but has no row", 1000, -50, 0, 2,
         {"Shadow ACT brought forward", "", "Shadow ACT available for set off", "Less shadow ACT utilised", "",
          "Shadow ACT carried forward", ""},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run<CCorpTaxSectionShadowACTCalc>(
            [this, &c](CTAPReportData& d) {
                auto* a = d.advanceCorporationTax;
                // Copies the loaded record, when there is one, so that fields the test does not
                // set keep their loaded values. The pointer is then turned to the copy, which
                // leaves the original record unchanged.
                if (a->result_record != nullptr) shadow_record_ = *a->result_record;
                shadow_record_.shadow_act_bf = c.broughtForward;
                shadow_record_.shadow_act_brought_back = c.broughtBack;
                shadow_record_.shadow_act_paid = c.treatedAsPaid;
                shadow_record_.shadow_act_set_off = 300;
                a->result_record = &shadow_record_;
                // The count is handed over ready-made and is not worked out here from the three
                // amounts above, so it has to match the case.
                a->shadow_item_count = c.count;
                // The first case adds up: 1000 + 500 = 1500, less 300 used, leaves 1200. The other
                // cases keep the same two results, because the note prints the figures it is given
                // and does not work them out again.
                a->shadow_act_available = 1500;
                a->shadow_act_carried_forward = 1200;
            },
            Day(2020, 4, 1));
        ASSERT_EQ(Tables().size(), 1u);
        const CXBRLTable& t = *Tables()[0];
        EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Shadow ACT Calculation");
        EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 SHADOW ACT CALCULATION"});
        // The row count is asserted first, so that the loop below cannot run past the end of a
        // shorter table.
        ASSERT_EQ(t.GetRows().size(), c.labels.size());
        for (std::size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(CellText(*t.GetRows()[i], 0, Ctx()), c.labels[i]) << "row " << i;
        EXPECT_DOUBLE_EQ(CellValue(RowOf(t, 0), c.sourceColumn)->GetNumericValue(), 1000);
        if (c.count > 1) {
            const int available = FindRow(t, "Shadow ACT available for set off", Ctx());
            // The rule stands in column 1, under the source amounts, while their sum is printed
            // one row down in column 2.
            EXPECT_EQ(CellValue(RowOf(t, available - 1), 1)->GetRule(), 1);
            EXPECT_DOUBLE_EQ(CellValue(RowOf(t, available), 2)->GetNumericValue(), 1500);
        }
        const int carried = FindRow(t, "Shadow ACT carried forward", Ctx());
        EXPECT_DOUBLE_EQ(CellValue(RowOf(t, carried), 2)->GetNumericValue(), 1200);
        // Two rows above the carried forward line is the utilised amount. The unlabelled row
        // between them separates it from the result.
        EXPECT_DOUBLE_EQ(CellValue(RowOf(t, carried - 2), 2)->GetNumericValue(), 300);
        for (const auto& row : t.GetRows())
            for (int col = 0; col < 4; ++col)
                for (const CXBRLDataValue* v : row->ValuesIn(col)) EXPECT_TRUE(v->GetTags().empty());
    }

    // A count of zero is enough to suppress the note, whatever amounts the loaded data holds,
    // since nothing else is changed here.
    Run<CCorpTaxSectionShadowACTCalc>([](CTAPReportData& d) { d.advanceCorporationTax->shadow_item_count = 0; },
                                      Day(2020, 4, 1));
    EXPECT_TRUE(Tables().empty());
    EXPECT_TRUE(section_->GetSectionTitle().empty()) << "no note number is taken";
}

}  // namespace
