// The asset form's category table and picker, the purchase-date steps (the business size's first-year defaults,
// the ticks a purchase before April 2008 does not take), the car database and fuel buttons, the supplementary
// additions, the category change kept for an asset with figures in other periods, the trade choice with its date
// checks, and the buildings-allowance marks that keep an asset from being changed or deleted.
#include "fixed_asset_fixture.h"
#include "../../../recordstore/read_only_handle.h"

#include <cmath>
#include <cstring>
#include <string>

#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "cardatabase/CarDatabase.h"
#include "outputs/computation_report/TodayDate.h"
#include "bustax/assetfiles.h"
#include "computation/capital_allowances/assets/AssetGroupChangeValidation.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "computation/capital_allowances/assets/FixedAssetMaintenance.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/capital_allowances/FixedAssetRegisterFile.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using namespace fixedassetform;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

class FixedAssetFormRulesTest : public FixedAssetFixture {
protected:
    void TearDown() override {
        CloseFixedAssetForm();
        ResetFixedAssetFormState();
        FixedAssetFixture::TearDown();
    }
    static void StorePeriod(std::uint32_t periodId, std::uint32_t group, std::uint32_t number, double added,
                            char addFlag) {
        StorePeriodOf(periodId, group, number, 0, added, addFlag);
    }
    // The form's exit callback of a field (its answer is the control id that keeps the cursor, or 0).
    static long Exit(int field, int reason = 0) {
        return g_FixedAssetFormTable.fields[field - 1].on_exit(field, reason);
    }
    static bool Shown(int control) {
        fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable);
        const fp_FIELD* f = form != nullptr ? form->find_field(control) : nullptr;
        return f != nullptr && f->is_visible();
    }
    static bool Enabled(int field) { return (g_FixedAssetFormTable.fields[field - 1].flags & FP_FLAG_GREYED) == 0; }
};

// ---- categories ----

TEST(FixedAssetCategoryTable, FindCategoryRowWalksToTheFirstRowNotBelow) {
    const std::vector<AssetCategoryRow> table = {{2, 0}, {5, 0}, {9, 1}};
    struct Case {
        long category;
        bool exact;
        int row;
    };
    for (const Case& c : {Case{5, true, 1}, Case{6, true, -1}, Case{6, false, 2}, Case{1, false, 0},
                          Case{1, true, -1}, Case{10, false, 2}, Case{10, true, -1}, Case{9, true, 2}})
        EXPECT_EQ(FindCategoryRow(table, c.category, c.exact), c.row) << c.category << " exact " << c.exact;
    EXPECT_EQ(FindCategoryRow({}, 5, false), -1);
}

TEST_F(FixedAssetFormRulesTest, TheCategoryMustBeOneOfTheTableAndThePickerChoosesFromIt) {
    MapGroup(317, {130, 137});
    BuildGroups();
    const std::vector<AssetCategoryRow> table = AssetCategoryTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].category, 130);

    ua::ScriptAgent agent = ua::ScriptAgent::FromText("choose 137\ncancel\n");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(0));
    g_FixedAssetForm.category = 131;
    EXPECT_EQ(Exit(kCategory), 10001);
    EXPECT_TRUE(agent.transcript().Contains("Not an asset category."));
    g_FixedAssetForm.category = 0;
    EXPECT_EQ(Exit(kCategory), 10001);
    EXPECT_TRUE(agent.transcript().Contains("Asset category must be specified."));
    g_FixedAssetForm.category = 130;
    EXPECT_EQ(Exit(kCategory), 0);
    EXPECT_STREQ(g_FixedAssetForm.category_text, "Account");

    // The button: the picker starts on the current category; a row chosen becomes the category, Cancel keeps it.
    EXPECT_EQ(Exit(kCategory, 4), 0);
    EXPECT_EQ(g_FixedAssetForm.category, 137);
    EXPECT_TRUE(agent.transcript().Contains("Select Category"));
    EXPECT_TRUE(agent.transcript().Contains("130 Account\n  137 Account"));
    EXPECT_EQ(Exit(kCategory, 4), 0);
    EXPECT_EQ(g_FixedAssetForm.category, 137);
}

