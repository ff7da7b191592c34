// The user's notes, the warnings, the advance corporation tax and shadow ACT notes, the research and development
// expenditure credit and the account analysis of the non-dimensional tagged computation of a 2012 CTAP: which rows
// stand in which column, the note keys they share, and when each is left out.
#include <string>
#include <vector>

#include "busobjects/AboveTheLine.h"
#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "notes_fixture.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"

namespace {

using namespace notestest;
using Notes = CCorpTaxSectionNotesNonDimensional;
using Warnings = CCorpTaxSectionWarningsNonDimensional;
using ACT = CCorpTaxSectionAdvanceCorporationTaxNonDimensional;
using ShadowACT = CCorpTaxSectionShadowACTCalcNonDimensional;
using Credit = CCorpTaxSectionAboveTheLineNonDimensional;
using AccountAnalysis = CCorpTaxSectionAccountAnalysisNonDimensional;

// Checks six kinds of note by running the whole report for a client with one 2012 CTAP and
// comparing the printed rows. Most tests hand Run a function that overwrites the calculators'
// figures once the report has built its sections; the expenditure credit and the account analysis
// are stored beforehand and read during the run. After a run, Printed, LinesOf, TableOf and
// NoteNumber look into the report that Run keeps. Each Run replaces that report, so references
// into its sections and tables must be fetched again afterwards.
class NotesACTCreditNonDimensionalTest : public NotesNonDimensionalTest {
protected:
    // The base set-up comes first, then the year is loaded. From here on g_CTaxCurrency identifies
    // the loaded client and period, which SetOption, StoreCredit and Run all use.
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
    // Joins the rows of all the section's tables into one list, because the warnings are spread
    // over tables with different numbers of columns. Table boundaries are not marked, but the bars
    // show the width: "a|" is a row of two columns and "|||" an empty row of four.
    std::vector<std::string> AllLines(const CXBRLSection& section) const {
        std::vector<std::string> out;
        for (const CXBRLTable* t : TablesOf(section))
            for (const std::string& line : RowLines(*t, Context())) out.push_back(line);
        return out;
    }
    // Must be called before Run, as the report takes the credit from this store and not from the
    // figures function. A failed ASSERT here ends only this helper; the calling test is marked as
    // failed but continues.
    static void StoreCredit(const AboveTheLineFigures& figures, const AboveTheLineReportFigures& report) {
        ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, figures, report));
    }
};

// ---- Notes and warnings ------------------------------------------------------------------------------------------

TEST_F(NotesACTCreditNonDimensionalTest, NotesLineByLineThenOneEmptyRow) {
    // The angle brackets and the ampersand test both ends: the row text must come back exactly as
    // entered, while the document made from it must still pass the check inside Run.
    Run([](CTAPReportDataNonDimensional& d) {
        d.notes->has_notes = 1;
        d.notes->lines = {"Dividend of <5,000> & more", "\r\n", "Second line"};
    });
    ASSERT_TRUE(Printed<Notes>());
    // The number is looked up and not written out, so the test does not depend on how many notes
    // were registered before this one.
    const std::string number = NoteNumber("Notes");
    EXPECT_EQ(HeadingsOf(Note<Notes>()), std::vector<std::string>{number + " Notes "});
    EXPECT_EQ(Note<Notes>().GetSectionTitle(), "Note " + number + " - Notes");
    EXPECT_EQ(Columns(TableOf<Notes>()), (std::vector<std::pair<int, unsigned>>{{80, 17}}));
    // Three lines give four rows, because the section closes with an empty row of its own. The
    // line holding just a line break is kept as a row and not dropped.
    EXPECT_EQ(LinesOf<Notes>(), (std::vector<std::string>{"Dividend of <5,000> & more", "\r\n", "Second line", ""}));

    // The flag with no lines: heading, title and the empty row; no flag: nothing.
    Run([](CTAPReportDataNonDimensional& d) { d.notes->has_notes = 1; });
    EXPECT_EQ(LinesOf<Notes>(), std::vector<std::string>{""});
    // Each Run builds a new report, so has_notes from the run before is not carried over. The
    // lines are present here but the flag is unset, and the flag decides.
    Run([](CTAPReportDataNonDimensional& d) { d.notes->lines = {"kept but not flagged"}; });
    EXPECT_FALSE(Printed<Notes>());
    EXPECT_TRUE(NoteNumber("Notes").empty());
}

