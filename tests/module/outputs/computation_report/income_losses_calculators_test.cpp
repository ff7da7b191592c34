// The income, deductions, losses and notes calculators of the computation report over a loaded client: postings
// listed as lines, the grossing up of taxed income, the overseas rows, the deductions and reliefs with the display
// flags they share, the property losses and loan-relationship set-off, the deficits summary's split at the losses
// reform, and the notes read from the notes file, damaged records included.

#include "../../computation/steps_fixture.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

// Loads one CTAP, lets a test put postings, return figures and computation results in place, and
// then runs a single calculator on them. The helpers reach the shared globals, so data has to be
// set before Calculate is called.
class IncomeLossesCalculatorsTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        // The CTAP runs from 1 April 2021 to 31 March 2022 and is loaded before the posting master
        // is built and its result is filled in.
        LoadOneCTAP(Day(2021, 4, 1), Day(2022, 3, 31));
        BuildPostingMaster();
        ctap_datastruct* r = Result(1);
        // Factors of 1.0 leave amounts unscaled, so expected figures can be worked out directly
        // from the postings.
        r->row_factor = 1.0;
        r->trading_days_fraction = 1.0;
        r->period_share = 1.0;
        // This is a copy by value: a test that later changes a figure through Result(1) does not
        // change it here.
        g_CurrentCTAPData = *r;
    }
    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }
    static CPostingMasterCTAX& Master() { return *g_CTaxCurrency.posting_master; }

    // A notes record of the first CTAP: the key, then the text item {u16 10, u16 stated length, bytes}.
    static void WriteNotes(const std::string& bytes, std::uint16_t statedLength) {
        // A failed assertion leaves this helper at once, so the insert is never tried on a table
        // that did not open.
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(_btopen(&fcb, 0, 0, 16010, 10, GetDBPath(), "dvar1205.kql", owner, kBtModeNormal, "test", __LINE__, 1),
                  kBsOk);
        // Bytes after the text must be zero; the damaged-record test relies on that for the rest
        // of the record.
        std::memset(fcb->rec, 0, fcb->record_length);
        // Layout by offset: two 16-bit key parts at 0 and 2, the period at 4, the CTAP at 8, the
        // item number at 10, the stated length at 12 and the text from 14.
        const std::uint16_t k0 = 2, k1 = 1, ctap = 1, item = 10;
        const std::uint32_t period = g_CTaxCurrency.period_id;
        std::memcpy(fcb->rec, &k0, 2);
        std::memcpy(fcb->rec + 2, &k1, 2);
        std::memcpy(fcb->rec + 4, &period, 4);
        std::memcpy(fcb->rec + 8, &ctap, 2);
        std::memcpy(fcb->rec + 10, &item, 2);
        std::memcpy(fcb->rec + 12, &statedLength, 2);
        std::memcpy(fcb->rec + 14, bytes.data(), bytes.size());
        // The whole record is stored, zero tail included, whatever length the text or its header
        // has.
        fcb->data_length = fcb->record_length;
        ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }
    std::vector<std::string> Notes(bool* has) {
        // The calculator picks the record by this number, so it is set anew before each run;
        // another test leaves it at 2.
        g_CurrentCTAPData.ctap_no = 1;
        CorpTaxCalcNotes calc(&g_CTaxCurrency, FirstCTAP(), Return(), nullptr);
        calc.Calculate();
        *has = calc.has_notes != 0;
        return calc.lines;
    }
};

// ---- Notes ----

