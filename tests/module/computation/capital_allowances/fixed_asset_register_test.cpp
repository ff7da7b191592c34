// The fixed asset register: the numbering of new and renumbered assets in the client asset file, the list's rows,
// the asset form's final checks and claim-tick rules, the car rules by CO2 emissions and purchase date, and the
// list run over a client without assets and with one keyed in through the form.
#include "fixed_asset_fixture.h"

#include <cstring>
#include <string>

#include "busobjects/Assets.h"
#include "bustax/assetfiles.h"
#include "bustax/writeaccess.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "computation/capital_allowances/assets/FixedAssetMaintenance.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/capital_allowances/FixedAssetRegisterFile.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/CO2Limits.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using namespace fixedassetform;

// The tests work through shared globals: they put values straight into g_FixedAssetForm or the
// record buffer ass_rec, call a routine of the register or the form, and read the outcome back
// from the same globals or by reading the record again. The class adds no teardown of its own, so
// a test that opens the form with OpenFixedAssetFormForInsert also closes it.
class FixedAssetRegisterTest : public FixedAssetFixture {
protected:
    // A valid form of an asset kept out of the pools, bought and written down from the day.
    static void KeyValidForm(long bought) {
        // A fresh set of values drops what an earlier case keyed, such as a disposal date or a CO2
        // figure, so cases in a loop do not affect one another.
        g_FixedAssetForm = FixedAssetFormValues{};
        std::strcpy(g_FixedAssetForm.desc1, "Press");
        g_FixedAssetForm.category = 2;
        g_FixedAssetForm.price = g_FixedAssetForm.initial_wdv = 5000;
        g_FixedAssetForm.purchase_date = g_FixedAssetForm.wda_start = bought;
        // Ticks set before this call are lost, so a test sets its own ticks afterwards.
        for (int f = kGeneralPool; f <= kFields; ++f) SetAssetTick(f, false);
    }
};

// ---- numbering ----

TEST_F(FixedAssetRegisterTest, ANewAssetTakesOneAboveTheHighestOfItsCategory) {
    // A category without assets starts at 1, not 0.
    EXPECT_EQ(NextAssetNumber(g_CTaxCurrency.client_no, 3), 1);
    for (std::uint32_t n : {1u, 2u, 5u}) Store(3, n);
    Store(4, 9);
    EXPECT_EQ(NextAssetNumber(g_CTaxCurrency.client_no, 3), 6);  // 3 and 4 stay free
    EXPECT_EQ(NextAssetNumber(g_CTaxCurrency.client_no, 4), 10);
    EXPECT_EQ(NextAssetNumber(g_CTaxCurrency.client_no, 2), 1);
    EXPECT_EQ(NextAssetNumber(g_CTaxCurrency.client_no + 1, 3), 1);  // another client's category

    // The buffer names only the category. The insert finds the number itself and hands the full
    // key back through its second argument.
    ass_rec = ASSET_MAIN_DATA{};
    ass_rec.group = 3;
    std::strcpy(ass_rec.desc1, "Drill");
    FixedAssetKey key;
    ASSERT_TRUE(InsertFixedAssetRecord(g_CTaxCurrency.client_no, &key));
    EXPECT_EQ(key.group, 3u);
    EXPECT_EQ(key.asset, 6u);
    ASSERT_TRUE(ReadFixedAsset(key));
    EXPECT_STREQ(ass_rec.desc1, "Drill");
    // Four assets were stored by hand (1, 2 and 5 in category 3, 9 in category 4) and the insert
    // added number 6 in category 3, which makes five.
    EXPECT_EQ(ClientAssetKeys(g_CTaxCurrency.client_no).size(), 5u);
}

