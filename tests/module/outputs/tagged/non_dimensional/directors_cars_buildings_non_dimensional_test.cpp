// The directors' remuneration, leased expensive cars, building allowances and annual profits notes of the
// non-dimensional tagged computation of a 2012 CTAP: their rows, rules and totals, the tag of the cars' total, the
// note handed to the buildings-allowance module, and when each is left out.
#include <string>
#include <vector>

#include "btba/btba010.h"
#include "busobjects/MultipleTrade.h"
#include "notes_fixture.h"
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/tagged/SharedNoteTables.h"

namespace {

using namespace notestest;
using Directors = CCorpTaxSectionDirectorsRemunerationNonDimensional;
using Cars = CCorpTaxSectionLeasedExpensiveCarsNonDimensional;
using Buildings = CCorpTaxSectionBuildingAllowancesNonDimensional;
using AnnualProfits = CCorpTaxSectionAnnualProfitsGainsNonDimensional;

// The carried forward figure is derived here as brought forward less paid plus unpaid, and the
// voted amount takes no part in it. Ann Smith gives 0 - 0 + 2,500 = 2,500, while Bob gives 1,000 -
// 1,000 + 0 = 0, which prints as a dash in the last column.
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

// Builds a cars table whose total is the sum of its rows, so a case can't state a total that
// disagrees with them. BMW 1,350 and Audi 2,000 give 3,350. An empty list leaves the total as the
// table starts with it.
LeasedCarScheduleTable Schedule(std::vector<LeasedCarScheduleRow> rows) {
    LeasedCarScheduleTable t;
    // The sum has to be taken before the rows are moved into the table, because the parameter
    // can't be relied on to hold them afterwards.
    for (const auto& r : rows) t.total += r.amount;
    t.rows = std::move(rows);
    return t;
}

class DirectorsCarsBuildingsNonDimensionalTest : public NotesNonDimensionalTest {
protected:
    // The base fixture is set up first and the year loaded on top of it, so the tests below only
    // add their own options, stored records and report data before they call Run.
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
    // Every line of the note's tables, table after table.
    template <class Section>
    std::vector<std::string> AllLines() const {
        std::vector<std::string> out;
        for (const CXBRLTable* t : TablesOf(Note<Section>()))
            for (const std::string& line : RowLines(*t, Context())) out.push_back(line);
        return out;
    }
};

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, DirectorsRowsRulesAndTotalsByHowManyDirectors) {
    // Each case pairs the rows put into the report data with the lines expected in the directors
    // table. An equals sign in a line stands for a double rule, a minus for a single one.
    const struct {
        const char* name;
        std::vector<DirectorRemunerationRow> rows;
        std::vector<std::string> figures;  // the directors table
    } cases[] = {
        // One director: double rules straight under the row, no totals row; a nil figure prints a dash.
        {"one director",
         {Director("Ann Smith", 50000, 0, 0, 2500)},
         {"Ann Smith|      50,000|          -|          -|       2,500|       2,500", "|=|=|=|=|="}},
        {"two directors",
         {Director("Ann Smith", 50000, 0, 0, 2500), Director("Bob <Jones> & Co", 30000, 1000, 1000, 0)},
         {"Ann Smith|      50,000|          -|          -|       2,500|       2,500",
          "Bob <Jones> & Co|      30,000|       1,000|       1,000|          -|          -", "|-|-|-|-|-",
          "|80,000|1,000|1,000|2,500|2,500", "|=|=|=|=|="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The totals are added up with += and so rely on each Run handing over data whose totals
        // start at zero. In the second case voted is 50,000 + 30,000 = 80,000; a total kept from
        // the first case would make it 130,000.
        Run([&](CTAPReportDataNonDimensional& d) {
            d.directorsRemuneration->rows = c.rows;
            for (const auto& r : c.rows) {
                d.directorsRemuneration->totals.voted += r.voted;
                d.directorsRemuneration->totals.brought_forward += r.brought_forward;
                d.directorsRemuneration->totals.now_paid += r.now_paid;
                d.directorsRemuneration->totals.unpaid_this_year += r.unpaid_this_year;
                d.directorsRemuneration->totals.carried_forward += r.carried_forward;
            }
        });
        ASSERT_TRUE(Printed<Directors>());
        const auto tables = TablesOf(Note<Directors>());
        // Stops the test here on another count, since the checks below index the tables: 0 for the
        // periods, 1 for the line of group headings, 2 for the directors themselves.
        ASSERT_EQ(tables.size(), 3u);
        // A period of one CTAP: no period rows.
        EXPECT_TRUE(tables[0]->GetRows().empty());
        EXPECT_EQ(RowLines(*tables[1], Context()),
                  std::vector<std::string>{"|Remuneration voted<-------------------------------- Remuneration not "
                                           "paid by statutory period -------------------------------->"});
        // The directors' own amounts are padded with leading spaces, while the totals row prints
        // its figures without padding, as in 80,000 against a padded 50,000.
        EXPECT_EQ(RowLines(*tables[2], Context()), c.figures);
        // One name column and five amount columns, compared in both cases, so the column layout
        // must not change with the number of directors.
        EXPECT_EQ(Columns(*tables[2]),
                  (std::vector<std::pair<int, unsigned>>{{34, 17}, {16, 4}, {16, 4}, {16, 4}, {16, 4}, {16, 4}}));
        // Walks every cell of all three tables, because the whole note is expected to print
        // without tags, the totals row included.
        for (const CXBRLTable* t : tables)
            for (const auto& row : t->GetRows())
                for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());
    }
    // Read after the loop, so the number, title and heading are those of the last case. The number
    // must not be empty, or the expected texts built from it would match a note printed without
    // one.
    const std::string number = NoteNumber("DirectorsRemuneration");
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(Note<Directors>().GetSectionTitle(), "Note " + number + " - Directors' Remuneration");
    EXPECT_EQ(HeadingsOf(Note<Directors>()), std::vector<std::string>{number + " DIRECTORS' REMUNERATION"});
}

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, DirectorAmountsKeepTwelvePlacesOrADash) {
    // Zero takes a fixed dash text in place of a formatted number, so the size check below is made
    // on an amount other than zero.
    EXPECT_EQ(tagged::FormatDirectorAmount(0.0), "          -");
    EXPECT_EQ(tagged::FormatDirectorAmount(2500).size(), 12u);
    // The five characters of 2,500 are filled up on the left with seven spaces to reach twelve.
    EXPECT_EQ(tagged::FormatDirectorAmount(2500), "       2,500");
}

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, TheTradeComputationOptionLeavesBothSchedulesOut) {
    // The option has to be set before Run, which is where the notes are built and numbered.
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressTradeComputation);
    // Both schedules are given rows that would otherwise print, so their absence can only come
    // from the option. Neither may take a note number either.
    Run([](CTAPReportDataNonDimensional& d) {
        d.directorsRemuneration->rows = {Director("Ann Smith", 50000, 0, 0, 0)};
        d.leasedExpensiveCars->has_cars = 1;
        d.leasedExpensiveCars->untied = Schedule({{"BMW", "15% of 9,000", 1350}});
    });
    EXPECT_FALSE(Printed<Directors>());
    EXPECT_FALSE(Printed<Cars>());
    EXPECT_TRUE(NoteNumber("DirectorsRemuneration").empty());
    EXPECT_TRUE(NoteNumber("ExpensiveLeasedCars").empty());
}

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, CarsTotalIsTaggedForAPropertyCompanyOnly) {
    const char* kElement = "IncomeFromUKLandBuildingsAdjustmentsExpensiveLeasedCarsComputationAmountDisallowableTotal";
    // Both subtypes run on the same cars, so the tag on the total is the only thing that may
    // differ between the two passes.
    for (const int subtype : {0, 1}) {
        SCOPED_TRACE(subtype);
        // The cast takes the field's own type by decltype, so the loop can count in plain integers
        // whatever that type is.
        g_CTaxCurrency.subtype = static_cast<decltype(g_CTaxCurrency.subtype)>(subtype);
        Run([](CTAPReportDataNonDimensional& d) {
            d.leasedExpensiveCars->has_cars = 1;
            d.leasedExpensiveCars->number_of_ctaps = 1;
            d.leasedExpensiveCars->untied =
                Schedule({{"BMW 5 series", "15% x 9,000", 1350}, {"Audi A6", "(12,000 - 8,000) / 12,000", 2000}});
        });
        ASSERT_TRUE(Printed<Cars>());
        // Index 4 gives the element's name with subtype 1 only, and index 3 gives an empty name
        // with either subtype.
        EXPECT_EQ(Cars::GetLeasedCarsTagName(4, Report()), subtype == 1 ? kElement : "");
        EXPECT_EQ(Cars::GetLeasedCarsTagName(3, Report()), "");
        const CXBRLTable& t = TableOf<Cars>();
        // The middle column is printed as the text it was given, not worked out. The total is the
        // schedule's sum, 1,350 + 2,000 = 3,350.
        EXPECT_EQ(LinesOf<Cars>(),
                  (std::vector<std::string>{"BMW 5 series|15% x 9,000|1,350", "Audi A6|(12,000 - 8,000) / 12,000|2,000",
                                            "||-", "||3,350", "||="}));
        // Rows 0 and 1 are the cars and row 2 is the single rule, which puts the total in row 3;
        // its amount is in column 2.
        const CXBRLDataValue* total = CellAt(t, 3, 2);
        EXPECT_EQ(total->GetUsingString().GetSpec(), kWholeAmountLayout);
        if (subtype == 1) {
            EXPECT_EQ(TagOf(total), InYear(kElement, Money()));
        } else {
            EXPECT_TRUE(Untagged(total));
        }
        // A car's own amount stays untagged for both subtypes, and its layout is a different one
        // from that of the total.
        EXPECT_TRUE(Untagged(CellAt(t, 0, 2)));
        EXPECT_EQ(CellAt(t, 0, 2)->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
    }
    const std::string number = NoteNumber("ExpensiveLeasedCars");
    // The space at the end of the heading is part of the printed text and is missing from the
    // section title checked below.
    EXPECT_EQ(HeadingsOf(Note<Cars>()), std::vector<std::string>{number + " SCHEDULE OF LEASED EXPENSIVE CARS "});
    EXPECT_EQ(Note<Cars>().GetSectionTitle(), "Note " + number + " - Schedule Of Leased Expensive Cars");
}

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, EachTradeWithCarsUnderItsNameThenTheUntiedCars) {
    using Orba::Tax::DAL::Wrappers::CMultipleTrade;
    // The trades are stored before Run because the cars data holds trade numbers only; the heading
    // Taxis & <Co> can come from nowhere but the stored trade.
    ASSERT_TRUE(
        CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(1, "Haulage", Day(2011, 1, 1), 0)));
    ASSERT_TRUE(
        CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(2, "Taxis & <Co>", Day(2011, 1, 1), 0)));
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcLeasedExpensiveCars& c = *d.leasedExpensiveCars;
        c.has_cars = 1;
        c.number_of_ctaps = 1;
        // The key is the trade's number. Trade 1 gets no entry, so it must give neither a heading
        // nor a table.
        c.trade_tables[2] = Schedule({{"Taxi", "200 g/km - 15% restricted", 900}});
        c.untied = Schedule({{"Pool car", "150 g/km - 15% restricted", 300}});
    });
    ASSERT_TRUE(Printed<Cars>());
    const std::string number = NoteNumber("ExpensiveLeasedCars");
    // Haulage has no cars: no heading of its own.
    EXPECT_EQ(HeadingsOf(Note<Cars>()),
              (std::vector<std::string>{number + " SCHEDULE OF LEASED EXPENSIVE CARS ", "Taxis & <Co>"}));
    const auto tables = TablesOf(Note<Cars>());
    // The trade's table comes first and the untied cars follow. The two headings checked above are
    // the note's and the trade's, so the untied table has no heading of its own.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(RowLines(*tables[0], Context()).at(0), "Taxi|200 g/km - 15% restricted|900");
    EXPECT_EQ(RowLines(*tables[1], Context()).at(0), "Pool car|150 g/km - 15% restricted|300");
    // The name is held unescaped in the heading and escaped only in the written document, where a
    // bare ampersand or angle bracket would break the markup.
    EXPECT_NE(report_->GetDocument().find("Taxis &amp; &lt;Co&gt;"), std::string::npos);
}

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, AnnualProfitsOneFigureStandsAloneTwoAreTotalled) {
    const struct {
        const char* name;
        double nonTrading, management;
        std::vector<std::string> expected;
    } cases[] = {
        {"non-trading only", 1500, 0, {"Non trade charges added to total profits|||1,500"}},
        {"management only", -200, 700, {"Balancing charges for the purposes of the management of the business|||700"}},
        {"both",
         1500,
         700,
         {"Non trade charges added to total profits||1,500|",
          "Balancing charges for the purposes of the management of the business||700|", "||-|", "|||2,200", "|||="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            // The figures go in unfiltered, so the note itself has to pass over the negative one
            // in the second case.
            d.annualProfitsGains->other_non_trading = c.nonTrading;
            d.annualProfitsGains->management = c.management;
            // Count and total take positive figures only. With -200 and 700 the count is 1 and the
            // total 700, not 500; with 1,500 and 700 they are 2 and 2,200.
            d.annualProfitsGains->count = (c.nonTrading > 0 ? 1u : 0u) + (c.management > 0 ? 1u : 0u);
            d.annualProfitsGains->total = (c.nonTrading > 0 ? c.nonTrading : 0) + (c.management > 0 ? c.management : 0);
        });
        ASSERT_TRUE(Printed<AnnualProfits>());
        EXPECT_EQ(LinesOf<AnnualProfits>(), c.expected);
        const CXBRLTable& t = TableOf<AnnualProfits>();
        // A single figure stands in the last column, 3. With two figures each moves to column 2,
        // leaving column 3 for their total, and more than one expected line tells the cases apart.
        const int column = c.expected.size() > 1 ? 2 : 3;
        // The tag belongs to the kind of figure and must be the same in whichever column the
        // figure stands.
        if (c.nonTrading > 0) {
            EXPECT_EQ(TagOf(Cell(t, "Non trade charges added to total profits", column)),
                      InYear("NonTradingCapitalAllowancesBalancingCharges", Money()));
        }
        if (c.management > 0) {
            EXPECT_EQ(TagOf(Cell(t, "Balancing charges for the purposes of the management of the business", column)),
                      InYear("ManagementExpensesCapitalAllowancesSummaryTotalBalancingCharges", Money()));
        }
    }
    // These checks follow the loop and so look at the table of the last case, the one with both
    // figures.
    EXPECT_EQ(Columns(TableOf<AnnualProfits>()),
              (std::vector<std::pair<int, unsigned>>{{20, 17}, {6, 10}, {10, 6}, {10, 4}}));
    EXPECT_EQ(Heading(TableOf<AnnualProfits>(), 1), "Note");
    const std::string number = NoteNumber("AnnualProfitsGains");
    EXPECT_EQ(Note<AnnualProfits>().GetSectionTitle(),
              "Note " + number + " - Annual profits and gains not falling under any other heading");

    // A count of zero is enough to drop the note and its number.
    Run([](CTAPReportDataNonDimensional& d) { d.annualProfitsGains->count = 0; });
    EXPECT_FALSE(Printed<AnnualProfits>());
    EXPECT_TRUE(NoteNumber("AnnualProfitsGains").empty());
}

