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
#include "records/client/ReadAccountTotals.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ClientTransactions.h"
#include "records/client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "screens/instalments/QuarterlyInstalmentWarningUI.h"
#include "records/computation/ResultRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "screens/navigation/ClientWarnings.h"
#include "outputs/ct600/CT600MainPages.h"
#include "practice/QuarterlyInstalmentPayments.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "suite/toolbar.h"
#include "winctl/window.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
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
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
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

// The warning says what the workings find: instalments are due from a company whose profits are above the
// threshold, unless it is large for the first time with profits up to £10 million. The company's first CTAP has no
// CTAP or period before it, so it is large for the first time until the instalments form keeps the tick "Large in
// the twelve months before".
TEST_F(InstalmentWarningTest, TheWarningIsDueFromTheThresholdWithoutPaymentsUnderTheCTAPsEnd) {
    ctap_datastruct* first = GetCTAPDataForCTAP(6);
    const long period = static_cast<long>(g_CTaxCurrency.period_id);
    struct Case {
        const char* name;
        bool largeBefore;
        double profits;
        bool expected;
    };
    const Case cases[] = {{"first time: above the threshold", false, 1500000.01, false},
                          {"first time: at the first-time limit", false, 10000000.0, false},
                          {"first time: above the first-time limit", false, 10000000.01, true},
                          {"equal to the threshold: not above it", true, 1500000.0, false},
                          {"above it", true, 1500000.01, true},
                          {"a penny below", true, 1499999.99, false},
                          {"no profits", true, 0.0, false},
                          {"a loss", true, -5000.0, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(practice::StoreLargeBefore(client_, period, 6, c.largeBefore));
        first->pcct = c.profits;
        EXPECT_EQ(Due(6), c.expected) << c.name;
    }
    first->pcct = 1500000.01;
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
    // The first CTAP as the instalments form left it: large in the twelve months before. The second follows its
    // first CTAP, large with profits above that CTAP's threshold.
    ASSERT_TRUE(practice::StoreLargeBefore(client_, period, 6, true));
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

namespace {

using ClientWarningsTest = InstalmentWarningTest;

std::vector<ClientWarningId> Fired(const std::vector<ClientWarningId>& ids) {
    const CTaxClientWarningsCheck check(&g_CTaxCurrency, g_CTaxCurrency.period_id);
    return check.GetWarningsForClient(ids);
}

TEST_F(ClientWarningsTest, TestsAreRegisteredInTheirOrderWithTheirFlags) {
    const CTaxClientWarningsCheck check(&g_CTaxCurrency, g_CTaxCurrency.period_id);
    std::vector<int> ids;
    std::vector<int> unflagged;
    for (const auto& [id, flag] : check.RegisteredWarnings()) {
        ids.push_back(id);
        if (!flag) unflagged.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 7, 3, 6, 11, 12, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(unflagged, (std::vector<int>{15, 16}));
    // Every tested id has its caption, and the screen lists them in the same order.
    std::vector<int> captioned;
    for (const auto& row : g_ClientWarningCaptions) captioned.push_back(row.second);
    EXPECT_EQ(captioned, (std::vector<int>{2, 3, 4, 6, 7, 11, 12, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
}

TEST_F(ClientWarningsTest, ProfitsIncludedBeyondTheProfitsChargeableOfAnyCTAP) {
    CT600Struct* second = GetCT600StructForCTAP(7);
    ASSERT_NE(second, nullptr);
    struct Case {
        const char* name;
        double ni;
        double ring_fence;
        double chargeable;
        std::vector<ClientWarningId> expected;
    };
    const Case cases[] = {
        {"both within", 400.0, 500.0, 1000.0, {}},
        {"together equal", 400.0, 600.0, 1000.0, {}},
        {"together a penny over: 22 alone", 400.0, 600.01, 1000.0, {kWarningRingFenceAndNIProfits}},
        {"Northern Ireland alone over",
         1000.01,
         0.0,
         1000.0,
         {kWarningNIProfits, kWarningRingFenceAndNIProfits}},
        {"ring fence over with a loss",
         10.0,
         10.0,
         -5.0,
         {kWarningNIProfits, kWarningRingFenceProfits, kWarningRingFenceAndNIProfits}},
    };
    const std::vector<ClientWarningId> asked = {kWarningNIProfits, kWarningRingFenceProfits,
                                                kWarningRingFenceAndNIProfits};
    for (const Case& c : cases) {
        second->deductions_and_reliefs.NorthernIrelandProfitsIncluded = c.ni;
        second->deductions_and_reliefs.RingFencedProfitsIncluded = c.ring_fence;
        second->deductions_and_reliefs.profits = c.chargeable;
        EXPECT_EQ(Fired(asked), c.expected) << c.name;
    }
}

TEST_F(ClientWarningsTest, InstalmentsNoRatesAndNorthernIrelandDataFireForTheLoadedClient) {
    g_ComputeCTAPCode = 6;
    GetCTAPDataForCTAP(6)->pcct = 12000000.0;  // large even for the first time
    EXPECT_EQ(Fired({kWarningQuarterlyInstalments, kWarningNoTaxRates}),
              std::vector<ClientWarningId>{kWarningQuarterlyInstalments});
    Add(EndOf(6), 16);
    EXPECT_TRUE(Fired({kWarningQuarterlyInstalments}).empty()) << "a payment under the CTAP's end";

    // A period starting before the first tax rates on file.
    const fpw_DATE_VALUE start = g_CTaxCurrency.period_start;
    ASSERT_NE(g_CTaxCurrency.account_period, nullptr);
    EXPECT_TRUE(Fired({kWarningNoTaxRates}).empty());
    g_CTaxCurrency.period_start.SetDay(static_cast<std::int32_t>(Day("1950-01-01")));
    EXPECT_EQ(Fired({kWarningNoTaxRates}), std::vector<ClientWarningId>{kWarningNoTaxRates});
    g_CTaxCurrency.period_start = start;

    // Northern Ireland page data counts only with the trading-activity tick.
    CT600Struct* first = GetCT600StructForCTAP(6);
    first->northern_ireland.has_data = 1;
    EXPECT_TRUE(Fired({kWarningNIData}).empty());
    first->company_information.ni_trading_activity = 1;
    EXPECT_EQ(Fired({kWarningNIData}), std::vector<ClientWarningId>{kWarningNIData});
    // Sterling postings never fire the exchange-rate warning.
    EXPECT_TRUE(Fired({kWarningExchangeRates, kWarningPostingDate}).empty());
}

// The return's instalment boxes (630, 631) take the workings' finding for a CTAP whose Indicators page was never
// kept; a size the page keeps stands, with a client warning while the workings find otherwise.
TEST_F(ClientWarningsTest, TheReturnsInstalmentSizeFollowsTheWorkingsUnlessKeyedAndAKeyedOneThatDiffersIsWarned) {
    g_ComputeCTAPCode = 6;
    const long period = static_cast<long>(g_CTaxCurrency.period_id);
    ASSERT_TRUE(practice::StoreLargeBefore(client_, period, 6, true));
    CT600Struct* first = GetCT600StructForCTAP(6);
    ASSERT_NE(first, nullptr);
    const auto sizeOnTheReturn = [&] {
        ResetIndicatorsState();
        first->indicators.loaded = 0;
        static_cast<void>(ReadIndicators(6));
        return GetCT600Indicators(*first).instalments;
    };
    const struct {
        const char* name;
        double profits;
        std::int32_t size;
    } found[] = {{"not large", 1000000.0, 0}, {"large", 2000000.0, 1}, {"very large", 20000000.01, 2}};
    for (const auto& c : found) {
        GetCTAPDataForCTAP(6)->pcct = c.profits;
        EXPECT_EQ(sizeOnTheReturn(), c.size) << c.name;
        EXPECT_TRUE(Fired({kWarningInstalmentSize}).empty()) << c.name << ": nothing keyed, nothing to warn of";
    }

    // The page keeps "Very large company" for a large company: the return says so, and the client is warned.
    GetCTAPDataForCTAP(6)->pcct = 2000000.0;
    CT600IndicatorFigures keyed = GetCT600Indicators(*first);
    keyed.instalments = 2;
    SetCT600Indicators(*first, keyed);
    ASSERT_EQ(WriteIndicators(6), 1);
    EXPECT_EQ(sizeOnTheReturn(), 2);
    EXPECT_EQ(Fired({kWarningInstalmentSize}), std::vector<ClientWarningId>{kWarningInstalmentSize});
    keyed.instalments = 1;
    SetCT600Indicators(*first, keyed);
    ASSERT_EQ(WriteIndicators(6), 1);
    EXPECT_EQ(sizeOnTheReturn(), 1);
    EXPECT_TRUE(Fired({kWarningInstalmentSize}).empty()) << "the page and the workings agree";
}

// The client's load reads the Indicators page before its CTAPs are computed: the answer the return carries is worked
// out as the CT600 asks it, from the computation as it then stands, not kept from the read. Regulations 1998 reg 3:
// £2,000,000 is above the £1,500,000 threshold (large, the company large the year before), £25,000,000 above
// £20,000,000 (very large).
TEST_F(ClientWarningsTest, TheReturnsInstalmentAnswerIsWorkedOutWhenAskedNotWhenThePageWasRead) {
    g_ComputeCTAPCode = 6;
    ASSERT_TRUE(practice::StoreLargeBefore(client_, static_cast<long>(g_CTaxCurrency.period_id), 6, true));
    ctap_datastruct* result = GetCTAPDataForCTAP(6);
    CT600Struct* first = GetCT600StructForCTAP(6);
    ASSERT_NE(first, nullptr);
    result->pcct = 2000000.0;
    ResetIndicatorsState();
    first->indicators.loaded = 0;
    const auto computed = result->computed;
    ASSERT_EQ(computed, 1);
    result->computed = 0;  // the page is read before the CTAP's computation
    static_cast<void>(ReadIndicators(6));
    EXPECT_EQ(GetCT600Indicators(*first).instalments, 0) << "no finding without a computation";
    result->computed = computed;
    EXPECT_EQ(ReturnInstalmentAnswer(6), 1);
    EXPECT_EQ(GetCT600Indicators(*first).instalments, 1) << "the block the CT600's pages read";
    result->pcct = 25000000.0;
    EXPECT_EQ(ReturnInstalmentAnswer(6), 2);
    result->pcct = 1000000.0;
    EXPECT_EQ(ReturnInstalmentAnswer(6), 0);
}

class RecordingWarningsUI : public ClientWarningsUI {
public:
    using ClientWarningsUI::ClientWarningsUI;
    std::vector<ClientWarningId> handled;

protected:
    void HandleWarning(ClientWarningId& id) override { handled.push_back(id); }
};

TEST_F(ClientWarningsTest, TheScreenListsTheCaptionsAndADoubleClickHandlesThatRowsWarning) {
    RecordingWarningsUI screen({kWarningNoTaxRates, kWarningQuarterlyInstalments}, g_ClientWarningCaptions);
    EXPECT_EQ(screen.title(), "Client Warnings");
    HWND list = GetDlgItem(screen.window(), static_cast<int>(kClientWarningsList));
    ASSERT_NE(list, nullptr);
    const wp::ListViewModel* model = wp_listview(list);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rows.size(), 2u);
    EXPECT_EQ(model->RowText(0), "No Tax Rates Available");
    EXPECT_EQ(model->RowText(1), "Quarterly Instalment payments required");
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = list;
    nm.hdr.idFrom = static_cast<UINT_PTR>(kClientWarningsList);
    nm.hdr.code = NM_CLICK;
    nm.iItem = 1;
    const auto send = [&] {
        return screen.dialog_procedure(WM_NOTIFY, static_cast<unsigned long>(kClientWarningsList),
                                       reinterpret_cast<long>(&nm));
    };
    EXPECT_FALSE(send());
    EXPECT_TRUE(screen.handled.empty()) << "a single click only selects";
    nm.hdr.code = NM_DBLCLK;
    EXPECT_TRUE(send());
    nm.iItem = 2;  // past the last row
    EXPECT_TRUE(send());
    nm.iItem = -1;
    EXPECT_TRUE(send());
    EXPECT_EQ(screen.handled, std::vector<ClientWarningId>{kWarningQuarterlyInstalments});
}

}  // namespace
