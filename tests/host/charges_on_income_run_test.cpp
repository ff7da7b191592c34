// Charges on income paid for the trade (patent royalties keyed as a specific posting of "Charges on Income", ticked
// "Wholly for trade") through `ctax run` with a keying script: they come off the trading income before the profits
// chargeable are worked out, in the period they are paid and, for the excess of a period before the losses reform,
// in the next period after Edit > Bring Forward. Every figure that shows the profits chargeable and the tax takes
// them: `compute --json`, the printed computation (row 14), the CT600 (row 10, read back with pdftotext) and, for a
// period the tax authority takes electronically, the return, which the schemas and business rules pass.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

constexpr const char* kChargesAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";

// The demo's OLD05 as client `id` with a period for each year of `years` (calendar years). Its trading profit is
// 66,000 a year (sales 420,000 less cost of sales 180,000, wages 120,000, rent 24,000 and general expenses
// 30,000, with the depreciation and the entertaining added back), and it has 600 of bank interest: 66,600 of
// profits before charges.
json ChargesPractice(const std::string& demoPath, const std::string& id, const std::vector<int>& years) {
    const json demo = json::parse(Slurp(demoPath));
    json client;
    for (const json& c : demo["clients"])
        if (c["id"] == "OLD05") client = c;
    client["id"] = id;
    client["name"] = id + " Ltd";
    client["registered_name"] = id + " Limited";
    const json period = client["periods"][0];
    client["periods"] = json::array();
    for (int year : years) {
        json p = period;
        p["start"] = std::to_string(year) + "-01-01";
        p["end"] = std::to_string(year) + "-12-31";
        client["periods"].push_back(p);
    }
    json practice = json::object();
    practice["clients"] = json::array({client});
    return practice;
}

// Keys a charge on income paid for the trade as a specific posting.
std::string ChargeScript(const std::string& amount, const std::string& date) {
    return "menu 20002\n"
           "expect form Posting\n"
           "select Categories = Posting categories/Charges on Income/Specific posting\n"
           "push 1505\n"
           "expect form Posting\n"
           "set Description = Patent royalties\n"
           "set Amount = " +
           amount + "\nset Date = " + date +
           "\n"
           "tick Wholly for trade\n"
           "ok\n"
           "ok\n"
           "leave\n";
}

class ChargesOnIncomeRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        const Result set = Ctax("credentials set " + Q(dir_) + " --agent " + kChargesAgent + " --user DEMOAGENT <" +
                                Q(Write("password.txt", "Charges-Test-2210\n")));
        ::unsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(set.code, 0) << set.err;
    }

    void Import(const std::string& id, const std::vector<int>& years) {
        const fs::path file = Write(id + ".json", ChargesPractice(Demo(), id, years).dump(2));
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void Key(const std::string& id, int year, const std::string& script, const std::string& end = "-12-31") {
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + Period(year, end) + " --script " +
                              Q(Write("keys.txt", script)) + " --out " + Q(dir_ / "bf-out"));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    static std::string Period(int year, const std::string& end = "-12-31") {
        return " --period " + std::to_string(year) + end;
    }
    json Computed(const std::string& id, int year, const std::string& end = "-12-31") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + Period(year, end) + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    // The text of a report row's PDF as pdftotext reads it.
    std::string Printed(const std::string& id, int year, int row, const std::string& file, const std::string& end) {
        const fs::path out = dir_ / ("out" + std::to_string(++prints_));
        const Result r =
            Ctax("report " + Q(dir_) + " --client " + id + Period(year, end) + " --row " + std::to_string(row) +
                 " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = ReportFile(out, id + "-" + file + "-CTAP1", ".pdf");
        const fs::path text = out / "printed.txt";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0) << pdf;
        return Slurp(text);
    }
    // The figure at the end of the line holding `caption` in any case ("(no line)" when none does).
    static std::string LastFigureOn(const std::string& printed, const std::string& caption) {
        const auto lower = [](std::string t) {
            for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return t;
        };
        const std::size_t at = lower(printed).find(lower(caption));
        if (at == std::string::npos) return "(no line)";
        std::string line = printed.substr(at, printed.find('\n', at) - at);
        line.erase(line.find_last_not_of(' ') + 1);
        return line.substr(line.find_last_of(' ') + 1);
    }
    std::string Filed(const std::string& id, int year, const std::string& end) {
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + Period(year, end) + " --event 1005 --overwrite");
        ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(r.code, 0) << r.err;
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        ExpectFileable(message, dir_.string(), written_);
        return Slurp(message);
    }

    // Every figure of the profits chargeable and the tax of the client's year.
    void ExpectChargeable(const std::string& id, int year, double profits, double tax, const std::string& profitsText,
                          const std::string& taxText, const std::string& end = "-12-31") {
        SCOPED_TRACE(id + " " + std::to_string(year));
        const json c = Computed(id, year, end);
        EXPECT_DOUBLE_EQ(c["pcct"].get<double>(), profits);
        EXPECT_DOUBLE_EQ(c["tax_payable"].get<double>(), tax);
        const std::string computation = Printed(id, year, 14, "Computation", end);
        EXPECT_EQ(LastFigureOn(computation, "PROFITS CHARGEABLE TO CORPORATION TAX"), profitsText) << computation;
        // The computation prints no tax as NIL.
        EXPECT_EQ(LastFigureOn(computation, "Tax payable"), tax == 0 ? "NIL" : taxText) << computation;
        const std::string ct600 = Printed(id, year, 10, "CT600", end);
        EXPECT_EQ(LastFigureOn(ct600, "Profits chargeable to Corporation Tax"), profitsText) << ct600;
        EXPECT_EQ(LastFigureOn(ct600, "Corporation Tax chargeable"), taxText) << ct600;
    }

    fs::path config_;
    int prints_ = 0;
};

