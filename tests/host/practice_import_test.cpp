// The practice import end to end: what `ctax import` writes is what the module and its neighbours read, the demo
// practice's figures follow from its accounts, a loss is carried into the next period, and company information
// keyed through the module's menu is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "base/datafolder.h"
#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/PeriodData.h"
#include "busobjects/UITF40Adjustment.h"
#include "bustax/paths.h"
#include "capassets/CGTDevuCalculation.h"
#include "records/client/AccountPeriodSetup.h"
#include "companyinfo/CompanyDetails.h"
#include "ctax_runner.h"
#include "ncd/NCDAccountPeriod.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/daynumber.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

json ComputeJson(const fs::path& dir, const std::string& id, const std::string& period = "") {
    const Result r = Ctax("compute " + Q(dir) + " --client " + id + " --json" +
                          (period.empty() ? "" : " --period " + period));
    EXPECT_EQ(r.code, 0) << id << ": " << r.err;
    return json::parse(r.out, nullptr, false);
}

double Sum(const json& ctaps, const char* member) {
    double sum = 0;
    for (const json& c : ctaps) sum += c[member].get<double>();
    return sum;
}

// The trading profit of a period as the accounts give it: the net profit (the sum of the totals, credits
// positive), the depreciation added back, the disallowed expenses of the postings added back, the capital
// allowances of the assets treated on their own deducted, and the interest received taken out to be taxed as a loan
// relationship.
struct FromAccounts {
    double trading = 0;
    double interest = 0;
    double net_gains = 0;
};

FromAccounts WorkOut(const json& client, const json& period) {
    std::map<std::string, int> group;
    for (const json& a : client["accounts"]) group[std::to_string(a["number"].get<int>())] = a.value("group", 0);
    FromAccounts f;
    for (auto it = period["totals"].begin(); it != period["totals"].end(); ++it) {
        const double total = it.value().get<double>();
        f.trading += total;
        if (group[it.key()] == 305) f.trading -= total;
        if (group[it.key()] == 310) {
            f.trading -= total;
            f.interest += total;
        }
    }
    for (const json& p : period.value("postings", json::array()))
        if (p["type"] == 3) f.trading += p["amount"].get<double>();
    // The writing-down allowances of the assets treated on their own.
    for (const json& a : period.value("assets", json::array()))
        if (!a.value("pooled", false)) f.trading -= a.value("allowance", 0.0);
    for (const json& c : period.value("ctaps", json::array())) {
        const double gains = c.value("chargeable_gains", 0.0);
        const double losses = c.value("allowable_losses", 0.0) + c.value("capital_losses_brought_forward", 0.0);
        f.net_gains += gains - std::min(gains, losses);
    }
    return f;
}

class DemoPracticeTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        demo_ = json::parse(Slurp(Demo()));
    }
    json demo_;
};

TEST_F(DemoPracticeTest, EachTradingCompanysProfitsFollowFromItsAccounts) {
    for (const json& client : demo_["clients"]) {
        const std::string id = client["id"];
        const json& period = client["periods"].back();
        FromAccounts expected = WorkOut(client, period);
        const json out = ComputeJson(dir_, id);
        ASSERT_FALSE(out.is_discarded()) << id;
        const json& ctaps = out["ctaps"];
        ASSERT_FALSE(ctaps.empty()) << id;
        for (const json& c : ctaps) EXPECT_NE(c["sch_d_case1"].get<double>(), 0.0) << id << " " << c["start"];
        // The allowances of the pools the import worked out from the register, and of the structures, are the
        // trade's too: each pool's AIA, first-year and writing-down allowances less its balancing charges.
        double allowances = Sum(ctaps, "sba_wda");
        for (const json& c : ctaps)
            for (const char* pool : {"general_pool", "special_pool", "motor_pool"})
                allowances += c[pool]["aia"].get<double>() + c[pool]["fya"].get<double>() +
                              c[pool]["wda"].get<double>() - c[pool]["bchg"].get<double>();
        expected.trading -= allowances;
        if (id == "BRIDGE02") EXPECT_NEAR(allowances, 115810, 0.005) << "AIA 107,500, WDAs 7,560 and 750";
        // A company with several trades states its trading profits as those of the trades that made one; a trade's
        // loss is set against total profits (the demo's is wholly), so the accounts' net trading result is the
        // profits less that loss, and the total profits are before it.
        const bool severalTrades = client.value("trades", json::array()).size() > 1;
        const double tradesLoss = severalTrades ? Sum(ctaps, "loss_against_total_profits") : 0.0;
        if (severalTrades) EXPECT_GT(tradesLoss, 0.0) << id;
        // A period of several CTAPs shares its profit between them, each share rounded to the pound.
        EXPECT_NEAR(Sum(ctaps, "sch_d_case1") - tradesLoss, expected.trading, 1.0) << id;
        const double broughtForwardUsed = Sum(ctaps, "trading_losses_used");
        EXPECT_NEAR(Sum(ctaps, "total_profits"),
                    expected.trading + tradesLoss - broughtForwardUsed + expected.interest + expected.net_gains, 1.0)
            << id;
        EXPECT_GT(Sum(ctaps, "total_profits"), 0.0) << id;
    }
}

TEST_F(DemoPracticeTest, TheSmallCompanysLossIsCarriedIntoItsNextPeriod) {
    const json first = ComputeJson(dir_, "SMALL04", "2021-12-31");
    const json second = ComputeJson(dir_, "SMALL04", "2022-12-31");
    ASSERT_EQ(first["ctaps"].size(), 1u);
    ASSERT_EQ(second["ctaps"].size(), 1u);
    const json& loss = first["ctaps"][0];
    const json& next = second["ctaps"][0];
    ASSERT_LT(loss["sch_d_case1"].get<double>(), 0.0);
    EXPECT_EQ(loss["pcct"].get<double>(), 0.0);
    // Nothing else to set the loss against: all of it goes forward, and the next period brings it in.
    EXPECT_EQ(loss["trading_losses_cf"].get<double>(), -loss["sch_d_case1"].get<double>());
    EXPECT_EQ(next["trading_losses_bf"].get<double>(), loss["trading_losses_cf"].get<double>());
    ASSERT_GT(next["sch_d_case1"].get<double>(), next["trading_losses_bf"].get<double>());
    EXPECT_EQ(next["trading_losses_used"].get<double>(), next["trading_losses_bf"].get<double>());
    EXPECT_EQ(next["pcct"].get<double>(),
              next["sch_d_case1"].get<double>() - next["trading_losses_bf"].get<double>());
    EXPECT_EQ(next["trading_losses_cf"].get<double>(), 0.0);
}