TEST_F(NotesACTCreditNonDimensionalTest, WarningsOfTheAdditionsCheck) {
    // The expected rows depend on the number of additions lines: none gives NIL beside the
    // caption, one gives the line alone, and two or more give rules and a total. With two lines,
    // 4,000 and 500 lead to the 4,500 row.
    const struct {
        const char* name;
        std::vector<AdditionsCheckLine> lines;
        std::vector<std::string> expected;
    } cases[] = {
        // No accounts-production additions: the nil line closes the check.
        {"none in accounts production",
         {},
         {"CAPITAL ALLOWANCES COMPUTATION -", "<message>", "", "Additions registered in Vazivudi Rur|5,000", "|",
          "Additions registered in Ruvizevo Duzedorada:|NIL", "|",
          "    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"}},
        // Exactly one: no rules and no total row.
        {"one addition",
         {{1200, "Plant", 4000}},
         {"CAPITAL ALLOWANCES COMPUTATION -", "<message>", "", "Additions registered in Vazivudi Rur|5,000", "|",
          "Additions registered in Ruvizevo Duzedorada:", "1,200|Plant|4,000|", "|||", "|||",
          "    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"}},
        {"two additions",
         {{1200, "Plant", 4000}, {1210, "Vans", 500}},
         {"CAPITAL ALLOWANCES COMPUTATION -", "<message>", "", "Additions registered in Vazivudi Rur|5,000", "|",
          "Additions registered in Ruvizevo Duzedorada:", "1,200|Plant|4,000|", "1,210|Vans|500|", "||-|-", "|||4,500",
          "||=|=", "|||", "    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            CorpTaxCalcWarnings& w = *d.warnings;
            w.additions_warning = 1;
            w.additions_per_fixed_assets = 5000;
            w.additions_lines = c.lines;
            // The total is supplied by the test and not added up by the note. It is left at 0 for
            // fewer than two lines, where no total row is expected.
            w.additions_lines_total = c.lines.size() > 1 ? 4500 : 0;
        });
        ASSERT_TRUE(Printed<Warnings>());
        // The second line is the check's message, whatever the check found.
        std::vector<std::string> expected = c.expected;
        // Fills the "<message>" placeholder at index 1 with the calculator's own text, so its
        // wording is not repeated here. The case table is const, which is why a copy is changed.
        expected[1] = Data().warnings->GetAdditionsMessage();
        EXPECT_EQ(AllLines(Note<Warnings>()), expected);
        // The currency layout of the business-tax additions.
        const CXBRLTable& amounts = TableOf<Warnings>(1);
        // The first lines have a single column and belong to a table of their own, so the amount
        // of 5,000 is read from the table with index 1, in its first row and second column.
        EXPECT_EQ(CellAt(amounts, 0, 1)->GetUsingString().GetSpec(), kWholeCurrencyLayout);
    }
    // These checks read the report left by the last case. The heading and the title do not vary
    // with the additions lines, so they are checked once.
    const std::string number = NoteNumber("Warnings");
    EXPECT_EQ(HeadingsOf(Note<Warnings>()), std::vector<std::string>{number + " *** WARNINGS ***"});
    EXPECT_EQ(Note<Warnings>().GetSectionTitle(), "Note " + number + " - Warnings");
    // ncd_warnings was not set in these runs, so the note must not end with the embedded
    // distributions warnings.
    EXPECT_FALSE(Note<Warnings>().GetBlocks().back().fragment);
}

TEST_F(NotesACTCreditNonDimensionalTest, TheAdditionWarningSwitchLeavesOutEveryWarning) {
    // The option is saved for the loaded client and period, so it has to be in place before Run
    // processes the report.
    SetOption(&CCorpTaxComputationOptionsModel::setSCAAW);
    // Both kinds of warning are raised on purpose: the switch is named for the additions, but it
    // must silence the distributions warnings as well and leave no note key registered.
    Run([](CTAPReportDataNonDimensional& d) {
        d.warnings->additions_warning = 1;
        d.warnings->ncd_warnings = 1;
    });
    EXPECT_FALSE(Printed<Warnings>());
    EXPECT_TRUE(NoteNumber("Warnings").empty());
}

