// The capital allowances pieces through the host: the additions check and the capital assets report of the printed
// computation (`ctax report --row 14`), and the capital allowances and capital assets rows of the report table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "base/datafolder.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "records/client/ClientRecord.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "ctax_runner.h"
#include "demo_trades.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace {

using namespace ctaxtest;

// A trading company of 2023 with sales of 90,000 and plant additions of 8,000 in its trial balance; `accounts` and
// `totals` add to its chart and totals, `assets` is its asset register's entries.
std::string AdditionsCompany(const std::string& id, const std::string& name, const std::string& accounts,
                             const std::string& totals, const std::string& assets) {
    return R"({"id":")" + id + R"(","name":")" + name +
           R"(","incorporated":"2015-01-01","trade_began":"2015-01-01","accounts":[{"number":1000,"description":"Sales"},)" +
           accounts + R"({"number":5000,"description":"Plant additions","group":317}],)" +
           R"("periods":[{"start":"2023-01-01","end":"2023-12-31","totals":{"1000":90000,)" + totals +
           R"("5000":-8000},"assets":[)" + assets + "]}]}";
}

// An asset of the register bought on 1 May 2023 for `price`, all of it an addition; `extra` adds its flags.
std::string Asset(int group, const std::string& description, int price, const std::string& extra = "") {
    const std::string amount = std::to_string(price);
    return R"({"group":)" + std::to_string(group) + R"(,"number":1,"description":")" + description +
           R"(","purchased":"2023-05-01","price":)" + amount + R"(,"addition":)" + amount + extra + "}";
}

// Trading companies whose trial balance has fixed-asset additions: the asset register holds none of them, all of
// them, or less.
std::string AdditionsPractice() {
    const std::string clients[] = {
        AdditionsCompany("ADDS01", "Additions Checked Ltd", R"({"number":3400,"description":"General expenses"},)",
                         R"("3400":-20000,)", ""),
        AdditionsCompany("REG02", "Register Agrees Ltd", "", "",
                         Asset(5000, "Lathe", 8000) + "," + Asset(7000, "Tools", 300)),
        AdditionsCompany("REG03", "Register Short Ltd", "", "", Asset(5000, "Lathe", 7000)),
        AdditionsCompany("REG04", "Register Excluded Ltd", "", "", Asset(5000, "Lathe", 8000, R"(,"excluded":true)")),
        AdditionsCompany("REG05", "Register Pooled Ltd", "", "", Asset(5000, "Lathe", 8000, R"(,"pooled":true)")),
    };
    std::string out = R"({"clients":[)";
    for (const std::string& client : clients) out += (out.back() == '[' ? "" : ",") + client;
    return out + "]}";
}

class CapitalAllowancesReportsTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("adds.json", AdditionsPractice()))).code, 0);
        out_ = dir_ / "out";
    }
    // The text of a row's report for the client.
    std::string ReportText(const std::string& client, int row, const std::string& stem) {
        const fs::path out = out_ / (client + std::to_string(row));
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row " + std::to_string(row) +
                              " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        const fs::path txt = out / (client + "-" + stem + ".txt");
        EXPECT_TRUE(fs::exists(txt)) << r.out << r.err;
        return Slurp(txt);
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    fs::path out_;
};

