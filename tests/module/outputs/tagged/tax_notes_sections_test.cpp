// The summary of advance corporation tax and the research and development expenditure credit notes of the
// dimensional tagged computation over a loaded client: their rows, layouts, tags and contexts, and the CTAPs for
// which they print nothing.
#include "../../computation/steps_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "../../../xbrl/taxonomy_check.h"
#include "busobjects/AboveTheLine.h"
#include "bustaxperiod/AccountPeriod.h"
#include "reporting/WrapReporting.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/ContextSet.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {

// A row as text: each cell "column:content", a number with two decimals, "-" a single rule, "=" a double rule.
std::string RowText(const CXBRLTableRow& row) {
    // A row without cells gives an empty string, so a blank spacer row shows up as "" in the
    // expected lists.
    std::string out;
    for (const CXBRLTableRow::Cell& cell : row.GetCells()) {
        if (!out.empty()) out += " | ";
        out += std::to_string(cell.column) + ":";
        // The pointer is borrowed from the cell. Each cell must hold a value, because anything
        // that is not a string is asked for its rule straight away.
        const CXBRLDataValue* v = cell.value.get();
        // The order of the tests matters: text first, then the two rules, and a number as the
        // remaining case. A rule would otherwise be printed as an amount.
        if (const auto* s = dynamic_cast<const CXBRLStringValue*>(v)) {
            out += s->GetText();
        } else if (v->GetRule() == 1) {
            out += "-";
        } else if (v->GetRule() == 2) {
            out += "=";
        } else {
            // The amount is written without thousands separators or currency layout, so 1000
            // becomes "1000.00". Layouts therefore have to be checked separately, through
            // GetUsingString.
            char text[64];
            std::snprintf(text, sizeof text, "%.2f", v->GetNumericValue());
            out += text;
        }
    }
    return out;
}

// Searches exactly one level down, among the subsections of the top sections, and returns the
// first one of the wanted type. A top section itself is not considered. The pointer belongs to the
// report's section tree, so it must not be used after the report is gone. A null result means the
// section was not added at all, which differs from a section that was added but has no content.
template <class Section>
const Section* FindSection(const CCorpTaxReport& report) {
    for (const CXBRLSection* top : report.GetSections())
        for (const CXBRLSection* s : top->GetSubSections())
            if (const auto* found = dynamic_cast<const Section*>(s)) return found;
    return nullptr;
}

// Blocks that carry no table, such as a heading, are skipped. Null means the section has no table,
// so the tests assert on the result before they read rows from it.
const CXBRLTable* TableOf(const CXBRLSection* section) {
    for (const CXBRLSection::Block& b : section->GetBlocks())
        if (b.table) return b.table.get();
    return nullptr;
}

// Rule rows and blank rows are kept, so an index into this list is also the index into GetRows.
// The table must not be null.
std::vector<std::string> Rows(const CXBRLTable* table) {
    std::vector<std::string> rows;
    for (const auto& row : table->GetRows()) rows.push_back(RowText(*row));
    return rows;
}

class TaxNotesSectionsTest : public StepsFixture {
protected:
    // The taxonomy id and the log are reset through static calls and so do not belong to one
    // fixture object. Resetting them here as well as in TearDown keeps a test independent of what
    // ran before it.
    void SetUp() override {
        StepsFixture::SetUp();
        rp_reset();
        WrapReportingFactory::ResetLog();
        CCorpTaxReportContext::ResetTaxonomyId();
    }
    // The base fixture is torn down last, so the resets run while its setup is still in place.
    void TearDown() override {
        CCorpTaxReportContext::ResetTaxonomyId();
        rp_reset();
        WrapReportingFactory::ResetLog();
        StepsFixture::TearDown();
    }
    // The period runs from 1 April 2022 to 31 March 2023, and the tests give the same start date
    // to the report. Tests call this first, then set their figures, and only then run Process,
    // which has to find those figures in place.
    void Load() {
        LoadOneCTAP(Day(2022, 4, 1), Day(2023, 3, 31));
        BuildPostingMaster();
    }
};

// ---- Summary of advance corporation tax ----

