// The trade computation of the printed basic computation: its net result by charges and losses, its two lists,
// the property company's captions, the suppression option, and the texts it builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "outputs/computation_report/printed/TradeComputation.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "taxdata/CO2Limits.h"

namespace {

using ctaxtest::ColumnOf;
using ctaxtest::FindLine;

// The tests fill the posting lists and the result record of CTAP 1, print the trade computation
// into the report, and look for captions and figures in the rendered lines. Posting makes the
// entries, Master gives the lists they go into, and Print begins the report, runs the section and
// returns its lines. Column 1001 holds single items, 1002 subtotals and 1003 the net result. A
// test that prints twice calls rp_reset in between, which empties the report but leaves postings
// and results in place. The last tests check the text builders directly, without a report.
POSTING Posting(double amount, const char* description) {
    POSTING p{};
    p.kind = kPostingKindSpecific;
    p.amount = amount;
    std::snprintf(p.description, sizeof p.description, "%s", description);
    return p;
}

class TradeComputationPrintTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        // The CTAP is loaded before the posting master is built, and tests add postings only after
        // both, since Master() dereferences the pointer held by the client record.
        LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        BuildPostingMaster();
    }
    CPostingMasterCTAX& Master() { return *g_CTaxCurrency.posting_master; }
    std::vector<std::string> Print() {
        Begin();
        BasicCorporationTaxReport(false).PrintTradeComputation(&g_CTaxCurrency, nullptr);
        return Lines();
    }
};

TEST_F(TradeComputationPrintTest, NoFiguresPrintTheHeadingTheProfitLineAndANilNetResult) {
    const auto lines = Print();
    const std::size_t heading = FindLine(lines, "TRADE COMPUTATION");
    ASSERT_NE(heading, std::string::npos) << Text();
    EXPECT_NE(FindLine(lines, "Profit per accounts", heading), std::string::npos) << Text();
    const std::size_t net = FindLine(lines, "Net trading profit", heading);
    ASSERT_NE(net, std::string::npos) << Text();
    // A nil result is printed as a 0 in the total column and not left blank.
    EXPECT_EQ(ColumnOf(lines[net], "0"), 1003) << Text();
    // This is the single horizontal rule character, so none may appear anywhere in the report.
    EXPECT_EQ(Text().find("\u2500"), std::string::npos) << "no rules without adjustments\n" << Text();
}

TEST_F(TradeComputationPrintTest, OneDeductionStandsNegativeInTheSecondColumnAndSeveralGetASubtotal) {
    // Type 3 postings are added to the profit and type 16 postings are taken off, so the net
    // result is 9,000 - 1,500 = 7,500.
    Master().GetType3PostingsForCTAP(1).push_back(Posting(9000, "Fines disallowed"));
    Master().GetType16PostingsForCTAP(1).push_back(Posting(1500, "Pre-trading costs"));
    auto lines = Print();
    std::size_t line = FindLine(lines, "Pre-trading costs");
    ASSERT_NE(line, std::string::npos) << Text();
    EXPECT_NE(lines[line].find("Less:"), std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[line], "(1,500)"), 1002) << Text();
    std::size_t net = FindLine(lines, "Net trading profit");
    ASSERT_NE(net, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[net], "7,500"), 1003) << Text();

    // The two earlier postings are still in their lists, so the second print has 1,500 + 500 =
    // 2,000 of deductions and a net result of 9,000 - 2,000 = 7,000.
    rp_reset();
    Master().GetType16PostingsForCTAP(1).push_back(Posting(500, "Patent fees"));
    lines = Print();
    line = FindLine(lines, "Pre-trading costs");
    ASSERT_NE(line, std::string::npos) << Text();
    // With a second deduction the item moves one column to the left and loses its brackets,
    // because the subtotal now carries the sign.
    EXPECT_EQ(ColumnOf(lines[line], "1,500"), 1001) << Text();
    EXPECT_NE(FindLine(lines, "(2,000)"), std::string::npos) << "the negative subtotal\n" << Text();
    net = FindLine(lines, "Net trading profit");
    EXPECT_EQ(ColumnOf(lines[net], "7,000"), 1003) << Text();
}