TEST_F(NotesACTCreditNonDimensionalTest, DistributionsWarningsAloneGiveTheFragment) {
    // additions_warning stays unset, so no table of the additions check may appear. That is why
    // exactly two blocks are expected below.
    Run([](CTAPReportDataNonDimensional& d) { d.warnings->ncd_warnings = 1; });
    ASSERT_TRUE(Printed<Warnings>());
    const auto& blocks = Note<Warnings>().GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);  // the heading and the fragment
    ASSERT_TRUE(blocks[1].fragment);
    EXPECT_EQ(blocks[1].fragment->name, "NonCorporateDistributionsWarnings");
}

// ---- Advance corporation tax ---------------------------------------------------------------------------------------

TEST_F(NotesACTCreditNonDimensionalTest, SummaryOfACTItemsColumnAndTheMaximumSetOff) {
    // The item count chooses the column. A single item goes straight into the last column, while
    // two items stand in the middle column and are followed by a rule and the amount available for
    // offset in the last.
    const struct {
        const char* name;
        std::int32_t items;
        std::vector<std::string> expected;
    } cases[] = {
        // One item: in C, and no "ACT available for offset".
        {"one item",
         1,
         {"Surplus ACT brought forward|||500.00", "ACT utilised (Max setoff)|||200.00", "|||-",
          "Surplus ACT available|||300.00", "|||="}},
        {"two items",
         2,
         {"Surplus ACT brought forward||500.00|", "ACT written off||100.00|", "|||-",
          "ACT available for offset|||600.00", "ACT utilised (Max setoff)|||200.00", "|||-",
          "Surplus ACT available|||300.00", "|||="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            CorpTaxCalcAdvanceCorporationTax& a = *d.advanceCorporationTax;
            a.act_item_count = c.items;
            a.result_record->act_bf = 500;
            a.result_record->act_written_off = c.items == 2 ? 100 : 0;
            a.result_record->act_paid = -20;  // below nil: no row
            // With this field at 0 the set-off is printed as the single row "ACT utilised (Max
            // setoff)". The tests below set it to 1 and get the detailed working under "ACT
            // utilised:" instead.
            a.set_off_below_available = 0;
            // Given in both cases but printed only with two items, so the first case also proves
            // that the row is left out by the item count and not by a nil amount.
            a.act_available_for_offset = 600;
            a.act_utilised = 200;
            // The note prints this figure as given and does not recompute it: with two items 600
            // less 200 would be 400, yet the row is expected to show 300.00.
            a.surplus_act_available = 300;
        });
        ASSERT_TRUE(Printed<ACT>());
        EXPECT_EQ(LinesOf<ACT>(), c.expected);
        const CXBRLTable& t = TableOf<ACT>();
        // The last row is the double rule, so the surplus stands in the row before it, in the last
        // column.
        EXPECT_EQ(CellAt(t, t.GetRows().size() - 2, 3)->GetUsingString().GetSpec(), kPenceCurrencyLayout);
    }
    EXPECT_EQ(Columns(TableOf<ACT>()), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 6}, {10, 6}, {10, 6}}));
    const std::string number = NoteNumber("AdvanceCorporationTax");
    EXPECT_EQ(HeadingsOf(Note<ACT>()), std::vector<std::string>{number + " SUMMARY OF ADVANCE CORPORATION TAX"});
    EXPECT_EQ(Note<ACT>().GetSectionTitle(), "Note " + number + " - Summary Of Advance Corporation Tax");
    // This reads the table of the last case, with two items. With one item the first row has
    // nothing in column 2, so reordering the cases would break this line.
    EXPECT_EQ(CellAt(TableOf<ACT>(), 0, 2)->GetUsingString().GetSpec(), kNarrowPenceZeroLayout);
}