// The company information page record (type 5) of the client's latest period and first CTAP.
struct CompanyInformationRecord {
    bool found = false;
    std::uint16_t name_choice = 0;
    std::int32_t company_type = 0;
    std::int32_t type_code = 0;
};

CompanyInformationRecord ReadCompanyInformation(const fs::path& dir, const std::string& id) {
    kq::SetDataFolder(dir.string());
    CompanyInformationRecord out;
    for (const host::ClientSummary& c : host::ListClients()) {
        if (c.id != id || c.period_ids.empty()) continue;
        KQ_FCB* fcb = nullptr;
        if (_btopen(&fcb, 0, 0, kPageRecordLength, kPageKeyLength, GetDBPath(), "dvar1350.kql", owner, kBtModeReadOnly,
                    "test", __LINE__, 0) != kBsOk)
            return out;
        const CT600RecordKey key{5, c.client_no, c.period_ids.back(), 6, 0};
        std::memset(fcb->key, 0, fcb->key_length);
        std::memcpy(fcb->key, &key, sizeof key);
        const FAC_ROW rows[] = {{200, 2, kFacNumber, &out.name_choice},
                                {205, 4, kFacNumber, &out.company_type},
                                {206, 4, kFacNumber, &out.type_code},
                                {}};
        if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk) {
            out.found = true;
            EXPECT_EQ(get_fac(rows, fcb, kPageKeyLength), 0);
        }
        _btclose(&fcb, "test", __LINE__, 0);
    }
    return out;
}

TEST_F(DemoPracticeTest, CompanyInformationKeyedThroughTheMenuIsKeptAndShownAgain) {
    // The import's computation may have stored the page as loading found it, but not what is keyed below.
    const CompanyInformationRecord imported = ReadCompanyInformation(dir_, "ACME01");
    EXPECT_FALSE(imported.found && imported.type_code == 2);
    const fs::path keying = Write("company.key", R"(menu 19000        # Data Entry > Company Information
expect form Company Information
expect field Trading name = Acme Widgets
expect field Company name = Acme Widgets Limited
set Company type code = 2
choose Name on return = Trading name
ok
leave
)");
    const Result first = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keying));
    ASSERT_EQ(first.code, 0) << first.err;

    const CompanyInformationRecord stored = ReadCompanyInformation(dir_, "ACME01");
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.type_code, 2);
    EXPECT_EQ(stored.company_type, 17);  // a close investment-holding company
    EXPECT_EQ(stored.name_choice, 28);   // the trading name

    const fs::path again = Write("again.key", R"(menu 19000
expect form Company Information
expect field Company type code = 2
expect field Name on return = Trading name
cancel
leave
)");
    const fs::path transcript = Write("again.txt", "");
    const Result second =
        Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(again) + " --transcript " + Q(transcript));
    EXPECT_EQ(second.code, 0) << second.err << Slurp(transcript);
    EXPECT_NE(Slurp(transcript).find("form \"Company Information\" (19000) opened"), std::string::npos);
}

// A practice with every optional figure, for one company with an 18-month period (two CTAPs).
const char* const kFullPractice = R"({"clients":[{
  "id":"FULL01","name":"Fullbright Ltd","registered_name":"Fullbright Café £ Limited",
  "trading_name":"Fullbright Lighting","company_number":"SC123456","tax_reference":"1/1234567890",
  "tax_office":"120","incorporated":"2015-02-10","trade_began":"2015-03-01","trade_ended":"2023-06-30",
  "accounts":[{"number":1000,"description":"Sales"},{"number":2000,"description":"Costs"}],
  "periods":[{"start":"2022-01-01","end":"2023-06-30","totals":{"1000":300000,"2000":-200000},
    "trading_losses_brought_forward":4000,"trading_losses_brought_forward_pre_2017":1000,
    "ctaps":[{"chargeable_gains":20000,"allowable_losses":3000,"capital_losses_brought_forward":2000},
             {"non_corporate_distributions":7500,
              "buildings_allowances":{"industrial_allowances":1200,"structures_allowance":900,
                                      "renovation_improvements":300}}]}]}]})";

class PracticeImportTest : public DataFolderTest {
protected:
    // The client's number and its only period's id, read in this process.
    void Locate(const std::string& id) {
        kq::SetDataFolder(dir_.string());
        for (const host::ClientSummary& c : host::ListClients())
            if (c.id == id && !c.period_ids.empty()) {
                client_ = PMCO_INT_REF{kClientKindCompany, c.client_no};
                period_ = c.period_ids.front();
            }
        const std::uint32_t number = client_.client_no;  // the key is packed: no reference to its member
        ASSERT_NE(number, 0u) << id;
    }
    CAPASS_RESULTS Gains(std::int32_t ctapCode) {
        CAPASS_RESULTS r{};
        CGTDevuCalculationStart(client_, 0, period_, 0, 0, ctapCode);
        CGTDevuCalculationGetResults(&r);
        CGTDevuCalculationEnd();
        return r;
    }
    PMCO_INT_REF client_{};
    std::uint32_t period_ = 0;
};

