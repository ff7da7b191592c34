// The account mappings report: the business pass against the chart's default mappings ('*' and the closing note),
// sub-account numbers, the header of the chart pass, the rows of the account-group table a chart's groups are
// found in, and that the loaded client's account-group table is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "outputs/computation_report/plain/BusinessTaxAccountsReport.h"
#include "records/client/ReadAccountTotals.h"
#include "reportwriter/rp.h"

namespace {

class AccountMappingsReportTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    }
    // The chart's default mapping (client 0) or the business's own of a group, with each account's description.
    void Map(std::uint32_t client, std::int32_t group, std::vector<BT_ORBA_ACCOUNT> accounts) {
        for (const BT_ORBA_ACCOUNT& a : accounts) {
            const std::string name = "Account " + std::to_string(a.account) + " sub " + std::to_string(a.sub_account);
            ASSERT_EQ(WriteChartAccount(kChart, 0, a.account, a.sub_account, name.c_str()), kBsOk);
        }
        ASSERT_EQ(WriteChartGroupMapping(kChart, 10, client, group, accounts.data(), int(accounts.size())), kBsOk);
    }
    void Business(std::int32_t group, std::vector<BT_ORBA_ACCOUNT> accounts) {
        Map(g_CTaxCurrency.client_no, group, std::move(accounts));
    }
    std::string Run() {
        CBusinessTaxAccounts bta(kChart, g_CTaxCurrency.version2, g_CTaxCurrency.client_ref, false, true, 0, 0);
        EXPECT_TRUE(bta.Populate());
        BuildAccountGroupTable(&g_CTaxCurrency);
        rp_reset();
        RunBusinessTaxAccountsReport(nullptr);
        return rp_rendertext(rp_currentreport());
    }
    // The lines of the business pass (before the chart pass's header) or of the chart pass.
    static std::string BusinessPass(const std::string& all) { return all.substr(0, all.find("BUSINESS TAX ACCOUNTS")); }
    static std::string ChartPass(const std::string& all) {
        const std::size_t at = all.find("BUSINESS TAX ACCOUNTS");
        return at == std::string::npos ? std::string() : all.substr(at);
    }
    static std::string LineWith(const std::string& all, const std::string& start) {
        for (std::size_t from = 0; from < all.size();) {
            const std::size_t nl = all.find('\n', from);
            const std::string line = all.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
            if (line.rfind(start, 0) == 0) return line;
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
        return {};
    }
    static BT_ORBA_ACCOUNT A(std::uint32_t account, std::uint32_t sub = 0) { return BT_ORBA_ACCOUNT{account, sub, 0, 0}; }
};

TEST_F(AccountMappingsReportTest, AMappingEqualToTheDefaultHasNoMarkAndNoNote) {
    Map(0, 305, {A(3200), A(3210)});
    Business(305, {A(3200), A(3210)});
    const std::string all = Run();
    EXPECT_NE(all.find("Type Of Vazivudi Rur Account :"), std::string::npos) << all;
    EXPECT_NE(all.find("Depreciation"), std::string::npos) << all;  // the category's caption
    const std::string business = BusinessPass(all);
    EXPECT_NE(LineWith(business, "3200 ").find("Account 3200 sub 0"), std::string::npos) << all;
    EXPECT_EQ(all.find('*'), std::string::npos) << all;
    EXPECT_EQ(all.find("default account mappings"), std::string::npos) << all;
}

TEST_F(AccountMappingsReportTest, AnAccountTheDefaultLacksIsMarkedAndTheNoteEndsTheReport) {
    Map(0, 305, {A(3200)});
    Business(305, {A(3200), A(120, 3), A(120)});
    const std::string all = Run();
    const std::string business = BusinessPass(all);
    const std::string own = LineWith(business, "120/3");
    ASSERT_FALSE(own.empty()) << all;
    EXPECT_NE(own.find(" *"), std::string::npos) << all;
    const std::string whole = LineWith(business, "120 ");
    ASSERT_FALSE(whole.empty()) << all;  // sub-account 0 prints the account alone
    EXPECT_EQ(whole.find("120/"), std::string::npos);
    EXPECT_EQ(LineWith(business, "3200").find('*'), std::string::npos) << all;
    // The chart pass lists the default mapping only, unmarked.
    const std::string chart = ChartPass(all);
    EXPECT_FALSE(LineWith(chart, "3200").empty()) << all;
    EXPECT_TRUE(LineWith(chart, "120").empty()) << all;
    const std::string note = " A '*' indicates that the account is not part of the default account mappings.";
    const std::size_t at = all.rfind(note);
    ASSERT_NE(at, std::string::npos) << all;
    EXPECT_EQ(all.find_first_not_of(" \n", at + note.size()), std::string::npos) << all;  // nothing after it
}

