// Ring-fence trades (CT600I): the figures worked out from the CTAP's record, the supplementary charge by its two
// rules around the dates the rate changed, the data-present test, the writer that keeps the asset flags, the asset
// history rows and the launcher of the page.
#include "issue_pages_fixture.h"

#include "busobjects/RingFenceTradesWrapper.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/RingFenceTrades.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "screens/pages/losses/RingFenceTradesUI.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "taxdata/daynumber.h"
#include "useragent/agents.h"

namespace {

using Orba::Tax::Wrappers::RingFenceTradesWrapper;

// The cast gives dates a fixed type, so they can stand in the braced RateCase rows and go straight
// into CStartAndEndDates, whatever integer type DayNumber returns.
long D(int y, int m, int d) { return static_cast<long>(taxdata::DayNumber(y, m, d)); }

// StoreAndRead hands back a reference into the CTAP's live section, not a copy. A second call for
// the same code therefore changes what a reference kept from the first call shows.
class RingFenceRecordTest : public ReliefPagesFixture {
protected:
    // Stores record 232 of the CTAP with the amounts given (the rest 0) and reads the section afresh.
    static const CT600RingFenceTrades& StoreAndRead(std::int32_t code, std::initializer_list<std::pair<int, double>> set) {
        // The index in each pair is the amount's place in record order and has to lie from 0 to
        // 15, as nothing checks it. Amounts not named go in as 0, so a second call in one test
        // also clears what the first one stored.
        double amounts[16] = {};
        for (const auto& [i, v] : set) amounts[i] = v;
        EXPECT_EQ(WriteRingFenceTrades(code, amounts), 0);
        // The read has to be forced: a section already marked loaded would otherwise keep the
        // figures from before the write.
        ReadRingFenceTrades(code, true);
        return GetCT600StructForCTAP(code)->ring_fence_trades;
    }
};

// Record order of the amounts.
constexpr int kProfits = 0, kLosses = 1, kRelated = 2, kSurrendered = 3, kLossesBf = 4, kRingFenceCT = 5,
              kFieldAllowance = 7, kDecommissioningAdjustment = 10, kDecommissioningReduction = 12, kStoredTax = 14;

// The rows expect total to be related plus surrendered. Without losses s501a is profits plus
// total; with losses it is total less losses, not below 0. Only the related costs reduce the
// losses left. For losses 50, related 30, surrendered 50: total 80, s501a 80 - 50 = 30, losses
// left 50 - 30 = 20.
struct DerivedCase {
    double profits, losses, related, surrendered;
    double total, s501a, lossesLeft;
};

class RingFenceDerivedTest : public RingFenceRecordTest, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(RingFenceDerivedTest, TotalCostsProfitsUnderS501AAndLosses) {
    const DerivedCase& c = GetParam();
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    const CT600RingFenceTrades& s =
        StoreAndRead(6, {{kProfits, c.profits}, {kLosses, c.losses}, {kRelated, c.related}, {kSurrendered, c.surrendered}});
    EXPECT_DOUBLE_EQ(s.TotalI4, c.total);
    EXPECT_DOUBLE_EQ(s.ProfitsCalculatedUnderS501A, c.s501a);
    EXPECT_DOUBLE_EQ(s.Losses, c.lossesLeft);
    EXPECT_EQ(s.loaded, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RingFenceDerivedTest,
    ::testing::Values(DerivedCase{100, 0, 0, 0, 0, 100, 0},     // profits only
                      DerivedCase{100, 0, 30, 50, 80, 180, 0},  // profits with the costs added back
                      DerivedCase{0, 100, 30, 50, 80, 0, 70},   // losses above the costs
                      DerivedCase{0, 50, 30, 50, 80, 30, 20},   // costs above the losses
                      DerivedCase{0, 20, 30, 0, 30, 10, 0},     // losses below the costs related: none left
                      DerivedCase{100, 40, 10, 0, 10, 0, 30})); // losses win over profits when both are positive

TEST_F(RingFenceRecordTest, NetProfitsAtOrBelowZeroCarryNoCharge) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    // 100 - 60 - 40 lands exactly on zero, the edge of the rule. ProfitsCalculatedUnderS501A stays
    // at 100 because the losses brought forward and the field allowance come off only in the net
    // figure.
    const CT600RingFenceTrades& s = StoreAndRead(6, {{kProfits, 100}, {kLossesBf, 60}, {kFieldAllowance, 40}});
    EXPECT_DOUBLE_EQ(s.ProfitsCalculatedUnderS501A, 100);
    EXPECT_DOUBLE_EQ(s.NetProfitsSubjectToRingFenceCharge, 0);
    EXPECT_DOUBLE_EQ(s.TaxAt10Percent, 0);
    // Here the net figure would be 100 - 160 = -60; it is held at 0, so no negative charge can
    // follow from it.
    const CT600RingFenceTrades& n = StoreAndRead(6, {{kProfits, 100}, {kLossesBf, 160}});
    EXPECT_DOUBLE_EQ(n.NetProfitsSubjectToRingFenceCharge, 0);
    EXPECT_DOUBLE_EQ(n.TaxAt10Percent, 0);
}

TEST_F(RingFenceRecordTest, NetProfitsTakeTheDecommissioningFiguresAndAreChargedAtTheRateOfTheCTAP) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});  // after the last change: 10%
    // The adjustment is added, while the reduction and the losses brought forward are deducted:
    // 1,000 + 200 - 150 - 50 = 1,000. Swapping the signs of the two decommissioning figures would
    // give 900, so the test tells them apart.
    const CT600RingFenceTrades& s = StoreAndRead(
        6, {{kProfits, 1000}, {kDecommissioningAdjustment, 200}, {kDecommissioningReduction, 150}, {kLossesBf, 50}});
    EXPECT_DOUBLE_EQ(s.NetProfitsSubjectToRingFenceCharge, 1000);
    EXPECT_DOUBLE_EQ(s.TaxAt10Percent, 100);
}

