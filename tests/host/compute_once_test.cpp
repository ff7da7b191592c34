// A computation of every CTAP is not repeated while nothing it reads has changed, and is always repeated when
// something has: a keyed figure, a stored option, a CTAP computed on its own. Runs are counted, never timed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "CtapJson.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "computation/CTAPComputation.h"
#include "computation/CompDriver.h"
#include "computation/ComputationCurrency.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "../module/shell/loaded_client.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// LONG03: one eighteen-month period, two CTAPs (1 July 2022 - 30 June 2023, 1 July 2023 - 31 December 2023).
constexpr const char* kClient = "LONG03";

class ComputeOnceTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        kq::SetDataFolder(dir_.string());
        for (const host::ClientSummary& c : host::ListClients())
            if (c.id == kClient) client_ = c;
        ASSERT_EQ(client_.id, kClient);
        ASSERT_EQ(client_.periods.size(), 1u);
    }
    void TearDown() override {
        ReleaseLoadedClient();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    // Loads the client's period as the module does and sets up its return (which computes every CTAP).
    void Load() {
        ReleaseLoadedClient();
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, client_.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, client_.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = 1;
        toolbar->business_no = client_.client_no;
        toolbar->liable_for_ct = 1;
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
        OpenModuleFiles();
        ClientSetup setup(&g_CTaxCurrency);
        ASSERT_EQ(setup.ProcessLoadClientResult(setup.SelectCtaxClient(true), &g_CTaxCurrency), LoadClientLoaded);
        ASSERT_TRUE(setup.SetUpCT600Structure(true));
        ASSERT_NE(Result(2), nullptr);
    }

    // Loads the client through the computation driver, as `ctax compute` does.
    void LoadThroughDriver() {
        ReleaseLoadedClient();
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
        OpenModuleFiles();
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, client_.client_no};
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(client_.periods[0].second));
        g_CTaxCurrency.external_driver = 1;
        CTaxCompDriver driver;
        ASSERT_TRUE(driver.DoComputation(client_.periods[0].second, 0, 0));
        ASSERT_NE(Result(2), nullptr);
    }

    static ctap_datastruct* Result(int n) {
        ctap_datastruct* r = g_CTaxCurrency.ctap_data;
        for (int i = 1; i < n && r != nullptr; ++i) r = r->next;
        return r;
    }

    static json Figures() {
        json out = json::array();
        for (const ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next)
            out.push_back(host::CtapFiguresJson(&g_CTaxCurrency, *r));
        return out;
    }

    host::ClientSummary client_;
    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
};

TEST_F(ComputeOnceTest, ASecondRunWithoutAChangeComputesNothingAndKeepsTheFigures) {
    Load();
    EXPECT_TRUE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency)) << "the set-up has just computed every CTAP";
    const std::uint64_t runs = CTAPComputationRunCount();
    EXPECT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    EXPECT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    EXPECT_TRUE(EnsureComputationCurrentFromMenu());
    EXPECT_EQ(CTAPComputationRunCount(), runs);
    EXPECT_EQ(ua::StatusLine(), "Computation complete");
    // Reading the figures reads the deductions page into the return, a change: the next run computes again and
    // gives the same figures.
    const json figures = Figures();
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    EXPECT_EQ(Figures(), figures);
}

// The driver's load (what `ctax compute` runs) computes each CTAP no more often than the return's set-up does on
// its own, and gives the same figures.
TEST_F(ComputeOnceTest, TheDriversLoadDoesNotComputeAgainAfterTheSetUp) {
    std::uint64_t before = CTAPComputationRunCount();
    Load();
    const std::uint64_t setUpRuns = CTAPComputationRunCount() - before;
    RecordProperty("computations_of_the_set_up", static_cast<int>(setUpRuns));
    // Each CTAP is computed once while its income is read and once more when every CTAP is worked out on the whole
    // return; reading a part of a page, or a page whose losses brought forward stand, computes nothing again.
    EXPECT_LE(setUpRuns, 2u * 2u);
    const json figures = Figures();
    before = CTAPComputationRunCount();
    LoadThroughDriver();
    EXPECT_EQ(CTAPComputationRunCount() - before, setUpRuns);
    EXPECT_EQ(Figures(), figures);
}

// Each change between two runs is seen: the second run computes both CTAPs again and shows the changed figure, and a
// third run without a further change computes nothing.
TEST_F(ComputeOnceTest, AChangeBetweenRunsIsAlwaysComputed) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void(const json& before, const json& after)> expect;
    };
    const Case cases[] = {
        {"a gain keyed into the first CTAP's result record",
         [] {
             Result(1)->gains_for_period = 10000;
             Result(1)->capital_gains_collected = 0;
         },
         [](const json& before, const json& after) {
             EXPECT_EQ(before[0]["net_chargeable_gains"].get<double>(), 0.0);
             EXPECT_EQ(after[0]["net_chargeable_gains"].get<double>(), 10000.0);
             EXPECT_EQ(after[1]["net_chargeable_gains"], before[1]["net_chargeable_gains"]);
         }},
        // (The option changes what is printed, never the tax: the figures stay as they were.)
        {"the trade computation suppressed by a stored option",
         [] {
             CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
             options.setSuppressTradeComputation(true, true);
             ASSERT_TRUE(options.Save());
         },
         [](const json& before, const json& after) {
             for (int i = 0; i < 2; ++i) {
                 EXPECT_GT(before[i]["sch_d_case1"].get<double>(), 0.0) << i;
                 EXPECT_EQ(after[i]["sch_d_case1"], before[i]["sch_d_case1"]) << i;
             }
         }},
        {"the second CTAP computed on its own with a keyed gain",
         [] {
             Result(2)->gains_for_period = 2500;
             Result(2)->capital_gains_collected = 0;
             g_ComputeCTAPCode = 7;
             g_CurrentCTAPCode = 7;
             ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(2), false), 1);
         },
         [](const json& before, const json& after) {
             EXPECT_EQ(before[1]["net_chargeable_gains"].get<double>(), 0.0);
             EXPECT_EQ(after[1]["net_chargeable_gains"].get<double>(), 2500.0);
             EXPECT_EQ(after[0]["net_chargeable_gains"], before[0]["net_chargeable_gains"]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        const json before = Figures();
        ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));  // current again after the figures were read
        ASSERT_TRUE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
        c.change();
        const std::uint64_t runs = CTAPComputationRunCount();
        EXPECT_FALSE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
        ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
        EXPECT_EQ(CTAPComputationRunCount(), runs + 2);
        EXPECT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
        EXPECT_EQ(CTAPComputationRunCount(), runs + 2);
        c.expect(before, Figures());
        // Put the stored option back for the next case.
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressTradeComputation(false, true);
        ASSERT_TRUE(options.Save());
    }
}

// A setting written to KQ.INI by this process, and a client loaded afresh, each count as a change.
TEST_F(ComputeOnceTest, AnIniWriteOrAFreshLoadIsAChange) {
    Load();
    ASSERT_TRUE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
    ASSERT_TRUE(kq::IniSetString("TEST", "VALUE", "1"));
    EXPECT_FALSE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
    ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    EXPECT_TRUE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
    ClientSetup(&g_CTaxCurrency).FreeCTAPData(&g_CTaxCurrency);
    EXPECT_FALSE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
}

}  // namespace
