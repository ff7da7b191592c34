// The capital-allowance options over a loaded period: the pool adjustment of a transfer, the bring forward of an
// individual asset into the period, the removal of a period's asset figures, the list of individual assets, the
// asset period screen's checks, and the menu with its option runner under the client's lock.
#include "../steps_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "busobjects/Assets.h"
#include "busobjects/PeriodData.h"
#include "bustax/assetfiles.h"
#include "bustaxperiod/LogicalLock.h"
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "computation/capital_allowances/assets/AssetPeriodChecks.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "screens/capital_allowances/assets/AssetPeriodUI.h"
#include "computation/capital_allowances/assets/AssetPoolAdjustment.h"
#include "computation/capital_allowances/assets/AssetsBringForward.h"
#include "computation/capital_allowances/assets/IndividualAssetsList.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/capital_allowances/FixedAssetRegisterFile.h"
#include "computation/capital_allowances/menu/CapitalAllowancesMenu.h"
#include "computation/capital_allowances/menu/CapitalAllowancesOptions.h"
#include "records/client/AccountPeriodSetup.h"
#include "computation/ComputationCurrency.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

// Hands the checks a copy of a record's field. The EXPECT macros bind their arguments to
// references, which is a problem where a record's layout leaves a number unaligned. The tests wrap
// the numeric fields of ASSET_PERIOD_DATA in it; one-byte flags need no such care.
template <class T>
T V(T value) {
    return value;
}

// Assets and their period records are written through busobjects, while the options under test
// work on global records and on files that must be open. A typical test loads a period, calls
// OpenFiles, stores an asset, copies it to the global asset record with Load, runs the option and
// reads the outcome with Stored. Tests of whole menu options leave the opening to the option.
class CapitalAllowanceOptionsTest : public StepsFixture {
protected:
    void TearDown() override {
        // The files are open for the whole process rather than for the fixture, so they are closed
        // before the base class tears down. Tests that never opened them pass through here too.
        AssetDataAccess::CloseDvar3101();
        AssetDataAccess::CloseClientAssetFile();
        StepsFixture::TearDown();
    }

    void OpenFiles() {
        // The local object is used only to open the files. They stay open after it has gone, until
        // the static close functions are called.
        AssetDataAccess files;
        ASSERT_TRUE(files.OpenClientAssetFile(kChart));
        ASSERT_TRUE(files.OpenDvar3101());
    }

    static AssetData Asset(std::uint32_t group, std::uint32_t number, long bought, double value, char pool = 'G') {
        AssetData d;
        d.group = group;
        d.asset_no = number;
        d.purchase_date = static_cast<std::int32_t>(bought);
        // Price and opening written-down value start out equal. The defaults below describe an
        // asset kept on its own, neither pooled nor excluded, and a test changes just the flag it
        // is about.
        d.price = d.initial_wdv = value;
        d.pool_type = pool;
        d.pooled_flag = 'N';
        d.ca_exclude_flag = 'N';
        d.description = "Lathe";
        return d;
    }
    static void Store(const AssetData& d) {
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, d));
    }
    // The record is taken by value because the chart code is written into it before it is stored;
    // the caller's copy stays without one.
    static void StorePeriod(AssetPeriodData d, std::uint32_t periodId) {
        std::strcpy(d.chart_code, kChart);
        ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, periodId, d));
    }
    // The stored record of an asset in a period, read into `g_AssetPeriodRecord`.
    static bool Stored(std::uint32_t periodId, std::uint32_t group, std::uint32_t number) {
        // Clearing the global record first keeps an earlier asset's figures from being taken for
        // this one when the read finds nothing. A call also wipes whatever a test had prepared in
        // that record.
        g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
        return ReadAssetPeriodRecord(kChart, periodId, group, number);
    }
    static void Load(const AssetData& d) { CopyAssetToAssetRecord(CAsset(d)); }
    // Sets the mark in the stored period data, in the session's period record and in the period
    // file, so that all three agree. A test that expects AdjustPools to return 0 calls this first;
    // without the mark it returns 1 and changes nothing.
    static void MarkPoolsWorkedOut() {
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
        data.SetPflag('Y');
        ASSERT_TRUE(data.EnsurePersisted());
        g_PeriodData.pflag = 'Y';
        ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    }
    static ua::ScriptAgent& Agent(const std::string& text) {
        static ua::ScriptAgent agent;
        agent = ua::ScriptAgent::FromText(text);
        return agent;
    }
};

// ---- pool adjustment ----

TEST_F(CapitalAllowanceOptionsTest, PoolsNeverWorkedOutAreNotAdjusted) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    Result(1)->general_pool->add = 500;
    // The last three arguments are the amounts for the general, motor and special pools. Without
    // the refusal the 1,000 would raise the additions from 500 to 1,500.
    EXPECT_EQ(AdjustPools(8002, g_CTaxCurrency.period_id, 0, Result(1), 1000, 0, 0), 1);
    EXPECT_TRUE(agent.transcript().Contains("Adjust pools"));
    EXPECT_TRUE(agent.transcript().Contains("Cannot adjust pools"));
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->add, 500);
}

