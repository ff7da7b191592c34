// The deductions, reliefs and charges paid notes of the non-dimensional tagged computation of a 2012 CTAP: the
// column chosen by the calculator's item count, the calculator's own totals, the tags with their contexts and flags,
// the charge categories in their order with their totals, and the company-wide and trade-by-trade movements.
#include "notes_fixture.h"

#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "sharedstrings/StringTableDEvu.h"

namespace {

using namespace notestest;
using NonTrade = CCorpTaxSectionDeductionsNonDimensional;
using Reliefs = CCorpTaxSectionDeductionsAndReliefsNonDimensional;
using InTermsOfTax = CCorpTaxSectionTaxReliefsAndDeductionsNonDimensional;
using Charges = CCorpTaxSectionChargesPaidNonDimensional;
using DR = CorpTaxCalcDeductionsAndReliefs;

// Column 0 holds the caption, so these count from 1 and fit the notes with a note reference and
// two amount columns. The charges tables have no note column, so their amounts sit at 1 and 2 and
// the charges tests below use plain numbers instead.
constexpr int kNote = 1, kFirst = 2, kSecond = 3;

// Each test hands Run a function that overwrites parts of the calculators' results, then checks
// the printed rows and tags. That lets a test give a total that disagrees with its items, which
// shows whether the note prints the calculator's figure or adds up its own rows.
class DeductionsChargesNotesTest : public NotesNonDimensionalTest {
protected:
    // The base set-up has to come first, because LoadYear works on the state it prepares. Every
    // test therefore starts with the one-year period loaded and no report run yet.
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
    std::string NoteKeyOf(const CXBRLDataValue* v) const {
        const auto* ref = dynamic_cast<const CXBRLNoteRef*>(v);
        return ref != nullptr ? ref->GetKey() : std::string("<none>");
    }
};

// Clears every item a deductions and reliefs row can come from, including the two amounts held
// outside the lines array. It leaves line_count and total alone, so each caller must set both
// itself or it will test against whatever they already held.
void ClearReliefs(CorpTaxCalcDeductionsAndReliefs& c) {
    for (double& line : c.lines) line = 0;
    c.other_non_trading_capital_allowances = 0;
    c.non_trading_annual_investment_allowance = 0;
}

TEST_F(DeductionsChargesNotesTest, DeductionsFromNonTradeProfitsWithTheCalculatorsTotal) {
    Run([](CTAPReportDataNonDimensional& d) {
        // The two items add up to -650 while the total is set to -900. Seeing (900) in the last
        // column therefore proves that the note takes the calculator's total.
        CorpTaxCalcDeductions& c = *d.deductions;
        c.has_non_trade_profits_deductions = 1;
        c.trading_losses_against_investment_income = -400;
        c.non_trade_deficits_against_non_trade_income = -250;
        c.non_trade_profits_deductions = -900;  // holds a deduction without a row here
    });
    const CXBRLTable& t = TableOf<NonTrade>();
    // Cells are joined with a bar in the order caption, note, first amount, second amount. A lone
    // "-" is the single rule under the items and "=" the double rule under the total, so "||-|" is
    // a rule in the first amount column and "|||=" one in the second.
    EXPECT_EQ(LinesOf<NonTrade>(),
              (std::vector<std::string>{"Trading losses brought forward against investment income||(400)|",
                                        "Non-trade deficits brought forward|" + NoteNumber("DeficitsNonTradeLoans") +
                                            "|(250)|",
                                        "||-|", "|||(900)", "|||="}));
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{20, 17}, {6, 10}, {10, 6}, {10, 4}}));
    EXPECT_EQ(Heading(t, 1), "Note");
    // The key carries the period's prefix, "CTAP1.", whereas NoteNumber is asked for the same note
    // without it.
    EXPECT_EQ(NoteKeyOf(Cell(t, "Non-trade deficits brought forward", kNote)), "CTAP1.DeficitsNonTradeLoans");
    // The tag attributes here are built from the signed amount itself, unlike the rows of the
    // other notes in these tests, which expect the fixed Money() set. The expected value must
    // therefore be given the same -400 that was put into the data.
    EXPECT_EQ(TagOf(Cell(t, "Trading losses brought forward against investment income", kFirst)),
              InYear("TradingProfitsTradingLossesBFAgainstCertainInvestmentIncomeTotal",
                     Report().GetSignedMoneyAttributes(-400)));
    EXPECT_EQ(TagOf(Cell(t, "Non-trade deficits brought forward", kFirst)),
              InYear("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitBFAndUsed",
                     Report().GetSignedMoneyAttributes(-250)));
    // Row 3 is the total: two items at 0 and 1, then the rule at 2.
    EXPECT_TRUE(Untagged(CellAt(t, 3, kSecond)));
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressDeductionsAndReliefs);
    // The flag is set again so that the missing note can only be put down to the option, and not
    // to has_non_trade_profits_deductions being off.
    Run([](CTAPReportDataNonDimensional& d) { d.deductions->has_non_trade_profits_deductions = 1; });
    EXPECT_FALSE(Printed<NonTrade>());
}