TEST_F(RingFenceRecordTest, TheChargeUsesTheDatesOfTheCTAPReadNotOfTheOneComputedLast) {
    // Two CTAPs of an 18-month period from 1 July 2014: the first contains 1 January 2015, the second (1 July 2015
    // to 31 December 2015) lies wholly at 20%.
    LoadCTAPs(Day(2014, 7, 1), Day(2015, 12, 31), {0.67, 0.33});
    // The global points at the first CTAP while the second is read. Taking the dates from it would
    // split the charge at 1 January 2015: 504 at 32% and 496 at 20%, or 260.48 in place of 200.
    g_ComputeCTAPCode = 6;
    const CT600RingFenceTrades& s = StoreAndRead(7, {{kProfits, 1000}});
    EXPECT_DOUBLE_EQ(s.TaxAt10Percent, 200);
}

TEST_F(RingFenceRecordTest, AMissingRecordLeavesTheSectionZeroButTheDeclaredProfitsMakeItPresent) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    // No record 232 has been stored at this point, so the forced read must leave the section
    // without data rather than fail.
    ReadRingFenceTrades(6, true);
    EXPECT_EQ(GetCT600StructForCTAP(6)->ring_fence_trades.data_present, 0);

    double ringFenced = 250;
    // The row holds the address of ringFenced, which must stay alive until Put has run. The empty
    // last row ends the list.
    const FAC_ROW declared[] = {{114, 8, kFacNumber, &ringFenced}, {}};
    Put(35, 6, declared);
    ReadRingFenceTrades(6, false);
    EXPECT_EQ(GetCT600StructForCTAP(6)->ring_fence_trades.data_present, 0) << "a loaded section is not read again";
    // Only the forced read sees the amount just put in record 35. It makes the section present,
    // yet the charge and the S501A profits stay 0, since those are worked out from record 232,
    // which is still absent.
    ReadRingFenceTrades(6, true);
    const CT600RingFenceTrades& s = GetCT600StructForCTAP(6)->ring_fence_trades;
    EXPECT_EQ(s.data_present, 1);
    EXPECT_DOUBLE_EQ(s.TaxAt10Percent, 0);
    EXPECT_DOUBLE_EQ(s.ProfitsCalculatedUnderS501A, 0);
}