TEST_F(FixedAssetRegisterTest, AChangeOfCategoryRenumbersTheAssetAndMovesItsFiguresWithIt) {
    Store(3, 1, "Van");
    StorePeriod(3, 1, 750);
    Store(7, 4);
    FixedAssetKey key = Key(3, 1);
    ASSERT_TRUE(ReadFixedAsset(key));
    // The key still names 3/1 while the buffer now says category 7. That difference is what makes
    // the rewrite a move; category 7 already holds number 4, so the asset becomes 7/5.
    ass_rec.group = 7;
    ASSERT_TRUE(RewriteFixedAssetRecord(&key, kChart, g_CTaxCurrency.period_id));
    EXPECT_EQ(key.group, 7u);
    EXPECT_EQ(key.asset, 5u);
    EXPECT_FALSE(ReadFixedAsset(Key(3, 1)));
    ASSERT_TRUE(ReadFixedAsset(key));
    EXPECT_STREQ(ass_rec.desc1, "Van");
    EXPECT_TRUE(ReadAssetPeriodRecord(kChart, g_CTaxCurrency.period_id, 7, 5));
    // This looks at the record the read just above brought into the global buffer, so the two
    // checks must stay in this order.
    EXPECT_DOUBLE_EQ(g_AssetPeriodRecord.wdv_bf, 750);
    // The period figures must leave the old key, or they would stand under a number that no longer
    // has an asset.
    EXPECT_FALSE(ReadAssetPeriodRecord(kChart, g_CTaxCurrency.period_id, 3, 1));
    // The old number is not taken back by the change.
    EXPECT_EQ(NextAssetNumber(g_CTaxCurrency.client_no, 3), 1);

    // In place: the same key, the new description.
    ASSERT_TRUE(ReadFixedAsset(key));
    // Only the description differs this time, so the asset keeps number 5 instead of taking the
    // next one, 6.
    std::strcpy(ass_rec.desc1, "Blue van");
    ASSERT_TRUE(RewriteFixedAssetRecord(&key, kChart, g_CTaxCurrency.period_id));
    EXPECT_EQ(key.asset, 5u);
    ASSERT_TRUE(ReadFixedAsset(key));
    EXPECT_STREQ(ass_rec.desc1, "Blue van");
}

// ---- the list ----

TEST_F(FixedAssetRegisterTest, ListRowsShowExclusionPoolAndWidths) {
    ASSET_MAIN_DATA a{};
    a.group = 2;
    a.asset_no = 3;
    // The accented letter takes two bytes in UTF-8 but counts as one character. The cut after
    // "descri" is therefore at 45 characters, which is 46 bytes; counting bytes would lose a
    // letter and could split an accented one.
    std::strcpy(a.desc1, "Caf\xC3\xA9 espresso machine with a very long description indeed!!");
    // The flag is stored as X but the list shows Y for it; N, further down, gives a blank.
    a.CAexclude_flag = 'X';
    a.price = 123456.78;
    a.initial_wdv = 100;
    a.purchase_date = static_cast<std::int32_t>(Day(2023, 6, 1));
    // The start date and the written-down value of 100 are both filled in, so their empty cells in
    // the row can only come from the exclusion.
    a.wda_sdate = a.purchase_date;
    a.pooled_flag = 'Y';
    a.pool_type = 'S';
    const std::string row = FormatFixedAssetRow(a, false, "", false);
    // Cat/No., a 45-character description, "Y" under Exclude?, blank under BA?.
    EXPECT_EQ(row.rfind("\t002/003\tCaf\xC3\xA9 espresso machine with a very long descri\tY\t \t", 0), 0u) << row;
    // Money is shown whole to the penny and dates with their four-digit year, right-aligned in their cells;
    // Init.WDV and WDA Start are empty for an excluded asset.
    EXPECT_NE(row.find("\t   \xC2\xA3" "123,456.78\t              \t01/06/2023\t          \t"), std::string::npos)
        << row;
    EXPECT_EQ(row.find("123,456\t"), std::string::npos) << row;
    // The last nine characters are a tab and a cell eight wide, with the pool letter at its right
    // edge.
    EXPECT_EQ(row.substr(row.size() - 9), "\t       S");

    a.CAexclude_flag = 'N';
    const std::string traded = FormatFixedAssetRow(a, true, "Haulage and removals of every kind", true);
    // The trade name column takes its room from the description, which now ends after 34
    // characters instead of 45, trailing space included. The trade name itself shows 23
    // characters.
    EXPECT_EQ(traded.rfind("\tHaulage and removals of\t002/003\tCaf\xC3\xA9 espresso machine with a very \t \tY\t", 0), 0u)
        << traded;
    EXPECT_NE(traded.find("\t       \xC2\xA3" "100.00\t"), std::string::npos) << traded;
    // Heading and rows are built by separate functions, so both must add the trade name column in
    // the same first place for the list to line up.
    EXPECT_EQ(FixedAssetListHeading(true).rfind("\tTrade Name\tCat/No.", 0), 0u);
    EXPECT_EQ(FixedAssetListHeading(false).rfind("\tCat/No.\tDescription.", 0), 0u);
}

