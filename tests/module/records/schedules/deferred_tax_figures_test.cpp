// The figures the deferred tax calculations take from elsewhere: the buildings' written-down values of the
// buildings-allowances file (and that file's earlier layout), the losses utilised with interest stated net of a
// deficit brought back, and the other machinery and plant balancing charges of the result record.
#include <string>
#include <vector>

#include "../../computation/steps_fixture.h"
#include "btba/btba010.h"
#include "bustax/paths.h"
#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"
#include "helpers/kqerror.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "recordstore/btrieve.h"

namespace {

// Runs the deferred tax calculations on a client loaded by StepsFixture, with the figures they
// take from elsewhere planted first. A test loads a period, then writes buildings figures to
// kelvbtba.kql or sets fields on the chain of result records in g_CTaxCurrency, then calculates
// and reads the answer from the period's blocks. The helpers here also build a buildings file of
// the earlier layout and tell which layout is on disk.
class DeferredTaxFiguresTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        // Done after the base set-up and before any test body. A failure here is fatal, so the
        // test body is then skipped.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    }
    void TearDown() override {
        for (CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr; r = r->next) {
            // The tests allocate trade rows with new and hang them on the result records. They are
            // freed while the chain can still be walked, so before the base class tears down, and
            // the pointer is cleared so that nothing reaches the freed rows afterwards.
            FreeScheduleDVTradeRows(r->schedule_d_case_5.trade);
            r->schedule_d_case_5.trade = nullptr;
        }
        StepsFixture::TearDown();
    }

    static std::uint32_t ClientNo() { return g_CTaxCurrency.client_no; }
    static std::uint32_t PeriodId() { return g_CTaxCurrency.period_id; }
    // Both accessors dereference the period's block without a null check, so a period must be
    // loaded first. They look the block up on every call, so a value read after a calculation is
    // the current one.
    static TaxChargeReconciliationBlock& Reconciliation() { return *TaxChargeReconciliationOfPeriod(); }
    static AcceleratedCapitalAllowancesBlock& Aca() { return *AcceleratedCapitalAllowancesOfPeriod(); }

    // Gives every figure a different value, the seed plus its position, so that two fields swapped
    // in storage cannot pass unnoticed. Figures(100) has industrial allowances of 101 and
    // written-down values of 109 to 112. Seeds ten or more apart also tell most records' figures
    // apart.
    static BuildingsAllowanceFigures Figures(double seed) {
        BuildingsAllowanceFigures f;
        f.industrial_allowances = seed + 1;
        f.industrial_charges = seed + 2;
        f.agricultural_allowances = seed + 3;
        f.agricultural_charges = seed + 4;
        f.renovation_allowance = seed + 5;
        f.renovation_improvements = seed + 6;
        f.structures_allowance = seed + 7;
        f.structures_qualifying_expenditure = seed + 8;
        f.industrial_wdv_brought_forward = seed + 9;
        f.industrial_wdv_carried_forward = seed + 10;
        f.agricultural_wdv_brought_forward = seed + 11;
        f.agricultural_wdv_carried_forward = seed + 12;
        return f;
    }

