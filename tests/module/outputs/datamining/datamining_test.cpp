// The data-mining extract and record on small practices: which periods a run computes and in what order, the
// marker of a client without records, the practice manager's stop, nested preparation, and the summary's fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Practice.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustax/xsdsearch.h"
#include "bustaxperiod/LogicalLock.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "practice/addressbook.h"
#include "practice/datamining.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "taxdata/daynumber.h"
#include "useragent/agents.h"
#include "../../shell/loaded_client.h"

namespace fs = std::filesystem;

namespace {

// A company with one twelve-month period for each year end given (31 March), a trading profit in each.
std::string Company(const std::string& id, int firstYearEnd, int periods) {
    std::ostringstream s;
    s << R"({"id":")" << id << R"(","name":"Company )" << id << R"(","company_number":"0)" << firstYearEnd
      << R"(1","tax_reference":"12345)" << firstYearEnd << R"(","incorporated":")" << firstYearEnd - 2
      << R"(-01-10","trade_began":")" << firstYearEnd - 2
      << R"(-02-01","address":["1 High Street","","Leeds","","","LS1 1AA"],"business_type":8002,)"
      << R"("accounts":[{"number":1000,"description":"Sales"},{"number":3000,"description":"Wages"}],"periods":[)";
    for (int i = 0; i < periods; ++i) {
        const int end = firstYearEnd + i;
        s << (i ? "," : "") << R"({"start":")" << end - 1 << R"(-04-01","end":")" << end
          << R"(-03-31","totals":{"1000":)" << 100000 + 1000 * i << R"(,"3000":-40000}})";
    }
    s << "]}";
    return s.str();
}

std::string PracticeOf(const std::vector<std::string>& companies) {
    std::string text = R"({"clients":[)";
    for (size_t i = 0; i < companies.size(); ++i) text += (i ? "," : "") + companies[i];
    return text + "]}";
}

class DataMiningTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_mine_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        paco110_set_answers({});
        ptca015_clear();
    }
    void TearDown() override {
        while (DataMiningUseCount() > 0) (void)ct_free_data_mining();
        ctaxtest::ReleaseLoadedClient();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
        fs::remove(dir_.string() + ".json");
    }

    void Build(const std::vector<std::string>& companies, bool installSchema = true) {
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        if (installSchema) {
            ASSERT_TRUE(InstallCT600Schemas(std::string(CTAX_SOURCE_DIR) + "/data/hmrc", GetTkConf()->head, &error))
                << error;
        }
        const std::string file = dir_.string() + ".json";
        std::ofstream(file) << PracticeOf(companies);
        host::Practice practice;
        ASSERT_TRUE(host::LoadPractice(file, &practice, &error)) << error;
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        for (const host::ClientSummary& c : host::ListClients()) clients_[c.id] = c;
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
    }

    // The end dates of the client's CTAP records in the table (not its marker or request).
    std::set<long> MinedEnds(const std::string& id) {
        std::set<long> ends;
        DataMiningTable table;
        EXPECT_TRUE(table.SetKey(clients_.at(id).client_no, 1));
        for (int st = table.fa_get(kBtGetGreaterEqual); st == kBsOk; st = table.fa_get(kBtGetNext)) {
            DVAR1460_KEYBUF k;
            std::memcpy(&k, table.buff_pointer(), sizeof k);
            if (k.client_no != clients_.at(id).client_no || k.date >= kDataMiningRequestDate) break;
            ends.insert(k.date);
        }
        return ends;
    }
    bool HasRecord(const std::string& id, std::uint32_t date) {
        DataMiningTable table;
        return table.Exists(clients_.at(id).client_no, date);
    }
    std::int32_t Mine(const std::string& id) {
        return ct_set_data_mining(static_cast<std::int32_t>(clients_.at(id).client_no));
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    std::map<std::string, host::ClientSummary> clients_;
};

