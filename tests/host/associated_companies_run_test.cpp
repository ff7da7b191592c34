// Associated companies and 51% group companies keyed apart through the pages (`ctax run` with a keying script):
// the associated companies share the small profits limits and marginal relief (from 1 April 2023, and before
// 1 April 2015), the 51% group companies do not; each count reaches its own boxes of the printed CT600 (read back
// with pdftotext) and its own elements of the electronic return, which the return schema and the tax authority's
// business rules take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "report_files.h"
#include "electronic_return_checks.h"
#include "tagged_document.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

constexpr const char* kAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";

class AssociatedCompaniesRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        // The filing credentials live in a configuration folder of the test's own, set only while a command needs
        // them (the PDF's fonts are looked up as ever).
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        const Result set = Ctax("credentials set " + Q(dir_) + " --agent " + kAgent + " --user DEMOAGENT <" +
                                Q(Write("password.txt", "Assoc-Test-3310\n")));
        ::unsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(set.code, 0) << set.err;
    }

    json Computed(const std::string& client, const std::string& period = "") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + period + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    void Key(const std::string& client, const std::string& script, const std::string& period = "") {
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + period + " --script " +
                              Q(Write("keys.txt", script + "leave\n")));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The printed CT600 of the client's first CTAP (report row `row`) as pdftotext reads its PDF.
    std::string Printed(const std::string& client, int row, const std::string& file, const std::string& period = "") {
        const fs::path out = dir_ / ("out" + std::to_string(++prints_));
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + period + " --row " + std::to_string(row) +
                              " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = ReportFile(out, client + "-" + file + "-CTAP1", ".pdf");
        const fs::path text = out / "printed.txt";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0) << pdf;
        return Slurp(text);
    }
    // The line of the printed form that holds `caption`; empty when none does.
    static std::string LineOf(const std::string& printed, const std::string& caption) {
        const std::size_t at = printed.find(caption);
        if (at == std::string::npos) return "";
        const std::size_t from = printed.rfind('\n', at) + 1;
        return printed.substr(from, printed.find('\n', at) - from);
    }
    // The figure printed in a box after its caption on its line ("" when the box is blank, "(no box)" when the form
    // has no such caption).
    static std::string BoxFigure(const std::string& printed, const std::string& caption) {
        const std::string line = LineOf(printed, caption);
        if (line.empty()) return "(no box)";
        std::string rest = line.substr(line.find(caption) + caption.size());
        rest.erase(0, rest.find_first_not_of(' '));
        rest.erase(rest.find_last_not_of(' ') + 1);
        return rest;
    }
    // The test return of the client's CTAP: its XML, after the return schema, the envelope schema and the business
    // rules have passed it.
    std::string Filed(const std::string& client, const std::string& period = "") {
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + period + " --event 1005 --overwrite");
        ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(r.code, 0) << r.err;
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        ExpectFileable(message, dir_.string(), written_);
        return Slurp(message);
    }

    // The facts of the associated companies of the first year and of the 51% group companies in the client's
    // tagged computation (event 1001), after the document has passed the taxonomy check.
    struct TaggedCounts {
        std::vector<std::string> associates, group;
    };
    TaggedCounts Tagged(const std::string& client) {
        const fs::path out = dir_ / ("tagged" + std::to_string(++prints_));
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1001 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        std::string document;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".xhtml") document = Slurp(e.path());
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        const TaggedDocument parsed(document);
        if (parsed.doc == nullptr) return {{"(unreadable)"}, {"(unreadable)"}};
        return {parsed.Facts("NumberOfAssociatedCompaniesInFY1"), parsed.Facts("NumberOf51PercentGroupCompanies")};
    }

    fs::path config_;
    int prints_ = 0;
};

