// The asset form's legislation type at work: which claim ticks and car details a purchase date and the ticks keyed
// leave open on a car of a motor category, what the zero-emission goods vehicle and enterprise-zone ticks clear, how
// a car's emissions leave the pool ticks open, and the company car's final check against its emissions.
#include "fixed_asset_fixture.h"

#include <cstring>
#include <string>

#include "busobjects/Assets.h"
#include "records/capital_allowances/FixedAssetRegisterFile.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"
#include "winctl/window.h"

namespace {

using namespace fixedassetform;

// Categories of the chart: plant, a motor category and a category 523 the chart names for cars.
constexpr long kPlant = 2, kMotor = 600, kCars523 = 523;

class FixedAssetLegislationTypeTest : public FixedAssetFixture {
protected:
    void SetUp() override {
        FixedAssetFixture::SetUp();
        MapGroup(317, {kPlant, kCars523, kMotor});
        ASSERT_EQ(WriteChartAccount(kChart, 0, kPlant, 0, "Plant and machinery"), kBsOk);
        ASSERT_EQ(WriteChartAccount(kChart, 0, kMotor, 0, "Motor vehicles"), kBsOk);
        ASSERT_EQ(WriteChartAccount(kChart, 0, kCars523, 0, "Cars"), kBsOk);
        BuildGroups();
    }
    void TearDown() override {
        CloseFixedAssetForm();
        ResetFixedAssetFormState();
        FixedAssetFixture::TearDown();
    }
    static long Exit(int field, int reason = 0) {
        return g_FixedAssetFormTable.fields[field - 1].on_exit(field, reason);
    }
    static bool Enabled(int field) { return (g_FixedAssetFormTable.fields[field - 1].flags & FP_FLAG_GREYED) == 0; }
    static bool Shown(int field) {
        fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable);
        const long controls[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10023, 10022, 10021, 10024, 10029, 10025,
                                 10027, 10026, 10028, 10041, 10042, 10043, 10044, 50257, 1003, 1240, 1241, 50258};
        const fp_FIELD* f = form != nullptr ? form->find_field(controls[field]) : nullptr;
        return f != nullptr && f->is_visible();
    }
    static bool CarDetailsInUse() {
        fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable);
        HWND box = form != nullptr ? GetDlgItem(form->window(), 10037) : nullptr;
        return box != nullptr && IsWindowEnabled(box) != FALSE;
    }
    // A new asset of the category bought on the day, with the ticks given set before the purchase date is left.
    static void Key(long category, long bought, std::initializer_list<int> ticks, const char* co2 = "") {
        ASSERT_TRUE(OpenFixedAssetFormForInsert(category));
        g_FixedAssetForm.category = category;
        ASSERT_EQ(Exit(kCategory), 0);
        std::strcpy(g_FixedAssetForm.desc1, "Saloon");
        g_FixedAssetForm.price = g_FixedAssetForm.initial_wdv = 30000;
        ASSERT_EQ(Exit(kInitialWDV), 0);
        std::strcpy(g_FixedAssetForm.co2, co2);
        for (int t : ticks) SetAssetTick(t, true);
        g_FixedAssetForm.purchase_date = bought;
        ASSERT_EQ(Exit(kPurchaseDate), 0);
        g_FixedAssetForm.wda_start = bought;
        (void)Exit(kWDAStart);
    }
};

TEST_F(FixedAssetLegislationTypeTest, MotorCategoriesAreThoseTheChartNamesForVehicles) {
    EXPECT_TRUE(IsMotorAssetCategory(kMotor));
    EXPECT_TRUE(IsMotorAssetCategory(kCars523));
    EXPECT_FALSE(IsMotorAssetCategory(kPlant));
    EXPECT_FALSE(IsMotorAssetCategory(3));  // not an account of the chart
    EXPECT_FALSE(IsMotorAssetCategory(0));
}

