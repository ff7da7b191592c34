// The printed capital allowances report of a CTAP over a loaded period: the pool table with its totals line, the
// sections after it, the make-up of a merged general pool, the notes of a transition period, and the net allowances
// stored in the period record (or, without write access, not stored and said so).
#include "../steps_fixture.h"

#include <cstdio>
#include <string>

#include "bustax/writeaccess.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/PeriodData.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/AccountPeriodSetup.h"
#include "reportwriter/rp.h"

namespace {

constexpr std::uint32_t kPeriodId = 1001;

class CapitalAllowancesReportTest : public StepsFixture {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        rp_reset();
        StepsFixture::TearDown();
    }

    // A period of one CTAP whose pools were worked out (the table prints pools only then), with a period record
    // already holding other figures and net allowances of 999.
    void LoadWorkedOutPeriod(long start, long end) {
        LoadOneCTAP(start, end);
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, kPeriodId, 1, 0, true);
        data.SetPflag('Y');
        ASSERT_TRUE(data.EnsurePersisted());
        g_PeriodData.field_40 = 5;
        g_PeriodData.field_90 = 999;
        ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    }
    // A fresh data folder with the period loaded: for the cases of one test.
    void Reload(long start, long end) {
        TearDown();
        SetUp();
        LoadWorkedOutPeriod(start, end);
    }
    static ap_data& General() { return *Result(1)->general_pool; }
    static ap_data& Motor() { return *Result(1)->motor_pool; }
    static ap_data& Special() { return *Result(1)->special_pool; }

    struct Printed {
        std::string text;
        bool disagree = false;
        double net = 0;
        double charges = 0;
    };
    // The report of CTAP 1 as the report list prints it.
    static Printed Print() {
        rp_reset();
        g_CurrentCTAPData = *Result(1);
        g_ReportCTAPCode = 6;
        Printed p;
        p.disagree = PrintCapitalAllowancesReport(&p.net, &p.charges);
        p.text = rp_rendertext(rp_currentreport());
        return p;
    }
    static double StoredNetAllowances() {
        PERIOD_DATA out{};
        BusinessTaxPeriods().ReadPeriodData(kClient, kPeriodId, &out, kPeriodId, 0);
        return out.field_90;
    }
    // The line of the text that starts with `label` (blanks before it allowed); empty when there is none.
    static std::string Line(const std::string& text, const std::string& label) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.find_first_not_of(' ') != std::string::npos && line.compare(line.find_first_not_of(' '),
                                                                                 label.size(), label) == 0)
                return line;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return {};
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

TEST_F(CapitalAllowancesReportTest, NothingClaimedPrintsOnlyTheOneLineAndStoresNil) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    const Printed p = Print();
    EXPECT_TRUE(Has(p.text, "NO CAPITAL ALLOWANCES CLAIMED")) << p.text;
    for (const char* absent : {"CAPITAL ALLOWANCES\n", "WDV b/f", "SUMMARY", "General pool", "transition"})
        EXPECT_FALSE(Has(p.text, absent)) << absent << "\n" << p.text;
    EXPECT_DOUBLE_EQ(p.net, 0);
    EXPECT_TRUE(NetAllowancesStoredByLastReport());
    EXPECT_DOUBLE_EQ(StoredNetAllowances(), 0);  // the 999 stored before is replaced
}