TEST_F(TradeComputationPrintTest, ALossAfterChargesPrintsTradingLossesAndANilNetResult) {
    Master().GetType3PostingsForCTAP(1).push_back(Posting(2000, "Fines disallowed"));
    // Charges of 5,000 against a profit of 2,000 leave the loss of 3,000 expected below.
    Result(1)->trade_charges = 5000;
    Result(1)->trading_losses_bf = 10000;  // nothing is used against a loss
    const auto lines = Print();
    const std::size_t charges = FindLine(lines, "Less: Trading charges");
    const std::size_t losses = FindLine(lines, "Trading losses");
    ASSERT_NE(charges, std::string::npos) << Text();
    ASSERT_NE(losses, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[losses], "(3,000)"), 1002) << Text();
    // The double rule must be on the very next line, closing the column under the loss.
    EXPECT_NE(lines[losses + 1].find("\u2550"), std::string::npos) << "a double rule\n" << Text();
    // The search starts at the losses line, so the net result has to come after it.
    const std::size_t net = FindLine(lines, "Net trading profit", losses);
    ASSERT_NE(net, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[net], "0"), 1003);
    EXPECT_EQ(FindLine(lines, "b/fwd utilised"), std::string::npos) << Text();
}

TEST_F(TradeComputationPrintTest, LossesBroughtForwardLeaveNoMoreThanNilUnlessOverridden) {
    Master().GetType3PostingsForCTAP(1).push_back(Posting(5000, "Fines disallowed"));
    // Of the 8,000 brought forward only 5,000 can be used against a profit of 5,000, which leaves
    // nil.
    Result(1)->trading_losses_bf = 8000;
    auto lines = Print();
    std::size_t used = FindLine(lines, "Less: Trading losses b/fwd utilised");
    ASSERT_NE(used, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[used], "5,000"), 1002) << Text();
    EXPECT_NE(FindLine(lines, "Trading profit"), std::string::npos) << Text();
    std::size_t net = FindLine(lines, "Net trading profit");
    EXPECT_EQ(ColumnOf(lines[net], "0"), 1003) << Text();

    // The losses used as keyed on the losses page, under the rules from April 2017, stand even above the profit.
    rp_reset();
    // The flag makes the two keyed amounts replace the calculated use. They are added, 4,000 +
    // 2,500 = 6,500, and are not held to the profit, so the net result is 5,000 - 6,500 = -1,500.
    Return().trading_losses.record.used_entered = 1;
    Return().trading_losses.record.used_pre = 4000;
    Return().trading_losses.record.used_post = 2500;
    lines = Print();
    used = FindLine(lines, "b/fwd utilised");
    ASSERT_NE(used, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[used], "6,500"), 1002) << Text();
    net = FindLine(lines, "Net trading profit");
    EXPECT_EQ(ColumnOf(lines[net], "(1,500)"), 1003) << Text();
}

TEST_F(TradeComputationPrintTest, APropertyCompanyPrintsThePropertyCaptionsButTradingProfitBeforeItsLosses) {
    // Subtype 1 is what switches the captions from trade to property.
    g_CTaxCurrency.subtype = 1;
    Master().GetType3PostingsForCTAP(1).push_back(Posting(5000, "Fines disallowed"));
    // Rents are posted so that the missing rent line checked below cannot be put down to a client
    // without rents.
    Master().GetAccountGroup306().push_back(Posting(700, "Rents"));
    Result(1)->trading_losses_bf = 1000;
    auto lines = Print();
    EXPECT_NE(FindLine(lines, "PROPERTY COMPUTATION"), std::string::npos) << Text();
    EXPECT_NE(FindLine(lines, "Trading profit"), std::string::npos) << Text();
    EXPECT_NE(FindLine(lines, "Net property profit"), std::string::npos) << Text();
    EXPECT_EQ(FindLine(lines, "Rent receivable"), std::string::npos) << Text();

    rp_reset();
    // Charges of 9,000 are above the 5,000 added back, so the section takes its loss branch, where
    // the caption also changes to property.
    Result(1)->trade_charges = 9000;
    lines = Print();
    EXPECT_NE(FindLine(lines, "Property losses"), std::string::npos) << Text();
}