// Purchase dates against the ticks keyed: the car details, the car-rules tick and the claim ticks each case leaves.
TEST_F(FixedAssetLegislationTypeTest, PurchaseDatesAndTicksDecideTheCarDetailsAndClaimTicks) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    const long co2Rules = CDatesDEvu::CA2009LTDStartDate;
    const long goodsFirst = CDatesDEvu::CA2010LTDStartDate;
    const long goodsLast = CDatesDEvu::CAZeroEmissionsGoodsVehicleEndDate;
    const long zones = CDatesDEvu::CAEnterpriseZonesStartDate;
    struct Expect {
        int field;
        bool ticked, enabled;
    };
    struct Case {
        const char* name;
        long category, bought;
        std::initializer_list<int> ticks;
        bool box;             // the car details' group in use
        bool fields;          // make and model, fuel and CO2 open
        bool rulesTickOpen;   // "Motor car rules do not apply" open
        std::initializer_list<Expect> expect;
    };
    const Case cases[] = {
        {"car the day before the CO2 rules: the expensive-car restriction", kMotor, co2Rules - 1, {}, false, false,
         false, {{kExpensiveCar, true, true}, {kGeneralPool, false, true}, {kSpecialPool, false, false}}},
        {"car on the first day of the CO2 rules", kMotor, co2Rules, {}, true, true, true,
         {{kExpensiveCar, false, true}, {kNoFYA, false, true}, {kGeneralPool, false, true},
          {kSpecialPool, false, true}, {kFYA100, false, true}}},
        // A car under the CO2 rules keeps "No FYA" open after the 40% FYA year: a second-hand car takes no
        // first-year allowance however low its emissions (CAA 2001 s.45D).
        {"car after the 40% FYA year: the No FYA tick open to a second-hand car", kMotor,
         CDatesDEvu::CA2009LTDEndDate + 1, {}, true, true, true, {{kNoFYA, false, true}}},
        {"plant after the 40% FYA year: no FYA tick", kPlant, CDatesDEvu::CA2009LTDEndDate + 1, {}, false, false,
         false, {{kNoFYA, false, false}}},
        {"plant on the first day of the CO2 rules", kPlant, co2Rules, {}, false, false, false,
         {{kExpensiveCar, false, true}, {kNoFYA, false, true}}},
        {"car bought 2023, car rules do not apply", kMotor, Day(2023, 6, 1), {kCarRulesOff}, false, false, true,
         {{kCarRulesOff, true, true}, {kExpensiveCar, false, false}, {kExclude, false, false},
          {kNoAIA, false, true}}},
        {"car bought 2023, excluded", kMotor, Day(2023, 6, 1), {kExclude}, true, false, false,
         {{kExclude, true, true}, {kGeneralPool, false, false}, {kSpecialPool, false, false},
          {kFYA100, false, false}, {kChargePoint, false, false}}},
        {"zero-emission goods vehicle on its first day", kMotor, goodsFirst, {kZeroGoodsVehicle, kSpecialPool}, true,
         true, true,
         {{kZeroGoodsVehicle, true, true}, {kSpecialPool, false, false}, {kExclude, false, false},
          {kNoFYA, false, false}, {kFYA100, false, false}, {kEnviron, false, false}, {kChargePoint, false, false},
          {kResearch, false, false}, {kGeneralPool, false, true}, {kNoAIA, true, false}}},
        {"zero-emission goods vehicle on its last day", kMotor, goodsLast, {kZeroGoodsVehicle}, true, true, true,
         {{kZeroGoodsVehicle, true, true}, {kSpecialPool, false, false}}},
        {"zero-emission goods vehicle the day after", kMotor, goodsLast + 1, {kZeroGoodsVehicle, kSpecialPool}, true,
         true, true, {{kZeroGoodsVehicle, false, false}, {kSpecialPool, true, true}}},
        {"zero-emission goods vehicle the day before", kMotor, goodsFirst - 1, {kZeroGoodsVehicle}, true, true, true,
         {{kZeroGoodsVehicle, false, false}}},
        // The enterprise-zone tick takes the car out of the special-rate pool (which stays open) and closes the
        // car-rules tick.
        {"enterprise zone car in 523 from the zones' first day", kCars523, zones, {kEnterpriseZone, kSpecialPool},
         true, true, false,
         {{kEnterpriseZone, true, true}, {kSpecialPool, false, true}, {kExclude, false, false},
          {kNoFYA, false, false}, {kFYA100, false, false}, {kEnviron, false, false}, {kGeneralPool, false, true}}},
        {"enterprise zone car in 523 the day before", kCars523, zones - 1, {kEnterpriseZone, kSpecialPool}, true,
         true, true, {{kEnterpriseZone, false, false}, {kSpecialPool, true, true}}},
        {"enterprise zone tick outside 523", kMotor, zones, {kEnterpriseZone, kSpecialPool}, true, true, true,
         {{kEnterpriseZone, false, false}, {kSpecialPool, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Key(c.category, c.bought, c.ticks));
        EXPECT_EQ(CarDetailsInUse(), c.box);
        for (int f : {kMakeModel, kFuel, kCO2}) EXPECT_EQ(Enabled(f), c.fields) << f;
        EXPECT_EQ(Enabled(kCarRulesOff), c.rulesTickOpen);
        for (const Expect& e : c.expect) {
            EXPECT_EQ(AssetTick(e.field), e.ticked) << "tick " << e.field;
            EXPECT_EQ(Enabled(e.field), e.enabled) << "tick " << e.field;
        }
        CloseFixedAssetForm();
    }
}

TEST_F(FixedAssetLegislationTypeTest, TicksThatApplyOnlyFromADateAreOnTheFormFromThatDate) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    struct Case {
        long bought;
        bool poolsAndAIA, zeroCars, chargePoint;
    };
    for (const Case& c : {Case{CDatesDEvu::CA2008LTDStartDate - 1, false, false, false},
                          Case{CDatesDEvu::CA2008LTDStartDate, true, false, false},
                          Case{Day(2016, 11, 22), true, false, false}, Case{Day(2016, 11, 23), true, false, true},
                          Case{Day(2021, 3, 31), true, false, true}, Case{Day(2021, 4, 1), true, true, true}}) {
        ASSERT_NO_FATAL_FAILURE(Key(kPlant, c.bought, {}));
        EXPECT_EQ(Shown(kSpecialPool), c.poolsAndAIA) << c.bought;
        EXPECT_EQ(Shown(kNoAIA), c.poolsAndAIA) << c.bought;
        EXPECT_EQ(Shown(kZeroCar), c.zeroCars) << c.bought;
        EXPECT_EQ(Enabled(kChargePoint), c.chargePoint) << c.bought;
        CloseFixedAssetForm();
    }
}

