// The controlled foreign companies, losses deduction allowance and structures and buildings allowance notes of the
// dimensional tagged computation: when each prints, its tables, and which values are tagged in which contexts
// under the older and the newer taxonomies.

#include "sections_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "btba/btba010.h"
#include "helpers/kqerror.h"
#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/StructuresAndBuildingsAllowanceData.h"

namespace {

using taggedtest::CellText;
using taggedtest::CellValue;
using taggedtest::FindRow;
using taggedtest::HeadingsOf;
using taggedtest::RowLines;
using taggedtest::SectionsReport;
using taggedtest::TablesOf;

// Fixture shared by the three notes. A test loads a year, then Run builds a report holding one
// section, processes it and leaves the result in report_ and section_. The small accessors below
// read headings, rows, cells and tags from those two members, so they mean something only after a
// Run, and a second Run replaces what the first left.
class CTAPNotesTest : public TaggedSectionsTest {
protected:
    // The report was given the address of g_CTaxCurrency, so it is destroyed before the base class
    // starts its own teardown.
    void TearDown() override {
        report_.reset();
        TaggedSectionsTest::TearDown();
    }
    // The report of the loaded CTAP holding only the section, the CTAP's record changed by `setUp` and the report's
    // options by `options`; `taxonomy` 0 keeps the one the report's date selects (40).
    template <class Section>
    void Run(long date, std::function<void(CTAPReportData&)> setUp, int taxonomy = 0,
             std::function<void(CCorpTaxComputationOptionsModel&)> options = nullptr) {
        report_.reset();  // the current taxonomy is one per process: the old report ends first
        // Clearing the pointer drops the previous run's section, and it makes the null check after
        // Process prove that the callback below ran for this report.
        section_ = nullptr;
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       // The section is created with plain new and handed
                                                       // to AddSubSection; the fixture keeps a bare pointer
                                                       // for reading and does not delete it. Were the
                                                       // callback to run for several CTAPs, section_ would
                                                       // hold the last one.
                                                       section_ = new Section(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, section_);
                                                   });
        // The callable is copied into the report. Passing nullptr for setUp gives an empty
        // std::function, and calling that would throw, hence the test before the call.
        report_->setUp = [setUp](CTAPReportData& data, CTAPNo) {
            if (setUp) setUp(data);
        };
        if (options) options(report_->ReportContext().OptionsModel);
        // The setter is static, so it changes state shared by the whole process. It is called
        // after the report has been constructed and before Process, so the requested taxonomy is
        // in force when the note is built.
        if (taxonomy != 0) CCorpTaxReportContext::SetTaxonomyId(taxonomy);
        // ASSERT macros return from the enclosing function, so Run has to be void and hands its
        // results over through the members.
        ASSERT_TRUE(report_->Process(nullptr));
        ASSERT_NE(section_, nullptr);
        // The finished document is checked on every run, including those where the note is
        // expected to be absent, so each test also covers the validity of the tagged output.
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    // Note keys carry the CTAP as a prefix, so "LossesDeductionAllowance" is looked up as
    // "CTAP1.LossesDeductionAllowance". An empty result means that no number was given out, which
    // the tests use as the sign of an absent note.
    std::string NoteNumber(const std::string& key) const {
        for (const auto& [k, n] : report_->ReportContext().GetNotes())
            if (k == "CTAP1." + key) return n;
        return "";
    }
    // The bounds-checked at() throws for a table that was not built, so a missing table fails the
    // test instead of reading past the end.
    const CXBRLTable& Table(std::size_t i = 0) const { return *TablesOf(*section_).at(i); }
    std::vector<std::string> Lines(std::size_t i = 0) const { return RowLines(Table(i), report_->GetContext()); }
    // FindRow gives -1 for an unknown label. The failure is recorded and row 0 is returned, since
    // a reference must refer to something; with an empty table at() throws.
    const CXBRLTableRow& RowOf(const std::string& label, std::size_t table = 0) const {
        const int at = FindRow(Table(table), label, report_->GetContext());
        EXPECT_GE(at, 0) << label;
        return *Table(table).GetRows().at(static_cast<std::size_t>(at < 0 ? 0 : at));
    }
    // A missing cell value and a value without tags both give an empty list. Where the difference
    // matters, the test compares CellValue with nullptr itself.
    static std::vector<std::string> ElementsOf(const CXBRLDataValue* v) {
        std::vector<std::string> out;
        if (v != nullptr)
            for (const CXBRLTag& t : v->GetTags()) out.push_back(t.element);
        return out;
    }
    // Used for failure messages: it puts one table row on each line, so a mismatch can be compared
    // with the expected rows.
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += "\n  " + l;
        return out;
    }

    std::unique_ptr<SectionsReport> report_;
    CXBRLSection* section_ = nullptr;
};

