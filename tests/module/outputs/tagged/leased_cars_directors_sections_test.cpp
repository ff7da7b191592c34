// The schedule of leased expensive cars and the directors' remuneration note of the dimensional tagged computation:
// their blocks, rows and totals, the period lines of a period of several CTAPs, the currency note and the options
// that leave them out. The calculators' figures are put in by hand.
#include "sections_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "bustaxaccounts/AccountTotals.h"
#include "busobjects/MultipleTrade.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace {

using namespace taggedtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// The total is summed while `rows` still holds the amounts; the vector is moved into the table
// afterwards, so swapping the two steps would leave nothing to add. Amounts of 1200 and 0 give a
// total of 1200.
LeasedCarScheduleTable Block(std::vector<LeasedCarScheduleRow> rows) {
    LeasedCarScheduleTable t;
    for (const auto& r : rows) t.total += r.amount;
    t.rows = std::move(rows);
    return t;
}

// The amount carried forward is worked out here, so that a row cannot disagree with itself:
// brought forward less paid plus unpaid. With 5000, 5000 and 2500 it is 5000 - 5000 + 2500 = 2500.
// The amount voted plays no part in it, and an empty name serves for the totals.
DirectorRemunerationRow Director(const char* name, double voted, double bf, double paid, double unpaid) {
    DirectorRemunerationRow r;
    r.name = name;
    r.voted = voted;
    r.brought_forward = bf;
    r.now_paid = paid;
    r.unpaid_this_year = unpaid;
    r.carried_forward = bf - paid + unpaid;
    return r;
}

// Run builds a fresh report holding one section per CTAP, lets the test overwrite the figures
// through a Put, and processes it; Note, Lines and HeadingTexts then read the result. The sections
// are created here and handed to the report, and nothing here deletes them, so the raw pointers
// kept are good for the current run alone.
class LeasedCarsDirectorsSectionsTest : public TaggedSectionsTest {
protected:
    using Put = std::function<void(CTAPReportData&, CTAPNo)>;

    // The posting currency is set through a static call, so it outlasts the test object: without
    // the reset, the test that sets 1 would leave the currency note switched on for the tests
    // after it.
    void TearDown() override {
        report_.reset();
        CAccountTotalHelper::SetPostingCurrency(0);
        TaggedSectionsTest::TearDown();
    }
    // An ASSERT that fails in here leaves this function alone, not the test that called it, so the
    // test goes on to its own checks after a failed Process.
    template <class Section>
    void Run(const Put& put, long date) {
        // make_unique runs before its result is assigned, so without this reset the old report
        // would still exist while the new one is being built. The list of sections is emptied with
        // it, since Note counts from the front.
        report_.reset();
        sections_.clear();
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       // Called once for each CTAP of the report, so
                                                       // position n in sections_ is the n-th CTAP: one
                                                       // entry after LoadOneYear, two after LoadTwoCTAPs.
                                                       auto* s = new Section(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, s);
                                                       sections_.push_back(s);
                                                   });
        // Given before Process, so that it is in place when the sections are built. Tests pass
        // nullptr to leave the figures as they were collected.
        report_->setUp = put;
        ASSERT_TRUE(report_->Process(nullptr));
        // Every run that gets this far has its whole document checked, so a test that compares a
        // few rows also fails on a document the checker turns down. EXPECT rather than ASSERT lets
        // the rows be compared as well.
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    const CXBRLSection& Note(std::size_t ctap = 0) const { return *sections_.at(ctap); }
    std::vector<std::string> Lines(const CXBRLTable& t) const { return RowLines(t, report_->GetContext()); }
    // A column's heading is a list of values printed one under the other; each becomes one string,
    // so "this year" over the pound sign gives two.
    std::vector<std::string> HeadingTexts(const CXBRLTable& t, std::size_t column) const {
        std::vector<std::string> out;
        for (const auto& v : t.GetColumns().at(column)->GetHeading()) out.push_back(v->GetPrintedText(report_->GetContext()));
        return out;
    }
    // No value of the note is tagged.
    void ExpectUntagged(const CXBRLSection& s) const {
        for (const CXBRLTable* t : TablesOf(s))
            for (const auto& row : t->GetRows())
                for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());
    }

    std::unique_ptr<SectionsReport> report_;
    std::vector<CXBRLSection*> sections_;
};