TEST_F(TaxNotesSectionsTest, OnlyACTOnDividendsPaidAllSetOff) {
    Load();
    ctap_datastruct* r = Result(1);
    r->act_paid = 1000;
    r->act_set_off = 1000;
    r->pcct = 50000;
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    // The sections can be looked up only after Process has run.
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = FindSection<CCorpTaxSectionAdvanceCorporationTax>(report);
    ASSERT_NE(section, nullptr);
    // The corporation tax chargeable and the trade profit (loss) notes are always notes 1 and 2; the ACT set off is
    // a relief in terms of tax, whose note comes next and takes number 3.
    const auto* reliefs = FindSection<CCorpTaxSectionTaxReliefsAndDeductions>(report);
    ASSERT_NE(reliefs, nullptr);
    EXPECT_EQ(reliefs->GetSectionTitle(), "Note 3 - Reliefs and Deductions in Terms of Tax");
    EXPECT_EQ(section->GetSectionTitle(), "Note 4 - Summary Of Advance Corporation Tax");
    ASSERT_FALSE(section->GetBlocks().empty());
    ASSERT_TRUE(section->GetBlocks()[0].heading);
    EXPECT_EQ(section->GetBlocks()[0].heading->GetText(), "4 SUMMARY OF ADVANCE CORPORATION TAX");
    const CXBRLTable* table = TableOf(section);
    ASSERT_NE(table, nullptr);
    // Four columns are expected although this case fills only 0 and 3. Column 2 is used when there
    // are several ACT items to add up.
    ASSERT_EQ(table->GetColumns().size(), 4u);
    EXPECT_EQ(table->GetColumns()[0]->GetWidth(), 20);
    EXPECT_EQ(table->GetColumns()[3]->GetWidth(), 10);
    // With a single source of ACT the amount goes directly into column 3 and no subtotal is
    // printed. The closing figure is 1000 paid less 1000 set off, giving 0.00, and it is printed
    // even though it is zero.
    const std::vector<std::string> expected{
        "0:ACT on dividends paid in year | 3:1000.00",
        "0:ACT utilised (Max setoff) | 3:1000.00",
        "3:-",
        "0:Surplus ACT available | 3:0.00",
        "3:=",
    };
    EXPECT_EQ(Rows(table), expected);
    // The closing amount carries the currency layout, the others the narrow pence layout.
    EXPECT_EQ(table->GetRows()[3]->GetCells()[1].value->GetUsingString().GetSpec(), PenceCurrencyLayout.GetSpec());
    EXPECT_EQ(table->GetRows()[1]->GetCells()[1].value->GetUsingString().GetSpec(), NarrowPenceZeroLayout.GetSpec());
    EXPECT_TRUE(table->GetRows()[1]->GetCells()[1].value->GetTags().empty());
    EXPECT_TRUE(ctaxtest::CheckTaggedDocument(report.GetDocument()).ok);
}

TEST_F(TaxNotesSectionsTest, TwoACTItemsAreAddedUpAndASurplusCarriedBackShowsTwice) {
    Load();
    ctap_datastruct* r = Result(1);
    // Two sources are needed to bring out the subtotal: 400 + 600 = 1000 available, less 1000 set
    // off, leaves 0.
    r->act_bf = 400;
    r->act_paid = 600;
    r->act_set_off = 1000;
    r->pcct = 50000;
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    // The two items move to column 2, and their sum stands below a rule in column 3, from which
    // the set off is then taken.
    const std::vector<std::string> expected{
        "0:Surplus ACT brought forward | 2:400.00",
        "0:ACT on dividends paid in year | 2:600.00",
        "3:-",
        "0:ACT available for offset | 3:1000.00",
        "0:ACT utilised (Max setoff) | 3:1000.00",
        "3:-",
        "0:Surplus ACT available | 3:0.00",
        "3:=",
    };
    const auto* section = FindSection<CCorpTaxSectionAdvanceCorporationTax>(report);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(TableOf(section), nullptr);
    EXPECT_EQ(Rows(TableOf(section)), expected);
}

