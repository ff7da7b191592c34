// The non-trading income sections of the printed computation: loan relationships, investment income, overseas
// income, other income, income taxed at source, intra-group income and UK land and buildings.

#include "basic_sections_fixture.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "computation/CorporationTaxComputation.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "records/pages/schedules/ScheduleDV.h"

namespace {

using ctaxtest::ColumnOf;
using ctaxtest::FindLine;

// Columns of the five-column set by where a right-justified text ends: its 1002 to 1004 stand where the main
// set's 1001 to 1003 stand.
int FiveColumnOf(const std::string& line, const std::string& amount) {
    // ColumnOf gives 0 when the text ends in none of its columns. That 0 is passed on unshifted,
    // so a missing amount can't turn into column 1; a found 1001 becomes 1002.
    const int main = ColumnOf(line, amount);
    return main == 0 ? 0 : main + 1;
}

// Postings go straight into the posting master's lists and overseas rows into the schedule file.
// The figures that a section takes from the computation's result or the return record are set by
// hand in each test.
class BasicIncomeSectionsTest : public BasicSectionsTest {
protected:
    // The order matters: the base fixture comes up first, then the accounting period for the year
    // to 31 March 2022 is loaded, and the posting master is built last. The tests change that
    // master through Master().
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2021, 4, 1), Day(2022, 3, 31));
        BuildPostingMaster();
    }
    // Dereferences the global pointer without a check, so it may be called only once SetUp has
    // built the master. The reference lets a test push postings into the very lists that the
    // sections read.
    CPostingMasterCTAX& Master() { return *g_CTaxCurrency.posting_master; }

    // Appends one overseas trade to the end of the return record's list and numbers it by
    // position, counting from 1: with two rows already there, the new one is number 3. The row is
    // allocated here and released through FreeScheduleDVRows.
    static void TradeRow(const char* description, double amount, double bf) {
        ScheduleDVTradeRow*& head = Return().schedule_d_case_5.trade;
        // Walks by the address of the link rather than by the row. An empty list and a filled one
        // then end the same way, at the null pointer where the new row is hooked in.
        ScheduleDVTradeRow** link = &head;
        std::uint32_t number = 1;
        while (*link != nullptr) {
            link = &(*link)->next;
            ++number;
        }
        *link = new ScheduleDVTradeRow{};
        // Cuts a description that is too long for the field and still ends it with a null
        // character.
        std::snprintf((*link)->description, sizeof(*link)->description, "%s", description);
        (*link)->profit_or_loss = amount;
        (*link)->loss_brought_forward = bf;
        (*link)->row_number = number;
    }
    // Stores the lists and drops them from the return record: the section reads them back from the file.
    static void StoreScheduleDV() {
        // The rows must be written before they are freed below. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
        FreeScheduleDVRows(&Return().schedule_d_case_5);
    }
};

// The loss of 500 and the 200 brought forward are both losses, so they add up to 700 carried
// forward.
TEST_F(BasicIncomeSectionsTest, AnOverseasTradeLossCarriesForwardWithItsBroughtForwardLossAndAddsNothing) {
    TradeRow("Loss-making branch", -500, 200);
    StoreScheduleDV();
    Begin();
    PrintOverseasIncome();
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "OVERSEAS INCOME"), std::string::npos);
    // The two trailing spaces keep this search from stopping at "Loss b/f" or "Loss c/f", which
    // have only one space after the word.
    const std::size_t loss = FindLine(lines, "Loss  ");
    ASSERT_NE(loss, std::string::npos) << Text();
    EXPECT_EQ(FiveColumnOf(lines[loss], "(500)"), 1002) << lines[loss];
    const std::size_t bf = FindLine(lines, "Loss b/f");
    ASSERT_NE(bf, std::string::npos);
    EXPECT_EQ(FiveColumnOf(lines[bf], "(200)"), 1002);
    EXPECT_NE(lines[bf + 1].find("─"), std::string::npos) << "a rule follows the brought-forward loss";
    const std::size_t cf = FindLine(lines, "Loss c/f");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(FiveColumnOf(lines[cf], "(700)"), 1002);
    // Nothing was added: no section total after the row.
    for (std::size_t i = cf + 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].find_first_of("0123456789"), std::string::npos) << lines[i];
}