TEST_F(CapitalAllowancesReportTest, CarPoolHasItsOwnLineUnlessMergedIntoTheGeneralPool) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    Motor().wdv_bf = 10000;
    Motor().wda = 1800;
    Motor().wdvcf = 8200;
    General().wdv_bf = 20000;
    General().add_aia = 5000;
    General().aia = 5000;
    General().wda = 3600;
    General().wdvcf = 16400;

    Special().wdv_bf = 5000;
    Special().wda = 300;
    Special().wdvcf = 4700;

    const Printed apart = Print();
    // Each pool's line names its writing-down allowance rate of 2023: the car pool took the main rate.
    EXPECT_NE(Line(apart.text, "Car pool 18% ").find("10,000"), std::string::npos) << apart.text;
    EXPECT_NE(Line(apart.text, "Special pool 6% ").find("4,700"), std::string::npos) << apart.text;
    const std::string general = Line(apart.text, "General pool 18% ");
    EXPECT_NE(general.find("20,000"), std::string::npos) << general;
    EXPECT_NE(general.find("8,600"), std::string::npos) << general;  // WDA 3,600 with the AIA of 5,000
    EXPECT_EQ(general.find("30,000"), std::string::npos) << general;
    // Totals: b/f 35,000, additions 5,000, allowances 10,700 and c/f 29,300: the car pool once.
    const std::string totals = Line(apart.text, "35,000");
    EXPECT_NE(totals.find("10,700"), std::string::npos) << apart.text;
    EXPECT_NE(totals.find("29,300"), std::string::npos) << apart.text;
    EXPECT_TRUE(Has(apart.text, "CAPITAL ALLOWANCES\n")) << apart.text;
    EXPECT_TRUE(Has(apart.text, "WDV b/f")) << apart.text;
    EXPECT_DOUBLE_EQ(apart.net, 10700);
    EXPECT_DOUBLE_EQ(StoredNetAllowances(), 10700);

    General().mergeassets = 1;
    const Printed merged = Print();
    EXPECT_TRUE(Line(merged.text, "Car pool").empty()) << merged.text;
    const std::string mergedGeneral = Line(merged.text, "General pool");
    // The motor pool's brought-forward value and allowance join the line; only the general pool's c/f is shown.
    EXPECT_NE(mergedGeneral.find("30,000"), std::string::npos) << mergedGeneral;
    EXPECT_NE(mergedGeneral.find("10,400"), std::string::npos) << mergedGeneral;
    EXPECT_NE(mergedGeneral.find("16,400"), std::string::npos) << mergedGeneral;
    EXPECT_EQ(mergedGeneral.find("24,600"), std::string::npos) << mergedGeneral;
}

TEST_F(CapitalAllowancesReportTest, APoolWithoutLineStillReachesTheTotalsAndNoSpecialPoolBefore2008) {
    // 2007: the special-rate pool did not exist yet, whatever its block holds.
    LoadWorkedOutPeriod(Day(2007, 1, 1), Day(2007, 12, 31));
    General().wdv_bf = 4000;
    General().wda = 1000;
    General().wdvcf = 3000;
    Motor().bchg = 300;  // a balancing charge on a car pool with nothing brought forward, added or disposed of
    Special().wdv_bf = 7777;
    const Printed p = Print();
    EXPECT_TRUE(Line(p.text, "Car pool").empty()) << p.text;
    EXPECT_TRUE(Line(p.text, "Special pool").empty()) << p.text;
    EXPECT_FALSE(Has(p.text, "7,777")) << p.text;
    // The totals take the car pool's charge although it has no line.
    EXPECT_NE(Line(p.text, "4,000").find("300"), std::string::npos) << p.text;
    EXPECT_TRUE(Has(p.text, "Balancing charge")) << p.text;
    EXPECT_DOUBLE_EQ(p.charges, -300);
    EXPECT_DOUBLE_EQ(p.net, 1000 - 300);
}

TEST_F(CapitalAllowancesReportTest, OnlyABalancingChargeGivesANegativeSummaryWithoutTable) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    General().bchg = 500;
    const Printed p = Print();
    EXPECT_FALSE(Has(p.text, "WDV b/f")) << p.text;  // no table line: no title, no totals
    EXPECT_FALSE(Has(p.text, "NO CAPITAL ALLOWANCES CLAIMED")) << p.text;
    const std::string charge = Line(p.text, "Balancing charge");
    EXPECT_NE(charge.find("(500)"), std::string::npos) << p.text;
    EXPECT_DOUBLE_EQ(p.net, -500);
    EXPECT_DOUBLE_EQ(p.charges, -500);
    EXPECT_DOUBLE_EQ(StoredNetAllowances(), -500);
}

