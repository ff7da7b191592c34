// The land and buildings, chargeable gains and non-corporate distributions notes of the non-dimensional tagged
// computation of a 2012 CTAP: rent by trade, charges, deductions in their column, the result and its tag; entered
// gains as a table, capital-assets gains as that module's report tagged in the CTAP's contexts; the distributions
// module's memo for each of the cases that print it.
#include "notes_fixture.h"

#include <map>

#include "capassets/CGTDevuCalculation.h"
#include "ncd/NCDAccountPeriod.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "records/client/Brokers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace {

using namespace notestest;
using LandBuildings = CCorpTaxSectionLandBuildingsIncomeNonDimensional;
using Gains = CCorpTaxSectionChargeableGainsNonDimensional;
using Distributions = CCorpTaxSectionNonCorporateDistributionsNonDimensional;

// Runs the whole report and checks three notes that get their content in different ways. Land and
// buildings is a table made from calculator figures; gains are either a table or an embedded
// fragment from the capital-assets module; distributions are an embedded memo built from stored
// data. Figures passed to Run reach the calculators after the sections are built, while the
// modules' results must be written before Run. Each Run replaces the report, so tables and
// fragments taken from an earlier one must not be used afterwards.
class PropertyGainsDistributionsTest : public NotesNonDimensionalTest {
protected:
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
    // The subtype sits in a global that outlives the test. Resetting it here keeps a test that
    // stops early from turning the next test's client into a property company.
    void TearDown() override {
        g_CTaxCurrency.subtype = 0;
        NotesNonDimensionalTest::TearDown();
    }
    // The fragment of the section's content; null when it has none.
    template <class Section>
    const CXBRLEmbededFragment* FragmentOf() const {
        // The pointer returned still belongs to the block, so it is valid only until the next Run.
        // The first fragment found is the one returned.
        for (const auto& b : Note<Section>().GetBlocks())
            if (b.fragment) return b.fragment.get();
        return nullptr;
    }
    // The computation run with the capital-assets module keeping `results` for the CTAP (the toolbar's client
    // for the while) and the gains taken from that module.
    void RunWithCapitalAssetsResults(const CAPASS_RESULTS& results) {
        TBCTRL* toolbar = GetToolBar();
        const std::uint32_t previous = toolbar->business_no;
        // The toolbar's client has to match the loaded one while the results are written and the
        // report runs, so the former number is put back only after Run.
        toolbar->business_no = g_CTaxCurrency.client_no;
        ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, 0, g_CTaxCurrency.period_id, 6, results), kBsOk);
        Run([](CTAPReportDataNonDimensional& d) {
            // These two fields choose the source of the gains: not the entered figures, which
            // would give a table, but the module's report, which arrives as a fragment.
            d.chargeableGains->taken_from_result = 0;
            d.chargeableGains->has_capital_assets_data = 1;
        });
        toolbar->business_no = previous;
    }
    // Every line ends with a line break, so a search in the joined text cannot match words that
    // run from one printed line into the next.
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
};

// Rent, an expense line and capital allowances of a company with no trades.
void RentAndExpenses(CTAPReportDataNonDimensional& d) {
    CorpTaxCalcLandBuildingsIncome& c = *d.landBuildingsIncome;
    c.has_figures = 1;
    c.rent_receivable = 12000;
    c.balancing_charges = 500;
    // The figures agree with each other: 12,000 and 500 make 12,500, the deductions of 2,000 and
    // 1,000 make 3,000, and 9,500 remains. The note prints them as given, so a test that changes
    // one must set the related ones too.
    c.income_and_charges_subtotal = 12500;
    // The nil line is there to be left out: no row named "Nothing" may appear.
    c.expense_lines = {{"Repairs", 2000}, {"Nothing", 0}};
    c.capital_allowances = 1000;
    c.total_deductions = 3000;
    c.net_income_unclamped = 9500;
    c.net_income = 9500;
}