TEST_F(CapitalAllowanceOptionsTest, AdjustmentKeepsAdditionsAtZeroOrMoreAndStoresTheMotorPool) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    MarkPoolsWorkedOut();
    ctap_datastruct* r = Result(1);
    r->general_pool->add = 300;
    r->general_pool->wdv_bf = 10000;
    r->motor_pool->add = 0;
    r->motor_pool->wda = 77;  // as it stood
    r->special_pool->add = 200;
    // A taken-back transfer larger than the additions leaves them at 0; no motor amount, no motor WDA change.
    ASSERT_EQ(AdjustPools(8002, g_CTaxCurrency.period_id, 0, r, -1000, 0, -50), 0);
    EXPECT_DOUBLE_EQ(r->general_pool->add, 0);
    EXPECT_DOUBLE_EQ(r->special_pool->add, 150);
    EXPECT_DOUBLE_EQ(r->motor_pool->wda, 77);
    EXPECT_DOUBLE_EQ(r->general_pool->wda, 1800);  // 10,000 at 18%
    // A motor transfer reaches the stored period data, addition and WDA both.
    r->motor_pool->wdv_bf = 0;
    ASSERT_EQ(AdjustPools(8002, g_CTaxCurrency.period_id, 0, r, 0, 5000, 0), 0);
    const CPeriodData stored = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    EXPECT_DOUBLE_EQ(stored.GetMp_add(), 5000);
    EXPECT_DOUBLE_EQ(stored.GetMp_wda(), r->motor_pool->wda);
    EXPECT_GT(stored.GetMp_wda(), 0);
    // The general pool's additions were cut to 0 by the first adjustment, and the second passes no
    // amount for it, so 0 is what must have been stored.
    EXPECT_DOUBLE_EQ(stored.GetGp_add(), 0);
}

// ---- bring forward ----

TEST_F(CapitalAllowanceOptionsTest, AnAssetOfTinyValueBoughtInThePeriodIsAnAdditionOfOnePound) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    const AssetData d = Asset(2, 1, Day(2023, 5, 1), 0.40);
    Store(d);
    Load(d);
    ASSET_PERIOD_DATA work{};
    // Works from the asset that Load put into the global record, so Load has to come first. A
    // price of 0.40 is raised to 1 in these working figures, both in the total and in the share of
    // the first CTAP.
    BuildBroughtForwardFigures(work);
    EXPECT_DOUBLE_EQ(V(work.add_value), 1);
    EXPECT_EQ(work.add_flag, 'Y');
    EXPECT_DOUBLE_EQ(V(work.add_ctap1), 1);
    ASSERT_TRUE(BringAssetIntoPeriod(&g_CTaxCurrency, false));
    ASSERT_TRUE(Stored(1001, 2, 1));
    // The stored addition is the price as it was, 0.40, and not the 1 of the working figures
    // above.
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.add_value), 0.40);
    EXPECT_EQ(V(g_AssetPeriodRecord.flags) & kAssetPeriodBroughtForward, kAssetPeriodBroughtForward);
}

TEST_F(CapitalAllowanceOptionsTest, AssetsThatAreNotBroughtForward) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    // Adds the period before the loaded one, under id 1000. The third case needs it to hold the
    // record of a transfer made earlier.
    AddPeriod(kClient, Day(2022, 12, 31), 1000);
    struct Case {
        const char* name;
        AssetData asset;
        bool transferredBefore;
    };
    AssetData pooled = Asset(2, 1, Day(2022, 5, 1), 900);
    pooled.pooled_flag = 'Y';
    const Case cases[] = {
        {"pooled", pooled, false},
        {"bought after the period", Asset(2, 2, Day(2024, 2, 1), 900), false},
        {"transferred to a pool earlier", Asset(2, 3, Day(2021, 5, 1), 900), true},
    };
    for (const Case& c : cases) {
        Store(c.asset);
        if (c.transferredBefore) {
            // The asset itself still says it is not pooled; only this earlier record shows the
            // transfer. The bring forward has to look at previous periods to leave the asset out.
            AssetPeriodData earlier;
            earlier.group = c.asset.group;
            earlier.asset_no = c.asset.asset_no;
            earlier.trans_to_pool = 'Y';
            earlier.disp = 500;
            StorePeriod(earlier, 1000);
        }
        Load(c.asset);
        EXPECT_FALSE(BringAssetIntoPeriod(&g_CTaxCurrency, false)) << c.name;
        EXPECT_FALSE(Stored(1001, c.asset.group, c.asset.asset_no)) << c.name;
    }
}

TEST_F(CapitalAllowanceOptionsTest, RewritingARecordKeepsItsFlagsAndAddsTheBroughtForwardBit) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    const AssetData d = Asset(2, 4, Day(2022, 3, 1), 5000);
    Store(d);
    AssetPeriodData existing;
    existing.group = 2;
    existing.asset_no = 4;
    existing.wdv_bf = 4000;
    // The two bits stand for flags already set. The check for exact equality fails if the rewrite
    // drops either of them or adds anything besides the brought-forward bit.
    existing.flags = 0x41;
    StorePeriod(existing, 1001);
    Load(d);
    ASSERT_TRUE(BringAssetIntoPeriod(&g_CTaxCurrency, false));
    ASSERT_TRUE(Stored(1001, 2, 4));
    EXPECT_EQ(V(g_AssetPeriodRecord.flags), 0x41 | kAssetPeriodBroughtForward);
}