// "Suppress Trade Computation" leaves out the trade's detailed computation, not its result: the section prints the
// net trading profit the computation charges (12,000) in the total column, so that the computation's sums below it
// add up, and nothing of the computation above it.
TEST_F(TradeComputationPrintTest, TheSuppressionOptionLeavesOutTheDetailButNotTheNetTradingProfit) {
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    // Print passes no options, so the section has to find the setting in what was saved for this
    // client and period.
    ASSERT_TRUE(options.Save());
    Master().GetType3PostingsForCTAP(1).push_back(Posting(5000, "Fines disallowed"));
    // The record's 12,000 differs from the 5,000 posted on purpose: it shows that the net figure
    // printed under suppression comes from the result record and not from adding up the postings.
    Result(1)->sch_d_case1 = 12000;
    const auto lines = Print();
    EXPECT_EQ(FindLine(lines, "TRADE COMPUTATION"), std::string::npos) << Text();
    EXPECT_EQ(FindLine(lines, "Fines disallowed"), std::string::npos) << Text();
    EXPECT_EQ(FindLine(lines, "Profit per accounts"), std::string::npos) << Text();
    const std::size_t net = FindLine(lines, "Net trading profit");
    ASSERT_NE(net, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[net], "12,000"), 1003) << Text();
}