// ---- Leased expensive cars -----------------------------------------------------------------------------------------

TEST_F(LeasedCarsDirectorsSectionsTest, OneTradeOfOneCTAPGivesOneBlockWithoutThePeriodText) {
    LoadOneYear();
    Run<CCorpTaxSectionLeasedExpensiveCars>(
        [](CTAPReportData& data, CTAPNo) {
            auto& c = *data.leasedExpensiveCars;
            // has_cars lets the note print; a count of one CTAP leaves out the period text that
            // the test with two CTAPs expects at the top of each block.
            c.has_cars = 1;
            c.number_of_ctaps = 1;
            c.untied = Block({{"AB12 CDE Saloon", "180 g/km - 15% restricted", 1200},
                              {"XY20 ZZZ Estate", "45 g/km - no restriction", 0}});
        },
        Day(2020, 4, 1));
    EXPECT_EQ(HeadingsOf(Note()), (std::vector<std::string>{"1 SCHEDULE OF LEASED EXPENSIVE CARS "}));
    EXPECT_EQ(Note().GetSectionTitle(), "Note 1 - Schedule Of Leased Expensive Cars");
    const auto tables = TablesOf(Note());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(HeadingTexts(*tables[0], 2), (std::vector<std::string>{"\u00a3"}));
    // Cells are joined by |. A car with an amount of 0 keeps its row and prints 0, unlike a total
    // of nothing, which prints blank. The rules above and below the total are rows of their own.
    EXPECT_EQ(Lines(*tables[0]), (std::vector<std::string>{
                                     "AB12 CDE Saloon|180 g/km - 15% restricted|1,200",
                                     "XY20 ZZZ Estate|45 g/km - no restriction|0",
                                     "||-",
                                     "||1,200",
                                     "||=",
                                 }));
    ExpectUntagged(Note());
}

TEST_F(LeasedCarsDirectorsSectionsTest, AWorkingWiderThanItsColumnGoesOnOverTheLinesBelowWithTheAmountOnItsLast) {
    LoadOneYear();
    // A lease under the retail-price rules: 61 characters of working, "£" counting as one.
    const std::string working = "\u00a36000 - ((\u00a312000 + 0.5 x (\u00a330000 - \u00a312000)) / \u00a330000) x \u00a36000";
    Run<CCorpTaxSectionLeasedExpensiveCars>(
        [working](CTAPReportData& data, CTAPNo) {
            auto& c = *data.leasedExpensiveCars;
            c.has_cars = 1;
            c.number_of_ctaps = 1;
            c.untied = Block({{"Old lease", working, 2520}});
        },
        Day(2008, 4, 1));
    const auto tables = TablesOf(Note());
    ASSERT_EQ(tables.size(), 1u);
    // The first line is 45 characters; the next word with its space would make it 53, so it goes
    // below with the rest. The amount stands on the second line, directly above the rule and the
    // total.
    EXPECT_EQ(Lines(*tables[0]), (std::vector<std::string>{
                                     "Old lease|\u00a36000 - ((\u00a312000 + 0.5 x (\u00a330000 - \u00a312000)) /|",
                                     "|\u00a330000) x \u00a36000|2,520",
                                     "||-",
                                     "||2,520",
                                     "||=",
                                 }));
    // The wrap itself: words kept whole, characters (not bytes) counted, a word wider than the column alone.
    EXPECT_EQ(tagged::WrapToColumn("", 10), (std::vector<std::string>{""}));
    // Four signs, a space and five signs are 10 characters and fit exactly, although in UTF-8 they
    // take 19 bytes; a count of bytes would break the line at the space.
    EXPECT_EQ(tagged::WrapToColumn("\u00a3\u00a3\u00a3\u00a3 \u00a3\u00a3\u00a3\u00a3\u00a3", 10),
              (std::vector<std::string>{"\u00a3\u00a3\u00a3\u00a3 \u00a3\u00a3\u00a3\u00a3\u00a3"}));
    EXPECT_EQ(tagged::WrapToColumn("abcdefghijkl mn", 10), (std::vector<std::string>{"abcdefghijkl", "mn"}));
}

