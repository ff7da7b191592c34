// The group relief of the dimensional tagged computation: the per-CTAP records of each kind read from the group
// relief claim data, the group relief notes with their claims and analysis tables and tags, and the group and
// consortium and capital allowances reports that share the report context.

#include "sections_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "busobjects/GroupReliefClaim.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/dimensional/SharedContextReports.h"

namespace {

using Orba::Tax::DAL::Wrappers::GroupReliefClaim;
using taggedtest::CellText;
using taggedtest::HeadingsOf;
using taggedtest::RowLines;
using taggedtest::TablesOf;

// The three reference parts are fixed, so that the joined reference always reads "123 / A45 X". A
// test that looks at the printed period passes both dates; the others leave them at 0. The two
// amounts decide whether the row is kept and which tables it leads to.
GroupReliefClaim::GroupReliefRow ClaimRow(const char* name, double currentYear, double broughtForward,
                                          std::int32_t start = 0, std::int32_t end = 0) {
    GroupReliefClaim::GroupReliefRow row;
    row.companyName = name;
    row.periodStart = start;
    row.periodEnd = end;
    row.reference1 = "123";
    row.reference2 = "A45";
    row.reference3 = "X";
    row.currentYearAmount = currentYear;
    row.broughtForwardAmount = broughtForward;
    return row;
}

// A company of the analysis with amount i set to base + i (i in `set`), the others 0.
GroupReliefClaim::SurrenderDetailsRow DetailRow(const char* name, std::initializer_list<std::size_t> set,
                                                double base) {
    GroupReliefClaim::SurrenderDetailsRow row;
    row.companyName = name;
    // The index is added to the base so that each amount shows which position it came from: {0, 8}
    // with base 900 gives 900 at position 0 and 908 at position 8.
    for (std::size_t i : set) row.amounts[i] = base + static_cast<double>(i);
    return row;
}

// Adds the section itself before going down into its subsections, which gives tree order. Sections
// of other types are not added but are still searched, so a match may sit at any depth. The
// section must not be null, as its subsections are read without a check.
template <class Section>
void Collect(const CXBRLSection* section, std::vector<const Section*>& out) {
    if (const auto* found = dynamic_cast<const Section*>(section)) out.push_back(found);
    for (const CXBRLSection* sub : section->GetSubSections()) Collect(sub, out);
}

// Every section of the report of the type, built or not, in tree order.
template <class Section>
std::vector<const Section*> SectionsOf(const CXBRLReport& report) {
    std::vector<const Section*> out;
    for (const CXBRLSection* s : report.GetSections()) Collect(s, out);
    return out;
}

// Returns the first section in tree order that matches both the kind and the CTAP, or null.
// Sections that were not built are found as well, so a result that is not null does not mean that
// a note was printed; tests ask HasContent() for that.
const CCorpTaxSectionGroupRelief* KindSection(const CXBRLReport& report, int kind, CTAPNo ctap = CTAPNo_1) {
    for (const auto* s : SectionsOf<CCorpTaxSectionGroupRelief>(report))
        if (s->GetKind() == kind && s->GetCTAPNo() == ctap) return s;
    return nullptr;
}

class GroupReliefTaggedTest : public TaggedSectionsTest {
protected:
    // Claims are stored through a static call and are not tied to this object, so they are given
    // up here, before the base class tears down its own data.
    void TearDown() override {
        GroupReliefClaim::Forget();
        TaggedSectionsTest::TearDown();
    }
    // Client and period are read from g_CTaxCurrency at the time of the call, so the year has to
    // be loaded first. CTAP code 6 is the code the tests here use for the first CTAP. A failed
    // ASSERT in this helper returns from the helper alone: the test is marked as failed but
    // carries on.
    void Store(int kind, std::vector<GroupReliefClaim::GroupReliefRow> rows,
               std::vector<GroupReliefClaim::SurrenderDetailsRow> details = {}, long ctapCode = 6) {
        ASSERT_TRUE(GroupReliefClaim::Store(g_CTaxCurrency.client_ref.client_no, g_CTaxCurrency.period_id, ctapCode,
                                            static_cast<GroupReliefClaim::GroupReliefType>(kind),
                                            {std::move(rows), std::move(details)}));
    }
    // The name is a fixed-size character field, so the length is capped at 41 and the read stops
    // there even if no terminator is found.
    std::string OwnName() const { return std::string(g_CTaxCurrency.name, strnlen(g_CTaxCurrency.name, 41)); }
};

// ---- The records ----

TEST(GroupReliefDataNames, LegacyPrefixIsRemovedOnceAtTheStartOnly) {
    // The match is case-sensitive and nothing is trimmed, so the blank after the prefix in the
    // second case stays. A name that is just the prefix becomes empty, and a doubled prefix loses
    // its first copy.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"(LEGACY)Alpha Ltd", "Alpha Ltd"},
        {"(LEGACY) Alpha Ltd", " Alpha Ltd"},
        {"(legacy)Alpha Ltd", "(legacy)Alpha Ltd"},
        {"Alpha Ltd(LEGACY)", "Alpha Ltd(LEGACY)"},
        {"(LEGACY)", ""},
        {"(LEGACY)(LEGACY)Beta", "(LEGACY)Beta"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupReliefData::StripLegacyPrefix(c.in), c.out) << c.in;
}

TEST_F(GroupReliefTaggedTest, RecordsOfEachKindAreLoadedIntoTheCTAP) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    auto empty = ClaimRow("Nil Ltd", 0, 0);
    // A brought-forward amount alone is enough to keep this row, and its empty references show
    // what the joined text looks like without parts.
    auto blank = ClaimRow("Blank Ltd", 0, 250);
    blank.reference1 = blank.reference2 = blank.reference3 = "";
    Store(1, {ClaimRow("(LEGACY)Alpha Ltd", 1000, 0, Day(2022, 1, 1), Day(2022, 12, 31)), empty, blank});
    GroupReliefClaim::SurrenderDetailsRow allZero = DetailRow("Zero Ltd", {}, 0);
    // Position 14 is one of the brought-forward amounts, so this row holds 114 there and nothing
    // for the current year.
    GroupReliefClaim::SurrenderDetailsRow bfOnly = DetailRow("(LEGACY)Bf Ltd", {14}, 100);
    Store(2, {ClaimRow("Gamma Ltd", 300, 0)}, {allZero, bfOnly});
    // The analysis row carries an amount of 9 at position 8, so it would show up in the record if
    // the analysis of this kind were read.
    Store(3, {ClaimRow("Delta Ltd", 40, 0)}, {DetailRow("Ignored", {8}, 1)});