// Categories run to six digits, as the register's records and the practice file keep them (an asset of group 1500
// "Motor vehicles" is imported): a chart without asset categories takes any of them, one beyond them is refused.
TEST_F(FixedAssetFormRulesTest, AChartWithoutAssetCategoriesTakesAnyCategoryTheRegisterKeeps) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(AssetCategoryTable().empty());
    ASSERT_TRUE(OpenFixedAssetFormForInsert(0));
    for (const long category : {1L, 2L, 997L, 998L, 1500L, 999999L}) {
        g_FixedAssetForm.category = category;
        EXPECT_EQ(Exit(kCategory), 0) << category;
    }
    g_FixedAssetForm.category = 1000000;
    EXPECT_EQ(Exit(kCategory), 10001);
    EXPECT_EQ(SelectCategory(2), -1);  // nothing to choose
}

// A mapped category numbered past 997 is one of the table (the table ends at its end mark, not at a number), in the
// order of the numbers; a number the chart does not map is still refused.
TEST_F(FixedAssetFormRulesTest, AMappedCategoryOfFourDigitsIsOneOfTheTable) {
    MapGroup(317, {1500, 130});
    BuildGroups();
    const std::vector<AssetCategoryRow> table = AssetCategoryTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].category, 130);
    EXPECT_EQ(table[1].category, 1500);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(0));
    g_FixedAssetForm.category = 1500;
    EXPECT_EQ(Exit(kCategory), 0);
    g_FixedAssetForm.category = 1501;
    EXPECT_EQ(Exit(kCategory), 10001);
    EXPECT_TRUE(agent.transcript().Contains("Not an asset category."));
}

// ---- purchase-date steps ----

TEST_F(FixedAssetFormRulesTest, TheBusinessSizeSetsTheFirstYearTickOfANewAsset) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    struct Case {
        int size;
        long category;
        long bought;
        bool ticked;
    };
    const Case cases[] = {
        {1, 137, Day(2000, 4, 1), true},    // small, ICT, from the first day
        {1, 142, Day(2004, 3, 30), true},   // ... to the day before the last
        {1, 137, Day(2004, 3, 31), false},  // the last day itself is not taken
        {1, 130, Day(2002, 6, 1), false},   // not an ICT category
        {1, 137, Day(2000, 3, 31), false},  // before the small businesses' allowance
        {2, 137, Day(2001, 3, 31), false},  // medium, before the energy-saving allowance for every size
        {3, 137, Day(2001, 4, 1), false},
        {0, 137, Day(2002, 6, 1), false},   // size not known
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeBusinessSizeForClientFromDate(g_CTaxCurrency.client_no, Day(1990, 1, 1), c.size));
        ASSERT_TRUE(OpenFixedAssetFormForInsert(c.category));
        ass_rec.fya100_flag = 'N';
        g_FixedAssetForm.purchase_date = c.bought;
        EXPECT_EQ(Exit(kPurchaseDate), 0);
        EXPECT_EQ(AssetTick(kFYA100), c.ticked) << c.size << " " << c.category << " " << c.bought;
        // The step runs once an insert: leaving the date again leaves the tick as the user has it.
        SetAssetTick(kFYA100, false);
        (void)Exit(kPurchaseDate);
        EXPECT_FALSE(AssetTick(kFYA100)) << c.bought;
        CloseFixedAssetForm();
    }
}