TEST_F(NotesACTCreditNonDimensionalTest, ApportionedSetOffAndItsShadowACTRows) {
    // With neither flag set, the shadow ACT fills the first part up to its maximum and the rest
    // goes to the second: 250 against 100 gives 100.00 and 150.00, and 60 gives 60.00 and 0.00.
    // With both flags set, or with no shadow ACT, the three rows disappear.
    const struct {
        const char* name;
        bool firstNA, secondNA;
        double shadow;
        std::vector<std::string> shadowRows;  // between the second part's set-off and the maximum
    } cases[] = {
        {"neither part N/A, shadow above the first part",
         false,
         false,
         250,
         {"Less Shadow ACT|100.00|150.00|", "|-|-|", "|0.00|150.00|"}},
        {"neither part N/A, shadow below the first part",
         false,
         false,
         60,
         {"Less Shadow ACT|60.00|0.00|", "|-|-|", "|40.00|300.00|"}},
        {"first part N/A", true, false, 60, {"Less Shadow ACT|25.00|N/A|", "|-|-|", "|40.00|300.00|"}},
        {"second part N/A", false, true, 60, {"Less Shadow ACT|N/A|35.00|", "|-|-|", "|40.00|300.00|"}},
        {"both parts N/A", true, true, 60, {}},
        {"no shadow ACT", false, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            CorpTaxCalcAdvanceCorporationTax& a = *d.advanceCorporationTax;
            a.act_item_count = 1;
            a.result_record->act_paid = 1000;
            a.set_off_below_available = 1;
            // This test sets profit2 and the two day texts and expects a working in two parts. The
            // next test sets none of them and gets a single row with rate_text.
            a.profit2 = 1500;
            a.days_text1 = "90/365";
            a.days_text2 = "275/365";
            a.set_off_text1 = "Maximum set off 20.0% of profit for apportioned days";
            a.set_off_text2 = "Maximum set off 20.0% of profit for apportioned days";
            a.maximum_set_off1 = 100;
            a.maximum_set_off2 = 300;
            a.shadow_act_set_off = c.shadow;
            // These two amounts show up only when exactly one flag is set. before_cut_off alone
            // prints 25.00 and then N/A; straddles_cut_off alone prints N/A and then 35.00.
            // Otherwise the split comes from the shadow ACT total.
            a.shadow_act1 = 25;
            a.shadow_act2 = 35;
            a.before_cut_off = c.firstNA ? 1 : 0;
            a.straddles_cut_off = c.secondNA ? 1 : 0;
            // What remains of each part is supplied, not derived: 100 less 100 and 300 less 150
            // for a shadow ACT of 250, and 100 less 60 and 300 less 0 for 60. The N/A cases keep
            // 40 and 300 whatever the row above them shows.
            a.remaining_set_off1 = c.shadow == 250 ? 0 : 40;
            a.remaining_set_off2 = c.shadow == 250 ? 150 : 300;
            a.maximum_act_set_off = 400;
            // Adds the "Restricted to corporation tax outstanding" row, which shows act_set_off.
            // The surplus fits that figure: 1,000 less 350 is 650.
            a.restricted = 1;
            a.result_record->act_set_off = 350;
            a.surplus_act_available = 650;
        });
        std::vector<std::string> expected{"ACT on dividends paid in year|||1,000.00",
                                          "ACT utilised:|||",
                                          "Apportioned Days|90/365||",
                                          "Maximum set off 20.0% of profit for apportioned days|100.00||",
                                          "Apportioned Days||275/365|",
                                          "Maximum set off 20.0% of profit for apportioned days||300.00|"};
        // The shadow rows go between the second part's set-off and the maximum, so the common head
        // and tail are written once and only the middle differs from case to case.
        expected.insert(expected.end(), c.shadowRows.begin(), c.shadowRows.end());
        for (const char* tail : {"Maximum ACT set off|||400.00", "Restricted to corporation tax outstanding|||350.00",
                                 "|||-", "Surplus ACT available|||650.00", "|||="})
            expected.emplace_back(tail);
        EXPECT_EQ(LinesOf<ACT>(), expected);
    }
}