    // kelvbtba.kql of the earlier layout (96-byte records), made through the record store, one record per entry.
    struct EarlierRecord {
        std::uint32_t client;
        std::uint32_t period;
        int ctap;
        BuildingsAllowanceFigures figures;
    };
    // A fatal assertion in here returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. Passing another owner makes a file that
    // the code under test cannot open.
    static void MakeEarlierFile(const std::vector<EarlierRecord>& records, const char* fileOwner = owner) {
        ASSERT_EQ(_btcreate(GetDBPath(), kBuildingsAllowancesFile,
                            btba010_file_spec(kBuildingsAllowancesEarlierRecordLength), fileOwner, true, "test",
                            __LINE__, 1),
                  kBsOk);
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(_btopen(&fcb, 0, 0, kBuildingsAllowancesEarlierRecordLength, kBuildingsAllowancesKeyLength,
                          GetDBPath(), kBuildingsAllowancesFile, fileOwner, kBtModeNormal, "test", __LINE__, 1),
                  kBsOk);
        for (const EarlierRecord& e : records) {
            // The record is packed straight into the control block's buffer, using the earlier
            // length so that the packing leaves out what that layout has no room for.
            btba010_pack_record(reinterpret_cast<unsigned char*>(fcb->rec), kBuildingsAllowancesEarlierRecordLength,
                                e.client, e.period, e.ctap, e.figures);
            // The whole fixed-length record is to be stored, so the data length is set to the full
            // record length before each insert.
            fcb->data_length = fcb->record_length;
            ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
        }
        _btclose(&fcb, "test", __LINE__, 0);
    }
    // The record length kelvbtba.kql opens with: the current one, the earlier one, or 0 when neither.
    static int StoredRecordLength() {
        // Relies on the open failing when the length asked for is not the file's own. A result of
        // 0 therefore covers both a file that does not exist and one that cannot be opened with
        // the usual owner.
        for (int length : {kBuildingsAllowancesRecordLength, kBuildingsAllowancesEarlierRecordLength}) {
            KQ_FCB* fcb = nullptr;
            const int status = _btopen(&fcb, 0, 0, length, kBuildingsAllowancesKeyLength, GetDBPath(),
                                       kBuildingsAllowancesFile, owner, kBtModeReadOnly, "test", __LINE__, 0);
            // Closed before the status is looked at, so that the early return cannot leave the
            // file open for the calls that follow.
            _btclose(&fcb, "test", __LINE__, 0);
            if (status == kBsOk) return length;
        }
        return 0;
    }
    // Reads the amount at a byte offset. The totals are a plain byte buffer, so the value is
    // copied out and not read through a cast pointer, which could break alignment and aliasing
    // rules.
    static double TotalsAt(const unsigned char* totals, int offset) {
        double v = 0;
        std::memcpy(&v, totals + offset, sizeof v);
        return v;
    }
    // Pass false for a record that came from the earlier layout. The four written-down values are
    // then expected to be 0, whatever the wanted figures say, while the other eight must still
    // match.
    static void ExpectFigures(const BuildingsAllowanceFigures& got, const BuildingsAllowanceFigures& want,
                              bool withWrittenDownValues) {
        EXPECT_DOUBLE_EQ(got.industrial_allowances, want.industrial_allowances);
        EXPECT_DOUBLE_EQ(got.industrial_charges, want.industrial_charges);
        EXPECT_DOUBLE_EQ(got.agricultural_allowances, want.agricultural_allowances);
        EXPECT_DOUBLE_EQ(got.agricultural_charges, want.agricultural_charges);
        EXPECT_DOUBLE_EQ(got.renovation_allowance, want.renovation_allowance);
        EXPECT_DOUBLE_EQ(got.renovation_improvements, want.renovation_improvements);
        EXPECT_DOUBLE_EQ(got.structures_allowance, want.structures_allowance);
        EXPECT_DOUBLE_EQ(got.structures_qualifying_expenditure, want.structures_qualifying_expenditure);
        const double bfI = withWrittenDownValues ? want.industrial_wdv_brought_forward : 0;
        const double cfI = withWrittenDownValues ? want.industrial_wdv_carried_forward : 0;
        const double bfA = withWrittenDownValues ? want.agricultural_wdv_brought_forward : 0;
        const double cfA = withWrittenDownValues ? want.agricultural_wdv_carried_forward : 0;
        EXPECT_DOUBLE_EQ(got.industrial_wdv_brought_forward, bfI);
        EXPECT_DOUBLE_EQ(got.industrial_wdv_carried_forward, cfI);
        EXPECT_DOUBLE_EQ(got.agricultural_wdv_brought_forward, bfA);
        EXPECT_DOUBLE_EQ(got.agricultural_wdv_carried_forward, cfA);
    }
};

// ---- The buildings-allowances file ------------------------------------------------------------------------------