TEST_F(IncomeLossesCalculatorsTest, NotesLinesFollowTheStoredText) {
    // The byte strings are built with explicit lengths because the NULs inside them would
    // otherwise end the literal early.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A NUL ends a line, and a line without characters comes out as "\r\n". The 13 bytes First,
    // NUL, NUL, Third, NUL therefore give First, a blank line and Third.
    const Case cases[] = {
        {"one empty line", std::string("\0", 1), {"\r\n"}},
        {"two NULs in a row are two blank lines", std::string("\0\0", 2), {"\r\n", "\r\n"}},
        {"lines with a blank between", std::string("First\0\0Third\0", 13), {"First", "\r\n", "Third"}},
        {"a last line without its NUL ends at the length", std::string("Only\0Cut", 8), {"Only", "Cut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNotes(c.bytes, static_cast<std::uint16_t>(c.bytes.size()));
        bool has = false;
        EXPECT_EQ(Notes(&has), c.lines);
        EXPECT_TRUE(has);
        // All cases write under the same key, so the record is removed before the next one is
        // inserted. The get-first call makes it the current record, which is the one the delete
        // acts on.
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(_btopen(&fcb, 0, 0, 16010, 10, GetDBPath(), "dvar1205.kql", owner, kBtModeNormal, "t", 0, 1), kBsOk);
        ASSERT_EQ(_bt(kBtGetFirst, fcb, 0, "t", 0, 1), kBsOk);
        ASSERT_EQ(_bt(kBtDelete, fcb, 0, "t", 0, 1), kBsOk);
        _btclose(&fcb, "t", 0, 1);
    }
}

TEST_F(IncomeLossesCalculatorsTest, NoNotesRecordGivesNoNotes) {
    // Starts as true so that the false expected below must have been set by the run.
    bool has = true;
    kq::ClearErrors();
    EXPECT_TRUE(Notes(&has).empty());
    EXPECT_FALSE(has);
    EXPECT_TRUE(kq::Errors().empty()) << "a CTAP without notes is no error";
    // A record of another CTAP is not this CTAP's.
    g_CurrentCTAPData.ctap_no = 2;
    // The CTAP object passed is still the first, but the current number is 2, while WriteNotes
    // stores under 1; the number decides and no notes are found.
    CorpTaxCalcNotes other(&g_CTaxCurrency, FirstCTAP(), Return(), nullptr);
    WriteNotes(std::string("Text\0", 5), 5);
    other.Calculate();
    EXPECT_EQ(other.has_notes, 0);
}

TEST_F(IncomeLossesCalculatorsTest, ADamagedNotesRecordIsReadUpToItsDataNoFurther) {
    // The stated length runs far past the stored text, up to the end of the record.
    WriteNotes(std::string("Keyed note\0Second\0", 18), 15990);
    bool has = false;
    // Past "Second" the record holds only zeros. Taking the stated 15990 bytes at face value would
    // turn each of those into a blank line.
    EXPECT_EQ(Notes(&has), (std::vector<std::string>{"Keyed note", "Second"}));
    EXPECT_TRUE(has);
}

TEST(NotesTextTest, AStatedLengthPastTheRecordIsCutToIt) {
    // key (10 bytes), item header, 6 bytes of text; the stated length is 4000 but the buffer holds 22 bytes.
    std::vector<char> record(22, '\0');
    const std::uint16_t item = 10, stated = 4000;
    std::memcpy(record.data() + 10, &item, 2);
    std::memcpy(record.data() + 12, &stated, 2);
    std::memcpy(record.data() + 14, "Ab\0Cd\0", 6);
    std::size_t length = 0;
    const char* text = FindNotesText(record.data(), record.size(), 10, &length);
    ASSERT_NE(text, nullptr);
    // The text begins at offset 14 of 22, so at most 8 bytes can be reported however large the
    // stated length is.
    EXPECT_LE(text + length, record.data() + record.size());
    // The two spare zero bytes after the text add no blank lines.
    EXPECT_EQ(SplitNotesText(text, length), (std::vector<std::string>{"Ab", "Cd"}));
    // A header cut off by the end of the buffer, or no text item at all: nothing.
    EXPECT_EQ(FindNotesText(record.data(), 12, 10, &length), nullptr);
    // The text is found by its item number: with 11 in the header, a search for 10 gives nothing
    // although the bytes are unchanged.
    const std::uint16_t otherItem = 11;
    std::memcpy(record.data() + 10, &otherItem, 2);
    EXPECT_EQ(FindNotesText(record.data(), record.size(), 10, &length), nullptr);
}

// ---- Income ----

TEST_F(IncomeLossesCalculatorsTest, AnInvestmentPostingThatRoundsToNothingStillHasItsLine) {
    // 0.4 rounds to 0 and must still be listed, while 1234.6 becomes 1235, which is then also the
    // total.
    Master().GetPostingsForType(15).push_back(MakePosting(kPostingKindSpecific, 0.4, "Tiny dividend"));
    Master().GetPostingsForType(15).push_back(MakePosting(kPostingKindSpecific, 1234.6, "Dividends received"));
    CorpTaxCalcInvestmentIncome calc(&g_CTaxCurrency, FirstCTAP(), Return());
    calc.Calculate();
    ASSERT_EQ(calc.lines.size(), 2u);
    EXPECT_EQ(calc.lines[0].description, "Tiny dividend");
    EXPECT_EQ(calc.lines[0].amount, 0.0);
    EXPECT_EQ(calc.lines[1].amount, 1235.0);
    EXPECT_EQ(calc.total, 1235.0);
}

TEST_F(IncomeLossesCalculatorsTest, UnfrankedIncomeListsNothingWithoutATotal) {
    Master().GetType13PostingsForCTAP(1).push_back(MakePosting(kPostingKindLink, 99.6, "Ledger interest"));
    // The computation's taxed income decides whether anything is listed: at 0 the posting above is
    // left out, at 350 it appears.
    Result(1)->taxed_income = 0;
    CorpTaxCalcUnfrankedIncome none(&g_CTaxCurrency, FirstCTAP(), Return());
    none.Calculate();
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.total, 0.0);

    Result(1)->taxed_income = 350;
    // With this posting the lines come to 100 + 250.4 = 350.4, which tells the lines' sum apart
    // from the expected total of 350.
    Master().GetType13PostingsForCTAP(1).push_back(MakePosting(kPostingKindTotal, 250.4, "Account interest"));
    CorpTaxCalcUnfrankedIncome some(&g_CTaxCurrency, FirstCTAP(), Return());
    some.Calculate();
    ASSERT_EQ(some.lines.size(), 2u);
    EXPECT_EQ(some.lines[0].amount, 100.0);  // a ledger link, rounded
    EXPECT_EQ(some.lines[1].amount, 250.4);  // an account total as it stands
    EXPECT_EQ(some.total, 350.0);            // the computation's total, not the lines' sum
}

TEST_F(IncomeLossesCalculatorsTest, EachLaterCTAPNetPostingShowsItsOwnGrossUp) {
    // The result points to this local array, so the array has to stay alive for as long as the
    // calculators use the result.
    FinancialYearSlice slices[2]{};
    slices[0].rate_a = 19;
    slices[1].rate_a = 20;
    ctap_datastruct result{};
    result.fy_slices = slices;
    result.taxed_income = 150;
    result.row_factor = 1.0;
    CCTAP second(CTAPNo_2, Day(2022, 4, 1), Day(2022, 6, 30), &result);
    auto& list = Master().GetType13PostingsForCTAP(2);
    // The last argument is the net amount that the second CTAP grosses up at the second slice's
    // 20%: 80 / 0.80 = 100 and 40 / 0.80 = 50.
    list.push_back(MakePosting(kPostingKindSpecific, 0, "First net interest", 0, 80));
    list.push_back(MakePosting(kPostingKindSpecific, 0, "Second net interest", 0, 40));
    CorpTaxCalcUnfrankedIncome calc(&g_CTaxCurrency, &second, Return());
    calc.Calculate();
    ASSERT_EQ(calc.lines.size(), 2u);
    EXPECT_EQ(calc.lines[0].amount, 100.0);
    EXPECT_EQ(calc.lines[1].amount, 50.0) << "not added to the line before";
    EXPECT_EQ(calc.total, 150.0);
    // The first CTAP grosses up the first-year amount at the first slice's rate.
    CCTAP first(CTAPNo_1, Day(2021, 4, 1), Day(2022, 3, 31), &result);
    // Here the net amount is in the first-year position and the rate is the first slice's 19%: 81
    // / 0.81 = 100.
    Master().GetType13PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 0, "Early interest", 81, 0));
    CorpTaxCalcUnfrankedIncome early(&g_CTaxCurrency, &first, Return());
    early.Calculate();
    ASSERT_EQ(early.lines.size(), 1u);
    EXPECT_EQ(early.lines[0].amount, 100.0);
}