// The row's amount moves one column inwards when there is something more to work out beneath it. A
// profit of 1,000 alone stands in 1003; with 300 brought forward it stands in 1002, and 1,000 -
// 300 = 700 goes to the total.
TEST_F(BasicIncomeSectionsTest, OverseasRowsInTheirColumnsAndTheTotalOfWhatTheyAdd) {
    struct Case {
        double amount, bf;
        const char* shown;
        int column;          // five-column set column of the row's first amount
        const char* total;   // section total, or null for none
    };
    const Case cases[] = {
        {1000, 0, "1,000", 1003, "1,000"},   // a profit without losses stands alone
        {1000, 300, "1,000", 1002, "700"},   // a profit less losses brought forward: the net is added
        {-400, 0, "(400)", 1002, nullptr},   // a loss alone: nothing added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        rp_reset();
        // TradeRow appends to whatever the list holds, so the list has to be empty here for the
        // case's row to be number 1 and the only one stored.
        FreeScheduleDVRows(&Return().schedule_d_case_5);
        TradeRow("Branch", c.amount, c.bf);
        StoreScheduleDV();
        // Stored rows of the previous case are replaced by the one row of this case.
        Begin();
        PrintOverseasIncome();
        const auto lines = Lines();
        // The sign of the amount decides the label, and the losses brought forward play no part in
        // it.
        const std::size_t row = FindLine(lines, c.amount >= 0 ? "Profit" : "Loss");
        ASSERT_NE(row, std::string::npos) << Text();
        EXPECT_EQ(FiveColumnOf(lines[row], c.shown), c.column) << lines[row];
        bool totalFound = false;
        // The search starts below the row itself and looks only in 1004, the outermost column. In
        // the first case the row's own "1,000" in 1003 is therefore not taken for the total.
        for (std::size_t i = row + 1; i < lines.size(); ++i)
            if (c.total != nullptr && FiveColumnOf(lines[i], c.total) == 1004) totalFound = true;
        EXPECT_EQ(totalFound, c.total != nullptr) << Text();
    }
}

TEST_F(BasicIncomeSectionsTest, TaxedIncomeIsGrossedUpByKindOfPosting) {
    // A keyed posting received net of 20% tax; a ledger posting rounded; an account total as stored.
    POSTING keyed = MakePosting(kPostingKindSpecific, 80, "Keyed interest");
    // A day inside the accounting period, which runs from 1 April 2021 to 31 March 2022.
    keyed.date = static_cast<std::uint32_t>(Day(2021, 6, 30));
    Master().GetType13PostingsForCTAP(1).push_back(keyed);
    Master().GetType13PostingsForCTAP(1).push_back(MakePosting(kPostingKindLink, 99.6, "Ledger interest"));
    Master().GetType13PostingsForCTAP(1).push_back(MakePosting(kPostingKindTotal, 250.4, "Account interest"));
    // The section prints this stored total, so it is set to the sum of the three amounts as they
    // are shown: 100 + 100 + 250 = 450. The keyed 80 counts at its gross, 80 / 0.8 = 100.
    Result(1)->taxed_income = 100 + 100 + 250;
    Begin();
    PrintTaxedIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "INCOME FROM WHICH INCOME TAX HAS BEEN DEDUCTED"), std::string::npos);
    const struct {
        const char* label;
        const char* amount;
    } expected[] = {{"Keyed interest", "100"}, {"Ledger interest", "100"}, {"Account interest", "250"}};
    for (const auto& e : expected) {
        const std::size_t i = FindLine(lines, e.label);
        ASSERT_NE(i, std::string::npos) << e.label;
        // With several postings the single amounts stand in the inner column, which leaves 1003 to
        // the total.
        EXPECT_EQ(ColumnOf(lines[i], e.amount), 1002) << lines[i];
    }
    // More than one posting: the stored total under a rule in column 1003.
    const std::size_t total = FindLine(lines, "450");
    ASSERT_NE(total, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[total], "450"), 1003);
}