TEST_F(PracticeImportTest, WritesWhatTheModuleAndItsNeighboursRead) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("full.json", kFullPractice))).code, 0);
    Locate("FULL01");

    const std::optional<CCompanyBusinessName> names = taxdata::bo::GetCompanyBusinessName(client_);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->GetRegisteredName(), "Fullbright Café £ Limited");
    EXPECT_EQ(names->GetTradingName(0, false), "Fullbright Lighting");
    EXPECT_EQ(names->GetBusinessName(), "Fullbright Ltd");
    EXPECT_EQ(companyinfo::GetCompanyNumber(client_), "SC123456");

    long day = 0;
    ASSERT_TRUE(host::ParseIsoDate("2015-02-10", &day));
    EXPECT_EQ(CDatesDataAccess::GetDateOfIncorporation(client_), day);
    ASSERT_TRUE(host::ParseIsoDate("2015-03-01", &day));
    EXPECT_EQ(CDatesDataAccess::GetDateTradeBegun(client_), day);
    ASSERT_TRUE(host::ParseIsoDate("2023-06-30", &day));
    EXPECT_EQ(CDatesDataAccess::GetDateTradeEnded(client_), day);
    ASSERT_TRUE(host::ParseIsoDate("2022-01-01", &day));
    EXPECT_EQ(CDatesDataAccess::GetPeriodStart(client_, CDatesDataAccess::GetPeriodEndDate(period_)), day);

    // The tax reference and office prefix where the company information reads them, and the losses brought
    // forward with their split in the period record.
    PERIOD_DATA p{};
    ASSERT_TRUE(BusinessTaxPeriods().ReadPeriodData(client_.client_no, period_, &p, period_, 0));
    EXPECT_STREQ(p.client_text_300, "1/1234567890");
    EXPECT_STREQ(p.field_10, "120");
    EXPECT_EQ(p.field_50, 4000);
    EXPECT_EQ(p.field_261, 1000);
    EXPECT_EQ(p.field_262, 3000);
    const CCorpTradingLosses losses(client_, period_, 1, 0);
    EXPECT_EQ(losses.GetBroughtForward(), 4000);
    EXPECT_EQ(losses.GetBroughtForwardPre2017(), 1000);
    EXPECT_EQ(losses.GetBroughtForwardPost2017(), 3000);

    // Gains of the first CTAP (code 6); the second (code 7) has none.
    const CAPASS_RESULTS gains = Gains(6);
    EXPECT_EQ(gains.gains, 20000);
    EXPECT_EQ(gains.losses_of_period, 3000);
    EXPECT_EQ(gains.losses_bf, 2000);
    EXPECT_EQ(gains.net_gains, 15000);
    EXPECT_EQ(Gains(7).gains, 0);

    EXPECT_EQ(ReadNCDDistributions(client_, period_, 1), 0);
    EXPECT_EQ(ReadNCDDistributions(client_, period_, 2), 7500);
    BuildingsAllowanceFigures b;
    EXPECT_FALSE(btba010_read_figures(client_.client_no, period_, 1, &b));
    ASSERT_TRUE(btba010_read_figures(client_.client_no, period_, 2, &b));
    EXPECT_EQ(b.industrial_allowances, 1200);
    EXPECT_EQ(b.structures_allowance, 900);
    EXPECT_EQ(b.renovation_improvements, 300);
    EXPECT_EQ(b.agricultural_allowances, 0);

    // The computation takes them up: the losses and the reference in the first CTAP, the gains in its profits.
    const json out = ComputeJson(dir_, "FULL01");
    ASSERT_EQ(out["ctaps"].size(), 2u);
    const json& first = out["ctaps"][0];
    EXPECT_EQ(first["trading_losses_bf"], 4000);
    EXPECT_EQ(first["ct200_tax_office_prefix"], "120");
    EXPECT_EQ(first["ct200_tax_district"], "12345");
    EXPECT_EQ(first["ct200_tax_reference"], "67890");
    EXPECT_NEAR(first["total_profits"].get<double>(),
                first["sch_d_case1"].get<double>() - first["trading_losses_used"].get<double>() + 15000, 1.0);
}

TEST_F(PracticeImportTest, AReplacedClientKeepsNoFigureItNoLongerHas) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("full.json", kFullPractice))).code, 0);
    const fs::path bare = Write("bare.json", R"({"clients":[{"id":"FULL01","name":"Fullbright Ltd",
      "accounts":[{"number":1000,"description":"Sales"}],
      "periods":[{"start":"2022-01-01","end":"2023-06-30","totals":{"1000":1000}}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(bare)).code, 0);
    Locate("FULL01");
    const std::optional<CCompanyBusinessName> names = taxdata::bo::GetCompanyBusinessName(client_);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->GetRegisteredName(), "");
    EXPECT_EQ(names->GetTradingName(0, false), "");
    EXPECT_EQ(companyinfo::GetCompanyNumber(client_), "");
    EXPECT_EQ(CDatesDataAccess::GetDateOfIncorporation(client_), 0);
    EXPECT_EQ(CDatesDataAccess::GetDateTradeEnded(client_), 0);
    PERIOD_DATA p{};
    BusinessTaxPeriods().ReadPeriodData(client_.client_no, period_, &p, period_, 0);
    EXPECT_STREQ(p.client_text_300, "");
    EXPECT_STREQ(p.field_10, "");
    EXPECT_EQ(p.field_50, 0);
    EXPECT_EQ(CCorpTradingLosses(client_, period_, 1, 0).GetBroughtForward(), 0);
    EXPECT_EQ(Gains(6).gains, 0);
    EXPECT_EQ(ReadNCDDistributions(client_, period_, 2), 0);
    BuildingsAllowanceFigures b;
    EXPECT_FALSE(btba010_read_figures(client_.client_no, period_, 2, &b));
}