TEST_F(CapitalAllowancesReportTest, HundredPercentSectionMarksARestrictedAllowance) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    General().add_fya100 = 1000;
    General().fya100 = 800;  // less than 100% of the cost: restricted
    General().wdvcf = 200;
    const Printed p = Print();
    EXPECT_TRUE(Has(p.text, "100% ALLOWANCES")) << p.text;
    const std::string hundred = p.text.substr(p.text.find("100% ALLOWANCES"));
    const std::string poolLine = Line(hundred, "General pool");
    EXPECT_NE(poolLine.find("100%"), std::string::npos) << poolLine;
    EXPECT_EQ(poolLine.back(), '*') << poolLine;
    EXPECT_TRUE(Has(p.text, " * allowance has been restricted")) << p.text;
    EXPECT_NE(Line(p.text, "100% allowances").find("800"), std::string::npos) << p.text;
    EXPECT_DOUBLE_EQ(p.net, 800);
}

TEST_F(CapitalAllowancesReportTest, TransitionAndHybridNotes) {
    const struct {
        std::int32_t basis;
        std::int16_t kind;
        long start, end;
        const char* shown;  // nullptr: no note
    } cases[] = {
        {4, 1, Day(2010, 1, 1), Day(2010, 12, 31), "capital allowances have been set to 20.00% regardless of"},
        {4, 3, Day(2010, 1, 1), Day(2010, 12, 31), "are made up of 20.00% for FY 1997"},
        {4, 0, Day(2010, 1, 1), Day(2010, 12, 31), nullptr},
        {2, 0, Day(2010, 1, 1), Day(2010, 12, 31), "falls within the transition period to current year"},
        {0, 1, Day(2010, 1, 1), Day(2010, 12, 31), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.basis) + "/" + std::to_string(c.kind));
        Reload(c.start, c.end);
        General().wdv_bf = 1000;
        General().wda = 200;
        General().wdvcf = 800;
        g_CTaxCurrency.ca_basis = c.basis;
        g_PeriodData.transitional_basis_kind = c.kind;
        const Printed p = Print();
        if (c.shown != nullptr) {
            EXPECT_TRUE(Has(p.text, c.shown)) << p.text;
        }
        EXPECT_FALSE(c.shown == nullptr && (Has(p.text, "transition") || Has(p.text, "regardless"))) << p.text;
    }
}

TEST_F(CapitalAllowancesReportTest, HybridRateBlockOnlyWhenTheCTAPStraddlesARateChange) {
    // 2012: the main rate fell from 20% to 18% on 1 April; 2013 has one rate throughout.
    for (const bool straddles : {true, false}) {
        SCOPED_TRACE(straddles);
        Reload(straddles ? Day(2012, 1, 1) : Day(2013, 1, 1), straddles ? Day(2012, 12, 31)
                                                                                       : Day(2013, 12, 31));
        General().wdv_bf = 10000;
        General().wda = 1850;
        General().wdvcf = 8150;
        const Printed p = Print();
        EXPECT_EQ(Has(p.text, "HYBRID RATE CALCULATION"), straddles) << p.text;
        // The pool's line names the rate its allowance was given at: the hybrid rate across the change.
        EXPECT_NE(Line(p.text, straddles ? "General pool 18.50% " : "General pool 18% ").find("10,000"),
                  std::string::npos)
            << p.text;
        if (straddles) {
            EXPECT_TRUE(Has(p.text, "General pool: 20.00% x 91/366 + 18.00% x 275/366 = 18.50%")) << p.text;
        }
    }
}

TEST_F(CapitalAllowancesReportTest, WithoutWriteAccessTheReportPrintsAndTheFigureIsNotStored) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    General().wdv_bf = 20000;
    General().wda = 3600;
    General().wdvcf = 16400;
    bustax::WithdrawWriteAccess(true);
    kq::ClearErrors();
    const Printed p = Print();
    bustax::WithdrawWriteAccess(false);
    EXPECT_FALSE(Line(p.text, "General pool").empty()) << p.text;
    EXPECT_DOUBLE_EQ(p.net, 3600);
    EXPECT_FALSE(NetAllowancesStoredByLastReport());
    EXPECT_DOUBLE_EQ(StoredNetAllowances(), 999);
    ASSERT_FALSE(kq::Errors().empty());
    EXPECT_NE(kq::Errors().back().message.find("No write access"), std::string::npos);
}