TEST_F(DeferredTaxFiguresTest, TheTotalsGiveTheWrittenDownValuesAtAmountsOneEightElevenAndEighteen) {
    LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    ASSERT_TRUE(btba010_store_figures(ClientNo(), PeriodId(), 1, Figures(100)));
    unsigned char totals[kBtbaTotalsSize];
    // Eight bytes of 0xFF make a double that is not a number and equals nothing. The amounts
    // expected to be 0 therefore pass only if the call really writes them.
    std::memset(totals, 0xFF, sizeof totals);
    // The answer 1 means that a record was found for this client, period and CTAP.
    ASSERT_EQ(btba010_get_totals(ClientNo(), PeriodId(), 1, totals), 1);
    const struct {
        int amount;  // counted from 1
        double value;
    } cases[] = {{1, 109}, {8, 110}, {11, 111}, {18, 112},  // written-down values b/f and c/f
                 {6, 102}, {10, 101}, {16, 104}, {20, 103},  // charges and allowances as before
                 {3, 101}, {13, 103}, {2, 0}, {4, 0}, {12, 0}, {19, 0}};
    // Amounts are counted from 1 and take eight bytes each, so amount 8 is at byte 56 and must
    // hold 110, the industrial value carried forward.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TotalsAt(totals, (c.amount - 1) * 8), c.value) << c.amount;
    BuildingsAllowanceFigures read;
    ASSERT_TRUE(btba010_read_figures(ClientNo(), PeriodId(), 1, &read));
    ExpectFigures(read, Figures(100), true);

    // The accelerated capital allowances take the buildings brought forward into CTAP 1 as the comparative and
    // those carried forward from the last CTAP as the current figure.
    ASSERT_TRUE(CalculateAcceleratedCapitalAllowances());
    // Industrial and agricultural buildings are added together: 109 + 111 = 220 brought forward
    // and 110 + 112 = 222 carried forward. The movement is current less comparative, here 2.
    EXPECT_DOUBLE_EQ(Aca().wdv_industrial_buildings_p, 109 + 111);
    EXPECT_DOUBLE_EQ(Aca().wdv_industrial_buildings_c, 110 + 112);
    EXPECT_DOUBLE_EQ(Aca().adjusted_wdv_m, (110 + 112) - (109 + 111));
}

TEST_F(DeferredTaxFiguresTest, TheBuildingsOfAPeriodOfTwoCTAPsComeFromTheFirstAndTheLast) {
    LoadComputationClient(Day(2022, 1, 1), Day(2023, 6, 30), {12.0 / 18, 6.0 / 18});  // two CTAPs
    g_ComputeCTAPCode = 6;
    // Without a second result the first CTAP would also be the last, and the test would no longer
    // tell the two apart.
    ASSERT_NE(Result(2), nullptr);
    BuildingsAllowanceFigures first{}, last{};
    first.industrial_wdv_brought_forward = 5000;
    first.industrial_wdv_carried_forward = 4800;  // not used: CTAP 1 is not the last
    first.agricultural_wdv_brought_forward = 700;
    last.industrial_wdv_brought_forward = 4800;  // not used: CTAP 2 is not the first
    last.industrial_wdv_carried_forward = 4400;
    last.agricultural_wdv_carried_forward = 650;
    ASSERT_TRUE(btba010_store_figures(ClientNo(), PeriodId(), 1, first));
    ASSERT_TRUE(btba010_store_figures(ClientNo(), PeriodId(), 2, last));
    ASSERT_TRUE(CalculateAcceleratedCapitalAllowances());
    // The comparative is 5,000 + 700 from CTAP 1 and the current figure 4,400 + 650 from CTAP 2.
    // The 4,800 on which the two CTAPs meet is in neither sum, so using it by mistake would change
    // the result.
    EXPECT_DOUBLE_EQ(Aca().wdv_industrial_buildings_p, 5700);
    EXPECT_DOUBLE_EQ(Aca().wdv_industrial_buildings_c, 5050);
}