// Asset numbers repeat across categories: 3 of category 2 and 3 of category 7 are two assets.
TEST_F(CapitalAllowanceOptionsTest, AssetsOfTheSameNumberInTwoCategoriesAreBothBroughtForward) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    Store(Asset(2, 3, Day(2023, 2, 1), 1200));
    Store(Asset(7, 3, Day(2023, 3, 1), 800));
    // A search by number alone would find this record of 9/3 and conclude that 2/3 and 7/3 already
    // have theirs. The match has to use category and number together.
    AssetPeriodData other;  // a record of another asset with the same number
    other.group = 9;
    other.asset_no = 3;
    other.wdv_bf = 10;
    StorePeriod(other, 1001);
    const auto assets = busobjects::GetAssetCollection(g_CTaxCurrency.client_ref, kChart, Day(2023, 1, 1),
                                                       Day(2023, 12, 31), false);
    // The file is closed first so that the function has to open it itself. It must leave it as it
    // found it, which is why the handle is null afterwards and the test opens it again to read the
    // records.
    AssetDataAccess::CloseDvar3101();
    BringForwardAssetsWithoutPeriodRecords(assets);
    EXPECT_EQ(g_Dvar3101FCB, nullptr);  // closed again: it was opened here
    OpenFiles();
    EXPECT_TRUE(Stored(1001, 2, 3));
    EXPECT_TRUE(Stored(1001, 7, 3));
}

// A period of three CTAPs (25 months); the asset is sold in CTAP 2: only CTAP 1 gives an allowance, and its
// records of later periods go.
TEST_F(CapitalAllowanceOptionsTest, AnAssetDisposedOfInCTAP2OfThreeHasAnAllowanceInCTAP1Only) {
    LoadComputationClient(Day(2021, 1, 1), Day(2023, 1, 31), {0.4, 0.4, 0.2});
    OpenFiles();
    AddPeriod(kClient, Day(2024, 1, 31), 1002);
    AssetData d = Asset(2, 5, Day(2020, 6, 1), 10000);
    // The CTAPs are 2021, 2022 and January 2023, so 1 June 2022 falls in the second. The CTAP of
    // the disposal takes the 3,000 of proceeds and gives no allowance.
    d.disposal_date = static_cast<std::int32_t>(Day(2022, 6, 1));
    d.disposal_value = 3000;
    d.wda_sdate = static_cast<std::int32_t>(Day(2020, 6, 1));
    Store(d);
    AssetPeriodData later;
    later.group = 2;
    later.asset_no = 5;
    later.wdv_bf = 100;
    StorePeriod(later, 1002);
    Load(d);
    ASSERT_TRUE(BringAssetIntoPeriod(&g_CTaxCurrency, false));
    // The record of period 1002 was stored above with a b/f of 100. An asset that has been sold
    // has nothing to carry into a later period, so bringing it into this one removes that record.
    EXPECT_FALSE(Stored(1002, 2, 5));
    ASSERT_TRUE(Stored(1001, 2, 5));
    EXPECT_GT(V(g_AssetPeriodRecord.wda_ctap1), 0);
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.wda_ctap2), 0);
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.wda_ctap3), 0);
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.wda), V(g_AssetPeriodRecord.wda_ctap1));
    EXPECT_EQ(g_AssetPeriodRecord.disp_flag, 'Y');
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.disp), 3000);
}

// The period's old figures leave it: an asset bought in CTAP 1 keeps its addition, a record left with its key only
// goes, and the AIA the assets claimed is given back to CTAP 1.
TEST_F(CapitalAllowanceOptionsTest, ClearingThePeriodsFiguresCutsRecordsBackAndGivesTheAIABack) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    Store(Asset(2, 1, Day(2023, 4, 1), 2000));
    Store(Asset(2, 2, Day(2021, 4, 1), 2000));
    AssetPeriodData bought;
    bought.group = 2;
    bought.asset_no = 1;
    bought.add_flag = 'Y';
    bought.add_value = 2000;
    bought.aia = 2000;
    bought.wda = 0;
    StorePeriod(bought, 1001);
    AssetPeriodData old;
    old.group = 2;
    old.asset_no = 2;
    old.wdv_bf = 1500;
    old.wda = 270;
    StorePeriod(old, 1001);
    // Of the 5,000 used, 2,000 is the claim of the first asset and 3,000 comes from elsewhere.
    // Clearing gives back just the assets' part: 5,000 - 2,000 = 3,000.
    Result(1)->aia_used = 5000;
    EXPECT_EQ(ClearAssetFiguresOfPeriod(&g_CTaxCurrency, 0), 0);
    EXPECT_DOUBLE_EQ(Result(1)->aia_used, 3000);
    ASSERT_TRUE(Stored(1001, 2, 1));
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.add_value), 2000);
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.aia), 0);
    // This asset was bought in 2021 and has no addition in the period. With its b/f and WDA
    // cleared only the key would be left, so the record is deleted instead of kept empty.
    EXPECT_FALSE(Stored(1001, 2, 2));
}

// ---- the list ----

