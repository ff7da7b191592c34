// Periods of the earliest financial years the rate table holds (1992 to 1996) are taxed at those years' own rates,
// across 1 April 1997 too; a period reaching an earlier year is refused by the import and, in a data folder that
// already holds one, by the computation, with the earliest year supported named and nothing written.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "base/datafolder.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

// One company whose single sales account's total is its profit for the period.
std::string OneCompany(const std::string& id, const std::string& start, const std::string& end, double profit) {
    return R"({"clients": [{"id": ")" + id + R"(", "name": "Early Years Ltd",
        "accounts": [{"number": 4000, "description": "Sales"}],
        "periods": [{"start": ")" + start + R"(", "end": ")" + end + R"(", "totals": {"4000": )" +
           std::to_string(profit) + "}}]}]}";
}

class TaxYearsTest : public DataFolderTest {
protected:
    json Compute(const std::string& id) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        EXPECT_EQ(r.code, 0) << id << ": " << r.err;
        return json::parse(r.out, nullptr, false);
    }
};

// Each case a year to 31 March (one financial year), no associated companies, so the limits are the year's own:
//   FY1992 and FY1993: small companies' rate 25% to 250,000, main rate 33% from 1,250,000, relief 1/50;
//   FY1994 and FY1995: the same rates with limits of 300,000 and 1,500,000;
//   FY1996: small companies' rate 24%, main rate 33%, limits 300,000 and 1,500,000, relief 9/400.
TEST_F(TaxYearsTest, AYearBefore1997IsTaxedAtItsOwnRates) {
    const struct {
        const char* id;
        const char* start;
        const char* end;
        double profit, rate, tax, relief, chargeable;
    } cases[] = {
        // 200,000 × 25% = 50,000
        {"FY1993", "1993-04-01", "1994-03-31", 200'000, 25, 50'000, 0, 50'000},
        // 1,000,000 × 33% = 330,000; relief 1/50 × (1,250,000 − 1,000,000) = 5,000
        {"FY1992", "1992-04-01", "1993-03-31", 1'000'000, 33, 330'000, 5'000, 325'000},
        // 100,000 is below the lower limit of 300,000: 25% = 25,000
        {"FY1994S", "1994-04-01", "1995-03-31", 100'000, 25, 25'000, 0, 25'000},
        // 500,000 × 33% = 165,000; relief 1/50 × (1,500,000 − 500,000) = 20,000
        {"FY1994M", "1994-04-01", "1995-03-31", 500'000, 33, 165'000, 20'000, 145'000},
        // 2,000,000 is above the upper limit: 33% = 660,000 with no relief
        {"FY1995", "1995-04-01", "1996-03-31", 2'000'000, 33, 660'000, 0, 660'000},
        // 400,000 × 33% = 132,000; relief 9/400 × (1,500,000 − 400,000) = 24,750
        {"FY1996", "1996-04-01", "1997-03-31", 400'000, 33, 132'000, 24'750, 107'250},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write(std::string(c.id) + ".json",
                                                           OneCompany(c.id, c.start, c.end, c.profit))))
                      .code,
                  0)
            << c.id;
        const json j = Compute(c.id);
        ASSERT_EQ(j["ctaps"].size(), 1u) << c.id;
        const json& ctap = j["ctaps"][0];
        EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.profit) << c.id;
        ASSERT_EQ(ctap["years"].size(), 1u) << c.id;
        EXPECT_EQ(ctap["years"][0]["financial_year"], std::stoi(std::string(c.start).substr(0, 4))) << c.id;
        EXPECT_DOUBLE_EQ(ctap["years"][0]["rate"].get<double>(), c.rate) << c.id;
        EXPECT_DOUBLE_EQ(ctap["years"][0]["tax"].get<double>(), c.tax) << c.id;
        EXPECT_DOUBLE_EQ(ctap["corporation_tax"].get<double>(), c.tax) << c.id;
        EXPECT_DOUBLE_EQ(ctap["marginal_relief"].get<double>(), c.relief) << c.id;
        EXPECT_DOUBLE_EQ(ctap["ct_chargeable"].get<double>(), c.chargeable) << c.id;
        EXPECT_DOUBLE_EQ(ctap["tax_payable"].get<double>(), c.chargeable) << c.id;
    }
}