// ACME01's CTAP of 1 April 2023 to 31 March 2024 (366 days, all in FY2023: limits 50,000 and 250,000, main rate
// 25%, marginal relief fraction 3/200). Its profits P lie between 125,000 and 250,000.
TEST_F(AssociatedCompaniesRunTest, FromApril2023TheAssociatedCompaniesShareTheLimitsAndThe51PercentGroupCompaniesDoNot) {
    const json alone = Computed("ACME01");
    const double profits = alone["pcct"].get<double>();
    ASSERT_GT(profits, 125000.0);
    ASSERT_LT(profits, 250000.0);
    // Alone: 25% x P less 3/200 x (250,000 - P).
    EXPECT_NEAR(alone["ct_chargeable"].get<double>(), 0.25 * profits - 0.015 * (250000.0 - profits), 0.01);

    // One associated company, no 51% group company: the limits halve to 25,000 and 125,000, and P above the upper
    // limit pays the main rate on the whole, 25% x P, with no marginal relief.
    Key("ACME01",
        "page 7\nexpect form Tax Calculation\nset Associated companies = 1\nok\n"
        "page 11\nexpect form Indicators\nset Number of 51% group companies = 0\nok\n");
    const json associated = Computed("ACME01");
    EXPECT_EQ(associated["associates_fy1"], 1);
    EXPECT_EQ(associated["associates_used_fy1"], 1);
    EXPECT_EQ(associated["group_companies"], 0);
    EXPECT_EQ(associated["group_companies_apart"], 1);
    EXPECT_NEAR(associated["marginal_relief"].get<double>(), 0.0, 0.001);
    EXPECT_NEAR(associated["ct_chargeable"].get<double>(), 0.25 * profits, 0.01);
    std::string printed = Printed("ACME01", 10, "CT600");
    EXPECT_EQ(BoxFigure(printed, "326 Number of associated companies in this period"), "1") << printed;
    EXPECT_EQ(BoxFigure(printed, "625 Number of 51% group companies"), "") << "no box 625 from 1 April 2023";
    std::string xml = Filed("ACME01");
    EXPECT_EQ(ElementText(ElementText(xml, "AssociatedCompanies"), "ThisPeriod"), "1");
    EXPECT_EQ(ElementText(xml, "NumberOf51groupCompanies"), "(none)");
    const TaggedCounts taggedAssociated = Tagged("ACME01");
    EXPECT_EQ(taggedAssociated.associates, std::vector<std::string>{"1"});
    EXPECT_TRUE(taggedAssociated.group.empty());

    // The reverse: one 51% group company and no associated company leave the limits whole: the tax is as alone.
    Key("ACME01",
        "page 7\nexpect field Associated companies = 1\nset Associated companies = 0\nok\n"
        "page 11\nexpect field Number of 51% group companies = 0\nset Number of 51% group companies = 1\nok\n");
    const json grouped = Computed("ACME01");
    EXPECT_EQ(grouped["associates_used_fy1"], 0);
    EXPECT_EQ(grouped["group_companies"], 1);
    EXPECT_NEAR(grouped["ct_chargeable"].get<double>(), alone["ct_chargeable"].get<double>(), 0.001);
    printed = Printed("ACME01", 10, "CT600");
    EXPECT_EQ(BoxFigure(printed, "326 Number of associated companies in this period"), "0") << printed;
    xml = Filed("ACME01");
    EXPECT_EQ(ElementText(ElementText(xml, "AssociatedCompanies"), "ThisPeriod"), "0");
    EXPECT_EQ(ElementText(xml, "NumberOf51groupCompanies"), "(none)");
    const TaggedCounts taggedGrouped = Tagged("ACME01");
    EXPECT_TRUE(taggedGrouped.associates.empty());
    EXPECT_EQ(taggedGrouped.group, std::vector<std::string>{"1"});
}

// SMALL04's year to 31 December 2022: the version-3 return without limits (19% throughout). Its 51% group companies
// go to box 625 and element NumberOf51groupCompanies; the tax is unchanged, and no associated companies are stated.
TEST_F(AssociatedCompaniesRunTest, BeforeApril2023The51PercentGroupCompaniesFillBox625) {
    const std::string period = " --period 2022-12-31";
    const json before = Computed("SMALL04", period);
    Key("SMALL04", "page 11\nexpect form Indicators\nset Number of 51% group companies = 2\nok\n", period);
    const json after = Computed("SMALL04", period);
    EXPECT_EQ(after["group_companies"], 2);
    EXPECT_EQ(after["associates_fy1"], 0);
    EXPECT_NEAR(after["ct_chargeable"].get<double>(), before["ct_chargeable"].get<double>(), 0.001);
    const std::string printed = Printed("SMALL04", 10, "CT600", period);
    EXPECT_EQ(BoxFigure(printed, "625 Number of 51% group companies"), "2") << printed;
    const std::string xml = Filed("SMALL04", period);
    EXPECT_EQ(ElementText(xml, "NumberOf51groupCompanies"), "2");
    EXPECT_EQ(ElementText(xml, "AssociatedCompanies"), "(none)");
}