    // The context is used directly, without a report. CollectCTAPData has to run before
    // GetCTAPData has a record to give.
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 6);
    ASSERT_TRUE(context.CollectCTAPData(CCTAPEnumerationSupport(CTAPNo_1)));
    const CTAPReportData& data = *context.GetCTAPData(CTAPNo_1);
    ASSERT_NE(data.groupRelief, nullptr);
    ASSERT_EQ(data.groupRelief->size(), 4u);
    // A record exists for all four kinds, even for kind 4, for which nothing was stored. Code that
    // uses the map can call at() but must look at the record's contents.
    for (int kind = 1; kind <= 4; ++kind) ASSERT_EQ(data.groupRelief->count(kind), 1u) << kind;

    const GroupReliefData& claims = *data.groupRelief->at(1);
    EXPECT_EQ(claims.kind, 1);
    EXPECT_TRUE(claims.HasCurrentYearData());
    EXPECT_TRUE(claims.HasBroughtForwardData());
    ASSERT_EQ(claims.claimLines.size(), 2u) << "the row at 0 in both amounts is dropped";
    EXPECT_EQ(claims.claimLines[0].companyName, "Alpha Ltd");
    EXPECT_EQ(claims.claimLines[0].reference, "123 / A45 X");
    EXPECT_EQ(claims.claimLines[0].periodStart.GetDay(), Day(2022, 1, 1));
    // The parts are joined as first, " / ", second, a blank, third. With all three empty, the
    // separators remain: one blank before the slash and two after it.
    EXPECT_EQ(claims.claimLines[1].reference, " /  ");
    EXPECT_DOUBLE_EQ(claims.currentYearTotal, 1000);
    EXPECT_DOUBLE_EQ(claims.broughtForwardTotal, 250);

    const GroupReliefData& surrender = *data.groupRelief->at(2);
    ASSERT_EQ(surrender.surrenderDetailLines.size(), 2u) << "a row of zeros is still kept";
    EXPECT_EQ(surrender.surrenderDetailLines[1].companyName, "Bf Ltd");
    EXPECT_FALSE(surrender.hasCurrentYearDetail);
    EXPECT_TRUE(surrender.hasBroughtForwardDetail);

    const GroupReliefData& euft = *data.groupRelief->at(3);
    EXPECT_EQ(euft.kind, 3);
    EXPECT_EQ(euft.claimLines.size(), 1u);
    EXPECT_TRUE(euft.surrenderDetailLines.empty()) << "the EUFT kinds have no analysis";
    EXPECT_FALSE(euft.hasCurrentYearDetail);
    // The claim of 40 does not count here: the grand total comes from the analysis, which this
    // kind does not have.
    EXPECT_DOUBLE_EQ(euft.GetGrandTotal(), 0);

    const GroupReliefData& none = *data.groupRelief->at(4);
    // Kind 0 marks a record that was not filled, although it is stored under key 4.
    EXPECT_EQ(none.kind, 0);
    EXPECT_TRUE(none.claimLines.empty());
}