TEST_F(PropertyGainsDistributionsTest, LandAndBuildingsRowsColumnsAndTags) {
    Run(RentAndExpenses);
    const CXBRLTable& t = TableOf<LandBuildings>();
    // With an expense line present, the single deductions stand in the first amount column, their
    // total of 3,000 in the second and the result in the third. The subtotal of 12,500 gets no
    // row.
    EXPECT_EQ(LinesOf<LandBuildings>(),
              (std::vector<std::string>{"Rent receivable||12,000|", "Balancing Charges||500|", "|||", "Less:|||",
                                        "Repairs|2,000||", "Capital allowances|1,000||", "|-||", "||3,000|", "||-|",
                                        "Income from UK land and buildings|||9,500", "|||="}));
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 6}, {10, 6}, {10, 6}}));
    // Starts at 1 because column 0 holds the labels and only the three amount columns carry the
    // currency heading.
    for (std::size_t c = 1; c < 4; ++c) EXPECT_EQ(Heading(t, c), "\xC2\xA3");
    EXPECT_EQ(TagOf(Cell(t, "Rent receivable", 2)),
              InYear("IncomeFromUKLandBuildingsAdjustmentsPropertyReceiptsPerAccounts", Money()));
    // Only the rent, the total of the deductions and the result carry tags here; the balancing
    // charges and the capital allowances are printed without one.
    EXPECT_TRUE(Untagged(Cell(t, "Balancing Charges", 2)));
    EXPECT_TRUE(Untagged(Cell(t, "Capital allowances", 1)));
    // The total has no label to search for, so it is found by position: row 7, after two income
    // rows, a blank, "Less:", two deductions and a rule.
    EXPECT_EQ(TagOf(CellAt(t, 7, 2)), InYear("IncomeFromUKLandBuildingsAdjustmentsPropertyExpensesPerAccounts",
                                             Report().GetSignedMoneyAttributes(3000)));
    EXPECT_EQ(TagOf(Cell(t, "Income from UK land and buildings", 3)),
              InYear("IncomeFromUKLandBuildingsAdditionsProfitPerAccounts", Money()));
    const std::string number = NoteNumber("LandBuildingsIncome");
    EXPECT_EQ(Note<LandBuildings>().GetSectionTitle(), "Note " + number + " - Income from UK Land and Buildings");
    EXPECT_EQ(HeadingsOf(Note<LandBuildings>()), std::vector<std::string>{number + " INCOME FROM UK LAND AND BUILDINGS"});
}

TEST_F(PropertyGainsDistributionsTest, WithoutExpenseLinesTheAllowancesMoveToTheSecondColumn) {
    Run([](CTAPReportDataNonDimensional& d) {
        RentAndExpenses(d);
        CorpTaxCalcLandBuildingsIncome& c = *d.landBuildingsIncome;
        // Without expense lines there is nothing to add up in the first amount column, so the
        // deductions themselves move to the second, directly above their total.
        c.expense_lines.clear();
        c.land_remediation_enhanced_expenditure = 400;
        c.annual_investment_allowance = 600;
        // 400, 600 and 1,000 make this total. The net income is still the 9,500 set by
        // RentAndExpenses, although 12,500 less 2,000 is 10,500, which shows that the note prints
        // the given result without working it out.
        c.total_deductions = 2000;
    });
    const CXBRLTable& t = TableOf<LandBuildings>();
    EXPECT_EQ(LinesOf<LandBuildings>(),
              (std::vector<std::string>{"Rent receivable||12,000|", "Balancing Charges||500|", "|||", "Less:|||",
                                        "Land remediation enhanced expenditure||400|",
                                        "Annual Investment Allowance||600|", "Capital allowances||1,000|", "||-|",
                                        "||2,000|", "||-|", "Income from UK land and buildings|||9,500", "|||="}));
    // Unlike the two allowances, this deduction has an element of its own, so its row is checked
    // for a tag in the second amount column.
    EXPECT_EQ(TagOf(Cell(t, "Land remediation enhanced expenditure", 2)),
              InYear("IncomeFromUKLandBuildingsAdjustmentsLandRemediationAdditionalDeduction", Money()));
}