// Grossing up divides the net amount by one less the rate. At 20% that is 80 / 0.8 = 100; at 100%
// the divisor is zero and above it negative, so the function answers 0 for both.
TEST_F(BasicIncomeSectionsTest, ATaxRateOfAHundredOrMoreGrossesUpToNothing) {
    Result(1)->taxed_income = 1;
    // The rate is written into the first slice below, so the test has to stop here if there are no
    // slices.
    ASSERT_NE(Result(1)->fy_slices, nullptr);
    for (double rate : {100.0, 120.0}) {
        Result(1)->fy_slices[0].rate_a = rate;
        EXPECT_EQ(GrossUpAtSliceRate(Result(1), 0, 80), 0.0) << rate;
    }
    Result(1)->fy_slices[0].rate_a = 20;
    EXPECT_EQ(GrossUpAtSliceRate(Result(1), 0, 80), 100.0);
    // A split posting of the first CTAP at a slice rate above 100 prints nothing odd: its gross is nil.
    Result(1)->fy_slices[0].rate_a = 120;
    // The two further figures make this a split posting; the other postings of these tests are
    // made without them.
    Master().GetType13PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 80, "Split interest", 80, 0));
    Begin();
    PrintTaxedIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "Split interest");
    ASSERT_NE(i, std::string::npos) << Text();
    // Without the guard, 80 at 120% would come to 80 / -0.2 = -400. Both ways of showing a
    // negative are looked for, a minus sign here and a bracket below.
    EXPECT_EQ(lines[i].find("-"), std::string::npos);
    EXPECT_EQ(lines[i].find("("), std::string::npos);
}

TEST_F(BasicIncomeSectionsTest, OneInvestmentIncomePostingStandsAloneInTheOuterColumn) {
    Master().GetPostingsForType(15).push_back(MakePosting(kPostingKindSpecific, 1234, "Dividends received"));
    // The stored figure has to be set along with the posting: the section stays shut while it is
    // zero, as the next test shows.
    Result(1)->investment_income = 1234;
    Begin();
    PrintInvestmentIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "Dividends received");
    ASSERT_NE(i, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[i], "1,234"), 1003);
    // The search begins on the line after the posting, since the posting's own line holds the same
    // text.
    EXPECT_EQ(FindLine(lines, "1,234", i + 1), std::string::npos) << "no total follows one posting";
}

// The stored figure of the result decides whether the section opens, not the posting list. A
// posting of 10 with a stored figure of zero leaves no heading and no line.
TEST_F(BasicIncomeSectionsTest, NoInvestmentIncomePrintsNothingEvenWithPostings) {
    Master().GetPostingsForType(15).push_back(MakePosting(kPostingKindSpecific, 10, "Dividends received"));
    Result(1)->investment_income = 0;
    Begin();
    PrintInvestmentIncome(&g_CTaxCurrency);
    EXPECT_TRUE(Lines().empty()) << Text();
}

// Unlike a single investment income posting, a single other income posting is followed by a rule
// and its amount again as the total, both amounts in column 1003.
TEST_F(BasicIncomeSectionsTest, OneOtherIncomePostingWithoutOtherLossesIsRepeatedUnderARule) {
    Master().GetType1PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 750, "Sundry income"));
    Begin();
    PrintOtherIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "Sundry income");
    ASSERT_NE(i, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[i], "750"), 1003);
    EXPECT_NE(lines[i + 1].find("─"), std::string::npos);
    const std::size_t again = FindLine(lines, "750", i + 1);
    ASSERT_NE(again, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[again], "750"), 1003);
}