TEST_F(NotesACTCreditNonDimensionalTest, ShadowACTShareTheSummarysNoteKeyAndCarryBack) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcAdvanceCorporationTax& a = *d.advanceCorporationTax;
        a.act_item_count = 1;
        a.result_record->act_bf = 800;
        a.set_off_below_available = 1;
        a.rate_text = "90,000.00 @ 20.0%";
        a.maximum_set_off1 = 500;
        // The 380.00 expected below is in no field set here: the note works it out as 500 less the
        // shadow ACT of 120.
        a.shadow_act_set_off = 120;
        a.maximum_act_set_off = 500;
        // Adds the carry-back rows: the surplus of 300, the 300 carried back, and a second surplus
        // row. surplus_act_available is left unset, so that last row prints NIL.
        a.carried_back = 1;
        a.surplus_before_carry_back = 300;
        a.result_record->act_carried_back = 300;
        // Two items put the shadow note's amounts in the middle column. The figures agree with
        // each other: 100 and 50 make 150, and 150 less 120 leaves 30.
        a.shadow_item_count = 2;
        a.result_record->shadow_act_bf = 100;
        a.result_record->shadow_act_paid = 50;
        a.shadow_act_available = 150;
        a.result_record->shadow_act_set_off = 120;
        a.shadow_act_carried_forward = 30;
    });
    ASSERT_TRUE(Printed<ACT>());
    ASSERT_TRUE(Printed<ShadowACT>());
    EXPECT_EQ(LinesOf<ACT>(),
              (std::vector<std::string>{"Surplus ACT brought forward|||800.00", "ACT utilised:|||",
                                        "90,000.00 @ 20.0%||500.00|", "Less Shadow ACT||120.00|", "|||-", "|||380.00",
                                        "Maximum ACT set off|||500.00", "|||-", "Surplus ACT available|||300.00",
                                        "ACT carried back|||300.00", "|||-", "Surplus ACT available|||NIL", "|||="}));
    EXPECT_EQ(LinesOf<ShadowACT>(),
              (std::vector<std::string>{
                  "Shadow ACT brought forward||100.00|", "Shadow ACT treated as paid in year||50.00|", "|-||",
                  "Shadow ACT available for set off||150.00|", "Less shadow ACT utilised||120.00|", "||-|",
                  "Shadow ACT carried forward||30.00|", "||-|"}));
    // One key for both notes.
    int keys = 0;
    // Counts every key that contains the name, not just an exact match, so a separate key for the
    // shadow note with a prefix or suffix would be noticed too.
    for (const auto& [key, n] : Context()->GetNotes())
        if (key.find("AdvanceCorporationTax") != std::string::npos) ++keys;
    EXPECT_EQ(keys, 1);
    const std::string number = NoteNumber("AdvanceCorporationTax");
    EXPECT_EQ(Note<ShadowACT>().GetSectionTitle(), "Note " + number + " - Shadow ACT Calculation");
    EXPECT_EQ(HeadingsOf(Note<ShadowACT>()), std::vector<std::string>{number + " SHADOW ACT CALCULATION"});
}

TEST_F(NotesACTCreditNonDimensionalTest, NoACTNotesWithoutTheirItems) {
    // Run without figures leaves both item counts unset. Neither note may print, and the key they
    // share must not be registered either.
    Run();
    EXPECT_FALSE(Printed<ACT>());
    EXPECT_FALSE(Printed<ShadowACT>());
    EXPECT_TRUE(NoteNumber("AdvanceCorporationTax").empty());
}

// ---- Research and development expenditure credit -------------------------------------------------------------------

TEST_F(NotesACTCreditNonDimensionalTest, CreditRowsAboveNilWithTheirTagsAndBlankRows) {
    AboveTheLineFigures f;
    f.QualifyingExpenditurePreApril2015 = 40000;
    f.CalculatedTaxCredit = 4000;
    f.AboveTheLineTaxCredit = 0;  // the bold row and both its blank rows go
    f.SurrenderedToGroup = -5;    // never printed
    f.PAYEAndClass1Liabilities = 900;
    AboveTheLineReportFigures r;
    r.ExpenditureCreditCarriedForward = 2500;
    r.ConditionalPayableTaxCredit = 1500;
    r.ShouldPrintReport = true;
    StoreCredit(f, r);
    // No figures function is passed: the stored record alone must make the note appear.
    Run();
    ASSERT_TRUE(Printed<Credit>());
    const std::string number = NoteNumber("AboveTheLine");
    EXPECT_EQ(HeadingsOf(Note<Credit>()),
              std::vector<std::string>{number + " RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT"});
    EXPECT_EQ(Note<Credit>().GetSectionTitle(), "Note " + number + " - Research and Development expenditure credit");
    // Rows without an amount above nil vanish together with their blank rows. What remains fixes
    // the positions used below: row 4 is the credit carried forward and row 6 the payable credit.
    EXPECT_EQ(LinesOf<Credit>(),
              (std::vector<std::string>{"Qualifying expenditure|40,000.00", "Calculated tax credit|4,000.00", "|",
                                        "PAYE and Class 1 NIC liabilities for the period|900.00",
                                        "Expenditure credit c/fwd to the next period|2,500.00", "|",
                                        "Conditional payable tax credit|1,500.00", "|"}));
    const CXBRLTable& t = TableOf<Credit>();
    EXPECT_EQ(TagOf(CellAt(t, 0, 1)),
              InYear("TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep1CTLiabilityOfAP", Money()));
    EXPECT_TRUE(Untagged(CellAt(t, 1, 1)));
    EXPECT_EQ(TagOf(CellAt(t, 4, 1)),
              InYear("TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep3CarriedForward", Money()));
    EXPECT_EQ(TagOf(CellAt(t, 6, 1)),
              InYear("TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep7AmountPayable", Money()));
    EXPECT_TRUE(CellAt(t, 6, 1)->IsBold());
    EXPECT_TRUE(CellAt(t, 6, 0)->IsBold());
    EXPECT_EQ(CellAt(t, 0, 1)->GetUsingString().GetSpec(), kPenceAmountLayout);
}