TEST_F(DataMiningTest, TwelvePeriodsMineTheTenNewestAndASecondRunRewritesNothingUnchanged) {
    Build({Company("TWELVE", 2012, 12)});
    ASSERT_EQ(clients_.at("TWELVE").periods.size(), 12u);
    (void)ct_init_data_mining();
    EXPECT_EQ(Mine("TWELVE"), 1);
    const ctax::MiningRun run = ctax::LastMiningRun();
    EXPECT_EQ(run.periods_computed, 10);
    EXPECT_EQ(run.records_written, 10);
    EXPECT_EQ(run.periods_failed, 0);
    std::set<long> expected;
    for (size_t i = 2; i < 12; ++i) expected.insert(clients_.at("TWELVE").periods[i].second);
    EXPECT_EQ(MinedEnds("TWELVE"), expected);  // the two oldest periods are never mined
    EXPECT_FALSE(HasRecord("TWELVE", kDataMiningMarkerDate));
    EXPECT_EQ(g_DataMiningRun, false);

    // The ten mined periods are computed again to keep their records up to their figures; none changed, so none is
    // written, and the two oldest periods stay unmined.
    EXPECT_EQ(Mine("TWELVE"), 1);
    EXPECT_EQ(ctax::LastMiningRun().periods_computed, 10);
    EXPECT_EQ(ctax::LastMiningRun().records_written, 0);
    EXPECT_EQ(MinedEnds("TWELVE"), expected);
    // The run leaves nothing loaded or locked behind.
    for (const std::uint32_t id : clients_.at("TWELVE").period_ids)
        EXPECT_FALSE(CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &id, 4)) << id;
    EXPECT_EQ(std::uint32_t{g_CTaxCurrency.client_ref.client_no}, 0u);
    EXPECT_EQ(g_CTaxCurrency.ctap_data, nullptr);
}

TEST_F(DataMiningTest, PeriodsAreMinedNewestFirstAndANegativeQueueAnswerEndsTheRun) {
    Build({Company("FIVE", 2019, 5)});
    const auto& periods = clients_.at("FIVE").periods;
    (void)ct_init_data_mining();
    // Two CTAPs written, then the manager stops at the third: that period stays unwritten and the run ends there.
    paco110_set_answers({0, 0, -1});
    EXPECT_EQ(Mine("FIVE"), 0);
    EXPECT_TRUE(ctax::LastMiningRun().stopped);
    EXPECT_EQ(ctax::LastMiningRun().periods_computed, 3);
    EXPECT_EQ(MinedEnds("FIVE"), (std::set<long>{periods[4].second, periods[3].second}));
    EXPECT_FALSE(HasRecord("FIVE", kDataMiningMarkerDate));  // a stopped run writes no marker

    // The next run mines the three periods without a record, and computes the two mined again (their figures are
    // as they were: nothing is rewritten).
    paco110_set_answers({});
    EXPECT_EQ(Mine("FIVE"), 1);
    EXPECT_EQ(ctax::LastMiningRun().periods_computed, 5);
    EXPECT_EQ(ctax::LastMiningRun().records_written, 3);
    EXPECT_EQ(MinedEnds("FIVE").size(), 5u);
}

// A record written before the figures it states (here, with no client loaded: an all-zero summary) is brought up
// to them by the next run, as the older periods are mined.
TEST_F(DataMiningTest, AMinedNewestPeriodIsBroughtUpToItsFiguresAndOlderOnesAreMined) {
    Build({Company("THREE", 2021, 3)});
    const auto& periods = clients_.at("THREE").periods;
    {
        DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("THREE").client_no), 6);
        ASSERT_EQ(writer.InsertDataMiningRecord(static_cast<std::int32_t>(periods[2].second)), kBsOk);
    }
    (void)ct_init_data_mining();
    EXPECT_EQ(Mine("THREE"), 1);
    EXPECT_EQ(ctax::LastMiningRun().periods_computed, 3);
    EXPECT_EQ(ctax::LastMiningRun().records_written, 3);
    EXPECT_EQ(MinedEnds("THREE").size(), 3u);
    DataMiningTable table;
    ASSERT_TRUE(table.SetKey(clients_.at("THREE").client_no, static_cast<std::uint32_t>(periods[2].second)));
    ASSERT_EQ(table.fa_geteq(), kBsOk);
    DVAR1460_CTTOTS_TLD stored;
    ASSERT_EQ(table.xfa_unpack(&stored), 0);
    // The newest year to 31 March 2023: sales of 102,000 less wages of 40,000, 62,000 at 19% (FY2022): 11,780.
    EXPECT_DOUBLE_EQ(stored.Get<double>(dm::kProfitsChargeable), 62000.0);
    EXPECT_DOUBLE_EQ(stored.Get<double>(dm::kCorporationTaxChargeable), 11780.0);
    EXPECT_EQ(Mine("THREE"), 1);
    EXPECT_EQ(ctax::LastMiningRun().records_written, 0);
}