TEST_F(CapitalAllowanceOptionsTest, ListRowsAndColumns) {
    EXPECT_EQ(AssetListColumnCount(false), 11);
    EXPECT_EQ(AssetListColumnCount(true), 12);
    for (const bool multiple : {false, true}) {
        const std::string heading = AssetListHeading(multiple);
        // Tabs separate the headings, so there is one fewer of them than there are columns. The
        // heading and the column count have to change together when the column for several trades
        // is added.
        EXPECT_EQ(static_cast<int>(std::count(heading.begin(), heading.end(), '\t')) + 1,
                  AssetListColumnCount(multiple));
    }
    // The literal is split after the pound sign because a hex escape takes in all hex digits that
    // follow it, and the digits of the amount would be read as part of the character.
    EXPECT_EQ(AssetListMoney(1500), "\xC2\xA3" "1500");
    EXPECT_EQ(AssetListMoney(0), "\xC2\xA3" "0");

    AssetData van = Asset(7, 1, Day(2023, 2, 1), 1000);
    van.description = "Van";
    struct Case {
        double ctap1, ctap2;
        const char* code;
    };
    // The additions of the two CTAPs are set against the addition of 1,000: 600 + 400 matches it
    // and gives "A", while 1,000 + 500 comes to 1,500 and gives "A/S".
    for (const Case& c : {Case{600, 400, "A"}, Case{1000, 500, "A/S"}}) {
        AssetPeriodData p;
        p.group = 7;
        p.asset_no = 1;
        p.add_flag = 'Y';
        p.add_value = 1000;
        p.add_ctap[0] = c.ctap1;
        p.add_ctap[1] = c.ctap2;
        EXPECT_EQ(AssetListAdditionCode(CAssetPeriod(p)), c.code);
        const std::string row = FormatAssetListRow(CAssetPeriod(p), CAsset(van), false, "", 2);
        EXPECT_EQ(row.rfind("\t007/Van ", 0), 0u) << row;
        // The money cells are eight characters wide, the pound sign one of them.
        EXPECT_NE(row.find("\t   \xC2\xA3" "1000\t"), std::string::npos) << row;
    }
}

TEST_F(CapitalAllowanceOptionsTest, ExcludedAndPooledAssetsHaveNoRowAndAnEmptyPeriodSaysSo) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
        ua::ScopedAgent scoped(agent);
        MaintainIndividualAssets();
        EXPECT_TRUE(agent.transcript().Contains("No Assets Registered"));
        EXPECT_TRUE(agent.transcript().Contains("Warning"));
    }
    AssetData excluded = Asset(2, 1, Day(2022, 2, 1), 100);
    excluded.ca_exclude_flag = 'Y';
    AssetData pooled = Asset(2, 2, Day(2022, 2, 1), 100);
    pooled.pooled_flag = 'Y';
    const AssetData kept = Asset(2, 3, Day(2022, 2, 1), 100);
    // All three assets get a period record with the same b/f, so a missing row can only be due to
    // the excluded or pooled flag.
    for (const AssetData& d : {excluded, pooled, kept}) {
        Store(d);
        AssetPeriodData p;
        p.group = d.group;
        p.asset_no = d.asset_no;
        p.wdv_bf = 90;
        StorePeriod(p, 1001);
    }
    const std::vector<AssetListRow> rows = BuildAssetListRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].asset, 3u);
}

// ---- the asset period screen's checks ----

class AssetPeriodChecksTest : public CapitalAllowanceOptionsTest {
protected:
    // An asset bought before the period, held in CTAP 1 of a one-CTAP period, shown on the form's values.
    void ShowAsset(double wdvBf, double wda) {
        LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        OpenFiles();
        const AssetData d = Asset(2, 1, Day(2021, 3, 1), 20000);
        Store(d);
        Load(d);
        // The form's checks work on this copy of the CTAP's data, not on the session's result, so
        // tests of the AIA used read the copy. The call has to follow LoadOneCTAP, which provides
        // the result.
        g_CurrentCTAPData = *Result(1);
        g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
        std::strcpy(g_AssetPeriodRecord.code, kChart);
        g_AssetPeriodRecord.period = 1001;
        g_AssetPeriodRecord.group = 2;
        g_AssetPeriodRecord.asset_no = 1;
        g_AssetPeriodRecord.wdv_bf = wdvBf;
        g_AssetPeriodForm = AssetPeriodFormValues{};
        // The b/f is placed both in the record and in the form's values, while the WDA goes to the
        // form only, as a figure keyed but not yet saved.
        g_AssetPeriodForm.wdv_bf = wdvBf;
        g_AssetPeriodForm.wda = wda;
    }
};

TEST_F(AssetPeriodChecksTest, WDVBroughtForwardBelowOnePoundIsRefused) {
    ShowAsset(1000, 0);
    struct Case {
        double value;
        long answer;
    };
    // A check answers with the id of the refused field, or 0 when the value is accepted. The limit
    // is inclusive: 0.50 and 0 are refused and 1.00 passes.
    for (const Case& c : {Case{0.50, assetform::kWDVBroughtForward}, Case{0, assetform::kWDVBroughtForward},
                          Case{1.00, 0}}) {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
        ua::ScopedAgent scoped(agent);
        g_AssetPeriodForm.wdv_bf = c.value;
        EXPECT_EQ(CheckWDVBroughtForwardField(assetform::kWDVBroughtForward, 0), c.answer) << c.value;
        EXPECT_EQ(agent.transcript().Contains("WDV B/Fwd must be 1.00 or greater"), c.answer != 0) << c.value;
    }
}