TEST_F(FixedAssetFormRulesTest, APurchaseBeforeApril2008TakesNoSpecialRatePoolOrAIATick) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    SetAssetTick(kSpecialPool, true);
    g_FixedAssetForm.purchase_date = CDatesDEvu::CA2008LTDStartDate - 1;
    (void)Exit(kPurchaseDate);
    EXPECT_FALSE(Shown(10026));
    EXPECT_FALSE(Shown(10028));
    EXPECT_FALSE(AssetTick(kSpecialPool));
    g_FixedAssetForm.purchase_date = CDatesDEvu::CA2008LTDStartDate;
    (void)Exit(kPurchaseDate);
    EXPECT_TRUE(Shown(10026));
    EXPECT_TRUE(Shown(10028));

    // Not a motor group: no expensive-car restriction for a purchase before the CO2 rules.
    EXPECT_FALSE(AssetTick(kExpensiveCar));
}

// The enhanced allowances for energy-saving or environmentally beneficial plant were given on expenditure up to
// 31 March 2020 (CAA 2001 s.45A and s.45H, repealed for corporation tax from 1 April 2020): the tick is offered for
// a purchase up to that day and not for one after, and a purchase after it keeps its AIA: "Do not apply AIA" is
// neither ticked nor locked by a tick left from before.
TEST_F(FixedAssetFormRulesTest, TheEnergySavingTickIsOfferedOnlyWhileThoseAllowancesWereGiven) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    g_FixedAssetForm.purchase_date = Day(2023, 5, 1);
    (void)Exit(kPurchaseDate);
    EXPECT_FALSE(Enabled(kEnviron));
    SetAssetTick(kEnviron, true);
    (void)Exit(kEnviron);
    EXPECT_FALSE(AssetTick(kEnviron));
    EXPECT_FALSE(AssetTick(kNoAIA));
    EXPECT_TRUE(Enabled(kNoAIA));
    CloseFixedAssetForm();
}

// A period the allowances reach (1 July 2019 to 30 June 2020).
class EnergySavingPeriodTest : public FixedAssetFormRulesTest {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2019, 7, 1), Day(2020, 6, 30));
        AssetDataAccess files;
        ASSERT_TRUE(files.OpenClientAssetFile(kChart));
        ASSERT_TRUE(files.OpenDvar3101());
    }
};

// In it the tick is offered for a purchase on the allowances' last day, where it gives up the AIA for them, and not
// for one the day after.
TEST_F(EnergySavingPeriodTest, TheTickIsOfferedForAPurchaseUpToTheLastDay) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    const struct {
        long bought;
        bool offered;
    } cases[] = {{Day(2020, 3, 31), true}, {Day(2020, 4, 1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bought);
        ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
        g_FixedAssetForm.purchase_date = c.bought;
        (void)Exit(kPurchaseDate);
        EXPECT_EQ(Enabled(kEnviron), c.offered);
        SetAssetTick(kEnviron, true);
        (void)Exit(kEnviron);
        EXPECT_EQ(AssetTick(kEnviron), c.offered);
        EXPECT_EQ(AssetTick(kNoAIA), c.offered);
        EXPECT_EQ(Enabled(kNoAIA), !c.offered);
        CloseFixedAssetForm();
    }
}

TEST_F(FixedAssetFormRulesTest, APurchaseDateAfterTodayIsRefusedEachTimeWhileAdding) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    const long today = g_TodayDate;
    g_TodayDate = Day(2023, 6, 30);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    g_FixedAssetForm.purchase_date = Day(2023, 7, 1);
    EXPECT_EQ(Exit(kPurchaseDate), 10012);
    EXPECT_EQ(Exit(kPurchaseDate), 10012);
    g_FixedAssetForm.purchase_date = Day(2023, 6, 30);
    EXPECT_EQ(Exit(kPurchaseDate), 0);
    g_TodayDate = today;
    EXPECT_TRUE(agent.transcript().Contains("Purchase date cannot be after today"));
}

// ---- car database and fuel ----

