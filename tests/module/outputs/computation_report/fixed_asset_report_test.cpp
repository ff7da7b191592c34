// The fixed asset report: which assets were held in the accounting period, the blank value columns, the
// supplementary addition kept for the period, and the message of a period without assets. The additions and
// short-life additions reports: which assets are the period's additions, their pools, totals and rates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "basic_sections_fixture.h"
#include "busobjects/Assets.h"
#include "outputs/computation_report/plain/FixedAssetReport.h"
#include "reportwriter/rp.h"

namespace {

// Each test stores its assets, renders one of the three reports to text with Run, and searches
// that text, mostly line by line through LineWith.
class FixedAssetReportTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        // The year 2023 is set both as the CTAP and as the period on g_CTaxCurrency. The boundary
        // cases in the tests depend on it: 31 December 2022 and 1 January 2024 each lie one day
        // outside.
        LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        g_CTaxCurrency.period_start.SetDay(static_cast<std::int32_t>(Day(2023, 1, 1)));
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(Day(2023, 12, 31)));
        block_ = RP_INIT_t{};
        std::strcpy(block_.title, "Fixed Asset Data");
    }
    // Dates are day numbers, and a disposal date of 0 means the asset is still held. The defaults
    // give an unpooled asset that is not excluded. A failed store ends this helper and fails the
    // test, but the test body runs on.
    void Asset(std::uint32_t number, const char* name, long bought, long disposed, double price, double initial = 0,
               char pooled = 'N', char pool = 'G', char excluded = 'N') {
        AssetData a;
        a.pooled_flag = pooled;
        a.pool_type = pool;
        a.ca_exclude_flag = excluded;
        a.group = 2;
        a.asset_no = number;
        a.description = name;
        a.purchase_date = static_cast<std::int32_t>(bought);
        a.disposal_date = static_cast<std::int32_t>(disposed);
        a.price = price;
        a.initial_wdv = initial;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, a));
    }
    // Group and number must match those given by Asset, since they tie the period record to its
    // asset; the chart code is copied at its full fixed size.
    void Addition(std::uint32_t number, char flag, double amount) {
        AssetPeriodData p;
        p.group = 2;
        p.asset_no = number;
        std::memcpy(p.chart_code, g_CTaxCurrency.chart_code, sizeof p.chart_code);
        p.add_flag = flag;
        p.add_value = amount;
        ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, p));
    }
    // The reset comes before the entry call, so a test that runs two reports does not read the
    // first one's text in the second.
    std::string Run(void (*entry)(RP_INIT_t*) = &RunFixedAssetReport) {
        rp_reset();
        entry(&block_);
        return rp_rendertext(rp_currentreport());
    }
    // Returns the whole line around the first match, or an empty string when the text is absent,
    // so that a search in the result fails too. On the first line there is no newline before the
    // match and the line starts at 0; on a last line without a newline the huge count is cut by
    // substr to what is left.
    static std::string LineWith(const std::string& all, const std::string& text) {
        const std::size_t at = all.find(text);
        if (at == std::string::npos) return {};
        const std::size_t nl = all.rfind('\n', at);
        const std::size_t from = nl == std::string::npos ? 0 : nl + 1;
        return all.substr(from, all.find('\n', at) - from);
    }
    RP_INIT_t block_{};
};

