// The previous-period figures on the demo practice: the comparative CTAP computed through a driver run, the
// financial-year split and the due dates, and the loaded client given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Practice.h"
#include "../../host/demo_in_process.h"
#include "records/client/ReadAccountTotals.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "computation/ClientAccountFigures.h"
#include "computation/CompDriver.h"
#include "records/computation/ResultRecord.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/dates.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "loaded_client.h"

namespace fs = std::filesystem;

namespace {

class PreviousPeriodFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_prev_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NO_FATAL_FAILURE(ctaxtest::MakeDemoFolder(dir_));
        for (const host::ClientSummary& c : host::ListClients()) clients_[c.id] = c;
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
        OpenModuleFiles();
    }
    void TearDown() override {
        ctaxtest::ReleaseLoadedClient();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    // Loads the client's n-th period (from 0) as the module holds it when another module asks.
    void Load(const std::string& id, size_t n) {
        const host::ClientSummary& c = clients_.at(id);
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = static_cast<std::uint32_t>(n + 1);
        toolbar->business_no = c.client_no;
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, c.client_no};
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(c.periods[n].second));
        g_CTaxCurrency.external_driver = 1;
        CTaxCompDriver driver;
        ASSERT_TRUE(driver.DoComputation(c.periods[n].second, 0, 0));
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    std::map<std::string, host::ClientSummary> clients_;
};

TEST_F(PreviousPeriodFiguresTest, TheFirstPeriodHasNoComparativeButStillItsDueDates) {
    Load("SMALL04", 0);
    const host::ClientSummary& c = clients_.at("SMALL04");
    PMCO_INT_REF key{kClientKindCompany, c.client_no};
    ClientAccountFigures f;
    f.comparativeIncome = 123;  // cleared by the call
    EXPECT_FALSE(CTaxCompDriver::GetClientAccountPreviousAPFigures(key, c.period_ids[0], 6, f));
    EXPECT_EQ(f.comparativePeriod, -1);
    EXPECT_EQ(f.comparativeIncome, 0);
    EXPECT_EQ(f.comparativeCTAPCode, 0);
    // 2021 straddles 1 April: FY2020 and FY2021, 90 and 275 days.
    EXPECT_EQ(f.financialYear1, 2020);
    EXPECT_EQ(f.financialYear2, 2021);
    EXPECT_EQ(f.daysFY1Text, "90/365");
    EXPECT_EQ(f.daysFY2Text, "275/365");
    EXPECT_DOUBLE_EQ(f.fullRateFY1, 0.19);
    ASSERT_EQ(f.instalments.size(), 4u);
    EXPECT_EQ(f.instalments.front().date, civil::DayNumber(2021, 7, 14));
    EXPECT_EQ(f.instalments.back().date, civil::DayNumber(2022, 4, 14));
    EXPECT_EQ(f.ringFenceInstalments.size(), 3u);
    EXPECT_EQ(std::uint32_t{g_CTaxCurrency.client_ref.client_no}, c.client_no);
    EXPECT_EQ(g_CTaxCurrency.period_id, c.period_ids[0]);
}

TEST_F(PreviousPeriodFiguresTest, TheVeryLargeThresholdIsSharedWithThe51PercentGroupCompaniesAlone) {
    Load("SMALL04", 0);
    const host::ClientSummary& c = clients_.at("SMALL04");
    PMCO_INT_REF key{kClientKindCompany, c.client_no};
    ctap_datastruct* r = g_CTaxCurrency.ctap_data;
    ASSERT_NE(r, nullptr);
    // Profits of 100,000 for the test: the threshold is weighed against the loaded CTAP's total profits.
    const double profits = 100000.0;
    // 20,000,000 a year shared by N + 1 companies: N such that the company's share, 12 x 1,666,666 / (N + 1), is
    // below its profits makes it very large, its instalments due from the third month (14 March 2021).
    const auto many = static_cast<std::int32_t>(12 * 1666666.0 / profits) + 1;
    const struct {
        std::int32_t associates, group, apart;
        long firstDue;
    } cases[] = {
        {many, 0, 1, civil::DayNumber(2021, 7, 14)},   // associated companies only: not very large
        {0, many, 1, civil::DayNumber(2021, 3, 14)},   // 51% group companies: very large
        {many, 0, 0, civil::DayNumber(2021, 3, 14)},   // the one count of before stands for both
    };
    for (const auto& k : cases) {
        r->total_profits = profits;
        r->associates_fy1 = k.associates;
        r->group_companies = k.group;
        r->group_companies_apart = k.apart;
        ClientAccountFigures f;
        static_cast<void>(CTaxCompDriver::GetClientAccountPreviousAPFigures(key, c.period_ids[0], 6, f));
        ASSERT_EQ(f.instalments.size(), 4u);
        EXPECT_EQ(f.instalments.front().date, k.firstDue) << k.associates << " / " << k.group << " / " << k.apart;
        r = g_CTaxCurrency.ctap_data;
        ASSERT_NE(r, nullptr);
    }
}

TEST_F(PreviousPeriodFiguresTest, TheSecondPeriodTakesTheFirstPeriodsFiguresAndGivesTheClientBack) {
    Load("SMALL04", 1);
    const host::ClientSummary& c = clients_.at("SMALL04");
    const double pcct = g_CTaxCurrency.ctap_data->pcct;
    PMCO_INT_REF key{kClientKindCompany, c.client_no};
    ClientAccountFigures f;
    EXPECT_TRUE(CTaxCompDriver::GetClientAccountPreviousAPFigures(key, c.period_ids[1], 6, f));
    EXPECT_EQ(f.comparativePeriod, static_cast<std::int32_t>(c.period_ids[0]));
    EXPECT_EQ(f.postingEntryInList, 1);
    EXPECT_EQ(f.comparativeCTAPCode, 6);
    EXPECT_EQ(f.comparativeFinancialYear1, 2020);
    EXPECT_EQ(f.comparativeFinancialYear2, 2021);
    EXPECT_NEAR(f.comparativeDaysShareFY1, 90.0 / 365, 1e-12);
    EXPECT_DOUBLE_EQ(f.comparativeFullRateFY1, 0.19);
    // The first period made a trading loss of 15,000: no income and no tax to compare with.
    EXPECT_EQ(f.comparativeIncome, 0);
    EXPECT_EQ(f.comparativeMainTax, 0);
    // The loaded client and period are back, computed.
    EXPECT_EQ(g_CTaxCurrency.period_id, c.period_ids[1]);
    ASSERT_NE(g_CTaxCurrency.ctap_data, nullptr);
    EXPECT_EQ(g_CTaxCurrency.ctap_data->pcct, pcct);
}

TEST_F(PreviousPeriodFiguresTest, ACTAPWithinOneFinancialYearHasNoSecondYear) {
    Load("ACME01", 0);
    const host::ClientSummary& c = clients_.at("ACME01");
    PMCO_INT_REF key{kClientKindCompany, c.client_no};
    ClientAccountFigures f;
    EXPECT_FALSE(CTaxCompDriver::GetClientAccountPreviousAPFigures(key, c.period_ids[0], 6, f));
    EXPECT_EQ(f.financialYear1, 2023);
    EXPECT_EQ(f.financialYear2, 0);
    EXPECT_EQ(f.daysShareFY2, 0);
    EXPECT_EQ(f.daysFY2Text, "0/366");
    EXPECT_EQ(f.daysFY1Text, "366/366");
    EXPECT_DOUBLE_EQ(f.yearShareFY1, 1.0);  // a whole leap year counts 366 days
    EXPECT_EQ(f.marginalFractionFY1Text, "3/200");
}

}  // namespace