// 10,000 brought forward at 18% gives a maximum of 1,800.
TEST_F(AssetPeriodChecksTest, AWDAAboveTheMaximumIsPromptedAndNPutsTheMaximumBack) {
    ShowAsset(10000, 2500);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer No\n");
    ua::ScopedAgent scoped(agent);
    // After No the form is still refused on the WDA field, even though the maximum has already
    // been put back, so the user sees 1,800 before saving.
    EXPECT_EQ(CheckAssetPeriodForm(), assetform::kWDA);
    EXPECT_TRUE(agent.transcript().Contains("FYA Error"));
    EXPECT_TRUE(
        agent.transcript().Contains("WDA should range from 0 to 1800.00 - ignore this restriction (Y/N)? "));
    EXPECT_DOUBLE_EQ(g_AssetPeriodForm.wda, 1800);

    // This second agent is installed while the first is still in scope. Answering Yes accepts the
    // WDA above the maximum: 2,500 stays and the check returns 0.
    ua::ScriptAgent yes = ua::ScriptAgent::FromText("answer Yes\n");
    ua::ScopedAgent scopedYes(yes);
    g_AssetPeriodForm.wda = 2500;
    EXPECT_EQ(CheckAssetPeriodForm(), 0);
    EXPECT_DOUBLE_EQ(g_AssetPeriodForm.wda, 2500);
}

TEST_F(AssetPeriodChecksTest, ATransferNeedsANilWDAAndNoRecordInALaterPeriod) {
    ShowAsset(10000, 500);
    g_AssetPeriodForm.transfer[0] = 'Y';
    {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(CheckAssetPeriodForm(), assetform::kWDA);
        EXPECT_TRUE(agent.transcript().Contains("WDA MUST be ZERO if transfer to pool wanted"));
    }
    g_AssetPeriodForm.wda = 0;
    g_AssetPeriodForm.disposal = 10000;
    // The same form values pass here and are refused below. The one difference is the record
    // stored in period 1002, which shows that the refusal comes from the later period.
    EXPECT_EQ(CheckAssetPeriodForm(), 0);
    AddPeriod(kClient, Day(2024, 12, 31), 1002);
    AssetPeriodData later;
    later.group = 2;
    later.asset_no = 1;
    later.wdv_bf = 8000;
    StorePeriod(later, 1002);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(CheckAssetPeriodForm(), assetform::kTransfer);
    EXPECT_TRUE(agent.transcript().Contains("asset appears in later periods"));
}

TEST_F(AssetPeriodChecksTest, ATickedTransferThatIsCancelledLeavesThePoolAsItWas) {
    ShowAsset(10000, 0);
    g_AssetPeriodRecord.addfya100 = 400;
    // A reference to the session's pool, so the transfer changes the real figures. `before` is a
    // separate copy for comparison.
    ap_data& pool = *Result(1)->general_pool;
    pool.add = 1000;
    pool.add_fya100 = 50;
    const ap_data before = pool;
    // The pool has to be kept before the transfer is applied, because the restore puts back what
    // was kept at that moment. The tick lowers the additions by the asset's 400, from 1,000 to
    // 600, and the cancel has to undo that.
    KeepFirstCTAPGeneralPool();
    ApplyTransferToPool(false);
    EXPECT_DOUBLE_EQ(pool.add, 600);  // the tick moved the 100% part
    EXPECT_DOUBLE_EQ(g_AssetPeriodForm.disposal, 10000);
    RestoreFirstCTAPGeneralPool();
    EXPECT_DOUBLE_EQ(pool.add, before.add);
    EXPECT_DOUBLE_EQ(pool.add_fya100, before.add_fya100);
    EXPECT_DOUBLE_EQ(pool.fya100, before.fya100);
}

TEST_F(AssetPeriodChecksTest, LeavingTheAIAFieldAgainCountsItsAIAOnce) {
    ShowAsset(0, 0);
    g_AssetPeriodForm.addition = 20000;
    g_AssetPeriodRecord.add_value = 20000;
    g_AIAFieldEnabled = 1;
    g_ShownAIA = 0;
    // Holds the part of the CTAP's AIA used that this asset already accounts for. Each check takes
    // it out before adding the field's value, so leaving the field again gives 21,000 - 20,000 +
    // 20,000 and not another 20,000 on top. Lowering the AIA to 5,000 then gives 21,000 - 20,000 +
    // 5,000 = 6,000.
    g_CountedAIA = 0;
    g_CurrentCTAPData.aia_used = 1000;
    g_AssetPeriodForm.aia = 20000;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CheckAIAField(assetform::kAIA, 0), 0);
    EXPECT_DOUBLE_EQ(g_CurrentCTAPData.aia_used, 21000);
    g_AssetPeriodForm.aia = 5000;
    EXPECT_EQ(CheckAIAField(assetform::kAIA, 0), 0);
    EXPECT_DOUBLE_EQ(g_CurrentCTAPData.aia_used, 6000);
}

// An AIA keyed for an asset of a twelve-month CTAP across a change of the AIA cap: held to what the CTAP's limit
// and the rules on spending in its windows leave, with the too-much-AIA message; an AIA within both stands.
struct AIAWindowCase {
    // Also serves as the name of the test case, so it has to be different for each case even after
    // its spaces are replaced.
    const char* what;
    long start, end, bought;
    double addition, keyed, kept;
};