TEST_F(FixedAssetFormRulesTest, ACarPickedFromTheDatabaseFillsItsDetailsAndChoosesItsPool) {
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    g_FixedAssetForm.purchase_date = Day(2023, 6, 1);
    const auto& vehicles = Orba::Tax::Wrappers::CarDatabaseForm::Vehicles();
    ASSERT_FALSE(vehicles.empty());
    const auto& car = vehicles.front();
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("choose #1\ncancel\nchoose Diesel\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(Exit(kMakeModel, 4), 0);
    EXPECT_EQ(std::string(g_FixedAssetForm.make_model), car.GetMake() + ", " + car.GetModel());
    EXPECT_EQ(std::string(g_FixedAssetForm.fuel),
              Orba::Tax::Wrappers::CarDatabaseForm::GetFuelTypeName(car.GetFuelType()));
    EXPECT_EQ(std::uint32_t{ass_rec.fuel_type}, static_cast<std::uint32_t>(car.GetFuelType()));
    EXPECT_EQ(std::string(g_FixedAssetForm.co2), CO2EmissionToString(std::round(car.GetCO2())));
    // The CO2 exit ran: a car is in one of the two pools.
    EXPECT_NE(AssetTick(kGeneralPool), AssetTick(kSpecialPool));
    // Cancelled: the cursor stays and nothing changes.
    const std::string before = g_FixedAssetForm.make_model;
    EXPECT_EQ(Exit(kMakeModel, 4), 10041);
    EXPECT_EQ(std::string(g_FixedAssetForm.make_model), before);
    // The fuel list: the fuel chosen, its index kept; the cursor stays in the field.
    EXPECT_EQ(Exit(kFuel, 4), 10042);
    EXPECT_STREQ(g_FixedAssetForm.fuel, "Diesel");
    EXPECT_EQ(Orba::Tax::Wrappers::CarDatabaseForm::GetFuelTypeName(static_cast<int>(ass_rec.fuel_type)), "Diesel");
    EXPECT_EQ(Exit(kFuel, 0), 0);
}

// ---- supplementary additions, category change ----

TEST_F(FixedAssetFormRulesTest, SupplementaryAdditionsCountOnlyAdditionsNotMarkedAsThePurchase) {
    const std::uint32_t earlier = g_CTaxCurrency.period_id + 50;
    AddPeriod(g_CTaxCurrency.client_no, Day(2022, 12, 31), earlier);
    EXPECT_DOUBLE_EQ(SumSupplementaryAdditions(kChart, g_CTaxCurrency.client_no, 2, 1), 0);
    StorePeriod(earlier, 2, 1, 5000, 'Y');  // the purchase
    StorePeriod(g_CTaxCurrency.period_id, 2, 1, 750.25, 'N');
    g_AssetPeriodRecord.wdv_bf = 12.5;
    EXPECT_DOUBLE_EQ(SumSupplementaryAdditions(kChart, g_CTaxCurrency.client_no, 2, 1), 750.25);
    EXPECT_DOUBLE_EQ(g_AssetPeriodRecord.wdv_bf, 12.5) << "the shared record is kept";
    StorePeriod(earlier, 2, 1, 100, 'N');
    EXPECT_DOUBLE_EQ(SumSupplementaryAdditions(kChart, g_CTaxCurrency.client_no, 2, 1), 850.25);
}

TEST_F(FixedAssetFormRulesTest, AnAssetWithFiguresInAnotherPeriodKeepsItsCategory) {
    const std::uint32_t earlier = g_CTaxCurrency.period_id + 50;
    AddPeriod(g_CTaxCurrency.client_no, Day(2022, 12, 31), earlier);
    Store(2, 1);
    Store(2, 2);
    StorePeriod(g_CTaxCurrency.period_id, 2, 1, 0, 'Y');
    StorePeriod(g_CTaxCurrency.period_id, 2, 2, 0, 'N');
    StorePeriod(earlier, 2, 2, 1000, 'Y');
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    EXPECT_TRUE(CAssetGroupChangeValidation::IsValidToChangeGroup(client, kChart, g_CTaxCurrency.period_id, 2, 1));
    EXPECT_FALSE(CAssetGroupChangeValidation::IsValidToChangeGroup(client, kChart, g_CTaxCurrency.period_id, 2, 2));

    // On the form: the category field of the second is closed, and its picker does not open.
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(ReadFixedAsset({kAssetRecordKind, g_CTaxCurrency.client_no, 2, 2, 0, 0}));
    ASSERT_TRUE(OpenFixedAssetFormForChange());
    EXPECT_FALSE(Enabled(kCategory));
    EXPECT_EQ(Exit(kCategory, 4), 0);
    EXPECT_FALSE(agent.transcript().Contains("Select Category"));
    EXPECT_EQ(g_FixedAssetForm.category, 2);
    EXPECT_DOUBLE_EQ(g_FixedAssetForm.supplementary, 0);
    CloseFixedAssetForm();
    ASSERT_TRUE(ReadFixedAsset({kAssetRecordKind, g_CTaxCurrency.client_no, 2, 1, 0, 0}));
    ASSERT_TRUE(OpenFixedAssetFormForChange());
    EXPECT_TRUE(Enabled(kCategory));
}

TEST_F(FixedAssetFormRulesTest, ARenumberingWhoseFiguresCannotMoveIsPutBack) {
    Store(3, 1);
    StorePeriod(g_CTaxCurrency.period_id, 3, 1, 400, 'N');
    FixedAssetKey key{kAssetRecordKind, g_CTaxCurrency.client_no, 3, 1, 0, 0};
    ASSERT_TRUE(ReadFixedAsset(key));
    ass_rec.group = 7;
    {
        // The figures cannot be moved: the asset goes back under its old key with them.
        ReadOnlyHandle locked(g_Dvar3101FCB, GetDBPath(), owner);
        EXPECT_FALSE(RewriteFixedAssetRecord(&key, kChart, g_CTaxCurrency.period_id));
    }
    EXPECT_EQ(key.group, 3u);
    EXPECT_EQ(key.asset, 1u);
    EXPECT_TRUE(ReadFixedAsset({kAssetRecordKind, g_CTaxCurrency.client_no, 3, 1, 0, 0}));
    EXPECT_FALSE(ReadFixedAsset({kAssetRecordKind, g_CTaxCurrency.client_no, 7, 1, 0, 0}));
    EXPECT_TRUE(ReadAssetPeriodRecord(kChart, g_CTaxCurrency.period_id, 3, 1));
    EXPECT_DOUBLE_EQ(g_AssetPeriodRecord.add_value, 400);
    EXPECT_EQ(ClientAssetKeys(g_CTaxCurrency.client_no).size(), 1u);
}

// ---- trades ----

TEST_F(FixedAssetFormRulesTest, TheTradeChosenIsStoredAndItsDatesBoundTheAssetsDates) {
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", Day(2020, 1, 1), 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", Day(2023, 3, 1), Day(2023, 9, 30))));
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable);
    auto* combo = dynamic_cast<fp_COMBO_FIELD*>(form->find_field(10047));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->get(), 1) << "the first trade is chosen";
    ASSERT_TRUE(combo->set(2));

    struct Case {
        long purchase, wda, disposal;
        long field;
        const char* text;
    };
    const Case cases[] = {
        {Day(2023, 3, 1), Day(2023, 3, 1), 0, 0, nullptr},
        {Day(2023, 2, 28), Day(2023, 3, 1), 0, kPurchaseDate,
         "Please complete the date of purchase field with a date after the start date of the selected trade"},
        {Day(2023, 3, 1), Day(2023, 10, 1), 0, kWDAStart,
         "Please complete the WDA start date field with a date before the end date of the selected trade"},
        {Day(2023, 3, 1), Day(2023, 3, 1), Day(2023, 10, 1), kDisposalDate,
         "Please complete the date of disposal field with a date before the end date of the selected trade"},
    };
    for (const Case& c : cases) {
        std::strcpy(g_FixedAssetForm.desc1, "Hoist");
        g_FixedAssetForm.price = g_FixedAssetForm.initial_wdv = 900;
        g_FixedAssetForm.purchase_date = c.purchase;
        g_FixedAssetForm.wda_start = c.wda;
        g_FixedAssetForm.disposal_date = c.disposal;
        EXPECT_EQ(ValidateAssetForm(), c.field) << c.purchase;
        if (c.text != nullptr) {
            EXPECT_TRUE(agent.transcript().Contains(c.text)) << c.text;
        }
    }
    StoreFormInAsset();
    EXPECT_EQ(ass_rec.multiple_trade_id, 2u);
    // A purchase before the period closes the trade choice.
    g_FixedAssetForm.purchase_date = Day(2022, 12, 31);
    (void)Exit(kPurchaseDate);
    EXPECT_FALSE(combo->is_enabled());
    g_FixedAssetForm.purchase_date = Day(2023, 1, 1);
    (void)Exit(kPurchaseDate);
    EXPECT_TRUE(combo->is_enabled());
}

