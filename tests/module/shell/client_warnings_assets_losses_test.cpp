// The client warnings of the fixed asset register (11), the cars' capital allowance flags (12) and the loss
// restriction (17) against small clients imported the way the host imports them; the warnings screen, the forms the
// warnings open and their ticks kept across a reload of the client; the register's foreign-currency warning form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Practice.h"
#include "base/datafolder.h"
#include "busobjects/Assets.h"
#include "busobjects/LossesDeductionAllowance.h"
#include "computation/CompDriver.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "recordstore/kqhelpers.h"
#include "screens/navigation/ClientWarnings.h"
#include "screens/navigation/WarningForms.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "loaded_client.h"

namespace fs = std::filesystem;

namespace {

long Day(const char* iso) {
    long d = 0;
    host::ParseIsoDate(iso, &d);
    return d;
}

// A car with its details, as the register's form keeps one bought under the car rules of April 2009.
std::pair<AssetData, AssetPeriodData> Car(std::uint32_t number, char pool, char noAIA, std::uint32_t kinds = 0) {
    AssetData a;
    a.group = 1;
    a.asset_no = number;
    a.purchase_date = static_cast<std::int32_t>(Day("2021-05-03"));
    a.price = 30000;
    a.initial_wdv = 30000;
    a.pool_type = pool;
    a.do_not_apply_aia = noAIA;
    a.make_model = "Ford, Focus";
    a.fuel_type = 1;
    a.co2 = 120;
    a.additional_flags = kinds;
    a.description = "Car";
    AssetPeriodData p;
    p.group = 1;
    p.asset_no = number;
    p.add_flag = 'Y';
    p.add_value = 30000;
    return {a, p};
}

std::pair<AssetData, AssetPeriodData> Plant(std::uint32_t number, char marks, char excluded = 'N') {
    AssetData a;
    a.group = 2;
    a.asset_no = number;
    a.purchase_date = static_cast<std::int32_t>(Day("2021-03-01"));
    a.price = 5000;
    a.initial_wdv = 5000;
    a.ca_exclude_flag = excluded;
    a.ca_marks = marks;
    a.description = "Lathe";
    AssetPeriodData p;
    p.group = 2;
    p.asset_no = number;
    p.add_flag = 'Y';
    p.add_value = 5000;
    return {a, p};
}

class ClientWarningsAssetsLossesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_warnal_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::ClientSpec base;
        base.accounts = {{1000, 0, "Sales", 0}};
        host::PeriodSpec p;
        p.start = Day("2021-01-01");
        p.end = Day("2021-12-31");
        p.totals = {{1000, 200000.0}};
        base.periods.push_back(p);
        const auto client = [&](const char* id, auto&& fill) {
            host::ClientSpec c = base;
            c.id = id;
            c.name = std::string(id) + " Ltd";
            fill(c.periods[0]);
            return c;
        };
        host::Practice practice;
        practice.clients = {
            client("PLAIN01", [](host::PeriodSpec&) {}),
            // An asset added in the register and not seen by capital allowances yet; an excluded one beside it.
            client("FAR01", [](host::PeriodSpec& q) {
                q.assets = {Plant(1, kAssetMarkNewFromRegister), Plant(2, kAssetMarkNewFromRegister, 'Y')};
            }),
            // Only an excluded asset is new: nothing for capital allowances to see.
            client("FAREX01", [](host::PeriodSpec& q) { q.assets = {Plant(1, kAssetMarkNewFromRegister, 'Y')}; }),
            // A car of the CO2 rules kept in an expensive car's pool of its own.
            client("CAR01", [](host::PeriodSpec& q) { q.assets = {Car(1, 'M', 'Y')}; }),
            // A car of the CO2 rules given the AIA.
            client("CARAIA01", [](host::PeriodSpec& q) { q.assets = {Car(1, 'G', 'N')}; }),
            // Cars whose flags are right: the main pool without AIA; one the car rules do not apply to.
            client("CAROK01", [](host::PeriodSpec& q) {
                q.assets = {Car(1, 'G', 'Y'), Car(2, 'M', 'N', kAssetCarRulesDoNotApply)};
            }),
            // Trading losses brought forward set against profits above the deduction allowance (5 million) of a
            // CTAP after the reform of April 2017.
            client("LOSS01", [](host::PeriodSpec& q) {
                q.totals = {{1000, 6000000.0}};
                q.has_losses_brought_forward = true;
                q.losses_brought_forward = 15000.0;
            }),
            // The same losses against profits the deduction allowance covers: nothing is restricted.
            client("LOSSLOW01", [](host::PeriodSpec& q) {
                q.has_losses_brought_forward = true;
                q.losses_brought_forward = 15000.0;
            }),
        };
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        for (const host::ClientSummary& c : host::ListClients()) clients_[c.id] = c;
    }

    void TearDown() override {
        Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(-1);
        ctaxtest::ReleaseLoadedClient();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    void Load(const std::string& id) {
        ctaxtest::ReleaseLoadedClient();
        const host::ClientSummary& c = clients_.at(id);
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = 1;
        toolbar->business_no = c.client_no;
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, c.client_no};
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(c.periods.at(0).second));
        g_CTaxCurrency.external_driver = 1;
        CTaxCompDriver driver;
        ASSERT_TRUE(driver.DoComputation(c.periods.at(0).second, 0, 0));
    }

    static std::set<int> Fired() {
        const CTaxClientWarningsCheck check(&g_CTaxCurrency, g_CTaxCurrency.period_id);
        std::set<int> out;
        for (ClientWarningId id :
             check.GetWarningsForClient({kWarningFixedAssetRegister, kWarningCapitalAllowances, kWarningLossRestriction}))
            out.insert(id);
        return out;
    }

    static counted_ptr<CAssetCollection> Assets() {
        const G_CURRENCY& c = g_CTaxCurrency;
        return busobjects::GetAssetCollection(c.client_ref, c.chart_code, c.period_start.GetDay(),
                                              c.period_end.GetDay(), false);
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    std::map<std::string, host::ClientSummary> clients_;
};