TEST_F(DeductionsChargesNotesTest, OneDeductionStandsAloneAndTwoAreTotalledByTheCalculator) {
    // One item counted: the second column and no total.
    Run([](CTAPReportDataNonDimensional& d) {
        // Clearing first keeps any amount already in the data from adding a row of its own beside
        // the one under test.
        ClearReliefs(*d.deductionsAndReliefs);
        d.deductionsAndReliefs->line_count = 1;
        d.deductionsAndReliefs->lines[DR::kManagementExpenses] = -3000;
        d.deductionsAndReliefs->total = -3000;
    });
    EXPECT_EQ(LinesOf<Reliefs>(), (std::vector<std::string>{"Management expenses|" + NoteNumber("ManagementExpenses") +
                                                            "||(3,000)"}));
    // Two counted: the first column and the calculator's total, tagged with the flag set.
    Run([](CTAPReportDataNonDimensional& d) {
        ClearReliefs(*d.deductionsAndReliefs);
        d.deductionsAndReliefs->line_count = 2;
        d.deductionsAndReliefs->lines[DR::kManagementExpenses] = -3000;
        d.deductionsAndReliefs->lines[DR::kPropertyLosses] = -700;
        // The rows add up to -3700, so (3,900) below can only come from this field.
        d.deductionsAndReliefs->total = -3900;  // the calculator's, not the rows' sum
    });
    const CXBRLTable& t = TableOf<Reliefs>();
    const auto lines = LinesOf<Reliefs>();
    ASSERT_EQ(lines.size(), 5u);
    // Takes just the tail of the row, leaving out the caption and note number. "|(3,000)|" is nine
    // characters, so starting eight before the last bar returns exactly that text. If fewer than
    // eight characters came before the last bar, the unsigned subtraction would wrap and substr
    // would throw, which still fails the test.
    EXPECT_EQ(lines[0].substr(lines[0].rfind('|') - 8), "|(3,000)|");
    EXPECT_EQ(lines[2], "||-|");
    EXPECT_EQ(lines[3], "|||(3,900)");
    EXPECT_EQ(lines[4], "|||=");
    // The total's tag differs from those of the items in two ways: it uses the Plus() attributes
    // and has the last argument, the flag, set to true.
    EXPECT_EQ(TagOf(CellAt(t, 3, kSecond)), InYear("CalculationOfCTLiabilityDeductionsReliefs", Plus(), true));
    EXPECT_EQ(NoteKeyOf(Cell(t, "Property losses", kNote)), "CTAP1.MemoPropertyLosses");
    // The count decides, not the rows printed: a count of 2 with one non-nil item still totals.
    Run([](CTAPReportDataNonDimensional& d) {
        ClearReliefs(*d.deductionsAndReliefs);
        d.deductionsAndReliefs->line_count = 2;
        d.deductionsAndReliefs->lines[DR::kCVSLossRelief] = -100;
        d.deductionsAndReliefs->total = -100;
    });
    EXPECT_EQ(LinesOf<Reliefs>(), (std::vector<std::string>{"CVS Loss Relief||(100)|", "||-|", "|||(100)", "|||="}));
}