class AIAWindowTest : public AssetPeriodChecksTest, public ::testing::WithParamInterface<AIAWindowCase> {};

TEST_P(AIAWindowTest, AnAIAAboveWhatTheCapsWindowsLeaveIsCutToItWithTheMessage) {
    const AIAWindowCase& c = GetParam();
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer ok\n");
    ua::ScopedAgent scoped(agent);
    LoadOneCTAP(c.start, c.end);
    OpenFiles();
    const AssetData d = Asset(2, 1, c.bought, c.addition);
    Store(d);
    // The purchase date goes in with the asset and decides which window the spending falls in.
    // ShowAsset is not used here because it fixes both the period and that date.
    Load(d);
    g_CurrentCTAPData = *Result(1);
    g_CurrentCTAPData.aia_used = 0;
    g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
    g_AssetPeriodRecord.add_value = c.addition;
    g_AssetPeriodForm = AssetPeriodFormValues{};
    g_AssetPeriodForm.addition = c.addition;
    g_AIAFieldEnabled = 1;
    g_ShownAIA = 0;
    g_CountedAIA = 0;
    g_AssetPeriodForm.aia = c.keyed;
    // An AIA that is too high is corrected in place and the field is accepted, so the answer is 0
    // whether or not anything was cut.
    EXPECT_EQ(CheckAIAField(assetform::kAIA, 0), 0);
    // The limits are rounded to pence: 25,000 x 275/366 is 18,784.153, and a tolerance of 0.001
    // accepts 18,784.15 but not the unrounded figure.
    EXPECT_NEAR(g_AssetPeriodForm.aia, c.kept, 0.001);
    // The message must appear exactly when the AIA was cut. The scripted answer goes unused in the
    // cases where the keyed amount stands.
    EXPECT_EQ(agent.transcript().Contains(CStringTableDEvu::GetString(546).c_str()), c.kept < c.keyed)
        << agent.transcript().Text();
    EXPECT_NEAR(g_CurrentCTAPData.aia_used, c.kept, 0.001);
}