// OLD05's year to 31 December 2014, before April 2015: profits of 66,600 over FY2013 (90 days: main rate 23%,
// fraction 3/400) and FY2014 (275 days: main rate 21%, fraction 1/400), limits 300,000 and 1,500,000 a year. Alone
// it pays the small profits rate, 20% x 66,600 = 13,320.00. With four associated companies in each year the limits
// are shared by five:
//   FY2013: profits 66,600 x 90/365 = 16,421.92; limits 300,000/5 x 90/365 = 14,794.52 and 1,500,000/5 x 90/365 =
//           73,972.60: marginal, 23% x 16,421.92 - 3/400 x (73,972.60 - 16,421.92) = 3,777.04 - 431.63 = 3,345.41
//   FY2014: profits 50,178.08; limits 45,205.48 and 226,027.40: 21% x 50,178.08 - 1/400 x (226,027.40 -
//           50,178.08) = 10,537.40 - 439.62 = 10,097.78
// Tax 13,443.19, marginal relief 431.63 + 439.62 = 871.25.
TEST_F(AssociatedCompaniesRunTest, BeforeApril2015TheAssociatedCompaniesOfEachYearShareItsLimits) {
    const json alone = Computed("OLD05");
    ASSERT_NEAR(alone["pcct"].get<double>(), 66600.0, 0.001);
    EXPECT_NEAR(alone["ct_chargeable"].get<double>(), 13320.0, 0.001);
    Key("OLD05",
        "page 7\nexpect form Tax Calculation\nset Associated companies = 4\n"
        "set Associated companies in the second year = 4\nok\n");
    const json shared = Computed("OLD05");
    EXPECT_EQ(shared["associates_used_fy1"], 4);
    EXPECT_EQ(shared["associates_used_fy2"], 4);
    EXPECT_EQ(shared["group_companies_apart"], 0) << "no 51% group companies before April 2015";
    EXPECT_NEAR(shared["marginal_relief"].get<double>(), 871.25, 0.001);
    EXPECT_NEAR(shared["ct_chargeable"].get<double>(), 13443.19, 0.001);

    const fs::path out = dir_ / "old";
    const Result r = Ctax("report " + Q(dir_) + " --client OLD05 --row 5 --out " + Q(out) + " --script " +
                          Q(Write("print.txt", "answer PDF file\nexpect form Corporation Tax Self-Assessment Return "
                                               "Print\ntick 10003\nok\n")));
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path text = out / "printed.txt";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(out / "OLD05-CT600OldLayout-CTAP1.pdf") + " " + Q(text)).c_str()),
              0);
    const std::string printed = Slurp(text);
    EXPECT_EQ(BoxFigure(printed, "326 Number of associated companies in this period"), "4") << printed;
    const std::string box625 = BoxFigure(printed, "625 Number of 51% group companies");
    EXPECT_TRUE(box625 == "" || box625 == "(no box)") << box625;
}