TEST_F(DeferredTaxFiguresTest, AFileOfTheEarlierLayoutIsReadAsItIsAndUpgradedWholeAtTheFirstWrite) {
    LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    // Besides two CTAPs of the loaded period there is a record of another client and one of
    // another period. The upgrade has to carry over the whole file, not just the records of the
    // client being written.
    const std::vector<EarlierRecord> records = {{ClientNo(), PeriodId(), 1, Figures(10)},
                                                {ClientNo(), PeriodId(), 2, Figures(20)},
                                                {ClientNo() + 1, PeriodId(), 1, Figures(30)},
                                                {ClientNo(), PeriodId() + 1, 4, Figures(40)}};
    ASSERT_NO_FATAL_FAILURE(MakeEarlierFile(records));
    ASSERT_EQ(StoredRecordLength(), kBuildingsAllowancesEarlierRecordLength);

    // Before any write: the figures as stored, the written-down values 0, the file untouched.
    kq::ClearErrors();
    BuildingsAllowanceFigures read;
    ASSERT_TRUE(btba010_read_figures(ClientNo(), PeriodId(), 2, &read));
    ExpectFigures(read, Figures(20), false);
    unsigned char totals[kBtbaTotalsSize] = {};
    ASSERT_EQ(btba010_get_totals(ClientNo(), PeriodId(), 1, totals), 1);
    // Seed 10 plus 1, the industrial allowances of CTAP 1. The totals come from the earlier layout
    // directly, with no upgrade first.
    EXPECT_DOUBLE_EQ(TotalsAt(totals, kBtbaTotalsIndustrialAllowances), 11);
    EXPECT_DOUBLE_EQ(TotalsAt(totals, kBtbaTotalsIndustrialWDVBroughtForward), 0);
    EXPECT_FALSE(btba010_read_figures(ClientNo(), PeriodId(), 3, &read));  // no such record: nothing to say
    EXPECT_TRUE(kq::Errors().empty());
    EXPECT_EQ(StoredRecordLength(), kBuildingsAllowancesEarlierRecordLength);

    // The first write upgrades the file: every record kept with its figures, the new one stored whole.
    ASSERT_TRUE(btba010_store_figures(ClientNo(), PeriodId(), 3, Figures(50)));
    EXPECT_EQ(StoredRecordLength(), kBuildingsAllowancesRecordLength);
    EXPECT_TRUE(kq::Errors().empty());
    for (const EarlierRecord& e : records) {
        ASSERT_TRUE(btba010_read_figures(e.client, e.period, e.ctap, &read)) << e.ctap;
        // The earlier layout never held written-down values, so the upgraded records have 0 for
        // them. They fill in only when figures are stored again.
        ExpectFigures(read, e.figures, false);
    }
    ASSERT_TRUE(btba010_read_figures(ClientNo(), PeriodId(), 3, &read));
    ExpectFigures(read, Figures(50), true);

    // An upgraded (current) file is left as it is by a later upgrade.
    EXPECT_EQ(btba010_upgrade_figures_file(), kBsOk);
    ASSERT_TRUE(btba010_read_figures(ClientNo(), PeriodId(), 3, &read));
    ExpectFigures(read, Figures(50), true);
}

TEST_F(DeferredTaxFiguresTest, AFileThatCannotBeOpenedIsReportedNotTakenAsEmptyAndIsNotReplaced) {
    LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    // A file of the earlier layout under another owner: neither layout opens.
    ASSERT_NO_FATAL_FAILURE(MakeEarlierFile({{ClientNo(), PeriodId(), 1, Figures(10)}}, "someone else"));
    kq::ClearErrors();
    BuildingsAllowanceFigures read;
    EXPECT_FALSE(btba010_read_figures(ClientNo(), PeriodId(), 1, &read));
    // A false answer has two meanings, and the error list tells them apart: no error when there is
    // simply no record, an error when the file is there but cannot be read.
    EXPECT_FALSE(kq::Errors().empty());

    // Cleared again so that the error expected below has to come from the upgrade or the store,
    // not from the read above.
    kq::ClearErrors();
    EXPECT_NE(btba010_upgrade_figures_file(), kBsOk);
    // Storing depends on the upgrade, so it must fail too and not create a new file over the one
    // it could not open.
    EXPECT_FALSE(btba010_store_figures(ClientNo(), PeriodId(), 1, Figures(60)));
    EXPECT_FALSE(kq::Errors().empty());
    // Still the earlier file with its record.
    KQ_FCB* fcb = nullptr;
    // Opening with the earlier length and the other owner succeeds only if the original file is
    // still in place.
    ASSERT_EQ(_btopen(&fcb, 0, 0, kBuildingsAllowancesEarlierRecordLength, kBuildingsAllowancesKeyLength, GetDBPath(),
                      kBuildingsAllowancesFile, "someone else", kBtModeReadOnly, "test", __LINE__, 0),
              kBsOk);
    EXPECT_EQ(_bt(kBtGetFirst, fcb, 0, "test", __LINE__, 0), kBsOk);
    _btclose(&fcb, "test", __LINE__, 0);
    // The error list is shared, so the errors provoked on purpose are removed before another test
    // looks at it.
    kq::ClearErrors();
}