// ---- Controlled foreign companies ----

ControlledForeignCompaniesData::Company Company(std::uint32_t number, const char* name, const char* exemption,
                                                double percentage, bool chapter9, bool entityLevel) {
    // The helper leaves texts[2] unset. The charge equals the tax, 1,900, because the creditable
    // tax, reliefs and ACT that could reduce it are all zero here.
    ControlledForeignCompaniesData::Company c;
    c.number = number;
    c.texts[0] = name;
    c.texts[1] = "Jersey";
    c.texts[3] = exemption;
    c.amounts[0] = percentage;
    c.amounts[1] = 10000;  // chargeable profits
    c.amounts[2] = 1900;   // tax on them
    c.amounts[3] = 0;      // creditable tax
    c.amounts[4] = 0;      // reliefs
    c.amounts[5] = 0;      // ACT
    c.amounts[6] = 1900;   // the charge
    c.chapter9_claim = chapter9 ? 1 : 0;
    c.entity_level_exemption = entityLevel ? 1 : 0;
    return c;
}

// The four companies vary the two flags and the exemption text: both flags with a text, entity
// level alone, both flags without a text, and neither flag. The exemption column and its tag
// depend on these combinations.
void FillCompanies(CTAPReportData& d) {
    ControlledForeignCompaniesData& cfc = *d.controlledForeignCompanies;
    cfc.cfc_list = {Company(1, "Both <Flags> Ltd", "Exempt period", 12.9, true, true),
                    Company(2, "Entity Ltd", "Low profits", -0.5, false, true),
                    Company(3, "Plain Ltd", "", 100, true, true),
                    Company(4, "Other Ltd", "Other exemption", 50, false, false)};
    // The description must be set before the next statement, which copies the company into the
    // second list; set later, it would be missing from the copy that the second table prints.
    cfc.cfc_list[3].exemption_description = "Held for a month";
    cfc.other_exemption_list = {cfc.cfc_list[3]};
    // The totals are stored, not added up by this helper: four companies at 1,900 make 7,600.
    cfc.tax_on_chargeable_profits_total = 7600;
    cfc.cfc_charge_total = 7600;
}

// The values separate truncation from rounding and from flooring: 99.999 gives 99 and not 100,
// -12.9 gives -12 and not -13, and -0.5 gives "0%" without a minus sign.
TEST(ControlledForeignCompaniesPercentage, CutTowardsZero) {
    const struct {
        double in;
        const char* out;
    } cases[] = {{12.9, "12%"}, {-0.5, "0%"}, {0, "0%"}, {100, "100%"}, {-12.9, "-12%"}, {99.999, "99%"}};
    for (const auto& c : cases)
        EXPECT_EQ(CCorpTaxSectionControlledForeignCompanies::PercentageText(c.in), c.out) << c.in;
}