TEST_F(LeasedCarsDirectorsSectionsTest, TwoCTAPsStartEachBlockWithTheWholePeriodTextAndANilTotalIsBlank) {
    LoadTwoCTAPs();
    const std::string text = "      This schedule relates to the entire company\n      period from 01/01/2022 to 31/03/2023";
    Run<CCorpTaxSectionLeasedExpensiveCars>(
        [text](CTAPReportData& data, CTAPNo) {
            auto& c = *data.leasedExpensiveCars;
            c.has_cars = 1;
            c.number_of_ctaps = 2;
            c.period_text = text;
            c.untied = Block({{"Electric", "0 g/km - no restriction", 0}});
        },
        Day(2022, 1, 1));
    ASSERT_EQ(sections_.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        const auto tables = TablesOf(Note(n));
        ASSERT_EQ(tables.size(), 1u);
        // The period text, leading spaces and line break included, is one cell in the middle
        // column of the first row. The car's own 0 prints as 0, while the total of 0 leaves its
        // cell blank between the two rules.
        EXPECT_EQ(Lines(*tables[0]),
                  (std::vector<std::string>{"|" + text + "|", "Electric|0 g/km - no restriction|0", "||-", "||", "||="}));
    }
    EXPECT_NE(Note(0).GetSectionTitle(), Note(1).GetSectionTitle());
}

TEST_F(LeasedCarsDirectorsSectionsTest, TradesWithCarsAreHeadedByTheirNamesBeforeTheUntiedCars) {
    LoadOneYear();
    // Both trades are stored before the report is made, because the blocks are keyed by trade id
    // and the headings need the stored names.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(1, "Haulage", Day(2019, 1, 1), 0)));
    // The & and the angle brackets in the name concern two stages: the heading keeps them as they
    // are, and the written document has to escape them.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(2, "Taxis & <Co>", Day(2019, 1, 1), 0)));
    Run<CCorpTaxSectionLeasedExpensiveCars>(
        [](CTAPReportData& data, CTAPNo) {
            auto& c = *data.leasedExpensiveCars;
            c.has_cars = 1;
            c.number_of_ctaps = 1;
            c.trade_tables[2] = Block({{"Taxi", "200 g/km - 15% restricted", 900}});
        },
        Day(2020, 4, 1));
    // Trade 1 has no block and so gets no heading; being stored is not enough to appear in the
    // note.
    EXPECT_EQ(HeadingsOf(Note()),
              (std::vector<std::string>{"1 SCHEDULE OF LEASED EXPENSIVE CARS ", "Taxis & <Co>"}));
    ASSERT_EQ(TablesOf(Note()).size(), 1u);
    EXPECT_EQ(Lines(*TablesOf(Note())[0]).at(0), "Taxi|200 g/km - 15% restricted|900");

    // With untied cars as well, their block follows the trade's without a heading of its own.
    Run<CCorpTaxSectionLeasedExpensiveCars>(
        [](CTAPReportData& data, CTAPNo) {
            auto& c = *data.leasedExpensiveCars;
            c.has_cars = 1;
            c.number_of_ctaps = 1;
            c.trade_tables[2] = Block({{"Taxi", "200 g/km - 15% restricted", 900}});
            c.untied = Block({{"Pool car", "150 g/km - 15% restricted", 300}});
        },
        Day(2020, 4, 1));
    EXPECT_EQ(HeadingsOf(Note()).size(), 2u);
    const auto tables = TablesOf(Note());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(Lines(*tables[0]).at(0), "Taxi|200 g/km - 15% restricted|900");
    EXPECT_EQ(Lines(*tables[1]).at(0), "Pool car|150 g/km - 15% restricted|300");
    EXPECT_NE(report_->GetDocument().find("Taxis &amp; &lt;Co&gt;"), std::string::npos);
}