TEST_F(GroupReliefTaggedTest, AnalysisTotalsKeepTheBroughtForwardNIAfterTheTradingLosses) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    GroupReliefClaim::SurrenderDetailsRow row;
    row.companyName = "Beta Ltd";
    // All sixteen amounts differ, so a total that lands in the wrong position shows up by its
    // value. With one row the totals equal that row's amounts.
    for (std::size_t i = 0; i < 16; ++i) row.amounts[i] = 100.0 + static_cast<double>(i);  // t_i = 100 + i
    Store(2, {ClaimRow("Beta Ltd", 5, 0)}, {row});
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 6);
    ASSERT_TRUE(context.CollectCTAPData(CCTAPEnumerationSupport(CTAPNo_1)));
    const GroupReliefData& record = *context.GetCTAPData(CTAPNo_1)->groupRelief->at(2);
    // Entry i names the amount that total i is taken from. Positions 0 to 9 stay as they are,
    // amount 15 moves up to position 10, and amounts 10 to 14 each shift down by one, so total 11
    // is amount 10, or 110.
    const int expected[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 10, 11, 12, 13, 14};
    for (std::size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(record.detailTotals[i], 100.0 + expected[i]) << i;
    EXPECT_DOUBLE_EQ(record.GetExcessChargesTotal(), 105);
    EXPECT_DOUBLE_EQ(record.GetExcessPropertyLossesTotal(), 106);
    EXPECT_DOUBLE_EQ(record.GetExcessManagementExpensesTotal(), 107);
    // The grand total is the amount at position 8 as it was given. It is not added up from
    // positions 0 to 7, which would make 828.
    EXPECT_DOUBLE_EQ(record.GetGrandTotal(), 108);
}

// ---- The notes ----