TEST_F(CTAPNotesTest, ControlledForeignCompaniesAreTaggedFromTaxonomy34Only) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // One taxonomy lies below the threshold of 34 and one above it. The printed text is expected
    // to be the same under both; the tags alone differ.
    for (int taxonomy : {12, 40}) {
        SCOPED_TRACE(taxonomy);
        Run<CCorpTaxSectionControlledForeignCompanies>(Day(2022, 4, 1), FillCompanies, taxonomy);
        const std::string n = NoteNumber("ControlledForeignCompanies");
        ASSERT_FALSE(n.empty());
        EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{n + " CONTROLLED FOREIGN COMPANIES"});
        EXPECT_EQ(section_->GetSectionTitle(), "Note " + n + " - Controlled Foreign Companies");
        ASSERT_EQ(TablesOf(*section_).size(), 2u);
        const std::vector<std::string> lines = Lines(0);
        // Seven rows: four companies, a single rule, the totals and a double rule.
        ASSERT_EQ(lines.size(), 7u) << Joined(lines);
        EXPECT_EQ(lines[0], "Both <Flags> Ltd|Jersey|Exempt period|12%|10,000.00|1,900.00| - | - | - |1,900.00");
        // The compared prefix ends inside the chargeable profits, so it covers the percentage
        // column, where -0.5 prints as "0%".
        EXPECT_EQ(lines[1].substr(0, 37), "Entity Ltd|Jersey|Low profits|0%|10,0");
        EXPECT_EQ(lines[2].substr(0, 22), "Plain Ltd|Jersey||100%") << "no exemption: column 3 stays empty";
        EXPECT_EQ(lines[4], "|||||-|-|-|-|-") << "the rule leaves the chargeable profits out";
        EXPECT_EQ(lines[5], "Totals|||||7,600.00||||7,600.00") << "plain numbers: a zero total prints blank";
        EXPECT_EQ(lines[6], "|||||=|=|=|=|=");
        // The second table holds the one company from other_exemption_list, with its own
        // description in place of the general exemption text.
        EXPECT_EQ(Lines(1), std::vector<std::string>{"Other Ltd|Held for a month|"});

        const auto& rows = Table(0).GetRows();
        const bool tagged = taxonomy >= 34;
        using V = std::vector<std::string>;
        EXPECT_EQ(ElementsOf(CellValue(*rows[0], 0)), tagged ? V{"ControlledForeignCompaniesNameOfCFC"} : V{});
        EXPECT_EQ(ElementsOf(CellValue(*rows[0], 2)), tagged ? V{"ControlledForeignCompaniesChapter9Claim"} : V{})
            << "both flags: only the Chapter 9 claim";
        EXPECT_EQ(ElementsOf(CellValue(*rows[1], 2)),
                  tagged ? V{"ControlledForeignCompaniesEntityLevelExemption"} : V{});
        // With no exemption text there is no value in the cell at all, although both flags are set
        // for this company. The flags choose a tag for a text and do not produce one.
        EXPECT_EQ(CellValue(*rows[2], 2), nullptr);
        EXPECT_TRUE(ElementsOf(CellValue(*rows[3], 2)).empty()) << "neither flag: untagged";
        EXPECT_EQ(ElementsOf(CellValue(*rows[0], 4)), tagged ? V{"ControlledForeignCompaniesChargeableProfits"} : V{});
        EXPECT_EQ(ElementsOf(CellValue(*rows[0], 5)), tagged ? V{"ControlledForeignCompaniesTaxChargeable"} : V{});
        EXPECT_EQ(ElementsOf(CellValue(*rows[0], 7)), tagged ? V{"ControlledForeignCompaniesQLRProfits"} : V{})
            << "a zero relief still carries its name";
        // The percentage, creditable tax, ACT and charge columns stay untagged under both
        // taxonomies.
        for (int c : {3, 6, 8, 9}) EXPECT_TRUE(ElementsOf(CellValue(*rows[0], c)).empty()) << c;
        EXPECT_EQ(ElementsOf(CellValue(*Table(1).GetRows()[0], 1)), tagged ? V{"TextNote"} : V{});
        // GetTags()[0] may be read only when tags exist. Under the older taxonomy the lists are
        // empty and indexing them would be undefined, so the context checks stay inside this
        // branch.
        if (tagged) {
            // Each company in its own context; the note in the other-exemption company's.
            const CXBRLContext* first = CellValue(*rows[0], 0)->GetTags()[0].context;
            const CXBRLContext* second = CellValue(*rows[1], 0)->GetTags()[0].context;
            ASSERT_NE(first, nullptr);
            EXPECT_NE(first, second);
            EXPECT_EQ(CellValue(*Table(1).GetRows()[0], 1)->GetTags()[0].context,
                      CellValue(*rows[3], 0)->GetTags()[0].context);
            // The table keeps the name as entered, while the document must hold the angle brackets
            // as entities to remain well-formed markup.
            EXPECT_NE(report_->GetDocument().find("Both &lt;Flags&gt; Ltd"), std::string::npos);
        }
    }
}