TEST_F(PropertyGainsDistributionsTest, ALossIsPrintedButNotTaggedAndTheLossRowFollowsTheDeductions) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcLandBuildingsIncome& c = *d.landBuildingsIncome;
        c.has_figures = 1;
        c.rent_receivable = 1000;
        c.income_and_charges_subtotal = 1000;
        c.expense_lines = {{"Repairs", 1500}};
        c.total_deductions = 1500;
        // 1,000 less 1,500. Only the unclamped figure is set, so this is the one that supplies the
        // (500) printed in the loss row and again in the result.
        c.net_income_unclamped = -500;
    });
    const CXBRLTable& t = TableOf<LandBuildings>();
    EXPECT_EQ(LinesOf<LandBuildings>(),
              (std::vector<std::string>{"Rent receivable||1,000|", "|||", "Less:|||", "Repairs|1,500||", "|-||",
                                        "||1,500|", "||-|", "Property losses||(500)|", "||-|",
                                        "Income from UK land and buildings|||(500)", "|||="}));
    // The same row is tagged when the result is a profit, as the first test shows; a negative
    // result must stay in print but carry no tag.
    EXPECT_TRUE(Untagged(Cell(t, "Income from UK land and buildings", 3)));
    EXPECT_TRUE(Untagged(Cell(t, "Property losses", 2)));
}

TEST_F(PropertyGainsDistributionsTest, RentAllocatedToTradesAndTheRemainder) {
    const struct {
        const char* name;
        // The map keeps its keys in order, so the row for 7 comes before the row for 9.
        // Allocations of 4,000 and 6,000 leave 2,000 of the rent unshown, while 8,000 and 6,000
        // exceed 12,000 and give a row of (2,000).
        std::map<long, double> allocated;
        std::vector<std::string> expected;
    } cases[] = {
        // Allocations within the total: no unallocated row.
        {"within", {{7, 4000}, {9, 6000}}, {"Rent receivable|4,000||", "Rent receivable|6,000||", "||12,000|"}},
        // Allocations above the total: a negative remainder.
        {"above", {{7, 8000}, {9, 6000}},
         {"Rent receivable|8,000||", "Rent receivable|6,000||", "Rent receivable|(2,000)||", "||12,000|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            RentAndExpenses(d);
            // Without the balancing charges the rent rows and their total come first with nothing
            // between them, so the expected rows can be compared from the top of the table.
            d.landBuildingsIncome->balancing_charges = 0;
            d.landBuildingsIncome->income_and_charges_subtotal = 12000;
            d.landBuildingsIncome->allocated_rent = c.allocated;
        });
        const auto lines = LinesOf<LandBuildings>();
        // The size is checked first because the range below would otherwise run past the end of a
        // shorter table. Only the leading rows are compared; the deductions after them are not
        // part of this test.
        ASSERT_GE(lines.size(), c.expected.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.expected.size())),
                  c.expected);
        // Only the total is tagged.
        const CXBRLTable& t = TableOf<LandBuildings>();
        EXPECT_TRUE(Untagged(CellAt(t, 0, 1)));
        // The total is the last of the expected rows, so its index follows from their number: 2 in
        // the first case and 3 in the second.
        EXPECT_EQ(TagOf(CellAt(t, c.expected.size() - 1, 2)),
                  InYear("IncomeFromUKLandBuildingsAdjustmentsPropertyReceiptsPerAccounts", Money()));
    }
}