TEST_F(GroupReliefTaggedTest, ClaimWithCurrentYearDataGivesOneClaimsTable) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // The negative row has no printed line but still counts in the total: 12,000 - 500 = 11,500.
    Store(1, {ClaimRow("Beta Ltd", 12000, 0, Day(2022, 1, 1), Day(2022, 12, 31)), ClaimRow("Loss Ltd", -500, 0)});
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = KindSection(report, 1);
    ASSERT_NE(section, nullptr);
    const auto& notes = report.ReportContext().GetNotes();
    std::string number;
    // The note number is looked up by its key, so the test holds wherever the note falls in the
    // numbering. The heading and the section title must both carry this number.
    for (const auto& [key, n] : notes)
        if (key == "CTAP1.GroupReliefClaim") number = n;
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(HeadingsOf(*section), std::vector<std::string>{number + " GROUP RELIEF - Claims to Group Relief"});
    EXPECT_EQ(section->GetSectionTitle(), "Note " + number + " - Group and Consortium");
    const auto tables = TablesOf(*section);
    ASSERT_EQ(tables.size(), 1u) << "no analysis without detail lines";
    const CXBRLReportContext* context = &report.ReportContext();
    // A bar separates the cells. The claim's amount stands in the fourth of five columns and the
    // total in the fifth, with a row of rules after the claims and another after the total.
    const std::vector<std::string> expected{
        "Beta Ltd|01/01/2022 - 31/12/2022|123 / A45 X|12,000|",
        "|=|=|=|",
        "Total amount claimed||||11,500",
        "||||=",
    };
    EXPECT_EQ(RowLines(*tables[0], context), expected) << "the line at -500 is not printed, the total is as given";
    ASSERT_EQ(tables[0]->GetColumns().size(), 5u);
    // A kind without stored rows may be missing from the tree or be there without content; either
    // is accepted.
    for (const auto* kind : {KindSection(report, 2), KindSection(report, 3), KindSection(report, 4)})
        if (kind != nullptr) {
            EXPECT_FALSE(kind->HasContent());
        }
    const std::string& document = report.GetDocument();
    EXPECT_NE(document.find("Beta Ltd"), std::string::npos);
    const auto check = ctaxtest::CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
}

TEST_F(GroupReliefTaggedTest, EUFTWithBroughtForwardDataOnlyPrintsHeadingAndTitle) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // With the current-year amount at 0 and 700 brought forward, the row is kept, so the note has
    // a heading and a title, but no table follows.
    for (int kind : {3, 4}) Store(kind, {ClaimRow("Euro GmbH", 0, 700)});
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    for (int kind : {3, 4}) {
        SCOPED_TRACE(kind);
        const auto* section = KindSection(report, kind);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(HeadingsOf(*section).size(), 1u);
        EXPECT_FALSE(section->GetSectionTitle().empty());
        EXPECT_TRUE(TablesOf(*section).empty());
    }
    // substr(1) drops the note number, which has to be a single digit for the rest to match.
    EXPECT_EQ(HeadingsOf(*KindSection(report, 3))[0].substr(1), " GROUP RELIEF - Claims to EUFT");
}

TEST_F(GroupReliefTaggedTest, SuppressOptionHidesTheNoteOnlyFromTheComputation) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Store(1, {ClaimRow("Beta Ltd", 12000, 0)});
    Store(2, {ClaimRow("Gamma Ltd", 0, 800)});
    {
        CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
        // The option is set after the report is constructed and before Process, which builds the
        // sections.
        report.ReportContext().OptionsModel.setSuppressGroupRelief(true, false);
        ASSERT_TRUE(report.Process(nullptr));
        // The sections remain in the tree, hence no null check; they just have no content.
        for (int kind = 1; kind <= 4; ++kind) EXPECT_FALSE(KindSection(report, kind)->HasContent()) << kind;
        // A suppressed note must not take a number either, or the notes that are printed would
        // show a gap.
        for (const auto& [key, n] : report.ReportContext().GetNotes())
            EXPECT_EQ(key.find("GroupRelief"), std::string::npos) << key;
    }
    // The same stored claims and the same option now go through the group and consortium report,
    // whose sections ignore the option.
    CGroupAndConsortiumReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    report.ReportContext().OptionsModel.setSuppressGroupRelief(true, false);
    ASSERT_TRUE(report.Process(nullptr));
    EXPECT_TRUE(KindSection(report, 1)->HasContent());
    const auto* surrender = KindSection(report, 2);
    ASSERT_TRUE(surrender->HasContent());
    ASSERT_EQ(TablesOf(*surrender).size(), 1u) << "brought-forward claims only";
    // Numbering follows the notes that are printed: the claims note takes 1, so the surrender note
    // gets 2.
    EXPECT_EQ(HeadingsOf(*surrender)[0], "2 GROUP RELIEF - Surrender as Group Relief");
    EXPECT_FALSE(KindSection(report, 3)->HasContent());
    const auto check = ctaxtest::CheckTaggedDocument(report.GetDocument());
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
}