TEST_F(FixedAssetFormRulesTest, ATradeChosenOnTheFormIsTheNewAssetsTrade) {
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", 0, 0)));
    Store(2, 1, "Lathe", 1);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText(
        "push Insert Asset\nexpect form Assets\nset Asset category = 2\nset Description = Hoist\n"
        "set Purchase price = 900\nset Date of purchase = 01/06/2023\nset Initial WDV = 900\n"
        "set WDA start date = 01/06/2023\nchoose Trade name = Repairs\nok\n"
        "choose 002/001\nexpect form Assets\nexpect field Trade name = Retail\ncancel\ncancel\n");
    ua::ScopedAgent scoped(agent);
    RunFixedAssetMaintenance();
    EXPECT_TRUE(agent.transcript().Contains("Asset entry successfully inserted")) << agent.transcript().Text();
    ASSERT_TRUE(ReadFixedAsset({kAssetRecordKind, g_CTaxCurrency.client_no, 2, 2, 0, 0}));
    EXPECT_EQ(ass_rec.multiple_trade_id, 2u);
    EXPECT_FALSE(agent.Failure().has_value()) << agent.transcript().Text();
    EXPECT_TRUE(agent.Finished());
}

TEST_F(FixedAssetFormRulesTest, AClientWithOneTradeHasNoTradeFieldAndKeepsTheAssetsTrade) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    EXPECT_FALSE(Shown(10047));
    StoreFormInAsset();
    EXPECT_EQ(ass_rec.multiple_trade_id, 0u);
}