// A recent year, the demo's ACME01 (1 April 2023 to 31 March 2024, financial year 2023): 171,831 of profits
// before charges less 20,000 of royalties = 151,831, between the limits of 50,000 and 250,000: 151,831 x 25% less
// marginal relief (250,000 - 151,831) x 3/200 = 37,957.75 - 1,472.535 = 36,485.21 (before the charge 41,785.21).
// The return files the profits in box 315 and the tax, and the schemas and business rules pass it.
TEST_F(ChargesOnIncomeRunTest, ARecentYearsRoyaltiesComeOffTheProfitsChargeableAndTheReturn) {
    const json before = Computed("ACME01", 2024, "-03-31");
    ASSERT_DOUBLE_EQ(before["pcct"].get<double>(), 171831);
    ASSERT_DOUBLE_EQ(before["tax_payable"].get<double>(), 41785.21);
    ASSERT_NO_FATAL_FAILURE(Key("ACME01", 2024, ChargeScript("20,000.00", "30/06/2023"), "-03-31"));
    ExpectChargeable("ACME01", 2024, 151831, 36485.21, "151,831", "36,485.21", "-03-31");
    const std::string xml = Filed("ACME01", 2024, "-03-31");
    EXPECT_EQ(ElementText(xml, "ChargeableProfits"), "151831.00") << xml;
    EXPECT_EQ(ElementText(xml, "NetCorporationTaxChargeable"), "36485.21") << xml;
}

// An old year: 66,600 less 20,000 = 46,600, between the starting-rate limits of 10,000 and 50,000 (financial years
// 2003 and 2004 alike, a year of 366 days taking the whole limits): 46,600 x 19% less the marginal relief
// (50,000 - 46,600) x 19/400 = 8,854.00 - 161.50 = 8,692.50.
TEST_F(ChargesOnIncomeRunTest, AnOldYearsRoyaltiesComeOffTheProfitsBeforeTheStartingRateRelief) {
    ASSERT_NO_FATAL_FAILURE(Import("CHGOLD", {2004}));
    ASSERT_NO_FATAL_FAILURE(Key("CHGOLD", 2004, ChargeScript("20,000.00", "30/06/2004")));
    ExpectChargeable("CHGOLD", 2004, 46600, 8692.50, "46,600", "8,692.50");
}

// Charges of 80,000 against 66,000 of trading income in 2004: 66,000 set off, the interest of 600 is all that is
// chargeable (within the starting rate of 0%), and 14,000 is carried forward (a period before the losses reform).
// Brought forward into 2005 they come off its 66,000: 52,000 + 600 = 52,600, above the starting rate's upper limit
// of 50,000, at the small companies rate of 19% (financial years 2004 and 2005): 9,994.00.
TEST_F(ChargesOnIncomeRunTest, ExcessChargesBroughtForwardComeOffTheNextYearsProfits) {
    ASSERT_NO_FATAL_FAILURE(Import("CHGBF", {2004, 2005}));
    ASSERT_NO_FATAL_FAILURE(Key("CHGBF", 2004, ChargeScript("80,000.00", "30/06/2004")));
    const json first = Computed("CHGBF", 2004);
    EXPECT_DOUBLE_EQ(first["trade_charges_used"].get<double>(), 66000);
    EXPECT_DOUBLE_EQ(first["trade_charges_cf"].get<double>(), 14000);
    ExpectChargeable("CHGBF", 2004, 600, 0, "600", "0.00");
    ASSERT_NO_FATAL_FAILURE(Key("CHGBF", 2005, "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n"));
    const json second = Computed("CHGBF", 2005);
    EXPECT_DOUBLE_EQ(second["trade_charges_bf"].get<double>(), 14000);
    EXPECT_DOUBLE_EQ(second["sch_d_case1"].get<double>(), 52000);
    ExpectChargeable("CHGBF", 2005, 52600, 9994, "52,600", "9,994.00");
}

}  // namespace
