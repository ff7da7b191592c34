// The corporation-tax calculator over every demo company, and the research and development expenditure credit note
// of the tagged computation launched by the practice manager. After `ctax compute --json`, the client loaded in this
// process gives, CTAP by CTAP, the corporation tax chargeable and the marginal relief that the computation printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "busobjects/AboveTheLine.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "client/CTAPAccessors.h"
#include "client/ClientSetup.h"
#include "client/ModuleFiles.h"
#include "computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "useragent/agents.h"
#include "../module/shell/loaded_client.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class TaxCalculatorsDemoTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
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
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, c.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = static_cast<std::uint32_t>(c.periods.size());
        toolbar->business_no = c.client_no;
        toolbar->liable_for_ct = 1;
        GetPostingPath(posting_path, sizeof posting_path);
        OpenModuleFiles();
        ClientSetup setup(&g_CTaxCurrency);
        ASSERT_EQ(setup.ProcessLoadClientResult(setup.SelectCtaxClient(true), &g_CTaxCurrency), LoadClientLoaded);
        ASSERT_TRUE(setup.SetUpCT600Structure(true));
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
};

TEST_F(TaxCalculatorsDemoTest, TheChargeAndMarginalReliefAreTheComputations) {
    const std::vector<host::ClientSummary> clients = host::ListClients();
    ASSERT_FALSE(clients.empty());
    int ctapsSeen = 0;
    for (const host::ClientSummary& c : clients) {
        SCOPED_TRACE(c.id);
        const Result run = Ctax("compute " + Q(dir_) + " --client " + c.id + " --json");
        ASSERT_EQ(run.code, 0) << run.err;
        const json computed = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(computed.is_discarded()) << run.out;
        const json& ctaps = computed["ctaps"];

        Load(c);
        ASSERT_NE(g_CTaxCurrency.account_period, nullptr);
        CCTAPCollection* collection = g_CTaxCurrency.account_period->GetCTAPCollection();
        ASSERT_EQ(static_cast<std::size_t>(collection->GetNumberOfCTAPs()), ctaps.size());
        for (int n = 1; n <= collection->GetNumberOfCTAPs(); ++n) {
            SCOPED_TRACE("CTAP " + std::to_string(n));
            CCTAP* ctap = collection->Get(static_cast<CTAPNo>(n));
            ASSERT_NE(ctap, nullptr);
            const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()));
            const json& figures = ctaps[n - 1];
            CorpTaxCalcCorporationTax calc(&g_CTaxCurrency, ctap, GetCT600StructForCTAP(code));
            calc.Calculate();
            const double charge = calc.ncd_override != 0 ? calc.s13aa_amount : calc.corporation_tax_chargeable;
            EXPECT_NEAR(charge, figures["ct_chargeable"].get<double>(), 0.01);
            const double relief = calc.marginal_relief[0] + calc.marginal_relief[1] +
                                  calc.non_ring_fence_marginal_relief[0] + calc.non_ring_fence_marginal_relief[1];
            EXPECT_NEAR(relief, figures["marginal_relief"].get<double>(), 0.01);
            ++ctapsSeen;
        }
    }
    EXPECT_GT(ctapsSeen, 0);
}

TEST_F(TaxCalculatorsDemoTest, TheLaunchedComputationShowsTheExpenditureCreditNote) {
    host::ClientSummary acme;
    ASSERT_TRUE(host::FindClient("ACME01", &acme));
    Load(acme);
    AboveTheLineFigures f;
    f.QualifyingExpenditurePreApril2015 = 10000;
    f.QualifyingExpenditurePreApril2020 = 60000;
    f.QualifyingExpenditurePostApril2020 = 30000;
    f.AboveTheLineTaxCredit = 20000;
    AboveTheLineReportFigures r;
    r.ExpenditureCreditCarriedForward = 1500;
    r.ShouldPrintReport = true;
    ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f, r));
    ReleaseLoadedClient();

    const fs::path out = dir_ / "out";
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --event 1001 --out " + Q(out));
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<fs::path> documents;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".xhtml") documents.push_back(e.path());
    ASSERT_EQ(documents.size(), 1u) << run.out;
    const std::string document = Slurp(documents[0]);
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    EXPECT_NE(document.find(" RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT"), std::string::npos);
    EXPECT_NE(document.find("PayableRDCreditCalculationAmountToBeAppliedInDischargingAnyCTLiabilityOfAP"),
              std::string::npos);
    EXPECT_NE(document.find("PayableRDCreditCalculationAmountCarriedForwardToNextAP"), std::string::npos);
    EXPECT_NE(document.find("100,000.00"), std::string::npos);
}

}  // namespace
