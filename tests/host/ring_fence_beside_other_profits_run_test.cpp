// Ring fence profits beside other profits from financial year 2023, with augmented profits above the ring fence lower
// limit and within its upper limit: the other profits have marginal relief at their own fraction (3/200) on the
// remaining amount worked by the ring fence upper limit (CTA 2010 s.279C(2)(b), s.279DA): (UZ - AZ) x NZ / AZ, UZ
// being 1,500,000 x AZ / A (the limit divided among the associated companies and cut for a short period, s.279E), the
// ring fence profits their own relief beside it (11/400, s.279C(2)(a)). Keyed as a practitioner keys them (page 37
// and box 320), read in `ctax compute --json`, the printed computation (row 14), the printed CT600 (row 10), the
// tagged computation (row 0), the quarterly instalment workings and the electronic return.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "law_case_fixture.h"

// Named apart: the folder is compiled in units of several sources, whose helpers share one namespace otherwise.
namespace ring_fence_beside_other_profits_test {

using namespace ctaxtest;
using json = nlohmann::json;

double Cents(double v) { return std::round(v * 100); }

// A company of its own with one period whose only income is its sales, `ringFence` of them keyed as ring fence profits;
// what `compute --json` is to state: the marginal relief of both parts, the tax chargeable (unchecked when negative)
// and the other part's rate in the CTAP's last financial year (unchecked when negative).
struct SalesCase {
    const char* id;
    const char* start;
    const char* end;
    double sales, ringFence;
    int associates;
    double relief;
    double chargeable;
    double otherRate = -1;
    double fii = 0;  // franked investment income (an account of group 304): augmented profits, not taxable ones
};

class RingFenceBesideOtherProfitsRunTest : public LawCaseTest {
protected:
    void ExpectCases(const std::vector<SalesCase>& cases) {
        json practice = {{"clients", json::array()}};
        for (const SalesCase& c : cases) {
            json company = SalesOnlyCompany(c.id, c.start, c.end, c.sales, c.associates);
            if (c.fii > 0) {
                company["accounts"].push_back({{"number", 4100}, {"description", "Dividends received"}, {"group", 304}});
                company["periods"][0]["totals"]["4100"] = c.fii;
            }
            practice["clients"].push_back(company);
        }
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("rf.json", practice.dump())));
        ASSERT_EQ(imported.code, 0) << imported.err;
        for (const SalesCase& c : cases) {
            SCOPED_TRACE(c.id);
            Keyed(c.id, c.end, RingFenceKeys(c.ringFence));
            const json ctap = Computed(c.id, c.end);
            EXPECT_DOUBLE_EQ(Figure(ctap, "pcct"), c.sales) << ctap.dump();
            EXPECT_EQ(Cents(Figure(ctap, "marginal_relief")), Cents(c.relief)) << ctap.dump();
            if (c.chargeable >= 0)
                EXPECT_EQ(Cents(Figure(ctap, "ct_chargeable")), Cents(c.chargeable)) << ctap.dump();
            ExpectPartsAddUp(ctap, c.relief);
            if (c.otherRate < 0) continue;
            ASSERT_TRUE(ctap.contains("years") && !ctap["years"].empty()) << ctap.dump();
            for (const json& part : ctap["years"].back()["parts"])
                if (part["kind"] == "main") EXPECT_DOUBLE_EQ(part["rate"].get<double>(), c.otherRate) << ctap.dump();
        }
    }
};