// Each financial year's limits are shared by that year's associated companies alone.
// BRIDGE02's CTAP is the calendar year 2023: 90 days of FY2022 (19% on all profits, no limits that bite) and 275 of
// FY2023 (main rate 25%, limits 50,000 and 250,000 a year, fraction 3/200). Its profits P (114,190) fall 275/365 in
// FY2023 (86,033.56). FY2023 has 366 days (to 31 March 2024), so its upper limit is 250,000 x 275/366 = 187,841.53
// alone, 93,920.77 shared with one associated company. The marginal relief is FY2023's: 3/200 x (upper limit -
// 86,033.56).
// - one associated company in FY2022, none in FY2023: the relief alone, 3/200 x 101,807.97 = 1,527.12;
// - none in FY2022, one in FY2023: the relief of the shared limit, 3/200 x 7,887.21 = 118.31.
TEST_F(AssociatedCompaniesRunTest, EachFinancialYearsLimitsAreSharedByThatYearsAssociatedCompanies) {
    const json alone = Computed("BRIDGE02");
    const double profits = alone["pcct"].get<double>();
    const double part = profits * 275.0 / 365.0;
    ASSERT_GT(part, 25000.0 * 275.0 / 366.0);
    ASSERT_LT(part, 125000.0 * 275.0 / 366.0);
    const double whole = 0.015 * (250000.0 * 275.0 / 366.0 - part);
    const double shared = 0.015 * (125000.0 * 275.0 / 366.0 - part);
    EXPECT_NEAR(alone["marginal_relief"].get<double>(), whole, 0.01);
    EXPECT_NEAR(whole, 1527.12, 0.01) << "the demo's profits";
    EXPECT_NEAR(shared, 118.31, 0.01) << "the demo's profits";
    const struct {
        int first, second;
        double relief;
    } cases[] = {{1, 0, whole}, {0, 1, shared}, {0, 0, whole}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second));
        Key("BRIDGE02", "page 7\nexpect form Tax Calculation\nset Associated companies = " +
                            std::to_string(c.first) + "\nset Associated companies in the second year = " +
                            std::to_string(c.second) + "\nok\n");
        const json keyed = Computed("BRIDGE02");
        EXPECT_EQ(keyed["associates_used_fy1"], c.first);
        EXPECT_EQ(keyed["associates_used_fy2"], c.second);
        EXPECT_NEAR(keyed["marginal_relief"].get<double>(), c.relief, 0.01);
        EXPECT_NEAR(alone["ct_chargeable"].get<double>() - keyed["ct_chargeable"].get<double>(), c.relief - whole,
                    0.01);
        const std::string xml = Filed("BRIDGE02");
        EXPECT_NEAR(std::stod(ElementText(xml, "MarginalReliefForRingFenceTrades")), c.relief, 0.01) << xml;
    }
}

// The years before April 2015 alike: OLD05's year to 31 December 2014 (profits 66,600; FY2013 90 days at 23%,
// fraction 3/400; FY2014 275 days at 21%, fraction 1/400; limits 300,000 and 1,500,000 a year). Four associated
// companies in FY2013 and none in FY2014:
//   FY2013: profits 16,421.92 against limits 300,000/5 x 90/365 = 14,794.52 and 73,972.60: marginal,
//           23% x 16,421.92 - 3/400 x (73,972.60 - 16,421.92) = 3,777.04 - 431.63 = 3,345.41;
//   FY2014: profits 50,178.08 below the whole lower limit 300,000 x 275/365 = 226,027.40: 20% = 10,035.62.
// Tax 13,381.03, marginal relief 431.63 (the first year's alone).
TEST_F(AssociatedCompaniesRunTest, BeforeApril2015EachYearsLimitsAreSharedByThatYearsAssociatedCompanies) {
    Key("OLD05",
        "page 7\nexpect form Tax Calculation\nset Associated companies = 4\n"
        "set Associated companies in the second year = 0\nok\n");
    const json keyed = Computed("OLD05");
    EXPECT_EQ(keyed["associates_used_fy1"], 4);
    EXPECT_EQ(keyed["associates_used_fy2"], 0);
    EXPECT_NEAR(keyed["marginal_relief"].get<double>(), 431.63, 0.01);
    EXPECT_NEAR(keyed["ct_chargeable"].get<double>(), 13381.03, 0.01);
}