TEST_F(LeasedCarsDirectorsSectionsTest, NoCarsOrTheTradeComputationSuppressedGiveNoNote) {
    LoadOneYear();
    const Put cars = [](CTAPReportData& data, CTAPNo) {
        data.leasedExpensiveCars->has_cars = 1;
        data.leasedExpensiveCars->untied = Block({{"Car", "band", 100}});
    };
    // No figures are put in, so this note is empty for want of cars; the later run has cars and is
    // empty because of the saved option.
    Run<CCorpTaxSectionLeasedExpensiveCars>(nullptr, Day(2020, 4, 1));
    EXPECT_FALSE(Note().HasContent());
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionLeasedExpensiveCars>(cars, Day(2020, 4, 1));
    EXPECT_FALSE(Note().HasContent());
    EXPECT_TRUE(report_->GetContext()->GetNotes().empty());
}

// ---- Directors' remuneration ---------------------------------------------------------------------------------------

TEST_F(LeasedCarsDirectorsSectionsTest, TwoDirectorsWithTheirTotals) {
    LoadOneYear();
    Run<CCorpTaxSectionDirectorsRemuneration>(
        [](CTAPReportData& data, CTAPNo) {
            auto& c = *data.directorsRemuneration;
            c.rows = {Director("A Smith", 40000, 5000, 5000, 2500), Director("B O'Neil", 0, 0, 0, 0)};
            // The totals are the calculator's to supply and are put in by hand here; the second
            // director's row is all zeros, so they equal the first director's figures.
            c.totals = Director("", 40000, 5000, 5000, 2500);
        },
        Day(2020, 4, 1));
    EXPECT_EQ(HeadingsOf(Note()), (std::vector<std::string>{"1 DIRECTORS' REMUNERATION"}));
    EXPECT_EQ(Note().GetSectionTitle(), "Note 1 - Directors' Remuneration");
    const auto tables = TablesOf(Note());
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_TRUE(tables[0]->GetRows().empty()) << "no period lines for a period of one CTAP";
    EXPECT_EQ(Lines(*tables[1]),
              (std::vector<std::string>{"|Remuneration voted<-------------------------------- Remuneration not paid by "
                                        "statutory period -------------------------------->"}));
    const CXBRLTable& figures = *tables[2];
    ASSERT_EQ(figures.GetColumns().size(), 6u);
    EXPECT_EQ(HeadingTexts(figures, 1), (std::vector<std::string>{"this year", "\u00a3"}));
    EXPECT_EQ(HeadingTexts(figures, 2), (std::vector<std::string>{"B/fwd", "\u00a3"}));
    EXPECT_EQ(HeadingTexts(figures, 3), (std::vector<std::string>{"Now paid", "\u00a3"}));
    EXPECT_EQ(HeadingTexts(figures, 4), (std::vector<std::string>{"Unpaid this year", "\u00a3"}));
    EXPECT_EQ(HeadingTexts(figures, 5), (std::vector<std::string>{"C/fwd", "\u00a3"}));
    const std::string dash = "          -";
    EXPECT_EQ(Lines(figures), (std::vector<std::string>{
                                  "A Smith|      40,000|       5,000|       5,000|       2,500|       2,500",
                                  "B O'Neil|" + dash + "|" + dash + "|" + dash + "|" + dash + "|" + dash,
                                  "|-|-|-|-|-",
                                  "|40,000|5,000|5,000|2,500|2,500",
                                  "|=|=|=|=|=",
                              }));
    // The totals are numbers with the totals layout; the directors' amounts are texts.
    const auto* total = CellValue(*figures.GetRows().at(3), 1);
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->IsNumber());
    EXPECT_EQ(total->GetUsingString().GetSpec(), "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk");
    EXPECT_FALSE(CellValue(*figures.GetRows().at(0), 1)->IsNumber());
    ExpectUntagged(Note());
}