// The expensive-car restriction is offered only while the asset's allowances start before 1 April 2014.
TEST_F(FixedAssetLegislationTypeTest, TheExpensiveCarTickEndsWithTheOldCarRules) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_NO_FATAL_FAILURE(Key(kMotor, Day(2008, 6, 1), {}));
    EXPECT_TRUE(AssetTick(kExpensiveCar));
    g_FixedAssetForm.wda_start = Day(2014, 3, 31);
    (void)Exit(kWDAStart);
    EXPECT_TRUE(Enabled(kExpensiveCar));
    EXPECT_TRUE(AssetTick(kExpensiveCar));
    g_FixedAssetForm.wda_start = Day(2014, 4, 1);
    (void)Exit(kWDAStart);
    EXPECT_FALSE(Enabled(kExpensiveCar));
    EXPECT_FALSE(AssetTick(kExpensiveCar));
}

TEST_F(FixedAssetLegislationTypeTest, ACarsEmissionsLeaveItsPoolTicksOpen) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    struct Case {
        const char* co2;
        bool general, special, generalOpen, specialOpen;
    };
    // 2023: main pool up to 50 g/km, the 100% allowance only for zero emission. The car starts in the general pool,
    // which closes the special-rate tick; only a car within the main-pool limit opens it again.
    for (const Case& c : {Case{"120", false, true, true, false}, Case{"50", true, false, true, true},
                          Case{"0", true, false, true, false}}) {
        ASSERT_NO_FATAL_FAILURE(Key(kMotor, Day(2023, 6, 1), {kGeneralPool}));
        ASSERT_FALSE(Enabled(kSpecialPool));
        std::strcpy(g_FixedAssetForm.co2, c.co2);
        EXPECT_EQ(Exit(kCO2), 0);
        EXPECT_EQ(AssetTick(kGeneralPool), c.general) << c.co2;
        EXPECT_EQ(AssetTick(kSpecialPool), c.special) << c.co2;
        EXPECT_EQ(Enabled(kGeneralPool), c.generalOpen) << c.co2;
        EXPECT_EQ(Enabled(kSpecialPool), c.specialOpen) << c.co2;
        // Under the car rules ticking one pool unticks the other.
        const int other = c.general ? kSpecialPool : kGeneralPool;
        SetAssetTick(other, true);
        (void)Exit(other);
        EXPECT_TRUE(AssetTick(other)) << c.co2;
        EXPECT_NE(AssetTick(kGeneralPool), AssetTick(kSpecialPool)) << c.co2;
        CloseFixedAssetForm();
    }
    // A zero-emission car: the zero-emission cars' tick, not the 100% FYA tick, and no AIA.
    ASSERT_NO_FATAL_FAILURE(Key(kMotor, Day(2023, 6, 1), {}));
    std::strcpy(g_FixedAssetForm.co2, "0");
    (void)Exit(kCO2);
    EXPECT_TRUE(AssetTick(kZeroCar));
    EXPECT_FALSE(AssetTick(kFYA100));
    StoreFormInAsset();
    EXPECT_EQ(ass_rec.additional_flags & 256u, 256u);
    EXPECT_EQ(ass_rec.pool_type, 'G');
    EXPECT_EQ(ass_rec.pooled_flag, 'Y');
    EXPECT_EQ(ass_rec.do_not_apply_aia, 'Y');
}