TEST_F(TaxNotesSectionsTest, NoACTItemPrintsNothingAndTakesNoNoteNumber) {
    Load();
    Result(1)->shadow_act_bf = 500;  // shadow ACT alone is no ACT item
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = FindSection<CCorpTaxSectionAdvanceCorporationTax>(report);
    ASSERT_NE(section, nullptr);
    // The section object is still part of the report when it has nothing to print, so emptiness is
    // tested with HasContent and not by a null pointer.
    EXPECT_FALSE(section->HasContent());
    // The key is the shadow ACT calculation's alone, which registers the same key for its own note.
    const auto* shadow = FindSection<CCorpTaxSectionShadowACTCalc>(report);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->HasContent());
    // Keys are matched by substring. A count of 2 would mean the empty section had registered a
    // note as well.
    int keys = 0;
    for (const auto& note : report.GetContext()->GetNotes())
        if (note.first.find("AdvanceCorporationTax") != std::string::npos) ++keys;
    EXPECT_EQ(keys, 1);
    // Number 3 follows directly on the two fixed notes, which shows that the empty summary used up
    // no number. No ACT is set off here, so no reliefs note comes in between either.
    EXPECT_EQ(shadow->GetSectionTitle(), "Note 3 - Shadow ACT Calculation");
}

// ---- Research and development expenditure credit ----

class AboveTheLineSectionTest : public TaxNotesSectionsTest {
protected:
    // The figures are filed under the client and period that g_CTaxCurrency holds at the time of
    // the call, for CTAP 1. The report is built from the same g_CTaxCurrency, so this must come
    // after Load and before Process.
    void Store(const AboveTheLineFigures& figures, const AboveTheLineReportFigures& report) {
        ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, figures, report));
    }
};

TEST_F(AboveTheLineSectionTest, TheQualifyingExpenditureOfTheThreeBandsIsTaggedInThePeriodContext) {
    Load();
    AboveTheLineFigures f;
    // The bands differ in size so that a missing one would change the total: 10000 + 60000 + 30000
    // = 100000, printed as one row.
    f.QualifyingExpenditurePreApril2015 = 10000;
    f.QualifyingExpenditurePreApril2020 = 60000;
    f.QualifyingExpenditurePostApril2020 = 30000;
    f.AboveTheLineTaxCredit = 13000;
    f.CalculatedTaxCredit = 13000;
    f.SurrenderedToGroup = -5;  // at or below 0: not printed
    AboveTheLineReportFigures r;
    r.ExpenditureCreditCarriedForward = 2500;
    r.ShouldPrintReport = true;
    Store(f, r);

    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = FindSection<CCorpTaxSectionAboveTheLine>(report);
    ASSERT_NE(section, nullptr);
    // Notes 1 and 2 are the corporation tax chargeable and the trade profit (loss) notes.
    EXPECT_EQ(section->GetSectionTitle(), "Note 3 - Research and Development expenditure credit");
    EXPECT_EQ(section->GetBlocks().at(0).heading->GetText(), "3 RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT");
    const CXBRLTable* table = TableOf(section);
    ASSERT_NE(table, nullptr);
    // The blank rows count when indexing below: the carried forward amount is row 3 and the final
    // credit row 5. The negative group surrender leaves no row behind.
    const std::vector<std::string> expected{
        "0:Qualifying expenditure | 1:100000.00",
        "0:Calculated tax credit | 1:13000.00",
        "",
        "0:Expenditure credit c/fwd to the next period | 1:2500.00",
        "",
        "0:Research and Development expenditure credit | 1:13000.00",
        "",
    };
    EXPECT_EQ(Rows(table), expected);

    ContextSet* set = report.ReportContext().GetCompanyContextSet(1);
    ASSERT_NE(set, nullptr);
    // The qualifying expenditure is no amount applied against the tax: no element of the taxonomies means it.
    const CXBRLDataValue* qualifying = table->GetRows()[0]->GetCells()[1].value.get();
    EXPECT_TRUE(qualifying->GetTags().empty());
    EXPECT_EQ(qualifying->GetUsingString().GetSpec(), PenceAmountLayout.GetSpec());
    const CXBRLDataValue* carried = table->GetRows()[3]->GetCells()[1].value.get();
    ASSERT_EQ(carried->GetTags().size(), 1u);
    // The tag must point to the very context the set hands out, so asking the set again with the
    // same qualifiers has to return the same one.
    EXPECT_EQ(carried->GetTags()[0].context, set->GetCarriedForwardContext(NoQualifiers));
    // This row shows the same 13000.00 as the final credit but stays untagged; the tag belongs to
    // the final credit row.
    EXPECT_TRUE(table->GetRows()[1]->GetCells()[1].value->GetTags().empty());
    const CXBRLDataValue* credit = table->GetRows()[5]->GetCells()[1].value.get();
    ASSERT_EQ(credit->GetTags().size(), 1u);
    EXPECT_EQ(credit->GetTags()[0].element, "AmountOfRDExpenditureCredit");
    EXPECT_EQ(credit->GetTags()[0].context, set->GetPeriodContext(NoQualifiers));
    EXPECT_TRUE(credit->IsBold());
    EXPECT_TRUE(table->GetRows()[5]->GetCells()[0].value->IsBold());

    // The carried-forward fact is the only one in its context.
    const std::string& document = report.GetDocument();
    const std::string cfId = set->GetCarriedForwardContext(NoQualifiers)->GetContextRefId();
    // The search text includes the closing quote, so an id that merely begins with this one is not
    // counted. Stepping on by one character after a hit lets the loop reach the next use.
    std::size_t uses = 0;
    for (std::size_t at = document.find("contextRef=\"" + cfId + "\""); at != std::string::npos;
         at = document.find("contextRef=\"" + cfId + "\"", at + 1))
        ++uses;
    EXPECT_EQ(uses, 1u);
    const auto check = ctaxtest::CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    // The document text has the thousands separator that RowText leaves out, and the total appears
    // there although it carries no tag.
    EXPECT_NE(document.find("100,000.00"), std::string::npos);
}