TEST_F(CTAPNotesTest, ControlledForeignCompaniesPrintNothingWhenSuppressedOrNoneToReport) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    const struct {
        const char* what;
        bool companies, suppressed;
    } cases[] = {{"suppressed", true, true}, {"no companies", false, false}};
    // Each case has one reason for the note to be absent: companies are present but suppressed, or
    // nothing is suppressed and the list is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run<CCorpTaxSectionControlledForeignCompanies>(
            Day(2022, 4, 1),
            [&](CTAPReportData& d) {
                if (c.companies) FillCompanies(d);
            },
            0, [&](CCorpTaxComputationOptionsModel& o) { o.setSuppressControlledForeignCompanies(c.suppressed, false); });
        EXPECT_FALSE(section_->HasContent());
        EXPECT_TRUE(NoteNumber("ControlledForeignCompanies").empty());
    }
}

TEST_F(CTAPNotesTest, ControlledForeignCompaniesBeforeTheVersion3ReturnPrintNothing) {
    LoadOneYear(Day(2014, 4, 1), Day(2015, 3, 31));
    // The companies are filled in and no option is set, so the earlier period is what keeps the
    // note from printing.
    Run<CCorpTaxSectionControlledForeignCompanies>(Day(2014, 4, 1), FillCompanies);
    EXPECT_FALSE(section_->HasContent());
}

// ---- Losses deduction allowance ----

LossesDeductionAllowanceValueRow Item(const char* label, double trading, double nonTrading, double gains,
                                      double total, bool bold = false) {
    // The values follow the column order trading, non-trading, gains, total. The total is passed
    // in and not calculated, so a test can show whether a note prints the stored figure.
    LossesDeductionAllowanceValueRow r;
    r.label = label;
    r.values[0] = trading;
    r.values[1] = nonTrading;
    r.values[2] = gains;
    r.values[3] = total;
    r.flags[0] = r.flags[1] = bold ? 1 : 0;
    return r;
}

// The defaults describe a CTAP wholly after the reform with restricted losses, a gains column and
// its own allowance. Tests override single fields with designated initialisers, which must follow
// the declaration order.
struct Allowance {
    bool straddles = false, restricted = true, gains = true, group = false, allocation = true;
};

// A CTAP that used property losses brought forward, with the allowance's rows filled by hand.
std::function<void(CTAPReportData&)> FillAllowance(Allowance a) {
    // The options are captured by value because the returned function is called later, during the
    // report, when the parameter no longer exists.
    return [a](CTAPReportData& d) {
        ASSERT_NE(d.propertyLosses, nullptr);
        // This non-zero amount is what lets the note print; a later test sets it back to 0 and
        // expects no note.
        d.propertyLosses->losses_utilised = 500;
        d.propertyLosses->losses_in_current_year = 0;
        LossesDeductionAllowanceReportData& l = *d.lossesDeductionAllowance;
        l.straddles_reform_date = a.straddles;
        l.qualifies_for_relief_allocation = a.allocation;
        l.has_restricted_brought_forward_losses = a.restricted;
        l.uses_chargeable_gains = a.gains;
        l.uses_group_deduction_allowance = a.group;
        l.pre_reform_date_range = "01/07/2016 - 31/03/2017";
        l.post_reform_date_range = "01/04/2017 - 30/06/2017";
        // The row before the reform and the apportioned row are filled whatever the options say,
        // so their absence from a printed table shows the section's own choice and not missing
        // data.
        l.somp_pre_reform_profits = Item("Profits before", 3000, 500, 250, 3750);
        l.corp_modified_profits = Item("Modified profits", 6000, 1000, 500, 7500);
        l.corp_in_year_reliefs = {Item("Group relief", 100, 0, 0, 100)};
        l.corp_in_year_reliefs_total = Item("In-year reliefs", 100, 0, 0, 100, true);
        l.corp_qualifying_profit = Item("Qualifying profit", 5900, 1000, 500, 7400);
        // A quarter of the qualifying profit: 5,900 becomes 1,475 and 7,400 becomes 1,850. That
        // matches the three months of twelve which the two date ranges place after the reform.
        l.corp_apportioned_qualifying_profit = Item("Apportioned", 1475, 250, 125, 1850);
        l.corp_apportioned_qualifying_profit_given = 1;
        l.deduction_allowance = Item("Deductions allowance", 1000, 0, 0, 1000, true);
        l.corp_relevant_profits = Item("Relevant profits", 4900, 1000, 500, 6400);
        // Set by hand and not half of the relevant profits: half of 4,900 would be 2,450. The
        // expected 2,000 therefore shows that the note prints the stored row without recalculating
        // it.
        l.corm_relevant_profits_50_percent = Item("50% above", 2000, 500, 200, 2700);
        l.corm_relevant_maximum = Item("Relevant maximum", 3000, 500, 200, 3700);
    };
}