TEST_F(FixedAssetReportTest, TheAssetsHeldInThePeriod) {
    // Assets 2 and 3 mark the lower boundary: a disposal on the first day of the period still
    // counts as held, one on the day before does not.
    Asset(1, "Bought after the period", Day(2024, 1, 1), 0, 100.0);
    Asset(2, "Sold on the first day", Day(2020, 5, 1), Day(2023, 1, 1), 500.0, 300.0);
    Asset(3, "Sold the day before", Day(2020, 5, 1), Day(2022, 12, 31), 500.0);
    Asset(4, "Odd price", Day(2023, 6, 1), 0, 1234.4);
    const std::string all = Run();
    EXPECT_EQ(all.find("Bought after the period"), std::string::npos) << all;
    EXPECT_EQ(all.find("Sold the day before"), std::string::npos) << all;
    const std::string sold = LineWith(all, "Sold on the first day");
    // Dates carry their four-digit years; an amount is parted from the date after it.
    EXPECT_NE(sold.find("01/01/2023"), std::string::npos) << all;
    // Amounts are right-aligned in eight characters and columns are two spaces apart: initial
    // value 300, purchase date, price 500, disposal date. The price therefore shows seven spaces
    // before its three digits.
    EXPECT_NE(sold.find("     300  01/05/2020       500  01/01/2023"), std::string::npos) << all;
    const std::string odd = LineWith(all, "Odd price");
    // A backward search from position 0 can match only at the start, so this checks that the line
    // begins with group 2, asset 4.
    EXPECT_EQ(odd.rfind("2/4", 0), 0u) << all;
    EXPECT_NE(odd.find("01/06/2023"), std::string::npos) << all;
    // The search starts at the purchase date, so the match has to come from the price column after
    // it.
    EXPECT_NE(odd.find("    1234", odd.find("01/06/2023")), std::string::npos) << all;  // right-aligned, whole pounds
    EXPECT_EQ(odd.find("1234.4"), std::string::npos);
    // Zero gives an empty string and not a padded 0, which is what leaves a value column blank.
    EXPECT_EQ(FormatAmountOrBlank(0.0), "");
    EXPECT_EQ(FormatAmountOrBlank(1234.4), "    1234");
    EXPECT_EQ(all.find("No fixed assets"), std::string::npos);
}

TEST_F(FixedAssetReportTest, ASupplementaryAdditionUnlessItsFlagIsSet) {
    Asset(1, "Extended", Day(2021, 5, 1), 0, 800.0);
    Asset(2, "Flagged", Day(2021, 5, 1), 0, 800.0);
    // The two assets and amounts are alike and only the flag differs, so the flag alone decides
    // whether the line is printed.
    Addition(1, 'N', 250.0);
    Addition(2, 'Y', 250.0);
    const std::string all = Run();
    const std::size_t extended = all.find("Extended");
    const std::size_t supplementary = all.find("Supplementary addition");
    ASSERT_NE(supplementary, std::string::npos) << all;
    // The line has no asset name of its own; its place after the first asset and before the second
    // shows whose it is.
    EXPECT_GT(supplementary, extended);
    EXPECT_LT(supplementary, all.find("Flagged")) << all;
    EXPECT_NE(LineWith(all, "Supplementary addition").find("01/01/2023"), std::string::npos) << all;
    // The amount in whole pounds, as the asset's own amounts are printed.
    EXPECT_NE(LineWith(all, "Supplementary addition").find("     250"), std::string::npos) << all;
    EXPECT_EQ(LineWith(all, "Supplementary addition").find("250.0"), std::string::npos) << all;
    // Searching from one character past the first match proves that there is no second line, which
    // the flagged asset would have given.
    EXPECT_EQ(all.find("Supplementary addition", supplementary + 1), std::string::npos) << all;
}

TEST_F(FixedAssetReportTest, NoAssetHeldSaysSo) {
    Asset(1, "Long gone", Day(2015, 1, 1), Day(2016, 1, 1), 100.0);
    const std::string all = Run();
    EXPECT_NE(all.find("No fixed assets details have been registered"), std::string::npos) << all;
    // The message replaces the table, column heading included.
    EXPECT_EQ(all.find("Cat/No."), std::string::npos);
}