// Kind 2 with current-year and brought-forward analysis under the taxonomy of the period's start.
struct AnalysisCase {
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // or underscores.
    const char* name;
    long start, end;
    // The taxonomy id expected once a report has been constructed for the period starting at
    // start.
    int taxonomy;
};

class GroupReliefAnalysisTest : public GroupReliefTaggedTest, public ::testing::WithParamInterface<AnalysisCase> {};

TEST_P(GroupReliefAnalysisTest, SurrenderTotalsAreTaggedByColumn) {
    const AnalysisCase& c = GetParam();
    LoadOneYear(c.start, c.end);
    GroupReliefClaim::SurrenderDetailsRow full;
    full.companyName = "Claimant Ltd";
    // Amount i is 10 * (i + 1), running from 10 at position 0 to 160 at position 15, so each
    // printed figure can be traced back to its position.
    for (std::size_t i = 0; i < 16; ++i) full.amounts[i] = 10.0 * static_cast<double>(i + 1);
    // Positions 2 and 11 are set to 52 and 61, but the row's own totals at position 8 and in the
    // brought-forward part stay at 0. The total decides whether a row is printed, not its single
    // amounts.
    GroupReliefClaim::SurrenderDetailsRow skipped = DetailRow("Skipped Ltd", {2, 11}, 50);  // totals 0: not printed
    GroupReliefClaim::SurrenderDetailsRow negative = DetailRow("Negative Ltd", {}, 0);
    // A total below zero does print the row, unlike a negative line in the claims table.
    negative.amounts[8] = -120;
    Store(2, {ClaimRow("Claimant Ltd", 500, 300)}, {full, skipped, negative});
    CCorpTaxReport report(&g_CTaxCurrency, c.start, 0);
    // The id is checked before Process because constructing the report has already chosen it. If
    // the wrong one were in use, the tag checks below would fail for a misleading reason.
    ASSERT_EQ(CCorpTaxReportContext::GetTaxonomyId(), c.taxonomy);
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = KindSection(report, 2);
    ASSERT_NE(section, nullptr);
    const auto tables = TablesOf(*section);
    // Index 0 is the claims and 1 the analysis of the current year; 2 and 3 are the same pair for
    // the brought-forward amounts.
    ASSERT_EQ(tables.size(), 4u) << "claims and analysis, current year then brought forward";
    const CXBRLReportContext* context = &report.ReportContext();

    const CXBRLTable& current = *tables[1];
    ASSERT_EQ(current.GetColumns().size(), 10u);
    const auto currentLines = RowLines(current, context);
    ASSERT_EQ(currentLines.size(), 5u) << "two company rows, rules, totals, double rules";
    EXPECT_EQ(currentLines[0].substr(0, OwnName().size()), OwnName()) << "a surrender shows the company's own name";
    // Columns 1 to 8 show a dash for an amount of 0, and column 9 holds the total at position 8,
    // with a negative figure in brackets.
    EXPECT_EQ(currentLines[1], OwnName() + "| - | - | - | - | - | - | - | - |(120)");
    // Two company rows and a row of rules come first, so the totals are at index 3.
    const auto& totals = *current.GetRows()[3];
    EXPECT_EQ(CellText(totals, 0, context), "Total");
    // Entry col - 1 belongs to column col. A null entry means that the column must have no tag,
    // and the empty text for column 6 is a placeholder, as that column has a branch of its own.
    const char* currentElements[9] = {"TradingLossesSurrendered",
                                      nullptr,
                                      "ExcessNon-tradeCapitalAllowancesSurrendered",
                                      "Non-tradingLossesOnIntangibleFixedAssetsSurrendered",
                                      "Non-tradingDeficitSurrendered",
                                      "",
                                      "ExcessUKPropertyBusinessLossesSurrendered",
                                      "ExcessManagementExpensesSurrendered",
                                      "GroupReliefTotalSurrendered"};
    for (int col = 1; col <= 9; ++col) {
        SCOPED_TRACE(col);
        const CXBRLDataValue* v = taggedtest::CellValue(totals, col);
        ASSERT_NE(v, nullptr);
        const auto& tags = v->GetTags();
        if (currentElements[col - 1] == nullptr) {
            EXPECT_TRUE(tags.empty()) << "trading losses NI is never tagged";
        } else if (col == 6) {
            ASSERT_EQ(tags.size(), 2u);
            // Under taxonomy 12 the column's two tags name different elements; under the other one
            // they name the same element twice. The second tag is the same in both cases, so the
            // choice affects the first alone.
            EXPECT_EQ(tags[0].element,
                      c.taxonomy == 12 ? "ExcessChargesSurrendered" : "QualifyingChartitableDonationsSurrendered");
            EXPECT_EQ(tags[1].element, "QualifyingChartitableDonationsSurrendered");
            EXPECT_TRUE(tags[1].flag);
        } else {
            ASSERT_EQ(tags.size(), 1u);
            EXPECT_EQ(tags[0].element, currentElements[col - 1]);
            EXPECT_TRUE(tags[0].flag);
        }
    }
    for (const auto& row : current.GetRows()) {
        // The totals row was checked above and is recognised by its address. Company rows and
        // rules must have no tags, so that the figures are tagged once, in the totals.
        if (row.get() == &totals) continue;
        for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());
    }

    const CXBRLTable& broughtForward = *tables[3];
    ASSERT_EQ(broughtForward.GetColumns().size(), 8u);
    // The row with the negative total has no brought-forward amounts and is not printed here. One
    // company row and the rules come first, so the totals are at index 2, not 3.
    const auto& bfTotals = *broughtForward.GetRows()[2];
    // Column 2 shows line amount 15 and detail total 10; column 3 line amount 10 and detail total 11.
    EXPECT_EQ(taggedtest::CellValue(*broughtForward.GetRows()[0], 2)->GetNumericValue(), 160);
    EXPECT_EQ(taggedtest::CellValue(*broughtForward.GetRows()[0], 3)->GetNumericValue(), 110);
    EXPECT_EQ(taggedtest::CellValue(bfTotals, 2)->GetNumericValue(), 160);
    EXPECT_EQ(taggedtest::CellValue(bfTotals, 3)->GetNumericValue(), 110);
    for (int col = 1; col <= 7; ++col) {
        SCOPED_TRACE(col);
        const auto& tags = taggedtest::CellValue(bfTotals, col)->GetTags();
        const bool taggedColumn = col == 3 || col == 6 || col == 7;
        // The && binds before the ?:, so a tag is expected when both conditions hold. Taxonomy 12
        // gives no tags at all; taxonomy 40 gives one each in columns 3, 6 and 7.
        EXPECT_EQ(tags.size(), c.taxonomy >= 25 && taggedColumn ? 1u : 0u);
    }
    const auto check = ctaxtest::CheckTaggedDocument(report.GetDocument());
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
}