TEST_F(FixedAssetRegisterTest, AClientWithoutAssetsIsAskedAtOnceAndNoClosesTheScreen) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer No\n");
    // Declared after the agent, this object is destroyed before it, so it does not outlast the
    // agent it was given.
    ua::ScopedAgent scoped(agent);
    RunFixedAssetMaintenance();
    EXPECT_TRUE(agent.transcript().Contains("This client has no assets. Add one now?"));
    EXPECT_TRUE(agent.transcript().Contains("Fixed Asset Register"));
    EXPECT_TRUE(ClientAssetKeys(g_CTaxCurrency.client_no).empty());
}

TEST_F(FixedAssetRegisterTest, AnAssetKeyedOnTheFormIsStoredAndBroughtIntoThePeriod) {
    // Two assets already in the category keep the question for an empty register from coming up,
    // and make 3 the number the new asset must get.
    Store(2, 1);
    Store(2, 2);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText(
        "push Insert Asset\nexpect form Assets\nset Asset category = 2\nset Description = Milling machine\n"
        "set Purchase price = 10,000\nset Date of purchase = 01/06/2023\nset Initial WDV = 10,000\n"
        "set WDA start date = 01/06/2023\nok\ncancel\n");
    ua::ScopedAgent scoped(agent);
    RunFixedAssetMaintenance();
    EXPECT_TRUE(agent.transcript().Contains("Asset entry successfully inserted")) << agent.transcript().Text();
    const FixedAssetKey key = Key(2, 3);
    ASSERT_TRUE(ReadFixedAsset(key));
    EXPECT_STREQ(ass_rec.desc1, "Milling machine");
    EXPECT_DOUBLE_EQ(ass_rec.price, 10000);
    // No pool or exclusion was ticked on the form, and both flags are stored as N, not left blank.
    EXPECT_EQ(ass_rec.pooled_flag, 'N');
    EXPECT_EQ(ass_rec.CAexclude_flag, 'N');
    // Storing from the form also creates the asset's record for the current period, with no
    // further step by the user.
    EXPECT_TRUE(ReadAssetPeriodRecord(kChart, g_CTaxCurrency.period_id, 2, 3));
}

TEST_F(FixedAssetRegisterTest, WithoutWriteAccessNothingIsInsertedOrChanged) {
    Store(2, 1);
    // Access is withdrawn only once an asset is stored, so that the script has a row to choose. It
    // is given back straight after the run, before the checks, so that the withdrawal does not
    // carry over into later tests.
    bustax::WithdrawWriteAccess(true);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("push Insert Asset\nchoose #1\ncancel\n");
    ua::ScopedAgent scoped(agent);
    RunFixedAssetMaintenance();
    bustax::WithdrawWriteAccess(false);
    EXPECT_EQ(ClientAssetKeys(g_CTaxCurrency.client_no).size(), 1u);
    EXPECT_TRUE(agent.transcript().Contains("write access")) << agent.transcript().Text();
}

// ---- the form's checks ----