TEST_F(CapitalAllowancesReportTest, MergedPoolMakeUp) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    const struct {
        double general, motor;
        std::vector<std::string> shown;  // empty: no block
    } cases[] = {
        {0, 12000.5, {"£NIL", "£12,000.50"}},
        {1234567.891, -123456, {"£1,234,567.89", "£-123,456.00", "£1,111,111.89"}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        General().wdv_bf = c.general;
        Motor().wdv_bf = c.motor;
        General().mergeassets = 1;
        g_CurrentCTAPData = *Result(1);
        rp_reset();
        MergedPoolsDetails();
        const std::string text = rp_rendertext(rp_currentreport());
        EXPECT_EQ(Has(text, "GENERAL POOL"), !c.shown.empty()) << text;
        for (const std::string& s : c.shown) EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
        if (c.general == 0 && c.motor == 12000.5) {
            EXPECT_NE(Line(text, "General pool as at 1 January 2023").find("£NIL"), std::string::npos) << text;
            EXPECT_NE(Line(text, "Motor pool transfer as at 1 January 2023").find("£12,000.50"), std::string::npos);
            // The total under the rule.
            EXPECT_EQ(Line(text, "£12,000.50").find("Motor"), std::string::npos) << text;
        }
    }
    // Nothing merged: no block.
    General().mergeassets = 0;
    General().wdv_bf = 5;
    g_CurrentCTAPData = *Result(1);
    rp_reset();
    MergedPoolsDetails();
    EXPECT_FALSE(Has(rp_rendertext(rp_currentreport()), "GENERAL POOL"));
}

// Individually treated assets of 2023: a lathe sold for more than its value (a balancing charge, nothing carried
// forward), a press sold for nothing (scrapped, a balancing allowance), a drill scrapped into its pool (listed
// as scrapped, but not counted), and a pooled van and an excluded asset that have no line of their own.
TEST_F(CapitalAllowancesReportTest, AssetLinesAndItemsScrapped) {
    LoadWorkedOutPeriod(Day(2023, 1, 1), Day(2023, 12, 31));
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    const auto store = [&](std::uint32_t number, const char* name, long sold, double value, double broughtForward,
                           char pooled, char excluded, char transferred) {
        AssetData a;
        a.group = 5000;
        a.asset_no = number;
        a.description = name;
        a.purchase_date = static_cast<std::int32_t>(Day(2020, 1, 1));
        a.disposal_date = static_cast<std::int32_t>(sold);
        a.disposal_value = value;
        a.pooled_flag = pooled;
        a.ca_exclude_flag = excluded;
        ASSERT_TRUE(busobjects::StoreAsset(client, kChart, a));
        AssetPeriodData p;
        p.group = 5000;
        p.asset_no = number;
        std::snprintf(p.chart_code, sizeof p.chart_code, "%s", kChart);
        p.wdv_bf = broughtForward;
        p.disp = value;
        p.trans_to_pool = transferred;
        ASSERT_TRUE(busobjects::StoreAssetPeriod(client, kPeriodId, p));
    };
    store(1, "Lathe", Day(2023, 6, 1), 9000, 6000, 'N', 'N', 'N');
    store(2, "Press", Day(2023, 7, 1), 0, 1500, 'N', 'N', 'N');
    store(3, "Drill", Day(2023, 8, 1), 0, 400, 'N', 'N', 'Y');
    store(4, "Van", 0, 0, 7000, 'Y', 'N', 'N');
    store(5, "Painting", 0, 0, 2500, 'N', 'Y', 'N');
    store(6, "Spray booth for the paint shop", 0, 0, 3200, 'N', 'N', 'N');
    const Printed p = Print();
    // Each asset's line names its rate; a name too long for the name column with it gives up its end (and the
    // blank it would end on), never the rate.
    const std::string lathe = Line(p.text, "Lathe 18% ");
    EXPECT_NE(Line(p.text, "Spray booth for 18% ").find("3,200"), std::string::npos) << p.text;
    EXPECT_NE(lathe.find("6,000"), std::string::npos) << p.text;
    EXPECT_NE(lathe.find("3,000"), std::string::npos) << lathe;  // sold for 9,000: a charge of 3,000
    const std::string press = Line(p.text, "Press");
    EXPECT_NE(press.find("1,500"), std::string::npos) << press;
    EXPECT_TRUE(Line(p.text, "Van").empty()) << p.text;
    EXPECT_TRUE(Line(p.text, "Painting").empty()) << p.text;
    const std::size_t scrapped = p.text.find("ITEMS SCRAPPED");
    ASSERT_NE(scrapped, std::string::npos) << p.text;
    const std::string listed = p.text.substr(scrapped);
    EXPECT_FALSE(Line(listed, "Press").empty()) << listed;
    EXPECT_FALSE(Line(listed, "Drill").empty()) << listed;
    EXPECT_TRUE(Line(listed, "Lathe").empty()) << listed;
    // The summary shows the lathe's charge, handed back negative.
    EXPECT_DOUBLE_EQ(p.charges, -3000);
    EXPECT_NE(Line(p.text, "Balancing charge").find("(3,000)"), std::string::npos) << p.text;
}