TEST_F(DataMiningTest, AClientWithoutRecordsHasItsMarkerWrittenAndDeletedByTurns) {
    Build({Company("ONE", 2021, 1)});
    // A client number with no accounting period: nothing of it can be mined.
    const std::uint32_t none = clients_.at("ONE").client_no + 1000;
    (void)ct_init_data_mining();
    const std::int32_t answers[] = {0, 1, 0};
    DataMiningTable table;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ct_set_data_mining(static_cast<std::int32_t>(none)), answers[i]);
        EXPECT_EQ(table.Exists(none, kDataMiningMarkerDate), answers[i] == 0);
        EXPECT_EQ(ctax::LastMiningRun().records_written, 0);
    }
    // A request record goes with a run that ends normally; the other client's marker is untouched.
    EXPECT_EQ(Mine("ONE"), 1);
    std::memset(table.buff_pointer(), 0, sizeof(DVAR1460_REC));
    ASSERT_TRUE(table.SetKey(clients_.at("ONE").client_no, kDataMiningRequestDate));
    std::memcpy(table.buff_pointer(), table.key_pointer(), sizeof(DVAR1460_KEYBUF));
    ASSERT_EQ(table.fa_insert(), kBsOk);
    EXPECT_EQ(Mine("ONE"), 1);
    EXPECT_FALSE(HasRecord("ONE", kDataMiningRequestDate));
    EXPECT_FALSE(HasRecord("ONE", kDataMiningMarkerDate));
    EXPECT_EQ(MinedEnds("ONE").size(), 1u);
    EXPECT_TRUE(table.Exists(none, kDataMiningMarkerDate));
}

TEST_F(DataMiningTest, NestedPreparationOpensTheModuleFilesOnceAndAnUnmatchedFreeIsIgnored) {
    Build({Company("ONE", 2021, 1)});
    EXPECT_EQ(ct_free_data_mining(), 1);  // nothing prepared: ignored
    EXPECT_EQ(g_ModuleFilesOpenCount, 0);
    EXPECT_EQ(ct_init_data_mining(), 1);
    EXPECT_EQ(ct_init_data_mining(), 1);
    EXPECT_EQ(g_ModuleFilesOpenCount, 1);
    EXPECT_EQ(Mine("ONE"), 1);
    EXPECT_EQ(g_ModuleFilesOpenCount, 1);  // the run's own opens nest inside and are undone
    EXPECT_EQ(ct_free_data_mining(), 1);
    EXPECT_EQ(g_ModuleFilesOpenCount, 1);
    EXPECT_EQ(ct_free_data_mining(), 1);
    EXPECT_EQ(g_ModuleFilesOpenCount, 0);
    EXPECT_EQ(ct_free_data_mining(), 1);
    EXPECT_EQ(g_ModuleFilesOpenCount, 0);
}

// The summary of a computed period's first CTAP, filled by a writer on the loaded client.
class DataMiningSummaryTest : public DataMiningTest {
protected:
    void Load(const std::string& id) {
        const host::ClientSummary& c = clients_.at(id);
        (void)ct_init_data_mining();
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, c.client_no};
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(c.periods.back().second));
        g_CTaxCurrency.external_driver = 1;
        CTaxCompDriver driver;
        ASSERT_TRUE(driver.DoComputation(c.periods.back().second, 0, 0));
        g_CurrentCTAPCode = g_ComputeCTAPCode = 6;
        record_ = GetCT600StructForCTAP(6);
        ASSERT_NE(record_, nullptr);
    }
    CT600Struct* record_ = nullptr;
};