TEST_F(FixedAssetRegisterTest, FinalChecksOfTheForm) {
    // The two answers are meant for the WDA start checks near the end, No for the first and Yes
    // for the second. A question raised by an earlier check would use them up out of turn.
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer No\nanswer Yes\n");
    ua::ScopedAgent scoped(agent);
    KeyValidForm(Day(2023, 6, 1));
    // The result is 0 when the form may be saved, otherwise the number of the field at fault.
    EXPECT_EQ(ValidateAssetForm(), 0);

    g_FixedAssetForm.desc1[0] = '\0';
    EXPECT_EQ(ValidateAssetForm(), kDesc1);
    EXPECT_TRUE(agent.transcript().Contains("A description must be entered"));

    struct Case {
        long disposal;
        long expected;
    };
    // A disposal on the day of purchase is accepted; one day earlier is refused.
    for (const Case& c : {Case{Day(2023, 5, 31), kDisposalDate}, Case{Day(2023, 6, 1), 0}}) {
        KeyValidForm(Day(2023, 6, 1));
        g_FixedAssetForm.disposal_date = c.disposal;
        EXPECT_EQ(ValidateAssetForm(), c.expected) << c.disposal;
    }
    // A word, an empty field and a plain figure all pass: emissions need not be known for the
    // asset to be saved.
    for (const char* co2 : {"Unknown", "", "120"}) {
        KeyValidForm(Day(2023, 6, 1));
        std::strcpy(g_FixedAssetForm.co2, co2);
        EXPECT_EQ(ValidateAssetForm(), 0) << co2;
    }
    KeyValidForm(Day(2023, 6, 1));
    std::strcpy(g_FixedAssetForm.co2, "-5");
    EXPECT_EQ(ValidateAssetForm(), kCO2);
    EXPECT_TRUE(agent.transcript().Contains("CO2 Emission value should not be negative"));

    // A purchase one year after the WDA start asks (No: back to the WDA start; Yes: accepted); a day earlier not.
    KeyValidForm(Day(2023, 6, 1));
    g_FixedAssetForm.wda_start = Day(2022, 6, 1);
    EXPECT_EQ(ValidateAssetForm(), kWDAStart);
    EXPECT_EQ(ValidateAssetForm(), 0);
    g_FixedAssetForm.wda_start = Day(2022, 6, 2);
    EXPECT_EQ(ValidateAssetForm(), 0);
    EXPECT_EQ(agent.transcript().Text().find("Purchase Date") != std::string::npos, true);
}

TEST_F(FixedAssetRegisterTest, APurchaseBeforeTheTradeBeganGoesBackToThePurchaseDate) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    // No date known: nothing to check against.
    KeyValidForm(Day(2023, 3, 1));
    EXPECT_EQ(ValidateAssetForm(), 0);

    namespace cd = taxdata::clientdetails;
    auto begun = static_cast<std::uint32_t>(Day(2023, 3, 1));
    // The row holds the address of the date, so the variable has to live until the fields are
    // stored. An empty row ends the table, which is passed without a count.
    const FAC_ROW rows[] = {cd::Row(cd::kTradeBegun, &begun), {}};
    {
        // The inner block closes the client details file before the form's check has to look up
        // the date.
        cd::UseFile file(nullptr, kBtModeNormal, "test");
        ASSERT_NE(file.get(), nullptr);
        ASSERT_EQ(cd::StoreFields(file.get(), g_CTaxCurrency.client_no, cd::kDatesKind, rows, false, "test", __LINE__),
                  kBsOk);
    }
    KeyValidForm(Day(2023, 3, 1));  // the day the trade began
    EXPECT_EQ(ValidateAssetForm(), 0);
    KeyValidForm(Day(2023, 2, 28));
    EXPECT_EQ(ValidateAssetForm(), kPurchaseDate);
    // KeyValidForm had set this date to the purchase date, so a zero shows that the failed check
    // cleared it.
    EXPECT_EQ(g_FixedAssetForm.wda_start, 0) << "the WDA start date is cleared";
    EXPECT_TRUE(agent.transcript().Contains("before the date the trade began"));
}

