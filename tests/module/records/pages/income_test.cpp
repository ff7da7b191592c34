// The income and chargeable-gains section: the figures worked out from the CTAP's computation and the other
// pages, the stored figures of record types 88 and 89, and the income boxes of the printed return.
#include "pages_fixture.h"

#include "busobjects/CapitalAllowances.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/pages/return/IncomeGainsFormFilling.h"
#include "recordstore/kqerror.h"

namespace {

// Section and D return the live structures of a CTAP, so a test sets computation figures through
// D, calls ReadIncome and looks at the result through Section. Code 6 is the first CTAP and code 7
// the second.
class IncomeTest : public PagesFixture {
protected:
    static CT600Income& Section(std::int32_t code = 6) { return GetCT600StructForCTAP(code)->income; }
    static ctap_datastruct* D(std::int32_t code = 6) { return GetCTAPDataForCTAP(code); }
    // ReadIncome leaves a section marked as loaded alone, so both parts' flags are cleared to make
    // the next read work the figures out again.
    static void Fresh(std::int32_t code = 6) {
        Section(code).a.loaded = 0;
        Section(code).b.loaded = 0;
    }
};

TEST_F(IncomeTest, NoProfitsNoLossesAndNoGainsGiveNoProfitsBeforeOtherDeductions) {
    LoadOneCTAP();
    double deficits = 700;
    const FAC_ROW rows[] = {{3501, 8, kFacNumber, &deficits}, {}};
    PutRecord(kIncomeRecordTypeB, 6, rows);
    // The 500 and 250 would give 750 if they were simply added up. With total profits left at 0
    // the profits before other deductions stay 0, while the single items are still filled in.
    D()->investment_income = 500;  // income items, but no total profits
    D()->taxed_income = 250;
    EXPECT_EQ(ReadIncome(6), 0) << "record type 89 was found";
    EXPECT_DOUBLE_EQ(Section().b.ProfitsBeforeOtherDeductions, 0);
    EXPECT_DOUBLE_EQ(Section().b.NonTradeDeficitsBroughtForward, 700) << "the stored box 230 figure is kept";
    EXPECT_DOUBLE_EQ(Section().a.AnnualPayments, 500);
    EXPECT_EQ(Section().a.loaded, 1);
    EXPECT_EQ(Section().b.loaded, 1);
}

TEST_F(IncomeTest, ProfitsBeforeOtherDeductionsAddTheIncomeLessTheBroughtForwardAmounts) {
    LoadOneCTAP();
    ctap_datastruct* d = D();
    d->total_profits = 10000;
    d->sch_d_case1 = 8000;
    d->trading_losses_bf = 3000;
    d->investment_income = 500;
    // The 40 pence show that the section adds exact amounts and does not round to whole pounds.
    d->taxed_income = 250.4;
    d->rents = 1500;  // less 500 of property expenses: the property business's profit is 1000
    d->property_expenses = 500;
    d->sch_a_net = 1000;
    d->sch_a_profit = 1000;
    d->loan_relationships = 400;
    d->gains_for_period = 900;
    d->capital_loss_for_period = 100;
    // This part of the brought-forward losses is used against interest, so it leaves the trading
    // figure and is deducted later from the profits before other deductions.
    double setAgainstInterest = 200;  // the trading losses page's record
    const FAC_ROW losses[] = {{5100, 8, kFacNumber, &setAgainstInterest}, {}};
    PutRecord(201, 6, losses);
    ReadIncome(6);
    const CT600IncomeBlockA& a = Section().a;
    const CT600IncomeBlockB& b = Section().b;
    EXPECT_DOUBLE_EQ(a.TradingProfits, 8000);
    EXPECT_DOUBLE_EQ(a.TradingLossesBroughtForward, 2800);  // 3000 less the 200 set against interest
    // 8000 of trading profit less the 2800 of losses left for the trade.
    EXPECT_DOUBLE_EQ(a.NetTradingProfits, 5200);
    EXPECT_DOUBLE_EQ(b.GrossChargeableGains, 900);
    EXPECT_DOUBLE_EQ(b.AllowableLosses, 100);
    EXPECT_DOUBLE_EQ(b.NetChargeableGains, 800);
    EXPECT_EQ(b.GainsFromCapitalAssets, 0u);
    EXPECT_DOUBLE_EQ(b.LossesAgainstInvestmentIncome, 200);
    // The sum is 7350.4. The net gains of 800 are not part of total income; they enter only in the
    // next figure.
    EXPECT_DOUBLE_EQ(a.TotalIncome, 5200 + 400 + 500 + 250.4 + 1000);
    // The sum is 7950.4. The 200 is taken off here and was left out of the 2800 above, so the 3000
    // of losses is used exactly once.
    EXPECT_DOUBLE_EQ(b.ProfitsBeforeOtherDeductions, 5200 + 400 + 250.4 + 1000 + 800 + 500 - 200);
}

TEST_F(IncomeTest, TradingLossesBroughtForwardNeverExceedTheTradingProfits) {
    LoadOneCTAP();
    D()->sch_d_case1 = 1000;
    // Losses of 5000 against a profit of 1000: only 1000 is used and the net figure stops at 0
    // instead of falling to -4000.
    D()->trading_losses_bf = 5000;
    ReadIncome(6);
    EXPECT_DOUBLE_EQ(Section().a.TradingLossesBroughtForward, 1000);
    EXPECT_DOUBLE_EQ(Section().a.NetTradingProfits, 0);
}

// Suppressing the trade computation is a choice of what the printed computation shows: the trading profit stands.
TEST_F(IncomeTest, TheSuppressedTradeComputationKeepsTheTradingProfit) {
    LoadOneCTAP();
    D()->sch_d_case1 = 6000;
    D()->total_profits = 6000;
    CCorpTaxComputationOptionsModel options(kClient, g_CTaxCurrency.account_period->GetPeriodRecNo(), 0);
    options.setSuppressTradeComputation(true, true);
    // The option has to be in the file before ReadIncome runs, otherwise the test would pass
    // without the option having been there to matter.
    ASSERT_TRUE(options.Save());
    ReadIncome(6);
    EXPECT_DOUBLE_EQ(Section().a.TradingProfits, 6000);
    EXPECT_DOUBLE_EQ(Section().a.NetTradingProfits, 6000);
    EXPECT_DOUBLE_EQ(D()->sch_d_case1, 6000) << "the result record's trading profit";
}

// The first two members are the input, the loan-relationship profits and the deficit brought back;
// tick and a5 are the values expected in the section.
struct TickCase {
    double profits, broughtBack;
    std::uint32_t tick;
    double a5;
};

class Box172Test : public IncomeTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(Box172Test, TheTickNeedsProfitsAndADeficitBroughtBack) {
    const TickCase& c = GetParam();
    LoadOneCTAP();
    // A total other than 0 keeps these cases apart from that of a CTAP without any profits.
    D()->total_profits = 1;
    D()->loan_relationships = c.profits;
    double broughtBack = c.broughtBack;  // the Schedule D case III page's record
    const FAC_ROW deficits[] = {{3201, 8, kFacNumber, &broughtBack}, {}};
    // A case without a deficit stores no record at all, so the reader meets a missing record and
    // not one holding 0.
    if (c.broughtBack != 0) PutRecord(86, 6, deficits);
    ReadIncome(6);
    EXPECT_EQ(Section().a.NetOfDeficitCarriedBack, c.tick);
    EXPECT_DOUBLE_EQ(Section().a.LoanRelationshipProfits, c.a5);
}

// 500 less 100 brought back leaves 400 with the tick. Without a deficit the 500 stands unticked. A
// loss of 50 gives neither tick nor profit. A deficit of 300 against 100 keeps the tick, but the
// profit stops at 0 and does not become -200.
INSTANTIATE_TEST_SUITE_P(Deficits, Box172Test,
                         ::testing::Values(TickCase{500, 100, 1, 400}, TickCase{500, 0, 0, 500},
                                           TickCase{-50, 100, 0, 0}, TickCase{100, 300, 1, 0}));

TEST_F(IncomeTest, AReadOfALoadedSectionRestoresTheCTAPsStoredFigures) {
    LoadTwoCTAPs();
    double intraGroup = 75, deficits = 30;
    const FAC_ROW a[] = {{3400, 8, kFacNumber, &intraGroup}, {}};
    const FAC_ROW b[] = {{3501, 8, kFacNumber, &deficits}, {}};
    PutRecord(kIncomeRecordTypeA, 6, a);
    PutRecord(kIncomeRecordTypeB, 6, b);
    ReadIncome(6);
    // CTAP 7 has no stored records, so its 0 below shows that the 75 read for CTAP 6 did not carry
    // over into it.
    ReadIncome(7);  // another CTAP's images in between
    EXPECT_DOUBLE_EQ(Section(7).a.IntraGroupIncome, 0);
    // The result is 1 for a section already loaded, against 0 where the records were read.
    EXPECT_EQ(ReadIncome(6), 1) << "loaded: nothing read from the file";
    // Clearing one flag leaves the parts in different states. The read must bring back 75 for part
    // A without losing the 30 already held in part B.
    Section(6).a.loaded = 0;  // part A again, with part B loaded
    ReadIncome(6);
    EXPECT_DOUBLE_EQ(Section(6).a.IntraGroupIncome, 75);
    EXPECT_DOUBLE_EQ(Section(6).b.NonTradeDeficitsBroughtForward, 30);
}

TEST_F(IncomeTest, WritingStoresTheThreeFiguresAndDeletesEmptiedRecords) {
    LoadOneCTAP();
    // The section is read first so that the figures set below change a loaded section, as the page
    // would.
    ReadIncome(6);
    Section().a.IntraGroupIncome = 120;
    Section().b.LossesAgainstInvestmentIncome = 10;
    Section().b.NonTradeDeficitsBroughtForward = 0;
    Section().a.TradingProfits = 999;  // worked out, never stored
    EXPECT_TRUE(WriteIncome(6));
    // Writing clears both flags, so the next ReadIncome goes back to the file instead of trusting
    // the figures in memory.
    EXPECT_EQ(Section().a.loaded, 0);
    EXPECT_EQ(Section().b.loaded, 0);
    // After the write both global codes stand on the CTAP that was written.
    EXPECT_EQ(g_CurrentCTAPCode, 6);
    EXPECT_EQ(g_ComputeCTAPCode, 6);
    // The deficits variable starts at 5, so the 0 expected below can only come from the record.
    double intraGroup = 0, investment = 0, deficits = 5;
    const FAC_ROW a[] = {{3400, 8, kFacNumber, &intraGroup}, {}};
    const FAC_ROW b[] = {{3500, 8, kFacNumber, &investment}, {3501, 8, kFacNumber, &deficits}, {}};
    ASSERT_TRUE(RecordExists(kIncomeRecordTypeA, 6, a));
    // The record exists although field 3501 is 0, because the 10 in field 3500 is enough to keep
    // it.
    ASSERT_TRUE(RecordExists(kIncomeRecordTypeB, 6, b));
    EXPECT_DOUBLE_EQ(intraGroup, 120);
    EXPECT_DOUBLE_EQ(investment, 10);
    EXPECT_DOUBLE_EQ(deficits, 0);

    // The write cleared the flags, so the section is loaded again before its figures are emptied.
    ReadIncome(6);
    Section().a.IntraGroupIncome = 0;
    // The deficits were stored as 0, so this empties the last figure of the second record and the
    // write deletes it.
    Section().b.LossesAgainstInvestmentIncome = 0;
    ASSERT_TRUE(WriteIncome(6));
    EXPECT_FALSE(RecordExists(kIncomeRecordTypeA, 6));
    EXPECT_FALSE(RecordExists(kIncomeRecordTypeB, 6));
}

TEST_F(IncomeTest, TheClientSetUpReadsTheSection) {
    LoadOneCTAP();
    D()->sch_d_case1 = 4200;
    // The test makes no ReadIncome call of its own, so the loaded flag and the 4200 show that the
    // client set-up made the read.
    ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).SetUpCT600Structure(false));
    EXPECT_EQ(Section().a.loaded, 1);
    EXPECT_DOUBLE_EQ(Section().a.TradingProfits, 4200);
}