// ---- buildings allowances ----

TEST_F(FixedAssetFormRulesTest, AnAssetWithBuildingsAllowanceDataIsNeitherChangedNorDeleted) {
    Store(2, 1);
    Store(2, 2);
    EXPECT_EQ(btba010_has_ba_data(g_CTaxCurrency.client_no, 2, 1), 0) << "no file, no marks";
    ASSERT_TRUE(btba010_mark_ba_asset(g_CTaxCurrency.client_no, 2, 1));
    ASSERT_TRUE(btba010_mark_ba_asset(g_CTaxCurrency.client_no, 2, 1));  // marking again keeps one mark
    EXPECT_NE(btba010_has_ba_data(g_CTaxCurrency.client_no, 2, 1), 0);
    EXPECT_EQ(btba010_has_ba_data(g_CTaxCurrency.client_no, 2, 2), 0);
    EXPECT_EQ(btba010_has_ba_data(g_CTaxCurrency.client_no + 1, 2, 1), 0);

    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer Yes\n");
    ua::ScopedAgent scoped(agent);
    FixedAssetKey key{kAssetRecordKind, g_CTaxCurrency.client_no, 2, 1, 0, 0};
    EXPECT_FALSE(ChangeFixedAsset(&key));
    EXPECT_FALSE(DeleteFixedAsset(key));
    EXPECT_TRUE(ReadFixedAsset(key));
    EXPECT_TRUE(agent.transcript().Contains("buildings allowance")) << agent.transcript().Text();
}

}  // namespace