// Each case a company of its own with one period whose only income is its sales, `ringFence` of them keyed as ring
// fence profits. Worked by hand (RF the ring fence part, O the other part; A the augmented profits):
TEST_F(RingFenceBesideOtherProfitsRunTest, TheOtherProfitsHaveMarginalReliefByTheRingFenceLimits) {
    ExpectCases({
        // FY2024, A = 600,000. RF 400,000 x 30% = 120,000 less 11/400 x (1,500,000 x 4/6 - 400,000) = 16,500;
        // O 200,000 x 25% = 50,000 less 3/200 x (1,500,000 x 2/6 - 200,000) = 4,500: 149,000.00.
        {"RFO1", "2024-04-01", "2025-03-31", 600000, 400000, 0, 21000, 149000},
        // FY2024, A = 360,000. RF 30,000 less 11/400 x (1,500,000 x 100/360 - 100,000) = 8,708.33; O 260,000 x 25%
        // = 65,000 less 3/200 x (1,083,333.33 - 260,000) = 12,350.00: 95,000 - 21,058.33 = 73,941.67.
        {"RFO2", "2024-04-01", "2025-03-31", 360000, 100000, 0, 21058.33, 73941.67},
        // One associated company: the limits 150,000 and 750,000 (the ordinary upper limit 125,000 is passed).
        // RF 120,000 less 11/400 x (750,000 x 4/6 - 400,000) = 2,750; O 50,000 less 3/200 x (250,000 - 200,000) =
        // 750: 166,500.00.
        {"RFO3", "2024-04-01", "2025-03-31", 600000, 400000, 1, 3500, 166500},
        // Nine months (275 days of FY2024's 365): the limits 1,500,000 x 275/365 = 1,130,136.99 and 226,027.40,
        // A = 450,000. RF 300,000 x 30% = 90,000 less 11/400 x (753,424.66 - 300,000) = 12,469.18; O 150,000 x 25%
        // = 37,500 less 3/200 x (376,712.33 - 150,000) = 3,400.68: 127,500 - 15,869.86 = 111,630.14.
        {"RFO4", "2024-04-01", "2024-12-31", 450000, 300000, 0, 15869.86, 111630.14},
        // Exactly the upper limit: the remaining amounts are nil, nothing to relieve: 300,000 + 125,000.
        {"RFO5", "2024-04-01", "2025-03-31", 1500000, 1000000, 0, 0, 425000},
        // Twelve months to 31 December 2023 (90 days in FY2022, 275 in FY2023), 400,000 + 200,000. The ring fence
        // limits, the same in both years, are shared by 365 days. FY2022: A = 147,945.21, the RF limits 73,972.60 and
        // 369,863.01; RF relief 11/400 x (246,575.34 - 98,630.14) = 4,068.49; the other profits pay one rate (19%),
        // no relief. FY2023: A = 452,054.79 (above the other profits' own upper limit of 250,000 x 275/366 =
        // 187,841.53), the RF limits 226,027.40 and 1,130,136.99; RF relief 11/400 x (753,424.66 - 301,369.86) =
        // 12,431.51, O relief 3/200 x (376,712.33 - 150,684.93) = 3,390.41. Relief 19,890.41.
        {"RFO6", "2023-01-01", "2023-12-31", 600000, 400000, 0, 19890.41, -1},
        // The years in which the other profits had the same limits: FY2014 (21%, 1/400) O 42,000 less 1/400 x
        // (500,000 - 200,000) = 750, RF 103,500: 144,750.00; FY2010 (28%, 7/400) O 56,000 less 5,250, RF 103,500:
        // 154,250.00; FY2020, one rate for the other profits (19%, no relief): 38,000 + 103,500 = 141,500.00.
        {"RFO7", "2014-04-01", "2015-03-31", 600000, 400000, 0, 17250, 144750},
        {"RFO8", "2010-04-01", "2011-03-31", 600000, 400000, 0, 21750, 154250},
        {"RFO9", "2020-04-01", "2021-03-31", 600000, 400000, 0, 16500, 141500},
    });
}

