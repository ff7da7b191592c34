// Ring fence profits (CTA 2010 Part 8 Chapter 3A) taxed by their own rates and limits in every financial year:
// small profits rate 19%, main rate 30%, marginal relief fraction 11/400 between the lower limit of 300,000 and the
// upper limit of 1,500,000 (s.279A-s.279G), both divided among the company and its associated companies and cut for a
// short period. From financial year 2023 the other profits have limits of their own (50,000 / 250,000, fraction 3/200,
// s.18A-s.18F); each part is taxed by its own rules against the whole augmented profits. Keyed as a practitioner
// keys them: the ring fence trade's profits on page 37 and box 320 ("Ring fenced profits included") on Deductions and
// Reliefs. Read where a practitioner reads them: `ctax compute --json`, the printed computation (row 14), the
// printed CT600 (row 10), the tagged computation (row 0) and the electronic return.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "law_case_fixture.h"
#include "report_files.h"

// Named apart: the folder is compiled in units of several sources, whose helpers share one namespace otherwise.
namespace ring_fence_rates_test {

using namespace ctaxtest;
using ctaxtest::Slurp;  // a source of the same unit has a Slurp of its own
using json = nlohmann::json;

constexpr const char* kDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
constexpr const char* kPassword = "Rf-Rat3s-279A";

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
double Cents(double v) { return std::round(v * 100); }

class RingFenceRatesRunTest : public DataFolderTest {
protected:
    Result Keyed(const std::string& client, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        fs::remove(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(Write(client + ".key", keys)) +
                        " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    json Computed(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"][0] : json::object();
    }
};

// Each case a company of its own with one period whose only income is its sales; `ringFence` of them keyed as ring
// fence profits. The tax worked by hand:
TEST_F(RingFenceRatesRunTest, RingFenceProfitsPayTheirOwnRatesByTheirOwnLimitsInEveryYear) {
    const struct {
        const char* id;
        const char* start;
        const char* end;
        double sales;
        double ringFence;
        int associates;
        double relief;      // marginal relief, both parts
        double chargeable;  // corporation tax chargeable
    } cases[] = {
        // 100,000 <= 300,000: 19% = 19,000.00 (FY2023, as in FY2022).
        {"RF23A", "2023-04-01", "2024-03-31", 100000, 100000, 0, 0, 19000.00},
        // 30% x 800,000 = 240,000 less 11/400 x (1,500,000 - 800,000) = 19,250: 220,750.00 in FY2022 to FY2024.
        {"RF22B", "2022-04-01", "2023-03-31", 800000, 800000, 0, 19250, 220750.00},
        {"RF23B", "2023-04-01", "2024-03-31", 800000, 800000, 0, 19250, 220750.00},
        {"RF24B", "2024-04-01", "2025-03-31", 800000, 800000, 0, 19250, 220750.00},
        // Exactly the lower limit: augmented profits that do not exceed it pay 19%: 57,000.00 in every year.
        {"RF15C", "2015-04-01", "2016-03-31", 300000, 300000, 0, 0, 57000.00},
        {"RF20C", "2020-04-01", "2021-03-31", 300000, 300000, 0, 0, 57000.00},
        {"RF23C", "2023-04-01", "2024-03-31", 300000, 300000, 0, 0, 57000.00},
        {"RF24C", "2024-04-01", "2025-03-31", 300000, 300000, 0, 0, 57000.00},
        // A pound either side: 299,999 x 19% = 56,999.81; 300,001 x 30% = 90,000.30 less 11/400 x 1,199,999 =
        // 32,999.97: 57,000.33.
        {"RF23D", "2023-04-01", "2024-03-31", 299999, 299999, 0, 0, 56999.81},
        {"RF23E", "2023-04-01", "2024-03-31", 300001, 300001, 0, 32999.97, 57000.33},
        // 200,000 of ring fence profits beside 100,000 of other profits, augmented profits 300,000: the ring fence
        // part 200,000 x 19% = 38,000 (300,000 does not exceed 300,000, s.279A(3)); the other part 100,000 x 25% =
        // 25,000 (300,000 exceeds their own lower limit of 50,000, s.18A(1)(c), s.18D; the relief of s.279C begins
        // only above the ring fence lower limit): 63,000.00.
        {"RF23F", "2023-04-01", "2024-03-31", 300000, 200000, 0, 0, 63000.00},
        // Six months (183 days) with one associated company: the limits 300,000 / 2 x 183/365 = 75,205.48 and
        // 1,500,000 / 2 x 183/365 = 376,027.40. 70,000 pays 19% = 13,300.00; 200,000 pays 30% = 60,000 less 11/400 x
        // (376,027.40 - 200,000) = 4,840.75: 55,159.25.
        {"RF23G", "2023-04-01", "2023-09-30", 70000, 70000, 1, 0, 13300.00},
        {"RF23H", "2023-04-01", "2023-09-30", 200000, 200000, 1, 4840.75, 55159.25},
        // Twelve months to 31 December 2023: 90 days in FY2022, 275 in FY2023; the ring fence limits the same in both
        // years, so shared by 365 days: 369,863.01 / 73,972.60 and 1,130,136.99 / 226,027.40. 800,000 of ring fence
        // profits: 197,260 x 30% = 59,178.00 and 602,740 x 30% = 180,822.00; relief 11/400 x (369,863.01 -
        // 197,260.27) = 4,746.58 and 11/400 x (1,130,136.99 - 602,739.73) = 14,503.42: 240,000 - 19,250 = 220,750.00.
        {"RF23S", "2023-01-01", "2023-12-31", 800000, 800000, 0, 19250, 220750.00},
        // The same CTAP with 100,000 of ring fence profits beside 100,000 of other profits. FY2022: 49,315.07 of
        // profits, at most the ring fence lower limit of 73,972.60: the other half 24,657 x 19% = 4,684.83, the ring
        // fence half 24,658 x 19% = 4,685.02. FY2023: 150,684.93 of profits; the other profits' limits (which change
        // between the years) shared by FY2023's 366 days: 250,000 x 275/366 = 187,841.53 and 37,568.31, so the other
        // half 75,343 x 25% = 18,835.75 less 3/200 x (187,841.53 / 2 - 150,684.93 / 2) = 278.67; the ring fence half
        // (150,684.93 at most 226,027.40) 75,342 x 19% = 14,314.98. 42,520.58 - 278.67 = 42,241.91.
        {"RF23T", "2023-01-01", "2023-12-31", 200000, 100000, 0, 278.67, 42241.91},
    };
    json practice = {{"clients", json::array()}};
    for (const auto& c : cases)
        practice["clients"].push_back(SalesOnlyCompany(c.id, c.start, c.end, c.sales, c.associates));
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("rf.json", practice.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Result keyed = Keyed(c.id, RingFenceKeys(c.ringFence));
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const json ctap = Computed(c.id);
        EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.sales) << ctap.dump();
        EXPECT_EQ(Cents(ctap["marginal_relief"].get<double>()), Cents(c.relief)) << ctap.dump();
        EXPECT_EQ(Cents(ctap["ct_chargeable"].get<double>()), Cents(c.chargeable)) << ctap.dump();
        // The supplementary charge stays 10% of the ring fence trade's profits on top (from 1 January 2016).
        if (std::string(c.start) >= "2016-01-01")
            EXPECT_EQ(Cents(ctap["tax_payable"].get<double>()), Cents(c.chargeable + c.ringFence / 10))
                << ctap.dump();
        ExpectPartsAddUp(ctap, c.relief);
    }
}