TEST_F(DeductionsChargesNotesTest, EachDeductionAndReliefItemWithItsTag) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcDeductionsAndReliefs& c = *d.deductionsAndReliefs;
        ClearReliefs(c);
        int n = 0;
        // The loop lists the lines in the order they should print and numbers them as it goes,
        // giving -100 for the first and -1100 for the eleventh. Each amount is unique, so an item
        // printed in the wrong row shows up at once.
        for (int line : {DR::kUnquotedSharesLosses, DR::kCVSLossRelief, DR::kManagementExpenses,
                         DR::kInterestDistributions, DR::kPropertyLosses, DR::kNonTradeDeficits,
                         DR::kCurrentYearTradingLosses, DR::kIntangibleFixedAssetsLosses, DR::kLossesCarriedBack,
                         DR::kNonTradeCapitalAllowances, DR::kManagementCapitalAllowances})
            c.lines[line] = -100.0 * ++n;
        c.other_non_trading_capital_allowances = -1200;
        c.non_trading_annual_investment_allowance = -1300;
        // Eleven lines and the two separate amounts make 13, and 100 times the sum of 1 to 13 is
        // the 9100 of the total. With a count above one the amounts go to the first column, which
        // is where the loop below reads them.
        c.line_count = 13;
        c.total = -9100;
    });
    const CXBRLTable& t = TableOf<Reliefs>();
    // One entry per printed row, in print order. The closing field selects a context at the end of
    // the period rather than the period itself, flag is the tag's last argument, and an empty note
    // means the row has no note reference.
    const struct {
        const char* label;
        const char* element;  // nullptr: untagged
        bool closing;
        bool flag;
        const char* note;
    } items[] = {
        {"Losses on unquoted shares",
         "InvestmentIncomeAndReliefsCorporateVenturingAndUnlistedShareLossReliefUnlistedShareLossRelief", true, false,
         ""},
        {"CVS Loss Relief", "InvestmentIncomeAndReliefsCorporateVenturingAndUnlistedShareLossReliefCVSLossRelief",
         false, false, ""},
        {"Management expenses", "ManagementExpensesRelief", false, false, "CTAP1.ManagementExpenses"},
        {"Interest distributions", "InterestDistributionsUnderS468LClaimed", false, false, ""},
        {"Property losses", "IncomeFromUKLandBuildingsDeductionsLossesUsedAgainstProfitsOfThePeriod", false, true,
         "CTAP1.MemoPropertyLosses"},
        {"Non-trade deficits of this period",
         "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitOfThisOrLaterPeriodUsed", false, false,
         "CTAP1.DeficitsNonTradeLoans"},
        {"Current year trading losses", nullptr, false, false, ""},
        {"Non-trading losses on intangible fixed assets", "OtherIncomeNonTradingLossesOnIntangibleFixedAssets", false,
         false, ""},
        {"Losses carried back from later years", nullptr, false, false, ""},
        {"Non trade capital allowances deducted from total profits",
         "TradingProfitsPMASpecialLeasingReliefAgainstTotalIncomeThisPeriod", false, false, ""},
        {"Capital allowance for the purposes of the management of the business",
         "ManagementExpensesCapitalAllowancesSummaryNetAllowancesOrCharges", false, false, ""},
        {"Capital allowance \xE2\x80\x93 other non trading", nullptr, false, false, ""},
        {"Non trading Annual Investment Allowance", nullptr, false, false, ""},
    };
    // The index ties together the row, its caption and its amount: "Property losses" is entry 4,
    // so it must be in row 4 with -500. Adding or moving an item means changing this table and the
    // loop that fills the data together.
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].label);
        EXPECT_EQ(CellText(*t.GetRows().at(i), 0, Context()), items[i].label) << "in their order";
        const CXBRLDataValue* v = CellAt(t, i, kFirst);
        // This has to stop the test rather than just record a failure, because the next lines
        // dereference the pointer.
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), -100.0 * static_cast<double>(i + 1));
        EXPECT_EQ(v->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
        if (items[i].element == nullptr) {
            EXPECT_TRUE(Untagged(v));
        } else if (items[i].closing) {
            EXPECT_EQ(TagOf(v), AtClose(items[i].element, Money(), items[i].flag));
        } else {
            EXPECT_EQ(TagOf(v), InYear(items[i].element, Money(), items[i].flag));
        }
        // The table writes a missing note as an empty string, which is turned here into the text
        // NoteKeyOf returns for a cell without a reference.
        const std::string note = *items[i].note == '\0' ? "<none>" : items[i].note;
        EXPECT_EQ(NoteKeyOf(CellAt(t, i, kNote)), note);
    }
}