// The associated companies of an accounting period (CTA 2010 s.18E) share the limits of both its financial years
// where those limits and fractions are the same: a count keyed for either year is the period's. The demo's ACME01 as
// two companies of two periods each, 1 April to 31 December 2024 with two associated companies, then the calendar year
// 2025 (profits 40,000), brought forward by Edit > Bring Forward: ASSOC1's second period imported without a count,
// ASSOC2's with 2 for both years (which the bring forward keeps).
// 2025: 90 days of FY2024 and 275 of FY2025, both with limits 50,000 and 250,000 a year (365 days each), main rate
// 25%, fraction 3/200. Shared by three companies the upper limit is 250,000 / 3 x (90 + 275) / 365 = 83,333.33:
//   corporation tax 25% x 40,000 = 10,000.00, marginal relief 3/200 x (83,333.33 - 40,000) = 650.00, tax 9,350.00.
// (FY2024's limits alone divided, as before: 25% x 9,863.01 - 3/200 x (20,547.95 - 9,863.01) = 2,305.48, and
// FY2025's 30,136.99 below its whole lower limit at 19%, 5,726.03: 8,031.51.) Box 326 says 2.
TEST_F(AssociatedCompaniesRunTest, ACountForEitherYearOfTheSameLimitsSharesBothAndComesForward) {
    json demo = json::parse(Slurp(Demo()));
    json acme;
    for (const json& c : demo["clients"])
        if (c["id"] == "ACME01") acme = c;
    ASSERT_FALSE(acme.is_null());
    const json ctaps = acme["periods"][0]["ctaps"];
    json clients = json::array();
    for (const char* id : {"ASSOC1", "ASSOC2"}) {
        json c = acme;
        c["id"] = id;
        json first = {{"start", "2024-04-01"}, {"end", "2024-12-31"}, {"totals", {{"1000", 40000}}},
                      {"associated_companies", 2}, {"ctaps", ctaps}};
        json second = {{"start", "2025-01-01"}, {"end", "2025-12-31"}, {"totals", {{"1000", 40000}}},
                       {"ctaps", ctaps}};
        if (std::string(id) == "ASSOC2") second["associated_companies"] = 2;
        c["periods"] = json::array({first, second});
        clients.push_back(c);
    }
    demo["clients"] = clients;
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("assoc.json", demo.dump()))).code, 0);
    const std::string year = " --period 2025-12-31";
    for (const char* id : {"ASSOC1", "ASSOC2"}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client " + id + " --period 2024-12-31").code, 0);
        Key(id, "menu 11848\nanswer Yes\npush Close\n", year);
        const std::string second = std::string(id) == "ASSOC2" ? "2" : "0";
        Key(id,
            "page 7\nexpect form Tax Calculation\nexpect field Associated companies = 2\n"
            "expect field Associated companies in the second year = " + second + "\ncancel\n",
            year);
        const json ctap = Computed(id, year);
        EXPECT_EQ(ctap["associates_used_fy1"], 2);
        EXPECT_EQ(ctap["associates_used_fy2"], 2);
        EXPECT_NEAR(ctap["marginal_relief"].get<double>(), 650.00, 0.005);
        EXPECT_NEAR(ctap["ct_chargeable"].get<double>(), 9350.00, 0.005);
        const std::string xml = Filed(id, year);
        EXPECT_EQ(ElementText(xml, "ThisPeriod"), "2") << xml;
        EXPECT_EQ(ElementText(xml, "MarginalReliefForRingFenceTrades"), "650.00") << xml;
        EXPECT_EQ(ElementText(xml, "NetCorporationTaxChargeable"), "9350.00") << xml;
    }
    // Keyed on the page: 2 for the first year and none for the second is the period's 2 all the same.
    Key("ASSOC2",
        "page 7\nexpect form Tax Calculation\nset Associated companies = 2\n"
        "set Associated companies in the second year = 0\nok\n",
        year);
    EXPECT_NEAR(Computed("ASSOC2", year)["ct_chargeable"].get<double>(), 9350.00, 0.005);
}

// A negative count is no count: keyed on either page it is refused naming the field, the run stops with exit 1 and
// the client's figures stay as they were.
TEST_F(AssociatedCompaniesRunTest, ANegativeCountIsRefusedNamingItsFieldAndNothingChanges) {
    const struct {
        const char* client;
        const char* keys;
        const char* field;
    } cases[] = {
        {"ACME01", "page 7\nexpect form Tax Calculation\nset Associated companies = -1\nok\n",
         "field 7841 (Associated companies)"},
        {"SMALL04", "page 11\nexpect form Indicators\nset Number of 51% group companies = -2\nok\n",
         "field 1016 (Number of 51% group companies)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        // The client loaded once first: its first load brings its computed figures up to date.
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client " + c.client).code, 0);
        const auto before = Snapshot(dir_);
        const Result r = Ctax("run " + Q(dir_) + " --client " + c.client + " --script " +
                              Q(Write("negative.txt", std::string(c.keys) + "leave\n")));
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find(std::string(c.field) + ": the field takes no negative numbers"), std::string::npos)
            << r.err;
        EXPECT_TRUE(Snapshot(dir_) == before) << "the data folder changed";
    }
}

}  // namespace