TEST_F(IncomeLossesCalculatorsTest, OverseasTradeRowsCarryALossForwardAndAddOnlyWhatIsLeft) {
    struct Case {
        const char* name;
        double amount, bf;
        const char* caption;
        double shownBf, carried, total;
    };
    // The loss brought forward is shown negated and set against the amount. 300 - 500 leaves -200
    // to carry forward and adds nothing; 900 - 400 leaves 500 to add. A loss of the year is
    // carried forward whole and adds 0.
    const Case cases[] = {
        {"a profit without a loss brought forward", 800, 0, "Profit", 0, 0, 800},
        {"a loss brought forward above the profit", 300, 500, "Profit", -500, -200, 0},
        {"a profit above the loss brought forward", 900, 400, "Profit", -400, 0, 500},
        {"a loss", -250, 0, "Loss", 0, -250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left in the return by the case before are dropped first, so a case sees just its
        // own row.
        FreeScheduleDVRows(&Return()->schedule_d_case_5);
        auto* row = new ScheduleDVTradeRow{};
        std::snprintf(row->description, sizeof row->description, "%s", "Branch");
        row->profit_or_loss = c.amount;
        row->loss_brought_forward = c.bf;
        row->row_number = 1;
        // The row now hangs on the return's list and is released with that list, so the test must
        // not delete it.
        Return()->schedule_d_case_5.trade = row;
        // Written to the store and then dropped from the return, so the figures the calculator
        // shows are ones it has read back.
        ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
        FreeScheduleDVRows(&Return()->schedule_d_case_5);
        CorpTaxCalcOverseasIncome calc(&g_CTaxCurrency, FirstCTAP(), Return());
        calc.Calculate();
        ASSERT_EQ(calc.trades.size(), 1u);
        const OverseasIncomeRow& r = calc.trades[0];
        EXPECT_EQ(r.captions[0], c.caption);
        EXPECT_EQ(r.amounts[1], c.shownBf);
        // The caption stays empty when nothing is carried forward, so the row then prints no such
        // line.
        EXPECT_EQ(r.captions[2], c.carried != 0 ? "Loss c/f" : "");
        EXPECT_EQ(r.amounts[2], c.carried);
        EXPECT_EQ(r.source_total, c.total) << "what the row adds, as the note prints it";
        EXPECT_EQ(calc.trades_total, c.total);
        EXPECT_EQ(calc.total, c.total);
    }
}

TEST_F(IncomeLossesCalculatorsTest, OtherIncomeLossesAndTheirSummary) {
    auto& list = Master().GetType1PostingsForCTAP(1);
    // 300.4 - 1000.2 = -699.8, which is shown as -700; a net loss keeps its negative sign in both
    // figures.
    list.push_back(MakePosting(kPostingKindSpecific, 300.4, "Sundry income"));
    list.push_back(MakePosting(kPostingKindSpecific, -1000.2, "Sundry loss"));
    CorpTaxCalcOtherIncome calc(&g_CTaxCurrency, FirstCTAP(), Return());
    calc.Calculate();
    EXPECT_EQ(calc.posting_count, 2);
    EXPECT_EQ(calc.net_other_income, -700.0);
    EXPECT_EQ(calc.losses_utilised_against_other_profit, -700.0);
    EXPECT_TRUE(calc.HasOtherLosses());
    // Nothing at all: no summary.
    list.clear();
    CorpTaxCalcOtherIncome empty(&g_CTaxCurrency, FirstCTAP(), Return());
    empty.Calculate();
    EXPECT_FALSE(empty.HasOtherLosses());
}

// ---- Deductions, reliefs and losses ----

TEST_F(IncomeLossesCalculatorsTest, NoProfitsBeforeDeductionsLeaveTheDeductionsAndReliefsEmpty) {
    // A reference to the live return: the changes below reach each calculator built afterwards.
    CT600DeductionsAndReliefs& dr = Return()->deductions_and_reliefs;
    dr.ManagementExpenses = 500;
    dr.ScheduleALosses = 200;
    dr.TradingLosses = 300;
    // Zero and negative profits are both tried, as there must be something positive to deduct from
    // before a line appears. The display flag must stay 0 as well, or a later calculator would
    // take the losses as already shown.
    for (double profits : {0.0, -100.0}) {
        dr.ProfitsBeforeOtherDeductionsAndReliefs = profits;
        CTAPWarningFlags flags;
        CorpTaxCalcDeductionsAndReliefs calc(&g_CTaxCurrency, FirstCTAP(), Return(), &flags);
        calc.Calculate();
        EXPECT_EQ(calc.line_count, 0u) << profits;
        EXPECT_EQ(calc.total, 0.0);
        EXPECT_EQ(flags.flags[0], 0);
    }
    dr.ProfitsBeforeOtherDeductionsAndReliefs = 5000;
    CTAPWarningFlags flags;
    CorpTaxCalcDeductionsAndReliefs calc(&g_CTaxCurrency, FirstCTAP(), Return(), &flags);
    calc.Calculate();
    EXPECT_EQ(calc.line_count, 3u);
    EXPECT_EQ(calc.lines[CorpTaxCalcDeductionsAndReliefs::kManagementExpenses], 500.0);
    // 500 + 200 + 300 = 1000, which is within the profits of 5000.
    EXPECT_EQ(calc.total, 1000.0);
}

TEST_F(IncomeLossesCalculatorsTest, ACurrentYearLossShownInTheReliefsIsNotShownAgainByTheLossRelief) {
    CT600DeductionsAndReliefs& dr = Return()->deductions_and_reliefs;
    dr.ProfitsBeforeOtherDeductionsAndReliefs = 8000;
    // The return's 3000 includes the 1000 carried back that is set below as losses_claimed_a.
    dr.TradingLosses = 3000;
    ctap_datastruct* r = Result(1);
    r->sch_d_case1 = -3000;
    r->loss_against_total_profits = 3000;
    r->total_profits = 8000;
    r->losses_claimed_a = 1000;

    // Alone, the loss relief shows the current-year loss and the loss carried back.
    CTAPWarningFlags alone;
    CorpTaxCalcTradingLossRelief first(FirstCTAP(), Return(), &alone);
    first.Calculate();
    EXPECT_EQ(first.current_year_relief, -3000.0);
    EXPECT_EQ(first.losses_carried_back, -1000.0);

    // After the deductions and reliefs of the same CTAP, neither again.
    CTAPWarningFlags shared;
    CorpTaxCalcDeductionsAndReliefs reliefs(&g_CTaxCurrency, FirstCTAP(), Return(), &shared);
    reliefs.Calculate();
    // 3000 less the 1000 carried back leaves 2000, so the two lines together make up the return's
    // figure without counting the 1000 twice.
    EXPECT_EQ(reliefs.lines[CorpTaxCalcDeductionsAndReliefs::kCurrentYearTradingLosses], 2000.0);
    EXPECT_EQ(reliefs.lines[CorpTaxCalcDeductionsAndReliefs::kLossesCarriedBack], 1000.0);
    CorpTaxCalcTradingLossRelief later(FirstCTAP(), Return(), &shared);
    later.Calculate();
    EXPECT_EQ(later.current_year_relief, 0.0);
    EXPECT_EQ(later.losses_carried_back, 0.0);
}

TEST_F(IncomeLossesCalculatorsTest, PropertyLossesWithALandRemediationCredit) {
    // A credit of 16 stands for 100 of loss given up, that is 16%, and this 100 lowers the loss
    // carried forward.
    Return()->reconciliation.SchATaxCredit = 16;
    ctap_datastruct* r = Result(1);
    r->sch_a_losses_bf = 1000;
    // 300 of them set against the total profits (the return's UK property business losses).
    Return()->deductions_and_reliefs.ScheduleALosses = 300;
    // The property losses read their figures from this object through a pointer, so it must be
    // calculated first and outlive them.
    CorpTaxCalcLandBuildingsIncome land(&g_CTaxCurrency, FirstCTAP(), Return(), nullptr, nullptr);
    land.Calculate();
    CorpTaxCalcPropertyLosses calc(&g_CTaxCurrency, FirstCTAP(), Return(), &land);
    calc.Calculate();
    EXPECT_DOUBLE_EQ(calc.land_remediation_adjustment, 100.0);
    EXPECT_DOUBLE_EQ(calc.losses_carried_forward, 1000.0 - 300.0 - 100.0);

    // A property loss of the year stays unclamped for the losses while the income shows nothing.
    r->rents = 400;
    // Rents of 400 less repairs of 1000 give -600. The income shows 0, but the losses need the
    // unclamped figure: 1000 - 300 - 100 + 600 = 1200 carried forward.
    Master().GetType5PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 1000, "Repairs"));
    CorpTaxCalcLandBuildingsIncome loss(&g_CTaxCurrency, FirstCTAP(), Return(), nullptr, nullptr);
    loss.Calculate();
    EXPECT_EQ(loss.net_income, 0.0);
    EXPECT_EQ(loss.net_income_unclamped, -600.0);
    EXPECT_EQ(loss.has_figures, 1);
    CorpTaxCalcPropertyLosses withLoss(&g_CTaxCurrency, FirstCTAP(), Return(), &loss);
    withLoss.Calculate();
    EXPECT_EQ(withLoss.losses_in_current_year, 600.0);
    EXPECT_DOUBLE_EQ(withLoss.losses_carried_forward, 1000.0 - 300.0 - 100.0 + 600.0);
}