TEST_F(AccountMappingsReportTest, TheChartPassStartsOnANewPageUnderTheReportsHeader) {
    Map(0, 305, {A(3200)});
    Business(305, {A(3200)});
    const std::string all = Run();
    EXPECT_EQ(BusinessPass(all).find("CHART :"), std::string::npos);
    EXPECT_NE(BusinessPass(all).find("Account 3200 sub 0"), std::string::npos) << all;
    const std::string chart = ChartPass(all);
    ASSERT_FALSE(chart.empty()) << all;
    std::string code = kChart;
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(chart.find("CHART : " + code), std::string::npos) << all;
    const RpReport& report = rp_currentreport();
    ASSERT_GE(report.pages.size(), 2u);
}

// A chart's groups are found in the first nine rows of the table, or fifteen on a version-2 chart: a tenth group's
// default accounts are then marked, and take their places by number among the business's accounts.
TEST_F(AccountMappingsReportTest, TheTenthGroupCountsOnAVersion2ChartOnly) {
    for (std::int32_t g = 300; g < 309; ++g) Map(0, g, {});
    Map(0, 320, {A(500)});
    Business(320, {A(400), A(600)});
    struct Case {
        std::int32_t version2;
        bool marked;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.version2);
        g_CTaxCurrency.version2 = c.version2;
        const std::string all = Run();
        const std::string business = BusinessPass(all);
        const std::size_t at400 = business.find("\n400 "), at500 = business.find("\n500 "), at600 = business.find("\n600 ");
        ASSERT_NE(at400, std::string::npos) << business;
        ASSERT_NE(at600, std::string::npos) << business;
        EXPECT_NE(LineWith(business, "400 ").find('*'), std::string::npos) << business;
        EXPECT_NE(LineWith(business, "600 ").find('*'), std::string::npos) << business;
        EXPECT_EQ(LineWith(ChartPass(all), "500 ").find('*') != std::string::npos, c.marked) << all;
        if (c.marked) {
            // The default account the table lacks, in its place by number and marked.
            ASSERT_NE(at500, std::string::npos) << business;
            EXPECT_NE(LineWith(business, "500 ").find('*'), std::string::npos) << business;
            EXPECT_LT(at400, at500) << business;
            EXPECT_LT(at500, at600) << business;
            EXPECT_EQ(business.find("\n500 ", at500 + 1), std::string::npos) << business;  // once
        } else {
            EXPECT_EQ(at500, std::string::npos) << business;  // the business does not map it
        }
    }
}

TEST_F(AccountMappingsReportTest, TheLoadedClientsAccountGroupTableIsLeftAsItWas) {
    Map(0, 305, {A(3200)});
    Business(305, {A(3200), A(3300)});
    CBusinessTaxAccounts bta(kChart, 0, g_CTaxCurrency.client_ref, false, true, 0, 0);
    ASSERT_TRUE(bta.Populate());
    BuildAccountGroupTable(&g_CTaxCurrency);
    ACCOUNT_GROUP_ACCOUNTS before{};
    GetAccountGroupAccounts(305, &before);
    ASSERT_NE(before.count, 0u);
    rp_reset();
    RunBusinessTaxAccountsReport(nullptr);
    ACCOUNT_GROUP_ACCOUNTS after{};
    GetAccountGroupAccounts(305, &after);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.accounts, before.accounts);
    EXPECT_EQ(g_UnmappedAccountList, nullptr);
}

}  // namespace