TEST_F(AboveTheLineSectionTest, TheNotionalTaxHeadingStandsAloneWithoutFigures) {
    Load();
    AboveTheLineFigures f;
    AboveTheLineReportFigures r;
    r.ShouldPrintReport = true;
    r.ShouldPrintNotionalTaxReportSection = true;
    Store(f, r);
    CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = FindSection<CCorpTaxSectionAboveTheLine>(report);
    ASSERT_NE(section, nullptr);
    const CXBRLTable* table = TableOf(section);
    ASSERT_NE(table, nullptr);
    // The whole list is compared, so a zero amount or a blank row after the heading would fail the
    // test.
    EXPECT_EQ(Rows(table), std::vector<std::string>{"0:Allocation of notional tax withheld"});
    EXPECT_TRUE(table->GetRows()[0]->GetCells()[0].value->IsBold());
}

TEST_F(AboveTheLineSectionTest, WithoutThePrintFlagNothingPrintsYetTheContextsExist) {
    Load();
    AboveTheLineFigures f;
    // A positive expenditure is stored so that the missing print flag, and not a lack of figures,
    // is what keeps the note empty.
    f.QualifyingExpenditurePostApril2020 = 30000;
    Store(f, AboveTheLineReportFigures{});
    // The note alone, after its CTAP's data: nothing else asks for the company's contexts.
    struct Report : CCorpTaxReport {
        using CCorpTaxReport::CCorpTaxReport;
        // Replaces the report's own list of sections. The note is placed below the contents
        // section because FindSection looks one level down.
        void BuildSections() override {
            CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContents());
            // The CTAP's data is collected before the note is created. If this fails, the
            // assertion leaves the function, the note is never added, and the lookup after Process
            // fails too.
            ASSERT_TRUE(ReportContext().CollectCTAPData(CCTAPEnumerationSupport(CTAPNo_1)));
            AddSubSection(contents, new CCorpTaxSectionAboveTheLine(CCTAPEnumerationSupport(CTAPNo_1)));
        }
    } report(&g_CTaxCurrency, Day(2022, 4, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto* section = FindSection<CCorpTaxSectionAboveTheLine>(report);
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->HasContent());
    // The fixed notes 1 and 2 are not built in this cut-down report, so the list must be
    // completely empty.
    EXPECT_TRUE(report.GetContext()->GetNotes().empty());
    const CCorpTaxReportContext& context = report.ReportContext();
    // Looking the key up with count does not insert it, so a result of 1 shows that building the
    // report had already created the entry.
    EXPECT_EQ(context.ContextSetSequences.count(CTAPContextKey(HypercubeKind_Company, 1)), 1u);
}

}  // namespace