// The year to 31 December 1997: 90 days in financial year 1996 (1 January to 31 March 1997) and 275 in 1997, each
// year's part of the profits taxed at its own rates.
//   Profits 100,000: 24,657.53 and 75,342.47, whole pounds 24,658 and 75,342, both below the lower limits
//   (300,000 × 90/365 = 73,972.60; × 275/365 = 226,027.40): 24,658 × 24% = 5,917.92 and 75,342 × 21% = 15,821.82;
//   corporation tax 21,739.74.
//   Profits 600,000: 147,945.21 and 452,054.79 (147,945 and 452,055), both in the marginal band:
//   147,945 × 33% = 48,821.85 and 452,055 × 31% = 140,137.05, corporation tax 188,958.90;
//   relief 9/400 × (1,500,000 × 90/365 − 147,945.21) = 9/400 × 221,917.81 = 4,993.15 and
//   1/40 × (1,500,000 × 275/365 − 452,054.79) = 1/40 × 678,082.19 = 16,952.05, each year's part to the penny as
//   its line shows it, 21,945.20 in all; chargeable 188,958.90 − 21,945.20 = 167,013.70.
TEST_F(TaxYearsTest, APeriodStraddlingApril1997TaxesBothYears) {
    const struct {
        const char* id;
        double profit;
        double tax1996, tax1997, relief, chargeable;
    } cases[] = {
        {"STRADS", 100'000, 5'917.92, 15'821.82, 0, 21'739.74},
        {"STRADM", 600'000, 48'821.85, 140'137.05, 21'945.20, 167'013.70},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " +
                       Q(Write(std::string(c.id) + ".json", OneCompany(c.id, "1997-01-01", "1997-12-31", c.profit))))
                      .code,
                  0);
        const json ctap = Compute(c.id)["ctaps"].at(0);
        ASSERT_EQ(ctap["years"].size(), 2u) << c.id;
        EXPECT_EQ(ctap["years"][0]["financial_year"], 1996) << c.id;
        EXPECT_EQ(ctap["years"][1]["financial_year"], 1997) << c.id;
        EXPECT_DOUBLE_EQ(ctap["years"][0]["tax"].get<double>(), c.tax1996) << c.id;
        EXPECT_DOUBLE_EQ(ctap["years"][1]["tax"].get<double>(), c.tax1997) << c.id;
        EXPECT_DOUBLE_EQ(ctap["corporation_tax"].get<double>(), c.tax1996 + c.tax1997) << c.id;
        EXPECT_DOUBLE_EQ(ctap["marginal_relief"].get<double>(), c.relief) << c.id;
        EXPECT_DOUBLE_EQ(ctap["ct_chargeable"].get<double>(), c.chargeable) << c.id;
    }
}

TEST_F(TaxYearsTest, APeriodReachingAYearWithoutRatesIsNotImported) {
    const struct {
        const char* name;
        const char* start;
        const char* end;
        const char* year;
    } cases[] = {
        {"a year of 1989", "1989-04-01", "1990-03-31", "1989"},
        {"ending the day before the first year", "1991-04-01", "1992-03-31", "1991"},
        {"straddling 1 April 1992", "1991-10-01", "1992-09-30", "1991"},
    };
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    for (const auto& c : cases)
        ExpectImportRefused(c.name, OneCompany("EARLY01", c.start, c.end, 50'000),
                            std::string("$.clients[0].periods[0].start: reaches financial year ") + c.year +
                                ", which has no tax rates; the earliest financial year supported is 1992 (from 1 "
                                "April 1992)");
    // The second period of a client is checked as the first is.
    ExpectImportRefused("a later period", R"({"clients": [{"id": "EARLY02", "name": "Early Ltd",
        "accounts": [{"number": 4000, "description": "Sales"}],
        "periods": [{"start": "1992-04-01", "end": "1993-03-31"}, {"start": "1993-04-01", "end": "1994-03-31"}]},
        {"id": "EARLY03", "name": "Earlier Ltd", "accounts": [],
        "periods": [{"start": "1990-01-01", "end": "1990-12-31"}]}]})",
                        "$.clients[1].periods[0].start: reaches financial year 1989");
}

// A data folder written before the import checked the years can hold such a period: the computation refuses it,
// says why, shows no figure and exits with a failure.
TEST_F(TaxYearsTest, TheComputationRefusesAPeriodOfAYearWithoutRates) {
    host::Practice practice;
    std::string error;
    ASSERT_TRUE(host::LoadPractice(Write("ok.json", OneCompany("OLDER01", "1992-04-01", "1993-03-31", 80'000)),
                                   &practice, &error))
        << error;
    ASSERT_TRUE(host::ParseIsoDate("1990-04-01", &practice.clients[0].periods[0].start));
    ASSERT_TRUE(host::ParseIsoDate("1991-03-31", &practice.clients[0].periods[0].end));
    kq::SetDataFolder(dir_.string());
    ASSERT_TRUE(host::WritePractice(practice, &error)) << error;

    for (const char* form : {"", " --json"}) {
        const Result r = Ctax("compute " + Q(dir_) + " --client OLDER01" + form);
        EXPECT_EQ(r.code, 1) << form;
        EXPECT_NE(r.err.find("reaches financial year 1990"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the earliest financial year supported is 1992"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("did not run to the end"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << form;
    }
}

}  // namespace