TEST_F(PracticeImportTest, BadFiguresAreRefusedWithTheirPathAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto client = [](const std::string& fields, const std::string& period) {
        return R"({"clients":[{"id":"X1","name":"X","accounts":[{"number":1000,"description":"Sales"}],)" + fields +
               R"("periods":[{"start":"2022-01-01","end":"2022-12-31")" + period + "}]}]}";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"negative gains", client("", R"(,"ctaps":[{"chargeable_gains":-5}])"),
         "$.clients[0].periods[0].ctaps[0].chargeable_gains: must not be negative"},
        {"more CTAPs than the period has", client("", R"(,"ctaps":[{},{"chargeable_gains":5}])"),
         "$.clients[0].periods[0].ctaps: the period has 1 CTAP"},
        {"misspelt figure", client("", R"(,"ctaps":[{"chargable_gains":5}])"),
         "$.clients[0].periods[0].ctaps[0].chargable_gains: unknown field"},
        {"misspelt allowance", client("", R"(,"ctaps":[{"buildings_allowances":{"sba":5}}])"),
         "$.clients[0].periods[0].ctaps[0].buildings_allowances.sba: unknown field"},
        {"amount as text", client("", R"(,"ctaps":[{"non_corporate_distributions":"5"}])"),
         "$.clients[0].periods[0].ctaps[0].non_corporate_distributions: must be an amount"},
        {"pre-2017 part larger than the losses",
         client("", R"(,"trading_losses_brought_forward":100,"trading_losses_brought_forward_pre_2017":200)"),
         "$.clients[0].periods[0].trading_losses_brought_forward_pre_2017: is more than"},
        {"pre-2017 part alone", client("", R"(,"trading_losses_brought_forward_pre_2017":200)"),
         "$.clients[0].periods[0].trading_losses_brought_forward_pre_2017: needs trading_losses_brought_forward"},
        {"tax office", client(R"("tax_office":"12",)", ""), "$.clients[0].tax_office: must be three digits"},
        {"tax reference", client(R"("tax_reference":"12345X7890",)", ""), "$.clients[0].tax_reference: digits only"},
        {"trade ended before it began", client(R"("trade_began":"2020-01-01","trade_ended":"2019-12-31",)", ""),
         "$.clients[0].trade_ended: is before the trade began"},
        {"bad incorporation date", client(R"("incorporated":"2020-13-01",)", ""),
         "$.clients[0].incorporated: not a date"},
    };
    for (const Case& c : cases) {
        ExpectImportRefused(c.name, c.text, c.expected);
    }
}

}  // namespace

namespace {

// One company whose period lists two fixed assets: a machine treated on its own, sold in the period at a loss, and
// a van of the main pool.
const char* const kAssetsPractice = R"({"clients":[{
  "id":"ASSET1","name":"Assets Ltd",
  "accounts":[{"number":1000,"description":"Sales"}],
  "periods":[{"start":"2021-01-01","end":"2021-12-31","totals":{"1000":50000},
    "assets":[{"group":100,"number":1,"description":"Press","purchased":"2019-04-01","price":12000,
               "disposed":"2021-06-30","disposal_value":3000,"value_brought_forward":7000.4,"disposal":3000,
               "kinds":["enterprise_zone"]},
              {"group":100,"number":2,"description":"Van","purchased":"2021-03-01","price":20000,"pooled":true,
               "environmental":true}]}]}]})";

TEST_F(PracticeImportTest, AssetsReachTheRegisterAndTheCapitalAllowances) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("assets.json", kAssetsPractice))).code, 0);
    Locate("ASSET1");
    const auto assets = busobjects::GetAssetCollection(client_, "ELTD", 0, 0, true);
    ASSERT_EQ(assets->GetNumberOfAssets(), 2);
    const auto press = assets->GetAsset(100, 1);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->GetDesc1(), "Press");
    EXPECT_TRUE(press->GetEnterpriseZonesApply());
    EXPECT_EQ(press->GetPooled_flag(), 'N');
    EXPECT_EQ(assets->GetAsset(100, 2)->GetInitial_wdv(), 20000);
    const auto periods = busobjects::GetAssetPeriodCollection(client_, "ELTD", period_);
    ASSERT_EQ(periods->GetNumberOfAssetPeriods(), 2);
    EXPECT_DOUBLE_EQ(periods->GetAssetPeriod(100, 1)->GetWdv_bf(), 7000.4);

    const json out = ComputeJson(dir_, "ASSET1");
    ASSERT_EQ(out["ctaps"].size(), 1u);
    EXPECT_EQ(out["ctaps"][0]["balancing_allowances"], 4000);  // the press: 3,000 against 7,000.40

    // Importing the company again without assets leaves none behind.
    const fs::path bare = Write("bare.json", R"({"clients":[{"id":"ASSET1","name":"Assets Ltd",
      "accounts":[{"number":1000,"description":"Sales"}],
      "periods":[{"start":"2021-01-01","end":"2021-12-31","totals":{"1000":50000}}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(bare)).code, 0);
    EXPECT_EQ(busobjects::GetAssetCollection(client_, "ELTD", 0, 0, true)->GetNumberOfAssets(), 0);
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(client_, "ELTD", period_)->GetNumberOfAssetPeriods(), 0);
}

// A company of chart ZQ9 with a pooled register over two periods, pools brought forward into the later one and two
// business sizes.
const char* const kRegisterPractice = R"({"clients":[{
  "id":"REG1","name":"Register Ltd","chart":"ZQ9",
  "business_size":[{"from":"2015-01-01","size":1},{"from":"2022-01-01","size":3}],
  "accounts":[{"number":1000,"description":"Sales"}],
  "periods":[{"start":"2021-01-01","end":"2021-12-31","totals":{"1000":50000},
              "assets":[{"group":2,"number":1,"description":"Van","purchased":"2021-02-01","price":18000,
                         "pooled":true,"addition":18000,"aia":18000}]},
             {"start":"2022-01-01","end":"2022-12-31","totals":{"1000":60000},
              "pools_brought_forward":{"main":1234.56,"special":800},
              "assets":[{"group":2,"number":1,"description":"Van","purchased":"2021-02-01","price":18000,
                         "pooled":true},{"group":3,"number":4,"description":"Chiller","purchased":"2022-06-01","price":5000,
                         "pool":"S","pooled":true,"addition":5000}]}]}]})";