TEST_F(PropertyGainsDistributionsTest, APropertyCompanyNeverGetsTheNoteNorDoesOneWithoutFigures) {
    // The figures passed next are complete and would print the note for another company, so the
    // subtype alone must suppress it and keep its key unregistered.
    g_CTaxCurrency.subtype = 1;
    Run(RentAndExpenses);
    EXPECT_FALSE(Printed<LandBuildings>());
    EXPECT_EQ(NoteNumber("LandBuildingsIncome"), "");
    // Put back before the cases below, or none of them could print the note.
    g_CTaxCurrency.subtype = 0;
    // Charges alone are income; deductions alone or land remediation alone show the note too.
    const struct {
        double income, deductions, remediation;
        bool printed;
    } cases[] = {{0, 0, 0, false}, {500, 0, 0, true}, {0, 300, 0, true}, {0, 0, 200, true}};
    for (const auto& c : cases) {
        // has_figures is not set here, so the three amounts alone must decide whether the note
        // appears.
        Run([&](CTAPReportDataNonDimensional& d) {
            d.landBuildingsIncome->income_and_charges_subtotal = c.income;
            d.landBuildingsIncome->total_deductions = c.deductions;
            d.landBuildingsIncome->land_remediation_enhanced_expenditure = c.remediation;
        });
        EXPECT_EQ(Printed<LandBuildings>(), c.printed) << c.income << " " << c.deductions << " " << c.remediation;
    }
    // The saved option stays in force for later runs of this test, so this check comes last. It
    // uses figures that are known to print without the option.
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressPropertyIncome);
    Run(RentAndExpenses);
    EXPECT_FALSE(Printed<LandBuildings>());
}

TEST_F(PropertyGainsDistributionsTest, EnteredGainsAsATable) {
    // Each case supplies the totals as well as the parts. In the second, 1,000 and 2,000 appear as
    // a total of -3,000 and leave 2,000 of the 5,000. In the third, 1,000 less 4,000 is -3,000,
    // printed as 0 with 3,000 carried forward; its total is given as 0, so no total row appears.
    const struct {
        const char* name;
        double gross, inYear, broughtForward, total, net, carriedForward;
        std::int32_t standAlone;
        std::vector<std::string> expected;
    } cases[] = {
        {"gains only", 5000, 0, 0, 0, 5000, 0, 1, {"Gross gains||5,000|", "||-|", "|||5,000", "|||="}},
        {"gains and both losses", 5000, 1000, 2000, -3000, 2000, 0, 0,
         {"Gross gains||5,000|", "Allowable losses in year|1,000||", "Losses brought forward|2,000||", "||(3,000)|",
          "||-|", "|||2,000", "|||="}},
        // Losses above the gains: the net gains print 0 and the excess is carried forward.
        {"losses exceed", 1000, 4000, 0, 0, -3000, 3000, 0,
         {"Gross gains||1,000|", "Allowable losses in year|4,000||", "||-|", "|||0", "|||=",
          "Losses carried forward||3,000|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            CorpTaxCalcChargeableGains& g = *d.chargeableGains;
            // Chooses the entered figures, so the note must consist of a table and hold no
            // fragment.
            g.taken_from_result = 1;
            g.gross_gains = c.gross;
            g.allowable_losses_in_year = c.inYear;
            g.losses_brought_forward = c.broughtForward;
            g.total_losses = c.total;
            g.net_chargeable_gains = c.net;
            g.losses_carried_forward = c.carriedForward;
            g.gains_stand_alone = c.standAlone;
        });
        ASSERT_TRUE(Printed<Gains>());
        EXPECT_EQ(FragmentOf<Gains>(), nullptr);
        EXPECT_EQ(LinesOf<Gains>(), c.expected);
        // gains_stand_alone changes only the number layout of the gross gains here. It is set in
        // the first case, where no losses accompany the gains.
        EXPECT_EQ(CellAt(TableOf<Gains>(), 0, 2)->GetUsingString().GetSpec(),
                  c.standAlone != 0 ? kWholeAmountZeroLayout : kWholeAmountLayout);
        // Looks at every value in the three amount columns, since one cell can hold several.
        // Entered gains must carry no tags at all.
        for (const auto& row : TableOf<Gains>().GetRows())
            for (int col = 1; col < 4; ++col)
                for (const CXBRLDataValue* v : row->ValuesIn(col)) EXPECT_TRUE(v->GetTags().empty());
    }
    // Saved after the cases, because it would suppress the note in all of them.
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressCapitalGains);
    Run([](CTAPReportDataNonDimensional& d) {
        d.chargeableGains->taken_from_result = 1;
        d.chargeableGains->gross_gains = 5000;
    });
    EXPECT_FALSE(Printed<Gains>());
}