TEST_F(NotesACTCreditNonDimensionalTest, CreditNotPrintedWithoutTheFlagAndNotionalHeadingAlone) {
    AboveTheLineFigures f;
    f.CalculatedTaxCredit = 4000;
    AboveTheLineReportFigures r;
    // ShouldPrintReport is still unset here, so a calculated credit of 4,000 is not enough to
    // print the note or register its key.
    StoreCredit(f, r);
    Run();
    EXPECT_FALSE(Printed<Credit>());
    EXPECT_TRUE(NoteNumber("AboveTheLine").empty());

    AboveTheLineFigures none;
    r.ShouldPrintReport = true;
    r.ShouldPrintNotionalTaxReportSection = true;
    // Replaces the record stored above: the 4,000 must be gone. With every figure nil, only the
    // notional tax heading is left to print.
    StoreCredit(none, r);
    Run();
    ASSERT_TRUE(Printed<Credit>());
    EXPECT_EQ(LinesOf<Credit>(), std::vector<std::string>{"Allocation of notional tax withheld|"});
    EXPECT_TRUE(CellAt(TableOf<Credit>(), 0, 0)->IsBold());
}

// ---- Account analysis ----------------------------------------------------------------------------------------------

TEST_F(NotesACTCreditNonDimensionalTest, AccountAnalysisFollowsTheCTAPsWithItsAccounts) {
    Run();
    // The analysis is the last entry beside the CTAPs and not one of a CTAP's own notes, so Note,
    // which searches the first CTAP, cannot find it. The section is there even with nothing
    // stored, just without content.
    const auto& contents = report_->GetSections().at(1)->GetSubSections();
    const auto* empty = dynamic_cast<const AccountAnalysis*>(contents.back());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->HasContent());

    using accountanalysis::StoredAccount;
    // The accounts are stored under the client number and the posting entry number, not under the
    // period id that the credit uses.
    ASSERT_TRUE(accountanalysis::ReplaceEntry(
        g_CTaxCurrency.client_ref.client_no, g_CTaxCurrency.posting_entry_no,
        {StoredAccount{true, 3400, 0, "Repairs & <renewals>", {{"Roof", 1800, 1200, 0, 1}, {"Gutter", 75, 0, 0, 0}}}}));
    Run();
    // The second Run destroyed the first report, so the earlier references point to nothing valid
    // and the sections are fetched again.
    const auto& after = report_->GetSections().at(1)->GetSubSections();
    const auto* section = dynamic_cast<const AccountAnalysis*>(after.back());
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(section->HasContent());
    std::string number;
    // NoteNumber puts "CTAP1." before the key, but this note is registered without a CTAP prefix,
    // so the list is searched directly.
    for (const auto& [key, n] : Context()->GetNotes())
        if (key == "AccountAnalysis") number = n;
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(section->GetSectionTitle(), "Note " + number + " - Account Analysis");
    EXPECT_EQ(HeadingsOf(*section), std::vector<std::string>{number + " ACCOUNT ANALYSIS"});
    const auto tables = TablesOf(*section);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_NE(dynamic_cast<const CXBRLTotalingTable*>(tables[0]), nullptr);
    EXPECT_EQ(Heading(*tables[0], 0), "Repairs & <renewals>");
    EXPECT_EQ(Columns(*tables[0]), (std::vector<std::pair<int, unsigned>>{{20, 17}, {15, 18}, {13, 4}, {13, 4}}));
    const std::vector<std::string> lines = RowLines(*tables[0], Context());
    // More rows may follow the account's own lines, so only the first two are compared. Gutter's
    // nil second amount must print as an empty cell and not as 0.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Roof||1,800|1,200");
    EXPECT_EQ(lines[1], "Gutter||75|");
    EXPECT_NE(report_->GetDocument().find("Note " + number + " - Account Analysis"), std::string::npos);
}

}  // namespace