TEST(CapitalAllowancesReportTexts, MoneyWithPence) {
    const struct {
        double amount;
        bool pound;
        const char* text;
    } cases[] = {
        {1234567.891, true, "£1,234,567.89"}, {-123456, true, "£-123,456.00"}, {0, true, "£NIL"},
        {0, false, "£NIL"},                   {0.004, true, "£NIL"},           {999.995, false, "1,000.00"},
        {-0.5, false, "-0.50"},               {100, true, "£100.00"},          {-1000, false, "-1,000.00"},
        {123456789012.0, false, "123,456,789,012.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertMoneyWithPence(c.amount, c.pound), c.text) << c.amount;
    // An amount far beyond any pool is written whole: 1e40 has 41 digits in 14 groups.
    const std::string huge = ConvertMoneyWithPence(1e40, false);
    EXPECT_EQ(huge.size(), 41u + 13u + 3u) << huge;
    EXPECT_EQ(huge.substr(0, 4), "10,0");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
}

TEST(CapitalAllowancesReportTexts, AssetNamesAreCutAtAWholeCharacter) {
    const std::string fiftyFour(54, 'x');
    EXPECT_EQ(TableAssetName(fiftyFour + "yz"), fiftyFour);
    EXPECT_EQ(TableAssetName("Lathe"), "Lathe");
    // 53 letters then accented letters of two bytes each: the 54th character is kept whole, the 55th goes.
    const std::string name = std::string(53, 'a') + "éèê";
    EXPECT_EQ(TableAssetName(name), std::string(53, 'a') + "é");
    // Pound signs (two bytes) all the way: 54 of them, 108 bytes.
    std::string pounds;
    for (int i = 0; i < 60; ++i) pounds += "£";
    EXPECT_EQ(TableAssetName(pounds).size(), 108u);
}

TEST(CapitalAllowancesReportTexts, SharedSummaryFigures) {
    EXPECT_DOUBLE_EQ(CCapitalAllowancesShared::CalculateWDVCarriedForward(1000, 500, 200, 0, 260, 100), 940);
    EXPECT_DOUBLE_EQ(CCapitalAllowancesShared::CalculateWrittenOffSmallPool(300, -5), 300);
    EXPECT_DOUBLE_EQ(CCapitalAllowancesShared::CalculateAIATotal(100, 50, 25), 175);
    EXPECT_EQ(CCapitalAllowancesShared::BuildTotalFirstYearAllowanceDescription(false, false, false, false),
              "Total 100% allowances");
    EXPECT_EQ(CCapitalAllowancesShared::BuildTotalFirstYearAllowanceDescription(true, true, false, false),
              "Total 100% allowances * (including special allowances)");
}

}  // namespace