TEST_F(PracticeImportTest, RegisterPoolsAndSizesAreWrittenUnderTheClientsChartAndReplacedOnImport) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("register.json", kRegisterPractice))).code, 0);
    Locate("REG1");
    const std::uint32_t number = client_.client_no;
    const std::uint32_t later = period_ + 1;
    EXPECT_EQ(busobjects::GetAssetCollection(client_, "ZQ9", 0, 0, true)->GetNumberOfAssets(), 2);
    EXPECT_EQ(busobjects::GetAssetCollection(client_, "ELTD", 0, 0, true)->GetNumberOfAssets(), 0);
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(client_, "ZQ9", period_)->GetNumberOfAssetPeriods(), 1);
    const auto second = busobjects::GetAssetPeriodCollection(client_, "ZQ9", later);
    ASSERT_EQ(second->GetNumberOfAssetPeriods(), 2);
    EXPECT_EQ(second->GetAssetPeriod(3, 4)->GetAdd_value(), 5000);
    EXPECT_EQ(readBusinessSizeForClientAndDate(number, taxdata::DayNumber(2021, 6, 30)), 1);
    EXPECT_EQ(readBusinessSizeForClientAndDate(number, taxdata::DayNumber(2022, 6, 30)), 3);
    const CPeriodData pools(client_, later, 1, 0, true);
    EXPECT_EQ(pools.GetGp_wdv_bf(), 1234.56);
    EXPECT_EQ(pools.GetMp_wdv_bf(), 0);
    EXPECT_EQ(pools.GetSp_wdv_bf(), 800);
    EXPECT_EQ(pools.GetOverride_gp_wdvbf(), 1);
    EXPECT_EQ(CPeriodData(client_, period_, 1, 0, true).GetOverride_gp_wdvbf(), 0);

    // Imported again with one asset and one size, the register and the sizes are the new file's alone.
    const std::string text = kRegisterPractice;
    const std::string chiller = R"(,{"group":3)";
    const std::string laterSize = R"(,{"from":"2022-01-01","size":3})";
    ASSERT_NE(text.find(chiller), std::string::npos);
    std::string again = text.substr(0, text.find(chiller)) + "]}]}]}";
    again.replace(again.find(laterSize), laterSize.size(), "");
    const std::string keyedPools = R"("pools_brought_forward":{"main":1234.56,"special":800},)";
    ASSERT_NE(again.find(keyedPools), std::string::npos);
    again.replace(again.find(keyedPools), keyedPools.size(), "");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("again.json", again))).code, 0) << again;
    EXPECT_EQ(busobjects::GetAssetCollection(client_, "ZQ9", 0, 0, true)->GetNumberOfAssets(), 1);
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(client_, "ZQ9", later)->GetNumberOfAssetPeriods(), 1);
    EXPECT_EQ(readBusinessSizeForClientAndDate(number, taxdata::DayNumber(2022, 6, 30)), 1);
    const CPeriodData unkeyed(client_, later, 1, 0, true);
    EXPECT_EQ(unkeyed.GetGp_wdv_bf(), 0);
    EXPECT_EQ(unkeyed.GetOverride_gp_wdvbf(), 0);
}

TEST_F(PracticeImportTest, DemoCompaniesKeepTheirRegistersInTheClientAssetFileAndAcmeItsFigures) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    Locate("ACME01");
    const auto acme = busobjects::GetAssetCollection(client_, "ELTD", 0, 0, true);
    ASSERT_EQ(acme->GetNumberOfAssets(), 1);
    EXPECT_EQ(acme->GetAsset(1, 1)->GetPool_type(), 'M');  // the director's car, treated on its own
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(client_, "ELTD", period_)->GetAssetPeriod(1, 1)->GetWdv_bf(),
              39480);
    const json out = ComputeJson(dir_, "ACME01");
    ASSERT_EQ(out["ctaps"].size(), 1u);
    EXPECT_EQ(out["ctaps"][0]["sch_d_case1"], 170631.0);
    EXPECT_EQ(out["ctaps"][0]["ct_chargeable"], 41785.21);

    for (const char* id : {"BRIDGE02", "LONG03"}) {
        Locate(id);
        EXPECT_GE(busobjects::GetAssetCollection(client_, "ELTD", 0, 0, true)->GetNumberOfAssets(), 2) << id;
        EXPECT_EQ(CPeriodData(client_, period_, 1, 0, std::string(id) == "BRIDGE02").GetOverride_gp_wdvbf(), 1) << id;
        EXPECT_GT(readBusinessSizeForClientAndDate(client_.client_no, taxdata::DayNumber(2023, 6, 30)), 0) << id;
    }
}

TEST_F(PracticeImportTest, BadSizesAndPoolsBroughtForwardAreRefusedWithTheirPathAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto client = [](const std::string& sizes, const std::string& pools) {
        return R"({"clients":[{"id":"X1","name":"X","accounts":[{"number":1000,"description":"Sales"}],)" + sizes +
               R"("periods":[{"start":"2022-01-01","end":"2022-12-31")" + pools + "}]}]}";
    };
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"size 4", client(R"("business_size":[{"from":"2020-01-01","size":4}],)", ""),
         "$.clients[0].business_size[0].size: must be from 1 to 3"},
        {"size 0", client(R"("business_size":[{"from":"2020-01-01","size":0}],)", ""),
         "$.clients[0].business_size[0].size: must be from 1 to 3"},
        {"size without its date", client(R"("business_size":[{"size":2}],)", ""),
         "$.clients[0].business_size[0]: missing field \"from\""},
        {"a date twice",
         client(R"("business_size":[{"from":"2020-01-01","size":2},{"from":"2020-01-01","size":3}],)", ""),
         "$.clients[0].business_size[1].from: the list gives this date twice"},
        {"negative pool", client("", R"(,"pools_brought_forward":{"main":-1})"),
         "$.clients[0].periods[0].pools_brought_forward.main: must not be negative"},
        {"unknown pool", client("", R"(,"pools_brought_forward":{"cars":10})"),
         "$.clients[0].periods[0].pools_brought_forward"},
    };
    for (const auto& c : cases) ExpectImportRefused(c.name, c.text, c.expected);
}