TEST_F(RingFenceRecordTest, DataPresentByAmountsAndFlags) {
    DVAR1350_TLD_CT600_RFT rec{};
    // A null record is a valid argument: the amount alone then decides, and it counts only when
    // above zero. With a record, one non-zero figure that the test looks at is enough even if the
    // amount is 0.
    EXPECT_FALSE(RingFenceTrades::GetIsCT600IDataPresent(0, &rec));
    EXPECT_FALSE(RingFenceTrades::GetIsCT600IDataPresent(-5, nullptr));
    EXPECT_TRUE(RingFenceTrades::GetIsCT600IDataPresent(0.01, nullptr));
    rec.ring_fence_corporation_tax = 1;
    EXPECT_TRUE(RingFenceTrades::GetIsCT600IDataPresent(0, &rec));
    // The record is cleared so that the tax set above cannot decide the next result; what follows
    // has to be judged on the losses and the field allowance alone.
    rec = {};
    rec.losses = -10;  // a negative loss is not data
    rec.field_allowance = 500;  // nor is an amount the test does not look at
    EXPECT_FALSE(RingFenceTrades::GetIsCT600IDataPresent(0, &rec));
    rec.asset_disposed_previous_period = 1;
    EXPECT_TRUE(RingFenceTrades::GetIsCT600IDataPresent(0, &rec));
}

TEST_F(RingFenceRecordTest, TheWriterKeepsTheAssetFlagsAndTheStoredCharge) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    std::int32_t acquired = 1, disposedBefore = 1;
    double profits = 5;
    const FAC_ROW flags[] = {{6917, 8, kFacNumber, &profits},
                             {6951, 4, kFacNumber, &acquired},
                             {6954, 4, kFacNumber, &disposedBefore},
                             {}};
    // The record is first stored field by field, because WriteRingFenceTrades takes just the
    // sixteen amounts and has no way to set a flag. The later write must then find this record and
    // carry its flags over.
    ASSERT_EQ(WriteTypedPageRecord(kRingFenceRecordType, 6, 0, flags, "test"), 0);
    // Profits are not named, so they go in as 0 and replace the 5 stored above. With no profits to
    // charge, the 42.5 found afterwards can only be the amount passed in.
    const CT600RingFenceTrades& s = StoreAndRead(6, {{kRingFenceCT, 0}, {kStoredTax, 42.5}});
    const DVAR1350_TLD_CT600_RFT* rec = RingFenceRecordOf(6);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->asset_acquired_this_period, 1);
    EXPECT_EQ(rec->asset_disposed_previous_period, 1);
    EXPECT_EQ(rec->asset_disposed_this_period, 0);
    EXPECT_DOUBLE_EQ(rec->profits, 0) << "the sixteen amounts are replaced";
    EXPECT_DOUBLE_EQ(rec->tax_at_supplementary_rate, 42.5);
    EXPECT_EQ(s.data_present, 1) << "by the flags alone";
}

TEST_F(RingFenceRecordTest, TheStoredSupplementaryChargeReachesTheTaxChargeableOfTheThirdEdition) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    StoreAndRead(6, {{kStoredTax, 300}});
    // ReadDeductions has no argument to force a read, so the loaded flag is cleared by hand. This
    // must come after the store, or the tax chargeable would be worked out without the 300.
    GetCT600StructForCTAP(6)->deductions.loaded = 0;
    ReadDeductions(6);
    const CT600Deductions& b = GetCT600StructForCTAP(6)->deductions;
    // The expected sum is built from the section's own other parts, so the test fixes only the 300
    // and holds whatever those parts come to.
    EXPECT_DOUBLE_EQ(b.TaxChargeable, b.NetCorporationTaxLiability + b.TaxPayableOnLoansToParticipators +
                                          b.CFCBankLevyAndSurchargePayable + 300);
}

// ---- The charge's two rules ----

class ChargeRules : public ::testing::Test {
protected:
    // The charge depends on just the dates and the profits passed in, so these tests load no CTAPs
    // and store no records.
    double Charge(long start, long end, double profits) const {
        return RingFenceTrades().GetNetProfTax(CStartAndEndDates(start, end), profits);
    }
};