TEST_F(FixedAssetReportTest, TheAdditionsOfThePeriodWithTheirPoolsTotalAndRate) {
    // Purchases on the first and last day of the period are additions; those a day before or a day
    // after are not. Asset 6 is inside the dates but is left out by its exclusion flag.
    Asset(1, "Bought before", Day(2022, 12, 31), 0, 100.0, 0, 'Y');
    Asset(2, "Van", Day(2023, 1, 1), 0, 28500.0, 0, 'Y', 'G');
    Asset(3, "Car", Day(2023, 12, 31), 0, 20000.55, 0, 'Y', 'M');
    Asset(4, "Heating", Day(2023, 6, 1), 0, 1000.0, 0, 'Y', 'S');
    // Keeps the default pool type G, yet is expected as short life: the pooled flag is what
    // decides, before the pool type is considered.
    Asset(5, "Tablet", Day(2023, 6, 1), 0, 400.0, 0, 'N');
    Asset(6, "Excluded", Day(2023, 6, 1), 0, 900.0, 0, 'Y', 'G', 'Y');
    Asset(7, "Bought after", Day(2024, 1, 1), 0, 700.0, 0, 'Y');
    const std::string all = Run(&RunAdditionsReport);
    for (const char* absent : {"Bought before", "Excluded", "Bought after"})
        EXPECT_EQ(all.find(absent), std::string::npos) << absent << "\n" << all;
    struct Row {
        const char* name;
        const char* cost;
        const char* pool;
    };
    for (const Row& r : {Row{"Van", "28500.00", "Main pool"}, Row{"Car", "20000.55", "Cars"},
                         Row{"Heating", "1000.00", "Special rate"}, Row{"Tablet", "400.00", "Short life"}}) {
        const std::string line = LineWith(all, r.name);
        EXPECT_NE(line.find(r.cost), std::string::npos) << r.name << "\n" << all;
        EXPECT_NE(line.find(r.pool), std::string::npos) << r.name << "\n" << all;
    }
    // 28500.00 + 20000.55 + 1000.00 + 400.00 = 49900.55, with the excluded 900 left out; unlike
    // the fixed asset report, this one keeps the pence.
    EXPECT_NE(LineWith(all, "Total additions").find("49900.55"), std::string::npos) << all;
    EXPECT_NE(all.find("Writing down allowance rate for the period: 18.00%"), std::string::npos) << all;
}

TEST_F(FixedAssetReportTest, TheShortLifeAdditionsAreThoseOutsideThePools) {
    Asset(1, "Pooled van", Day(2023, 3, 1), 0, 28500.0, 0, 'Y');
    // Bought and disposed of within the same period, so it remains an addition and its line
    // carries the disposal date.
    Asset(2, "Laptop", Day(2023, 3, 1), Day(2023, 11, 30), 1500.0);
    Asset(3, "Printer", Day(2023, 4, 1), 0, 250.25);
    Asset(4, "Old laptop", Day(2021, 3, 1), 0, 1200.0);
    const std::string all = Run(&RunShortLifeAdditionsReport);
    EXPECT_EQ(all.find("Pooled van"), std::string::npos) << all;
    EXPECT_EQ(all.find("Old laptop"), std::string::npos) << all;
    // The search is case-sensitive, so "Old laptop" could not be taken for this line.
    const std::string laptop = LineWith(all, "Laptop");
    EXPECT_NE(laptop.find("30/11/2023"), std::string::npos) << all;
    EXPECT_NE(LineWith(all, "Printer").find("250.25"), std::string::npos) << all;
    // 1500.00 + 250.25 = 1750.25.
    EXPECT_NE(LineWith(all, "Total short life additions").find("1750.25"), std::string::npos) << all;
}

TEST_F(FixedAssetReportTest, APeriodWithoutAdditionsSaysSo) {
    // Pooled and bought in 2019, so it qualifies for neither report and both print their message.
    Asset(1, "Long held", Day(2019, 1, 1), 0, 100.0, 0, 'Y');
    EXPECT_NE(Run(&RunAdditionsReport).find("No additions in the period"), std::string::npos);
    EXPECT_NE(Run(&RunShortLifeAdditionsReport).find("No short life additions in the period"), std::string::npos);
}

}  // namespace