// The count the section takes beforehand is the number of lines the deductions list prints, whatever the items.
TEST_F(TradeComputationPrintTest, TheDeductionCountIsTheNumberOfDeductionLinesPrinted) {
    // The lambdas capture nothing, so they convert to the plain function pointer that the table
    // holds.
    const struct {
        const char* name;
        void (*fill)(CPostingMasterCTAX&);
    } cases[] = {
        {"nothing", [](CPostingMasterCTAX&) {}},
        {"a zero income posting", [](CPostingMasterCTAX& m) { m.GetType4PostingsForCTAP(1).push_back(Posting(0, "Nil income")); }},
        {"income and rents",
         [](CPostingMasterCTAX& m) {
             m.GetType4PostingsForCTAP(1).push_back(Posting(300, "Grant"));
             m.GetAccountGroup306().push_back(Posting(1200, "Rents"));
             m.GetAccountGroup303().push_back(Posting(80, "Interest"));
         }},
        {"property expense below zero",
         [](CPostingMasterCTAX& m) { m.GetType5PostingsForCTAP(1).push_back(Posting(-450, "Repairs refund")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rp_reset();
        // The lists are not emptied between cases, so the postings pile up: the last case runs
        // with 0, 300, 1,200, 80 and -450 together.
        c.fill(Master());
        Begin();
        // The count is taken with the same two zero amounts that are passed to the print below,
        // since both have to work from the same figures to agree.
        const int count = BasicCorporationTaxReport::PrintCapitalAllowancesLines(&g_CTaxCurrency, &g_CurrentCTAPData, 0.0, 0.0);
        // The deductions list is called here without the section around it, so the column sets are
        // made by hand and the main one selected before anything is printed.
        basic::MakeMainSet();
        basic::MakeFiveColumnSet();
        rp_selectset(basic::g_MainSet);
        PrintTradeAdjustmentsDeducted(&g_CTaxCurrency, count, 0.0, 0.0);
        const auto lines = Lines();
        int printed = 0;
        for (const std::string& l : lines)
            if (!l.empty()) ++printed;
        EXPECT_EQ(printed, count) << Text();
    }
}

TEST_F(TradeComputationPrintTest, LeasedCarRestrictionTextsByTheRuleThatApplies) {
    // The two assertions fix the rule in force on this date, so a change in the rates shows up
    // there and not as a puzzling text mismatch.
    const long priceRules = Day(2005, 6, 1);
    ASSERT_FALSE(IsLeaseUnderCO2Rules(static_cast<std::int32_t>(priceRules)));
    ASSERT_EQ(GetLeasedCarPriceThreshold(static_cast<std::int32_t>(priceRules)), 12000.0);
    // Emissions of -1 mean not given. The formula in the text comes to (12000 + 0.5 x 8000) /
    // 20000 = 0.8 of the hire charge, so 6000 - 4800 = £1200 is restricted.
    EXPECT_EQ(LeasedCarRestrictionText(8002, static_cast<std::int32_t>(priceRules), -1, 20000.0, 6000.0),
              "£6000 - ((£12000 + 0.5 x (£20000 - £12000)) / £20000) x £6000");

    const auto co2Start = static_cast<std::int32_t>(Day(2015, 6, 1));
    ASSERT_TRUE(IsLeaseUnderCO2Rules(co2Start));
    // The limit is read from the rates table, so the cases keep testing its two sides if the table
    // changes.
    const int limit = static_cast<int>(CCO2Limits::ForDate(8002, co2Start).GetUpperLimit());
    EXPECT_EQ(LeasedCarRestrictionText(8002, co2Start, limit, 30000.0, 4000.0),
              std::to_string(limit) + " g/km - no restriction");
    // Zero emissions are a given value and fall under the limit, unlike -1.
    EXPECT_EQ(LeasedCarRestrictionText(8002, co2Start, 0, 30000.0, 4000.0), "0 g/km - no restriction");
    // One gram over the limit brings in the 15% restriction, here £600 of £4000; exactly at the
    // limit there is none.
    EXPECT_EQ(LeasedCarRestrictionText(8002, co2Start, limit + 1, 30000.0, 4000.0),
              std::to_string(limit + 1) + " g/km - £4000 x 0.15");
    // Emissions not given are treated as over the limit, and the text says so with a > before it.
    EXPECT_EQ(LeasedCarRestrictionText(8002, co2Start, -1, 30000.0, 4000.0),
              ">" + std::to_string(limit) + " g/km - £4000 x 0.15");
    // A lease without a start date takes the emissions form when the emissions are given.
    EXPECT_EQ(LeasedCarRestrictionText(8002, 0, 95, 30000.0, 4000.0).find("g/km"), 3u);
}

// ---- Texts ----

TEST(TradeComputationTexts, ApportionmentNoteGivesTheDaysAndTheWholeProfit) {
    // The amount in the note is the whole profit before apportionment, with two decimals and no
    // thousands separator, and not the share of about 60,493.15. The two leading spaces are part
    // of the text.
    EXPECT_EQ(ApportionmentNote(184, 365, 120000.0), "  (184/365 of \u00a3120000.00)");
}

TEST(TradeComputationTexts, BoundedLabelsEndOnAWholeCharacter) {
    EXPECT_EQ(BoundedLabel("Short"), "Short");
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += "\u00e9";  // two bytes each
    // The single-byte x makes the string 201 bytes long and shifts the pairs, so the 160-byte
    // limit falls inside a character. x and 79 characters make 1 + 158 = 159 bytes; the 80th would
    // need bytes 160 and 161.
    const std::string cut = BoundedLabel("x" + accented);
    EXPECT_LE(cut.size(), 160u);
    EXPECT_EQ(cut.size(), 159u) << "the character across the end is left out whole";
    EXPECT_EQ(cut.substr(cut.size() - 2), "\u00e9");
    // With single-byte characters the cut can use the full 160 bytes.
    EXPECT_EQ(BoundedLabel(std::string(300, 'a')).size(), 160u);
}

}  // namespace