TEST_F(BasicIncomeSectionsTest, OtherLossesBroughtForwardAreSetAgainstOtherIncomeInTheMemo) {
    Master().GetType1PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 400, "Sundry income"));
    // The other losses page as the computation leaves it: 1,000 brought forward, 400 of them used against the
    // income, 600 carried forward.
    double bf = 1000, used = 400, cf = 600;
    // The page is held as raw bytes, so each figure is copied to its field's offset. The three
    // agree with one another: 1,000 - 400 = 600.
    std::memcpy(Return().schedule_d_case_6.data + offsetof(ScheduleDVIRecord, brought_forward), &bf, sizeof bf);
    std::memcpy(Return().schedule_d_case_6.data + offsetof(ScheduleDVIRecord, utilised), &used, sizeof used);
    std::memcpy(Return().schedule_d_case_6.data + offsetof(ScheduleDVIRecord, carried_forward), &cf, sizeof cf);
    Begin();
    PrintOtherIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    // With other losses the posting stands in the inner column.
    const std::size_t posting = FindLine(lines, "Sundry income");
    ASSERT_NE(posting, std::string::npos) << Text();
    // One column further in than in the test above, where the same kind of posting stood in 1003
    // because there were no other losses.
    EXPECT_EQ(ColumnOf(lines[posting], "400"), 1002);
    ASSERT_NE(FindLine(lines, "Summary of other losses"), std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Loss brought forward")], "1,000"), 1002);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Losses utilised against other profit")], "(400)"), 1002);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Loss carried forward")], "600"), 1002);
}

// There are no postings of other income here. The tonnage figure in the return record is enough to
// bring out the heading and its own line, which is also the last line printed.
TEST_F(BasicIncomeSectionsTest, TonnageProfitsAloneOpenOtherIncome) {
    Return().income.a.TonnageTaxProfits = 5000;
    Begin();
    PrintOtherIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "OTHER INCOME"), std::string::npos) << Text();
    const std::size_t i = FindLine(lines, "Tonnage tax profits");
    ASSERT_NE(i, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[i], "5,000"), 1003);
    EXPECT_EQ(i + 1, lines.size()) << "no blank line after it";
}

// The relief is held to the profits: 800 is brought back against 300 + 200 = 500, so only 500 is
// deducted and the remaining 300 doesn't show as a negative result.
TEST_F(BasicIncomeSectionsTest, LoanRelationshipsWithDeficitsBroughtBackLargerThanTheProfits) {
    auto& list = Master().GetType8PostingsForCTAP(1);
    list.push_back(MakePosting(kPostingKindSpecific, 300, "Loan interest A"));
    list.push_back(MakePosting(kPostingKindSpecific, 200, "Loan interest B"));
    // The type's whole list gets the same postings as the first CTAP's list, so the two agree.
    Master().GetPostingsForType(8) = list;
    Return().schedule_d_case_3.record.brought_back = 800;
    Begin();
    PrintNonTradingLoanRelationships(&g_CTaxCurrency);
    const auto lines = Lines();
    const std::size_t less = FindLine(lines, "Less losses brought back");
    ASSERT_NE(less, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[less], "(500)"), 1002);
    EXPECT_EQ(ColumnOf(lines[less - 1], "500"), 1002) << "the subtotal before it";
    // Nothing is left after the deduction, and a nil result isn't printed. The "0" is the text
    // looked for, while the 0 expected back means that it ends in no column.
    for (std::size_t i = less + 1; i < lines.size(); ++i) EXPECT_EQ(ColumnOf(lines[i], "0"), 0) << lines[i];
}