TEST_F(CTAPNotesTest, RestrictionCalculationRowsSignsAndTags) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Run<CCorpTaxSectionLossesDeductionAllowance>(Day(2022, 4, 1), FillAllowance({}));
    const std::string n = NoteNumber("LossesDeductionAllowance");
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(HeadingsOf(*section_),
              std::vector<std::string>{n + " CALCULATION OF BROUGHT FORWARD LOSSES RESTRICTION"});
    EXPECT_EQ(section_->GetSectionTitle(), "Note " + n + " - Calculation of Brought Forward Losses Restriction");
    // The sign comes from the row's role and not from the data. The stored allowance of 1,000
    // prints in brackets where it is deducted, 5,900 - 1,000 = 4,900, and plainly where it is
    // added, 2,000 + 1,000 = 3,000. Zeros print as "0" in this note, not as a dash.
    const std::vector<std::string> expected{
        "Modified profits|6,000|1,000|500|7,500",  // a CTAP wholly after the reform starts here
        "||||",
        "Group relief|100|0|0|100",
        "||||",
        "In-year reliefs|(100)|0|0|(100)",
        "|-|-|-|-",
        "Qualifying profit|5,900|1,000|500|7,400",
        "|-|-|-|-",
        "||||",
        "Deductions allowance|(1,000)|0|0|(1,000)",
        "|-|-|-|-",
        "Relevant profits|4,900|1,000|500|6,400",
        "|-|-|-|-",
        "||||",
        "50% above|2,000|500|200|2,700",
        "Deductions allowance|1,000|0|0|1,000",
        "|-|-|-|-",
        "Relevant maximum|3,000|500|200|3,700",
        "|=|=|=|=",
    };
    EXPECT_EQ(Lines(), expected) << Joined(Lines());
    const CXBRLTableRow& modified = RowOf("Modified profits");
    // The four figures share one element name, so the contexts are what tell the columns apart.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(ElementsOf(CellValue(modified, c)), std::vector<std::string>{"ModifiedProfit"}) << c;
    // Here the element name itself depends on the column, and the total column has no tag.
    const CXBRLTableRow& reliefs = RowOf("In-year reliefs");
    EXPECT_EQ(ElementsOf(CellValue(reliefs, 1)), std::vector<std::string>{"InYearReliefsAllocatedToTradingProfits"});
    EXPECT_EQ(ElementsOf(CellValue(reliefs, 3)), std::vector<std::string>{"InYearReliefsAllocatedToChargeableGains"});
    EXPECT_TRUE(ElementsOf(CellValue(reliefs, 4)).empty());
    EXPECT_TRUE(CellValue(reliefs, 1)->IsBold());
    EXPECT_EQ(ElementsOf(CellValue(RowOf("Relevant maximum"), 4)),
              std::vector<std::string>{"ProfitsThatCanBeCoveredByBroughtForwardLosses"});
    // The first deduction allowance row is tagged, the second is not.
    const auto& rows = Table().GetRows();
    // The two allowance rows have the same label, so they are picked by position: index 9 is the
    // deduction and index 15 the addition.
    EXPECT_EQ(ElementsOf(CellValue(*rows[9], 4)), std::vector<std::string>{"DeductionAllowance"});
    EXPECT_TRUE(ElementsOf(CellValue(*rows[15], 4)).empty());
    // Each column in its own context: the trading and the total figures differ.
    EXPECT_NE(CellValue(modified, 1)->GetTags()[0].context, CellValue(modified, 4)->GetTags()[0].context);
}