TEST_F(IncomeTest, WorkingTheSectionOutTakesTheCapitalAllowanceClaimsIntoItsOwnCTAP) {
    LoadTwoCTAPs();
    CapitalAllowancesFigures allowances;
    allowances.CompanySize = 1;
    allowances.EnhancedExpenditureCT600[int(EnhancedSector::TouringMuseum)] = 31;
    // The stores take the CTAP's number, 2, while the structures are found by code; number 2 is
    // code 7.
    ASSERT_TRUE(CCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, allowances));
    CapitalAllowanceClaimFigures claims;
    claims.BusinessPremisesRenovationBC = 450;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, claims));
    CT600Struct* second = GetCT600StructForCTAP(7);
    CT600Struct* first = GetCT600StructForCTAP(6);
    // The blocks of both CTAPs are emptied so that whatever they hold after the read was put there
    // by ReadIncome(7).
    second->enhanced_expenditure = CT600EnhancedExpenditure{};
    second->charges_and_allowances = CT600ChargesAndAllowances{};
    first->enhanced_expenditure = CT600EnhancedExpenditure{};
    first->charges_and_allowances = CT600ChargesAndAllowances{};

    // The compute code and the CTAP being read differ on purpose: figures filed by the global code
    // would land in CTAP 6, and the checks on first would fail.
    g_ComputeCTAPCode = 6;  // the pages are on the first CTAP while the second is worked out
    // Without clearing the flags a section loaded earlier would be returned as it stands, and the
    // claims would not be fetched.
    Fresh(7);
    ReadIncome(7);
    EXPECT_EQ(second->enhanced_expenditure.CompanySize, 1);
    EXPECT_DOUBLE_EQ(second->enhanced_expenditure.TouringMuseum.EnhancedExpenditure, 31);
    EXPECT_DOUBLE_EQ(second->charges_and_allowances.BusinessPremisesRenovationBalancingCharges, 450);
    EXPECT_EQ(first->enhanced_expenditure.CompanySize, 0) << "another CTAP's record is left alone";
    EXPECT_DOUBLE_EQ(first->enhanced_expenditure.TouringMuseum.EnhancedExpenditure, 0);
    EXPECT_DOUBLE_EQ(first->charges_and_allowances.BusinessPremisesRenovationBalancingCharges, 0);
}

