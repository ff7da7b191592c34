// The capital allowances pieces through the host: the additions check and the capital assets report of the printed
// computation (`ctax report --row 14`), and the capital allowances and capital assets rows of the report table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctax_runner.h"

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
        // Nothing added in the period on either side; the CTAP's gains are in its own figures, so the capital
        // assets module's report is left out.
        {"BRIDGE02", false, 0, {"Gross gains", "48,000"}},
        // Nothing added, no gains.
        {"ACME01", false, 1, {"No chargeable gains"}},
        // The register's asset of an additions account's group agrees with the trial balance; an asset of another
        // group does not count.
        {"REG02", false, 1, {}},
        {"REG03", true, 1, {"5000 Plant additions", "8,000"}, "7,000"},
        // An asset taking no allowances still counts; a pooled one counts through its pool's figures only.
        {"REG04", false, 1, {}},
        {"REG05", true, 1, {"5000 Plant additions"}, "NIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const std::string text = ReportText(c.client, 14, "VAR");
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
    const std::string assets = ReportText("LONG03", 9, "VAR");
    EXPECT_EQ(Count(assets, "CAPITAL ASSETS REPORT"), 2) << assets;
    EXPECT_EQ(assets.find("not available"), std::string::npos);

    const std::string allowances = ReportText("ADDS01", 1, "BTC");
    EXPECT_EQ(Count(allowances, "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE"), 1) << allowances;
    EXPECT_EQ(allowances.find("not available"), std::string::npos);
}

}  // namespace