// The same working beside franked investment income, a short or straddling period with an associated company, and
// the years before the other profits had a small profits rate (FY2015 to FY2022: the ring fence profits alone have
// their lower limit and 11/400; the other profits pay the one rate). Each a company of its own; worked by hand with U
// the ring fence upper limit (s.279E), A the augmented profits, RF and O the two parts:
TEST_F(RingFenceBesideOtherProfitsRunTest, FrankedInvestmentIncomeStraddlingPeriodsAndTheYearsBefore) {
    ExpectCases({
        // FY2024 with 100,000 of franked investment income among the other augmented profits: A = 700,000, AR =
        // 400,000, AZ = 300,000. RF: UR = 1,500,000 x 4/7 = 857,142.86, 11/400 x (857,142.86 - 400,000) x
        // 400,000/400,000 = 12,571.43; O: UZ = 1,500,000 x 3/7 = 642,857.14, 3/200 x (642,857.14 - 300,000) x
        // 200,000/300,000 = 3,428.57. Relief 16,000.00; 120,000 + 50,000 - 16,000 = 154,000.00.
        {"RFF1", "2024-04-01", "2025-03-31", 600000, 400000, 0, 16000, 154000, 25, 100000},
        // FY2020 alike: RF 11/400 x (1,500,000 - 700,000) x 400,000/700,000 = 12,571.43; O 200,000 x 19% = 38,000
        // (no relief): 120,000 + 38,000 - 12,571.43 = 145,428.57.
        {"RFF2", "2020-04-01", "2021-03-31", 600000, 400000, 0, 12571.43, 145428.57, 19, 100000},
        // FY2019, A = 250,000, within the ring fence lower limit: RF 200,000 at the small ring fence rate, 19% =
        // 38,000; O 50,000 at 19% = 9,500: 47,500.00.
        {"RFF3", "2019-04-01", "2020-03-31", 250000, 200000, 0, 0, 47500, 19},
        // FY2021, A = 1,100,000: RF 30,000 less 11/400 x (1,500,000 - 1,100,000) x 100,000/1,100,000 = 1,000.00;
        // O 1,000,000 x 19% = 190,000: 219,000.00.
        {"RFF4", "2021-04-01", "2022-03-31", 1100000, 100000, 0, 1000, 219000, 19},
        // Year to 30 September 2023 (182 days in FY2022, 183 in FY2023), one associated company: the ring fence limits
        // 150,000 and 750,000 shared by 365 days; RF 300,000, O 200,000, A = 500,000. FY2022: RF 11/400 x (750,000 -
        // 500,000) x 3/5 x 182/365 = 2,056.85, O 99,726.03 at 19%. FY2023: RF 11/400 x 250,000 x
        // 3/5 x 183/365 = 2,068.15, O 3/200 x 250,000 x 2/5 x 183/365 = 752.05, O 100,273.97 x 25%.
        // Relief 4,877.05 (4,125 + 752.05). Each year's parts taxed in whole pounds: O 99,726 x 19% = 18,947.94, RF
        // 149,589 x 30% = 44,876.70, O 100,274 x 25% = 25,068.50, RF 150,411 x 30% = 45,123.30: 134,016.44 less
        // 4,877.05 = 129,139.39.
        {"RFF5", "2022-10-01", "2023-09-30", 500000, 300000, 1, 4877.05, 129139.39, 25},
        // Six months to 30 September 2024 (183 days of 365) with 100,000 of franked investment income: the limits
        // 150,410.96 and 752,054.79; A = 400,000, RF 200,000, O 100,000, AZ 200,000. RF 11/400 x (752,054.79 x 2/4 -
        // 200,000) = 4,840.75; O 3/200 x (752,054.79 x 2/4 - 200,000) x 100,000/200,000 = 1,320.21. Relief 6,160.96;
        // 60,000 + 25,000 - 6,160.96 = 78,839.04.
        {"RFF6", "2024-04-01", "2024-09-30", 300000, 200000, 0, 6160.96, 78839.04, 25, 100000},
    });
    // The printed computation quotes the law's figures for the first case: UZ 642,857.14 and AZ 300,000 (not the
    // shares by the taxable profits, 500,000 and 233,333.33), UR 857,142.86 and AR 400,000.
    const std::string computation = Printed("RFF1", "2025-03-31", 14, "RFF1-Computation-CTAP1");
    for (const char* shown : {"(642,857.14 - 300,000.00)", "x 200,000.00/300,000.00 x 3/200", "3,428.57",
                              "(857,142.86 - 400,000.00)", "x 400,000.00/400,000.00 x 11/400", "12,571.43",
                              "154,000.00"})
        EXPECT_TRUE(Has(computation, shown)) << shown << "\n" << computation;
    // The instalment workings alike: each part's limit is its share by its augmented profits, the franked investment
    // income with the other profits alone.
    const std::string w = Flat(Instalments("RFF1", "2025-03-31"));
    for (const char* shown : {"Upper limit 1,500,000 x main profits share = 642,857.14;",
                              "(642,857.14 - 300,000.00) x 200,000.00 / 300,000.00 x 3/200",
                              "Upper limit 1,500,000 x ring fence profits share = 857,142.86;",
                              "(857,142.86 - 400,000.00) x 400,000.00 / 400,000.00 x 11/400"})
        EXPECT_TRUE(Has(w, shown)) << shown << "\n" << w;
}

