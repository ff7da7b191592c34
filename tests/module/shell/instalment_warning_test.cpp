// The client transactions table and the quarterly-instalment warning on a practice imported the way the host
// imports it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Practice.h"
#include "accounts/ReadAccountTotals.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "client/Brokers.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "client/ClientSetup.h"
#include "client/ClientTransactions.h"
#include "client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "computation/QuarterlyInstalmentWarningUI.h"
#include "computation/ResultRecord.h"
#include "computation_report/CorpTaxComputationOptionsModel.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "sharedtypes/toolbar.h"
#include "shell/ClientReady.h"
#include "useragent/agents.h"
#include "loaded_client.h"

namespace fs = std::filesystem;

namespace {

long Day(const char* iso) {
    long d = 0;
    host::ParseIsoDate(iso, &d);
    return d;
}

class InstalmentWarningTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_instal_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::ClientSpec c;
        c.id = "BIG01";
        c.name = "Big Ltd";
        c.accounts = {{1000, 0, "Sales", 0}};
        host::PeriodSpec p;  // two CTAPs: to 31 December 2021 and to 30 June 2022
        p.start = Day("2021-01-01");
        p.end = Day("2022-06-30");
        p.totals = {{1000, 2000000.0}};
        c.periods.push_back(p);
        host::Practice practice;
        practice.clients = {c};
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        client_ = host::ListClients().at(0).client_no;
        GetPostingPath(posting_path, sizeof posting_path);
        OpenModuleFiles();
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        std::strcpy(toolbar->visible_id, "BIG01");
        std::strcpy(toolbar->chart_code, "ELTD");
        toolbar->posting_entry = 1;
        toolbar->business_no = client_;
        g_CTaxCurrency.client_ref = Key();
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(p.end));
        g_CTaxCurrency.external_driver = 1;
        CTaxCompDriver driver;
        ASSERT_TRUE(driver.DoComputation(p.end, 0, 0));
        ASSERT_NE(GetCTAPDataForCTAP(7), nullptr);
    }

    void TearDown() override {
        ctaxtest::ReleaseLoadedClient();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    PMCO_INT_REF Key() const { return PMCO_INT_REF{kClientKindCompany, client_}; }
    void Add(std::uint32_t keyValue, std::uint8_t type, double amount = 100) {
        ASSERT_TRUE(AddClientTransaction(Key(), keyValue, type, static_cast<std::uint32_t>(Day("2021-07-14")), amount));
    }
    bool Due(std::int32_t code) {
        CQuarterlyInstalmentWarningUI form(static_cast<std::int32_t>(client_),
                                           static_cast<std::int32_t>(g_CTaxCurrency.period_id), code);
        return form.IsQuarterlyInstalmentWarningNeeded();
    }
    static std::uint32_t EndOf(std::int32_t code) {
        return static_cast<std::uint32_t>(GetCTAPDataForCTAP(code)->ctap_end.GetDay());
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    std::uint32_t client_ = 0;
};

TEST_F(InstalmentWarningTest, TransactionsOfTypes16To20AreFoundUnderTheirOwnKeyOnly) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> types;
        bool expected;
    };
    const Case cases[] = {{"15 and 21 alone", {15, 21}, false},
                          {"a 20", {20}, true},
                          {"a 16", {16}, true},
                          {"a 25 after a 14", {14, 25}, false},
                          {"none", {}, false}};
    std::uint32_t key = 1000;
    for (const Case& c : cases) {
        ++key;
        for (std::uint8_t t : c.types) Add(key, t);
        EXPECT_EQ(ClientHasTransactionOfTypes16To20(Key(), key), c.expected) << c.name;
    }
    Add(2000, 18);
    EXPECT_FALSE(ClientHasTransactionOfTypes16To20(Key(), 2001)) << "another key";
    EXPECT_FALSE(ClientHasTransactionOfTypes16To20(PMCO_INT_REF{kClientKindCompany, client_ + 1}, 2000))
        << "another client";
}