INSTANTIATE_TEST_SUITE_P(Taxonomies, GroupReliefAnalysisTest,
                         ::testing::Values(AnalysisCase{"ct2014", Day(2014, 4, 1), Day(2015, 3, 31), 12},
                                           AnalysisCase{"ctcomp2020", Day(2022, 4, 1), Day(2023, 3, 31), 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupReliefTaggedTest, ClaimAnalysisShowsTheSurrenderingCompaniesUntagged) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    // The amounts are 900 at position 0 and 908 at position 8; the latter is the total that gets
    // the row printed.
    Store(1, {ClaimRow("Beta Ltd", 900, 0)}, {DetailRow("(LEGACY)Beta Ltd", {0, 8}, 900)});
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto tables = TablesOf(*KindSection(report, 1));
    ASSERT_EQ(tables.size(), 2u);
    const auto& rows = tables[1]->GetRows();
    // For a claim the row shows the other company's name, without its prefix, whereas a surrender
    // shows the company's own name.
    EXPECT_EQ(CellText(*rows[0], 0, &report.ReportContext()), "Beta Ltd");
    for (const auto& row : rows)
        for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());
}

// ---- The reports sharing the report context ----

TEST_F(GroupReliefTaggedTest, GroupAndConsortiumSectionsPerCTAPAndPageBreaks) {
    LoadTwoCTAPs();
    {
        CGroupAndConsortiumReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_EQ(report.GetReportTitle(), "Group and Consortium");
        const auto& top = report.GetSections();
        // Two CTAPs with four kinds each. The sections are grouped by CTAP, so index 5 is the
        // second CTAP's kind 2: 5 is not below 4, and 5 % 4 + 1 = 2.
        ASSERT_EQ(top.size(), 8u);
        for (std::size_t i = 0; i < top.size(); ++i) {
            const auto* s = dynamic_cast<const CCorpTaxSectionGroupRelief*>(top[i]);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetCTAPNo(), i < 4 ? CTAPNo_1 : CTAPNo_2);
            EXPECT_EQ(s->GetKind(), static_cast<int>(i % 4) + 1);
            EXPECT_TRUE(s->IgnoresSuppressOption());
            EXPECT_TRUE(s->StartsOnNewPage());
        }
    }
    {
        // The last argument picks one CTAP by its code: 7 is the second, while 0 above took both.
        // With a single CTAP no section starts on a new page.
        CGroupAndConsortiumReport report(&g_CTaxCurrency, Day(2022, 1, 1), 7);
        ASSERT_TRUE(report.Process(nullptr));
        ASSERT_EQ(report.GetSections().size(), 4u);
        for (const CXBRLSection* s : report.GetSections()) {
            // The cast is not checked at run time, so it relies on all top sections of this report
            // being CTAP sections.
            EXPECT_EQ(static_cast<const CCorpTaxSectionCTAP*>(s)->GetCTAPNo(), CTAPNo_2);
            EXPECT_FALSE(s->StartsOnNewPage());
        }
    }
    // A chain of result records shorter than the period's CTAPs ends the loop.
    ctap_datastruct* second = Result(1)->next;
    // The period still has two CTAPs but the chain now ends after the first, so four sections are
    // expected.
    Result(1)->next = nullptr;
    {
        CGroupAndConsortiumReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
        const bool processed = report.Process(nullptr);
        // The chain is restored before the assertion, because a failing ASSERT_TRUE leaves the
        // test at once and the teardown would then meet a shortened chain.
        Result(1)->next = second;
        ASSERT_TRUE(processed);
        EXPECT_EQ(report.GetSections().size(), 4u);
    }
    Result(1)->next = second;
}

TEST_F(GroupReliefTaggedTest, CapitalAllowancesReportOfOneCTAPStartsEachSectionOnANewPage) {
    LoadTwoCTAPs();
    CCorpTaxCapAllowReport report(&g_CTaxCurrency, Day(2022, 12, 31), 6);
    ASSERT_TRUE(report.Process(nullptr));
    EXPECT_EQ(report.GetReportTitle(), "Capital Allowances");
    const auto& top = report.GetSections();
    // The capital allowances come first and the warnings after them, both at the top level.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_NE(dynamic_cast<const CCorpTaxSectionCapitalAllowances*>(top[0]), nullptr);
    EXPECT_NE(dynamic_cast<const CCorpTaxSectionWarnings*>(top[1]), nullptr);
    // Unlike the group and consortium report, this one starts its sections on new pages even when
    // it covers a single CTAP.
    for (const CXBRLSection* s : top) EXPECT_TRUE(s->StartsOnNewPage());
}

}  // namespace