TEST_F(DataMiningSummaryTest, ReasonTextsComeFromTheInstalledSchemaWithinItsList) {
    Build({Company("ONE", 2021, 1)});
    Load("ONE");
    struct Case {
        std::uint16_t accountsReason;
        std::uint16_t accountsTick;
        std::uint16_t computationsReason;
        const char* accountsText;
        const char* computationsText;
    };
    const Case cases[] = {
        {3, 0, 0, "Not within charge to CT", ""},
        {1, 0, 0, "Submitted with accompanying return", ""},
        {7, 0, 0, "PDF accounts attached with explanation", ""},
        {8, 0, 0, "", ""},       // beyond the list: left empty
        {65535, 0, 0, "", ""},
        {3, 1, 0, "", ""},       // accounts for the period are ticked: no reason
        {0, 0, 2, "", "Company in liquidation"},
        {0, 0, 7, "", ""},       // the computations list has six items
    };
    const XSDSearch xsd(GetTkConf()->head, kCT600SchemaRelativePath);
    ASSERT_TRUE(xsd.isLoaded());
    ASSERT_EQ(xsd.GetXSDEnumerationItemList("NoAccountsReason", true).size(), 7u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountsReason);
        record_->summary.no_accounts_reason = c.accountsReason;
        record_->summary.accounts_for_return_period = c.accountsTick;
        record_->summary.no_computation_reason = c.computationsReason;
        record_->summary.computation_for_return_period = c.computationsReason == 0 ? 1 : 0;
        DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("ONE").client_no), 6);
        writer.FillDataMiningSummary();
        EXPECT_STREQ(writer.Summary().Text(dm::kNoAccountsReason), c.accountsText);
        EXPECT_STREQ(writer.Summary().Text(dm::kNoComputationsReason), c.computationsText);
    }
}

TEST_F(DataMiningSummaryTest, WithoutTheSchemaTheReasonStaysEmptyAndTheRecordIsWritten) {
    Build({Company("ONE", 2021, 1)}, false);
    Load("ONE");
    record_->summary.no_accounts_reason = 3;
    DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("ONE").client_no), 6);
    EXPECT_EQ(writer.RefreshCTAPRecord(), kBsOk);
    EXPECT_STREQ(writer.Summary().Text(dm::kNoAccountsReason), "");
    EXPECT_EQ(MinedEnds("ONE").size(), 1u);
}

TEST_F(DataMiningSummaryTest, TheRecordHoldsTheSummaryAndARefreshRewritesIt) {
    Build({Company("ONE", 2021, 1)});
    Load("ONE");
    const ctap_datastruct* result = GetCTAPDataForCTAP(6);
    ASSERT_NE(result, nullptr);
    const std::uint32_t end = static_cast<std::uint32_t>(result->ctap_end.GetDay());
    DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("ONE").client_no), 6);
    ASSERT_EQ(writer.RefreshCTAPRecord(), kBsOk);  // inserted
    const DVAR1460_CTTOTS_TLD first = writer.Summary();
    EXPECT_EQ(first.Get<std::int32_t>(dm::kFinancialYearOne), 2020);
    EXPECT_GT(first.Get<double>(dm::kTaxPayable), 0);
    EXPECT_DOUBLE_EQ(first.Get<double>(dm::kTaxPayable), record_->reconciliation.TaxPayable);

    record_->summary.no_accounts_reason = 3;
    record_->summary.accounts_for_return_period = 0;  // no accounts: the reason says why
    ASSERT_EQ(writer.RefreshCTAPRecord(), kBsOk);  // updated in place
    DataMiningTable table;
    ASSERT_TRUE(table.SetKey(clients_.at("ONE").client_no, end));
    ASSERT_EQ(table.fa_geteq(), kBsOk);
    DVAR1460_REC stored;
    std::memcpy(&stored, table.buff_pointer(), sizeof stored);
    EXPECT_EQ(std::uint32_t{stored.key.kind}, kDataMiningRecordKind);
    EXPECT_EQ(std::uint8_t{stored.key.client_kind}, kClientKindCompany);
    EXPECT_EQ(std::uint32_t{stored.key.date}, end);
    EXPECT_GT(std::uint32_t{stored.written.day}, 0u);
    DVAR1460_CTTOTS_TLD read;
    ASSERT_EQ(table.xfa_unpack(&read), 0);
    EXPECT_EQ(std::memcmp(read.bytes, writer.Summary().bytes, sizeof read.bytes), 0);
    EXPECT_STREQ(read.Text(dm::kNoAccountsReason), "Not within charge to CT");
    EXPECT_EQ(MinedEnds("ONE").size(), 1u);
}