TEST_F(CTAPNotesTest, AStraddlingCTAPWithoutGainsStartsBeforeTheReform) {
    LoadOneYear(Day(2016, 7, 1), Day(2017, 6, 30));
    // Gains are switched off while the stored totals still include them, so the first row shows
    // 3,000, 500 and 3,750.
    Run<CCorpTaxSectionLossesDeductionAllowance>(Day(2016, 7, 1),
                                                 FillAllowance({.straddles = true, .gains = false, .group = true}));
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 8u) << Joined(lines);
    EXPECT_EQ(Table().GetColumns().size(), 4u) << "no chargeable gains column";
    // A straddling CTAP puts the date range above each part as an underlined heading with empty
    // figure cells.
    EXPECT_EQ(lines[0], "01/07/2016 - 31/03/2017|||");
    EXPECT_TRUE(CellValue(*Table().GetRows()[0], 0)->IsUnderlined());
    EXPECT_EQ(lines[1], "Profits before|3,000|500|3,750");
    EXPECT_EQ(lines[2], "|-|-|-");
    EXPECT_EQ(lines[3], "|||");
    EXPECT_EQ(lines[4], "01/04/2017 - 30/06/2017|||");
    EXPECT_EQ(lines[5], "Modified profits|6,000|1,000|7,500");
    // The apportioned row is printed for a straddling CTAP but is absent from the rows expected
    // for one wholly after the reform, although the stored row is the same.
    EXPECT_NE(FindRow(Table(), "Apportioned", report_->GetContext()), -1);
    EXPECT_EQ(lines.back(), "|=|=|=") << "three figure cells";
    // Without the gains column the total moves from column 4 to column 3, so the column indexes
    // here differ from those in the previous test.
    EXPECT_EQ(ElementsOf(CellValue(RowOf("Profits before"), 3)),
              std::vector<std::string>{"BroughtForwardReliefsAllocatedToPre-lossReformProfits"});
    // With the group option set, the allowance is tagged with the group element instead of
    // DeductionAllowance.
    EXPECT_EQ(ElementsOf(CellValue(*Table().GetRows()[static_cast<std::size_t>(
                                       FindRow(Table(), "Deductions allowance", report_->GetContext()))],
                                   3)),
              std::vector<std::string>{"GroupDeductionAllowance"});
}

TEST_F(CTAPNotesTest, WithoutRestrictedLossesOnlyTheTotalsCarryFigures) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Run<CCorpTaxSectionLossesDeductionAllowance>(Day(2022, 4, 1), FillAllowance({.restricted = false}));
    // The columns stay in place and are left blank, unlike the gains column, which is removed
    // altogether when gains are not used.
    EXPECT_EQ(Table().GetColumns().size(), 5u);
    EXPECT_EQ(Lines()[0], "Modified profits||||7,500");
    EXPECT_EQ(Lines()[5], "||||-") << "the underline only under the total";
}

TEST_F(CTAPNotesTest, WithoutAReliefAllocationTheStatementOfTheAllowance) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Run<CCorpTaxSectionLossesDeductionAllowance>(Day(2022, 4, 1), FillAllowance({.allocation = false}));
    const std::string n = NoteNumber("LossesDeductionAllowance");
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{n + " STATEMENT OF LOSSES DEDUCTION ALLOWANCE"});
    EXPECT_EQ(section_->GetSectionTitle(), "Note " + n + " - Statement of Losses Deduction Allowance");
    // The statement is a single row whose amount stands in the last cell, positive because nothing
    // is deducted from here.
    EXPECT_EQ(Lines(), std::vector<std::string>{"Deductions allowance|||1,000"});
    EXPECT_EQ(ElementsOf(CellValue(*Table().GetRows()[0], 3)), std::vector<std::string>{"DeductionAllowance"});
}

TEST_F(CTAPNotesTest, LossesDeductionAllowanceNothingWhenSuppressedOrNoLossEnters) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Run<CCorpTaxSectionLossesDeductionAllowance>(Day(2022, 4, 1), FillAllowance({}), 0,
                                                 [](CCorpTaxComputationOptionsModel& o) {
                                                     o.setSuppressLossesDeductionAllowance(true, false);
                                                 });
    EXPECT_FALSE(section_->HasContent());
    EXPECT_TRUE(NoteNumber("LossesDeductionAllowance").empty());
    // The normal data is filled in first and one amount is then zeroed. The order matters, as
    // FillAllowance writes 500 into the same field.
    Run<CCorpTaxSectionLossesDeductionAllowance>(Day(2022, 4, 1), [](CTAPReportData& d) {
        FillAllowance({})(d);
        d.propertyLosses->losses_utilised = 0;  // no kind of loss enters the allowance
    });
    EXPECT_FALSE(section_->HasContent());
    EXPECT_TRUE(NoteNumber("LossesDeductionAllowance").empty());
}

// ---- Structures and buildings allowance ----