TEST_F(PracticeImportTest, BadAssetsAreRefusedWithTheirPathAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto with = [](const std::string& asset) {
        return R"({"clients":[{"id":"X1","name":"X","accounts":[{"number":1000,"description":"Sales"}],)"
               R"("periods":[{"start":"2022-01-01","end":"2022-12-31","assets":[)" +
               asset + "]}]}]}";
    };
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"no purchase date", with(R"({"group":1,"number":1})"), "$.clients[0].periods[0].assets[0]: missing field"},
        {"bought after the period", with(R"({"group":1,"number":1,"purchased":"2023-01-01"})"),
         "$.clients[0].periods[0].assets[0].purchased: is after the period"},
        {"unknown pool", with(R"({"group":1,"number":1,"purchased":"2022-01-01","pool":"X"})"),
         "$.clients[0].periods[0].assets[0].pool: must be"},
        {"unknown kind", with(R"({"group":1,"number":1,"purchased":"2022-01-01","kinds":["boat"]})"),
         "$.clients[0].periods[0].assets[0].kinds[0]: unknown kind"},
        {"listed twice",
         with(R"({"group":1,"number":1,"purchased":"2022-01-01"},{"group":1,"number":1,"purchased":"2022-01-01"})"),
         "$.clients[0].periods[0].assets[1].number: the asset is listed twice"},
        {"negative price", with(R"({"group":1,"number":1,"purchased":"2022-01-01","price":-1})"),
         "$.clients[0].periods[0].assets[0].price: must not be negative"},
        {"disposal before the purchase",
         with(R"({"group":1,"number":1,"purchased":"2022-05-01","disposed":"2022-04-30"})"),
         "$.clients[0].periods[0].assets[0].disposed: is before the purchase"},
        {"more CTAP figures than CTAPs",
         with(R"({"group":1,"number":1,"purchased":"2022-01-01","ctaps":[{},{}]})"),
         "$.clients[0].periods[0].assets[0].ctaps: must be a list of at most one entry per CTAP"},
    };
    for (const auto& c : cases) {
        ExpectImportRefused(c.name, c.text, c.expected);
    }
}

}  // namespace

namespace {

TEST_F(PracticeImportTest, UITF40AdjustmentIsSpreadAndItsBalanceTakenAtTheEndOfTheSpread) {
    // Yearly periods from 2004: the adoption (22 June 2005) falls in the 2005 period and the spread runs six years
    // from there; the periods before 2011 are not loaded, so they give no profit and take nothing, and the 2011
    // period, ending more than six years after the adoption, takes the whole adjustment.
    std::string periods;
    for (int year = 2004; year <= 2011; ++year)
        periods += std::string(year > 2004 ? "," : "") + R"({"start":")" + std::to_string(year) +
                   R"(-01-01","end":")" + std::to_string(year) + R"(-12-31","totals":{"1000":50000}})";
    const std::string practice =
        R"({"clients":[{"id":"UIT01","name":"Basis Change Ltd","incorporated":"2004-01-01","uitf40_adjustment":30000,)"
        R"("accounts":[{"number":1000,"description":"Sales"}],"periods":[)" +
        periods + "]}]}";
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("uitf.json", practice))).code, 0);
    Locate("UIT01");
    CUITF40AdjustmentCTax stored(client_, 0.0);
    ASSERT_TRUE(stored.Populate());
    EXPECT_DOUBLE_EQ(stored.GetAdjustmentAmount(), 30000.0);

    const json out = ComputeJson(dir_, "UIT01", "2011-12-31");
    ASSERT_EQ(out["ctaps"].size(), 1u);
    EXPECT_EQ(out["ctaps"][0]["sch_d_case1"], 80000);

    // Imported again without it, the client keeps no adjustment; an amount that is not a number is refused.
    const std::string without = std::string(practice).replace(practice.find(R"("uitf40_adjustment":30000,)"),
                                                               std::string(R"("uitf40_adjustment":30000,)").size(), "");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("plain.json", without))).code, 0);
    EXPECT_FALSE(CUITF40AdjustmentCTax(client_, 0.0).Populate());
    const std::string bad = std::string(practice).replace(practice.find("30000"), 5, "\"lots\"");
    const Result refused = Ctax("import " + Q(dir_) + " " + Q(Write("bad.json", bad)));
    EXPECT_NE(refused.code, 0);
    EXPECT_NE(refused.err.find("uitf40_adjustment"), std::string::npos) << refused.err;
}

}  // namespace