TEST_F(DeductionsChargesNotesTest, ReliefsInTermsOfTaxByTheNumberOfItems) {
    // Captions are read from the string table by number, so the expected rows follow its wording
    // instead of repeating it.
    const auto caption = [](std::uint32_t id) { return std::string(CStringTableDEvu::GetString(id).c_str()); };
    // One relief: a double line under it and no total.
    Run([](CTAPReportDataNonDimensional& d) {
        d.corporationTax->relief3_line = -100;
        d.corporationTax->reliefs_total = -100;
    });
    // A single relief stays in the first amount column with the double rule beneath it, whereas a
    // single item in the deductions and reliefs note moves to the second column and has no rule.
    // Amounts also print with pence here, while that note shows whole figures.
    EXPECT_EQ(LinesOf<InTermsOfTax>(), (std::vector<std::string>{caption(478) + "||(100.00)|", "||=|"}));
    // The last two pairs are the other way round from the non-trade deductions table, {10, 4}
    // before {10, 6}, so the expected columns cannot be shared between the two tests.
    EXPECT_EQ(Columns(TableOf<InTermsOfTax>()), (std::vector<std::pair<int, unsigned>>{{20, 17}, {6, 10}, {10, 4}, {10, 6}}));
    EXPECT_EQ(TagOf(CellAt(TableOf<InTermsOfTax>(), 0, kFirst)),
              InYear("CalculationOfCTLiabilityDoubleTaxationReliefAmount", Money()));
    // Several: the total in the second column, tagged with the plus-sign set and the flag set.
    Run([](CTAPReportDataNonDimensional& d) {
        // The relief3_line of the previous run is not cleared here, yet its caption is missing
        // from the expected rows. The test relies on each Run starting from fresh data. The three
        // items add up to the -60.5 set as the total.
        d.corporationTax->cvs_investment_relief_line = -10;
        d.corporationTax->foreign_tax_claims_line = -20.5;
        d.corporationTax->act_line = -30;
        d.corporationTax->reliefs_total = -60.5;
    });
    const CXBRLTable& t = TableOf<InTermsOfTax>();
    EXPECT_EQ(LinesOf<InTermsOfTax>(),
              (std::vector<std::string>{caption(492) + "||(10.00)|",
                                        caption(480) + "|" + NoteNumber("GroupReliefEUFTClaim") + "|(20.50)|",
                                        caption(481) + "||(30.00)|", "||-|", "|||(60.50)", "|||="}));
    EXPECT_EQ(TagOf(CellAt(t, 0, kFirst)),
              InYear("InvestmentIncomeAndReliefsCorporateVenturingInvestmentReliefClaimed", Money()));
    EXPECT_EQ(NoteKeyOf(CellAt(t, 1, kNote)), "CTAP1.GroupReliefEUFTClaim");
    // The foreign tax claims row has a note reference but no tag, so the two have to be checked
    // separately.
    EXPECT_TRUE(Untagged(CellAt(t, 1, kFirst)));
    EXPECT_EQ(TagOf(CellAt(t, 2, kFirst)), InYear("CalculationOfCTLiabilityACTSetOff", Money()));
    // Three items take rows 0 to 2 and the rule row 3, which puts the total in row 4.
    EXPECT_EQ(TagOf(CellAt(t, 4, kSecond)),
              InYear("CalculationOfCTLiabilityTotalReliefsDeductionsInTermsOfTax", Plus(), true));
    // A total without items: the headings and no rows.
    Run([](CTAPReportDataNonDimensional& d) { d.corporationTax->reliefs_total = -60; });
    // The total alone is enough to print the note, even though no item gives it a row. This must
    // stop the test if it fails, as the next line needs the note's table.
    ASSERT_TRUE(Printed<InTermsOfTax>());
    EXPECT_TRUE(TableOf<InTermsOfTax>().GetRows().empty());
    // No option switches it off.
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressDeductionsAndReliefs);
    Run([](CTAPReportDataNonDimensional& d) { d.corporationTax->reliefs_total = -60; });
    EXPECT_TRUE(Printed<InTermsOfTax>());
}