// ---- Boxes ----

class IncomeBoxesTest : public IncomeTest {
protected:
    // The box writers fill the current layout, so the test layout is loaded and made current
    // before a test runs; a positive handle means that it loaded.
    void SetUp() override {
        IncomeTest::SetUp();
        layout_ = taxi_loadlayout(TestLayoutPath().c_str(), 0);
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    void TearDown() override {
        taxi_freelayout(layout_);
        // The full-return request is global and would otherwise change the boxes that a later test
        // asks for.
        SetFullReturnRequested(false);
        IncomeTest::TearDown();
    }
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(IncomeBoxesTest, ALayoutWithoutBox611ReportsItAndPrintsTheOthers) {
    LoadOneCTAP();
    D()->sch_d_case1 = 0;
    D()->trading_losses_bf = 0;
    // A negative profit lets the test show that box 607 prints 0.00 and that the total is not
    // lowered by 40.
    D()->loan_relationships = -40;
    D()->rents = 300;
    D()->sch_a_net = 300;
    D()->sch_a_profit = 300;
    D()->total_profits = 300;
    ReadIncome(6);
    // No deficit record is stored, so the tick is set by hand after the read; setting it earlier
    // would let ReadIncome work it out again.
    Section().a.NetOfDeficitCarriedBack = 1;
    g_ComputeCTAPCode = 6;
    kq::ClearErrors();  // what the computation reported before the fetch
    SetFullReturnRequested(true);
    ua::ScopedAgent scoped(agent_);
    // A box missing from the layout does not fail the callback: it still returns 0 and goes on
    // with the remaining boxes.
    EXPECT_EQ(FindCT600Callback(kIncomeCallback)(), 0);

    const std::vector<std::string> shown = agent_.transcript().Of(ua::EntryKind::Box);
    // The assertion comes before shown[0] is used, and exactly one message means that the missing
    // box is reported once and the others not at all.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("CT600 Form Error"), std::string::npos);
    EXPECT_NE(shown[0].find("Intragroup income could not be retreived"), std::string::npos);
    std::string reported;
    // The reports are gathered into text only so that a wrong count shows what was reported.
    for (const kq::ErrorReport& e : kq::Errors()) reported += std::to_string(e.code) + " " + e.message + "\n";
    ASSERT_EQ(kq::Errors().size(), 1u) << reported;
    EXPECT_EQ(kq::Errors()[0].code, 701);
    EXPECT_EQ(kq::Errors()[0].source_file, "IncomeGainsFormFilling.cpp");

    EXPECT_EQ(taxi_boxtext(layout_, 603), "0.00");
    EXPECT_FALSE(taxi_boxwritten(layout_, 605)) << "no net trading profits without trading profits";
    EXPECT_EQ(taxi_boxtext(layout_, 606), "\u2713");
    EXPECT_EQ(taxi_boxtext(layout_, 607), "0.00") << "negative loan-relationship profits print as 0";
    EXPECT_EQ(taxi_boxtext(layout_, 612), "300.00");

    EXPECT_EQ(FindCT600Callback(kChargeableGainsCallback)(), 0);
    // The trade adds 0 and the loan relationships nothing, so the 300 of property profit is the
    // whole figure.
    EXPECT_EQ(taxi_boxtext(layout_, 619), "300.00");
}

TEST_F(IncomeBoxesTest, AShortReturnAsksForTheShortBoxes) {
    LoadOneCTAP();
    ReadIncome(6);
    g_ComputeCTAPCode = 6;
    kq::ClearErrors();
    ua::ScopedAgent scoped(agent_);
    // The full return was not requested, so the same figures go to the short return's boxes; the
    // function is called directly and not through its callback.
    FetchIncomeBoxes();
    // The test layout has none of the short return's boxes: each is reported by its own text.
    EXPECT_TRUE(agent_.transcript().Contains("Profits could not be retrieved"));
    EXPECT_TRUE(agent_.transcript().Contains("Other income could not be retrieved"));
    // Nine boxes are missing, and the count shows that the fetch carries on after the first
    // failure.
    EXPECT_EQ(kq::Errors().size(), 9u);
    // Box 603 is in this layout and the full return fills it, so its being empty shows that the
    // two sets of boxes are kept apart.
    EXPECT_FALSE(taxi_boxwritten(layout_, 603));
}

}  // namespace