TEST_F(LeasedCarsDirectorsSectionsTest, OneDirectorOfAPeriodOfTwoCTAPsPostedInAnotherCurrency) {
    LoadTwoCTAPs();
    // With posting currency 1 the note ends with a fourth table, the currency note; the run with
    // currency 0 has three.
    CAccountTotalHelper::SetPostingCurrency(1);
    Run<CCorpTaxSectionDirectorsRemuneration>(
        [](CTAPReportData& data, CTAPNo) {
            auto& c = *data.directorsRemuneration;
            c.rows = {Director("A Smith", 1234567, 0, 0, 0)};
            // One director needs no total: the figures close with the = rule directly under the
            // row, although the calculator's totals are filled in.
            c.totals = c.rows[0];
            c.several_ctaps = 1;
            c.period_text = "1/1/2022 to 31/3/2023";
        },
        Day(2022, 1, 1));
    ASSERT_EQ(sections_.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        const auto tables = TablesOf(Note(n));
        ASSERT_EQ(tables.size(), 4u);
        EXPECT_EQ(Lines(*tables[0]),
                  (std::vector<std::string>{"The remuneration section of this report relates to the",
                                            "entire company period from 1/1/2022 to 31/3/2023"}));
        EXPECT_TRUE(CellValue(*tables[0]->GetRows().at(1), 0)->IsBold());
        EXPECT_EQ(Lines(*tables[2]), (std::vector<std::string>{"A Smith|   1,234,567|          -|          -|          -|          -",
                                                               "|=|=|=|=|="}));
        ASSERT_EQ(Lines(*tables[3]).size(), 1u);
        // rfind from position 0 finds the words at the start or nowhere, so this checks how the
        // line begins and leaves the rest of its wording open.
        EXPECT_EQ(Lines(*tables[3])[0].rfind("Note: Directors' remuneration figures within this report", 0), 0u);
    }
}

TEST_F(LeasedCarsDirectorsSectionsTest, TheDirectorsNoteIsLeftOutByEitherOptionOrWithoutDirectors) {
    LoadOneYear();
    const Put one = [](CTAPReportData& data, CTAPNo) {
        data.directorsRemuneration->rows = {Director("A Smith", 100, 0, 0, 0)};
    };
    Run<CCorpTaxSectionDirectorsRemuneration>(nullptr, Day(2020, 4, 1));
    EXPECT_FALSE(Note().HasContent());
    // A run with the same figures and no option set shows that the note prints, so its absence
    // below is due to the options.
    Run<CCorpTaxSectionDirectorsRemuneration>(one, Day(2020, 4, 1));
    EXPECT_TRUE(Note().HasContent());
    for (const int option : {0, 1}) {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        if (option == 0) options.setSuppressTradeComputation(true, true);
        else options.setSuppressDirectorsRemunerationMemo(true, true);
        ASSERT_TRUE(options.Save());
        Run<CCorpTaxSectionDirectorsRemuneration>(one, Day(2020, 4, 1));
        EXPECT_FALSE(Note().HasContent()) << option;
        EXPECT_TRUE(report_->GetContext()->GetNotes().empty()) << option;
        // Both options go back to false and are saved at the end of each pass; otherwise the first
        // would still be stored in the second pass and would hide the note by itself.
        options.setSuppressTradeComputation(false, true);
        options.setSuppressDirectorsRemunerationMemo(false, true);
        ASSERT_TRUE(options.Save());
    }
}

// Nil gives a dash after ten spaces, 11 characters in all; other amounts are rounded to whole
// pounds, 2500.6 to 2,501, and padded on the left to 12, the minus sign counted. Twelve is a
// minimum: 123,456,789,012 takes 15 and is printed whole.
TEST(DirectorAmountTextTest, WholePoundsInTwelvePlacesAndADashForNil) {
    EXPECT_EQ(CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(0.0), "          -");
    EXPECT_EQ(CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(2500.0), "       2,500");
    EXPECT_EQ(CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(2500.6), "       2,501");
    EXPECT_EQ(CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(-750.0), "        -750");
    EXPECT_EQ(CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(123456789012.0), "123,456,789,012");
}

}  // namespace