TEST_F(DeferredTaxFiguresTest, NoFileHoldsNoFiguresWithoutAWord) {
    LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    kq::ClearErrors();
    BuildingsAllowanceFigures read;
    EXPECT_FALSE(btba010_read_figures(ClientNo(), PeriodId(), 1, &read));
    // With no file there is nothing to convert, and that counts as success, so a first store is
    // not held up by the upgrade.
    EXPECT_EQ(btba010_upgrade_figures_file(), kBsOk);
    EXPECT_TRUE(kq::Errors().empty());
    // Neither reading nor upgrading may create the file as a side effect.
    EXPECT_EQ(StoredRecordLength(), 0);
}

// ---- The losses utilised ----------------------------------------------------------------------------------------

TEST_F(DeferredTaxFiguresTest, InterestStatedNetOfADeficitBroughtBackAddsTheDeficitAndTheFirstOverseasTradesLoss) {
    LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    CT600Struct* r = GetCT600StructForCTAP(6);
    // These three amounts make up the base of 1,000 + 200 + 50 = 1,250 that is expected in every
    // case below.
    r->income.a.TradingLossesBroughtForward = 1000;
    r->income.b.AllowableLosses = 200;
    r->deductions_and_reliefs.TotalDeductionsAndReliefs = 50;
    auto* trade = new ScheduleDVTradeRow{};
    trade->loss_brought_forward = 70;
    trade->next = new ScheduleDVTradeRow{};
    trade->next->loss_brought_forward = 9000;  // only the first row counts
    r->schedule_d_case_5.trade = trade;
    // The deficit and the overseas loss are added together or not at all, and only when the
    // interest is stated net and is greater than the deficit. Interest of 5,000 against 300 gives
    // 1,250 + 300 + 70 = 1,620, while 300 against 300 stays at 1,250. A deficit of 0 still passes
    // the comparison, so the 70 is added alone.
    const struct {
        const char* name;
        std::uint32_t stated;
        double interest;
        double broughtBack;
        double losses;
    } cases[] = {
        {"not stated net", 0, 5000, 300, 1250},
        {"stated net, more interest than the deficit", 1, 5000, 300, 1250 + 300 + 70},
        {"stated net, interest equal to the deficit", 1, 300, 300, 1250},
        {"stated net, less interest than the deficit", 1, 200, 300, 1250},
        {"stated net, no interest", 1, 0, 0, 1250},
        {"stated net, no deficit brought back", 1, 5000, 0, 1250 + 70},
    };
    for (const auto& c : cases) {
        // All three inputs are set in each case, as the same record is used throughout and would
        // otherwise keep values from the case before.
        r->income.a.NetOfDeficitCarriedBack = c.stated;
        r->income.a.LoanRelationshipProfits = c.interest;
        r->schedule_d_case_3.record.brought_back = c.broughtBack;
        EXPECT_DOUBLE_EQ(CalculateLossesUtilised(), c.losses) << c.name;
    }
}

TEST_F(DeferredTaxFiguresTest, EachCTAPAddsItsOwnDeficitBroughtBackWithItsOwnOverseasTrade) {
    LoadComputationClient(Day(2022, 1, 1), Day(2023, 6, 30), {12.0 / 18, 6.0 / 18});  // two CTAPs
    CT600Struct* first = GetCT600StructForCTAP(6);
    // Guards against a missing first record, so that the assertion below reports either one
    // missing instead of the test crashing.
    CT600Struct* second = first != nullptr ? first->next : nullptr;
    ASSERT_NE(second, nullptr);
    first->income.a.TradingLossesBroughtForward = 100;
    second->income.a.TradingLossesBroughtForward = 10;
    second->income.a.NetOfDeficitCarriedBack = 1;
    second->income.a.LoanRelationshipProfits = 1000;
    second->schedule_d_case_3.record.brought_back = 400;
    first->schedule_d_case_5.trade = new ScheduleDVTradeRow{};
    first->schedule_d_case_5.trade->loss_brought_forward = 5;  // CTAP 1's: not added (its interest is not net)
    second->schedule_d_case_5.trade = new ScheduleDVTradeRow{};
    second->schedule_d_case_5.trade->loss_brought_forward = 60;
    // The condition is judged for each CTAP separately. CTAP 2 is stated net with 1,000 of
    // interest against 400, so its 400 and 60 join the trading losses of 100 and 10, giving 570.
    EXPECT_DOUBLE_EQ(CalculateLossesUtilised(), 100 + 10 + 400 + 60);
    // The CTAP is counted from 1 here, so 2 picks the second record's first row and not the 5 of
    // the first record.
    EXPECT_DOUBLE_EQ(GetFirstScheduleDVTradeBroughtForward(2), 60);
}

