// `ctax compute --json` goes through the computation driver; its figures must be those of a direct load and
// computation of every CTAP of the same client and period.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "CtapJson.h"
#include "Practice.h"
#include "records/client/ReadAccountTotals.h"
#include "base/datafolder.h"
#include "records/client/Brokers.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "computation/ComputationCurrency.h"
#include "computation/CorporationTaxComputation.h"
#include "records/computation/ResultRecord.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "../module/shell/loaded_client.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class ComputeThroughDriverTest : public DataFolderTest {
protected:
    void TearDown() override {
        Release();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    static void Release() { ctaxtest::ReleaseLoadedClient(); }

    // The CTAPs of a direct load of the client's period (the n-th, from 0) and RunComputationForAllCTAPs.
    json DirectRun(const host::ClientSummary& client, size_t period) {
        Release();
        kq::SetDataFolder(dir_.string());
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, client.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, client.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = static_cast<std::uint32_t>(period + 1);
        toolbar->business_no = client.client_no;
        toolbar->liable_for_ct = 1;
        ua::UnattendedAgent agent;
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
        OpenModuleFiles();
        ClientSetup setup(&g_CTaxCurrency);
        int result = setup.ProcessLoadClientResult(setup.SelectCtaxClient(true), &g_CTaxCurrency);
        EXPECT_EQ(result, LoadClientLoaded) << client.id;
        json ctaps = json::array();
        if (result != LoadClientLoaded) return ctaps;
        EXPECT_TRUE(setup.SetUpCT600Structure(true));
        EXPECT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency)) << client.id;
        for (const ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) {
            ctaps.push_back(host::CtapFiguresJson(&g_CTaxCurrency, *r));
        }
        return ctaps;
    }
};

TEST_F(ComputeThroughDriverTest, EveryDemoCompanyPrintsTheFiguresOfADirectComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    const std::vector<host::ClientSummary> clients = host::ListClients();
    ASSERT_EQ(clients.size(), 7u);
    for (const host::ClientSummary& client : clients) {
        for (size_t p = 0; p < client.periods.size(); ++p) {
            SCOPED_TRACE(client.id + " period " + std::to_string(p));
            const Result r = Ctax("compute " + Q(dir_) + " --client " + client.id + " --period " +
                                  host::IsoDate(client.periods[p].second) + " --json");
            ASSERT_EQ(r.code, 0) << r.err;
            json driven = json::parse(r.out)["ctaps"];
            for (json& c : driven) {
                c.erase("start");  // the command adds the dates as ISO text; the record's own are compared
                c.erase("end");
            }
            const json direct = DirectRun(client, p);
            ASSERT_EQ(driven.size(), direct.size());
            EXPECT_FALSE(direct.empty());
            for (size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(driven[i], direct[i]) << "CTAP " << i + 1;
        }
    }
}

}  // namespace

namespace {

// `compute --json` states the 51% group companies by the computation's own rule, whatever the record holds: the count
// keyed apart (never below none), else the larger year's associated companies standing for them.
TEST(CtapJsonGroupCompanies, AreTheComputationsCount) {
    const struct {
        std::int32_t apart, group, fy1, fy2;
        long long counted;
    } cases[] = {
        {0, 0, 2, 3, 3},    // not yet kept apart: the larger year's associated companies
        {0, 7, 4, 1, 4},    // a count left in the record before it was kept apart does not stand
        {0, 0, -1, -2, 0},  // never below none
        {1, 4, 9, 9, 4},    // kept apart: the count keyed, whatever the associated companies
        {1, 0, 5, 5, 0},
        {1, -3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ctap_datastruct r{};
        r.group_companies_apart = c.apart;
        r.group_companies = c.group;
        r.associates_fy1 = c.fy1;
        r.associates_fy2 = c.fy2;
        SCOPED_TRACE(std::to_string(c.apart) + " " + std::to_string(c.group) + " " + std::to_string(c.fy1) + " " +
                     std::to_string(c.fy2));
        EXPECT_EQ(GroupCompaniesOf(r), c.counted);
        EXPECT_EQ(host::CtapToJson(r)["group_companies"].get<long long>(), c.counted);
    }
}

}  // namespace