TEST_F(PropertyGainsDistributionsTest, CapitalAssetsGainsArePrintedAndTaggedByThatModule) {
    // The braces set every result that is not named below to zero. The named ones fit together:
    // 8,000 less 1,500 less 500 is 6,000.
    CAPASS_RESULTS results{};
    results.gains = 8000;
    results.losses_of_period = 1500;
    results.losses_bf = 500;
    results.net_gains = 6000;
    RunWithCapitalAssetsResults(results);
    ASSERT_TRUE(Printed<Gains>());
    // The module's report takes the place of the table, so the section may hold the fragment but
    // no table of its own.
    EXPECT_TRUE(TablesOf(Note<Gains>()).empty());
    const CXBRLEmbededFragment* fragment = FragmentOf<Gains>();
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->name, "ChargeableGains");
    const std::string text = Joined(fragment->printed);
    EXPECT_NE(text.find("CAPITAL ASSETS REPORT"), std::string::npos) << text;
    EXPECT_NE(text.find("Period 01/01/2012 to 31/12/2012"), std::string::npos) << text;
    EXPECT_NE(text.find("8,000"), std::string::npos) << text;
    // The net gains stand in the CTAP's year context the parameter block named; the gross gains and the losses are
    // printed untagged (the taxonomy has no element for them).
    const std::string year = Data().YearContext->GetContextRefId();
    // Exactly one fact is allowed. A second would mean that the gross gains or the losses had been
    // tagged as well.
    ASSERT_EQ(fragment->facts.size(), 1u);
    EXPECT_EQ(fragment->facts[0].element, "CGSummaryNetChargeableGains");
    EXPECT_EQ(fragment->facts[0].contextId, year);
    EXPECT_DOUBLE_EQ(fragment->facts[0].value, 6000);
    EXPECT_NE(text.find("1,500"), std::string::npos) << text;
    EXPECT_NE(text.find("500"), std::string::npos) << text;
    const std::string& document = report_->GetDocument();
    // The fragment's facts are one step short of the output, so the finished document is searched
    // too. The match expects the context reference directly after the element name.
    EXPECT_NE(document.find("name=\"gtctcomp:CGSummaryNetChargeableGains\" contextRef=\"" + year + "\""),
              std::string::npos)
        << document;
    // An amount directly before the closing tag is a tagged one, so this tells the tagged 6,000
    // from the 8,000 that is printed as plain text.
    EXPECT_NE(document.find(">6,000</ix:nonFraction>"), std::string::npos);
    EXPECT_EQ(document.find(">8,000</ix:nonFraction>"), std::string::npos);
    EXPECT_EQ(document.find("CGSummaryGross"), std::string::npos);
    EXPECT_EQ(document.find("CGSummaryAllowable"), std::string::npos);
}

// Net gains equal to the gross gains (no losses): the tag stands on the net gains' line, not the first "5,000".
TEST_F(PropertyGainsDistributionsTest, NetGainsEqualToTheGrossGainsAreTaggedOnTheirOwnLine) {
    CAPASS_RESULTS results{};
    // Both amounts are 5,000 on purpose: a tag placed by looking for the first matching number
    // would land on the gross gains.
    results.gains = 5000;
    results.net_gains = 5000;
    RunWithCapitalAssetsResults(results);
    ASSERT_TRUE(Printed<Gains>());
    const std::string& document = report_->GetDocument();
    const auto report = document.find("CAPITAL ASSETS REPORT");
    ASSERT_NE(report, std::string::npos) << document;
    // The searches begin at the module's own heading, so the same words earlier in the document
    // are skipped. The capital C matters as well: "Net chargeable gains" has a small one and
    // cannot be taken for the gross line.
    const auto gross = document.find("Chargeable gains", report);
    const auto net = document.find("Net chargeable gains", report);
    const auto tag = document.find("gtctcomp:CGSummaryNetChargeableGains", report);
    ASSERT_NE(gross, std::string::npos) << document;
    ASSERT_NE(net, std::string::npos) << document;
    ASSERT_NE(tag, std::string::npos) << document;
    // Covers the text from the gross gains' label up to the net gains' label, where no tagged
    // number may stand.
    EXPECT_EQ(document.substr(gross, net - gross).find("ix:nonFraction"), std::string::npos)
        << "the first 5,000 printed is the gross gains'";
    EXPECT_LT(net, tag);
}