// ---- The other machinery and plant balancing charges ------------------------------------------------------------

TEST_F(DeferredTaxFiguresTest, TheOtherMachineryChargesAreTheResultRecordsLessTheSpecialRatePoolsAllowances) {
    LoadComputationClient(Day(2022, 1, 1), Day(2023, 6, 30), {12.0 / 18, 6.0 / 18});  // two CTAPs
    g_ComputeCTAPCode = 6;
    ASSERT_NE(Result(2), nullptr);
    // The cases assign whole pools through these pointers, so both must exist before the loop
    // starts.
    ASSERT_NE(Result(1)->special_pool, nullptr);
    ASSERT_NE(Result(2)->special_pool, nullptr);
    Reconciliation() = TaxChargeReconciliationBlock{};
    Reconciliation().rate = 20;
    // The rate of 20 is stored once, ahead of all the cases, and each expected effect below is
    // worked out from it.
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());
    // X is the balancing charges less the pool's three allowances, and it reduces the 4,000 of Y.
    // With charges of 900 and allowances of 100 + 200 + 50, X is 550 and the excess 3,450, with an
    // effect of 690 at 20 per cent. X is not held at 0: allowances of 100 against no charges make
    // it -100 and the excess 4,100.
    const struct {
        const char* name;
        double charges1, wda1, fya1001, writeOff1;  // CTAP 1: result record and special-rate pool
        double charges2;                            // CTAP 2: result record, special-rate pool empty
        double excess;                              // 0 depreciation - (X - Y), Y = 3,000 + 1,000
    } cases[] = {
        {"no special-rate allowances", 900, 0, 0, 0, 0, 4000 - 900},
        {"writing-down allowance", 900, 100, 0, 0, 0, 4000 - 800},
        {"the three figures", 900, 100, 200, 50, 0, 4000 - 550},
        {"both CTAPs", 900, 100, 200, 50, 250, 4000 - 550 - 250},
        {"allowances above the charges", 0, 100, 0, 0, 0, 4000 + 100},
    };
    for (const auto& c : cases) {
        // Every record is emptied and given a conspicuous charge, so that a calculation taking its
        // charges from here and not from the result record would be far out.
        for (CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr; r = r->next) {
            r->charges_and_allowances = CT600ChargesAndAllowances{};
            r->charges_and_allowances.MachineryAndPlantOtherBalancingCharges = 123456;  // never read
        }
        // Set again in each round because the loop above has just wiped them. The 3,000 and the
        // 1,000 lie in different fields and different CTAPs, so reaching 4,000 shows that both
        // fields and both records are added up.
        GetCT600StructForCTAP(6)->charges_and_allowances.MachineryAndPlantOtherCapitalAllowances = 3000;
        GetCT600StructForCTAP(6)->charges_and_allowances.MachineryAndPlantOtherBalancingCharges = 123456;
        GetCT600StructForCTAP(6)->next->charges_and_allowances.CarsOutsideGeneralPoolCapitalAllowances = 1000;
        Result(1)->balancing_charges = c.charges1;
        *Result(1)->special_pool = ap_data{};
        Result(1)->special_pool->wda = c.wda1;
        Result(1)->special_pool->fya100 = c.fya1001;
        Result(1)->special_pool->write_off_small_pool_value = c.writeOff1;
        Result(1)->special_pool->fya = 999;  // not one of the three
        // The pool of CTAP 2 is emptied, so its charges count in full. In the case with both CTAPs
        // the excess is 4,000 - 550 - 250 = 3,200.
        Result(2)->balancing_charges = c.charges2;
        *Result(2)->special_pool = ap_data{};
        ASSERT_TRUE(CalculateReconciliationOfTaxCharge());
        EXPECT_DOUBLE_EQ(Reconciliation().capital_allowances_excess, c.excess) << c.name;
        EXPECT_DOUBLE_EQ(Reconciliation().effect_capital_allowances_excess, c.excess * 20 / 100) << c.name;
    }
}

}  // namespace