StructuresAndBuildingsDetailsWrapper Structure(std::uint32_t number, std::uint32_t trade, const char* description,
                                               double expenditure, double allowance) {
    StructuresAndBuildingsDetailsWrapper s;
    s.building_number = number;
    s.trade_id = trade;
    s.description = description;
    s.date_of_acquisition = static_cast<std::uint32_t>(Day(2021, 5, 1));
    s.date_brought_into_use = static_cast<std::uint32_t>(Day(2021, 6, 1));
    s.qualifying_expenditure = expenditure;
    s.wdv_brought_forward = 0;
    s.writing_down_allowance = allowance;
    // The carried forward value follows from the other two because nothing is brought forward:
    // 100,000 - 3,000 = 97,000.
    s.wdv_carried_forward = expenditure - allowance;
    return s;
}

class StructuresNoteTest : public CTAPNotesTest {
protected:
    // The structures go into storage under the client and period held in g_CTaxCurrency, so the
    // year must be loaded first. This note then needs no setUp to change the CTAP's record.
    void Store(const std::vector<StructuresAndBuildingsDetailsWrapper>& structures) {
        ASSERT_TRUE(btba010_store_structures(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, structures));
    }
};

TEST_F(StructuresNoteTest, OneTradesTableThenTheWritingDownAllowance) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Store({Structure(1, 0, "Warehouse & <yard>", 100000, 3000), Structure(2, 0, "Office", 50000, 1500)});
    // These two taxonomies lie on either side of the change: 34 prints the note without tags on
    // the structures and 35 adds them.
    for (int taxonomy : {34, 35}) {
        SCOPED_TRACE(taxonomy);
        Run<CCorpTaxSectionStructuresAndBuildingsAllowance>(Day(2022, 4, 1), nullptr, taxonomy);
        const std::string n = NoteNumber("StructuresAndBuildings");
        ASSERT_FALSE(n.empty());
        EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{n + " STRUCTURES AND BUILDINGS ALLOWANCE"});
        EXPECT_EQ(section_->GetSectionTitle(), "Note " + n + " - Structures And Buildings Allowance");
        ASSERT_EQ(TablesOf(*section_).size(), 2u);
        // The totals add the two structures: 100,000 + 50,000 = 150,000 and 97,000 + 48,500 =
        // 145,500. The ninth cell is empty in all rows, rules included.
        const std::vector<std::string> expected{
            "Warehouse & <yard>|01/05/2021|01/06/2021|100,000| - |3,000| - |97,000|| - ",
            "Office|01/05/2021|01/06/2021|50,000| - |1,500| - |48,500|| - ",
            "|||-|-|-|-|-||-",
            "|||150,000| - |4,500| - |145,500|| - ",
            "|||=|=|=|=|=||=",
        };
        EXPECT_EQ(Lines(0), expected) << Joined(Lines(0));
        // The second table carries the total allowance, 3,000 + 1,500, with a pound sign that the
        // first table does not show.
        EXPECT_EQ(Lines(1), std::vector<std::string>{"Writing down allowances||\u00a34,500"});
        const CXBRLTableRow& first = *Table(0).GetRows()[0];
        if (taxonomy < 35) {
            for (int c = 0; c < 10; ++c) EXPECT_TRUE(ElementsOf(CellValue(first, c)).empty()) << c;
            // The remaining checks read the first tag of a cell, which does not exist under the
            // older taxonomy.
            continue;
        }
        EXPECT_EQ(ElementsOf(CellValue(first, 0)),
                  std::vector<std::string>{"StructuresAndBuildingsAllowanceDescriptionOfAsset"});
        EXPECT_EQ(ElementsOf(CellValue(first, 1)),
                  std::vector<std::string>{"StructuresAndBuildingsAllowanceDateOfAcquisition"});
        EXPECT_EQ(ElementsOf(CellValue(first, 4)), ElementsOf(CellValue(first, 7)))
            << "brought and carried forward share the name";
        // The shared name makes the context the only thing that separates the opening value from
        // the closing one.
        EXPECT_NE(CellValue(first, 4)->GetTags()[0].context, CellValue(first, 7)->GetTags()[0].context);
        EXPECT_EQ(ElementsOf(CellValue(first, 6)),
                  std::vector<std::string>{"StructuresAndBuildingsAllowanceNotionalWritingDownAllowances"})
            << "a zero amount still carries its name";
        EXPECT_TRUE(ElementsOf(CellValue(first, 9)).empty());
        EXPECT_NE(report_->GetDocument().find("Warehouse &amp; &lt;yard&gt;"), std::string::npos);
        // Structures are told apart by context as well, since their descriptions use the same
        // element.
        EXPECT_NE(CellValue(first, 0)->GetTags()[0].context,
                  CellValue(*Table(0).GetRows()[1], 0)->GetTags()[0].context);
    }
}