TEST_F(IncomeLossesCalculatorsTest, ADeficitBroughtBackAboveTheLoanRelationshipProfitTakesAllOfIt) {
    struct Case {
        const char* name;
        std::vector<double> postings;
        double broughtBack, profit, setOff, subtotal;
        bool showSubtotal, showTotal;
    };
    // The set-off is the smaller of profit and deficit, held negated: 400 against 1000 takes all
    // 400, while 1000 against 300 leaves 700. The subtotal and total lines appear only in the case
    // with two postings; otherwise the subtotal stays 0.
    const Case cases[] = {
        {"a deficit above the profit", {400}, 1000, 0, -400, 0, false, false},
        {"a deficit below the profit of two lines", {600, 400}, 300, 700, -300, 1000, true, true},
        {"a single line without a deficit", {250}, 0, 250, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& list = Master().GetType8PostingsForCTAP(1);
        list.clear();
        // The type 8 postings are held both for the CTAP and for the type as a whole; both lists
        // are cleared and filled together so that they agree.
        Master().GetPostingsForType(8).clear();
        for (double amount : c.postings) {
            list.push_back(MakePosting(kPostingKindSpecific, amount, "Loan interest"));
            Master().GetPostingsForType(8).push_back(list.back());
        }
        Return()->schedule_d_case_3.record.brought_back = c.broughtBack;
        CorpTaxCalcProfitGain calc(&g_CTaxCurrency, FirstCTAP(), Return());
        calc.Calculate();
        EXPECT_EQ(calc.profit, c.profit);
        EXPECT_EQ(calc.deficit_brought_back_set_off, c.setOff);
        EXPECT_EQ(calc.has_set_off_line, c.setOff != 0 ? 1 : 0);
        EXPECT_EQ(calc.show_subtotal, c.showSubtotal ? 1 : 0);
        EXPECT_EQ(calc.subtotal, c.subtotal);
        EXPECT_EQ(calc.show_total_line, c.showTotal ? 1 : 0);
    }
}

TEST_F(IncomeLossesCalculatorsTest, TheDeficitsSummaryWritesItsSplitOnlyUnderTheLossesReform) {
    // A reference into the return, so a split written by a calculator can be seen through it.
    CT600ScheduleDIIIRecord& s = Return()->schedule_d_case_3.record;
    Return()->schedule_d_case_3.loaded = 1;  // the page as read; nothing stored for it
    s.bf_total = 2000;
    s.bf_pre = 2000;
    s.cf_pre = 123;
    s.cf_post = 456;
    // The page as last read: the reader takes the CTAP's figures from its cache.
    ASSERT_NE(ScheduleDIIICache(6), nullptr);
    *ScheduleDIIICache(6) = s;
    Master().GetType8PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, -500, "Loan deficit"));
    Master().GetPostingsForType(8).push_back(Master().GetType8PostingsForCTAP(1).back());

    // A CTAP that ended before 1 April 2017 (type 0): no split, the return's figures stay as the page left them.
    ASSERT_EQ(ReadScheduleDIII(6), 1);
    // Taken after the page has been read, since the read may itself alter the figures set above;
    // the comparison must show what the calculator did.
    const double pageCfPre = s.cf_pre, pageCfPost = s.cf_post;
    // The CTAPs built here work on a copy, so the fixture's own result is left as it was.
    ctap_datastruct result = *Result(1);
    CCTAP early(CTAPNo_1, Day(2015, 4, 1), Day(2016, 3, 31), &result);
    CorpTaxCalcDeficitsNonTradeLoans before(&g_CTaxCurrency, &early, Return(), &g_CurrentCTAPData);
    before.Calculate();
    EXPECT_TRUE(before.HasDeficits());
    EXPECT_EQ(before.deficits_for_period, -500.0);
    EXPECT_EQ(before.this_period_lines, 1);
    EXPECT_EQ(before.brought_forward_lines, 1);
    // 2000 brought forward plus this period's 500 gives 2500.
    EXPECT_EQ(before.deficit_carried_forward, 2500.0);
    EXPECT_EQ(before.split_brought_forward, 0);
    EXPECT_EQ(before.split_this_period, 0);
    EXPECT_EQ(s.cf_pre, pageCfPre);
    EXPECT_EQ(s.cf_post, pageCfPost);

    // A CTAP straddling 1 April 2017 (type 1) and one after it (type 2) write the split into the return.
    for (const auto& dates : {std::pair{Day(2016, 10, 1), Day(2017, 9, 30)}, std::pair{Day(2021, 4, 1), Day(2022, 3, 31)}}) {
        CCTAP ctap(CTAPNo_1, dates.first, dates.second, &result);
        CorpTaxCalcDeficitsNonTradeLoans split(&g_CTaxCurrency, &ctap, Return(), &g_CurrentCTAPData);
        split.Calculate();
        EXPECT_EQ(split.split_brought_forward, 1);
        // Splitting this period's deficit makes sense only when the CTAP has days on both sides of
        // 1 April 2017; the amount brought forward is split in both cases.
        EXPECT_EQ(split.split_this_period, dates.first < Day(2017, 4, 1) ? 1 : 0);
        // However the amount is divided, the two parts must add up to the whole carried forward.
        EXPECT_DOUBLE_EQ(s.cf_pre + s.cf_post, split.deficit_carried_forward);
        // Straddling, part of this period's deficit arose before the reform.
        if (dates.first < Day(2017, 4, 1)) {
            // The 2000 brought forward is all from before the reform, so anything above it has to
            // come from this period's 500.
            EXPECT_GT(s.cf_pre, 2000.0);
        }
    }
}