TEST_F(FixedAssetLegislationTypeTest, ACompanyCarInAPoolItsEmissionsContradictIsNotSaved) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    ASSERT_NO_FATAL_FAILURE(Key(kMotor, Day(2023, 6, 1), {}, "120"));
    ASSERT_EQ(Exit(kCO2), 0);
    ASSERT_TRUE(AssetTick(kSpecialPool));
    // Moved by hand into the main pool: the special-rate pool is named, and the ticks are put right.
    SetAssetTick(kGeneralPool, true);
    SetAssetTick(kSpecialPool, false);
    EXPECT_EQ(ValidateAssetForm(), kSpecialPool);
    EXPECT_TRUE(agent.transcript().Contains("Limited Company Validations")) << agent.transcript().Text();
    EXPECT_TRUE(AssetTick(kSpecialPool));
    EXPECT_FALSE(AssetTick(kGeneralPool));
    EXPECT_EQ(ValidateAssetForm(), 0);
    // Not a car of a company under the CO2 rules: nothing to check.
    CloseFixedAssetForm();
    ASSERT_NO_FATAL_FAILURE(Key(kPlant, Day(2023, 6, 1), {kGeneralPool}, "120"));
    EXPECT_EQ(LimitedCompanyValidations(), 0);
}

// A stored car opened for a change: the legislation type comes from the record, its pool from its ticks.
TEST_F(FixedAssetLegislationTypeTest, AStoredCarOpensUnderItsOwnLegislationType) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    struct Case {
        std::uint32_t flags;
        double co2;
        char pool;
        bool box, rulesOff, special;
    };
    std::uint32_t number = 0;
    for (const Case& c : {Case{0, 120, 'S', true, false, true}, Case{1, 120, 'S', false, true, true}}) {
        AssetData d;
        d.group = kMotor;
        d.asset_no = ++number;
        d.purchase_date = d.wda_sdate = static_cast<std::int32_t>(Day(2023, 6, 1));
        d.price = d.initial_wdv = 30000;
        d.pool_type = c.pool;
        d.pooled_flag = 'Y';
        d.co2 = c.co2;
        d.additional_flags = c.flags;
        d.description = "Saloon";
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, d));
        ASSERT_TRUE(ReadFixedAsset({kAssetRecordKind, g_CTaxCurrency.client_no, kMotor, number, 0, 0}));
        ASSERT_TRUE(OpenFixedAssetFormForChange());
        EXPECT_EQ(CarDetailsInUse(), c.box) << c.flags;
        EXPECT_EQ(Enabled(kCO2), c.box) << c.flags;
        EXPECT_EQ(AssetTick(kCarRulesOff), c.rulesOff) << c.flags;
        EXPECT_EQ(AssetTick(kSpecialPool), c.special) << c.flags;
        EXPECT_STREQ(g_FixedAssetForm.co2, "120");
        StoreFormInAsset();
        EXPECT_EQ(ass_rec.pool_type, c.pool) << c.flags;
        EXPECT_EQ(ass_rec.additional_flags, c.flags);
        CloseFixedAssetForm();
    }
}

}  // namespace