// Up to the ring fence lower limit (300,000, divided among the associated companies and cut for a short period,
// s.279E) the two parts keep their own lower limits: the ring fence profits pay 19% (s.279A(3)); the other profits
// pay the small profits rate only where the augmented profits do not exceed their own lower limit, 50,000 divided and
// cut alike (s.18A(1)(c), s.18D), else 25%; the relief of s.279C begins only above the ring fence lower limit.
// Each case a company of its own, `ringFence` of its sales keyed as ring fence profits; `otherRate` the other part's
// rate in the CTAP's last financial year. Worked by hand:
TEST_F(RingFenceBesideOtherProfitsRunTest, UpToTheRingFenceLowerLimitEachPartKeepsItsOwnLowerLimit) {
    ExpectCases({
        // FY2024, A = 300,000, exactly the ring fence lower limit: RF 200,000 x 19% = 38,000; O 100,000 x 25% =
        // 25,000 (A above 50,000; s.279C not reached): 63,000.00.
        {"RFL1", "2024-04-01", "2025-03-31", 300000, 200000, 0, 0, 63000, 25},
        // A pound above: RF 200,000 x 30% = 60,000 less 11/400 x (1,500,000 x 200,000/300,001 - 200,000) =
        // 21,999.91; O 100,001 x 25% = 25,000.25 less 3/200 x (1,500,000 x 100,001/300,001 - 100,001) = 6,000.03:
        // 85,000.25 - 27,999.94 = 57,000.31.
        {"RFL2", "2024-04-01", "2025-03-31", 300001, 200000, 0, 27999.94, 57000.31, 25},
        // One associated company: the ring fence lower limit 150,000, the other profits' 25,000. A = 150,000: RF
        // 100,000 x 19% = 19,000; O 50,000 x 25% = 12,500: 31,500.00.
        {"RFL3", "2024-04-01", "2025-03-31", 150000, 100000, 1, 0, 31500, 25},
        // One associated company, A = 200,000: RF 30,000 less 11/400 x (750,000 x 1/2 - 100,000) = 7,562.50; O 25,000
        // less 3/200 x (375,000 - 100,000) = 4,125.00: 55,000 - 11,687.50 = 43,312.50.
        {"RFL4", "2024-04-01", "2025-03-31", 200000, 100000, 1, 11687.50, 43312.50, 25},
        // Nine months (275 days of FY2024's 365): the ring fence lower limit 300,000 x 275/365 = 226,027.40, the other
        // profits' limits 37,671.23 and 188,356.16. A = 220,000: RF 120,000 x 19% = 22,800; O 100,000 x 25% =
        // 25,000: 47,800.00.
        {"RFL5", "2024-04-01", "2024-12-31", 220000, 120000, 0, 0, 47800, 25},
        // Twelve months to 31 December 2023 (90 days in FY2022, 275 in FY2023), 150,000 of ring fence profits beside
        // 100,000. FY2022 (one rate for the other profits): 24,658 x 19% = 4,685.02 and RF 36,986 x 19% = 7,027.34.
        // FY2023: A = 188,356.16, within the ring fence lower limit of 226,027.40 (the ring fence limits, the same in
        // both years, shared by 365 days): RF 113,014 x 19% = 21,472.66; the other profits' own limits shared by
        // FY2023's 366 days, 37,568.31 and 187,841.53, A above both: O 75,342 x 25% = 18,835.50. 52,020.52.
        {"RFL6", "2023-01-01", "2023-12-31", 250000, 150000, 0, 0, 52020.52, 25},
        // Within the other profits' own lower limit too: 40,000 x 19% = 7,600.00.
        {"RFL7", "2024-04-01", "2025-03-31", 40000, 20000, 0, 0, 7600, 19},
        // No ring fence profits: the ordinary limits alone, 100,000 x 25% = 25,000 less 3/200 x (250,000 - 100,000) =
        // 2,250: 22,750.00.
        {"RFL8", "2024-04-01", "2025-03-31", 100000, 0, 0, 2250, 22750, 25},
    });
}