TEST_F(ClientWarningsAssetsLossesTest, EachWarningFiresExactlyForTheClientWhoseDataCallsForIt) {
    struct Case {
        const char* id;
        std::set<int> fired;
    };
    const Case cases[] = {
        {"PLAIN01", {}},
        {"FAR01", {kWarningFixedAssetRegister}},
        {"FAREX01", {}},
        {"CAR01", {kWarningCapitalAllowances}},
        {"CARAIA01", {kWarningCapitalAllowances}},
        {"CAROK01", {}},
        {"LOSS01", {kWarningLossRestriction}},
        {"LOSSLOW01", {}},
    };
    for (const Case& c : cases) {
        Load(c.id);
        EXPECT_EQ(Fired(), c.fired) << c.id;
    }
}

TEST_F(ClientWarningsAssetsLossesTest, CarsWithTheEarlierRulesFlagsArePutRightAndWarnedOfUntilThePoolsAreWorkedOut) {
    Load("CAR01");
    ASSERT_TRUE(Assets()->HasCarsWithIncorrectWDAFlags());
    EXPECT_EQ(Fired(), (std::set<int>{kWarningCapitalAllowances}));
    // Put right by the check: CO2 120 g/km is above the 50 g/km of a car bought in May 2021, so the special rate.
    const counted_ptr<CAsset> car = Assets()->GetAsset(1u, 1u);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->GetPool_type(), 'S');
    EXPECT_EQ(car->GetDo_Not_Apply_AIA(), 'Y');
    EXPECT_FALSE(Assets()->HasCarsWithIncorrectWDAFlags());
    // Still warned of, across a reload, until the pools are worked out again.
    Load("CAR01");
    EXPECT_EQ(Fired(), (std::set<int>{kWarningCapitalAllowances}));
    ASSERT_TRUE(Assets()->ClearWDARecalculationMarks());
    EXPECT_TRUE(Fired().empty());

    // A car of the main-rate emissions goes to the main pool.
    Load("CARAIA01");
    EXPECT_FALSE(Fired().empty());
    const counted_ptr<CAsset> main = Assets()->GetAsset(1u, 1u);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetPool_type(), 'G');
    EXPECT_EQ(main->GetDo_Not_Apply_AIA(), 'Y');
}

TEST_F(ClientWarningsAssetsLossesTest, TheRegistersNewMarkIsClearedOnlyForTheMarkedAssets) {
    Load("FAR01");
    counted_ptr<CAssetCollection> assets = Assets();
    ASSERT_TRUE(assets->HasNewCapitalAllowanceAssetsFromFAR());
    ASSERT_TRUE(assets->ClearNewFlagFromAnyAssetsCreatedInFAR());
    EXPECT_FALSE(assets->HasNewCapitalAllowanceAssetsFromFAR());
    // Stored: a reload reads the marks cleared, and the rest of each asset as it was.
    Load("FAR01");
    assets = Assets();
    EXPECT_FALSE(assets->HasNewCapitalAllowanceAssetsFromFAR());
    ASSERT_TRUE(assets->GetAsset(2u, 1u));
    EXPECT_FALSE(assets->GetAsset(2u, 1u)->IsNewFromRegister());
    EXPECT_EQ(assets->GetAsset(2u, 1u)->GetPrice(), 5000);
    EXPECT_EQ(assets->GetAsset(2u, 2u)->GetCAexclude_flag(), 'Y');
    EXPECT_TRUE(Fired().empty());
}