TEST_F(InstalmentWarningTest, ClassesCollectTheirTypesWithAmountsAndDates) {
    for (std::uint8_t t : {14, 15, 16, 19, 20, 21, 24, 25}) Add(3000, t, t * 10.0);
    struct Case {
        int typeClass;
        std::vector<int> types;
    };
    const Case cases[] = {{1, {15, 16, 19, 21, 24}}, {2, {15}}, {3, {16, 19, 21, 24}}, {4, {}}, {0, {}}};
    for (const Case& c : cases) {
        std::vector<ClientTransaction> rows;
        CollectClientTransactions(Key(), 3000, rows, c.typeClass);
        std::vector<int> types;
        for (const ClientTransaction& r : rows) {
            types.push_back(r.type);
            EXPECT_EQ(r.amount, r.type * 10.0);
            EXPECT_EQ(r.date, static_cast<std::uint32_t>(Day("2021-07-14")));
        }
        EXPECT_EQ(types, c.types) << "class " << c.typeClass;
    }
}

TEST_F(InstalmentWarningTest, TheWarningIsDueFromTheThresholdWithoutPaymentsUnderTheCTAPsEnd) {
    ctap_datastruct* first = GetCTAPDataForCTAP(6);
    struct Case {
        const char* name;
        double profits;
        bool expected;
    };
    const Case cases[] = {{"equal to the threshold", 1500000.0, true},
                          {"above it", 1500000.01, true},
                          {"a penny below", 1499999.99, false},
                          {"no profits", 0.0, false},
                          {"a loss", -5000.0, false}};
    for (const Case& c : cases) {
        first->pcct = c.profits;
        EXPECT_EQ(Due(6), c.expected) << c.name;
    }
    first->pcct = 1500000.0;
    Add(EndOf(6), 15);  // a repayment does not count
    EXPECT_TRUE(Due(6));
    Add(EndOf(7), 17);  // a payment under the other CTAP's end does not count either
    EXPECT_TRUE(Due(6));
    Add(EndOf(6), 22);
    EXPECT_FALSE(Due(6));
}

TEST_F(InstalmentWarningTest, DismissalAndSuppressionsSilenceTheWarning) {
    GetCTAPDataForCTAP(6)->pcct = 2000000.0;
    GetCTAPDataForCTAP(7)->pcct = 2000000.0;
    const auto period = static_cast<std::int32_t>(g_CTaxCurrency.period_id);
    {
        // Leaving the form without the tick changes nothing; with it, that CTAP is dismissed for good.
        CQuarterlyInstalmentWarningUI form(static_cast<std::int32_t>(client_), period, 6);
        EXPECT_EQ(form.form_exit(), 0);
        EXPECT_TRUE(Due(6));
        form.tick().set(true);
        EXPECT_EQ(form.form_exit(), 0);
    }
    EXPECT_FALSE(Due(6));
    EXPECT_TRUE(Due(7));
    // The CTAP's own suppression of payment due dates.
    {
        CCorpTaxComputationOptionsModel options(client_, static_cast<std::uint32_t>(period), 7);
        options.setSuppressPaymentDueDateDetails(true, true);
        ASSERT_TRUE(options.Save());
    }
    EXPECT_FALSE(Due(7));
    {
        CCorpTaxComputationOptionsModel options(client_, static_cast<std::uint32_t>(period), 7);
        options.setSuppressPaymentDueDateDetails(false, true);
        ASSERT_TRUE(options.Save());
    }
    EXPECT_TRUE(Due(7));
    // Practice-wide suppression: no warning for any CTAP.
    ASSERT_TRUE(CComputationOptions::SaveSuppressPaymentDueDate(true));
    EXPECT_FALSE(Due(7));
    EXPECT_TRUE(CQuarterlyInstalmentWarningUI::IsPaymentDueDateSuppressed(static_cast<std::int32_t>(client_), period, 6));
    ASSERT_TRUE(CComputationOptions::SaveSuppressPaymentDueDate(false));
    EXPECT_TRUE(Due(7));
}

}  // namespace