TEST_F(CapitalAllowancesReportsTest, ComputationShowsTheAdditionsCheckOnlyWhereTheAdditionsDisagree) {
    const struct {
        const char* client;
        bool check;
        int capitalAssetsReports;
        std::vector<std::string> shown;  // texts the printed computation holds
        const char* registered = nullptr;  // the register's additions as the check prints them
    } cases[] = {
        // Additions in the trial balance, none on the register; no gains in the CTAP's figures.
        {"ADDS01", true, 1, {"Plant additions", "8,000", "No chargeable gains"}, "NIL"},
        // The pools the import worked out hold 107,500 of additions, which the additions accounts of the trial
        // balance hold too; the CTAP's gains are in its own figures, so the capital assets module's report is left
        // out.
        {"BRIDGE02", false, 0, {"Gross gains", "48,000"}},
        // Nothing added, no gains.
        {"ACME01", false, 1, {"No chargeable gains"}},
        // The register's asset of an additions account's group agrees with the trial balance; an asset of another
        // group does not count.
        {"REG02", false, 1, {}},
        {"REG03", true, 1, {"5000 Plant additions", "8,000"}, "7,000"},
        // An asset taking no allowances still counts; a pooled one counts through its pool's figures only, which
        // the import worked out: they agree.
        {"REG04", false, 1, {}},
        {"REG05", false, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const std::string text = ReportText(c.client, 14, "Computation-CTAP1");
        EXPECT_EQ(text.find("ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH TOTAL ADDITIONS") !=
                      std::string::npos,
                  c.check)
            << text;
        EXPECT_EQ(text.find("PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY") != std::string::npos,
                  c.check);
        EXPECT_EQ(Count(text, "CAPITAL ASSETS REPORT"), c.capitalAssetsReports) << text;
        for (const std::string& s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        if (c.registered != nullptr) {
            const std::size_t at = text.find("Additions registered in Vazivudi Rur");
            ASSERT_NE(at, std::string::npos) << text;
            const std::string line = text.substr(at, text.find('\n', at) - at);
            EXPECT_NE(line.find(c.registered), std::string::npos) << line;
        }
    }
}

TEST_F(CapitalAllowancesReportsTest, CapitalAssetsAndCapitalAllowancesRowsPrintEachCTAP) {
    // LONG03's period has two CTAPs.
    const std::string assets = ReportText("LONG03", 9, "CapitalAssets");
    EXPECT_EQ(Count(assets, "CAPITAL ASSETS REPORT"), 2) << assets;
    EXPECT_EQ(assets.find("not available"), std::string::npos);

    // Each CTAP's pages are headed by the company and the CTAP's dates.
    EXPECT_EQ(Count(assets, "Longbow Engineering Limited"), 2) << assets;
    EXPECT_EQ(Count(assets, "Corporation tax accounting period 1 July 2023 to 31 December 2023"), 1) << assets;

    const std::string allowances = ReportText("ADDS01", 1, "BTC");
    EXPECT_EQ(Count(allowances, "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE"), 1) << allowances;

    // A CTAP chosen is printed alone, in files named for it.
    const fs::path out = out_ / "chosen";
    const Result chosen = Ctax("report " + Q(dir_) + " --client LONG03 --row 1 --ctap 2 --out " + Q(out));
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    const std::string second = Slurp(out / "LONG03-BTC-CTAP2.txt");
    EXPECT_GE(Count(second, "Corporation tax accounting period 1 July 2023 to 31 December 2023"), 1) << second;
    EXPECT_EQ(Count(second, "1 July 2022 to 30 June 2023"), 0) << second;
    EXPECT_EQ(allowances.find("not available"), std::string::npos);
}

// Recalculates the pools of the client's latest period in this process, as the capital allowances menu's
// recalculation does, and ends the session.
void RecalculatePools(const fs::path& dir, const std::string& id) {
    kq::SetDataFolder(dir.string());
    host::ClientSummary client;
    for (const host::ClientSummary& c : host::ListClients())
        if (c.id == id) client = c;
    ASSERT_EQ(client.id, id);
    TBCTRL* toolbar = GetToolBar();
    std::memset(toolbar, 0, sizeof *toolbar);
    strncpy2(toolbar->visible_id, client.id.c_str(), sizeof toolbar->visible_id);
    strncpy2(toolbar->chart_code, client.chart.c_str(), sizeof toolbar->chart_code);
    toolbar->posting_entry = 1;
    toolbar->business_no = client.client_no;
    toolbar->liable_for_ct = 1;
    ASSERT_TRUE(ctax::ComputeClientPeriod(client.client_no, client.periods[0].second).AllComputed());
    bool recorded = false;
    EXPECT_TRUE(AssetPoolsCalculation().RecalculatePools(&g_CTaxCurrency, g_CTaxCurrency.period_id, recorded));
    ctax::EndSession();
    kq::SetDataFolder("");
}

// BRIDGE02's pools are worked out from its register by the import, and again alike by the recalculation: main
// pool 42,000 brought forward with its WDA of 7,560, the special-rate pool 12,500 with 750, the AIA of 92,500 and
// 15,000 on the additions; net allowances 115,810.
TEST_F(CapitalAllowancesReportsTest, CapitalAllowancesRowPrintsThePoolsOnceWorkedOut) {
    const std::string stored = ReportText("BRIDGE02", 1, "BTC");
    EXPECT_EQ(stored.find("NO CAPITAL ALLOWANCES CLAIMED"), std::string::npos) << stored;
    EXPECT_NE(stored.find("115,810"), std::string::npos) << stored;

    ASSERT_NO_FATAL_FAILURE(RecalculatePools(dir_, "BRIDGE02"));
    const std::string text = ReportText("BRIDGE02", 1, "BTC");
    const auto line = [&text](const std::string& label) {
        const std::size_t at = text.find(label);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    const std::string general = line("General pool");
    EXPECT_NE(general.find("42,000"), std::string::npos) << text;
    EXPECT_NE(general.find("92,500"), std::string::npos) << general;  // additions on which the AIA was given
    EXPECT_NE(general.find("34,440"), std::string::npos) << general;
    const std::string special = line("Special pool");
    EXPECT_NE(special.find("12,500"), std::string::npos) << text;
    EXPECT_NE(special.find("11,750"), std::string::npos) << special;
    EXPECT_NE(line("Writing down allowances").find("7,560"), std::string::npos) << text;
    EXPECT_NE(line("Special rate pool writing down allowances").find("750"), std::string::npos) << text;
    EXPECT_NE(line("Annual investment allowances").find("107,500"), std::string::npos) << text;
    EXPECT_NE(text.find("115,810"), std::string::npos) << text;
    EXPECT_EQ(text.find("NO CAPITAL ALLOWANCES CLAIMED"), std::string::npos);
}

// The line of `text` that holds `label`; empty when none does.
std::string LineOf(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const std::size_t from = text.rfind('\n', at);
    const std::size_t begin = from == std::string::npos ? 0 : from + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

// The row's report as a practitioner reads it: every page headed by the company, the report's title and the CTAP's
// dates; each pool's line named with its writing-down allowance rate, with its figures; the allowances summed up.
// BRIDGE02, 2023: main pool 42,000 brought forward, 92,500 of additions taking AIA, WDA 18% = 7,560, 34,440 carried
// forward; special-rate pool 12,500 with 15,000 of additions taking AIA, WDA 6% = 750, 11,750 carried forward.
TEST_F(CapitalAllowancesReportsTest, CapitalAllowancesRowNamesTheCompanyThePeriodAndEachPoolWithItsRate) {
    const std::string text = ReportText("BRIDGE02", 1, "BTC");
    for (const char* heading : {"Bridgewater Trading Limited", "Capital allowances computation",
                                "Corporation tax accounting period 1 January 2023 to 31 December 2023"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
    const struct {
        const char* label;
        std::vector<std::string> figures;  // b/f, additions, allowances, c/f
    } pools[] = {
        {"General pool 18% ", {"42,000", "92,500", "100,060", "34,440"}},
        {"Special pool 6% ", {"12,500", "15,000", "15,750", "11,750"}},
    };
    for (const auto& pool : pools) {
        const std::string line = LineOf(text, pool.label);
        ASSERT_FALSE(line.empty()) << pool.label << "\n" << text;
        std::size_t at = 0;
        for (const std::string& figure : pool.figures) {
            const std::size_t found = line.find(figure, at);
            EXPECT_NE(found, std::string::npos) << figure << " in order in: " << line;
            if (found != std::string::npos) at = found + figure.size();
        }
    }
    EXPECT_NE(LineOf(text, "Writing down allowances").find("7,560"), std::string::npos) << text;
    EXPECT_NE(LineOf(text, "Special rate pool writing down allowances").find("750"), std::string::npos) << text;
    EXPECT_NE(LineOf(text, "Annual investment allowances").find("107,500"), std::string::npos) << text;
    EXPECT_NE(text.find("115,810"), std::string::npos) << text;

    // An individually treated asset names its rate too: ACME01's director's car, special rate.
    const std::string acme = ReportText("ACME01", 1, "BTC");
    EXPECT_NE(acme.find("Acme Widgets Limited"), std::string::npos) << acme;
    EXPECT_NE(acme.find("Corporation tax accounting period 1 April 2023 to 31 March 2024"), std::string::npos) << acme;
    const std::string car = LineOf(acme, "Director's car 6% ");
    EXPECT_NE(car.find("39,480"), std::string::npos) << acme;
    EXPECT_NE(car.find("2,369"), std::string::npos) << car;
    EXPECT_NE(car.find("37,111"), std::string::npos) << car;

    // LONG03's period has two CTAPs: each starts a page headed by its own dates.
    const std::string longbow = ReportText("LONG03", 1, "BTC");
    const std::size_t first = longbow.find("Corporation tax accounting period 1 July 2022 to 30 June 2023");
    const std::size_t second = longbow.find("Corporation tax accounting period 1 July 2023 to 31 December 2023");
    ASSERT_NE(first, std::string::npos) << longbow;
    ASSERT_NE(second, std::string::npos) << longbow;
    EXPECT_NE(longbow.find('\f', first), std::string::npos) << longbow;
    EXPECT_LT(longbow.find('\f', first), second) << longbow;
}

// The page of `text` that holds the place `at`.
std::string PageOf(const std::string& text, std::size_t at) {
    const std::size_t before = text.rfind('\f', at);
    const std::size_t from = before == std::string::npos ? 0 : before + 1;
    const std::size_t end = text.find('\f', at);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// BRIDGE02 with two trades, its delivery van Haulage's and its other assets Packing's: the report prints each
// trade's pools on pages of their own, headed by the trade, and the additions check (its trial balance's additions
// left out) once for the company.
TEST_F(CapitalAllowancesReportsTest, CapitalAllowancesRowPrintsEachTradesPoolsUnderItsName) {
    nlohmann::json practice = nlohmann::json::parse(Slurp(Demo()));
    nlohmann::json clients = nlohmann::json::array();
    for (nlohmann::json& client : practice["clients"]) {
        if (client["id"] != "BRIDGE02") continue;
        client["trades"] = nlohmann::json::parse(R"([{"id":1,"name":"Packing","start":"2011-03-02"},
                                                     {"id":2,"name":"Haulage","start":"2020-01-01"}])");
        for (nlohmann::json& asset : client["periods"][0]["assets"])
            asset["trade"] = asset["description"] == "Delivery van" ? 2 : 1;
        // Without the trial balance's additions the check has a disagreement to print.
        for (const char* account : {"2", "3", "9000"}) client["periods"][0]["totals"].erase(account);
        AllocateWholeToFirstTrade(client);
        clients.push_back(client);
    }
    practice["clients"] = clients;
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("trades.json", practice.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;

    const std::string text = ReportText("BRIDGE02", 1, "BTC");
    const std::size_t packing = text.find("Trade: Packing");
    const std::size_t haulage = text.find("Trade: Haulage");
    ASSERT_NE(packing, std::string::npos) << text;
    ASSERT_NE(haulage, std::string::npos) << text;
    ASSERT_LT(packing, haulage) << text;
    const struct {
        std::size_t at;
        const char* general;       // the additions on the trade's general pool line
        const char* special;       // the same of its special pool line; null for none
        const char* notOnItsPage;  // another trade's addition
    } trades[] = {
        {packing, "64,000", "15,000", "28,500"},
        {haulage, "28,500", nullptr, "64,000"},
    };
    for (const auto& trade : trades) {
        const std::string page = PageOf(text, trade.at);
        SCOPED_TRACE(page);
        EXPECT_LT(page.find("Capital allowances computation"), page.find("Trade: "));
        EXPECT_NE(LineOf(page, "General pool 18% ").find(trade.general), std::string::npos);
        if (trade.special != nullptr) EXPECT_NE(LineOf(page, "Special pool 6% ").find(trade.special), std::string::npos);
        else EXPECT_TRUE(LineOf(page, "Special pool").empty());
        EXPECT_EQ(page.find(trade.notOnItsPage), std::string::npos);
        EXPECT_EQ(page.find("NO CAPITAL ALLOWANCES CLAIMED"), std::string::npos);
    }
    // The additions check compares the company's register with its trial balance, once.
    EXPECT_EQ(Count(text, "Additions registered in Vazivudi Rur"), 1) << text;
    EXPECT_NE(LineOf(text, "Additions registered in Vazivudi Rur").find("107,500"), std::string::npos) << text;
}

// Every page of the period's reports opens with the company and the report's title; the capital allowances report
// is a CTAP's, the fixed asset report the accounting period's.
TEST_F(CapitalAllowancesReportsTest, CapitalAllowancesAndFixedAssetRowsAreHeadedByTheCompanyAndTheirPeriod) {
    const struct {
        int row;
        const char* stem;
        std::vector<std::string> heading;  // in order, before the first figure
        const char* firstLine;             // the report's first line after its heading
    } rows[] = {
        {1, "BTC",
         {"Acme Widgets Limited", "Capital allowances computation",
          "Corporation tax accounting period 1 April 2023 to 31 March 2024"},
         "CAPITAL ALLOWANCES"},
        {4, "BTF", {"Acme Widgets Limited", "Fixed assets report", "Accounting period 1 April 2023 to 31 March 2024"},
         "Cat/No."},
    };
    for (const auto& row : rows) {
        const std::string text = ReportText("ACME01", row.row, row.stem);
        SCOPED_TRACE(text);
        std::size_t at = 0;
        for (const std::string& line : row.heading) {
            const std::size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found + line.size();
        }
        EXPECT_NE(text.find(row.firstLine, at), std::string::npos);
        EXPECT_LT(at, text.find(row.firstLine));
    }
}

TEST_F(CapitalAllowancesReportsTest, ComputationPrintsTheReportInItsPlaceAndTheWarningAfterIt) {
    const std::string acme = ReportText("ACME01", 14, "Computation-CTAP1");
    const std::size_t car = acme.find("Director's car");
    ASSERT_NE(car, std::string::npos) << acme;
    const std::string carLine = acme.substr(car, acme.find('\n', car) - car);
    EXPECT_NE(carLine.find("2,369"), std::string::npos) << carLine;
    EXPECT_LT(acme.find("CAPITAL ALLOWANCES"), acme.find("CAPITAL ASSETS REPORT"));

    const std::string adds = ReportText("ADDS01", 14, "Computation-CTAP1");
    const std::size_t claimed = adds.find("NO CAPITAL ALLOWANCES CLAIMED");
    const std::size_t warning = adds.find("ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE");
    ASSERT_NE(claimed, std::string::npos) << adds;
    ASSERT_NE(warning, std::string::npos) << adds;
    EXPECT_LT(claimed, warning);
}

TEST_F(CapitalAllowancesReportsTest, UnknownClientAndWithdrawnWriteAccess) {
    const fs::path none = out_ / "none";
    const Result unknown = Ctax("report " + Q(dir_) + " --client NOSUCH9 --row 1 --out " + Q(none));
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("NOSUCH9"), std::string::npos) << unknown.err;
    EXPECT_TRUE(!fs::exists(none) || fs::is_empty(none));

    // Without write access the report is printed all the same, and the person is told its figure was not stored.
    std::ofstream(dir_ / "settings.reg", std::ios::app)
        << "\n[Software\\Kestrel Quorum\\Vazivudi Rur\\Business Objects]\n\"WriteAccess\"=dword:00000000\n";
    const fs::path out = out_ / "readonly";
    const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 1 --out " + Q(out));
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(out / "ACME01-BTC.txt")) << r.out << r.err;
    EXPECT_NE(Slurp(out / "ACME01-BTC.txt").find("Director's car"), std::string::npos);
    EXPECT_NE(r.err.find("warning: No write access: the net capital allowances of the period not stored"),
              std::string::npos)
        << r.err;
}

}  // namespace