namespace {

std::string SmallClient(const std::string& id, const std::string& code, double sales) {
    return R"({"id":")" + id + R"(","name":")" + id + R"( Ltd",)" +
           (code.empty() ? std::string() : R"("posting_code":")" + code + R"(",)") +
           R"("accounts":[{"number":1000,"description":"Sales"},{"number":2000,"description":"Costs"}],)"
           R"("periods":[{"start":"2021-01-01","end":"2021-12-31","totals":{"1000":)" +
           std::to_string(sales) + R"(,"2000":-1000}}]})";
}

std::string Clients(std::initializer_list<std::string> clients) {
    std::string text = R"({"clients":[)";
    for (const std::string& c : clients) text += (text.back() == '[' ? "" : ",") + c;
    return text + "]}";
}

// Two clients of one chart with one posting code would share posting files: the second import would empty the
// first's. A code given that another client holds is refused, naming both, with nothing written; a client without
// a code is given a free one.
// The practice file with its client ids in lower case.
std::string Lowered(std::string text) {
    for (std::size_t at = text.find(R"("id":")"); at != std::string::npos; at = text.find(R"("id":")", at + 1))
        for (std::size_t i = at + 6; i < text.size() && text[i] != '"'; ++i)
            text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return text;
}

TEST_F(PracticeImportTest, APostingCodeOfAnotherClientOfTheChartIsRefusedOrAvoided) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("a.json", Clients({SmallClient("ALPHA", "002", 50000)})))).code, 0);
    const std::string alpha = Ctax("compute " + Q(dir_) + " --client ALPHA --json").out;
    ASSERT_FALSE(alpha.empty());

    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> named;
    };
    const Case refused[] = {
        {"a code another client holds", Clients({SmallClient("BETA", "002", 70000)}), {"BETA", "ALPHA", "002"}},
        {"two clients of the file, one code",
         Clients({SmallClient("GAMMA", "300", 1000), SmallClient("DELTA", "300", 2000)}), {"DELTA", "GAMMA", "300"}},
        {"the code given in lower case", Clients({SmallClient("BETA", "00a", 1), SmallClient("EPS", "00A", 1)}),
         {"EPS", "BETA", "00A"}},
    };
    for (const Case& c : refused) {
        const auto before = Snapshot(dir_);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("refused.json", c.text)));
        EXPECT_NE(r.code, 0) << c.name;
        for (const std::string& word : c.named) EXPECT_NE(r.err.find(word), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(Snapshot(dir_) == before) << c.name << ": the data folder changed";
    }

    // BETA is client 2, whose default code 002 ALPHA holds: it gets another, and ALPHA keeps its figures.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("b.json", Clients({SmallClient("BETA", "", 70000)})))).code, 0);
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ALPHA --json").out, alpha);
    const json beta = ComputeJson(dir_, "BETA");
    ASSERT_TRUE(beta.contains("ctaps"));
    EXPECT_NEAR(Sum(beta["ctaps"], "total_profits"), 69000, 0.005);
    // Imported again, each keeps its code and its figures.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " +
                   Q(Write("ab.json", Clients({SmallClient("BETA", "", 70000), SmallClient("ALPHA", "002", 50000)}))))
                  .code,
              0);
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ALPHA --json").out, alpha);
    EXPECT_NEAR(Sum(ComputeJson(dir_, "BETA")["ctaps"], "total_profits"), 69000, 0.005);
    // An id given in another case replaces its client (which takes the id as given): no third client, and ALPHA
    // keeps its number, code and figures.
    const std::string listed = Ctax("clients " + Q(dir_) + " --json").out;
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("a2.json", Lowered(Clients({SmallClient("ALPHA", "", 50000)})))))
                  .code,
              0);
    const auto asGiven = [](std::string text) {
        for (std::size_t at = text.find(R"("alpha")"); at != std::string::npos; at = text.find(R"("alpha")", at))
            text.replace(at, 7, R"("ALPHA")");
        return text;
    };
    const auto byId = [](const std::string& text) {
        std::map<std::string, json> out;
        for (const json& c : json::parse(text)) out[c["id"].get<std::string>()] = c;
        return out;
    };
    EXPECT_EQ(byId(asGiven(Ctax("clients " + Q(dir_) + " --json").out)), byId(listed));
    EXPECT_EQ(asGiven(Ctax("compute " + Q(dir_) + " --client ALPHA --json").out), alpha);
}

// A chart's clients are told apart by posting codes of three letters and digits, 46,656 of them. A practice file that
// would put more clients on one chart, with those the data folder keeps there, is refused before anything is
// written, naming the chart, the count of each, the limit and how to split the clients (another chart code, one not
// in use). One large file: its check alone takes most of a minute in the checked build.
TEST_F(PracticeImportTest, AChartOfMoreClientsThanPostingCodesIsRefusedNamingTheLimitAndHowToSplit) {
    constexpr int kLimit = 36 * 36 * 36;
    // A client the folder keeps on the default chart, and one on ELT2, a chart code the split must not offer.
    std::string other = SmallClient("OTHER", "", 1);
    other.insert(1, R"("chart":"ELT2",)");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("kept.json", Clients({SmallClient("KEPT", "", 1), other}))))
                  .code,
              0);
    std::string full = R"({"clients":[)";
    full.reserve(std::size_t(kLimit) * 200);
    for (int i = 0; i < kLimit; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "M%06d", i);
        full += (i == 0 ? "" : ",") + SmallClient(id, "", 1000);
    }
    full += "]}";
    const auto before = Snapshot(dir_);
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("full.json", full)));
    EXPECT_EQ(r.code, 1);
    for (const std::string word : {"chart ELTD would hold 46657 clients (46656 of the practice file and 1 the data "
                                   "folder keeps)",
                                   "at most 46656", "over 2 charts", "such as ELT3", "nothing was imported"})
        EXPECT_NE(r.err.find(word), std::string::npos) << word << ": " << r.err;
    EXPECT_TRUE(Snapshot(dir_) == before) << "the data folder changed";
}

// `ctax clients` and the toolbar find the same clients, periods and charts.
TEST_F(PracticeImportTest, ClientsAreListedAndFoundByTheirIds) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    const std::vector<host::ClientSummary> all = host::ListClients();
    ASSERT_EQ(all.size(), 7u);
    // What an import plans by: the same clients, numbers and charts.
    const std::vector<host::ClientSummary> keys = host::ListClientKeys();
    ASSERT_EQ(keys.size(), all.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(keys[i].id == all[i].id && keys[i].client_no == all[i].client_no && keys[i].chart == all[i].chart)
            << all[i].id;
    for (const host::ClientSummary& c : all) {
        host::ClientSummary found;
        ASSERT_TRUE(host::FindClient(c.id, &found)) << c.id;
        EXPECT_EQ(found.client_no, c.client_no) << c.id;
        EXPECT_EQ(found.name, c.name) << c.id;
        EXPECT_EQ(found.chart, c.chart) << c.id;
        EXPECT_EQ(found.periods, c.periods) << c.id;
        EXPECT_EQ(found.period_ids, c.period_ids) << c.id;
        EXPECT_FALSE(c.periods.empty()) << c.id;
        // The demo's companies share the default chart; TWIN07 has an enhanced chart of its own.
        EXPECT_EQ(c.chart, c.id == "TWIN07" ? "TWN7" : "ELTD") << c.id;
    }
    host::ClientSummary none;
    for (const std::string id : {"", "NOSUCH", "ACME0", "ACME01X", "A-VERY-LONG-CLIENT-ID"})
        EXPECT_FALSE(host::FindClient(id, &none)) << id;
    recordstore::CloseAllFiles();
}

}  // namespace