// For each change of cap there is a case on either side, since the date of the spending decides
// which rule bites. Where an amount stands, the CTAP's limit is above it: 250,000 x 90/365 +
// 500,000 x 275/365 is about 438,356 for 2014, and 500,000 x 275/366 + 49,726.78 is about 425,410
// for the year to March 2016.
INSTANTIATE_TEST_SUITE_P(
    CapChanges, AIAWindowTest,
    ::testing::Values(
        // The fall of 1 April 2012 (100,000 to 25,000): spending from it takes at most 25,000 x 275/366.
        AIAWindowCase{"2012 after the fall", Day(2012, 1, 1), Day(2012, 12, 31), Day(2012, 6, 1), 40000, 40000,
                      18784.15},
        // Before it, the CTAP's limit: 24,863.39 + 18,784.15.
        AIAWindowCase{"2012 before the fall", Day(2012, 1, 1), Day(2012, 12, 31), Day(2012, 2, 1), 50000, 50000,
                      43647.54},
        AIAWindowCase{"2012 within the limit", Day(2012, 1, 1), Day(2012, 12, 31), Day(2012, 2, 1), 40000, 40000,
                      40000},
        // The rise of 1 April 2014 (250,000 to 500,000): spending before it takes what the old cap would give.
        AIAWindowCase{"2014 before the rise", Day(2014, 1, 1), Day(2014, 12, 31), Day(2014, 2, 1), 400000, 400000,
                      250000},
        AIAWindowCase{"2014 after the rise", Day(2014, 1, 1), Day(2014, 12, 31), Day(2014, 6, 1), 400000, 400000,
                      400000},
        // The fall of 1 January 2016 (500,000 to 200,000), in a year of 366 days: 200,000 x 91/366.
        AIAWindowCase{"2016 after the fall", Day(2015, 4, 1), Day(2016, 3, 31), Day(2016, 2, 1), 100000, 100000,
                      49726.78},
        AIAWindowCase{"2016 before the fall", Day(2015, 4, 1), Day(2016, 3, 31), Day(2015, 6, 1), 100000, 100000,
                      100000},
        // The rise of 1 January 2019 (200,000 to 1,000,000): spending before it takes 200,000; after it the
        // CTAP's limit, 150,684.93 + 246,575.34.
        AIAWindowCase{"2019 before the rise", Day(2018, 4, 1), Day(2019, 3, 31), Day(2018, 6, 1), 300000, 300000,
                      200000},
        AIAWindowCase{"2019 after the rise", Day(2018, 4, 1), Day(2019, 3, 31), Day(2019, 2, 1), 450000, 450000,
                      397260.27},
        // From April 2023 the cap of 1,000,000 is permanent: a CTAP across that day has the whole cap.
        AIAWindowCase{"2023 across April", Day(2022, 10, 1), Day(2023, 9, 30), Day(2023, 5, 1), 1200000, 1200000,
                      1000000},
        AIAWindowCase{"2023 within the cap", Day(2022, 10, 1), Day(2023, 9, 30), Day(2023, 5, 1), 900000, 900000,
                      900000}),
    [](const ::testing::TestParamInfo<AIAWindowCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so other
        // characters are replaced. The cast matters because isalnum is undefined for a negative
        // char.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(AssetPeriodChecksTest, TheAIAOtherAssetsAndShortLifeAssetsClaimIsTakenFromWhatIsLeft) {
    ShowAsset(0, 0);
    g_AssetPeriodForm.addition = 1500000;
    g_AssetPeriodRecord.add_value = 1500000;
    g_AIAFieldEnabled = 1;
    g_ShownAIA = 0;
    g_CountedAIA = 100;  // this asset's AIA counted in the CTAP's AIA used
    // Taking out this asset's own 100 leaves 300,000 claimed by the others. The 800,000 keyed is
    // well below the addition of 1,500,000, so the CTAP's limit is what cuts it, and the AIA used
    // ends at exactly 1,000,000.
    g_CurrentCTAPData.aia_used = 300100;
    g_AssetPeriodForm.aia = 800000;
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer ok\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(CheckAIAField(assetform::kAIA, 0), 0);
    EXPECT_DOUBLE_EQ(g_AssetPeriodForm.aia, 700000);  // 1,000,000 less the 300,000 the others claim
    EXPECT_DOUBLE_EQ(g_CurrentCTAPData.aia_used, 1000000);
}

TEST_F(AssetPeriodChecksTest, TheTransferWarningIsForCarsOfTheCO2RulesWithoutAPriceOrInAPoolOfTheirOwn) {
    const std::int32_t company = 8002;
    const long after = CDatesDEvu::CA2009LTDStartDate, before = after - 1;
    struct Case {
        long bought;
        bool motor;
        std::uint32_t flags;
        double price;
        char pool;
        bool warned;
    };
    // The first three cases are cars bought from the starting day: a price of 0 warns, so does
    // pool 'M' with a price, but a priced car in pool 'G' does not. The other three would warn but
    // for one thing each: bought a day too early, not a motor asset, or flagged as outside the car
    // rules.
    const Case cases[] = {
        {after, true, 0, 0, 'G', true},   {after, true, 0, 15000, 'M', true},
        {after, true, 0, 15000, 'G', false}, {before, true, 0, 0, 'M', false},
        {after, false, 0, 0, 'M', false},  {after, true, kAssetCarRulesDoNotApply, 0, 'M', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTransferWarningCase(company, c.bought, c.motor, c.flags, c.price, c.pool), c.warned)
            << c.bought << " " << c.motor << " " << c.flags << " " << c.price << " " << c.pool;
    // Ticked on the form, the warning is shown with the pools' caption.
    ShowAsset(10000, 0);
    // ShowAsset loads an asset with a price of 20,000, so the global record is changed after that
    // call to make a car without a price bought on the starting day.
    ass_rec.price = 0;
    ass_rec.purchase_date = static_cast<std::int32_t>(after);
    g_AssetIsMotorGroup = true;
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer ok\n");
    ua::ScopedAgent scoped(agent);
    ApplyTransferToPool(false);
    // The flag is global and would otherwise make the assets of later tests count as cars.
    g_AssetIsMotorGroup = false;
    EXPECT_TRUE(agent.transcript().Contains(CStringTableDEvu::GetString(585).c_str())) << agent.transcript().Text();
    // The warning informs but does not block: the transfer still enters the whole b/f of 10,000 as
    // the disposal.
    EXPECT_DOUBLE_EQ(g_AssetPeriodForm.disposal, 10000);
}

// The pools were never worked out from the assets, so the transfer cannot reach a pool: the stored record keeps its
// transfer as it was, the other figures are saved, and message 436 says so.
TEST_F(AssetPeriodChecksTest, ATransferThePoolCannotTakeLeavesTheStoredTransferAsItWas) {
    ShowAsset(10000, 0);
    AssetPeriodData stored;
    stored.group = 2;
    stored.asset_no = 1;
    stored.wdv_bf = 10000;
    stored.wda = 1800;
    StorePeriod(stored, 1001);
    // Besides checking the record, this reads it into the global one. The changes below are made
    // on top of the stored figures, as if they had been keyed on the form.
    ASSERT_TRUE(Stored(1001, 2, 1));
    g_AssetPeriodRecord.trans_to_pool = 'Y';
    g_AssetPeriodRecord.trans_ctap = 0;
    g_AssetPeriodRecord.disp_flag = 'Y';
    g_AssetPeriodRecord.disp = 10000;
    g_AssetPeriodRecord.wda = 0;
    g_AssetPeriodRecord.applies_at_ten = 'Y';
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    // The save counts as successful even though the transfer is dropped. MarkPoolsWorkedOut was
    // not called in this test, and that is what makes the pool refuse the amount.
    EXPECT_TRUE(SaveAssetPeriod(10000, 0));
    EXPECT_TRUE(agent.transcript().Contains(CStringTableDEvu::GetString(436).str()));
    ASSERT_TRUE(Stored(1001, 2, 1));
    EXPECT_NE(g_AssetPeriodRecord.trans_to_pool, 'Y');
    EXPECT_NE(g_AssetPeriodRecord.disp_flag, 'Y');
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.disp), 0);
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.wda), 0);  // the rest is saved
    EXPECT_EQ(g_AssetPeriodRecord.applies_at_ten, 'Y');
}