TEST_F(IncomeLossesCalculatorsTest, NoDeficitsAndNothingOnTheReturnGiveNoSummary) {
    CorpTaxCalcDeficitsNonTradeLoans calc(&g_CTaxCurrency, FirstCTAP(), Return(), &g_CurrentCTAPData);
    calc.Calculate();
    EXPECT_FALSE(calc.HasDeficits());
    EXPECT_EQ(calc.deficit_carried_forward, 0.0);
    // A loan-relationship profit counts no line of this period.
    Master().GetType8PostingsForCTAP(1).push_back(MakePosting(kPostingKindSpecific, 700, "Loan interest"));
    // A positive posting is a profit, so it gives neither a line nor a subtotal among the
    // deficits.
    CorpTaxCalcDeficitsNonTradeLoans profit(&g_CTaxCurrency, FirstCTAP(), Return(), &g_CurrentCTAPData);
    profit.Calculate();
    EXPECT_FALSE(profit.HasDeficits());
    EXPECT_EQ(profit.this_period_subtotal, 0.0);
}

TEST_F(IncomeLossesCalculatorsTest, DeductionsFromTradeAndNonTradeProfitsAreHeldNegated) {
    // With this figure alone, the deduction falls on the trade profits and the non-trade flag
    // stays 0.
    Return()->deductions_and_reliefs.CarriedForwardNonTradeDeficits = 400;
    CorpTaxCalcDeductions tradeOnly(FirstCTAP(), Return());
    tradeOnly.Calculate();
    EXPECT_EQ(tradeOnly.has_trade_profits_deductions, 1);
    EXPECT_EQ(tradeOnly.trade_profits_deductions, -400.0);
    EXPECT_EQ(tradeOnly.has_non_trade_profits_deductions, 0);

    // 150 + 50 are held together as -200, and the 150 of trading losses is also kept on its own as
    // -150.
    Return()->income.b.LossesAgainstInvestmentIncome = 150;
    Return()->income.b.NonTradeDeficitsBroughtForward = 50;
    CorpTaxCalcDeductions both(FirstCTAP(), Return());
    both.Calculate();
    EXPECT_EQ(both.has_non_trade_profits_deductions, 1);
    EXPECT_EQ(both.non_trade_profits_deductions, -200.0);
    EXPECT_EQ(both.trading_losses_against_investment_income, -150.0);
}