// A row fits this rule only if no rate change falls after its first day. The rate is a fraction,
// so 0.32 on profits of 1,000 means a charge of 320.
struct RateCase {
    long start, end;
    double rate;
};

class Rule1Test : public ChargeRules, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Rule1Test, APeriodWithoutAChangeIsChargedAtTheRateOfItsEndDate) {
    const RateCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Charge(c.start, c.end, 1000), 1000 * c.rate);
}

// The rows pass through 10%, 20% from 1 January 2006, 32% from 24 March 2011, 20% from 1 January
// 2015 and 10% from 1 January 2016. Three of them begin on a change date, which counts as no
// change within the period, so nothing is split.
INSTANTIATE_TEST_SUITE_P(
    EndDates, Rule1Test,
    ::testing::Values(RateCase{D(2004, 1, 1), D(2004, 12, 31), 0.10},
                      RateCase{D(2006, 1, 1), D(2006, 12, 31), 0.20},   // starts on the first day of 20%
                      RateCase{D(2010, 3, 24), D(2011, 3, 23), 0.20},   // ends the day before 32%
                      RateCase{D(2012, 1, 1), D(2012, 12, 31), 0.32},
                      RateCase{D(2015, 1, 1), D(2015, 12, 31), 0.20},
                      RateCase{D(2016, 1, 1), D(2016, 12, 31), 0.10},
                      RateCase{D(2023, 4, 1), D(2024, 3, 31), 0.10}));

// Both the first and the last day count. For 1,000 the shares are 1,000 x 275/365 = 753.42, taken
// as 753, and 1,000 x 90/365 = 246.58, taken as 247. Rounding after the rate instead would miss
// the expected 290.36, which the tolerance of 1e-9 would show.
TEST_F(ChargeRules, APeriodHoldingAChangeIsSplitThereByDays) {
    // 1 April 2014 to 31 March 2015: 275 days before 1 January 2015 at 32%, 90 from it at 20%.
    EXPECT_NEAR(Charge(D(2014, 4, 1), D(2015, 3, 31), 365000), 275000 * 0.32 + 90000 * 0.20, 1e-9);
    // Each share is rounded to pounds before its rate: 1000 over 365 days gives 753 and 247.
    EXPECT_NEAR(Charge(D(2014, 4, 1), D(2015, 3, 31), 1000), 240.96 + 49.4, 1e-9);
    // 1 July 2010 to 30 June 2011 holds 24 March 2011: 266 days at 20%, 99 at 32%.
    EXPECT_NEAR(Charge(D(2010, 7, 1), D(2011, 6, 30), 36500), 26600 * 0.20 + 9900 * 0.32, 1e-9);
    // A period ending on the first day of a new rate holds that one day at the new rate.
    EXPECT_NEAR(Charge(D(2015, 1, 2), D(2016, 1, 1), 365), 364 * 0.20 + 1 * 0.10, 1e-9);
}

TEST_F(ChargeRules, APeriodThatDoesNotStartBeforeItsOriginEndGivesNoCharge) {
    // A start equal to the end gives 0, although such a period holds one day; the charge needs the
    // start to lie strictly before the origin end.
    EXPECT_DOUBLE_EQ(Charge(D(2020, 1, 1), D(2020, 1, 1), 1000), 0);
    EXPECT_DOUBLE_EQ(Charge(D(2020, 2, 1), D(2020, 1, 1), 1000), 0);
    // The constructor's end date stays as the origin end. SetEndDate moves only the current end,
    // so the period still counts as not starting before its end, and the charge is 0 despite the
    // eleven months added.
    CStartAndEndDates moved(D(2020, 1, 1), D(2020, 1, 1));
    moved.SetEndDate(D(2020, 12, 31));  // the origin end is what counts
    EXPECT_DOUBLE_EQ(RingFenceTrades().GetNetProfTax(moved, 1000), 0);
}

// ---- The asset history ----