// Option B reworks the period's assets: an asset kept on its own gets its record, a pooled one none.
TEST_F(CapitalAllowanceOptionsTest, OptionBBringsEveryAssetOfThePeriodIn) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    // No files are opened before the option runs, so it has to open them itself. The test opens
    // them afterwards to read the records.
    Store(Asset(2, 1, Day(2023, 6, 1), 3000));
    AssetData pooled = Asset(2, 2, Day(2023, 6, 1), 3000);
    pooled.pooled_flag = 'Y';
    Store(pooled);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    EXPECT_TRUE(RunCapitalAllowancesMenuOption(kRecalculateAssetsOption));
    EXPECT_TRUE(agent.transcript().Contains("Re-calculation complete"));
    OpenFiles();
    ASSERT_TRUE(Stored(1001, 2, 1));
    EXPECT_DOUBLE_EQ(V(g_AssetPeriodRecord.add_value), 3000);
    EXPECT_EQ(g_AssetPeriodRecord.add_flag, 'Y');
    EXPECT_FALSE(Stored(1001, 2, 2));
    EXPECT_EQ(g_CTaxCurrency.period_id, 1001u);  // the client record as it was
}

// ---- the menu and the option runner ----

TEST_F(CapitalAllowanceOptionsTest, AnAssetAddedInTheRegisterIsMarkedNewUntilTheMenuIsOpened) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    OpenFiles();
    // A function rather than a stored collection, so that each check reads the assets again and
    // sees the marks as they are at that moment.
    const auto assets = [] {
        return busobjects::GetAssetCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code,
                                              g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay());
    };
    Store(Asset(2, 1, Day(2023, 2, 1), 800));  // kept before: not new
    // The asset number is left at 0 and given by the insert. Category 2 already has number 1, so
    // the new asset becomes 2.
    Load(Asset(2, 0, Day(2023, 6, 1), 3000));
    FixedAssetKey key;
    ASSERT_TRUE(InsertFixedAssetRecord(g_CTaxCurrency.client_no, &key));
    EXPECT_EQ(key.asset, 2u);
    ASSERT_TRUE(assets()->GetAsset(2u, 2u));
    EXPECT_TRUE(assets()->GetAsset(2u, 2u)->IsNewFromRegister());
    EXPECT_FALSE(assets()->GetAsset(2u, 1u)->IsNewFromRegister());
    EXPECT_TRUE(assets()->HasNewCapitalAllowanceAssetsFromFAR());
    AssetDataAccess::CloseDvar3101();
    AssetDataAccess::CloseClientAssetFile();
    {
        // Constructing the menu is enough to clear the marks; no option is run. The asset's other
        // data must survive, which the price check below confirms.
        const CCapitalAllowancesMenuCTAX menu;
    }
    EXPECT_FALSE(assets()->HasNewCapitalAllowanceAssetsFromFAR());
    EXPECT_DOUBLE_EQ(assets()->GetAsset(2u, 2u)->GetPrice(), 3000);
}


TEST_F(CapitalAllowanceOptionsTest, OptionFIsOpenFromTheDayOfThe2008Changes) {
    struct Case {
        long end;
        bool enabled;
    };
    const long changes = CDatesDEvu::CA2008LTDStartDate;
    // The boundary is tested from both sides: a period ending one day earlier has the option
    // closed, one ending on the day itself has it open. The menu is built anew for each date,
    // after the period end has been set.
    for (const Case& c : {Case{changes - 1, false}, Case{changes, true}}) {
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(c.end));
        const CCapitalAllowancesMenuCTAX menu;
        EXPECT_EQ(menu.IsOptionFEnabled(), c.enabled) << c.end;
    }
}

TEST_F(CapitalAllowanceOptionsTest, OptionDComputesEveryCTAPAgain) {
    LoadComputationClient(Day(2022, 7, 1), Day(2023, 12, 31), {0.67, 0.33});
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    MarkAll(0);
    const std::uint64_t before = CTAPComputationRunCount();
    EXPECT_TRUE(RunCapitalAllowancesMenuOption(kRecalculatePoolsOption));
    // The counter runs on across computations, so only the difference says anything. Two CTAPs
    // need at least two runs, and more are allowed.
    EXPECT_GE(CTAPComputationRunCount() - before, 2u);
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) EXPECT_NE(r->computed, 0u);
    const std::uint32_t key = kClient;
    EXPECT_FALSE(CLogicalLock::IsHeld(CLogicalLock::kClientLock, &key, 4));  // released at the end
}

// Another user holds the client's capital-allowance lock: the option runs nothing (the other user is played by this
// process, the option by a child of it).
TEST_F(CapitalAllowanceOptionsTest, ARefusedLockRunsNothing) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    const std::uint32_t key = kClient;
    ASSERT_TRUE(CLogicalLock::GetLock(CLogicalLock::kClientLock, &key, 4));
    const pid_t child = ::fork();
    if (child == 0) {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText("");
        ua::ScopedAgent scoped(agent);
        const std::uint64_t before = CTAPComputationRunCount();
        const bool ran = RunCapitalAllowancesMenuOption(kRecalculatePoolsOption);
        const bool asked = agent.transcript().Contains("Pools Brought Forward");
        ::_exit(!ran && !asked && CTAPComputationRunCount() == before ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed would not have exited normally, so this is checked before its code is
    // trusted.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    (void)CLogicalLock::ReleaseLock(0, CLogicalLock::kClientLock, &key, 4);
}

}  // namespace