// ACME01 of the demo, its year to 31 March 2025 of 600,000 of sales, 400,000 of them ring fence profits: the 149,000
// of the case above in every output. The computation prints each part's relief with the limit it used; the return
// states the tax before the relief (box 430, 170,000.00), the relief (box 435, 21,000.00) and the charge (box 440);
// the instalment workings quote the ring fence limit (s.279E) for both parts, with the share each takes, and keep
// their labels apart from their figures.
TEST_F(RingFenceBesideOtherProfitsRunTest, EveryOutputStatesTheOtherProfitsRelief) {
    const std::string end = "2025-03-31";
    ASSERT_NO_FATAL_FAILURE(ImportCase("ACME01", {{"2024-04-01", end, {{"1000", 600000}}}}));
    Keyed("ACME01", end, RingFenceKeys(400000));
    const json ctap = Computed("ACME01", end);
    ASSERT_EQ(Cents(Figure(ctap, "ct_chargeable")), Cents(149000)) << ctap.dump();

    const std::string computation = Printed("ACME01", end, 14, "ACME01-Computation-CTAP1");
    for (const char* shown : {"Less: Marginal relief on non-ring fence profits", "(500,000.00 - 200,000.00)",
                              "x 200,000.00/200,000.00 x 3/200", "4,500.00", "Marginal relief on ring fence profits",
                              "(1,000,000.00 - 400,000.00)", "16,500.00", "149,000.00"})
        EXPECT_TRUE(Has(computation, shown)) << shown << "\n" << computation;

    const std::string ct600 = Printed("ACME01", end, 10, "ACME01-CT600-CTAP1");
    EXPECT_TRUE(Has(Line(ct600, "430"), "170,000.00")) << ct600;
    EXPECT_TRUE(Has(Line(ct600, "435"), "21,000.00")) << ct600;
    EXPECT_TRUE(Has(Line(ct600, "440"), "149,000.00")) << ct600;
    // The tagged computation tags the ring fence part's relief and the tax after both.
    const std::string tagged = Printed("ACME01", end, 0, "ACME01-TaggedComputation-CTAP1", ".xhtml");
    EXPECT_TRUE(Has(tagged, "MarginalRateReliefForRingFenceTradesPayable")) << tagged;
    EXPECT_TRUE(Has(tagged, "16,500.00")) << tagged;
    EXPECT_TRUE(Has(tagged, "CorporationTaxChargeablePayable")) << tagged;
    EXPECT_TRUE(Has(tagged, ">149,000.00<")) << tagged;

    const std::string xml = Filed("ACME01", end);
    ASSERT_FALSE(xml.empty());
    EXPECT_NEAR(Amount(xml, "CorporationTax"), 170000, 0.005) << "box 430";
    EXPECT_NEAR(Amount(xml, "MarginalReliefForRingFenceTrades"), 21000, 0.005) << "box 435";
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), 149000, 0.005) << "box 440";

    // The workings: each part's limits are the ring fence limits' share, and the sum that gives its relief.
    const std::string w = Instalments("ACME01", end);
    ASSERT_TRUE(Has(w, "Ring fence profits")) << w;
    for (const char* shown :
         {"Upper limit 1,500,000 x main profits share = 500,000.00;", "(500,000.00 - 200,000.00) x 200,000.00",
          "= 4,500.00", "Upper limit 1,500,000 x ring fence profits share = 1,000,000.00;",
          "(1,000,000.00 - 400,000.00) x 400,000.00", "= 16,500.00"})
        EXPECT_TRUE(Has(Flat(w), shown)) << shown << "\n" << w;
    EXPECT_FALSE(Has(w, "250,000 x")) << "the ordinary limits are not the ones used: " << w;
    // The supplementary charge's label stands apart from its figure (10% of 400,000).
    EXPECT_FALSE(Has(w, "trades40,000.00") || Has(w, "trade40,000.00")) << w;
    const std::string charge = Line(w, "trades");
    EXPECT_TRUE(Has(charge, "40,000.00")) << w;
    EXPECT_TRUE(Has(w, "Supplementary charge in respect of ring fence")) << w;
}

}  // namespace ring_fence_beside_other_profits_test