namespace {

// A tax reference is one company's: the demo's clients each give their own, and an import after which two clients of
// the folder give one (an office prefix before it or not) stands, saying so on stderr. An associated company given
// in the file is the company's for both financial years, and halves its limits from April 2023.
TEST_F(PracticeImportTest, TwoClientsGivingOneTaxReferenceAreToldOfAndTheImportStands) {
    const Result demo = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    ASSERT_EQ(demo.code, 0) << demo.err;
    EXPECT_EQ(demo.err.find("share the tax reference"), std::string::npos) << demo.err;
    const fs::path practice = Write("twins.json", R"({"clients": [
        {"id": "TWIN01", "name": "Twin One Ltd", "tax_reference": "120/1234567890",
         "accounts": [{"number": 4000, "description": "Sales"}],
         "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"4000": 100000},
                      "associated_companies": 1}]}]})");
    const Result r = Ctax("import " + Q(dir_) + " " + Q(practice));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("ctax: warning: clients ACME01 and TWIN01 share the tax reference 1234567890"),
              std::string::npos)
        << r.err;
    // 100,000 with one associated company: limits of 25,000 and 125,000, so 3/200 of 25,000 comes off 25,000.
    const json computed = json::parse(Ctax("compute " + Q(dir_) + " --client TWIN01 --json").out);
    EXPECT_DOUBLE_EQ(computed["ctaps"].at(0)["marginal_relief"].get<double>(), 375.0) << computed.dump();
    // The pair was told of when TWIN01 came in: an import of another client does not tell it again, and one that
    // gives the reference again (with another prefix) is told of with both.
    std::string other = SmallClient("OTHER01", "", 1000);
    const Result unrelated = Ctax("import " + Q(dir_) + " " + Q(Write("other.json", Clients({other}))));
    EXPECT_EQ(unrelated.code, 0) << unrelated.err;
    EXPECT_EQ(unrelated.err.find("share the tax reference"), std::string::npos) << unrelated.err;
    other.insert(1, R"("tax_reference":"999/1234567890",)");
    const Result third = Ctax("import " + Q(dir_) + " " + Q(Write("third.json", Clients({other}))));
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_NE(third.err.find("ctax: warning: clients ACME01, OTHER01 and TWIN01 share the tax reference 1234567890"),
              std::string::npos)
        << third.err;
}

// One client imported costs what the client costs, not what the folder holds: its clients are found by id, the
// next number and free posting code by key, and a shared tax reference through the import's look-up file, so the
// import of one client makes the same gets and steps, and reads as many folders for their names, into a folder of
// two hundred clients as into one of three (within a dozen: finding an id in any case costs a get for each spelling
// the folder's ids begin with, and "one01", kept in lower case, begins like ONE02).
// A folder whose look-up file is gone (one made before it) has it built again by its next import.
TEST_F(PracticeImportTest, OneClientImportedCostsTheSameIntoAFolderOfManyClientsAsOfFew) {
    struct Cost {
        long long operations = -1;  // gets and steps
        long long folderReads = -1;
    };
    const auto import = [&](const std::string& name, const std::string& text) {
        const ScopedEnv counted("CTAX_STORE_COUNTERS", "1");
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write(name, text)));
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
        Cost cost;
        long long gets = 0, steps = 0, reads = 0;
        const std::size_t ops = r.err.find("record operations: "), files = r.err.find("record files: ");
        if (ops != std::string::npos &&
            std::sscanf(r.err.c_str() + ops, "record operations: %lld gets, %lld steps", &gets, &steps) == 2)
            cost.operations = gets + steps;
        if (files != std::string::npos) {
            const std::size_t at = r.err.rfind(", ", r.err.find(" folders read", files));
            if (at != std::string::npos && std::sscanf(r.err.c_str() + at + 2, "%lld", &reads) == 1)
                cost.folderReads = reads;
        }
        return cost;
    };
    const auto many = [](const char* prefix, int count) {
        std::string text = R"({"clients":[)";
        for (int i = 0; i < count; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%s%04d", prefix, i);
            text += (i == 0 ? "" : ",") + SmallClient(id, "", 1000 + i);
        }
        return text + "]}";
    };
    // A new client, then the same client again under its id in lower case (it is replaced, keeping its number).
    const auto newAndReplaced = [&](const std::string& id) {
        const std::string text = Clients({SmallClient(id, "", 5000)});
        return std::make_pair(import(id + ".json", text), import(id + "-again.json", Lowered(text)));
    };
    import("few.json", many("F", 3));
    const auto [fewNew, fewReplaced] = newAndReplaced("ONE01");
    import("many.json", many("M", 200));
    const auto [manyNew, manyReplaced] = newAndReplaced("ONE02");
    for (const Cost& c : {fewNew, fewReplaced, manyNew, manyReplaced}) ASSERT_GT(c.operations, 0);
    EXPECT_LE(std::llabs(manyNew.operations - fewNew.operations), 12) << fewNew.operations << " " << manyNew.operations;
    EXPECT_LE(std::llabs(manyReplaced.operations - fewReplaced.operations), 12)
        << fewReplaced.operations << " " << manyReplaced.operations;
    EXPECT_EQ(manyNew.folderReads, fewNew.folderReads);
    EXPECT_EQ(manyReplaced.folderReads, fewReplaced.folderReads);

    // Without the look-up file the import reads the folder's codes once and makes the file again; then the next
    // costs as before. Every client keeps a code of its own all along, and ONE03 and ONE04 are told apart by them.
    fs::remove(dir_ / "ctaxkeys.kql");
    const Cost rebuilt = import("one03.json", Clients({SmallClient("ONE03", "", 5000)}));
    EXPECT_GT(rebuilt.operations, manyNew.operations + 200);
    const Cost after = import("one04.json", Clients({SmallClient("ONE04", "", 5000)}));
    EXPECT_LE(std::llabs(after.operations - manyNew.operations), 12) << after.operations;
    kq::SetDataFolder(dir_.string());
    std::map<std::string, std::uint32_t> byCode;
    for (const auto& [number, code] : host::ChartPostingCodes("ELTD"))
        EXPECT_TRUE(byCode.emplace(code, number).second) << code << " held twice";
    EXPECT_EQ(byCode.size(), 3u + 200u + 4u);
    recordstore::CloseAllFiles();
}

}  // namespace