// The category goes into codes[3]; the other codes keep what ChargeRow gives them. As the expected
// rows show, 1 is a non-UK donation, 0 a UK donation, 5 a CASC donation and 2 another charge.
ChargeRow Charge(const char* description, double amount, std::int32_t category) {
    ChargeRow row;
    row.description = description;
    row.amount = amount;
    row.codes[3] = category;
    return row;
}

TEST_F(DeductionsChargesNotesTest, ChargesByCategoryInTheirOrderWithTheCalculatorsTotals) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcChargesPaid& c = *d.chargesPaid;
        // The rows are given out of print order on purpose: the note must regroup them as
        // categories 1, 0, 5 and 2. The last row has a zero amount and must leave no trace,
        // neither a line nor a category total.
        c.charge_rows = {Charge("Patent royalty", 400, 2), Charge("Oxfam", 100, 0), Charge("Sports club", 50, 5),
                         Charge("Croix-Rouge", 70, 1), Charge("Nothing", 0, 3)};
        c.uk_charitable_donations = 100;
        c.non_uk_charitable_donations = 70;
        c.casc_donations = 50;
        // The one row in this category is 400, so a printed 450 shows that the category totals are
        // also the calculator's. The overall total agrees with it: 100 + 70 + 50 + 450 = 670.
        c.other_charges = 450;  // the calculator's, whatever the rows add up to
        c.other_donations = 0;
        c.total_charges = 670;
        c.trading_charges_bf = 0;
        c.has_multiple_trades = 0;
    });
    const CXBRLTable& t = TableOf<Charges>();
    // Each category is a block of its rows, a rule, the total, another rule and an empty row. The
    // last block ends with the empty row too.
    EXPECT_EQ(LinesOf<Charges>(),
              (std::vector<std::string>{"Croix-Rouge|70|", "|-|", "Total Non-UK charitable donations|70|", "|-|", "||",
                                        "Oxfam|100|", "|-|", "Total UK charitable donations|100|", "|-|", "||",
                                        "Sports club|50|", "|-|", "Total donations to UK CASC|50|", "|-|", "||",
                                        "Patent royalty|400|", "|-|", "Total other charges|450|", "|-|", "||"}));
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 4}, {10, 4}}));
    EXPECT_EQ(TagOf(Cell(t, "Total Non-UK charitable donations", 1)),
              InYear("InvestmentIncomeAndReliefsQualifyingCharitableDonationsEEA", Money()));
    EXPECT_EQ(TagOf(Cell(t, "Total UK charitable donations", 1)),
              InYear("InvestmentIncomeAndReliefsQualifyingCharitableDonationsUK", Money()));
    EXPECT_TRUE(Untagged(Cell(t, "Total donations to UK CASC", 1)));
    EXPECT_EQ(TagOf(Cell(t, "Total other charges", 1)),
              InYear("InvestmentIncomeAndReliefsNonQualifyingCharitableDonations", Money()));
    EXPECT_TRUE(Untagged(Cell(t, "Patent royalty", 1)));
    const std::string number = NoteNumber("ChargesPaid");
    EXPECT_EQ(Note<Charges>().GetSectionTitle(), "Note " + number + " - Charges Paid");
    EXPECT_EQ(HeadingsOf(Note<Charges>()), std::vector<std::string>{number + " CHARGES PAID"});
    // The category list is the first table, the one TableOf returned. A second table follows it,
    // whereas with total_charges at zero the next test finds a single table.
    EXPECT_EQ(TablesOf(Note<Charges>()).size(), 2u);
}