TEST_F(BasicIncomeSectionsTest, ALoanRelationshipDeficitStandsBetweenRulesInBrackets) {
    auto& list = Master().GetType8PostingsForCTAP(1);
    list.push_back(MakePosting(kPostingKindSpecific, -900, "Loan deficit"));
    Master().GetPostingsForType(8) = list;
    Begin();
    PrintNonTradingLoanRelationships(&g_CTaxCurrency);
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "Loan deficit");
    ASSERT_NE(i, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[i], "(900)"), 1002);
    // The deficit's total has the same text as the posting, so the search starts one line further
    // down. A single rule stands above that total and a double one below it.
    const std::size_t total = FindLine(lines, "(900)", i + 1);
    ASSERT_NE(total, std::string::npos);
    EXPECT_NE(lines[total - 1].find("─"), std::string::npos);
    EXPECT_NE(lines[total + 1].find("═"), std::string::npos);
}

// 10,000 of rent less 1,500 of repairs leaves 8,500. If the -200 were counted, the net would
// differ by 200.
TEST_F(BasicIncomeSectionsTest, LandAndBuildingsWithOneExpenseAndANegativeRemediationFigure) {
    Result(1)->rents = 10000;
    Master().GetType5PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 1500, "Repairs"));
    // A negative enhanced expenditure counts as none: the expense still prints and reduces the rent.
    Return().enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA = -200;
    Begin();
    PrintLandAndBuildingsIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "INCOME FROM UK LAND AND BUILDINGS"), std::string::npos) << Text();
    const std::size_t rent = FindLine(lines, "Rent receivable");
    ASSERT_NE(rent, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[rent], "10,000"), 1002);
    const std::size_t repairs = FindLine(lines, "Repairs");
    ASSERT_NE(repairs, std::string::npos);
    // In the five-column set's 1003, directly under the rent.
    EXPECT_EQ(ColumnOf(lines[repairs], "1,500"), 1002) << Text();
    EXPECT_EQ(FindLine(lines, "Land remediation"), std::string::npos);
    const std::size_t net = FindLine(lines, "8,500");
    ASSERT_NE(net, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[net], "8,500"), 1003);
}

// The year's result is 1,000 - 1,200 - 300 = -500, shown in the memo as a loss of 500 without
// brackets. With the 400 brought forward, 900 is carried forward.
TEST_F(BasicIncomeSectionsTest, APropertyLossOfTheYearOpensTheMemoAndIsCarriedForward) {
    Result(1)->rents = 1000;
    Result(1)->sch_a_losses_bf = 400;
    Master().GetType5PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 1200, "Repairs"));
    Master().GetType5PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 300, "Insurance"));
    Begin();
    PrintLandAndBuildingsIncome(&g_CTaxCurrency);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "Property losses"), std::string::npos) << Text();
    const std::size_t year = FindLine(lines, "Losses in current year");
    ASSERT_NE(year, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[year], "500"), 1002);
    const std::size_t cf = FindLine(lines, "Losses carried forward");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[cf], "900"), 1002);
}

// The figure comes straight from the return record, needs no posting, and is shown in whole
// pounds: 2,500.4 becomes 2,500.
TEST_F(BasicIncomeSectionsTest, IntraGroupIncomeStandsInTheOuterColumn) {
    Return().income.a.IntraGroupIncome = 2500.4;
    Begin();
    PrintIntraGroupIncome();
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "Intra-group Income");
    ASSERT_NE(i, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[i], "2,500"), 1003);
}

// Nothing is set beyond what SetUp loads. One check at the end covers all the sections, so a
// heading printed by any of them on its own would fail the test.
TEST_F(BasicIncomeSectionsTest, SectionsWithoutFiguresPrintNothing) {
    Begin();
    PrintNonTradingLoanRelationships(&g_CTaxCurrency);
    PrintInvestmentIncome(&g_CTaxCurrency);
    PrintOverseasIncome();
    PrintOtherIncome(&g_CTaxCurrency);
    PrintTaxedIncome(&g_CTaxCurrency);
    PrintIntraGroupIncome();
    PrintLandAndBuildingsIncome(&g_CTaxCurrency);
    EXPECT_TRUE(Lines().empty()) << Text();
}

}  // namespace