TEST_F(FixedAssetRegisterTest, AVersion2ChartClientsNewAssetStartsInCategory523) {
    // Opening with category 0 leaves the choice to the form. The value 0 runs last, so the flag is
    // not left switched on.
    for (const std::int32_t version2 : {1, 0}) {
        g_CTaxCurrency.version2 = version2;
        ASSERT_TRUE(OpenFixedAssetFormForInsert(0));
        EXPECT_EQ(g_FixedAssetForm.category, version2 == 1 ? 523 : 0);
        CloseFixedAssetForm();
    }
}

// ---- claim rules ----

TEST_F(FixedAssetRegisterTest, ExcludingClearsTheClaimsAndIncludingBringsTheValuesBack) {
    // Opening fills in form values of its own, so the valid form is keyed after it and not before.
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    KeyValidForm(Day(2023, 6, 1));
    RefreshClaimFields();
    // Setting a tick changes only the tick. The rules that follow from it run when the field is
    // left, hence the call to the exit routine after each change.
    SetAssetTick(kExclude, true);
    (void)ExitClaimTick(kExclude, 0);
    EXPECT_EQ(g_FixedAssetForm.initial_wdv, 0);
    EXPECT_EQ(g_FixedAssetForm.wda_start, 0);
    for (int f : {kGeneralPool, kSpecialPool, kNoFYA, kFYA100, kEnviron, kNoAIA, kResearch}) EXPECT_FALSE(AssetTick(f)) << f;
    SetAssetTick(kExclude, false);
    (void)ExitClaimTick(kExclude, 0);
    // Nothing is keyed again between the two exits, so the 5000 and the start date must have been
    // kept aside when the exclusion cleared them.
    EXPECT_DOUBLE_EQ(g_FixedAssetForm.initial_wdv, 5000);
    EXPECT_EQ(g_FixedAssetForm.wda_start, Day(2023, 6, 1));
    CloseFixedAssetForm();
}

TEST_F(FixedAssetRegisterTest, ClaimsThatTakeNoAIAForceDoNotApplyAIA) {
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    // The energy-saving allowances had ended by 2023: that tick is not offered for a purchase then, and takes no AIA
    // (EnergySavingPeriodTest has it where it is offered).
    for (int tick : {kFYA100, kChargePoint, kResearch, kZeroCar}) {
        // Each pass starts with all ticks off, so a "no AIA" tick found afterwards comes from the
        // one claim under test and not from the pass before.
        KeyValidForm(Day(2023, 6, 1));
        SetAssetTick(tick, true);
        RefreshClaimFields();
        EXPECT_TRUE(AssetTick(kNoAIA)) << tick;
    }
    // The counter-check: with no claim ticked, the same refresh leaves AIA available.
    KeyValidForm(Day(2023, 6, 1));
    RefreshClaimFields();
    EXPECT_FALSE(AssetTick(kNoAIA));
    CloseFixedAssetForm();
}

// ---- cars ----

TEST(FixedAssetCarRules, CO2FlagsByDateAcrossEachLimitsFirstDay) {
    struct Case {
        int y, m, d, co2, flag;
    };
    // Dates come in pairs around a change of limits, and limits are inclusive. For example, 110
    // g/km earns the first-year allowance on 31 March 2013 but only the main pool a day later, and
    // from 1 April 2021 a car of 50 is in the main pool while 51 goes to the special rate.
    const Case cases[] = {
        {2009, 3, 31, 110, kCO2FirstYear}, {2009, 4, 1, 161, kCO2SpecialRate}, {2009, 4, 1, 160, kCO2MainPool},
        {2013, 3, 31, 110, kCO2FirstYear}, {2013, 4, 1, 110, kCO2MainPool},    {2013, 4, 1, 95, kCO2FirstYear},
        {2013, 4, 1, 131, kCO2SpecialRate}, {2015, 3, 31, 95, kCO2FirstYear},  {2015, 4, 1, 95, kCO2MainPool},
        {2015, 4, 1, 75, kCO2FirstYear},   {2018, 3, 31, 130, kCO2MainPool},   {2018, 4, 1, 111, kCO2SpecialRate},
        {2018, 4, 1, 50, kCO2FirstYear},   {2021, 3, 31, 50, kCO2FirstYear},   {2021, 4, 1, 50, kCO2MainPool},
        {2021, 4, 1, 51, kCO2SpecialRate}, {2021, 4, 1, 0, kCO2FirstYear},     {2008, 3, 31, 100, kCO2MainPool},
        {2008, 4, 1, 110, kCO2FirstYear},
    };
    for (const Case& c : cases) {
        const auto date = static_cast<std::int32_t>(taxdata::DayNumber(c.y, c.m, c.d));
        EXPECT_EQ(CCO2Limits::ForDate(0, date).GetAssetTypeFlag(c.co2), c.flag) << c.y << "-" << c.m << "-" << c.d
                                                                                << " " << c.co2;
    }
    EXPECT_FALSE(ZeroEmissionsCarsApplies(taxdata::DayNumber(2021, 3, 31)));
    EXPECT_TRUE(ZeroEmissionsCarsApplies(taxdata::DayNumber(2021, 4, 1)));
}