TEST_F(ClientWarningsAssetsLossesTest, TheWarningsScreenListsTheFiredWarningsAndOpensTheirMessages) {
    struct Case {
        const char* id;
        const char* caption;
        const char* box;
    };
    const Case cases[] = {
        {"FAR01", "Fixed Asset Register", "Fixed Asset Register"},
        {"CAR01", "Capital Allowances", "Capital Allowances"},
    };
    for (const Case& c : cases) {
        Load(c.id);
        const std::string script = std::string("expect form Client Warnings\n") + "dblclick Warnings = " + c.caption +
                                   "\nexpect box " + c.box + "\nanswer ok\nok\n";
        auto agent = ua::ScriptAgent::FromText(script, "warnings.key");
        ua::ScopedAgent scoped(agent);
        ShowClientWarningsScreen(&g_CTaxCurrency, g_CTaxCurrency.period_id);
        EXPECT_FALSE(agent.Failure().has_value()) << c.id << "\n" << agent.transcript().Text();
        EXPECT_TRUE(agent.transcript().Contains("Edit | Capital Allowance")) << agent.transcript().Text();
    }
}

TEST_F(ClientWarningsAssetsLossesTest, TheLossRestrictionFormsTickKeepsItsCTAPQuietAcrossAReload) {
    Load("LOSS01");
    ASSERT_EQ(Fired(), (std::set<int>{kWarningLossRestriction}));
    EXPECT_TRUE(LossRestrictionApplies(&g_CTaxCurrency, 6));
    struct Step {
        const char* script;
        bool firesAfter;
    };
    // OK without the tick, and the tick cancelled, leave it; the tick with OK suppresses it.
    const Step steps[] = {
        {"expect form Client Warnings\ndblclick Warnings = Loss restriction may be applicable\n"
         "expect form Loss restriction\nok\nok\n",
         true},
        {"expect form Client Warnings\ndblclick Warnings = Loss restriction may be applicable\n"
         "expect form Loss restriction\ntick 50561\ncancel\nanswer Yes\nok\n",
         true},
        {"expect form Client Warnings\ndblclick Warnings = Loss restriction may be applicable\n"
         "expect form Loss restriction\ntick 50561\nok\nok\n",
         false},
    };
    for (const Step& s : steps) {
        auto agent = ua::ScriptAgent::FromText(s.script, "loss.key");
        ua::ScopedAgent scoped(agent);
        ShowClientWarningsScreen(&g_CTaxCurrency, g_CTaxCurrency.period_id);
        EXPECT_FALSE(agent.Failure().has_value()) << s.script << "\n" << agent.transcript().Text();
        EXPECT_TRUE(agent.transcript().Contains("CTAP: 01/01/2021 to 31/12/2021")) << agent.transcript().Text();
        Load("LOSS01");
        EXPECT_EQ(Fired().count(kWarningLossRestriction) == 1, s.firesAfter) << s.script;
    }
    // Suppressed, the form is not shown again; the basic computation's message ignores the suppression.
    auto quiet = ua::ScriptAgent::FromText("", "quiet.key");
    ua::ScopedAgent scopedQuiet(quiet);
    RunLossesDeductionAllowanceWarnings();
    EXPECT_FALSE(quiet.transcript().Contains("Loss restriction"));
    EXPECT_TRUE(LossRestrictionApplies(&g_CTaxCurrency, 6));
}

TEST_F(ClientWarningsAssetsLossesTest, ACTAPWhoseLossesFiguresCannotBeWorkedOutIsPassedOver) {
    Load("LOSS01");
    Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(0);
    EXPECT_TRUE(Fired().empty());
    EXPECT_FALSE(LossRestrictionApplies(&g_CTaxCurrency, 6));
    auto quiet = ua::ScriptAgent::FromText("", "quiet.key");
    ua::ScopedAgent scoped(quiet);
    RunLossesDeductionAllowanceWarnings();
    EXPECT_FALSE(quiet.transcript().Contains("Loss restriction"));
}

TEST_F(ClientWarningsAssetsLossesTest, TheRegistersForeignCurrencyWarningKeepsItsTickForTheClient) {
    Load("PLAIN01");
    const auto suppressed = [] {
        const CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        return options.getSuppressFARWarning();
    };
    struct Case {
        const char* script;
        bool yes;
        bool suppressedAfter;
    };
    // The tick is stored as soon as it is left, so No keeps it too; unticked, Yes stores it cleared.
    const Case cases[] = {
        {"expect form Warning-Fixed Asset Register\nok\n", true, false},
        {"cancel\n", false, false},
        {"tick 50042\ncancel\n", false, true},
        {"untick 50042\nok\n", true, false},
        {"tick 50042\nok\n", true, true},
    };
    for (const Case& c : cases) {
        auto agent = ua::ScriptAgent::FromText(c.script, "cfar.key");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(RunCFARWarningUI(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id), c.yes) << c.script;
        EXPECT_FALSE(agent.Failure().has_value()) << c.script << "\n" << agent.transcript().Text();
        Load("PLAIN01");
        EXPECT_EQ(suppressed(), c.suppressedAfter) << c.script;
    }
}

}  // namespace
