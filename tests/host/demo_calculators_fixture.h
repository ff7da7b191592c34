// The demo practice imported into a data folder, and each client loaded in this process as the module loads it, for
// the tests that hold the computation report's calculators against what `ctax compute --json` printed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "demo_in_process.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "useragent/agents.h"
#include "../module/shell/loaded_client.h"

namespace ctaxtest {

// One CTAP of a demo client: the loaded CTAP, its return record and the figures `ctax compute --json` gave it.
struct ComputedCTAP {
    const host::ClientSummary& client;
    int number;
    CCTAP* ctap;
    CT600Struct* return_record;
    const nlohmann::json& figures;
};

class DemoCalculatorsTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        kq::SetDataFolder(dir_.string());
    }
    void TearDown() override {
        ReleaseLoadedClient();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    // Loads the client's latest period as the module does (its return set up, every CTAP computed).
    static void Load(const host::ClientSummary& c) {
        ReleaseLoadedClient();
        ctaxtest::PutLatestPeriodOnToolbar(c);
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
        OpenModuleFiles();
        ClientSetup setup(&g_CTaxCurrency);
        ASSERT_EQ(setup.ProcessLoadClientResult(setup.SelectCtaxClient(true), &g_CTaxCurrency), LoadClientLoaded);
        ASSERT_TRUE(setup.SetUpCT600Structure(true));
    }

    // For every demo client: `ctax compute --json`, then the client loaded here and `each` called for every CTAP
    // with the figures printed for it. `loaded` runs once per client after its load. Answers the CTAPs seen.
    int ForEachComputedCTAP(const std::function<void(const ComputedCTAP&)>& each,
                            const std::function<void(const host::ClientSummary&)>& loaded = nullptr) {
        int seen = 0;
        for (const host::ClientSummary& c : host::ListClients()) {
            SCOPED_TRACE(c.id);
            const Result run = Ctax("compute " + Q(dir_) + " --client " + c.id + " --json");
            EXPECT_EQ(run.code, 0) << run.err;
            const nlohmann::json computed = nlohmann::json::parse(run.out, nullptr, false);
            EXPECT_FALSE(computed.is_discarded()) << run.out;
            if (run.code != 0 || computed.is_discarded()) continue;
            const nlohmann::json& ctaps = computed["ctaps"];

            Load(c);
            if (::testing::Test::HasFatalFailure() || g_CTaxCurrency.account_period == nullptr) {
                ADD_FAILURE() << "the client could not be loaded";
                continue;
            }
            if (loaded) loaded(c);
            CCTAPCollection* collection = g_CTaxCurrency.account_period->GetCTAPCollection();
            EXPECT_EQ(static_cast<std::size_t>(collection->GetNumberOfCTAPs()), ctaps.size());
            for (int n = 1; n <= collection->GetNumberOfCTAPs() && static_cast<std::size_t>(n) <= ctaps.size(); ++n) {
                SCOPED_TRACE("CTAP " + std::to_string(n));
                CCTAP* ctap = collection->Get(static_cast<CTAPNo>(n));
                if (ctap == nullptr) {
                    ADD_FAILURE() << "no CTAP";
                    continue;
                }
                const auto code =
                    static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()));
                each(ComputedCTAP{c, n, ctap, GetCT600StructForCTAP(code), ctaps[static_cast<std::size_t>(n - 1)]});
                ++seen;
            }
        }
        return seen;
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
};

}  // namespace ctaxtest