TEST_F(DeductionsChargesNotesTest, TheCompanyWideMovement) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcChargesPaid& c = *d.chargesPaid;
        c.charge_rows.clear();
        c.total_charges = 0;  // brought forward only: the movement alone
        // The figures balance by column. Trading is 800 + 0 - 500 = 300, the amount given as
        // available; non-trading is 300 - 200 - 100 = 0, which the last line prints as NIL.
        c.trading_charges_bf = 800;
        c.trading_charges_arising = 0;
        c.non_trading_charges_arising = 300;
        c.trading_charges_utilised = -500;
        c.non_trading_charges_utilised = -200;
        c.non_trading_charges_surrendered = -100;
        c.trading_charges_unavailable = 0;
        c.non_trading_charges_unavailable = 0;
        c.trading_charges_available = 300;
        c.has_multiple_trades = 0;
    });
    ASSERT_EQ(TablesOf(Note<Charges>()).size(), 1u);
    const CXBRLTable& t = TableOf<Charges>();
    // The two dashes beside amounts stand where the movement has no figure at all: non-trading
    // charges brought forward and trading charges surrendered. A figure that exists but is zero
    // prints as 0, except for the closing NIL.
    EXPECT_EQ(LinesOf<Charges>(),
              (std::vector<std::string>{"Brought forward|800|-", "Arising|0|300", "Less: Utilised|(500)|(200)",
                                        "Less: Surrendered to group|-|(100)", "Unavailable for carry forward|0|0",
                                        "|-|-", "Available for carry forward|300|NIL", "|=|="}));
    EXPECT_EQ(Heading(t, 1), "Trading Charges");
    EXPECT_EQ(Heading(t, 2), "Non Trading Charges");
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 20}, {10, 20}}));
    EXPECT_EQ(TagOf(Cell(t, "Less: Surrendered to group", 2)),
              InYear("OtherIncomeAndReliefsLossesAvailableForSurrenderExcessChargesSurrendered", Money()));
    EXPECT_TRUE(Untagged(Cell(t, "Less: Utilised", 2)));
    // Nothing paid, nothing brought forward, one trade: no note.
    Run([](CTAPReportDataNonDimensional& d) {
        d.chargesPaid->total_charges = 0;
        d.chargesPaid->trading_charges_bf = 0;
        d.chargesPaid->has_multiple_trades = 0;
    });
    EXPECT_FALSE(Printed<Charges>());
    // A note that does not print takes no number, so its key gives an empty string.
    EXPECT_EQ(NoteNumber("ChargesPaid"), "");
}

TEST_F(DeductionsChargesNotesTest, TradeByTradeMovementEndsWithTheNonTradingCharges) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcChargesPaid& c = *d.chargesPaid;
        c.charge_rows.clear();
        c.total_charges = 0;
        c.trading_charges_bf = 0;
        // This flag alone makes the note print, as both total_charges and trading_charges_bf are
        // zero, and it replaces the company-wide movement with the trade-by-trade table.
        c.has_multiple_trades = 1;
        c.trade_charges.clear();
        // Key 0 holds the charges that belong to no trade: it prints last, under "Charges Paid",
        // although it is the lowest key, while key 42 prints as "Trade 42". The six values follow
        // the columns, and the last is the sum of the others: 0 + 300 - 200 - 50 - 50 = 0, and 100
        // + 200 - 250 = 50.
        c.trade_charges[0] = TradeChargesRow{0, 300, -200, -50, -50, 0};
        c.trade_charges[42] = TradeChargesRow{100, 200, -250, 0, 0, 50};
    });
    const CXBRLTable& t = TableOf<Charges>();
    // Zero amounts print as a dash in this table, where the company-wide movement shows 0.
    EXPECT_EQ(LinesOf<Charges>(),
              (std::vector<std::string>{"Trade Charges||||||", "Trade 42|100|200|(250)|-|-|50", "||||||",
                                        "Charges Paid|-|300|(200)|(50)|(50)|-", "||||||"}));
    // Rows 0 and 3 are the "Trade Charges" heading and the "Charges Paid" line; both captions are
    // bold.
    EXPECT_TRUE(CellAt(t, 0, 0)->IsBold());
    EXPECT_TRUE(CellAt(t, 3, 0)->IsBold());
    EXPECT_EQ(Heading(t, 0), "");
    EXPECT_EQ(Heading(t, 6), "Carry forward");
    EXPECT_EQ(Columns(t).front(), (std::pair<int, unsigned>{10, 16}));
    // Covers all six amount columns of every row, since no amount of the trade-by-trade table may
    // carry a tag.
    for (const auto& row : t.GetRows())
        for (int col = 1; col < 7; ++col)
            for (const CXBRLDataValue* v : row->ValuesIn(col)) EXPECT_TRUE(v->GetTags().empty());
}

}  // namespace