TEST_F(RingFenceRecordTest, TheAssetHistoryReadsTheCTAPsRowsInKeyOrderWithTheirElementNames) {
    LoadCTAPs(Day(2020, 1, 1), Day(2021, 6, 30), {0.67, 0.33});
    // Fields 14005 and 14049 are the first and the last of the 45 amounts. They come back under
    // the keys 1351 and 1608, so the keys do not run on one by one as the field numbers do.
    auto putRow = [](std::int32_t code, std::uint32_t seq, const char* description, double first, double last) {
        // The buffers have the full widths given in the rows, 512 and 20, and are zero-filled, so
        // no stray bytes follow the text into the record.
        char text[512] = {};
        std::snprintf(text, sizeof text, "%s", description);
        char reference[20] = "REF";
        std::int32_t included = 1;
        double a = first, z = last;
        const FAC_ROW rows[] = {{14000, 512, kFacText, text},
                                {14001, 20, kFacText, reference},
                                {14004, 4, kFacNumber, &included},
                                {14005, 8, kFacNumber, &a},
                                {14049, 8, kFacNumber, &z},
                                {}};
        // A failed ASSERT in a lambda leaves only the lambda. The test would go on and then also
        // fail on the number of entries.
        ASSERT_EQ(WriteTypedPageRecord(kRingFenceAssetRecordType, code, seq, rows, "test"), 0);
    };
    // The rows go in with sequence 7 before 2, so finding Platform A first proves the order comes
    // from the key and not from the order of writing. The row of code 7 must not appear in the
    // list for code 6.
    putRow(6, 7, "Platform B", 20, 2);
    putRow(6, 2, "Platform A", 10, 1);
    putRow(7, 1, "Other CTAP", 99, 9);
    // The list starts with one blank entry. The reader has to empty it first, or the size below
    // would be 3.
    std::list<RingFenceAssetEntry> entries{RingFenceAssetEntry{}};
    EXPECT_EQ(ReadRingFenceTradeHistory(entries, 6), 1);
    ASSERT_EQ(entries.size(), 2u);
    const RingFenceAssetEntry& first = entries.front();
    EXPECT_EQ(first.description, "Platform A");
    EXPECT_EQ(first.reference, "REF");
    EXPECT_TRUE(first.included_in_tax_computations);
    EXPECT_FALSE(first.oga_approved_cessation);
    ASSERT_EQ(first.amounts.size(), 45u);
    EXPECT_DOUBLE_EQ(first.amounts.at(1351).first, 10);
    EXPECT_EQ(first.amounts.at(1351).second, "RingFenceCorporationTax_AmountBroughtForward_Profits");
    EXPECT_DOUBLE_EQ(first.amounts.at(1608).first, 1);
    EXPECT_EQ(first.amounts.at(1608).second, "ActivatedSupplementaryCharge_TotalUsed_Tax");
    EXPECT_EQ(first.amounts.at(1452).second, "TrackedProfitsOrLosses_BalanceBroughtForward_Losses");
    EXPECT_EQ(entries.back().description, "Platform B");

    entries.clear();
    ReadRingFenceTradeHistory(entries, 13);
    EXPECT_TRUE(entries.empty());
}

// ---- The page ----

// The page keyed as a person keys it; what the script saw.
struct PageRun {
    bool confirmed;
    std::string transcript;
};
// A script step that cannot be carried out is reported here with the whole transcript, so callers
// check only the result of the page. The scoped agent must live until ShowRingFenceTradesPage
// returns, since it answers the page's prompts.
PageRun KeyPage(CTAPNo ctap, const std::string& script, long page = 0, long field = 0, long extra = 0) {
    auto agent = ua::ScriptAgent::FromText(script, "ringfence.key");
    ua::ScopedAgent scoped(agent);
    const bool confirmed = ShowRingFenceTradesPage(ctap, page, field, extra);
    EXPECT_FALSE(agent.Failure().has_value()) << agent.transcript().Text();
    return {confirmed, agent.transcript().Text()};
}