TEST_F(IncomeLossesCalculatorsTest, IntangibleAndManagementExpenseSummaries) {
    // Run on the return before any figure is set, so the summaries must report nothing to show.
    CorpTaxCalcIntangibleFixedAssets none(&g_CTaxCurrency, FirstCTAP(), Return());
    none.Calculate();
    EXPECT_FALSE(none.HasLosses());
    EXPECT_FALSE(none.HasNonTradingGain());
    EXPECT_EQ(none.losses_carried_forward, 0.0);

    CT600Struct& r = *Return();
    // The 1500 available less 1000 brought forward means 500 arose this period; 1500 less the 400
    // used leaves 1100 to carry forward.
    r.non_trading_intangible_fixed_assets.loss_bf = 1000;
    r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail = 1500;
    r.deductions_and_reliefs.NonTradingLosses = 400;
    r.non_trading_intangible_fixed_assets.gains = 250;
    CorpTaxCalcIntangibleFixedAssets some(&g_CTaxCurrency, FirstCTAP(), Return());
    some.Calculate();
    EXPECT_TRUE(some.HasLosses());
    EXPECT_EQ(some.losses_incurred, 500.0);
    EXPECT_EQ(some.losses_carried_forward, 1100.0);
    EXPECT_EQ(some.non_trading_gain, 250.0);

    // 900 less 200 surrendered is 700, and with 300 brought forward it is 1000, which agrees with
    // the carried-forward total set here.
    r.management_expenses.incurred_total = 900;
    r.management_expenses.surrendered = 200;
    r.management_expenses.bf_total = 300;
    r.management_expenses.cf_total = 1000;
    CorpTaxCalcManagementExpenses expenses(&g_CTaxCurrency, FirstCTAP(), Return());
    expenses.Calculate();
    EXPECT_TRUE(expenses.HasManagementExpenses());
    EXPECT_EQ(expenses.incurred_less_group_relief, 700.0);
    EXPECT_EQ(expenses.with_brought_forward, 1000.0);
    EXPECT_EQ(expenses.expenses_carried_forward, 1000.0);
}

}  // namespace