// The demo's ACME01 with one period to 31 March 2024 of sales only, the ring fence profits keyed on page 37 and box
// 320: every output states the ring fence rate and relief the computation used, and the return passes the schema and
// the tax authority's rules.
class RingFenceReturnRunTest : public RingFenceRatesRunTest {
protected:
    void SetUp() override {
        RingFenceRatesRunTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ASSERT_EQ(UseTestGateway(dir_, config_, kDemoAgent, Write("password.txt", std::string(kPassword) + "\n")), "");
    }
    void ImportAcme(double sales) {
        json practice = json::parse(std::ifstream(Demo()));
        // Its year to 31 March 2024 kept (the declaration and the summary with it), its figures only sales.
        for (json& c : practice["clients"])
            if (c["id"] == "ACME01") {
                json& period = c["periods"][0];
                period["totals"] = {{"1000", sales}};
                period["postings"] = json::array();
                period["assets"] = json::array();
            }
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("acme.json", practice.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::string Report(int row, const std::string& name, const std::string& extension) {
        const fs::path out = dir_ / ("row" + std::to_string(row));
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row " + std::to_string(row) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(ReportFile(out, name, extension));
    }
    std::string Filed() {
        const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
        EXPECT_EQ(r.code, 0) << r.err;
        if (r.code != 0) return "";
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        ExpectFileable(message, dir_.string(), written_);
        return Slurp(message);
    }
    fs::path config_;
};

TEST_F(RingFenceReturnRunTest, EveryOutputStatesTheRingFenceRateAndReliefUsed) {
    const struct {
        const char* name;
        double sales, ringFence;
        std::vector<std::string> rates;  // the return's TaxRate of each line of FY2023, in order
        double relief;
        double chargeable;
        std::vector<std::string> printed;  // in the printed computation
    } cases[] = {
        // In an order in which each period's sales are at least the ring fence profits kept from the case before.
        // 100,000 at 19%, no relief.
        {"below the lower limit", 100000, 100000, {"19.00"}, 0, 19000.00, {"100,000", "19%"}},
        // The other 100,000 at 25%, the ring fence 200,000 at 19%: 63,000.00.
        {"beside other profits", 300000, 200000, {"25.00", "19.00"}, 0, 63000.00, {"200,000", "100,000"}},
        // 800,000 at 30% = 240,000.00 less 11/400 x (1,500,000 - 800,000) = 19,250.00.
        {"between the limits", 800000, 800000, {"30.00"}, 19250, 220750.00,
         {"Marginal relief on ring fence profits", "(1,500,000.00 - 800,000.00)", "11/400", "19,250.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ImportAcme(c.sales));
        const Result keyed = Keyed("ACME01", RingFenceKeys(c.ringFence));
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const json ctap = Computed("ACME01");
        EXPECT_EQ(Cents(ctap["ct_chargeable"].get<double>()), Cents(c.chargeable)) << ctap.dump();

        const std::string xml = Filed();
        ASSERT_FALSE(xml.empty());
        std::vector<std::string> rates;
        for (std::size_t at = xml.find("<TaxRate>"); at != std::string::npos; at = xml.find("<TaxRate>", at + 1))
            rates.push_back(xml.substr(at + 9, xml.find('<', at + 9) - at - 9));
        EXPECT_EQ(rates, c.rates) << xml;
        const std::string relief = ElementText(xml, "MarginalReliefForRingFenceTrades");
        if (c.relief > 0)
            EXPECT_EQ(relief, "19250.00") << xml;
        else
            EXPECT_EQ(relief, "(none)") << xml;
        // Box 430 the tax before the relief: the chargeable figure with the relief back on.
        const std::string tax = ElementText(xml, "CorporationTax");
        ASSERT_NE(tax, "(none)") << xml;
        EXPECT_EQ(Cents(std::stod(tax)), Cents(c.chargeable + c.relief)) << xml;

        const std::string computation = Report(14, "ACME01-Computation-CTAP1", ".txt");
        for (const std::string& shown : c.printed) EXPECT_TRUE(Has(computation, shown)) << shown << "\n" << computation;
        EXPECT_EQ(Has(computation, "Marginal relief"), c.relief > 0) << computation;
        EXPECT_FALSE(Has(computation, "@ 30%") && c.relief == 0) << computation;

        const std::string ct600 = Report(10, "ACME01-CT600-CTAP1", ".txt");
        for (const std::string& rate : c.rates) EXPECT_TRUE(Has(ct600, rate)) << rate << "\n" << ct600;

        const std::string tagged = Report(0, "ACME01-TaggedComputation-CTAP1", ".xhtml");
        EXPECT_EQ(Has(tagged, "MarginalRateReliefForRingFenceTradesPayable"), c.relief > 0) << tagged;
    }
}

}  // namespace ring_fence_rates_test