TEST_F(StructuresNoteTest, NoNoteWithoutStructuresOrWithTheTradeComputationSuppressed) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // This run has to come before Store, while the period still has no structures.
    Run<CCorpTaxSectionStructuresAndBuildingsAllowance>(Day(2022, 4, 1), nullptr);
    EXPECT_FALSE(section_->HasContent());
    Store({Structure(1, 0, "Shed", 1000, 30)});
    Run<CCorpTaxSectionStructuresAndBuildingsAllowance>(Day(2022, 4, 1), nullptr, 0,
                                                        [](CCorpTaxComputationOptionsModel& o) {
                                                            // The note has no option of its own in this test;
                                                            // suppressing the trade computation takes it away
                                                            // too, although a structure is now stored.
                                                            o.setSuppressTradeComputation(true, false);
                                                        });
    EXPECT_FALSE(section_->HasContent());
    EXPECT_TRUE(NoteNumber("StructuresAndBuildings").empty());
}

TEST_F(StructuresNoteTest, AFailingWrapperLeavesNoNoteAndIsReported) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // The byte 0xff cannot occur in UTF-8 text. The first structure is an ordinary one, so the
    // test shows that a single unreadable record removes the whole note.
    Store({Structure(1, 0, "Shed", 1000, 30), Structure(2, 0, "Bad \xff name", 2000, 60)});
    // Errors left from earlier work are dropped, so the message searched for below can only come
    // from this run.
    kq::ClearErrors();
    StructuresAndBuildingsAllowanceData* seen = nullptr;
    // Capturing the record proves that it was created, so the missing note is due to the failed
    // read and not to an absent record.
    Run<CCorpTaxSectionStructuresAndBuildingsAllowance>(Day(2022, 4, 1),
                                                        [&](CTAPReportData& d) { seen = d.structuresAndBuildings; });
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(section_->HasContent()) << "no half-read structure is printed";
    EXPECT_TRUE(NoteNumber("StructuresAndBuildings").empty());
    bool reported = false;
    for (const kq::ErrorReport& r : kq::Errors())
        reported = reported || r.message.find("structures and buildings allowance could not be read") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(StructuresNoteTest, RecordTotalsByTradeAndTheStructuresOfATrade) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // Trade 2 owns the first and third structures with another trade's between them, so the lookup
    // must filter by trade and keep the stored order.
    Store({Structure(1, 2, "A", 1000, 30), Structure(2, 1, "B", 2000, 60), Structure(3, 2, "C", 500, 15)});
    CCTAP* ctap = g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1);
    StructuresAndBuildingsAllowanceData data(&g_CTaxCurrency, ctap, nullptr);
    // Constructing the record reads nothing: it reports no structures until Fill has run, even
    // though three are already stored.
    EXPECT_FALSE(data.HasStructures());
    ASSERT_TRUE(data.Fill());
    EXPECT_TRUE(data.HasStructures());
    std::vector<StructuresAndBuildingsDetailsWrapper> ofTrade;
    data.GetStructuresForTrade(ofTrade, 2);
    ASSERT_EQ(ofTrade.size(), 2u);
    EXPECT_EQ(ofTrade[0].description, "A");
    EXPECT_EQ(ofTrade[1].description, "C");
    EXPECT_DOUBLE_EQ(data.GetQualifyingExpenditureTotal(2), 1500);
    EXPECT_DOUBLE_EQ(data.GetWDATotal(1), 60);
    // Trade 2 carries forward 970 + 485 = 1,455, which are 1,000 - 30 and 500 - 15.
    EXPECT_DOUBLE_EQ(data.GetWDVCarriedForwardTotal(2), 1455);
    EXPECT_DOUBLE_EQ(data.GetWDATotal(7), 0) << "a trade without structures";
    // The vector still holds trade 2's structures from above, so an empty result shows that the
    // call clears old contents before it fills.
    data.GetStructuresForTrade(ofTrade, 7);
    EXPECT_TRUE(ofTrade.empty());
}

}  // namespace