TEST_F(DataMiningSummaryTest, RepaymentCodeNoLeavesTheRepaymentFieldsAtZero) {
    Build({Company("ONE", 2021, 1)});
    Load("ONE");
    record_->summary.repayment_claimed = 23;
    DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("ONE").client_no), 6);
    writer.FillDataMiningSummary();
    for (std::size_t o = dm::kRepaymentsFirst; o <= dm::kRepaymentsLast; o += 8) EXPECT_EQ(writer.Summary().Get<double>(o), 0) << o;
    EXPECT_EQ(writer.Summary().bytes[dm::kRepaymentDue], 0);
    record_->summary.repayment_claimed = 22;
    writer.FillDataMiningSummary();
    EXPECT_EQ(writer.Summary().bytes[dm::kRepaymentDue], 1);
}

TEST_F(DataMiningSummaryTest, ACTAPWithoutAReturnRecordHasAnAllZeroSummary) {
    Build({Company("ONE", 2021, 1)});
    Load("ONE");
    DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("ONE").client_no), 14);  // a fourth CTAP
    writer.FillDataMiningSummary();
    const DVAR1460_CTTOTS_TLD zero{};
    EXPECT_EQ(std::memcmp(writer.Summary().bytes, zero.bytes, sizeof zero.bytes), 0);
    EXPECT_EQ(writer.RefreshCTAPRecord(), kBsKeyNotFound);  // no result record: nothing written
    EXPECT_TRUE(MinedEnds("ONE").empty());
}

TEST_F(DataMiningSummaryTest, AReportRunRefreshesItsCTAPOnlyWhenTracked) {
    Build({Company("ONE", 2021, 1)});
    Load("ONE");
    g_CTaxCurrency.report_status = 3;
    EXPECT_EQ(RefreshDataMiningAfterRun(true), kBsOk);  // abandoned: nothing
    EXPECT_TRUE(MinedEnds("ONE").empty());
    g_CTaxCurrency.report_status = 1;
    EXPECT_EQ(RefreshDataMiningAfterRun(false), kBsOk);
    EXPECT_TRUE(MinedEnds("ONE").empty());
    g_CTaxCurrency.report_status = 3;
    EXPECT_EQ(RefreshDataMiningAfterRun(false), kBsOk);
    EXPECT_EQ(MinedEnds("ONE").size(), 1u);
    ASSERT_EQ(ptca015_notices().size(), 1u);
    EXPECT_EQ(ptca015_notices()[0].client_no, clients_.at("ONE").client_no);
    EXPECT_EQ(ptca015_notices()[0].ctap_end, static_cast<std::uint32_t>(clients_.at("ONE").periods[0].second));
}

TEST_F(DataMiningSummaryTest, WithoutTheTableNothingIsWrittenAndTheFailureIsReported) {
    Build({Company("ONE", 2021, 1)});
    Load("ONE");
    // The table's file is gone (taken away while the client was loaded): it cannot be opened.
    ASSERT_TRUE(fs::remove(fs::path(GetDBPath()) / "dvar1460.kql"));
    DataMiningTable table;
    ASSERT_FALSE(table.fa_is_open());
    EXPECT_FALSE(table.SetKey(clients_.at("ONE").client_no, 1));
    EXPECT_FALSE(table.Exists(clients_.at("ONE").client_no, 1));

    DataMiningWriter writer(static_cast<std::int32_t>(clients_.at("ONE").client_no), 6);
    EXPECT_EQ(writer.RefreshCTAPRecord(), kBsFileNotOpen);
    EXPECT_EQ(writer.InsertDataMiningRecord(1), kBsFileNotOpen);
    EXPECT_EQ(writer.ToggleClientDataMiningMarker(), 0);
    // The report run's refresh in the practice manager's mode passes the failure on and tells nobody.
    g_CTaxCurrency.report_status = 3;
    EXPECT_EQ(RefreshDataMiningAfterRun(false), kBsFileNotOpen);
    EXPECT_TRUE(ptca015_notices().empty());
}

}  // namespace