TEST_F(DirectorsCarsBuildingsNonDimensionalTest, BuildingAllowancesAreHandedToTheModuleUnlessTheResultHoldsThem) {
    BuildingsAllowanceFigures f;
    f.renovation_allowance = 3000;
    f.agricultural_allowances = 400;
    // The figures are stored under the client and period before Run, since they reach the note
    // from the module's store and not through the report data.
    ASSERT_TRUE(btba010_store_figures(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, f));
    Run();
    ASSERT_TRUE(Printed<Buildings>());
    const Buildings& note = Note<Buildings>();
    const std::string number = NoteNumber("BuildingAllowances");
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(note.GetHeadingText(), number + " BUILDING ALLOWANCES");
    EXPECT_EQ(note.GetSectionTitle(), "Note " + number + " - Building Allowances");
    EXPECT_EQ(note.GetContextIdText(), Data().YearContext->GetContextRefId());
    // The parameters handed to the module must name the same client and period the figures were
    // stored under, and carry the note's own heading and context id.
    const BTBA_REPORT_PARAMETERS& p = note.GetReportParameters();
    EXPECT_EQ(p.period.client_no, g_CTaxCurrency.client_no);
    EXPECT_EQ(p.period.period_id, g_CTaxCurrency.period_id);
    EXPECT_EQ(p.heading, note.GetHeadingText().c_str());
    EXPECT_EQ(p.context_id, note.GetContextIdText().c_str());
    std::string printed;
    // Blocks without a fragment are passed over. The fragments' lines are joined with line breaks
    // so that one search covers them all, and the joined text is shown if a search fails.
    for (const auto& block : note.GetBlocks())
        if (block.fragment) {
            EXPECT_EQ(block.fragment->name, "BuildAllow");
            for (const std::string& line : block.fragment->printed) printed += line + "\n";
        }
    EXPECT_NE(printed.find(number + " BUILDING ALLOWANCES"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Agricultural buildings allowances"), std::string::npos) << printed;
    // The note has a line in the contents.
    EXPECT_NE(report_->GetDocument().find("Note " + number + " - Building Allowances"), std::string::npos);

    // Industrial figures in the result record: the trade computation shows them, no note.
    Result(1)->iba_allowances = 250;
    Run();
    EXPECT_FALSE(Printed<Buildings>());
    EXPECT_TRUE(NoteNumber("BuildingAllowances").empty());
    EXPECT_TRUE(Note<Buildings>().GetHeadingText().empty());
}

}  // namespace