TEST_F(RingFenceRecordTest, ThePageIsGivenEveryCTAPsTaxPayableAndTheDrillDownRequest) {
    LoadCTAPs(Day(2020, 1, 1), Day(2021, 6, 30), {0.67, 0.33});
    // What was last shown is kept in static state shared between tests. It is cleared before the
    // page opens and again at the end, so no test sees another's values.
    RingFenceTradesWrapper::ForgetShown();
    // The two amounts sit in different CTAPs and different sections. The page opens for CTAP 2 but
    // must receive both: the 1,234.5 of code 7 under key 2 and the 77 of code 6 under key 1.
    GetCT600StructForCTAP(7)->tax_calculation.corporation_tax_chargeable = 1234.5;
    GetCT600StructForCTAP(6)->ring_fence_trades.TaxAt10Percent = 77;
    EXPECT_FALSE(KeyPage(static_cast<CTAPNo>(2), "cancel\n", 3, 4, 5).confirmed);
    const auto& shown = RingFenceTradesWrapper::LastShown();
    EXPECT_EQ(shown.ctap_no, 2);
    EXPECT_EQ(shown.page, 3);
    EXPECT_EQ(shown.field, 4);
    EXPECT_EQ(shown.extra, 5);
    ASSERT_EQ(shown.tax_payable.size(), 2u);
    EXPECT_DOUBLE_EQ(shown.tax_payable.at(2).CorporationTaxChargeable, 1234.5);
    EXPECT_DOUBLE_EQ(shown.tax_payable.at(1).SupplementaryCharge, 77);
    EXPECT_EQ(RingFenceTradesWrapper::LiveCount(), 0) << "the wrapper is destroyed";
    RingFenceTradesWrapper::ForgetShown();
}

// Keyed figures are stored as record 232 with the charge worked out, the flags kept, and the section read again:
// profits 1,000 with costs related 200 and surrendered 100 give adjusted profits 1,300; less losses brought forward
// 300: net 1,000, charged at 10% (2020) = 100. Keying both profits and losses, or a negative amount, is refused.
TEST_F(RingFenceRecordTest, ThePageStoresWhatIsKeyedWithTheChargeWorkedOut) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    // The first ok is refused because profits and losses are both set; the answer closes the
    // message and the form stays open. Setting the losses to 0 lets the second ok store, which is
    // why the run still counts as confirmed.
    const PageRun run = KeyPage(CTAPNo_1,
                                "expect form Ring Fence Trades (CT600I)\n"
                                "set Profits of ring fence trades = 1000\n"
                                "set Losses of ring fence trades = 5\n"
                                "ok\n"
                                "answer OK\n"
                                "set Losses of ring fence trades = 0\n"
                                "set Disallowed financing costs related to the company = 200\n"
                                "set Disallowed financing costs surrendered to the company = 100\n"
                                "set Losses brought forward deducted = 300\n"
                                "tick Asset acquired this period\n"
                                "ok\n");
    EXPECT_TRUE(run.confirmed) << run.transcript;
    EXPECT_NE(run.transcript.find("either profits or losses"), std::string::npos) << run.transcript;
    const CT600RingFenceTrades& s = GetCT600StructForCTAP(6)->ring_fence_trades;
    EXPECT_DOUBLE_EQ(s.NetProfitsSubjectToRingFenceCharge, 1000);
    EXPECT_DOUBLE_EQ(s.TaxAt10Percent, 100);
    const DVAR1350_TLD_CT600_RFT* r = RingFenceRecordOf(6);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->total_disallowed_finance_costs, 300);
    EXPECT_DOUBLE_EQ(r->adjusted_profits, 1300);
    EXPECT_DOUBLE_EQ(r->revised_profits, 1300);
    EXPECT_DOUBLE_EQ(r->net_profits_subject_to_charge, 1000);
    EXPECT_DOUBLE_EQ(r->tax_at_supplementary_rate, 100);
    EXPECT_EQ(r->asset_acquired_this_period, 1);

    // Opened again it shows what was stored; cancelled, nothing changes.
    const PageRun again = KeyPage(CTAPNo_1,
                                  "expect field Profits of ring fence trades = 1000\n"
                                  "expect field Net profits subject to the supplementary charge = 1000\n"
                                  "expect field Asset acquired this period = ticked\n"
                                  "set Profits of ring fence trades = 9\n"
                                  "cancel\n"
                                  "answer Yes\n");
    EXPECT_FALSE(again.confirmed);
    // The 9 keyed before the cancel must not reach the record; the Yes answers the question the
    // cancel raises.
    EXPECT_DOUBLE_EQ(RingFenceRecordOf(6)->profits, 1000);
}

}  // namespace