TEST_F(FixedAssetRegisterTest, LeavingTheCO2FieldChoosesTheCarsPool) {
    ASSERT_TRUE(OpenFixedAssetFormForInsert(2));
    struct Case {
        const char* co2;
        long bought;
        bool general, special, fya, zero;
        const char* shown;
    };
    // The same 120.4 is in the main pool for a 2017 purchase and at the special rate for a 2019
    // one, because the limit fell in April 2018. The field is rewritten without its decimals.
    const Case cases[] = {
        {"170", Day(2019, 6, 1), false, true, false, false, "170"},
        {"120.4", Day(2017, 6, 1), true, false, false, false, "120"},
        {"120.4", Day(2019, 6, 1), false, true, false, false, "120"},
        {"45", Day(2019, 6, 1), true, false, true, false, "45"},
        {"0", Day(2023, 6, 1), true, false, false, true, "0"},
    };
    for (const Case& c : cases) {
        KeyValidForm(c.bought);
        SetAssetTick(kFYA100, true);  // unticked by a car above the first-year limit
        // For the 45 g/km car the tick is taken off first, so finding it on afterwards proves that
        // leaving the field set it.
        if (c.fya || c.zero) SetAssetTick(kFYA100, false);
        std::strcpy(g_FixedAssetForm.co2, c.co2);
        EXPECT_EQ(ExitCO2Field(kCO2, 0), 0);
        EXPECT_STREQ(g_FixedAssetForm.co2, c.shown);
        EXPECT_EQ(AssetTick(kGeneralPool), c.general) << c.co2;
        EXPECT_EQ(AssetTick(kSpecialPool), c.special) << c.co2;
        EXPECT_EQ(AssetTick(kFYA100), c.fya) << c.co2;
        EXPECT_EQ(AssetTick(kZeroCar), c.zero) << c.co2;
    }
    EXPECT_NE(ExitCO2Field(kCO2, 4), 0);
    EXPECT_EQ(ExitCO2Field(kCO2, 100), 0);
    CloseFixedAssetForm();
}

// The date and the third argument act as a gate: if either fails, the type is 0. Past it, the tax
// type and the last argument choose between 1 and 4. The numbers follow no sum: a last argument of
// 1 turns 2 into 3, but 1 into 4, so each pairing is checked separately.
TEST(FixedAssetCarRules, LegislationTypes) {
    const long after = taxdata::DayNumber(2009, 4, 1);
    const long before = taxdata::DayNumber(2009, 3, 31);
    EXPECT_EQ(FixedAssetLegislationType(0, after, true, 0), 2);
    EXPECT_EQ(FixedAssetLegislationType(taxdata::kTaxTypeIncomeTax, after, true, 0), 1);
    EXPECT_EQ(FixedAssetLegislationType(0, after, true, 1), 3);
    EXPECT_EQ(FixedAssetLegislationType(taxdata::kTaxTypeIncomeTax, after, true, 1), 4);
    EXPECT_EQ(FixedAssetLegislationType(0, before, true, 0), 0);
    EXPECT_EQ(FixedAssetLegislationType(0, after, false, 0), 0);
}

}  // namespace