TEST_F(PropertyGainsDistributionsTest, TheEmbeddingBlockHoldsItsFixedWords) {
    // A block just constructed must already hold these values. The two context ids start as null,
    // so a caller that wants tagged output has to fill them in.
    const CapitalGainsEmbedParameters block;
    EXPECT_EQ(block.kind, 2);
    EXPECT_EQ(block.options, 0);
    for (std::int32_t word : block.reserved) EXPECT_EQ(word, 0);
    EXPECT_EQ(block.yearContextId, nullptr);
    EXPECT_EQ(block.broughtForwardContextId, nullptr);
}

TEST_F(PropertyGainsDistributionsTest, TheDistributionsNoteForEachCaseThatPrintsIt) {
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    const std::uint32_t period = g_CTaxCurrency.period_id;
    // Distributions above nil or either tick brings the note up, each with its own text. With
    // nothing kept there is no note at all.
    const struct {
        const char* name;
        double distributions;
        bool nonePaid, allCorporate;
        const char* shown;  // "" no note
    } cases[] = {
        {"nothing kept", 0, false, false, ""},
        {"distributions kept", 1000, false, false, "Distributions to non-corporate shareholders"},
        {"none paid", 0, true, false, "No distributions were paid in this CTAP."},
        {"all corporate", 0, false, true, "All distributions of this CTAP were made to companies."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The held period is dropped first: it saves its distributions when dropped.
        CNCDBroker::Instance().Reset(nullptr);
        // Written only after the reset: if the held period were dropped later, it would save the
        // previous case's distributions over these. Amount and ticks are both written in each case
        // so that nothing is left from the one before.
        ASSERT_EQ(WriteNCDDistributions(client, period, 1, c.distributions), kBsOk);
        ASSERT_EQ(WriteNCDTicks(client, period, 1, c.nonePaid, c.allCorporate), kBsOk);
        // No figures are passed in, so the note must come entirely from the stored distributions
        // and ticks.
        Run();
        const bool printed = *c.shown != '\0';
        ASSERT_EQ(Printed<Distributions>(), printed);
        if (!printed) {
            EXPECT_EQ(NoteNumber("NonCorporateDistributions"), "");
            // Without a note there is no title, heading or fragment to read, so the remaining
            // checks are skipped.
            continue;
        }
        const std::string number = NoteNumber("NonCorporateDistributions");
        EXPECT_EQ(Note<Distributions>().GetSectionTitle(), "Note " + number + " - Non Corporate Distributions");
        EXPECT_EQ(HeadingsOf(Note<Distributions>()), std::vector<std::string>{number + " NON CORPORATE DISTRIBUTIONS"});
        const CXBRLEmbededFragment* fragment = FragmentOf<Distributions>();
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(fragment->name, "NonCorporateDistributions");
        const std::string text = Joined(fragment->printed);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        // The note's title stands for the memo's own.
        EXPECT_EQ(text.find("MEMO"), std::string::npos) << text;
        // The held data keeps its title for the printed computation.
        CNCDAccountPeriod* held = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
        // Read after the run, to show that leaving out the memo's title for this note did not
        // change the held data, which other output still prints with its title.
        ASSERT_NE(held, nullptr);
        ASSERT_NE(held->Get(1), nullptr);
        EXPECT_FALSE(held->Get(1)->GetSuppressTitle());
    }
}

}  // namespace
